#include "datacore/file/FileHandle.h"

#include "basekit/io/File.h"
#include "basekit/thread/Task.h"
#include "basekit/thread/TaskHandler.h"
#include "datacore/store/DBFileError.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <thread>
#include <vector>

namespace Zelto {
namespace {

Error::Code TranslateErrno() {
    switch (errno) {
        case ENOENT:
        case ENOTDIR: return Error::kFileNotFound;
        case EEXIST: return Error::kFileExists;
        case EACCES:
        case EPERM:
        case EROFS: return Error::kPermissionDenied;
        case ENOSPC:
        case EDQUOT: return Error::kDiskFull;
        default: return Error::kIOFailed;
    }
}

std::filesystem::path GetRealFolder(const UniversalPath& path) {
    std::error_code ignored;
    return std::filesystem::canonical(path.GetPosixPath(), ignored).parent_path();
}

/// A file that is replaced this many times while it is waited for counts as one that stays in use.
constexpr int kMaxReplacedWhileWaiting = 3;

}  // namespace

FileHandle::~FileHandle() { Close(); }

void FileHandle::Close() {
    if (mDescriptor < 0) return;
    // A child process that has not yet started its program shares the lock, so closing alone might not free it.
    flock(mDescriptor, LOCK_UN);
    close(std::exchange(mDescriptor, -1));
}

Error FileHandle::Open(const UniversalPath& path) {
    mDescriptor = open(path.GetPosixPath().c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (mDescriptor >= 0) return {};
    const Error::Code cause = TranslateErrno();
    // A missing file needs no cause beside it.
    if (cause == Error::kFileNotFound) return DBFileError(Error::kFileMissing, path);
    return DBFileError(Error::kCannotOpenFile, cause, path);
}

Error FileHandle::Create(const UniversalPath& path, uint32_t permissions) {
    mDescriptor = open(path.GetPosixPath().c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC,
                       static_cast<mode_t>(permissions & kNewFilePermissions));
    if (mDescriptor < 0) return DBFileError::CannotCreate(TranslateErrno(), path);
    return Lock() ? Error() : DBFileError(Error::kFileInUse, path);
}

bool FileHandle::Lock() {
    using namespace std::chrono_literals;
    const auto deadline = std::chrono::steady_clock::now() + 1s;
    while (flock(mDescriptor, LOCK_EX | LOCK_NB) != 0) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

Error FileHandle::OpenLocked(const UniversalPath& path) {
    for (int replaced = 0; replaced < kMaxReplacedWhileWaiting; ++replaced) {
        Close();
        if (Error error = Open(path)) return error;
        if (!Lock()) return DBFileError(Error::kFileInUse, path);
        if (IsAt(path)) return {};
    }
    Close();
    return DBFileError(Error::kFileInUse, path);
}

bool FileHandle::IsAt(const UniversalPath& path) const {
    struct stat status {};
    return stat(path.GetPosixPath().c_str(), &status) == 0 && Identity(status.st_dev, status.st_ino) == GetIdentity();
}

FileHandle::Identity FileHandle::GetIdentity() const {
    struct stat status {};
    fstat(mDescriptor, &status);
    return {status.st_dev, status.st_ino};
}

bool FileHandle::CanWrite(const UniversalPath& path) {
    return faccessat(AT_FDCWD, path.GetPosixPath().c_str(), W_OK, AT_EACCESS) == 0 &&
           faccessat(AT_FDCWD, GetRealFolder(path).c_str(), W_OK, AT_EACCESS) == 0;
}

Error FileHandle::Sync(const UniversalPath& path) const {
    if (fsync(mDescriptor) != 0) return TranslateErrno();
    File::SyncFolderOf(path);
    return {};
}

void FileHandle::Remove(const UniversalPath& path) {
    // Each file is held open past its removal, so that freeing its room on the disk may fall to the thread that waits
    // for the disk.
    std::vector<int> removed;
    for (const char* suffix : {"-wal", "-journal", ""}) {
        const std::string name = path.GetPosixPath() + suffix;
        const int descriptor = open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (unlink(name.c_str()) == 0 && descriptor >= 0) {
            removed.push_back(descriptor);
        } else if (descriptor >= 0) {
            close(descriptor);
        }
    }
    const TaskHandler* handler = Task().GetHandler();
    // A read-only descriptor of a removed file loses nothing when its close fails.
    (void)File::CloseRemoved(removed, handler && (handler->IsCancelled() || handler->IsTerminated()));
}

}  // namespace Zelto
