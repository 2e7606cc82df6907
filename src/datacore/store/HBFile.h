#pragma once

#include "datacore/store/HBPosition.h"

#include <atomic>
#include <memory>

namespace Zelto {

class UniversalPath;

/// The temporary file of one file user: a key tree in memory for what is kept only while the file is open.
class HBFile : public std::enable_shared_from_this<HBFile> {
public:
    /// Whether the file begins as a database file of ours does, of whatever version.
    static bool IsHBAMFile(const UniversalPath& path);

    HBPosition GetRoot() const { return mRoot; }
    /// A key below the root that nothing else uses, for scratch data. Thread-safe.
    HBAbstractKey GetNextTempKey() { return KSecondaryData + HBAbstractKey(++mLastTempSerial); }

private:
    HBTempPosition mRoot;
    std::atomic<uint64_t> mLastTempSerial = 0;
};

}  // namespace Zelto
