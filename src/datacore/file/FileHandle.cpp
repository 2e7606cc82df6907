#include "datacore/file/FileHandle.h"

#include "basekit/io/File.h"
#include "basekit/io/SyncGroup.h"
#include "basekit/thread/Task.h"
#include "basekit/thread/TaskHandler.h"
#include "datacore/resource/DBResource.h"
#include "datacore/store/DBFileError.h"
#include "strings/storage.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <thread>
#include <vector>

namespace Zelto {
namespace {

Error::Code TranslateErrno() { return File::ErrorFromErrno(errno).GetCode(); }

/// The mount that the entry at the path, not followed, is seen through; 0 where that is not known. Where it is the root
/// of a mount, as a file mounted over another name is, `mountRoot` says so.
uint64_t MountOf(const std::filesystem::path& path, bool& mountRoot) {
    struct statx status {};
    mountRoot = false;
    if (statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_MNT_ID, &status) != 0) return 0;
    mountRoot = (status.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) && (status.stx_attributes & STATX_ATTR_MOUNT_ROOT);
    return (status.stx_mask & STATX_MNT_ID) ? status.stx_mnt_id : 0;
}

std::filesystem::path GetRealFolder(const UniversalPath& path) {
    std::error_code ignored;
    return std::filesystem::canonical(path.GetPosixPath(), ignored).parent_path();
}

/// A file that is replaced this many times while it is waited for counts as one that stays in use.
constexpr int kMaxReplacedWhileWaiting = 3;
/// The most folder entries that are looked at for another name of a file.
constexpr int kMostNamesLooked = 20'000;
/// How often a waiting opener tries the lock again.
constexpr std::chrono::milliseconds kRetryInterval{20};
/// How many times an opener whose wait is over and who finds nobody holding the file tries it once more.
constexpr int kMostTriesAtEnd = 3;

/// A byte far past any that SQLite locks, whose lock among processes is the gate that a waiting writer closes to new
/// readers. It is a lock of the open file, as the whole file's is, so that no other descriptor's close lets go of it.
constexpr off_t kGateByte = off_t{1} << 62;
/// Readers that passed the gate and wait for a writer to let go of the file hold a shared lock of this byte: a writer
/// that waits lets them in before it takes the file.
constexpr off_t kReadersInLineByte = kGateByte + 1;
/// Readers that found the gate closed hold a shared lock of this byte until they pass it: no further writer closes the
/// gate before they are in line, so that writers that take turns do not keep them out.
constexpr off_t kReadersAtGateByte = kGateByte + 2;

/// False when another holds the byte so that this lock cannot be had; true too where the system has no such locks.
bool SetByteLock(int descriptor, off_t byte, short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = byte;
    lock.l_len = 1;
    return fcntl(descriptor, F_OFD_SETLK, &lock) == 0 || (errno != EAGAIN && errno != EACCES);
}

/// The kind of lock, F_RDLCK or F_WRLCK, that another open file holds of the byte; F_UNLCK where none does, or where
/// the system cannot tell.
short GetByteLock(int descriptor, off_t byte) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = byte;
    lock.l_len = 1;
    return fcntl(descriptor, F_OFD_GETLK, &lock) == 0 ? lock.l_type : short{F_UNLCK};
}

bool IsByteLocked(int descriptor, off_t byte) { return GetByteLock(descriptor, byte) != F_UNLCK; }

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
    {FileInUseError::Holder::kLetGoAtEnd, StringId::kFileLetGoAtEnd, StringId::kFileLetGoAtEndNow},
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
    // A limit of the process is told as itself.
    if (DBFileError::IsLimit(cause)) return DBFileError(cause, path);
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
    return WaitForLock(access, WaitBound(wait));
}

Error FileHandle::WaitForLock(Access access, const WaitBound& bound) {
    const TaskHandler* handler = Task().GetHandler();
    Turn turn;
    turn.gate = access == Access::kWriting ? OpenGate(mDescriptor) : -1;
    Error result;
    while (!TryLock(access, turn)) {
        const auto now = std::chrono::steady_clock::now();
        if (IsStopped(handler)) {
            result = DBFileError(Error::kUserCanceled, mPath);
            break;
        }
        if (now >= bound.deadline) {
            result = KeptOut(access, turn, bound);
            break;
        }
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(kRetryInterval, bound.deadline - now));
    }
    if (turn.gate >= 0) {
        // Unlocked before it is closed: a child forked meanwhile shares the open file, and its lock with it.
        (void)SetByteLock(turn.gate, kGateByte, F_UNLCK);
        close(turn.gate);
    }
    for (const off_t byte : {kReadersInLineByte, kReadersAtGateByte}) {
        if (access == Access::kReading) (void)SetByteLock(mDescriptor, byte, F_UNLCK);
    }
    return result;
}

