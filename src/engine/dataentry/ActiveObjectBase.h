#pragma once

#include "basekit/core/QuadChar.h"
#include "basekit/geometry/CoordRect.h"
#include "datacore/schema/DBFieldSpec.h"
#include "datacore/store/DBError.h"
#include "engine/layout/PartType.h"
#include "engine/layout/objects/LayoutObjDescriptor.h"
#include "engine/layout/objects/panels/PanelContainerLayoutObject.h"
#include "engine/session/undo/UndoManager.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace Zelto {

class DBBinaryData;
class DBCursor;
class DBData;
class DBField;
class DBFilterCalc;
class DBRecordCursor;
class DBSortSpec;
class DBValueList;
class DBValueListIterPtr;
class DataEntryModel;
class FieldLayoutObject;
class InteractiveErrorHandler;
class PopoverLayoutObject;
class PortalLayoutObject;
class SwapIStream;
class SwapOStream;
class TFWindowModel;
class Text;
class UniversalPath;
/// A keystroke. The application defines it.
struct KeyInput;

/// What has the focus in a window: a field that is being edited, a portal row, a button, a panel control, a web viewer,
/// or just the record. It holds the state and the rules; the application subclasses it to draw, and to feed it keys.
///
/// An operation that starts a trigger script stops with kDeferredByTrigger. `hostData` goes to the hooks unchanged.
class ActiveObjectBase {
public:
    using Panel = PanelContainerLayoutObject::Panel;
    using UndoDirection = UndoManager::UndoDirection;

    /// The numbers are stored.
    enum class Kind : uint32_t {
        kNone = 0,
        kText = 1,
        kContainer = 2,
        kCheckRadio = 3,
        kPopupMenu = 4,
        kOLE = 5,
        kPortal = 6,  ///< A portal row as a whole.
        kRow = 7,     ///< The record, and no object.
        kButton = 8,
        kTabPanel = 9,
        kExternal = 10,
        kCheckbox = 11,
        kWebViewer = 12,  ///< A container field that shows web content.
    };
    /// The part of the window that has the focus. All but the first two are set by the application.
    enum class Owner : uint32_t {
        kNone = 0,
        kDataEntry = 1,
        kLayout = 2,
        kStatusArea = 3,
        kTabOrder = 5,
        kColumnHeader = 6,
    };
    enum FlagValues : uint32_t {
        kReadOnly = 0x1,
        kHasWriteAccess = 0x2,
        kScrollBar = 0x4,
        kNotText = 0x8,
        kLiteralInput = 0x10,  ///< What is typed is not to be corrected or restyled.
        kCanCreateRelated = 0x20,
        kWriting = 0x20000,
        kAutoComplete = 0x40000,
        kWebContainer = 0x80000,
        kValueListOption = 0x200000,  ///< The application's.
    };
    /// What the application's CalcFrames measures from.
    enum class frameRelativeT { kLayout, kView, kWindow };
    /// The portal row that stands for the empty line after the last related record.
    static constexpr int64_t kNewPortalRow = -1;

    explicit ActiveObjectBase(TFWindowModel& window);
    ActiveObjectBase(const ActiveObjectBase&) = delete;
    ActiveObjectBase& operator=(const ActiveObjectBase&) = delete;
    virtual ~ActiveObjectBase();

    // What is active

