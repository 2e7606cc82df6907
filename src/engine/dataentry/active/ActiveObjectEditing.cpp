// Changing the value of the active field: inserting, deleting, the clipboard and undo.

#include "basekit/core/ScopedSetter.h"
#include "basekit/io/File.h"
#include "datacore/calc/DBData.h"
#include "datacore/library/DBBinaryData.h"
#include "datacore/records/edit/DBFieldError.h"
#include "datacore/schema/DBField.h"
#include "engine/dataentry/ActiveObjectBase.h"
#include "engine/layout/objects/kinds/FieldLayoutObject.h"
#include "engine/runtime/ScriptRuntimeBase.h"
#include "engine/session/TFSession.h"
#include "engine/session/TFWindowModel.h"
#include "engine/session/undo/UndoState.h"

#include <optional>

namespace Zelto {

namespace {

constexpr int64_t kMaxContainerFileSize = 4'096'000'000;
/// A container field's limit is given in these.
constexpr int64_t kBytesPerSizeUnit = 1000;
/// The answer to the question about a container's remote files that keeps the data and cancels the edit.
constexpr int kCancelAnswer = 2;

void SelectAll(Text& text) { text.SetSelection(0, text.size()); }

std::optional<int64_t> GetSizeLimit(const DBField* field) {
    if (!field) return {};
    // The limit is counted in thousands of bytes: a maximum of 250 gives 250 * 1000 = 250000
    // bytes. An empty result means that no limit applies, which differs from a limit of 0.
    const DBFieldDefinition definition = field->GetFieldDefinition();
    if (!definition.Has(DBField::kMaxLength)) return {};
    return definition.maxDataLength * kBytesPerSizeUnit;
}

}  // namespace

// Helpers for a single editing call. It holds only references, so it is built on the spot and must
// not outlive the active object.
struct ActiveObjectBase::Editing {
    ActiveObjectBase& active;
    TFWindowModel& window = active.mWindow;

    bool IsChoice() const { return active.mKind == Kind::kCheckRadio || active.mKind == Kind::kPopupMenu; }
    /// A user picks a choice as a whole; only a script works on a part of its text.
    bool ActsOnWholeText() const { return IsChoice() && !window.GetScriptRuntime().IsRunning(); }

    /// A run of typing, or whatever directly follows a deletion, is taken back in one step.
    bool ContinuesUndoStep(UndoOperations operation) const {
        using enum UndoOperations;
        const UndoOperations last = window.GetUndoOperation();
        // A dirty undo state always starts a new step. DoSetSelection and DoSelectAll set it, so
        // typing after the selection has been set that way is undone separately from the typing
        // before it.
        return !active.IsUndoDirty() &&
               (last == kDelete || last == kClear || (last == kTyping && operation == kTyping));
    }

    void UndoText(UndoDirection direction, bool changed) {
        UndoManager& manager = active.GetUndoManager();
        const UndoOperations operation = active.GetUndoOperation(direction);
        if (operation == UndoOperations::kNone) return;

        active.FinishInput();
        // This shared pointer keeps the state alive while BeginModify may push another step onto
        // the same manager.
        const std::shared_ptr<UndoState> state = manager.BeginUndo(direction);
        // Without a snapshot there is nothing to restore, but EndUndo below must still close what
        // BeginUndo opened.
        if (state && active.mHoldsUndoSnapshot) {
            manager.MakeDirty(changed);
            if (!active.BeginModify(operation)) {
                active.GetTextObj() = state->text;
                active.EndModify(changed);
            }
            manager.MakeDirty(true);
        }
        manager.EndUndo();
        // Must come last: BeginModify can run ResetUndo, which sets the undone mark to false.
        window.SetUndone(direction == UndoDirection::kUndo);
    }

    void UndoContainer(UndoDirection direction, bool changed) {
        if (!active.mUndoContainer) return;
        // Copied first, because BeginModify may replace the snapshot with the present data. With A
        // in the snapshot and B in the field, the field gets A and the snapshot B, so the next
        // call brings B back. One snapshot thus serves both undo and redo.
        const DBData before = *active.mUndoContainer;
        const UndoOperations operation = window.IsUndone() ? window.GetRedoOperation() : window.GetUndoOperation();
        if (!active.BeginModify(operation)) {
            active.GetData() = before;
            active.EndModify(changed);
        }
        active.MakeUndoDirty(true);
        window.SetUndone(direction == UndoDirection::kUndo);
    }

    /// Empties the container. When its remote files may not be deleted, the user is asked first: kUserCanceled when
    /// they cancel, and the data stays also for any answer but "go on".
    Error ClearContainer(bool asks) {
        DBData& data = active.GetData();
        if (asks && data.HasBinaryData() && !data.GetBinaryData().CanDeleteRemoteFiles()) {
            const int answer = window.GetSession().ConfirmAction(Error::kCannotDeleteExternalData);
            if (answer == kCancelAnswer) return Error::kUserCanceled;
            if (answer != TFSession::kConfirmed) return {};
        }
        data.Clear(DBDataType::kContainer);
        return {};
    }

