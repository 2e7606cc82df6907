/*
 * Walks the sorted children of one directory and hands each out as an entry that the caller must
 * release.
 */
#include "engine/foundation/fs/zip/CZipDirIterator.h"

#include "engine/foundation/fs/tffs.h"

namespace tffs_imp {

IDirEntry* CZipDirIterator::Read() {
    if (mNext == mChildren.end()) return nullptr;
    const auto& [name, index] = *mNext++;
    // A directory known only from longer names gets a fresh entry, whose number stays -1.
    if (index == CZipEntry::kNoNumber) return new CZipEntry(name, kTFFSEntryDirectory);
    // The copy adds a reference for the caller, and the tree keeps its own.
    return Retained(mEntries[index]).Detach();
}

IPath* CZipDirIterator::CreateSubPath(const char* name) {
    auto path = Adopt(mPath->ClonePath());
    path->AppendPathComponent(name);
    return path.Detach();
}

}  // namespace tffs_imp
