#pragma once

#include <atomic>
#include <cstdint>

#include "datacore/oauth/OAuthTokenCache.h"

namespace Zelto {

/// What the storage engine keeps for the whole process.
class DataCoreController : public OAuthTokenCache {
public:
    /// Never null once the library is loaded.
    static DataCoreController* const sEngineController;

    /// Whether the process-wide tables that the engine keeps beside the storage engine (the spreadsheet style
    /// registries) are taken under their locks. On from the start; a host that runs on one thread may turn it off.
    bool LocksSharedTables() const { return mLockFlag.load(std::memory_order_relaxed) == kLocking; }
    void SetLocksSharedTables(bool on) { mLockFlag.store(on ? kLocking : 0, std::memory_order_relaxed); }

private:
    static constexpr uint8_t kLocking = 1;

    DataCoreController() = default;

    std::atomic<uint8_t> mLockFlag{kLocking};
};

}  // namespace Zelto