    // Choices and containers are saved with each completed edit, while plain text stays in the
    // buffer.
    void SaveAtOnce() {
        if (!IsChoice() && !active.HasActiveContainer()) return;
        const Error error = active.SaveField();
        // A container value that could not be saved loses its undo snapshot.
        if (error && active.mKind == Kind::kContainer) active.ResetUndo(UndoOperations::kNone);
        if (active.mKind == Kind::kWebViewer) {
            active.Invalidate();
            active.OnModifyExternal();
        }
    }

    void CopySelection() {
        const Text& text = active.GetTextObj();
        // An empty selection leaves the scrap as it was.
        if (text.IsSelectionEmpty()) return;
        Text copy = text.GetRange(text.GetSelectionStart(), text.GetSelectionEnd() - text.GetSelectionStart());
        if (window.IsInMode(UserMode::kLayout)) copy.ApplyDefaultStyles();
        window.GetSession().PutTextToScrap(copy, active.GetData().GetFileUser());
    }

    // Expects an open BeginModify and closes it itself. The new value is put in place before it is
    // checked; a refusal then ends the edit as unchanged, and EndModify brings the old value back
    // from the snapshot.
    Error PasteContainer() {
        active.GetData() = window.GetSession().GetScrap();
        const Error error = active.ValidateContainerData(active.GetData(), active.GetField());
        active.EndModify(!error);
        return error;
    }

    /// Styled text comes in as two steps, so that the first undo takes back only its styles.
    Error PasteText(Text source) {
        Text& text = active.GetTextObj();
        // When the whole text is to be replaced, it is erased first. The selection is then empty,
        // so the style compared below is the insertion style and not that of a character about to
        // vanish.
        if (!text.empty() && text.GetSelectionStart() == 0 && text.GetSelectionEnd() == text.size()) {
            text.EraseSelection();
        }
        if (active.mOwner == Owner::kLayout) source.CleanseForLayoutPaste();

        // Remembered before the input moves the selection: 3 characters pasted at 4 are selected
        // again as 4 to 7 for the styling step.
        const size_t start = text.GetSelectionStart();
        const CharacterStyle here = text.IsSelectionEmpty() ? text.GetInsertionStyle() : text.GetCharacterStyle(start);
        // A source with a single style run equal to the style at this place adds nothing, and
        // needs no second step.
        const bool bringsStyles = !source.GetCharacterRuns().empty() &&
                                  !(source.CountCharacterStyleRuns() == 1 && source.GetCharacterStyle(0) == here);
        // With styles to bring, only the bare characters go in now; the styled text replaces them
        // further down.
        Error error = bringsStyles ? text.InputSelection(source.view()) : text.InputSelection(source);
        active.EndModify(true);
        if (error || !bringsStyles) return error;

        // The first step was closed above, so unless the paste is nested in another edit, this
        // call pushes a snapshot holding the unstyled paste. If it is refused, the unstyled text
        // stays.
        if (Error refused = active.BeginModify(UndoOperations::kPasteStyle)) return refused;
        text.SetSelection(start, start + source.size());
        error = text.InputSelection(source);
        active.EndModify(true);
        return error;
    }