    TFWindowModel& GetWindow() const { return mWindow; }
    Kind GetKind() const { return mKind; }
    bool IsActive() const { return mKind != Kind::kNone; }
    Owner GetOwner() const { return mOwner; }
    void SetOwner(Owner owner) { mOwner = owner; }
    /// Whether a record has been entered, and not left yet.
    bool IsInDataEntry() const { return mOwner == Owner::kDataEntry; }
    uint32_t GetFlags() const { return mFlags; }
    bool HasFlag(FlagValues flag) const { return (mFlags & flag) != 0; }
    void SetFlag(FlagValues flag, bool on) { on ? mFlags |= flag : mFlags &= ~flag; }
    bool HasActiveText() const;
    bool HasActiveContainer() const { return mKind == Kind::kContainer || mKind == Kind::kWebViewer; }
    bool IsWebViewer() const;
    bool IsWebContainer() const { return HasFlag(kWebContainer); }
    /// The type of what a web container shows; kType_None for anything else.
    QuadChar GetWebContainerType() const;
    bool IsLayCalcTextObject() const;
    /// A `row` of 0 matches any.
    bool IsCurrentActiveObject(const HBAbstractKey& key, int16_t repetition, int64_t row) const;
    virtual std::string DebugStr() const;

    /// LayoutObject::kNoObjectKey for none.
    const HBAbstractKey& GetObjectKey() const { return mDescriptor.GetKey(); }
    bool HasObject() const { return GetObjectKey() != LayoutObject::kNoObjectKey; }
    LayoutObjDescriptor& GetDescriptor() { return mDescriptor; }
    const LayoutObjDescriptor& GetDescriptor() const { return mDescriptor; }
    /// The private copy of the active object, and the one in the layout. Both are null when none is active.
    LayoutObject* GetLayoutObj() const { return HasObject() ? &mDescriptor.GetObject() : nullptr; }
    LayoutObject* GetOriginalLayoutObj() const;
    unistring GetLayoutObjName() const;
    PartType GetOwningViewPartType() const;

    // The active field

    /// Null when there is none; the spec then means nothing.
    DBField* GetField() const { return mField.get(); }
    const DBFieldSpec& GetFieldSpec() const { return mFieldSpec; }
    const HBAbstractKey& GetTableKey() const { return mFieldSpec.GetTableKey(); }
    int16_t GetRepetition() const { return mFieldSpec.GetRepetition(); }
    bool IsActiveField(const DBCursor& cursor, const DBField& field, int16_t repetition) const;
    bool IsFindRequestField() const;
    /// Two views of the value that is being edited. Changes go between BeginModify and EndModify.
    DBData& GetData() const;
    Text& GetTextObj() const;
    /// The selected text, in the window's locale.
    Error CopyTextData(DBData& out) const;
    /// Whether there is an edit that has not been written to the record.
    bool IsModified() const { return mModified; }
    /// The one through which the active field is read and written.
    DBCursor& GetCursor() const;
    /// The portal row's for an occurrence that is reached through the active portal, else the window's.
    DBCursor& GetCursor(const HBAbstractKey& table) const;

    // Entering

    /// Leaves what is active, shows the object and enters it; with no key it only leaves. `enterRow` tells that the
    /// record is newly entered. After an error no object is active, unless the error is that of leaving.
    virtual Error EnterObject(const HBAbstractKey& key, int16_t repetition, int64_t row, bool enterRow,
                              const void* hostData, bool* entered, const TFStyle::State& state);
    /// Enters the record of an occurrence. `row` becomes 1 for a related record outside a portal.
    void EnterRow(const HBAbstractKey& table, int64_t& row, bool notify);
    virtual void RefocusObject(const void* hostData = nullptr) { OnRefocusObject(hostData); }
    virtual void OnBelatedEnterObject();
    /// Shows the stored value again.
    virtual Error LoadField(bool invalidate);
    virtual bool GetSelectAllOnEntry() const;
    /// Drops the field and the object, unsaved. Any kind but kNone falls back to the portal row, if there is one.
    void ResetState(Kind kind);
    static bool IsOKToEnterWebViewer(const TFWindowModel& window, int64_t row, const HBAbstractKey& key);

    // Saving and leaving

