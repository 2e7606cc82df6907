#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "basekit/core/Error.h"
#include "basekit/core/QuadChar.h"

namespace Zelto {
class DBData;
class DBFileUser;
class DBSession;
class Text;
class UniversalPath;
struct DBExpressionEnv;
}  // namespace Zelto

/// The names under which plug-ins know the library's types.
namespace tfx {
using Data = Zelto::DBData;
using ExprEnv = Zelto::DBExpressionEnv;
using Text = Zelto::Text;
}  // namespace tfx

namespace Zelto {

/// The registry through which plug-ins add script steps, hear of idle time and call back into the application; their
/// functions are registered with `DBCalcScan`. The library loads no code: the application registers on a plug-in's
/// behalf. Thread-safe, and no lock is held while a plug-in runs.
class DBPlugIn {
public:
    static constexpr QuadChar gBuiltinTFPlugID{"TFbi"};
    static constexpr QuadChar gBuiltinMobilePlugID{"TFmo"};
    static constexpr const char16_t* kBundleExt = u".tfplugin";
    static constexpr size_t kMaxStepParameters = 10;

    // Script steps

    struct ScriptStepInfo {
        unistring name;
        /// The parameters, as XML with the root "PlugInStep". May be empty.
        unistring definition;
        unistring description;
        uint32_t compatibility = 0;
    };
    /// An error from `kFirstPluginError` to `kLastPluginError` has its message in `result`.
    using StepFunction = std::function<Error(int16_t stepID, const DBExpressionEnv& environment,
                                             const std::vector<DBData>& parameters, DBData& result)>;

    /// `kNameExists` when the ids are taken.
    static Error RegisterScriptStep(QuadChar plugInID, int16_t stepID, ScriptStepInfo info, StepFunction function);
    static void UnRegisterScriptStep(QuadChar plugInID, int16_t stepID);
    /// `kCommandUnknown`, with empty outputs, for a step that is not registered.
    static Error GetRegisterScriptStep(QuadChar plugInID, int16_t stepID, ScriptStepInfo& info);
    static Error CallRegisterScriptStep(QuadChar plugInID, int16_t stepID, const DBExpressionEnv& environment,
                                        const std::vector<DBData>& parameters, DBData& result);

    // Idle time

    enum class IdleLevel : uint8_t { kUserIdle = 0, kUserNotIdle = 1, kScriptPaused = 2, kScriptRunning = 3 };
    using IdleFunction = std::function<void(IdleLevel level, uint32_t environmentID)>;

    /// An empty function takes the plug-in's away.
    static void SetIdleFunction(QuadChar plugInID, IdleFunction function);
    static void IdleAll(IdleLevel level, uint32_t environmentID);

    // Calls into the application

    /// The session that plug-ins act on; whoever sets it clears it.
    static inline std::atomic<DBSession*> sDefaultSession = nullptr;

    struct ApplicationCallbacks {
        Error (*startScript)(const Text* fileName, const Text* scriptName, uint8_t control,
                             const DBData* parameter) = nullptr;
        Error (*setToCurrentEnv)(DBExpressionEnv* environment) = nullptr;
    };
    static void SetApplicationCallbacks(const ApplicationCallbacks& callbacks);

    // Both are `kCommandUnavailable` without their callback.
    static Error StartScript(const Text* fileName, const Text* scriptName, uint8_t control, const DBData* parameter);
    static Error SetToCurrentEnv(DBExpressionEnv* environment);

    /// Finds an open file of the default session by name: `kCommandInvalid` without a name or a session, else
    /// `kFileMissing` when there is none.
    static Error GetFileForPlugin(std::shared_ptr<DBFileUser>& file, const Text* fileName);

    // Installing

    using AddPlugInFlags = uint32_t;
    /// Puts a plug-in that was installed into use.
    using Loader = std::function<Error(const UniversalPath& plugIn, AddPlugInFlags flags)>;
    static void SetLoader(Loader loader);

    /// Replaces the file or folder `target`, if there is one, by `stagingName` beside it, and hands that to the loader,
    /// if there is one. After a failure both are where they were.
    static Error UpdatePlugIn(const UniversalPath& target, const unistring& stagingName, AddPlugInFlags flags);
};

}  // namespace Zelto