Error FileHandle::KeptOut(Access access, Turn& turn, const WaitBound& bound) {
    // Whoever kept the opener out may have let go of the file since the last try: the file is asked as it is now, and
    // one that nobody holds is tried once more.
    for (int tries = 0; tries < kMostTriesAtEnd; ++tries) {
        if (const auto holder = FindHolder(access, turn)) return FileInUseError(mPath, *holder, bound.length);
        if (TryLock(access, turn)) return {};
    }
    return FileInUseError(mPath, FileInUseError::Holder::kLetGoAtEnd, bound.length);
}

std::optional<FileInUseError::Holder> FileHandle::FindHolder(Access access, const Turn& turn) const {
    // A shared lock that can be had shows that no writer holds the file, and while it is held none can take it.
    if (flock(mDescriptor, LOCK_SH | LOCK_NB) != 0) return FileInUseError::Holder::kWriter;
    std::optional<FileInUseError::Holder> holder;
    if (access == Access::kReading) {
        // Past the gate, only a writer that has the file keeps a reader out.
        if (!turn.inLine && GetByteLock(mDescriptor, kGateByte) == F_WRLCK) {
            holder = FileInUseError::Holder::kWaitingWriter;
        }
    } else if (turn.gate >= 0 && !turn.holdsGate && GetByteLock(turn.gate, kGateByte) == F_WRLCK) {
        holder = FileInUseError::Holder::kWaitingWriter;
    } else if (flock(mDescriptor, LOCK_EX | LOCK_NB) != 0 || IsByteLocked(mDescriptor, kReadersInLineByte) ||
               IsByteLocked(mDescriptor, kReadersAtGateByte)) {
        // The shared lock held, only other readers keep the exclusive one from it; readers in line, or at a gate,
        // are about to read.
        holder = FileInUseError::Holder::kReaders;
    }
    flock(mDescriptor, LOCK_UN);
    return holder;
}

bool FileHandle::TryLock(Access access, Turn& turn) {
    if (access == Access::kWriting) {
        // Writers take the file in the order in which they close the gate. Readers that an earlier writer's gate kept
        // out get in line before the next one closes it, and those in line take the file first.
        if (turn.gate >= 0 && !turn.holdsGate) {
            if (!IsByteLocked(turn.gate, kReadersAtGateByte))
                turn.holdsGate = SetByteLock(turn.gate, kGateByte, F_WRLCK);
            if (!turn.holdsGate) return false;
        }
        if (IsByteLocked(mDescriptor, kReadersInLineByte)) return false;
        return flock(mDescriptor, LOCK_EX | LOCK_NB) == 0;
    }
    if (!turn.inLine) {
        // A reader passes only while no writer waits, and holds the gate no longer than it takes to get in line.
        if (!SetByteLock(mDescriptor, kGateByte, F_RDLCK)) {
            turn.atGate = turn.atGate || SetByteLock(mDescriptor, kReadersAtGateByte, F_RDLCK);
            return false;
        }
        turn.inLine = SetByteLock(mDescriptor, kReadersInLineByte, F_RDLCK);
        (void)SetByteLock(mDescriptor, kGateByte, F_UNLCK);
        if (std::exchange(turn.atGate, false)) (void)SetByteLock(mDescriptor, kReadersAtGateByte, F_UNLCK);
    }
    return flock(mDescriptor, LOCK_SH | LOCK_NB) == 0;
}

Error FileHandle::OpenLocked(const UniversalPath& path, Access access, std::chrono::milliseconds wait) {
    return OpenLocked(path, access, WaitBound(wait));
}

Error FileHandle::OpenLocked(const UniversalPath& path, Access access, const WaitBound& bound) {
    for (int replaced = 0; replaced < kMaxReplacedWhileWaiting; ++replaced) {
        Close();
        if (Error error = Open(path)) return error;
        if (Error error = WaitForLock(access, bound)) return error;
        if (IsAt(path)) return {};
    }
    Close();
    // Whoever replaces the file again and again writes it.
    return FileInUseError(path, FileInUseError::Holder::kWriter, bound.length);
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
    const unistring count = unistring::NumToString(status.st_nlink);
    const UniversalPath other = FindOtherName(Identity(status.st_dev, status.st_ino));
    if (other.IsEmpty())
        return DBFileError(Error::kFileReadOnly, mPath, FormatLocalized(StringId::kFileHasOtherNames, {count}));
    return DBFileError(Error::kFileReadOnly, mPath,
                       FormatLocalized(StringId::kFileHasOtherNamesOneOf, {count, other.GetCommandLineFormat()}));
}