    /// Writes an edit to the open record. A value that fails validation stays, and the answer is kUserCanceled with an
    /// ExtendedError of the real code.
    virtual Error SaveField();
    Error GetWriteAccessError() const;
    /// Opens the record of the active field. For a global field only with `force`.
    virtual Error GrabWriteAccess(bool force, bool queueModifyTrigger);
    /// The record stays entered.
    virtual Error ExitObject(bool save);
    Error ExitNonDataEntry(bool save);
    /// Leaves the object and the portal, and commits or reverts the record.
    Error ExitRow(bool commit, bool exitPopover);
    /// Leaves everything, and commits.
    Error Exit(bool exitPopover);
    /// Both clear `commit` when the user prefers to revert.
    Error ConfirmCommit(bool& commit);
    Error CommitRows(bool& commit);

    // Portals. Rows count from 1, and 0 is none.

    /// Null leaves the active portal. A `row` of 0 receives the one that is chosen.
    Error SetupPortal(PortalLayoutObject* portal, int64_t& row, bool select);
    Error ExitPortal(bool exitPopover);
    const HBAbstractKey& GetPortalKey() const { return mPortalKey; }
    bool HasPortal() const { return mPortalKey != LayoutObject::kNoObjectKey; }
    PortalLayoutObject* GetPortalObj() const;
    /// The line for a new record has the number after the last row.
    int64_t GetPortalRow() const;
    /// As it is kept: kNewPortalRow for that line.
    int64_t GetRawPortalRow() const { return mPortalRow; }
    void SetPortalRow(int64_t row, bool raw);
    bool IsPortalRowSelected() const { return mPortalRowSelected; }
    bool IsNewPortalRowSelected() const;
    /// Whether the active portal lists the window's found set.
    bool UseCurrentFoundSet() const { return mUseCurrentFoundSet; }
    /// Null without an active portal row.
    DBCursor* GetPortalCursor() const;
    DBRecordCursor* GetPortalRecordCursor() const;
    /// The portal keeps both, and either may be null. False without a portal.
    bool GetPortalSpecs(const DBSortSpec*& sort, const DBFilterCalc*& filter) const;
    int64_t GetPortalRowCount() const;

    /// Looks again for the related record of the active field, if it has none.
    void RefreshRelated(bool force);
    void OnRelationChange(const HBAbstractKey& changedTable, const HBAbstractKey& otherTable);
    /// For the application: whether the related data that it shows is out of date.
    bool NeedsRefreshRelated() const { return mRelatedDataChanged; }
    void SetRefreshRelated(bool changed) { mRelatedDataChanged = changed; }

    // Popovers and panels

    Error OpenPopover(PopoverLayoutObject& popover, int64_t row);
    Error ExitPopover(bool returnToButton);
    Error SwitchPanelsAndAdjustPopoversAsNeededToShowObj(const HBAbstractKey& key, int64_t row);
    Error FireOnPanelSwitchTrigger(const HBAbstractKey& container, const HBAbstractKey& panel);
    Error DoSwitchPanel(const HBAbstractKey& panel);
    const HBAbstractKey& GetSelectedPanelKey() const { return mSelectedPanelKey; }
    void SetSelectedPanelKey(const HBAbstractKey& panel);
    void SelectPanel(Panel& panel) { OnEnterPanelContainer(panel, false, true); }

    // Editing

    /// Takes write access and an undo snapshot. They nest; after an error nothing has begun. The outermost EndModify
    /// saves a container or a choice at once, or without `changed` puts the snapshot back.
    virtual Error BeginModify(UndoOperations operation);
    virtual void EndModify(bool changed);
    bool IsBeingModified() const { return mModifyDepth > 0; }
    /// Replaces the selection, or everything.
    virtual Error InsertData(UndoOperations operation, DBData& data, bool replaceAll);
    Error InsertBinaryData(UndoOperations operation, const DBBinaryData& binary);
    /// Errors go to HandleError.
    virtual void DeleteSelection(UndoOperations operation, bool all);
    virtual void DoSetSelection(int start, int end);
    virtual Error DoSelectAll();
    virtual Error DoCut();
    virtual void DoCopy();
    /// Without `text`, from the clipboard.
    virtual Error DoPaste(bool plain, Text* text = nullptr);
    /// Makes a container value independent of its file, and tells whether it can be pasted.
    bool SaveScrap(DBData& scrap);
    /// Whether a value or a file is small enough for a container field, which may be null.
    Error ValidateContainerData(const DBData& data, const DBField* field);
    Error ValidateContainerFile(const UniversalPath& path, const DBField* field);

