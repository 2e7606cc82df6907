#pragma once

#include "engine/foundation/fs/IByteSoup.h"

namespace tffs_imp {

/// A store of fixed size over a block that somebody else owns.
class CMemorySoup : public IByteSoup {
public:
    CMemorySoup(void* address, int64_t size) : mAddress(static_cast<char*>(address)), mSize(size) {}

    size_t ReadAt(int64_t position, void* buffer, size_t count) override;
    /// Asks `SetSize` for room first, then writes what fits.
    size_t WriteAt(int64_t position, const void* buffer, size_t count) override;
    int Flush() override { return 0; }
    void SetSize(int64_t) override {}
    int64_t GetSize() override { return mSize; }

protected:
    char* mAddress;
    int64_t mSize;
};

}  // namespace tffs_imp
