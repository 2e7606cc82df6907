// Entering an object, and loading the value of a field.

#include "basekit/text/Text.h"
#include "datacore/calc/DBData.h"
#include "datacore/records/cursor/DBSummary.h"
#include "datacore/records/sets/DBRelatedSet.h"
#include "datacore/records/table/DBTableProxy.h"
#include "datacore/schema/DBField.h"
#include "datacore/schema/valuelists/DBValueList.h"
#include "engine/dataentry/ActiveObjectBase.h"
#include "engine/dataentry/DataEntryModel.h"
#include "engine/dataentry/model/FieldEntryMode.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/layout/objects/buttons/PopoverLayoutObject.h"
#include "engine/layout/objects/kinds/ExternalLayoutObject.h"
#include "engine/layout/objects/kinds/PortalLayoutObject.h"
#include "engine/session/DataAccessFilter.h"
#include "engine/session/TFWindowModel.h"

namespace Zelto {

namespace {

using Kind = ActiveObjectBase::Kind;

// The options of a web viewer
constexpr uint16_t kAllowsInteraction = 0x1;
constexpr uint16_t kShowsInFindMode = 0x2;

// An object that is missing or not external is never interactive. While browsing the interaction
// option is enough; otherwise the Find mode option must be set as well.
bool IsInteractive(const LayoutObject* object, bool browsing) {
    const auto* external = object ? object->As<ExternalLayoutObject>() : nullptr;
    return external && external->HasExternalFlag(kAllowsInteraction) &&
           (browsing || external->HasExternalFlag(kShowsInFindMode));
}

Kind TextKindOf(FieldDisplayType display) {
    switch (display) {
        case FieldDisplayType::kPopUpMenu: return Kind::kPopupMenu;
        case FieldDisplayType::kCheckboxSet:
        case FieldDisplayType::kRadioButtonSet: return Kind::kCheckRadio;
        // Drop-down lists and calendars land here: their value is edited as ordinary text.
        default: return Kind::kText;
    }
}

bool OffersAutoComplete(const DBFileUser& file, const FieldLayoutObject& object, const DBFieldDefinition& field) {
    if (!object.HasFieldFlag(FieldLayoutObject::kFieldFlagAutoComplete) || !field.IsNormal()) return false;

    // Without a list, the choices come from the field's text index.
    const FieldDisplayType display = object.GetDisplayType();
    const bool dropsDown = display == FieldDisplayType::kDropDownList;
    // A pop-up menu passes this test too, so it needs a text field that is not global before its
    // value list is considered.
    if (!dropsDown && (field.IsGlobal() || field.dataType != DBDataType::kText)) return false;
    if (!dropsDown && display != FieldDisplayType::kPopUpMenu) return true;

    const DBValueList list(file, object.GetValueListKey());
    DBValueList resolved(file, object.GetValueListKey());
    // The field's own list is used when the external one cannot be resolved, since a true result
    // here is an error.
    return (list.ResolveExternalValueList(resolved) ? list : resolved).SupportsAutoComplete();
}

}  // namespace

/// One call of EnterObject, from the point at which the previous object has been left.
struct ActiveObjectBase::Entering {
    ActiveObjectBase& active;
    LayoutObject& object;
    int16_t repetition;
    // A copy that the steps share: EnterRow takes it by reference and may set it to 1 for a
    // related record.
    int64_t row;
    bool enterRow;
    const void* hostData;
    TFWindowModel& window = active.mWindow;

    // Chooses the steps by object type. Panels and popovers are brought into view without becoming
    // active. Other types are shown as well but reported as unavailable, unless a trigger has put
    // off the showing.
    Error Enter(const TFStyle::State& state) {
        using enum LayoutObjectType;
        switch (object.GetType()) {
            case kField: return EnterField(*object.As<FieldLayoutObject>(), state);
            case kGroup:
            case kButton:
            case kPopoverButton: return EnterButton();
            case kPortal: return EnterPortal(*object.As<PortalLayoutObject>());
            case kTab:
            case kDot: return EnterPanelContainer(*object.As<PanelContainerLayoutObject>());
            case kTabPanel:
            case kDotPanel:
            case kPopover: return ShowOnly();
            case kExternal: return EnterExternal();
            default:
                return Show() == Error::kDeferredByTrigger ? Error::kDeferredByTrigger : Error::kCommandUnavailable;
        }
    }

