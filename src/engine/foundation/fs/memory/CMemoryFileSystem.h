#pragma once

#include "engine/foundation/fs/IFileSystem.h"

namespace tffs_imp {

/// The file system whose files are blocks of memory, named by paths of the kind `kTFFSPathMemory`.
class CMemoryFileSystem final : public IFileSystem {
public:
    IPath* CreatePath(uint32_t kind, const void* argument) override;
};

IFileSystem* CreateFS_MemoryFS(uint32_t typeId, void* argument);

}  // namespace tffs_imp
