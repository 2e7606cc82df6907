#pragma once

#include "engine/foundation/fs/IDirIterator.h"
#include "engine/foundation/fs/zip/CZipList.h"

namespace tffs_imp {

/// Lists every entry of an archive in index order. The tree must outlive it.
class CZipListIterator final : public IDirIterator {
public:
    explicit CZipListIterator(const CZipList& list) : mEntries(list.GetEntries()) {}

    /// Closes nothing; 1 while entries remain.
    int Close() override { return mNext < mEntries.size(); }
    IDirEntry* Read() override { return mNext < mEntries.size() ? Retained(mEntries[mNext++]).Detach() : nullptr; }
    void Rewind() override { mNext = 0; }
    void Seek(long) override {}
    long Tell() const override { return 0; }
    IPath* CreateSubPath(const char*) override { return nullptr; }

private:
    const CZipIndirectory::Entries& mEntries;
    size_t mNext = 0;
};

}  // namespace tffs_imp
