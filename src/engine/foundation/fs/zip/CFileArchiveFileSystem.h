#pragma once

#include "engine/foundation/fs/IFileStream.h"
#include "engine/foundation/fs/IFileSystem.h"
#include "engine/foundation/fs/Retained.h"

namespace tffs_imp {

/// A file system that lives in a stream of another one, and keeps that stream.
class CFileArchiveFileSystem : public IFileSystem {
public:
    /// Borrowed.
    IFileStream* GetArchiveStream() const { return mArchive.Get(); }

protected:
    explicit CFileArchiveFileSystem(IFileStream* archive) : mArchive(archive) {}

private:
    Retained<IFileStream> mArchive;
};

}  // namespace tffs_imp
