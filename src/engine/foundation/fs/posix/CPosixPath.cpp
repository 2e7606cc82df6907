/*
 * Turns the path into UTF-8 text and hands it to the host's calls, while opening and listing go to
 * the stream and iterator classes.
 */
#include "engine/foundation/fs/posix/CPosixPath.h"

#include <sys/stat.h>
#include <unistd.h>

#include "engine/foundation/fs/PathText.h"
#include "engine/foundation/fs/posix/CPosixDirIterator.h"
#include "engine/foundation/fs/posix/CPosixFileStream.h"

namespace tffs_imp {

CPosixPath::CPosixPath(IFileSystem* fileSystem, const char* text) : mFileSystem(fileSystem) {
    InitBasicPathFromUTF8Bytes(this, text, kPathSeparator);
}

IFileStream* CPosixPath::OpenStream(const char* mode) {
    CPosixFileStream* stream = nullptr;
    // CPosixMmapPath calls this too, and then records the result of its mapping over this one.
    SetLastError(CPosixFileStream::Create(this, mode, &stream));
    return stream;
}

IDirIterator* CPosixPath::OpenDirectory() { return new CPosixDirIterator(this); }

// The temporary string lives until unlink returns, so its `c_str()` stays valid.
int CPosixPath::RemoveFile() { return unlink(CopyPathToUTF8Bytes(kPathSeparator).c_str()); }

int CPosixPath::CreateDir(uint16_t permissions) {
    // The process's umask may clear some of these permission bits.
    return mkdir(CopyPathToUTF8Bytes(kPathSeparator).c_str(), permissions);
}

int CPosixPath::RemoveDir() { return rmdir(CopyPathToUTF8Bytes(kPathSeparator).c_str()); }

}  // namespace tffs_imp
