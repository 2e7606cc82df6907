/*
 * Gives file systems a default text form for their paths, which a subclass may override.
 */
#include "engine/foundation/fs/IFileSystem.h"

#include "engine/foundation/fs/PathText.h"

namespace tffs_imp {

size_t IFileSystem::CopyPathToUTF8Bytes(IPath* path, size_t bufferSize, size_t* needed, void* buffer) {
    return BasicCopyPathToUTF8Bytes(path, bufferSize, needed, buffer, kPathSeparator);
}

}  // namespace tffs_imp