    Error Show() {
        const Error error = active.SwitchPanelsAndAdjustPopoversAsNeededToShowObj(object.GetKey(), row);
        // Leaving a popover or a portal on the way has reset the descriptor.
        if (active.GetObjectKey() != object.GetKey()) active.mDescriptor.Load(active.GetStore(), object.GetKey());
        return error;
    }

    Error ShowInItsPortal() {
        // The portal and its row are set up before the object is shown.
        if (Error error = active.SetupPortal(object.GetOwningPortal(), row, true)) return error;
        return Show();
    }

    Error ShowAndBecome(Kind kind) {
        if (Error error = ShowInItsPortal()) return error;
        active.EnterRow(window.GetLayout().GetTableAliasKey(), row, enterRow);
        // Set after EnterRow, which makes the kind kRow.
        active.mKind = kind;
        return {};
    }

    void QueueEnterTrigger() { window.QueueScriptTrigger(TriggerEvent::kOnObjectEnter, TriggerFlag::kNone, &object); }

    Error EnterField(const FieldLayoutObject& field, const TFStyle::State& state) {
        const int first = field.GetFieldSpec().GetRepetition();
        // Repetitions are numbered from the object's first one: with a first of 2 and a count of
        // 3, the object accepts 2, 3 and 4.
        if (repetition < first || repetition >= first + field.GetRepetitionCount() ||
            !window.GetDataEntryModel().CanEnterObject(&field, {.fieldsOnly = true}, row, repetition)) {
            return Error::kFieldMissing;
        }
        active.mHostWord = 0;
        if (Error error = ShowInItsPortal()) return error;
        active.EnterRow(field.GetFieldSpec().GetTableKey(), row, enterRow);
        // Flags go in after EnterRow, which clears them all, and before SetupField, which asks
        // IsWebContainer() when it chooses the kind.
        active.SetFlag(kWebContainer, field.IsWebContainer());
        if (Error error = active.SetupField(repetition, hostData, state)) return error;

        const bool browsing = !window.IsInMode(UserMode::kFind);
        // The calculation is asked only while the field is still editable. Its result is written
        // straight to the flag, so without this test it could lift a restriction found by
        // SetupField.
        if (!active.HasFlag(kReadOnly) && field.GetFieldEntryMode(browsing) == FieldEntryMode::kByCalculation) {
            active.SetFlag(kReadOnly, CalculateEntryMode(window, field, window.GetCursor(), active.GetPortalCursor(),
                                                         repetition) == FieldEntryMode::kSelectOnly);
        }
        return {};
    }

    Error EnterButton() {
        // Groups arrive here too, and one that does not act as a button is refused before anything
        // is shown.
        if (!object.IsButton()) return Error::kCommandUnavailable;
        if (Error error = ShowAndBecome(Kind::kButton)) return error;
        active.OnEnterButton(hostData);
        // OnEnterButton may have changed what is active; the trigger is queued only if a button
        // still is.
        if (active.mKind == Kind::kButton) QueueEnterTrigger();
        return {};
    }

    Error EnterPortal(PortalLayoutObject& portal) {
        const PopoverLayoutObject* popover = active.GetStore().GetActivePopover();
        // A popover open on another row is closed before the portal moves to this one, except in
        // Find mode or when the IsAncestor test holds.
        if (popover && active.GetStore().GetActivePopoverRow() != row && !window.IsInMode(UserMode::kFind) &&
            !portal.IsAncestor(popover)) {
            if (Error error = active.ExitPopover(false)) return error;
        }
        if (Error error = active.SetupPortal(&portal, row, true)) return error;
        // SetupPortal can succeed without leaving a portal active, which is reported as a missing
        // record.
        if (!active.HasPortal()) return Error::kRecordMissing;
        if (Error error = Show()) return error;
        // Loads the portal into the descriptor. Passing kPortal keeps the row selection, which
        // another kind would clear.
        active.ResetState(Kind::kPortal);
        if (enterRow) active.OnEnterRow();
        active.OnEnterPortal(hostData);
        return {};
    }

