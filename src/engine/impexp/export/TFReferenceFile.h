#pragma once

#include <cstdint>

#include "basekit/io/UniversalPath.h"
#include "datacore/store/DBError.h"
#include "engine/session/WindowFunctors.h"
#include "engine/session/uistate/XMLUIState.h"

namespace Zelto {

class ScriptRuntimeBase;
class TF_XML;
class Task;
class TFWindowModel;

/// Saves where a window stands (its file, layout, found set, record, view and mode) as a reference file, for the
/// Save as Reference File step or for the user. Opening the file later brings the window back to that state.
class TFReferenceFile {
public:
    /// `xml` writes the file and must outlive this; `task` may be null.
    TFReferenceFile(const TF_XML* xml, TFWindowModel& window, Task* task) : mXML(xml), mWindow(window), mTask(task) {}
    virtual ~TFReferenceFile() = default;

    /// Writes the file. kUserCanceled when the dialog was cancelled or no state was made, a kCannotCreateFile about
    /// the path when none of the step's candidates can be made, and the writer's errors.
    DBError DoSaveAsReferenceFile();
    bool ScriptHasFilePath(ScriptRuntimeBase& runtime);

    const UniversalPath& GetPath() const { return mPath; }
    /// The step's own option, for the application: it is read when the step's file was made.
    bool GetOptionFlag() const { return mOptionFlag; }

protected:
    /// Chooses mPath when the step names no file. By default the path stays as it is.
    virtual bool SpecifyReferenceFile() { return true; }
    virtual bool IgnoreScriptFilePath(ScriptRuntimeBase&) { return false; }

    UniversalPath mPath;

private:
    DBError FindStepFile(ScriptRuntimeBase& runtime);

    const TF_XML* mXML;
    TFWindowModel& mWindow;
    Task* mTask;
    /// A state for a step of another kind leaves out the found set.
    int16_t mDocumentKind = kFullDocument;
    bool mOptionFlag = false;
    bool mUseStepPaths = false;

    static constexpr int16_t kFullDocument = 1;
};

/// Opens the database that a reference file names, for XMLUIState::RestoreDocument, and says what went wrong in the
/// terms of that file. The application supplies the session and sets the path.
class ReferenceFileHost : public XMLUIState::UIStateHost {
public:
    explicit ReferenceFileHost(UniversalPath path) : mPath(std::move(path)) {}

    /// The first call opens a window, and later ones answer that same window. kNewWindowNotAllowed when the file has
    /// windows and none may be joined by another.
    TFWindowModel* OpenDatabaseWindow(const UniversalPathList& paths, const HBAbstractKey& layout,
                                      DBError& error) override;
    DBError MapError(DBError error) override;

    const UniversalPath& GetPath() const { return mPath; }
    void SetPath(const UniversalPath& path) { mPath = path; }
    TFWindowModel* GetWindow() const { return mWindow; }

private:
    UniversalPath mPath;
    TFWindowModel* mWindow = nullptr;
};

/// Accepts a window that shows its status toolbar, or whose status toolbar is not locked.
WindowFindIfFunctor WindowFindIfStatusToolbarNotLockedAndHiddenFunctor();

}  // namespace Zelto
