/*
 * Settles a target path, then checks the step's table and field options and passes them to the
 * script runtime, which produces the lines. The path comes either from the overridable dialog hook
 * or from the step's candidates, with a name built from the database file when there are none.
 * Because the path is settled first, a step that lacks its table or field fails after its target
 * was dealt with.
 */
#include "engine/impexp/export/TFJSONLFile.h"

#include "basekit/process/ApplicationInfo.h"
#include "basekit/thread/Task.h"
#include "engine/impexp/export/StepTarget.h"
#include "engine/runtime/ScriptRuntimeBase.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/session/TFFileUser.h"
#include "engine/session/TFSession.h"
#include "engine/session/TFWindowModel.h"
#include "strings/export.h"

namespace Zelto {

bool TFJSONLFile::ScriptHasFilePath(ScriptRuntimeBase& runtime) {
    return !IgnoreScriptFilePath(runtime) && runtime.GetCurrentStep().Has(StepFlag::kPath);
}

DBError TFJSONLFile::DoSaveAsJSONLFile() {
    ScriptRuntimeBase& runtime = mWindow.GetSession().GetScriptRuntime();
    if (runtime.IsExecutingStep()) mUseStepPaths = true;
    if (!ScriptHasFilePath(runtime)) {
        if (!SpecifyJSONLFile()) return Error::kUserCanceled;
    } else if (DBError error = FindStepFile(runtime)) {
        return error;
    }

    if (mTask) mTask->Begin();
    const ScriptStep& step = runtime.GetCurrentStep();
    DBError result;
    // A missing option is kept in the result instead of being returned at once, so that the End
    // below still matches the Begin above.
    if (!step.Has(StepFlag::SaveRecordsAsJSONL::kTable)) {
        result = Error::kDataMissing;
    } else {
        const HBAbstractKey table = step.GetTableAliasKey(runtime.GetStepList(), 0);
        // In the fine-tune format this placeholder goes to the writer as it is, even when the step
        // names a field. Otherwise the step's own field must replace it.
        DBFieldSpec field(KUnknown, KUnknown, 1);
        if (!step.Has(StepFlag::SaveRecordsAsJSONL::kFineTuneFormat)) {
            if (step.Has(StepFlag::kField)) {
                field = step.GetFieldSpec();
            } else {
                result = Error::kDataMissing;
            }
        }
        if (!result) result = runtime.CreateJSONLFile(mWindow, mWindow.GetFileUser(), table, field, mPath, mTask);
    }
    if (mTask) mTask->End();
    return result;
}

DBError TFJSONLFile::FindStepFile(ScriptRuntimeBase& runtime) {
    const TFFileUser& file = mWindow.GetFileUser();
    UniversalPathList candidates;
    if (mUseStepPaths) candidates = GetStepTargets(runtime, file);
    if (candidates.empty()) {
        candidates.emplace_back(UniversalPath::kType_File, unistring(),
                                file.GetPath().GetBasename() + Localized(StringId::kJSONLinesFileExtension));
    }
    using enum ApplicationType;
    const ApplicationType type = ApplicationInfo::GetApplicationType();
    FindOptions options;
    options.filter = file.GetDefaultFileFilter();
    options.createFolders = runtime.GetCurrentStep().Has(StepFlag::kCreateDirectories) &&
                            (type == kBasicDesktop || type == kDesktop || type == kServer);
    // The flags are copied once a target was made. After a failure, or when the dialog chose the
    // path, they keep their initial false.
    if (DBError error = CreateStepTarget(candidates, file.GetDefaultParentPath(), options, mPath)) return error;
    mOptionFlagA = runtime.GetCurrentStep().Has(StepFlag::kCreateEmail);
    mOptionFlagB = runtime.GetCurrentStep().Has(StepFlag::kAutoOpen);
    return {};
}

}  // namespace Zelto
