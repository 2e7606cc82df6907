/*
 * Gives the same kind of empty path for text and empty requests, ignoring the argument; other
 * kinds give null.
 */
#include "engine/foundation/fs/null/CNullFileSystem.h"

#include "engine/foundation/fs/null/CNullFSPath.h"
#include "engine/foundation/fs/tffs.h"

namespace tffs_imp {

IPath* CNullFileSystem::CreatePath(uint32_t kind, const void*) {
    return kind == kTFFSPathText || kind == kTFFSPathEmpty ? new CNullFSPath(this) : nullptr;
}

IFileSystem* CreateFS_NullFS(uint32_t, void*) { return new CNullFileSystem; }

}  // namespace tffs_imp
