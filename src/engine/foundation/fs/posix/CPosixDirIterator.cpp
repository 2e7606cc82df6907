/*
 * Wraps the host's directory calls around mDirectory, which stays null when the path has no text
 * or cannot be opened; reading then ends at once.
 */
#include "engine/foundation/fs/posix/CPosixDirIterator.h"

#include "engine/foundation/fs/PathText.h"
#include "engine/foundation/fs/TFFSMemory.h"
#include "engine/foundation/fs/posix/CPosixDirent.h"

namespace tffs_imp {

CPosixDirIterator::CPosixDirIterator(IPath* path) : mPath(path) {
    if (const Block text{CreateUTF8PathBuffer(path)}) mDirectory = opendir(text.get());
}

// Clearing the member first lets the destructor call this again without closing twice.
int CPosixDirIterator::Close() { return mDirectory ? closedir(std::exchange(mDirectory, nullptr)) : 1; }

IDirEntry* CPosixDirIterator::Read() {
    const dirent* record = mDirectory ? readdir(mDirectory) : nullptr;
    // Copied, because a later readdir may overwrite the record.
    return record ? new CPosixDirent(*record) : nullptr;
}

void CPosixDirIterator::Rewind() {
    if (mDirectory) rewinddir(mDirectory);
}

void CPosixDirIterator::Seek(long position) {
    if (mDirectory) seekdir(mDirectory, position);
}

IPath* CPosixDirIterator::CreateSubPath(const char* name) {
    // Appends to a clone, so the iterator's own path stays unchanged.
    auto path = Adopt(mPath->ClonePath());
    path->AppendPathComponent(name);
    return path.Detach();
}

}  // namespace tffs_imp
