// The state of the active object, and what can be asked of it.

#include "engine/dataentry/ActiveObjectBase.h"

#include "basekit/io/UniversalPathList.h"
#include "basekit/text/Text.h"
#include "datacore/calc/DBData.h"
#include "datacore/library/DBBinaryData.h"
#include "datacore/schema/DBField.h"
#include "datacore/schema/valuelists/DBValueList.h"
#include "datacore/schema/valuelists/DBValueListIterPtr.h"
#include "engine/dataentry/DataEntryModel.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/layout/objects/kinds/ExternalLayoutObject.h"
#include "engine/layout/objects/kinds/PortalLayoutObject.h"
#include "engine/layout/objects/kinds/TextLayoutObject.h"
#include "engine/runtime/ScriptRuntimeBase.h"
#include "engine/runtime/TriggerState.h"
#include "engine/session/TFSession.h"
#include "engine/session/TFWindowModel.h"

#include <span>

namespace Zelto {

namespace {

// ResetState clears these on each call, but the row flags below only when the kind is kNone,
// because the row stays entered while the object in it changes.
constexpr TriggerFlags kObjectTriggers = TriggerFlag::kObjectKeystrokeBlocked | TriggerFlag::kObjectModify |
                                         TriggerFlag::kObjectLeave | TriggerFlag::kObjectValidate;
constexpr TriggerFlags kRowTriggers =
    TriggerFlag::kRecordCommit | TriggerFlag::kRecordRevert | TriggerFlag::kPortalRowLeave;

// Indexed by the numeric value of the kind, so the order must follow the enum. A nullptr keeps the
// place of a value without a name, which NameOf prints as "--Unknown--".
constexpr const char* kKindNames[] = {"None", "Text",   "Container", "Check/Radio", "PopupMenu", "OLE",      "Portal",
                                      "Row",  "Button", "TabPanel",  nullptr,       "Checkbox",  "WebViewer"};
constexpr const char* kOwnerNames[] = {"None",  "DataEntry", "Layout",      "StatusArea",
                                       nullptr, "TabOrder",  "ColumnHeader"};

template <class Code>
std::string NameOf(std::span<const char* const> names, Code code) {
    // A negative code becomes a very large size_t and fails the range test, just as one past the
    // end does.
    const auto index = static_cast<size_t>(code);
    return index < names.size() && names[index] ? names[index] : "--Unknown--";
}

}  // namespace

ActiveObjectBase::ActiveObjectBase(TFWindowModel& window) : mWindow(window) {
    mWindow.GetLayout().GetObjectStore(true).Register(&mDescriptor);
}

ActiveObjectBase::~ActiveObjectBase() = default;

LayoutObjectStore& ActiveObjectBase::GetStore() const { return mWindow.GetLayout().GetObjectStore(); }

bool ActiveObjectBase::HasActiveText() const {
    return mKind == Kind::kText || mKind == Kind::kCheckRadio || mKind == Kind::kPopupMenu;
}

bool ActiveObjectBase::IsWebViewer() const {
    const auto* external = mDescriptor.GetObject().As<ExternalLayoutObject>();
    return mKind == Kind::kExternal && external && external->GetExternalTypeID() == QuadChar::kObjType_Webviewer;
}

QuadChar ActiveObjectBase::GetWebContainerType() const {
    if (!IsWebContainer() || GetData().IsEmpty()) return QuadChar::kType_None;
    // Stored binary data decides the type; the text is read as a list of paths only when there is
    // none.
    if (const DBBinaryData& binary = GetData().GetBinaryData(); !binary.IsEmpty()) return binary.GetMasterType();

    UniversalPathList paths;
    TextToUniversalPathList(GetData().GetAsUnistring(), paths);
    for (const UniversalPath& path : paths) {
        // The first path whose directory part starts with the separator settles the type, so "/a/"
        // qualifies and "a/" is passed over. Later paths are not looked at.
        if (path.GetDirectoryPart().starts_with(UniversalPath::kCharPathSeparator)) {
            return QuadChar::GetTypeFromFileExtension(path.GetExtension());
        }
    }
    return QuadChar::kType_None;
}

bool ActiveObjectBase::IsLayCalcTextObject() const {
    const auto* text = mDescriptor.GetObject().As<TextLayoutObject>();
    return text && text->HasTextFlag(ITextFlags::kTextFlagHasLayoutCalculation);
}

// A row of 0 matches whichever portal row is active. The repetition matters only for a field, and
// a portal counts as current only while its row is selected. EnterObject relies on this to tell a
// refocus from a real change of object.
bool ActiveObjectBase::IsCurrentActiveObject(const HBAbstractKey& key, int16_t repetition, int64_t row) const {
    return IsActive() && key == GetObjectKey() && (!mField || repetition == GetRepetition()) &&
           (row == 0 || row == GetPortalRow()) && (mKind != Kind::kPortal || mPortalRowSelected);
}

std::string ActiveObjectBase::DebugStr() const {
    std::string text = "[Kind:" + NameOf(kKindNames, GetKind()) + ", Owner:" + NameOf(kOwnerNames, mOwner) +
                       ", Flags:" + std::to_string(GetFlags());
    if (mKind == Kind::kPortal || mKind == Kind::kRow || HasPortal()) {
        text += ", [Portal Row: " + std::to_string(mPortalRow) + ", Selected: " + std::to_string(mPortalRowSelected) +
                ", UseCFS: " + std::to_string(mUseCurrentFoundSet) + "]";
    }
    return text + "]";
}

LayoutObject* ActiveObjectBase::GetOriginalLayoutObj() const {
    return HasObject() ? GetStore().Get(GetObjectKey()) : nullptr;
}

FieldLayoutObject* ActiveObjectBase::GetFieldObj() const {
    return HasObject() ? mDescriptor.GetObject().As<FieldLayoutObject>() : nullptr;
}

unistring ActiveObjectBase::GetLayoutObjName() const {
    if (!IsInDataEntry() || mKind == Kind::kRow) return {};

    const LayoutObject* object = mKind == Kind::kPortal ? GetPortalObj() : GetOriginalLayoutObj();
    if (mKind == Kind::kTabPanel) {
        const auto* control = object ? object->As<PanelContainerLayoutObject>() : nullptr;
        // A tab control goes by the name of its selected panel, or of its visible panel when the
        // selected key finds nothing.
        object = GetStore().Get(mSelectedPanelKey);
        if (!object && control) object = GetStore().Get(control->GetVisiblePanelKey());
    }
    // The descriptor's object stands in when the store has no object for the key.
    return (object ? *object : mDescriptor.GetObject()).GetObjectName();
}

PartType ActiveObjectBase::GetOwningViewPartType() const {
    return HasObject() || HasPortal() ? mOwningViewPartType : PartType::kUnknownPart;
}

bool ActiveObjectBase::IsGlobalField() const { return mField && mField->IsGlobal(); }

bool ActiveObjectBase::IsActiveField(const DBCursor& cursor, const DBField& field, int16_t repetition) const {
    // Field key, table key and file must all agree. A global field has one value for all records,
    // so the row is compared only for other fields.
    return mField && mField->GetKey() == field.GetKey() && repetition == GetRepetition() &&
           mField->GetTableKey() == field.GetTableKey() && &mField->GetFileUser() == &field.GetFileUser() &&
           (IsGlobalField() || GetCursor().IsSameRow(cursor));
}

bool ActiveObjectBase::IsFindRequestField() const {
    return mWindow.IsInMode(UserMode::kFind) && mField && !IsGlobalField();
}

std::unique_ptr<Text> ActiveObjectBase::CreateTextObject() const { return std::make_unique<Text>(); }

Text& ActiveObjectBase::GetTextObj() const {
    // Made on first use, so this const getter can change the member; ResetState empties the text
    // but keeps the object.
    if (!mText) mText = CreateTextObject();
    return *mText;
}

DBData& ActiveObjectBase::GetData() const {
    // The data is built on the Text from GetTextObj, which is why callers can assign to GetData()
    // and then set the selection on GetTextObj().
    if (!mData) mData = std::make_unique<DBData>(&mWindow.GetFileUser(), GetTextObj());
    return *mData;
}

Error ActiveObjectBase::CopyTextData(DBData& out) const {
    if (!HasActiveText()) return {};
    const Text& text = GetTextObj();
    // The length is end minus start: a selection from 3 to 8 copies 5 characters.
    const size_t start = text.GetSelectionStart();
    return out.SetAsText(text.GetRange(start, text.GetSelectionEnd() - start), mWindow.GetLocale());
}

// mCursor is a plain pointer that may point into mPortalCursor or mRelatedCursor; null means the
// window's own cursor.
DBCursor& ActiveObjectBase::GetCursor() const { return mCursor ? *mCursor : mWindow.GetCursor(); }

DBCursor& ActiveObjectBase::GetCursor(const HBAbstractKey& table) const {
    // A portal on the current found set offers no related cursor here, so null is passed in its
    // place.
    return DBCursor::Choose(mWindow.GetCursor(), mUseCurrentFoundSet ? nullptr : GetPortalCursor(), table);
}

void ActiveObjectBase::HandleError(const DBError& error) { mWindow.GetSession().HandleError(error); }

// Drops the field and its value and falls back to the given kind. With kNone the row and the
// portal go too; with another kind they stay, and inside a portal the result is kPortal whichever
// kind was asked for.
void ActiveObjectBase::ResetState(Kind kind) {
    mKind = kind;
    mFlags = 0;
    mModified = mEmptyAtLoad = false;
    mDescriptor.SetKey(LayoutObject::kNoObjectKey);
    mField.reset();
    mValueListIter.reset();
    mValueList.reset();
    if (mText) {
        // Drawing goes off before the text is emptied, and this method does not turn it on again.
        SetDrawingEnabled(false);
        mText->Reset();
    }
    if (mData) mData->Clear();
    // Store notifications are allowed again only when nothing stays entered; EnterRow turns them
    // off.
    if (IsInDataEntry()) mWindow.GetLayout().GetObjectStore(true).SetAllowNotifications(kind == Kind::kNone);

    if (kind == Kind::kNone) {
        mOwner = Owner::kNone;
        mCommitConfirmed = false;
        // Cleared before the cursors it may point into are released, so that it cannot dangle.
        mCursor = nullptr;
        mRelatedCursor.reset();
        DropPortalCursor();
        DBCursor& cursor = mWindow.GetCursor();
        // Only the bits in kRowAccessMask are removed; the cursor's other access flags stay as
        // they were.
        cursor.SetAccessFlags(cursor.GetAccessFlags() & ~DBCursor::kRowAccessMask);
    } else if (HasPortal()) {
        // Overrides the kind stored at the top: ResetState(kRow) inside a portal ends with mKind
        // at kPortal.
        mKind = Kind::kPortal;
        // If the portal cannot be loaded, the descriptor still gets its key, so GetObjectKey()
        // keeps naming the portal.
        if (!mDescriptor.Load(GetStore(), mPortalKey)) mDescriptor.SetKey(mPortalKey);
        if (kind != Kind::kPortal) {
            Invalidate();
            // Only an explicit reset to kPortal keeps the row selected.
            mPortalRowSelected = false;
        }
        if (!mUseCurrentFoundSet) {
            mCursor = mPortalCursor.get();
            SetFlag(kCanCreateRelated, mPortalCursor && mPortalCursor->CanCreateRelated());
        }
    }

    mWindow.GetScriptRuntime().ClearTriggerFlags(mWindow, kObjectTriggers | (kind == Kind::kNone ? kRowTriggers : 0));
    if (TriggerState* trigger = mWindow.GetActiveTriggerState()) trigger->GetActiveObjectState().Reset(*this);
}

}  // namespace Zelto
