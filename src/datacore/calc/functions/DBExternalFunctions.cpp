/*
 * Keeps one process-wide list of the functions that plug-ins register, guarded by a single mutex.
 * Each name is an entry of its own, so a function with two names has two entries that share an
 * opcode. Lookups copy the shared pointer while they hold the lock, which keeps an entry alive for
 * its holder after it has been unregistered or replaced.
 */
#include "datacore/calc/functions/DBExternalFunctions.h"

#include <mutex>
#include <vector>

namespace Zelto {

namespace {

using FunctionPtr = std::shared_ptr<const DBExternalFunction>;

struct Registry {
    /// Never destroyed, since sessions unregister while the process ends.
    static Registry& Get() {
        static auto& registry = *new Registry;
        return registry;
    }

    // The caller must hold `mutex`. Locking here would block `RegisterExternalFunction`, which
    // already holds it when it calls.
    FunctionPtr FindByName(std::u16string_view name) const {
        for (const FunctionPtr& function : functions) {
            if (function->name.CaseInsensitiveEqual(name)) return function;
        }
        return nullptr;
    }

    std::mutex mutex;
    std::vector<FunctionPtr> functions;
};

}  // namespace

FunctionPtr DBExternalFunctions::Find(std::u16string_view name) {
    Registry& registry = Registry::Get();
    const std::lock_guard lock(registry.mutex);
    return registry.FindByName(name);
}

FunctionPtr DBExternalFunctions::Find(DBPluginOpcode opcode, bool localized) {
    Registry& registry = Registry::Get();
    const std::lock_guard lock(registry.mutex);
    FunctionPtr found;
    for (const FunctionPtr& function : registry.functions) {
        // The first entry with the opcode stands in until one with the wanted flag turns up, so a
        // function with a single name is found whichever flag is asked for.
        if (function->opcode == opcode && (!found || function->localized == localized)) found = function;
    }
    return found;
}

unistring DBPluginNameTable::GetName(DBPluginOpcode opcode) const {
    const FunctionPtr function = DBExternalFunctions::Find(opcode, mSelection == Selection::kLocalized);
    if (!function) return {};
    // Only a maximum of exactly 0 counts as taking no arguments; a negative one counts as taking
    // some.
    const Selection own = function->maxArguments == 0 ? Selection::kWithoutArguments : Selection::kWithArguments;
    return mSelection == Selection::kLocalized || mSelection == own ? function->name : unistring();
}

Error DBCalcScan::RegisterExternalFunction(QuadChar plugInId, int16_t id, const unistring& name,
                                           const unistring& prototype, const unistring& description,
                                           int16_t minArguments, int16_t maxArguments, uint32_t flags,
                                           ExternalFunction function, bool localized) {
    if (name.empty() || !function) return Error::kCommandInvalid;
    // `GetCode` gives 0 for an unknown name, so any other code means that a built-in function has
    // it.
    if (gFunctionNames.GetCode(name) || gZeroArgFunctionNames.GetCode(name)) return Error::kCalcNameInUse;
    const DBPluginOpcode opcode{plugInId, id};

    Registry& registry = Registry::Get();
    const std::lock_guard lock(registry.mutex);
    const FunctionPtr namesake = registry.FindByName(name);
    if (namesake && namesake->opcode != opcode) return Error::kCalcNameInUse;
    // A name registered again under its own opcode replaces the old entry. Without a namesake this
    // erases nothing, as the list holds no null pointers.
    std::erase(registry.functions, namesake);
    registry.functions.push_back(std::make_shared<const DBExternalFunction>(DBExternalFunction{
        opcode, name, prototype, description, minArguments, maxArguments, flags, std::move(function), localized}));
    return {};
}

void DBCalcScan::UnRegisterExternalFunction(QuadChar plugInId, int16_t id) {
    Registry& registry = Registry::Get();
    const std::lock_guard lock(registry.mutex);
    // Matching by opcode alone removes both names of a function.
    std::erase_if(registry.functions, [opcode = DBPluginOpcode{plugInId, id}](const FunctionPtr& function) {
        return function->opcode == opcode;
    });
}

}  // namespace Zelto
