#pragma once

#include "engine/foundation/fs/CBasicPath.h"
#include "engine/foundation/fs/IFileSystem.h"
#include "engine/foundation/fs/Retained.h"

namespace tffs_imp {

/// Names one of the host's files or directories. Keeps its file system.
class CPosixPath : public CBasicPath {
public:
    /// A null text gives the empty path.
    CPosixPath(IFileSystem* fileSystem, const char* text);

    IPath* ClonePath() const override { return new CPosixPath(*this); }
    IFileSystem* GetFS() const override { return mFileSystem.Get(); }
    /// Records the outcome, success included, as the path's last error.
    IFileStream* OpenStream(const char* mode) override;
    /// Never null: a directory that cannot be opened lists nothing.
    IDirIterator* OpenDirectory() override;
    int RemoveFile() override;
    int CreateDir(uint16_t permissions) override;
    int RemoveDir() override;

private:
    Retained<IFileSystem> mFileSystem;
};

}  // namespace tffs_imp
