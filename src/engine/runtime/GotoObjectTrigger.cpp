/*
 * Carries out a postponed move of the focus through the window's data entry model.
 */
#include "engine/runtime/GotoObjectTrigger.h"

#include "engine/dataentry/DataEntryModel.h"
#include "engine/session/TFSession.h"
#include "engine/session/TFWindowModel.h"

namespace Zelto {

DBError GotoObjectTrigger::GotoObject(TFWindowModel& window) const {
    // kNoRow becomes a null pointer, so -1 is never passed on as a record.
    return window.GetDataEntryModel().GotoObject(mObject, mRepetition, mPortalRow,
                                                 mNewRow == kNoRow ? nullptr : &mNewRow);
}

void GotoObjectTrigger::PerformAction(TFWindowModel& window) { window.GetSession().HandleError(GotoObject(window)); }

}  // namespace Zelto
