#pragma once

#include "engine/foundation/fs/CBasicPath.h"
#include "engine/foundation/fs/zip/CZipWOFileSystem.h"

namespace tffs_imp {

/// Names an entry or a directory of an archive being written. Keeps its file system.
class CZipWOLocalNamePath final : public CBasicPath {
public:
    CZipWOLocalNamePath(CZipWOFileSystem* fileSystem, const char* text);

    IPath* ClonePath() const override { return new CZipWOLocalNamePath(*this); }
    IFileSystem* GetFS() const override { return mFileSystem.Get(); }
    /// Starts the entry. Null when it was opened before, and, with EOVERFLOW, when the format has no room for another
    /// entry or for so long a name.
    IFileStream* OpenStream(const char* mode) override;
    /// Lists the entries opened so far.
    IDirIterator* OpenDirectory() override { return mFileSystem->GetList().CreateIterator(this); }

private:
    Retained<CZipWOFileSystem> mFileSystem;
};

}  // namespace tffs_imp
