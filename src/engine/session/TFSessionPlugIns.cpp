// What plug-ins ask of the application.

#include "basekit/text/Text.h"
#include "datacore/calc/DBData.h"
#include "datacore/calc/DBExpressionEnv.h"
#include "datacore/plugin/DBPlugIn.h"
#include "datacore/records/cursor/DBCursor.h"
#include "engine/dataentry/ActiveObjectBase.h"
#include "engine/script/StepChoices.h"
#include "engine/script/TFScriptCatalog.h"
#include "engine/session/TFSession.h"
#include "engine/session/TriggerScripts.h"

#include <algorithm>

namespace Zelto {

// Looks up the plug-in's file by name, takes that file's default window and starts the script in
// the window's runtime. A null scriptName gives kCommandInvalid and a name the file's catalog
// cannot resolve gives kScriptMissing; neither reaches the runtime.
Error TFSession::PlugInStartScript(const Text* fileName, const Text* scriptName, uint8_t control,
                                   const DBData* parameter) {
    FileUserPtr user;
    const Error lookup = DBPlugIn::GetFileForPlugin(user, fileName);
    const auto* file = dynamic_cast<TFFileUser*>(user.get());
    TFWindowModel* window = file ? file->GetDefaultWindow() : nullptr;
    if (!window) return lookup;
    if (!scriptName) return Error::kCommandInvalid;
    HBAbstractKey script;
    if (!file->GetScriptCatalog().GetKeyByName(scriptName->view(), script)) return Error::kScriptMissing;

    // A plug-in has its say only about a script that has paused; any other is left to finish first.
    using namespace StepChoice::RunningScript;
    // Indexed by control, so the order of the entries is what gives a plug-in's number its effect:
    // 0 halts, 1 exits, 2 resumes, 3 pauses.
    constexpr uint16_t kOptionOfControl[] = {kHalt, kExit, kResume, kPause};
    ScriptRuntimeBase& runtime = window->GetScriptRuntime();
    const bool paused = runtime.IsPausedByScript() || runtime.GetCurrentStepID() == StepId::kPauseResumeScript;
    // Numbers past the end of the table count as its last entry: control 9 becomes min(9, 3) = 3,
    // which is kPause. When no script is paused, control has no effect.
    const uint16_t option =
        paused ? kOptionOfControl[std::min<size_t>(control, std::size(kOptionOfControl) - 1)] : uint16_t{kContinue};
    // The runtime receives its own copy of the parameter, so the caller keeps ownership of what it
    // passed in.
    return runtime.CallScript(*window, script, parameter ? std::make_unique<DBData>(*parameter) : nullptr, option,
                              !paused);
}

Error TFSession::PlugInSetToCurrentEnv(DBExpressionEnv* environment) {
    auto* session = dynamic_cast<TFSession*>(DBPlugIn::sDefaultSession.load());
    if (!session || !environment) return Error::kCommandInvalid;
    // Index 0 is the front of the visible list, or the first hidden window when none is visible.
    const TFWindowModel* window = session->GetWindowByIndex(0);
    if (!window) {
        // The environment is set up even though the call then fails: it gets the null file user,
        // KUnknown as its table and no cursor.
        environment->Setup(*session->GetNullFileUser(), KUnknown, nullptr);
        return Error::kFileMissing;
    }
    environment->Setup(window->GetFileUser(), window->GetLayout().GetTableAliasKey(), &window->GetCursor(),
                       window->GetActive().GetPortalCursor());
    return {};
}

}  // namespace Zelto
