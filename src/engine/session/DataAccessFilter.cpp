#include "engine/session/DataAccessFilter.h"

#include "engine/session/TFSession.h"
#include "engine/session/TFWindowModel.h"

namespace Zelto {

DataAccessFilter::DataAccessFilter(TFSession& session, const TFWindowModel* window, bool showEdits)
    : mSession(session), mID(session.AddDataAccessFilter(window, showEdits)) {}

DataAccessFilter::DataAccessFilter(const TFWindowModel& window, bool showEdits)
    : DataAccessFilter(window.GetSession(), &window, showEdits) {}

DataAccessFilter::~DataAccessFilter() { mSession.RemoveDataAccessFilter(mID); }

}  // namespace Zelto
