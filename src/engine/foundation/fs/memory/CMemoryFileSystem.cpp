/*
 * Makes paths from memory specs. The argument is cast unchecked, so with kTFFSPathMemory it must
 * point to a TFFSMemorySpec; another kind or a null argument gives null.
 */
#include "engine/foundation/fs/memory/CMemoryFileSystem.h"

#include "engine/foundation/fs/memory/CMemLocal32Path.h"

namespace tffs_imp {

IPath* CMemoryFileSystem::CreatePath(uint32_t kind, const void* argument) {
    if (kind != kTFFSPathMemory || !argument) return nullptr;
    return new CMemLocal32Path(this, *static_cast<const TFFSMemorySpec*>(argument));
}

IFileSystem* CreateFS_MemoryFS(uint32_t, void*) { return new CMemoryFileSystem; }

}  // namespace tffs_imp
