#include "datacore/file/FileHandle.h"

#include "basekit/io/File.h"
#include "basekit/thread/Task.h"
#include "basekit/thread/TaskHandler.h"
#include "datacore/resource/DBResource.h"
#include "strings/storage.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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
/// How often a waiting opener tries the lock again.
constexpr std::chrono::milliseconds kRetryInterval{20};

/// A byte far past any that SQLite locks, whose lock among processes is the gate that a waiting writer closes to new
/// readers. It is a lock of the open file, as the whole file's is, so that no other descriptor's close lets go of it.
constexpr off_t kGateByte = off_t{1} << 62;

/// False when another holds the gate so that this lock cannot be had; true too where the system has no such locks.
bool SetGate(int descriptor, short type) {
    struct flock gate {};
    gate.l_type = type;
    gate.l_whence = SEEK_SET;
    gate.l_start = kGateByte;
    gate.l_len = 1;
    return fcntl(descriptor, F_OFD_SETLK, &gate) == 0 || (errno != EAGAIN && errno != EACCES);
}

/// A descriptor of the same file that may write, as a lock that keeps readers out must; -1 when the file cannot be
/// opened so, and its writer then waits without keeping new readers out.
int OpenGate(int descriptor) {
    const std::string self = "/proc/self/fd/" + std::to_string(descriptor);
    return open(self.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
}

bool IsStopped(const TaskHandler* handler) { return handler && (handler->IsCancelled() || handler->IsTerminated()); }

/// "10 seconds", "1 second", "0.5 seconds".
unistring DescribeWait(std::chrono::milliseconds wait) {
    const auto count = wait.count();
    if (count % 1000 == 0) return FormatCount(StringId::kSecondCount, static_cast<uint64_t>(count / 1000));
    std::string seconds = std::to_string(count / 1000) + '.' + std::to_string(1000 + count % 1000).substr(1);
    while (seconds.back() == '0') seconds.pop_back();
    return FormatLocalized(StringId::kSecondCount, {unistring(std::string_view(seconds))});
}

/// Who keeps the file, with the wait that it outlasted and without one.
struct HolderWords {
    FileInUseError::Holder holder;
    ResourceId throughWait;
    ResourceId atOnce;
};
constexpr HolderWords kHolderWords[] = {
    {FileInUseError::Holder::kWriter, StringId::kFileWrittenByAnother, StringId::kFileWrittenByAnotherNow},
    {FileInUseError::Holder::kReaders, StringId::kFileReadByOthers, StringId::kFileReadByOthersNow},
    {FileInUseError::Holder::kWaitingWriter, StringId::kFileAwaitedByWriter, StringId::kFileAwaitedByWriterNow},
};

unistring DescribeHolder(FileInUseError::Holder holder, std::chrono::milliseconds wait) {
    const HolderWords& words = *std::ranges::find(kHolderWords, holder, &HolderWords::holder);
    if (wait <= std::chrono::milliseconds(0)) return Localized(words.atOnce);
    return FormatLocalized(words.throughWait, {DescribeWait(wait)});
}

}  // namespace

FileInUseError::FileInUseError(const UniversalPath& path, Holder holder, std::chrono::milliseconds wait)
    : DBFileError(Error::kFileInUse, path, DescribeHolder(holder, wait)), mHolder(holder) {}

FileHandle::~FileHandle() { Close(); }

void FileHandle::Close() {
    if (mDescriptor < 0) return;
    // A child process that has not yet started its program shares the lock, so closing alone might not free it.
    flock(mDescriptor, LOCK_UN);
    close(std::exchange(mDescriptor, -1));
}

Error FileHandle::Open(const UniversalPath& path) {
    mPath = path;
    mDescriptor = open(path.GetPosixPath().c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (mDescriptor >= 0) return {};
    const Error::Code cause = TranslateErrno();
    // A missing file needs no cause beside it.
    if (cause == Error::kFileNotFound) return DBFileError(Error::kFileMissing, path);
    return DBFileError(Error::kCannotOpenFile, cause, path);
}

Error FileHandle::Create(const UniversalPath& path, uint32_t permissions) {
    mPath = path;
    mDescriptor = open(path.GetPosixPath().c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC,
                       static_cast<mode_t>(permissions & kNewFilePermissions));
    if (mDescriptor < 0) return DBFileError::CannotCreate(TranslateErrno(), path);
    return WaitForLock();
}

Error FileHandle::WaitForLock(Access access, std::chrono::milliseconds wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    const TaskHandler* handler = Task().GetHandler();
    int gate = access == Access::kWriting ? OpenGate(mDescriptor) : -1;
    Error result;
    while (!TryLock(access, gate)) {
        const auto now = std::chrono::steady_clock::now();
        if (IsStopped(handler)) {
            result = DBFileError(Error::kUserCanceled, mPath);
            break;
        }
        if (now >= deadline) {
            result = FileInUseError(mPath, FindHolder(access), wait);
            break;
        }
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(kRetryInterval, deadline - now));
    }
    // Its close opens the gate again.
    if (gate >= 0) close(gate);
    return result;
}

FileInUseError::Holder FileHandle::FindHolder(Access access) const {
    // A shared lock that can be had, for a moment, shows that no writer holds the file.
    if (flock(mDescriptor, LOCK_SH | LOCK_NB) != 0) return FileInUseError::Holder::kWriter;
    flock(mDescriptor, LOCK_UN);
    return access == Access::kWriting ? FileInUseError::Holder::kReaders : FileInUseError::Holder::kWaitingWriter;
}

bool FileHandle::TryLock(Access access, int& gate) {
    if (access == Access::kWriting) {
        // Another writer may hold the gate already; either way readers that come now wait.
        if (gate >= 0) (void)SetGate(gate, F_WRLCK);
        return flock(mDescriptor, LOCK_EX | LOCK_NB) == 0;
    }
    // A reader passes only while no writer waits, and holds the gate no longer than its try.
    if (!SetGate(mDescriptor, F_RDLCK)) return false;
    const bool locked = flock(mDescriptor, LOCK_SH | LOCK_NB) == 0;
    (void)SetGate(mDescriptor, F_UNLCK);
    return locked;
}

Error FileHandle::OpenLocked(const UniversalPath& path, Access access, std::chrono::milliseconds wait) {
    for (int replaced = 0; replaced < kMaxReplacedWhileWaiting; ++replaced) {
        Close();
        if (Error error = Open(path)) return error;
        if (Error error = WaitForLock(access, wait)) return error;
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

Error FileHandle::CheckSingleName() const {
    struct stat status {};
    if (fstat(mDescriptor, &status) != 0 || status.st_nlink <= 1) return {};
    return DBFileError(Error::kFileReadOnly, mPath,
                       FormatLocalized(StringId::kFileHasOtherNames, {unistring::NumToString(status.st_nlink)}));
}

bool FileHandle::HasOtherNames(const UniversalPath& path) {
    struct stat status {};
    return stat(path.GetPosixPath().c_str(), &status) == 0 && status.st_nlink > 1;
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
    // A read-only descriptor of a removed file loses nothing when its close fails.
    (void)File::CloseRemoved(removed, IsStopped(Task().GetHandler()));
}

}  // namespace Zelto
