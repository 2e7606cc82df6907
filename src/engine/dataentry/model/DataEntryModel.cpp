// The cursors of a window, and the rules of what may be entered and changed.

#include "engine/dataentry/DataEntryModel.h"

#include "datacore/records/edit/DBTransaction.h"
#include "datacore/records/sets/DBRelatedSet.h"
#include "datacore/records/sets/DBRequestSet.h"
#include "datacore/records/sets/DBResultSet.h"
#include "datacore/schema/DBField.h"
#include "engine/dataentry/model/FieldEntryMode.h"
#include "engine/dataentry/model/ScriptContext.h"
#include "engine/layout/objects/kinds/PortalLayoutObject.h"
#include "engine/layout/objects/panels/DotLayoutObject.h"
#include "engine/runtime/ScriptRuntimeBase.h"
#include "engine/runtime/TriggerState.h"
#include "engine/session/TFSession.h"
#include "engine/session/TFWindowModel.h"

namespace Zelto {

namespace {

/// A slide control without its dots has nothing that could take the focus.
constexpr uint16_t kHidesNavigationDots = 0x1;

/// The related record in which an object of a portal is judged.
class PortalContext {
public:
    PortalContext(const TFWindowModel& window, const LayoutObject& object, const DBCursor& record, int64_t row) {
        const PortalLayoutObject* portal = object.GetOwningPortal();
        mHasRelatedRows = portal && !window.IsInMode(UserMode::kFind) && !portal->UseCurrentFoundSet();
        if (!mHasRelatedRows) return;
        const bool forDisplay = !window.GetScriptRuntime().IsUIBlocked() && window.IsInMode(UserMode::kBrowse);
        mRow = &window.GetFileUser().DetermineGetLayoutObjAttrPortalCursor(record, *portal, row, mRelated, mHolder,
                                                                           forDisplay);
    }

    /// Null outside a portal of related records.
    const DBCursor* GetRow() const { return mRow; }
    bool IsUsable() const { return !mHasRelatedRows || (mRelated && !mRelated->IsUnusable()); }

private:
    bool mHasRelatedRows;
    std::shared_ptr<DBRelatedSet> mRelated;
    std::unique_ptr<DBCursor> mHolder;
    const DBCursor* mRow = nullptr;
};

/// One call of CanEnterObject.
struct EntryTest {
    TFWindowModel& window;
    const LayoutObject& object;
    const DBCursor& record;
    const DBCursor* portalRow;
    const EntryRules& rules;
    int16_t repetition;
    bool overridden;

    bool PassesRulesOfItsKind() const {
        bool passes = !rules.fieldsOnly;
        if (const auto* field = object.As<FieldLayoutObject>()) {
            passes = PassesFieldRules(*field);
        } else if (const auto* slides = object.As<DotLayoutObject>()) {
            passes = passes && (overridden || !(slides->GetDotFlags() & kHidesNavigationDots));
        }
        const bool showsTable =
            window.GetViewStyle() == TFLayout::ViewStyle::kTable && !window.IsInMode(UserMode::kLayout);
        return passes && (showsTable || overridden || !object.IsOffLayout());
    }

    bool PassesFieldRules(const FieldLayoutObject& fieldObject) const {
        const DBAccessLevel access =
            fieldObject.HasField() ? fieldObject.GetField().GetAccessLevel() : DBAccessLevel::kUnknown;
        if (access <= DBAccessLevel::kNone) return false;
        if (rules.ignoreEntryMode) return true;

        const bool browsing = window.IsInMode(UserMode::kBrowse);
        if (!browsing && !window.IsInMode(UserMode::kFind)) return false;
        std::optional<FieldEntryMode> mode = fieldObject.GetFieldEntryMode(browsing);
        if (mode == FieldEntryMode::kByCalculation) {
            mode = CalculateEntryMode(window, fieldObject, record, portalRow, repetition);
        }
        if (mode == FieldEntryMode::kNoEntry && !overridden) return false;

        const DBFieldDefinition field = fieldObject.GetField().GetFieldDefinition();
        if (browsing) return rules.allowReadOnly || (field.IsNormal() && access != DBAccessLevel::kReadOnly);
        return (field.IsNormal() || field.IsCalculated()) && !field.IsGlobal() && !field.IsContainer();
    }

