#pragma once

#include "engine/foundation/fs/zip/CZipIndirectory.h"

namespace tffs_imp {

class IDirIterator;
class IPath;

/// The directory tree of a zip archive. It must outlive its iterators.
class CZipList {
public:
    void AddEntry(CZipEntry* entry) { mTree.AddEntry(entry); }
    const CZipIndirectory::Entries& GetEntries() const { return mTree.GetEntries(); }

    /// The entry whose full name is the path's text (borrowed), or null.
    CZipEntry* FindEntry(IPath* path) const;

    /// Adds the entries of the archive's central directory or, when it has no end record, those of the local headers
    /// that it starts with. False when there was no end record or a header is missing; what could be read is added.
    bool SeedEntries(IFileStream* archive);

    /// A new iterator over the directory whose text is the path's, or null when there is none.
    IDirIterator* CreateIterator(IPath* path) const;

    /// Copies each entry's central header from `scratch`, in the order of their names; returns the bytes copied.
    size_t WriteCentralDirectory(IFileStream* destination, IFileStream* scratch) const;

private:
    bool ReadCentralDirectory(IFileStream& archive, int64_t trailerOffset);
    void ScanRecords(IFileStream& archive);
    int64_t ScanRecord(IFileStream& archive, int64_t offset);

    CZipIndirectory mTree;
};

/// The offset of the last end-record signature that leaves room for a whole record, or -1.
int64_t FindZipDirectoryTrailerRecord(IFileStream* archive);

}  // namespace tffs_imp
