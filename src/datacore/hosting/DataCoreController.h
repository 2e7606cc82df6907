#pragma once

#include "datacore/oauth/OAuthTokenCache.h"

namespace Zelto {

/// What the storage engine keeps for the whole process.
class DataCoreController : public OAuthTokenCache {
public:
    /// Never null once the library is loaded.
    static DataCoreController* const sEngineController;

private:
    DataCoreController() = default;
};

}  // namespace Zelto