    // Undo

    UndoManager& GetUndoManager() const;
    bool UseUndoManager() const { return HasActiveText(); }
    /// Starts an undo step of that kind; kNone forgets them all.
    void ResetUndo(UndoOperations operation);
    void ClearUndo();
    void MakeUndoDirty(bool dirty) { GetUndoManager().MakeDirty(dirty); }
    bool IsUndoDirty() const { return GetUndoManager().IsDirty(); }
    bool CanUndo(UndoDirection direction) const { return GetUndoManager().CanUndo(direction); }
    UndoOperations GetUndoOperation(UndoDirection direction) const;
    virtual void DoUndo(UndoDirection direction, bool changed);

    // The value list of the active field. After its items may come "other" and "edit".

    DBValueList& GetValueList();
    DBValueListIterPtr& GetValueListIter();
    bool HasValueListIter() const;
    void ResetValueListIter();
    static bool CanEditValueList(const LayoutObject& object, const DBValueList& list);
    /// False when the list cannot be read.
    bool TestValueListOtherItems(int64_t index, bool& other, bool& edit);
    virtual bool GetValueListItem(int64_t index, DBData& value, bool& other, bool& edit, bool second);
    /// The items that the field holds. False when there are none.
    bool FindValueListSelection(std::vector<int64_t>& indices, bool noLoad, bool bySecond);
    /// With none of the flags it removes the value. Errors go to HandleError.
    void PutValueListEntry(const DBData& value, bool replaceAll, bool add, bool atCaret);
    void PutValueListEntryNoCR(const DBData& value);

    // Frames: `inner` is where a field's content goes, and `outer` its whole repetition

    virtual bool CalcFrames(const DBCursor& cursor, const LayoutObject& object, int64_t row, int16_t repetition,
                            CoordRect& inner, CoordRect& outer, frameRelativeT relativeTo = frameRelativeT::kLayout);
    /// With `unrotated`, the frames of a rotated field are turned upright, and it receives `outer` as it was.
    void AdjustBounds(const LayoutObject& object, int16_t repetition, const CoordPoint& offset, CoordRect& inner,
                      CoordRect& outer, CoordRect* unrotated) const;
    /// How far the active portal row lies below the first.
    Coord GetObjectOffset() const;
    /// Takes on the object's display bounds, and tells whether they had changed.
    virtual bool ResizeToWindow();

    // Hibernation, with the selection and what has been typed

    void SaveForHibernation(SwapOStream& out);
    /// Without `reenter` the record is only skipped. A damaged one restores nothing.
    Error RestoreFromHibernation(bool reenter, SwapIStream& in);

    // For the application

    /// By default it goes to the session.
    virtual void HandleError(const DBError& error);
    /// Not owned; null for none.
    virtual InteractiveErrorHandler* GetValidationHandler(bool /*failSilently*/, bool /*forCommit*/) const {
        return nullptr;
    }
    virtual Error HandleKeyInput(const KeyInput&) { return {}; }
    /// Ends the composition of an input method.
    virtual void FinishInput() {}
    virtual bool IsIMETyping() { return false; }
    virtual bool IsUndoingIMETyping() { return mUndoingIMETyping; }
    virtual bool WantsVerticalScrollbar() const { return false; }
    virtual void Invalidate() const {}
    virtual void SetupBounds() {}
    virtual bool IsDrawingEnabled() const { return false; }
    virtual void SetDrawingEnabled(bool) const {}
    virtual void OnSelectionChange() {}

protected:
    virtual std::unique_ptr<Text> CreateTextObject() const;