    Error EnterPanelContainer(const PanelContainerLayoutObject& control) {
        if (Error error = ShowAndBecome(Kind::kTabPanel)) return error;
        if (auto* panel = active.GetStore().Get<Panel>(control.GetVisiblePanelKey())) {
            active.OnEnterPanelContainer(*panel, false, false);
        }
        QueueEnterTrigger();
        return {};
    }

    Error ShowOnly() {
        const Error error = ShowInItsPortal();
        // Nothing becomes active, so the key is removed even on success; EnterObject still reports
        // such an object as entered.
        active.mDescriptor.SetKey(LayoutObject::kNoObjectKey);
        return error;
    }

    Error EnterExternal() {
        // Tested before anything is shown, so a refused web viewer switches no panels.
        if (!IsInteractive(&object, !window.IsInMode(UserMode::kFind)) ||
            !window.GetDataEntryModel().CanEnterObject(&object, {}, row, repetition)) {
            return Error::kCommandUnavailable;
        }
        if (Error error = ShowAndBecome(Kind::kExternal)) return error;
        active.OnEnterExternal(hostData);
        QueueEnterTrigger();
        return {};
    }

    static Error ReadValue(const ActiveObjectBase& active, const DBFieldDefinition& definition, DBData& value) {
        const DBCursor& cursor = active.GetCursor();
        if (!definition.IsSummary()) return cursor.GetData(value, active.mFieldSpec);

        const LayoutObject* object = active.GetOriginalLayoutObj();
        // A summary has no value in Find mode or without its layout object; the value stays empty
        // and no error is given.
        if (!object || active.mWindow.IsInMode(UserMode::kFind)) return {};
        const uint16_t level =
            DataEntryModel::GetSummaryLevel(&active.mWindow.GetLayout(), *object, *active.mField, cursor);
        return DBSummary::GetData(value, cursor, active.mFieldSpec, level, true);
    }

