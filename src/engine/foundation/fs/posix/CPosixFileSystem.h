#pragma once

#include "engine/foundation/fs/IFileSystem.h"

namespace tffs_imp {

/// The host's own files.
class CPosixFileSystem final : public IFileSystem {
public:
    IPath* CreatePath(uint32_t kind, const void* argument) override;
};

IFileSystem* CreateFS_PosixFS(uint32_t typeId, void* argument);

/// The `open` flags of an `fopen` mode. Only a '+' in second place counts; an unknown mode is read-only.
int ModeStringToOpenFlags(const char* mode);

}  // namespace tffs_imp