UniversalPath FileHandle::FindOtherName(const Identity& identity) const {
    namespace fs = std::filesystem;
    std::error_code failure;
    const fs::path self = fs::canonical(mPath.GetPosixPath(), failure);
    if (failure) return {};
    int looked = 0;
    bool selfMounted = false;
    const uint64_t selfMount = MountOf(self, selfMounted);
    // A view of the file through a mount, as a bind mount of it or of its folder gives, is no name of its own: the
    // name to give is that of another link, through the file's own mount.
    const auto isView = [&](const fs::path& path) {
        bool mountRoot = false;
        const uint64_t mount = MountOf(path, mountRoot);
        return mountRoot || (mount != 0 && selfMount != 0 && mount != selfMount);
    };
    const auto findIn = [&](const fs::path& folder) {
        std::error_code ignored;
        for (fs::directory_iterator entry(folder, ignored), end; !ignored && entry != end && looked < kMostNamesLooked;
             entry.increment(ignored), ++looked) {
            struct stat status {};
            if (entry->path() != self && lstat(entry->path().c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
                Identity(status.st_dev, status.st_ino) == identity && !isView(entry->path())) {
                return UniversalPath::FromPosixPath(entry->path().string());
            }
        }
        return UniversalPath();
    };
    // A copy made by links lies beside the file or in a folder beside its own, as a backup of its folder does; looking
    // further would walk the disk.
    const fs::path folder = self.parent_path();
    if (UniversalPath found = findIn(folder); !found.IsEmpty()) return found;
    for (fs::directory_iterator entry(folder.parent_path(), failure), end;
         !failure && entry != end && looked < kMostNamesLooked; entry.increment(failure), ++looked) {
        std::error_code ignored;
        if (!entry->is_directory(ignored) || entry->is_symlink(ignored) || entry->path() == folder) continue;
        if (UniversalPath found = findIn(entry->path()); !found.IsEmpty()) return found;
    }
    return {};
}

bool FileHandle::HasOtherNames(const UniversalPath& path) {
    struct stat status {};
    return stat(path.GetPosixPath().c_str(), &status) == 0 && status.st_nlink > 1;
}

UniversalPath FileHandle::FindNameBesideLog(const std::string& log, const Identity& identity) {
    constexpr std::string_view kLogSuffix = "-wal";
    struct stat status {};
    if (!log.ends_with(kLogSuffix) || stat(log.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return {};
    const std::string name = log.substr(0, log.size() - kLogSuffix.size());
    if (stat(name.c_str(), &status) != 0 || Identity(status.st_dev, status.st_ino) != identity) return {};
    return UniversalPath::FromPosixPath(name);
}

bool FileHandle::CanWrite(const UniversalPath& path) {
    return faccessat(AT_FDCWD, path.GetPosixPath().c_str(), W_OK, AT_EACCESS) == 0 &&
           faccessat(AT_FDCWD, GetRealFolder(path).c_str(), W_OK, AT_EACCESS) == 0;
}

Error FileHandle::CheckNameRoom(const UniversalPath& path, size_t room) {
    const std::filesystem::path name(path.GetPosixPath());
    const size_t length = name.filename().native().size();
    const long folderMost = pathconf(name.parent_path().c_str(), _PC_NAME_MAX);
    const size_t most = folderMost > 0 ? static_cast<size_t>(folderMost) : NAME_MAX;
    if (length + room <= most) return {};
    const size_t fits = most > room ? most - room : 0;
    return DBFileError(Error::kInvalidFileName, path,
                       FormatLocalized(StringId::kFileNameLeavesNoRoom,
                                       {unistring::NumToString(length), unistring::NumToString(fits)}));
}

Error FileHandle::Sync(const UniversalPath& path) const {
    if (Error error = SyncGroup::FlushThread()) return error;
    if (fsync(mDescriptor) != 0) return File::ErrorFromFailedWrite(errno);
    return File::SyncFolderOf(path);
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
