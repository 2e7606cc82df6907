/*
 * Runs the data entry operations that were put off for a trigger script. Except for saving a
 * field, each action calls its operation on the window's DataEntryModel with the arguments stored
 * at construction, and passes whatever comes back, success included, to HandleError.
 */
#include "engine/dataentry/DataEntryTriggers.h"

#include "engine/dataentry/ActiveObjectBase.h"
#include "engine/dataentry/DataEntryModel.h"
#include "engine/session/TFWindowModel.h"

namespace Zelto {

void SaveFieldTrigger::PerformAction(TFWindowModel& window) {
    // The flag keeps the trigger from running again. Without it, the script has saved or left the field itself.
    if (window.HasTriggerFlags(TriggerFlag::kObjectValidate)) window.GetActive().SaveField();
}

void AbortTrigger::PerformAction(TFWindowModel& window) {
    DataEntryModel& model = window.GetDataEntryModel();
    model.HandleError(model.Abort(false));
}

void CommitTrigger::PerformAction(TFWindowModel& window) {
    DataEntryModel& model = window.GetDataEntryModel();
    model.HandleError(model.Commit());
}

void GotoNextObjectTrigger::PerformAction(TFWindowModel& window) {
    DataEntryModel& model = window.GetDataEntryModel();
    model.HandleError(model.GotoNextObject(mRetry, mForward, mFieldsOnly, mScriptOverride));
}

void GotoNextRowTrigger::PerformAction(TFWindowModel& window) {
    DataEntryModel& model = window.GetDataEntryModel();
    model.HandleError(model.GotoNextRow(mForward));
}

void DeleteRowTrigger::PerformAction(TFWindowModel& window) {
    DataEntryModel& model = window.GetDataEntryModel();
    // The kind of row was fixed at construction, so a portal selection that the script changes
    // cannot turn the deletion of a portal row into that of a record.
    model.HandleError(mPortalRow ? model.DeletePortalRow(false) : model.DeleteRow(false));
}

void FindRecordsTrigger::PerformAction(TFWindowModel& window) {
    DataEntryModel& model = window.GetDataEntryModel();
    model.HandleError(model.FindRecords(mConstrain, mExtend));
}

SortRecordsTrigger::SortRecordsTrigger(bool ask, const DBSortSpec* order) : mAsk(ask) {
    // The copy lets the action outlive the caller's order; a null pointer leaves mOrder empty, and
    // SortRecords then gets null again and picks the order itself.
    if (order) mOrder = *order;
}

void SortRecordsTrigger::PerformAction(TFWindowModel& window) {
    DataEntryModel& model = window.GetDataEntryModel();
    model.HandleError(model.SortRecords(mAsk, mOrder ? &*mOrder : nullptr));
}

}  // namespace Zelto
