#pragma once

#include <dirent.h>

#include "engine/foundation/fs/IDirIterator.h"
#include "engine/foundation/fs/IPath.h"
#include "engine/foundation/fs/Retained.h"

namespace tffs_imp {

/// Lists a host directory in the system's order, "." and ".." included. Keeps the path.
class CPosixDirIterator final : public IDirIterator {
public:
    explicit CPosixDirIterator(IPath* path);
    CPosixDirIterator(const CPosixDirIterator&) = delete;
    ~CPosixDirIterator() override { Close(); }

    /// 1 when no directory is open.
    int Close() override;
    IDirEntry* Read() override;
    void Rewind() override;
    void Seek(long position) override;
    long Tell() const override { return mDirectory ? telldir(mDirectory) : 0; }
    IPath* CreateSubPath(const char* name) override;

private:
    Retained<IPath> mPath;
    DIR* mDirectory = nullptr;
};

}  // namespace tffs_imp
