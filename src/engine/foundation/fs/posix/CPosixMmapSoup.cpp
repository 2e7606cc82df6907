/*
 * Maps part of a file into memory and leaves the copying of bytes to CMemorySoup, once the
 * protection allows it. The constructor reports failure through the last error and a null
 * `mAddress`, which `Create` turns into an errno value and a null result.
 */
#include "engine/foundation/fs/posix/CPosixMmapSoup.h"

#include <sys/mman.h>

#include <cerrno>

namespace tffs_imp {

int32_t CPosixMmapSoup::Create(IFileStream* stream, size_t length, int protection, int64_t offset,
                               CPosixMmapSoup** out) {
    auto store = Adopt(new CPosixMmapSoup(stream, length, protection, offset));
    // Read before `Detach`, which leaves `store` empty.
    const int32_t error = store->GetLastError();
    if (out) *out = store->mAddress ? store.Detach() : nullptr;
    return error;
}

CPosixMmapSoup::CPosixMmapSoup(IFileStream* stream, size_t length, int protection, int64_t offset)
    : CMemorySoup(nullptr, 0), mStream(stream), mProtection(protection) {
    if (!stream) return;
    // Touching a mapped page that lies past the end of the file would end the process.
    length = CountWithin(stream->Length(), offset, length);
    // When the file has nothing at the offset the length is 0, and mmap fails with EINVAL.
    void* address = mmap(nullptr, length, protection, MAP_SHARED, stream->Fileno(), offset);
    if (address == MAP_FAILED) {
        SetLastError(errno);
        return;
    }
    mAddress = static_cast<char*>(address);
    mSize = static_cast<int64_t>(length);
}

CPosixMmapSoup::~CPosixMmapSoup() {
    if (mAddress) munmap(mAddress, mSize);
}

size_t CPosixMmapSoup::ReadAt(int64_t position, void* buffer, size_t count) {
    // Touching a page mapped without PROT_READ may raise a signal, so such a read reports 0 bytes
    // instead.
    return mProtection & PROT_READ ? CMemorySoup::ReadAt(position, buffer, count) : 0;
}

size_t CPosixMmapSoup::WriteAt(int64_t position, const void* buffer, size_t count) {
    return mProtection & PROT_WRITE ? CMemorySoup::WriteAt(position, buffer, count) : 0;
}

// MS_SYNC waits until the changed pages are written.
int CPosixMmapSoup::Flush() { return mAddress ? msync(mAddress, mSize, MS_SYNC) : 0; }

}  // namespace tffs_imp
