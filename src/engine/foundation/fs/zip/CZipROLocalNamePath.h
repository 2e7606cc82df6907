#pragma once

#include <cerrno>

#include "engine/foundation/fs/CBasicPath.h"
#include "engine/foundation/fs/PathText.h"
#include "engine/foundation/fs/zip/CZipROFileStream.h"
#include "engine/foundation/fs/zip/CZipROFileSystem.h"

namespace tffs_imp {

/// Names an entry or a directory of an archive being read. Keeps its file system.
class CZipROLocalNamePath final : public CBasicPath {
public:
    CZipROLocalNamePath(CZipROFileSystem* fileSystem, const char* text) : mFileSystem(fileSystem) {
        InitBasicPathFromUTF8Bytes(this, text, kPathSeparator);
    }

    IPath* ClonePath() const override { return new CZipROLocalNamePath(*this); }
    IFileSystem* GetFS() const override { return mFileSystem.Get(); }

    IFileStream* OpenStream(const char*) override {
        const CZipEntry* entry = mFileSystem->GetList().FindEntry(this);
        if (!entry) {
            SetLastError(ENOENT);
            return nullptr;
        }
        return new CZipROFileStream(*mFileSystem->GetArchiveStream(), entry->GetLocalHeaderOffset(), entry);
    }

    /// Finds a directory only when the path is marked as one.
    IDirIterator* OpenDirectory() override { return mFileSystem->GetList().CreateIterator(this); }

private:
    Retained<CZipROFileSystem> mFileSystem;
};

}  // namespace tffs_imp
