#pragma once

#include "basekit/io/UniversalPath.h"
#include "datacore/store/DBError.h"

namespace Zelto {

class ScriptRuntimeBase;
class Task;
class TFWindowModel;

/// Saves the found set of a window as a JSON lines file, for the Save Records as JSONL step: it chooses the file and
/// the table and field of the step, and has the script runtime write the lines. One object serves one run; the
/// application reads the path and the two option flags afterwards.
class TFJSONLFile {
public:
    /// `task` may be null; it is begun and ended around the writing.
    TFJSONLFile(TFWindowModel& window, Task* task) : mWindow(window), mTask(task) {}
    virtual ~TFJSONLFile() = default;

    /// kUserCanceled when the dialog was cancelled, a kCannotCreateFile about the path when none of the candidates
    /// can be made, kDataMissing when the step names no table, or needs a field and names none, and the writer's
    /// errors.
    DBError DoSaveAsJSONLFile();
    bool ScriptHasFilePath(ScriptRuntimeBase& runtime);

    const UniversalPath& GetPath() const { return mPath; }
    /// The step's two follow-up options, read when its file was made: creating a mail, and opening the file.
    bool GetOptionFlagA() const { return mOptionFlagA; }
    bool GetOptionFlagB() const { return mOptionFlagB; }

protected:
    /// The application's save dialog, which sets mPath. False cancels.
    virtual bool SpecifyJSONLFile() { return true; }
    /// True has the dialog chosen even when the step names a file.
    virtual bool IgnoreScriptFilePath(ScriptRuntimeBase&) { return false; }
    virtual DBError OpenAutomatically(const UniversalPath&, bool) { return Error(0xFFFF); }
    virtual DBError CreateEmail(const unistring&, const unistring&, const unistring&, const unistring&,
                                const unistring&, const UniversalPath&, bool) {
        return Error(0xFFFF);
    }

    UniversalPath mPath;

private:
    DBError FindStepFile(ScriptRuntimeBase& runtime);

    TFWindowModel& mWindow;
    Task* mTask;
    bool mOptionFlagA = false;
    bool mOptionFlagB = false;
    bool mUseStepPaths = true;
};

}  // namespace Zelto
