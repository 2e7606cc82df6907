#pragma once

#include "engine/foundation/fs/IFileSystem.h"

namespace tffs_imp {

/// The file system that accepts every path and every operation, and does nothing.
class CNullFileSystem final : public IFileSystem {
public:
    IPath* CreatePath(uint32_t kind, const void* argument) override;
};

IFileSystem* CreateFS_NullFS(uint32_t typeId, void* argument);

}  // namespace tffs_imp