    bool IsInSight() const {
        const bool hasRows = window.GetCursor().GetRowCount() != 0;
        if (!DataEntryView::ObjectInView(object, window.GetLayout(), &window, hasRows, rules.recordPartsOnly, false,
                                         rules.checkListRow)) {
            return false;
        }
        if (const LayoutObject* panel = rules.activePanelOnly ? object.GetOwningPanel() : nullptr) {
            if (!panel->As<PanelContainerLayoutObject::Panel>()->IsActivePanel()) return false;
        }
        const auto* field = object.As<FieldLayoutObject>();
        return hasRows || !field || field->GetField().IsGlobal();
    }
};

bool HasBrowseEntryMode(TFWindowModel& window, const FieldLayoutObject& object, FieldEntryMode wanted,
                        const DBCursor* portalRow) {
    const FieldEntryMode mode = object.GetFieldEntryMode(true);
    if (mode != FieldEntryMode::kByCalculation) return mode == wanted;
    return object.HasFieldEntryCalc() && CalculateEntryMode(window, object, window.GetCursor(), portalRow, 1) == wanted;
}

}  // namespace

DataEntryModel::DataEntryModel(TFWindowModel& window, TFLayout& layout) : mWindow(window), mLayout(layout) {}

DataEntryModel::~DataEntryModel() = default;

ActiveObjectBase& DataEntryModel::GetActive() const { return mWindow.GetActive(); }

ScriptRuntimeBase& DataEntryModel::GetRuntime() const { return mWindow.GetScriptRuntime(); }

DBTransaction& DataEntryModel::GetTransaction(bool ignoreTemporary) const {
    return mWindow.GetTransaction(ignoreTemporary);
}

bool DataEntryModel::GetResultSet(std::shared_ptr<DBResultSet>& foundSet) const {
    foundSet = std::dynamic_pointer_cast<DBResultSet>(mRecordCursor.GetRowSet());
    return foundSet != nullptr;
}

void DataEntryModel::SetMode(bool find) { mCursor = find ? static_cast<DBCursor*>(&mRequestCursor) : &mRecordCursor; }

void DataEntryModel::Reset(std::shared_ptr<DBRecordSet> records, const HBAbstractKey& row,
                           std::shared_ptr<DBRequestSet> requests, const HBAbstractKey& request) {
    // The keys may be the cursors' own, which a new set resets.
    const std::pair<DBCursor*, HBAbstractKey> places[] = {{&mRecordCursor, row}, {&mRequestCursor, request}};
    mRecordCursor.SetRecordSet(std::move(records));
    mRequestCursor.SetRequestSet(std::move(requests));
    for (const auto& [cursor, key] : places) {
        cursor->Set(key);
        cursor->GetNearest();
    }

    if (IsInFindMode()) return SetupRequestSet(false, false);
    mWindow.OnRowSetChange(mRecordCursor.GetRowSet(), true, true);
}

void DataEntryModel::SetupRequestSet(bool gotoFirst, bool expandVariables) {
    const std::shared_ptr<DBRequestSet> requests = mRequestCursor.GetRequestSet();
    if (!requests) return;

    if (requests->IsEmpty() || expandVariables) {
        DBTransaction& transaction = GetTransaction();
        const Error error =
            requests->IsEmpty() ? mRequestCursor.Create(transaction) : requests->ExpandVariables(transaction);
        if (!ScriptContext(mWindow).InTransaction() && (error || transaction.Commit(nullptr, false))) {
            transaction.Abort();
        }
    }
    if (gotoFirst) {
        mRequestCursor.Get(1);
        if (IsInFindMode()) mWindow.QueueScriptTrigger(TriggerEvent::kOnRecordLoad, TriggerFlag::kRecordLoad);
    }
    mWindow.OnRowSetChange(requests, true, true);
}

void DataEntryModel::SetupFoundSet(bool gotoFirst) {
    if (gotoFirst) {
        mRecordCursor.Get(1);
        if (!IsInFindMode()) mWindow.QueueScriptTrigger(TriggerEvent::kOnRecordLoad, TriggerFlag::kRecordLoad);
    } else {
        GotoNearestRow(false);
    }
    mWindow.OnRowSetChange(mRecordCursor.GetRowSet(), true, true);
}

void DataEntryModel::HandleError(const DBError& error) const { mWindow.GetSession().HandleError(error); }

unsigned DataEntryModel::ConfirmAction(const DBError& question) const {
    mWindow.ShowWindow();
    if (TriggerState* trigger = GetRuntime().GetActiveTriggerState(true)) trigger->SetConfirmation(false);
    return static_cast<unsigned>(mWindow.GetSession().ConfirmAction(question));
}

bool DataEntryModel::CanEnterObject(const LayoutObject* object, const EntryRules& rules, int64_t portalRow,
                                    int16_t repetition) const {
    return CanEnterObject(object, *mCursor, rules, portalRow, repetition);
}

bool DataEntryModel::CanEnterObject(const LayoutObject* object, const DBCursor& cursor, const EntryRules& rules,
                                    int64_t portalRow, int16_t repetition) const {
    const ScriptContext script(mWindow);
    if (!object || script.IsTriggerScriptPaused()) return false;

    const PortalContext portal(mWindow, *object, cursor, portalRow);
    const bool overridden = rules.scriptOverride && script.IsScriptRunning();
    const EntryTest test{mWindow, *object, cursor, portal.GetRow(), rules, repetition, overridden};
    if (!rules.skipEntryRules && !(test.PassesRulesOfItsKind() && test.IsInSight())) return false;
    return portal.IsUsable() &&
           (overridden || object->IsObjectVisibleBasedOnHideCondition(mWindow, &cursor, portal.GetRow(), true));
}

bool DataEntryModel::HasFieldEntryMode(const FieldLayoutObject* object, FieldEntryFlagValues mode,
                                       int64_t portalRow) const {
    if (!object || ScriptContext(mWindow).IsTriggerScriptPaused()) return false;
    return HasBrowseEntryMode(mWindow, *object, mode, PortalContext(mWindow, *object, *mCursor, portalRow).GetRow());
}

bool DataEntryModel::WebContainerHasFieldEntryMode(const FieldLayoutObject* object, FieldEntryFlagValues mode) const {
    return object && !ScriptContext(mWindow).IsTriggerScriptPaused() &&
           HasBrowseEntryMode(mWindow, *object, mode, nullptr);
}

bool DataEntryModel::CanModifyField(const DBField& field) const {
    return !CanModifyField(field, mLayout.GetLayoutDataAccess(), IsInFindMode());
}

DBError DataEntryModel::CanModifyField(const DBField& field, DBAccessLevel layoutAccess, bool findMode) {
    const DBFieldDefinition definition = field.GetFieldDefinition();
    const DBAccessLevel access = std::min(field.GetAccessLevel(), layoutAccess);
    if (findMode && !definition.IsGlobal()) {
        if (!(definition.IsNormal() || definition.IsCalculated()) || definition.IsContainer()) {
            return Error::kFieldNotModifiable;
        }
        return access >= DBAccessLevel::kReadOnly ? Error::kNone : Error::kNoPrivilege;
    }

    if (definition.Has(DBField::kProhibitModification)) return Error::kFieldNotModifiable;
    if (!definition.IsGlobal() && (definition.IsCalculated() || definition.IsSummary() ||
                                   (field.GetFileUser().IsReadOnly() && !field.GetCatalog().IsShadow()))) {
        return Error::kFieldNotModifiable;
    }
    return definition.IsNormal() && access == DBAccessLevel::kReadWrite ? Error::kNone : Error::kNoPrivilege;
}

DBError DataEntryModel::CanModifyDataViaLayout() const {
    const bool browsing = mWindow.IsInMode(UserMode::kBrowse);
    if (!browsing && !mWindow.IsInMode(UserMode::kFind)) return Error::kCommandUnavailable;
    const DBAccessLevel needed = browsing ? DBAccessLevel::kReadWrite : DBAccessLevel::kReadOnly;
    return mLayout.GetLayoutDataAccess() < needed ? Error::kRecordAccessDenied : Error::kNone;
}

}  // namespace Zelto
