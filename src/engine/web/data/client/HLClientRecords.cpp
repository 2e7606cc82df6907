#include "engine/web/data/client/HLClient.h"

#include "basekit/text/Text.h"
#include "datacore/calc/DBCalcFormula.h"
#include "datacore/records/cursor/DBRecordCursor.h"
#include "datacore/records/edit/DBTransaction.h"
#include "datacore/records/sets/DBRelatedSet.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "engine/dataentry/DataEntryModel.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/runtime/SMScriptRuntime.h"
#include "engine/script/ScriptStep.h"
#include "engine/script/StepId.h"
#include "engine/session/TFFileUser.h"
#include "engine/session/TFWindowModel.h"
#include "engine/web/data/HLSession.h"
#include "engine/web/data/HLTransactionMgr.h"
#include "engine/web/data/HLUtils.h"
#include "engine/web/data/json/DataAPIVocabulary.h"
#include "engine/web/data/json/XWBJSON.h"

#include <stdexcept>
#include <utility>

namespace Zelto {

namespace {

/// The parts of a field data text.
struct FieldData {
    HLClient::FieldValues values;
    bool portalCreate = false;
    bool deleteRelated = false;
    TFXWB::XWBJSON::DeleteSpecs deletes;
    std::vector<HLPortalData> portals;
};

/// Takes the field data over, so that a long value is held once beside its text and not at all after it.
DBError ParseFieldData(HLResultSetSpec& spec, FieldData& data) {
    if (!spec.fieldDataText.empty()) {
        if (DBError error = TFXWB::XWBJSON::ParseJSONFieldValues(std::exchange(spec.fieldDataText, {}), data.values,
                                                                 data.portalCreate, data.deleteRelated, data.deletes)) {
            return error;
        }
    }
    if (spec.portalDataText.empty()) return {};
    return TFXWB::XWBJSON::ParseJSONPortalFieldValues(spec.portalDataText, data.portals);
}

/// Deletes the related records that an edit names, as (table occurrence, record id), stopping at the first failure.
DBError DeleteRelatedRecords(TFFileUser& file, DBRecordCursor& record, DBTransaction& transaction,
                             const TFXWB::XWBJSON::DeleteSpecs& deletes) {
    for (const auto& [occurrenceName, recordId] : deletes) {
        HBAbstractKey occurrence;
        if (!file.GetTableAliasCatalog().GetKeyByName(unistring::FromUTF8(occurrenceName), occurrence)) {
            return Error::kRelatedTablesMissing;
        }
        Error status;
        const std::shared_ptr<DBRelatedSet> related =
            DBRelatedSet::Create(record, occurrence, nullptr, nullptr, 0, &status);
        if (status) return status;
        if (related->GetRowCount() < 1) return Error::kRecordMissing;
        HBAbstractKey row;
        HLUtils::ConvertRecordIdStringToDbRowKey(recordId, row);
        if (!related->Contains(row)) return Error::kRecordMissing;
        DBRecordCursor cursor(related);
        if (DBError error = HLClient::GoToRecord(cursor, recordId)) return error;
        if (DBError error = cursor.Delete(transaction, 1, nullptr)) return error;
    }
    return {};
}

/// The related records that an edit's portal rows created, as the answer reports them.
void NoteNewPortalRecords(const std::vector<HLPortalData>& portals, std::vector<HLNewPortalRecordInfo>& out) {
    for (const HLPortalData& portal : portals) {
        const std::string& name = portal.foundByTableName ? portal.portalName : portal.tableOccurrenceName;
        const size_t count = std::min(portal.newRecordIds.size(), portal.newModIds.size());
        for (size_t i = 0; i < count; ++i) {
            if (portal.newRecordIds[i].empty()) continue;
            out.push_back({name, portal.newRecordIds[i], portal.newModIds[i]});
        }
    }
}

/// Runs what the runtime has been given until it ends or pauses: the part of the service's host that this library
/// plays itself.
void RunQueuedSteps(ScriptRuntimeBase& runtime) {
    while ((runtime.IsRunning() || runtime.IsStartPending()) && !runtime.IsPaused()) runtime.OnIdle();
}

DBError CreateOnLayout(HLResultSetSpec& spec, TFLayout& layout, HLTransactionMgr& manager, std::string& recordId) {
    TFWindowModel& window = *spec.session->getWindowModel();
    TFFileUser& file = *spec.session->getFileUser();
    DBRecordCursor& cursor = window.GetRecordCursor();
    DBTransaction& transaction = *manager.getTransaction();
    if (DBError error = cursor.Create(transaction, nullptr, false)) return error;

    DBError error;
    if (!spec.fieldDataText.empty()) {
        FieldData data;
        error = ParseFieldData(spec, data);
        // A new record has no related records to delete.
        if (!error && data.deleteRelated) error = Error::kParameterInvalid;
        if (!error) {
            error = HLClient::SetRecordFields(spec, layout, file, cursor, transaction, data.values, data.portals, false,
                                              false, false, &spec);
        }
    }
    if (!error) recordId = HLClient::GetCurrentRecordId(cursor);
    error = manager.commitOrAbort(spec, error, spec.session.get());
    if (!error) spec.modId = HLClient::GetCurrentRecordModIdAsULongLong(cursor);
    return error;
}

DBError Edit(HLResultSetSpec& spec, HLTransactionMgr& manager) {
    TFWindowModel& window = *spec.session->getWindowModel();
    TFFileUser& file = *spec.session->getFileUser();
    if (DBError error = HLClient::GotoLayoutByName(&window, file, spec.layoutName)) return error;
    TFLayout& layout = window.GetLayout();
    DBRecordCursor& cursor = window.GetRecordCursor();
    if (DBError error = HLClient::GoToRecord(cursor, spec.recordId)) return error;
    DBTransaction& transaction = *manager.getTransaction();

    DBError error;
    FieldData data;
    if (spec.fieldDataText.empty() && spec.portalDataText.empty()) {
        error = Error::kParameterMissing;
    } else {
        error = ParseFieldData(spec, data);
    }
    if (!error && data.deleteRelated) error = DeleteRelatedRecords(file, cursor, transaction, data.deletes);
    if (!error && spec.hasModId && HLClient::GetCurrentRecordModIdAsULongLong(cursor) != spec.modId) {
        error = Error::kModCountMismatch;
    }
    if (!error) {
        error = HLClient::SetRecordFields(spec, layout, file, cursor, transaction, data.values, data.portals, false,
                                          false, true, nullptr);
    }
    // The record is opened for change whatever the request names, so that an account that may not change it is
    // refused also where the request writes only a global value or new portal rows.
    if (!error) error = transaction.Add(cursor);
    if (!error) NoteNewPortalRecords(data.portals, spec.newPortalRecords);
    error = manager.commitOrAbort(spec, error, spec.session.get());
    if (!error) spec.modId = HLClient::GetCurrentRecordModIdAsULongLong(cursor);
    return error;
}

DBError Delete(HLResultSetSpec& spec, HLTransactionMgr& manager) {
    TFWindowModel& window = *spec.session->getWindowModel();
    TFFileUser& file = *spec.session->getFileUser();
    if (DBError error = HLClient::GotoLayoutByName(&window, file, spec.layoutName)) return error;
    DBRecordCursor& cursor = window.GetRecordCursor();
    if (HLClient::GoToRecord(cursor, spec.recordId)) return Error::kRecordMissing;
    // A record changed since the client read it is not deleted, as it is not edited.
    if (spec.hasModId && HLClient::GetCurrentRecordModIdAsULongLong(cursor) != spec.modId) {
        return Error::kModCountMismatch;
    }
    const DBError error = cursor.Delete(*manager.getTransaction(), 1, nullptr);
    if (DBError ended = manager.commitOrAbort(spec, error, spec.session.get())) return ended;
    window.GetDataEntryModel().GotoNearestRow(false);
    return {};
}

/// Runs a record operation; an index out of range on the way fails it, so that nothing of it is committed, the global
/// values that it wrote included.
template <class Operation>
DBError Guarded(const HLResultSetSpec& spec, HLTransactionMgr& manager, Operation operation) {
    DBTransaction& transaction = *manager.getTransaction();
    transaction.KeepGlobals();
    DBError error;
    try {
        error = operation();
    } catch (const std::out_of_range&) {
        error = manager.commitOrAbort(spec, Error::kParameterMissing, spec.session.get());
    }
    // Ended by now: committed, or rolled back with its global values.
    if (!manager.isInTransaction()) transaction.ForgetGlobals();
    return error;
}

}  // namespace

DBError HLClient::CreateNewRecord(HLResultSetSpec& spec, HLTransactionMgr* manager, std::string& recordId) {
    TFWindowModel* window = spec.session->getWindowModel();
    if (DBError error = GotoLayoutByName(window, *spec.session->getFileUser(), spec.layoutName)) return error;
    return CreateNewRecordOnLayout(spec, window->GetLayout(), manager, recordId);
}

DBError HLClient::CreateNewRecordOnLayout(HLResultSetSpec& spec, TFLayout& layout, HLTransactionMgr* manager,
                                          std::string& recordId) {
    return Guarded(spec, *manager, [&] { return CreateOnLayout(spec, layout, *manager, recordId); });
}

DBError HLClient::DuplicateRecord(HLResultSetSpec& spec, HLTransactionMgr* manager, std::string& recordId) {
    TFWindowModel& window = *spec.session->getWindowModel();
    if (DBError error = GotoLayoutByName(&window, *spec.session->getFileUser(), spec.layoutName)) return error;
    DBRecordCursor& cursor = window.GetRecordCursor();
    if (DBError error = GoToRecord(cursor, spec.recordId)) return error;

    if (manager && manager->isInTransaction()) {
        // The data entry's commit would also commit what the client transaction has collected, so inside one the
        // copy is made through the cursor and collects with the rest.
        const DBRecordCursor source = cursor;
        DBError error = cursor.Create(*manager->getTransaction(), &source, false);
        if (!error) recordId = GetCurrentRecordId(cursor);
        error = manager->commitOrAbort(spec, error, spec.session.get());
        if (!error) spec.modId = GetCurrentRecordModIdAsULongLong(cursor);
        return error;
    }

    DataEntryModel& dataEntry = window.GetDataEntryModel();
    DBError error = dataEntry.CreateRow(false, true, false, true);
    if (!error) {
        recordId = GetCurrentRecordId(cursor);
        error = dataEntry.Commit();
    }
    if (error) {
        dataEntry.Abort(false);
        return error;
    }
    spec.modId = GetCurrentRecordModIdAsULongLong(cursor);
    return {};
}

DBError HLClient::EditRecord(HLResultSetSpec& spec, HLTransactionMgr* manager) {
    return Guarded(spec, *manager, [&] { return Edit(spec, *manager); });
}

DBError HLClient::DeleteRecord(HLResultSetSpec& spec, HLTransactionMgr* manager) {
    return Guarded(spec, *manager, [&] { return Delete(spec, *manager); });
}

DBError HLClient::ExecuteScript(const std::string& layoutName, HLTransactionMgr* manager, TFWindowModel* window,
                                TFFileUser& file, const RequestParams& params) {
    // A script commits as it likes, which a client transaction cannot allow.
    if (manager && (manager->isInTransaction() || manager->isAborted())) return Error::kUserCanceled;
    if (DBError error = GotoLayoutByName(window, file, layoutName)) return error;
    ScriptRuntimeBase& runtime = window->GetScriptRuntime();

    const auto name = params.find(TFXWB::SCRIPT_NAME_PROPERTY);
    if (name == params.end()) return {};

    // The file is open in this process, so the script is performed here rather than asked of a host.
    ScriptStep step;
    step.SetId(StepId::kPerformScript);
    step.SetStateFlag(ScriptStep::kChanged, true);
    const HBAbstractKey script = SMScriptRuntime::ConvertScriptNameToKey(file, unistring::FromUTF8(name->second));
    if (script == KNull) return Error::kScriptMissing;
    step.SetScriptKey(script);

    TFLayout& layout = window->GetLayout();
    LayoutObjectStore& store = layout.GetObjectStore(false);
    const RefCountedObjPtr<LayoutObjectStore> held(&store);
    const auto parameter = params.find(TFXWB::SCRIPT_PARAM_PROPERTY);
    if (parameter != params.end() && !parameter->second.empty()) {
        // A text constant: the parameter is passed on as it was sent, never evaluated.
        const Text constant(DBCalcFormula::QuoteText(unistring::FromUTF8(parameter->second)));
        (void)step.SetCalculation(store, layout.GetTableAliasKey(), constant, DBDataType::kText, 0);
    }

    runtime.ExecuteScriptStep(*window, step, store, {});
    RunQueuedSteps(runtime);
    return runtime.GetLastError();
}

}  // namespace Zelto
