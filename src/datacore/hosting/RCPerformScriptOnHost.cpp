/*
 * Passes a script call to the file's connection once that is known to be connected and, where a
 * callback is wanted, to have a high enough protocol level.
 */
#include "datacore/hosting/RCPerformScriptOnHost.h"

#include "datacore/file/DBFileUser.h"
#include "datacore/hosting/RCConnection.h"

namespace Zelto {
namespace {

Error Check(const RCConnection* connection, bool withCallback) {
    if (!connection || !connection->IsConnected()) return Error::kCommandUnavailable;
    // With a callback wanted, level 8 is refused and level 9 passes; without one the level is not
    // asked.
    if (withCallback && connection->GetProtocolLevel() < RCConnection::kCallbackProtocolLevel)
        return Error::kHostTooOld;
    return {};
}

}  // namespace

Error RCPerformScriptOnHost::CheckAvailable(bool withCallback) const {
    return Check(mFile.GetConnection().get(), withCallback);
}

Error RCPerformScriptOnHost::Call(const HBAbstractKey& script, bool async, const DBData* parameter, DBData& result,
                                  uint32_t callbackUserID, uint32_t callbackID) {
    // Fetched once, so the connection that was checked is the one that runs the script.
    const std::shared_ptr<RCConnection> connection = mFile.GetConnection();
    if (Error error = Check(connection.get(), callbackID != 0)) return error;
    return connection->PerformScript(mFile, {script, async, parameter, callbackUserID, callbackID}, result);
}

}  // namespace Zelto
