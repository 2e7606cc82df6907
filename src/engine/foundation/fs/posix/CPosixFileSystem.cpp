/*
 * Makes paths for the host's files from a kind and its argument, and turns `fopen` modes into
 * `open` flags.
 */
#include "engine/foundation/fs/posix/CPosixFileSystem.h"

#include <fcntl.h>

#include "engine/foundation/fs/posix/CPosixMmapPath.h"

namespace tffs_imp {

// Null text still gives the empty path, but a mapped path cannot do without its spec, so a null
// argument gives null there, as an unknown kind does.
IPath* CPosixFileSystem::CreatePath(uint32_t kind, const void* argument) {
    switch (kind) {
        case kTFFSPathText: return new CPosixPath(this, static_cast<const char*>(argument));
        case kTFFSPathEmpty: return new CPosixPath(this, nullptr);
        case kTFFSPathMapped:
            return argument ? new CPosixMmapPath(this, *static_cast<const TFFSMmapSpec*>(argument)) : nullptr;
        default: return nullptr;
    }
}

IFileSystem* CreateFS_PosixFS(uint32_t, void*) { return new CPosixFileSystem; }

int ModeStringToOpenFlags(const char* mode) {
    if (!mode || !mode[0]) return O_RDONLY;
    const bool update = mode[1] == '+';
    switch (mode[0]) {
        case 'r': return update ? O_RDWR : O_RDONLY;
        // "w+" gives O_RDWR | O_CREAT | O_TRUNC, so opening alone empties an existing file.
        case 'w': return (update ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
        case 'a': return (update ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
        default: return O_RDONLY;
    }
}

}  // namespace tffs_imp
