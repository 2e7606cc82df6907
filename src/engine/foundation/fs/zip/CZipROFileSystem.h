#pragma once

#include "engine/foundation/fs/zip/CFileArchiveFileSystem.h"
#include "engine/foundation/fs/zip/CZipList.h"

namespace tffs_imp {

/// The entries of an existing zip archive. When the archive's directory is damaged or missing it holds the entries that
/// could be found, and its last error is EIO.
class CZipROFileSystem final : public CFileArchiveFileSystem {
public:
    /// Reads the directory and leaves the stream's position as it was.
    explicit CZipROFileSystem(IFileStream& archive);

    IPath* CreatePath(uint32_t kind, const void* argument) override;
    const CZipList& GetList() const { return mList; }

private:
    CZipList mList;
};

/// The argument is the archive's stream; null gives null.
IFileSystem* CreateFS_ZipROFS(uint32_t typeId, void* stream);

}  // namespace tffs_imp