    static bool IsOnlySelectable(const ActiveObjectBase& active) {
        const DBCursor& cursor = active.GetCursor();
        // Record rights do not bind a global field, and a row without a valid key is not held back
        // by them either.
        if (!active.IsGlobalField() && cursor.IsValidRowKey() && !cursor.CanModify()) return true;
        const FieldLayoutObject* object = active.GetFieldObj();
        return object &&
               object->GetFieldEntryMode(!active.mWindow.IsInMode(UserMode::kFind)) == FieldEntryMode::kSelectOnly;
    }
};

// Leaves the active object and enters another one. The old object is left before the new one is
// checked, so a refusal after that point leaves the former object exited. `entered` becomes true
// only when a new object was entered, not on a refocus.
Error ActiveObjectBase::EnterObject(const HBAbstractKey& key, int16_t repetition, int64_t row, bool enterRow,
                                    const void* hostData, bool* entered, const TFStyle::State& state) {
    if (entered) *entered = false;
    if (IsCurrentActiveObject(key, repetition, row)) {
        OnRefocusObject(hostData);
        return {};
    }

    // The caller's key may be the one that leaving resets.
    const HBAbstractKey target = key;
    if (Error error = ExitObject(true)) return error;
    // Entering "no object" is a way of just leaving the current one.
    if (target == LayoutObject::kNoObjectKey) return {};
    if (mWindow.GetLayout().GetLayoutDataAccess() == DBAccessLevel::kNone) return Error::kRecordAccessDenied;
    LayoutObjectStore& store = GetStore();
    // The descriptor is loaded before the entering steps, which read the field object and its
    // styles through it.
    if (!store.IsLoaded() || !mDescriptor.Load(store, target)) return Error::kCommandUnavailable;

    LayoutObject& object = *store.Get(target);
    mOwningViewPartType = mWindow.FindOwningViewPartType(object, true);
    if (object.HasConditionalFormatting()) Invalidate();
    const Error error = Entering{*this, object, repetition, row, enterRow, hostData}.Enter(state);
    // A failed entry must not leave the descriptor naming an object that is not active.
    if (error) mDescriptor.SetKey(LayoutObject::kNoObjectKey);
    if (entered) *entered = !error;
    return error;
}

// Makes a record row the active one and picks the cursor through which the field's data is
// reached. `row` is changed for the caller when a related table is entered outside a matching
// portal. In Find mode no related cursor is set up.
void ActiveObjectBase::EnterRow(const HBAbstractKey& table, int64_t& row, bool notify) {
    mKind = Kind::kRow;
    mOwner = Owner::kDataEntry;
    mFlags = 0;
    GetStore().SetAllowNotifications(false);
    mCursor = &GetCursor(table);

    const bool finding = mWindow.IsInMode(UserMode::kFind);
    if (!finding) {
        const bool inRelatedPortal = mPortalCursor && !mUseCurrentFoundSet;
        const DBCursor* related = inRelatedPortal ? mPortalCursor.get() : nullptr;
        if (table != mWindow.GetLayout().GetTableAliasKey()) {
            // Sharing the portal's cursor keeps its row. Otherwise a new related set is opened
            // from the chosen cursor and its first record used, so a row of 5 comes back as 1.
            if (inRelatedPortal && mPortalCursor->IsSameTableAlias(table)) {
                mRelatedCursor = mPortalCursor;
            } else {
                row = 1;
                mRelatedCursor = std::make_shared<DBRecordCursor>(DBRelatedSet::Create(*mCursor, table));
            }
            mRelatedCursor->Get(row);
            // Both pointers refer to the cursor owned by mRelatedCursor, which therefore has to
            // stay alive as long as mCursor is used.
            related = mCursor = mRelatedCursor.get();
        }
        SetFlag(kCanCreateRelated, related && related->CanCreateRelated());
    }
    if (mCursor->HasTable()) mCursor->GetTableProxy().SetNextVisitedRow(finding ? KUnknown : mCursor->GetRowKey());
    if (notify) OnEnterRow();
}

// Turns the entered row into an active field. The descriptor must already hold a field object,
// since GetFieldObj() is dereferenced without a test. The kind and flags are settled first, then
// the value is loaded, and only then are the hooks called.
Error ActiveObjectBase::SetupField(int16_t repetition, const void* hostData, const TFStyle::State& state) {
    SetDrawingEnabled(false);
    ResetUndo(UndoOperations::kNone);

    const FieldLayoutObject& object = *GetFieldObj();
    mFieldSpec = object.GetFieldSpec().WithRepetition(repetition);
    mField = std::make_unique<DBField>(mWindow.GetFileUser(), mFieldSpec);
    const DBFieldDefinition definition = mField->GetFieldDefinition();
    if (definition.IsContainer()) {
        mKind = IsWebContainer() ? Kind::kWebViewer : Kind::kContainer;
    } else {
        mKind = TextKindOf(object.GetDisplayType());
        SetFlag(kScrollBar,
                object.HasFieldFlag(FieldLayoutObject::kFieldFlagScrollBar) && object.GetRepetitionCount() == 1);
        SetFlag(kNotText, definition.dataType != DBDataType::kText);
        SetFlag(kAutoComplete, OffersAutoComplete(mWindow.GetFileUser(), object, definition));
    }
    SetFlag(kLiteralInput, IsFindRequestField() || definition.Has(DBField::kStrictNumber));
    // Set before the load, because LoadField may add the restriction but does not lift it.
    SetFlag(kReadOnly, !mWindow.GetDataEntryModel().CanModifyField(*mField));
    // LoadField carries these defaults over to the loaded text, so they must be set before it.
    GetTextObj().SetDefaultStyle(mDescriptor.GetAttrs().GetTextStyle(TFStyle::kFocus));
    GetTextObj().SetDefaultStyle(mDescriptor.GetAttrs().GetParaStyle(TFStyle::kFocus));

    if (Error error = LoadField(false)) {
        // Drops the half-prepared field; inside a portal this leaves the portal active instead of
        // the row.
        ResetState(Kind::kRow);
        return error;
    }

    // A web container gets the host data last, once its viewer is there.
    const bool showsWeb = mKind == Kind::kWebViewer;
    OnSetupField(showsWeb ? nullptr : hostData, state);
    mWindow.QueueScriptTrigger(TriggerEvent::kOnObjectEnter, TriggerFlag::kNone, GetOriginalLayoutObj());
    if (showsWeb) OnEnterField_WebContainerPreSetup();
    OnEnterField(showsWeb ? nullptr : hostData);
    if (showsWeb) OnEnterField_WebContainerPostSetup(hostData);
    return {};
}

// Replaces the buffer with the field's stored value, discarding what it held. SetupField calls it
// on entry. After an error the buffer still gets whatever value was read, and the field becomes
// read-only.
Error ActiveObjectBase::LoadField(bool invalidate) {
    if (!mField) return Error::kFieldMissing;
    // The notices of our own write must not replace the value that is being written.
    if (HasFlag(kWriting)) return {};

    const DataAccessFilter filter(mWindow, false);
    const bool wasDrawing = IsDrawingEnabled();
    SetDrawingEnabled(false);

    const DBFieldDefinition definition = mField->GetFieldDefinition();
    // Taken before the value is read, so a change made during the read is not mistaken for one
    // already loaded.
    mLoadedModCount = GetCursor().GetModCount();
    DBData value(mWindow.GetFileUser());
    Error error = Entering::ReadValue(*this, definition, value);
    // A related record that does not exist yet but can be created is shown as an empty, editable
    // field.
    if (error == Error::kRecordMissing && HasFlag(kCanCreateRelated)) error.Clear();
    // A find request holds criteria, so its value keeps its own type and is not forced into the
    // field's.
    value.Translate(mWindow.GetDataDest(), IsFindRequestField() ? value.GetDataType() : definition.dataType);
    value.TranslateFonts(mWindow.GetFileUser());

    Text& text = GetTextObj();
    // Assigning the new value below can replace the default styles, so they are saved here and put
    // back afterwards.
    const CharacterStyle characterStyle = text.GetDefaultCharacterStyle();
    const ParagraphStyle paragraphStyle = text.GetDefaultParagraphStyle();
    GetData() = value;
    text.SetDefaultStyle(characterStyle);
    text.SetDefaultStyle(paragraphStyle);
    const FieldLayoutObject* object = GetFieldObj();
    if (object && object->IsConcealed() && !definition.IsContainer()) text.ResetAllStyleBuffers();

    mEmptyAtLoad = value.IsEmpty();
    if (error || Entering::IsOnlySelectable(*this)) SetFlag(kReadOnly, true);
    // Either everything is selected or the insertion point goes to the end: for 5 characters, 0 to
    // 5 or 5 to 5.
    text.SetSelection(GetSelectAllOnEntry() ? 0 : text.size(), text.size());
    text.Update();

    // Restores the earlier setting instead of turning drawing on, because SetupField calls this
    // with drawing off and expects it to stay off.
    SetDrawingEnabled(wasDrawing);
    OnLoadField();
    if (invalidate) Invalidate();
    return error;
}

bool ActiveObjectBase::GetSelectAllOnEntry() const {
    const FieldLayoutObject* object = GetFieldObj();
    return object && (object->GetDisplayType() == FieldDisplayType::kDropDownList ||
                      object->GetDisplayType() == FieldDisplayType::kDropDownCalendar ||
                      object->HasFieldFlag(FieldLayoutObject::kFieldFlagSelectAll));
}

void ActiveObjectBase::OnBelatedEnterObject() {
    const LayoutObject* object = GetOriginalLayoutObj();
    if (object && object->CanHaveScriptTrigger()) {
        mWindow.QueueScriptTrigger(TriggerEvent::kOnObjectEnter, TriggerFlag::kNone, object);
    }
}

bool ActiveObjectBase::IsOKToEnterWebViewer(const TFWindowModel& window, int64_t row, const HBAbstractKey& key) {
    const TFLayout& layout = window.GetLayout();
    // Requires that nothing is active and that the row is already current, so entering would
    // neither leave another object nor change the record.
    return !window.GetActive().IsActive() && window.GetCursor().GetRowOffset() == row &&
           layout.GetLayoutDataAccess() != DBAccessLevel::kNone &&
           IsInteractive(layout.GetObjectStore().Get(key), window.IsInMode(UserMode::kBrowse));
}

}  // namespace Zelto