    Error ReportSize(const DBField* field, Error error) {
        if (!error || !field) return error;
        ProcessFieldError(field->GetFileUser(), DBFieldSpec(field->GetTableKey(), field->GetKey()),
                          active.GetValidationHandler(false, false), error);
        return error;
    }
};

// Opens an edit; each success needs exactly one EndModify. On an error the depth is unchanged and
// EndModify must not be called. Edits may nest, and only the outermost one sets up the undo state,
// so an inner edit becomes part of the outer step.
Error ActiveObjectBase::BeginModify(UndoOperations operation) {
    if (Error error = GrabWriteAccess(false, !mUndoingIMETyping && mOwner != Owner::kColumnHeader)) return error;
    if (mModifyDepth == 0) {
        // Runs before the value is touched, since the snapshot has to hold the old value.
        ResetUndo(operation);
        if (HasActiveText()) {
            Text& text = GetData().GetWritableText();
            if (Editing{*this}.ActsOnWholeText()) SelectAll(text);
        }
    }
    ++mModifyDepth;
    return {};
}

// Closes an edit. At the outermost level a change is saved where the kind calls for it, and "not
// changed" restores the snapshot and drops the undo state. The depth falls only at the end, so
// edits started from the save or from OnLoadField still count as nested.
void ActiveObjectBase::EndModify(bool changed) {
    if (changed) mModified = true;
    if (mModifyDepth == 1) {
        if (changed) {
            Editing{*this}.SaveAtOnce();
        } else {
            // A depth of 2 keeps the rollback from starting over: BeginModify inside DoUndo goes
            // to 3 without a new snapshot, and its EndModify returns to 2 without saving or
            // rolling back. The setter then restores 1.
            const ScopedSetter<int16_t> nested(mModifyDepth, 2);
            DoUndo(UndoDirection::kUndo, false);
            ClearUndo();
        }
        OnLoadField();
    }
    if (mModifyDepth > 0) --mModifyDepth;
}

UndoManager& ActiveObjectBase::GetUndoManager() const { return mWindow.GetUndoManager(); }

UndoOperations ActiveObjectBase::GetUndoOperation(UndoDirection direction) const {
    return GetUndoManager().GetOperation(direction);
}

// Prepares undo for an edit that is about to start. Text pushes a snapshot unless the edit
// continues the last step; a container keeps just one snapshot, replaced each time. kNone, or a
// kind with neither text nor container, discards the undo state.
void ActiveObjectBase::ResetUndo(UndoOperations operation) {
    if (!HasActiveText() && !HasActiveContainer()) operation = UndoOperations::kNone;

    if (operation == UndoOperations::kNone) {
        ClearUndo();
    } else if (HasActiveContainer() || !Editing{*this}.ContinuesUndoStep(operation)) {
        if (HasActiveContainer()) {
            ClearUndo();
            mUndoContainer = std::make_unique<DBData>(GetData());
        } else {
            // Input in progress is finished before the snapshot is made, so the snapshot holds the
            // text that FinishInput leaves; typing skips this.
            if (operation != UndoOperations::kTyping) FinishInput();
            GetUndoManager().Push(std::make_shared<UndoState>(operation, GetTextObj()));
        }
        mHoldsUndoSnapshot = true;
        MakeUndoDirty(false);
    }
    // Recorded for a continued step too. Delete, type, paste makes two steps: the typing joins the
    // deletion and becomes the last operation, so the paste no longer follows a deletion directly.
    mWindow.SetUndoOperation(operation);
    mWindow.SetUndone(false);
}

void ActiveObjectBase::ClearUndo() {
    mUndoContainer.reset();
    mHoldsUndoSnapshot = false;
    GetUndoManager().ClearUndo();
}

void ActiveObjectBase::DoUndo(UndoDirection direction, bool changed) {
    // BeginModify reads this flag when it asks for write access, so it must be set before the undo
    // starts and cleared right after.
    mUndoingIMETyping = IsIMETyping() && mWindow.CanUndo() && mWindow.GetUndoOperation() == UndoOperations::kTyping;
    if (HasActiveText()) {
        Editing{*this}.UndoText(direction, changed);
    } else if (HasActiveContainer()) {
        Editing{*this}.UndoContainer(direction, changed);
    }
    mUndoingIMETyping = false;
}

// Puts data into the active object. Text goes into the selection, or over the whole text with
// replaceAll; a container takes the data as it is. Container data for a text object is refused.
// The caller's data is itself translated and has its fonts adapted on the way into a text.
Error ActiveObjectBase::InsertData(UndoOperations operation, DBData& data, bool replaceAll) {
    if (!IsActive()) return Error::kFieldMissing;
    const bool takesText =
        HasActiveText() && mOwner != Owner::kColumnHeader && data.GetDataType() != DBDataType::kContainer;
    if (!takesText && !HasActiveContainer()) return Error::kWrongDataType;
    if (Error error = BeginModify(operation)) return error;

    Error error;
    if (takesText) {
        if (mField && (replaceAll || data.GetDataType() != DBDataType::kText)) {
            const DBDataType type = mField->GetDataType();
            // A text field keeps the data's own type for the translation, so a number is
            // translated as a number; other fields impose their type.
            data.Translate(mWindow.GetDataDest(), type == DBDataType::kText ? data.GetDataType() : type);
        }
        data.TranslateFonts(mWindow.GetFileUser());
        if (replaceAll) SelectAll(GetTextObj());
        error = GetTextObj().InputSelection(data.GetAsText());
    } else {
        GetData() = data;
    }
    EndModify(true);
    return error;
}

Error ActiveObjectBase::InsertBinaryData(UndoOperations operation, const DBBinaryData& binary) {
    if (!HasActiveContainer()) return Error::kWrongDataType;
    if (Error error = BeginModify(operation)) return error;
    GetData().SetBinaryData(binary);
    EndModify(true);
    return {};
}

void ActiveObjectBase::DeleteSelection(UndoOperations operation, bool all) {
    if (!IsActive()) return;
    if (Error error = BeginModify(operation)) return HandleError(error);

    Error error;
    if (HasActiveText()) {
        if (all) SelectAll(GetTextObj());
        GetTextObj().EraseSelection(true);
    } else if (HasActiveContainer()) {
        // kNone means an edit without undo, and then the question about remote files is not asked.
        error = Editing{*this}.ClearContainer(operation != UndoOperations::kNone);
    }
    // Cancelling ends the edit as unchanged, which also drops the undo state.
    EndModify(error != Error::kUserCanceled);
    if (error) HandleError(error);
}

void ActiveObjectBase::DoSetSelection(int start, int end) {
    if (!HasActiveText()) return;
    GetTextObj().SetSelection(static_cast<uint32_t>(start), static_cast<uint32_t>(end));
    // A moved selection ends the current undo step.
    MakeUndoDirty(true);
}

Error ActiveObjectBase::DoSelectAll() {
    if (!HasActiveText()) return {};
    SelectAll(GetTextObj());
    MakeUndoDirty(true);
    return {};
}

Error ActiveObjectBase::DoCut() {
    if (!HasActiveText() && !HasActiveContainer()) return {};
    const bool cutsSelection = mKind == Kind::kText;
    if (cutsSelection ? GetTextObj().IsSelectionEmpty() : GetData().IsEmpty()) return {};

    // A choice or container is copied whole, before write access is requested. Selected text is
    // copied only after BeginModify has succeeded, so a refusal leaves the scrap alone.
    if (!cutsSelection) DoCopy();
    if (Error error = BeginModify(UndoOperations::kCut)) return error;
    Error error;
    if (cutsSelection) {
        Editing{*this}.CopySelection();
        GetTextObj().EraseSelection();
    } else if (HasActiveText()) {
        GetTextObj().Reset();
    } else {
        error = Editing{*this}.ClearContainer(true);
    }
    EndModify(true);
    return error;
}

void ActiveObjectBase::DoCopy() {
    if (HasActiveText()) {
        Editing editing{*this};
        if (editing.ActsOnWholeText()) DoSelectAll();
        editing.CopySelection();
    } else if (HasActiveContainer() && !GetData().IsEmpty()) {
        DBData& scrap = mWindow.GetSession().GetScrap();
        scrap = GetData();
        // Works on the scrap after the assignment above, so the SIGN entry is removed there and
        // not from the field's data.
        SaveScrap(scrap);
    }
}

bool ActiveObjectBase::SaveScrap(DBData& scrap) {
    if (!scrap.HasBinaryData()) return true;
    DBBinaryData& binary = scrap.GetWritableBinaryData();
    binary.LoadAllAndDisconnect();
    binary.Remove(QuadChar::kType_SIGN);
    return true;
}

Error ActiveObjectBase::DoPaste(bool plain, Text* text) {
    if (!HasActiveText() && !HasActiveContainer()) return {};
    if (Error error = BeginModify(UndoOperations::kPaste)) return error;
    if (HasActiveContainer()) return Editing{*this}.PasteContainer();

    const FieldLayoutObject* object = GetFieldObj();
    // Find requests and concealed fields take text without styles, whatever the caller asked for.
    plain = plain || IsFindRequestField() || (object && object->IsConcealed());
    Text source = text ? *text : Text();
    if (!text && !mWindow.GetSession().GetTextFromScrap(source, !plain, GetData().GetFileUser())) {
        // Nothing was pasted, but the open edit has to be closed or the depth would stay at 1 and
        // later edits would count as nested.
        EndModify(true);
        return {};
    }
    if (plain) source.ResetAllStyleBuffers();
    return Editing{*this}.PasteText(std::move(source));
}

Error ActiveObjectBase::ValidateContainerData(const DBData& data, const DBField* field) {
    const std::optional<int64_t> limit = GetSizeLimit(field);
    // Compares signed with unsigned without conversion. Data exactly as long as the limit passes,
    // and so does any data when the field sets no limit.
    if (!limit || std::cmp_less_equal(data.GetBinaryData().GetData(QuadChar::kType_MAIN).size(), *limit)) return {};
    return Editing{*this}.ReportSize(field, Error::kValueTooLong);
}

Error ActiveObjectBase::ValidateContainerFile(const UniversalPath& path, const DBField* field) {
    int64_t size = 0;
    // An unreadable size becomes -1, which lies below the maximum, so it is not reported as too
    // large.
    if (File::GetFileSize(path, size)) size = -1;

    Error error;
    if (size > kMaxContainerFileSize) {
        error = Error::kValueTooLarge;
    } else if (const std::optional<int64_t> limit = GetSizeLimit(field)) {
        if (size > *limit) error = Error::kValueTooLong;
    } else if (!UniversalPath::PlatformCheckName(path.GetName())) {
        error = Error::kInvalidFileName;
    }
    return Editing{*this}.ReportSize(field, error);
}

}  // namespace Zelto