    virtual void OnEnterRow() {}
    virtual void OnExitRow() {}
    virtual void OnEnterPortal(const void* /*hostData*/) {}
    virtual void OnExitPortal() {}
    virtual void OnSetupField(const void* /*hostData*/, const TFStyle::State&) {}
    virtual void OnEnterField(const void* /*hostData*/) {}
    virtual void OnEnterField_WebContainerPreSetup() {}
    virtual void OnEnterField_WebContainerPostSetup(const void* /*hostData*/) {}
    virtual void OnLoadField() {}
    virtual void OnSaveField() {}
    virtual void OnExitField() {}
    virtual void OnEnterButton(const void* /*hostData*/) {}
    virtual void OnExitButton() {}
    virtual void OnEnterPanelContainer(Panel&, bool, bool /*selected*/) {}
    virtual void OnExitPanelContainer() {}
    virtual void OnSelectPanel(Panel* /*selected*/, Panel* /*previous*/) {}
    virtual void OnSwitchPanel(Panel&) {}
    virtual void OnOpenPopover(PopoverLayoutObject&) {}
    virtual void OnExitPopover(PopoverLayoutObject&, bool) {}
    virtual void OnEnterExternal(const void* /*hostData*/) {}
    virtual void OnModifyExternal() {}
    virtual void OnExitExternal() {}
    virtual void OnRefocusObject(const void* /*hostData*/) {}

    /// For editing that the application starts itself, in layout mode or in a column header.
    void SetKind(Kind kind) { mKind = kind; }

    /// The application's; 0 whenever a field is entered.
    uint64_t mHostWord = 0;

private:
    /// The stages of the longer operations, each beside the operation that it serves.
    struct Entering;
    struct Saving;
    struct Portals;
    struct Editing;

    Error SetupField(int16_t repetition, const void* hostData, const TFStyle::State& state);
    LayoutObjectStore& GetStore() const;
    /// The copy of the active object, if that is a field.
    FieldLayoutObject* GetFieldObj() const;
    bool IsGlobalField() const;
    void DropPortalCursor();

    TFWindowModel& mWindow;
    std::atomic<Kind> mKind = Kind::kNone;
    Owner mOwner = Owner::kNone;
    std::atomic<uint32_t> mFlags = 0;
    LayoutObjDescriptor mDescriptor;
    PartType mOwningViewPartType{};
    HBAbstractKey mSelectedPanelKey = LayoutObject::kNoObjectKey;

    /// Null stands for the window's.
    DBCursor* mCursor = nullptr;
    /// On the record of a field of another occurrence. It may be the portal cursor.
    std::shared_ptr<DBCursor> mRelatedCursor;
    std::shared_ptr<DBCursor> mPortalCursor;
    HBAbstractKey mPortalKey = LayoutObject::kNoObjectKey;
    int64_t mPortalRow = 0;
    bool mPortalRowSelected = false;
    bool mUseCurrentFoundSet = false;
    bool mRelatedDataChanged = false;

    DBFieldSpec mFieldSpec;
    std::unique_ptr<DBField> mField;
    mutable std::unique_ptr<Text> mText;
    mutable std::unique_ptr<DBData> mData;
    /// That of the record when the value was read.
    HBAbstractKey mLoadedModCount;
    bool mModified = false;
    bool mEmptyAtLoad = false;
    bool mCommitConfirmed = false;
    int16_t mModifyDepth = 0;

    /// What a container held before the last edit.
    std::unique_ptr<DBData> mUndoContainer;
    bool mHoldsUndoSnapshot = false;
    bool mUndoingIMETyping = false;

    std::unique_ptr<DBValueList> mValueList;
    std::unique_ptr<DBValueListIterPtr> mValueListIter;
};

}  // namespace Zelto
