#pragma once

#include "engine/foundation/fs/IFileStream.h"
#include "engine/foundation/fs/Retained.h"
#include "engine/foundation/fs/memory/CMemorySoup.h"

namespace tffs_imp {

/// A store of fixed size over a shared mapping of a file. It moves no bytes in a way that the protection forbids.
class CPosixMmapSoup final : public CMemorySoup {
public:
    /// Maps `length` bytes from `offset`, or as many as the file has there, and keeps the stream.
    /// Stores the new store or null in `out` and returns the errno value.
    static int32_t Create(IFileStream* stream, size_t length, int protection, int64_t offset, CPosixMmapSoup** out);

    CPosixMmapSoup(const CPosixMmapSoup&) = delete;
    ~CPosixMmapSoup() override;

    size_t ReadAt(int64_t position, void* buffer, size_t count) override;
    size_t WriteAt(int64_t position, const void* buffer, size_t count) override;
    int Flush() override;

private:
    CPosixMmapSoup(IFileStream* stream, size_t length, int protection, int64_t offset);

    Retained<IFileStream> mStream;
    int mProtection;
};

}  // namespace tffs_imp
