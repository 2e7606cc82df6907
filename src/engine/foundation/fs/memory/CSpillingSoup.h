#pragma once

#include <memory>

#include "engine/foundation/fs/memory/CChunkySoup.h"

namespace tffs_imp {

/// A growable store that keeps its bytes in memory until they pass a size, and from then on in a temporary file of
/// its own, which goes with it: an entry of an archive that is being written, which may be hundreds of megabytes,
/// then costs little memory. It reads and writes as a CChunkySoup does. When the file cannot be made, the bytes stay
/// in memory; when it cannot be written, the write falls short and the file's errno value is the last error. Used
/// by one thread.
class CSpillingSoup final : public IByteSoup {
public:
    /// At most `heldBytes` stay in memory.
    explicit CSpillingSoup(size_t heldBytes) : mHeldBytes(heldBytes) {}
    CSpillingSoup(const CSpillingSoup&) = delete;
    ~CSpillingSoup() override;

    size_t ReadAt(int64_t position, void* buffer, size_t count) override;
    size_t WriteAt(int64_t position, const void* buffer, size_t count) override;
    /// The bytes are only ever read back by this process, so they need not reach the disk.
    int Flush() override { return 0; }
    /// Like CChunkySoup, shortens nothing: bytes that were cut off read again when the size grows back.
    void SetSize(int64_t size) override;
    int64_t GetSize() override { return mSize; }

    /// Whether the bytes have moved to the file.
    bool HasSpilled() const { return mDescriptor >= 0; }

private:
    /// Moves the bytes to a new temporary file; false, leaving them in memory, when that fails.
    bool Spill();

    const size_t mHeldBytes;
    /// Null once the bytes are in the file.
    std::unique_ptr<CChunkySoup> mMemory = std::make_unique<CChunkySoup>(0);
    int64_t mSize = 0;
    /// The most that was ever written, cut off or not.
    int64_t mExtent = 0;
    int mDescriptor = -1;
    bool mSpillFailed = false;
};

}  // namespace tffs_imp
