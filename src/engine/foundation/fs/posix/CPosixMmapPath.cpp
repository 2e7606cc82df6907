/*
 * Opens the file as an ordinary stream, maps it and returns a memory stream over the mapping.
 */
#include "engine/foundation/fs/posix/CPosixMmapPath.h"

#include "engine/foundation/fs/memory/CBasicStream.h"
#include "engine/foundation/fs/posix/CPosixMmapSoup.h"

namespace tffs_imp {

IFileStream* CPosixMmapPath::OpenStream(const char* mode) {
    const auto file = Adopt(CPosixPath::OpenStream(mode));
    if (!file) return nullptr;

    // Length 0 asks for the whole file and `Create` trims that: of 10000 bytes, offset 4096 leaves
    // 5904.
    const size_t length = mLength != 0 ? mLength : static_cast<size_t>(file->Length());
    CPosixMmapSoup* mapping = nullptr;
    // Replaces the error that the base class recorded for the open.
    SetLastError(CPosixMmapSoup::Create(file.Get(), length, mProtection, mOffset, &mapping));
    const auto store = Adopt(mapping);
    return store ? new CBasicStream(store.Get()) : nullptr;
}

}  // namespace tffs_imp
