/*
 * Opens an existing zip archive for reading: the constructor fills the entry list from the stream,
 * and CreatePath makes paths that reach an entry by name or by the offset of its local header.
 */
#include "engine/foundation/fs/zip/CZipROFileSystem.h"

#include <cerrno>
#include <cstdio>

#include "engine/foundation/fs/tffs.h"
#include "engine/foundation/fs/zip/CZipROLocal32Path.h"
#include "engine/foundation/fs/zip/CZipROLocalNamePath.h"

namespace tffs_imp {

CZipROFileSystem::CZipROFileSystem(IFileStream& archive) : CFileArchiveFileSystem(&archive) {
    const int64_t position = archive.Tell();
    if (!mList.SeedEntries(&archive)) SetLastError(EIO);
    // Reading the directory moves the caller's stream, so its position is put back even after a
    // failure.
    archive.Seek(position, SEEK_SET);
}

IPath* CZipROFileSystem::CreatePath(uint32_t kind, const void* argument) {
    switch (kind) {
        case kTFFSPathText: return new CZipROLocalNamePath(this, static_cast<const char*>(argument));
        case kTFFSPathEmpty: return new CZipROLocalNamePath(this, nullptr);
        case kTFFSPathZipOffset:
            return argument ? new CZipROLocal32Path(this, *static_cast<const int64_t*>(argument)) : nullptr;
        default: return nullptr;
    }
}

IFileSystem* CreateFS_ZipROFS(uint32_t, void* stream) {
    return stream ? new CZipROFileSystem(*static_cast<IFileStream*>(stream)) : nullptr;
}

}  // namespace tffs_imp
