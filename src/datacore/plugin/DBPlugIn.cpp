#include "datacore/plugin/DBPlugIn.h"

#include <map>
#include <mutex>

#include "basekit/crypto/UUniqueID.h"
#include "basekit/io/Directory.h"
#include "basekit/io/File.h"
#include "basekit/text/Text.h"
#include "datacore/calc/DBData.h"
#include "datacore/file/DBSession.h"

namespace Zelto {
namespace {

struct Step {
    DBPlugIn::ScriptStepInfo info;
    DBPlugIn::StepFunction function;
};

struct Registry {
    static Registry& Get() {
        static Registry sRegistry;
        return sRegistry;
    }

    std::mutex mutex;
    std::map<std::pair<QuadChar, int16_t>, Step> steps;
    std::map<QuadChar, DBPlugIn::IdleFunction> idleFunctions;
    DBPlugIn::ApplicationCallbacks callbacks;
    DBPlugIn::Loader loader;
};

/// Runs `use` under the registry's lock; what it returns is a copy.
template <class Use>
auto WithRegistry(Use use) {
    Registry& registry = Registry::Get();
    const std::lock_guard lock(registry.mutex);
    return use(registry);
}

/// A step without a function when there is none.
Step FindStep(QuadChar plugInID, int16_t stepID) {
    return WithRegistry([&](Registry& registry) {
        const auto entry = registry.steps.find({plugInID, stepID});
        return entry == registry.steps.end() ? Step() : entry->second;
    });
}

DBPlugIn::ApplicationCallbacks Callbacks() {
    return WithRegistry([](Registry& registry) { return registry.callbacks; });
}

Error Move(UniversalPath from, const UniversalPath& to) { return from.MoveTo(to); }

}  // namespace

Error DBPlugIn::RegisterScriptStep(QuadChar plugInID, int16_t stepID, ScriptStepInfo info, StepFunction function) {
    if (!function) return Error::kCommandInvalid;
    const bool added = WithRegistry([&](Registry& registry) {
        return registry.steps.try_emplace({plugInID, stepID}, std::move(info), std::move(function)).second;
    });
    return added ? Error::kNone : Error::kNameExists;
}

void DBPlugIn::UnRegisterScriptStep(QuadChar plugInID, int16_t stepID) {
    WithRegistry([&](Registry& registry) { registry.steps.erase({plugInID, stepID}); });
}

Error DBPlugIn::GetRegisterScriptStep(QuadChar plugInID, int16_t stepID, ScriptStepInfo& info) {
    Step step = FindStep(plugInID, stepID);
    info = std::move(step.info);
    return step.function ? Error::kNone : Error::kCommandUnknown;
}

Error DBPlugIn::CallRegisterScriptStep(QuadChar plugInID, int16_t stepID, const DBExpressionEnv& environment,
                                       const std::vector<DBData>& parameters, DBData& result) {
    const Step step = FindStep(plugInID, stepID);
    if (!step.function) return Error::kCommandUnknown;
    if (parameters.size() > kMaxStepParameters) return Error::kCommandInvalid;
    return step.function(stepID, environment, parameters, result);
}

void DBPlugIn::SetIdleFunction(QuadChar plugInID, IdleFunction function) {
    WithRegistry([&](Registry& registry) {
        registry.idleFunctions.erase(plugInID);
        if (function) registry.idleFunctions.emplace(plugInID, std::move(function));
    });
}

void DBPlugIn::IdleAll(IdleLevel level, uint32_t environmentID) {
    for (const auto& [plugInID, idle] : WithRegistry([](Registry& registry) { return registry.idleFunctions; })) {
        idle(level, environmentID);
    }
}

void DBPlugIn::SetApplicationCallbacks(const ApplicationCallbacks& callbacks) {
    WithRegistry([&](Registry& registry) { registry.callbacks = callbacks; });
}

Error DBPlugIn::StartScript(const Text* fileName, const Text* scriptName, uint8_t control, const DBData* parameter) {
    const auto start = Callbacks().startScript;
    return start ? start(fileName, scriptName, control, parameter) : Error::kCommandUnavailable;
}

Error DBPlugIn::SetToCurrentEnv(DBExpressionEnv* environment) {
    const auto set = Callbacks().setToCurrentEnv;
    return set ? set(environment) : Error::kCommandUnavailable;
}

Error DBPlugIn::GetFileForPlugin(std::shared_ptr<DBFileUser>& file, const Text* fileName) {
    file.reset();
    const DBSession* session = sDefaultSession;
    if (!session || !fileName) return Error::kCommandInvalid;
    file = session->FindFileUser(unistring(fileName->view()));
    return file ? Error::kNone : Error::kFileMissing;
}

void DBPlugIn::SetLoader(Loader loader) {
    WithRegistry([&](Registry& registry) { registry.loader = std::move(loader); });
}

Error DBPlugIn::UpdatePlugIn(const UniversalPath& target, const unistring& stagingName, AddPlugInFlags flags) {
    const bool isFolder = target.GetName().empty();
    const Directory parent = isFolder ? Directory(target).GetParent() : Directory(target);
    const UniversalPath installed = isFolder ? parent.MakeUniversalPath(Directory(target).GetChildName()) : target;
    const UniversalPath staged = parent.MakeUniversalPath(stagingName);
    const UniversalPath previous = parent.MakeUniversalPath(UUniqueID::GenerateAsHex() + u".old");
    if (!UniversalPath::PlatformCheckName(stagingName) || !staged.Exists()) return Error::kFileNotFound;

    if (installed.Exists()) {
        if (Error error = Move(installed, previous)) return error;
    }
    Error error = Move(staged, installed);
    if (const Loader loader = WithRegistry([](Registry& registry) { return registry.loader; }); !error && loader) {
        error = loader(target, flags);
        if (error) Move(installed, staged);
    }
    if (error) {
        Move(previous, installed);
        return error;
    }
    if (File(previous).Delete()) parent.GetChild(previous.GetName()).DeleteAll();
    return {};
}

}  // namespace Zelto
