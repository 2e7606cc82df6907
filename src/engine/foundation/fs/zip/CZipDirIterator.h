#pragma once

#include "engine/foundation/fs/IDirIterator.h"
#include "engine/foundation/fs/IPath.h"
#include "engine/foundation/fs/zip/CZipIndirectory.h"

namespace tffs_imp {

/// Lists one directory of an archive in byte order of the names. Keeps the path; the tree must outlive it.
class CZipDirIterator final : public IDirIterator {
public:
    CZipDirIterator(const CZipIndirectory::Entries& entries, const CZipIndirectory::Children& children, IPath* path)
        : mEntries(entries), mChildren(children), mNext(children.begin()), mPath(path) {}

    /// Closes nothing; 1 while children remain.
    int Close() override { return mNext != mChildren.end(); }
    IDirEntry* Read() override;
    void Rewind() override { mNext = mChildren.begin(); }
    void Seek(long) override {}
    long Tell() const override { return 0; }
    IPath* CreateSubPath(const char* name) override;

private:
    const CZipIndirectory::Entries& mEntries;
    const CZipIndirectory::Children& mChildren;
    CZipIndirectory::Children::const_iterator mNext;
    Retained<IPath> mPath;
};

}  // namespace tffs_imp
