#pragma once

#include <cstdint>

#include "basekit/core/Error.h"

namespace Zelto {

class DBData;
class DBFileUser;
class HBAbstractKey;

/// Runs a script of a hosted file on its host.
class RCPerformScriptOnHost {
public:
    explicit RCPerformScriptOnHost(DBFileUser& file) : mFile(file) {}

    /// `kCommandUnavailable` for a local or disconnected file, and `kHostTooOld` when a callback is wanted and the host
    /// cannot call back.
    Error CheckAvailable(bool withCallback) const;
    /// `parameter` may be null. Without `async` it returns when the script has ended and the notices of its changes
    /// have been posted.
    Error Call(const HBAbstractKey& script, bool async, const DBData* parameter, DBData& result,
               uint32_t callbackUserID = 0, uint32_t callbackID = 0);

private:
    DBFileUser& mFile;
};

}  // namespace Zelto
