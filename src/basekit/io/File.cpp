#include "basekit/io/File.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <utility>
#include <vector>

#include "basekit/crypto/UUniqueID.h"
#include "basekit/io/Directory.h"
#include "basekit/io/DiskWork.h"
#include "basekit/io/SyncGroup.h"
#include "basekit/thread/Task.h"

namespace Zelto {
namespace {

constexpr size_t kBlockSize = 64 * 1024;
/// How much a copy hands the kernel at a time, between two looks at its task.
constexpr size_t kKernelCopyBlock = 1 << 20;
constexpr mode_t kNewFileMode = 0666;
/// A removed file that takes more than this on the disk is let go of on the thread that waits for the disk, whatever
/// the hurry.
constexpr int64_t kFreedAside = int64_t{64} << 20;
/// The unit of a file's st_blocks.
constexpr int64_t kStatBlock = 512;

/// Whether letting go of the descriptor frees the room of a removed file that takes long to free.
bool FreesMuchRoom(int descriptor, bool hurried) {
    struct stat status {};
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || status.st_nlink != 0) return false;
    const int64_t used = int64_t{status.st_blocks} * kStatBlock;
    return used > (hurried ? 0 : kFreedAside);
}

Error ErrorOf(int result) { return result < 0 ? File::ErrorFromErrno(errno) : Error(); }

int OpenFlags(File::Permission permission) {
    switch (permission) {
        case File::Permission::kRead:
        case File::Permission::kSharedRead: return O_RDONLY;
        case File::Permission::kAppend: return O_RDWR | O_APPEND;
        default: return O_RDWR;
    }
}

/// A replacement is written beside its target as "." + name + "." + these many hex digits + ".tmp", where the name is
/// cut short to leave room for the rest in a name of NAME_MAX bytes, so that every name that a folder takes can be
/// replaced.
constexpr size_t kStagedUniqueLength = 32;
constexpr std::string_view kStagedSuffix = ".tmp";
constexpr size_t kLongestStagedStem = NAME_MAX - 2 - kStagedUniqueLength - kStagedSuffix.size();

std::string_view StagedStem(std::string_view name) { return name.substr(0, kLongestStagedStem); }

timespec Now() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return now;
}

/// Files made before this process started cannot be in the middle of being written by another one.
const timespec kProcessStart = Now();

bool IsBeforeProcessStart(const timespec& time) {
    return time.tv_sec < kProcessStart.tv_sec ||
           (time.tv_sec == kProcessStart.tv_sec && time.tv_nsec < kProcessStart.tv_nsec);
}

/// Whether the name in the folder is one that a replacement of the target named `target` gives its new file.
bool IsStagedName(std::string_view entry, std::string_view target) {
    const std::string_view name = StagedStem(target);
    const size_t prefix = name.size() + 2;
    if (entry.size() != prefix + kStagedUniqueLength + kStagedSuffix.size() || entry[0] != '.' ||
        entry.substr(1, name.size()) != name || entry[prefix - 1] != '.' || !entry.ends_with(kStagedSuffix)) {
        return false;
    }
    const std::string_view unique = entry.substr(prefix, kStagedUniqueLength);
    return std::all_of(unique.begin(), unique.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
}

/// Removes the new files of replacements of the target that a process left when it was killed: ours, plain files,
/// older than this process, and locked by nobody, since a live replacement holds its lock.
void RemoveStaleStagedFiles(const std::string& folder, std::string_view name) {
    std::error_code failure;
    for (std::filesystem::directory_iterator entry(folder, failure), end; !failure && entry != end;
         entry.increment(failure)) {
        if (!IsStagedName(entry->path().filename().native(), name)) continue;
        const std::string path = entry->path().native();
        const int descriptor = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (descriptor < 0) continue;
        struct stat opened {};
        struct stat named {};
        // The name must still be the file that was opened and locked.
        if (fstat(descriptor, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == geteuid() &&
            IsBeforeProcessStart(opened.st_mtim) && flock(descriptor, LOCK_EX | LOCK_NB) == 0 &&
            lstat(path.c_str(), &named) == 0 && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino) {
            unlink(path.c_str());
        }
        close(descriptor);
    }
}

/// A file system without locks counts as having granted one.
Error Lock(int descriptor, int kind) {
    return flock(descriptor, kind | LOCK_NB) != 0 && errno == EWOULDBLOCK ? Error::kFileInUse : Error::kNone;
}

/// Calls `consume` with each block of an open file, from its position to its end.
template <class Consumer>
Error ForEachBlock(File& file, Consumer consume) {
    std::string block(kBlockSize, '\0');
    for (;;) {
        size_t length = block.size();
        const Error readError = file.Read(block.data(), length);
        if (readError && readError != Error::kEndOfFile) return readError;
        if (Error error = consume(std::string_view(block.data(), length))) return error;
        if (readError) return {};
    }
}

Error CreateAndOpen(File& file) {
    if (Error error = file.PlatformCreate()) return error;
    return file.Open(File::Permission::kReadWrite);
}

}  // namespace

File::File(const UniversalPath& path) : mPath(path) {}

File::File(File&& other) noexcept { *this = std::move(other); }

File& File::operator=(File&& other) noexcept {
    if (this == &other) return *this;
    Close();
    mPath = std::move(other.mPath);
    mDescriptor = std::exchange(other.mDescriptor, -1);
    mWritable = other.mWritable;
    mPosition = other.mPosition;
    mPending = std::exchange(other.mPending, {});
    mBuffered = std::exchange(other.mBuffered, 0);
    mWritesEarly = std::exchange(other.mWritesEarly, false);
    mUnstartedFrom = other.mUnstartedFrom;
    mUnstartedEnd = other.mUnstartedEnd;
    return *this;
}

File::~File() { Close(); }

File File::Temporary(const unistring& extension) {
    return File(Directory::GetTemporaryDirectory().MakeUniversalPath(UUniqueID::GenerateAsHex(false) + extension));
}

Error File::PlatformCreate(uint32_t permissions) {
    const int descriptor = open(StdioPath().c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK,
                                kNewFileMode & static_cast<mode_t>(permissions));
    if (descriptor < 0) return ErrorFromErrno(errno);
    Error error = Lock(descriptor, LOCK_SH);
    // A device cannot be emptied and need not be.
    if (!error && ftruncate(descriptor, 0) != 0 && errno != EINVAL) error = ErrorFromErrno(errno);
    close(descriptor);
    if (!error) {
        mBuffered = 0;
        mPosition = 0;
    }
    return error;
}

Error File::Open(Permission permission) {
    if (Error error = Close()) return error;
    // Without O_NONBLOCK, opening a named pipe would wait for its other end for ever.
    const int flags = OpenFlags(permission);
    const int descriptor = open(StdioPath().c_str(), flags | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0) return ErrorFromErrno(errno);

    struct stat status;
    Error error = ErrorOf(fstat(descriptor, &status));
    if (!error && S_ISDIR(status.st_mode)) error = ErrorFromErrno(EISDIR);
    if (!error && permission != Permission::kSharedRead) {
        error = Lock(descriptor, permission == Permission::kExclusive ? LOCK_EX : LOCK_SH);
    }
    if (error) {
        close(descriptor);
        return error;
    }
    mDescriptor = descriptor;
    mWritable = flags != O_RDONLY;
    mPosition = permission == Permission::kAppend ? status.st_size : 0;
    return {};
}

Error File::Close() {
    if (!IsOpen()) return {};
    Error error = Flush();
    // A child process that has not yet reached its exec would otherwise keep the lock alive.
    flock(mDescriptor, LOCK_UN);
    error.KeepFirst(ErrorOf(close(std::exchange(mDescriptor, -1))));
    mBuffered = 0;
    mWritesEarly = false;
    mUnstartedFrom = mUnstartedEnd = 0;
    return error;
}

Error File::Read(void* buffer, size_t& length, int64_t position) {
    const size_t wanted = std::exchange(length, 0);
    if (Error error = position == kCurrentPosition ? Flush() : PlatformSetSeek(position)) return error;
    while (length < wanted) {
        const ssize_t count = pread(mDescriptor, static_cast<char*>(buffer) + length, wanted - length, mPosition);
        if (count == 0) return Error::kEndOfFile;
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return ErrorFromErrno(errno);
        length += count;
        mPosition += count;
    }
    return {};
}

Error File::Write(const void* bytes, size_t length, int64_t position) {
    if (Error error = position == kCurrentPosition ? Flush() : PlatformSetSeek(position)) return error;
    if (!mWritable) return Error::kPermissionDenied;
    if (Error error = WriteThrough(static_cast<const char*>(bytes), length, mPosition)) return error;
    mPosition += length;
    return {};
}

Error File::WriteBeyondBuffer(const void* bytes, size_t length) {
    if (!IsOpen() || !mWritable || length >= kBufferSize) return Write(bytes, length);
    // The buffer is made on the first write, and grows only while its bytes cannot be written.
    if (mPending.size() < mBuffered + length)
        mPending.resize(std::max({kBufferSize, mBuffered + length, 2 * mPending.size()}));
    std::memcpy(mPending.data() + mBuffered, bytes, length);
    mBuffered += length;
    mPosition += length;
    return mBuffered >= kBufferSize ? Flush() : Error();
}

Error File::Flush() {
    if (!IsOpen()) return Error::kFileNotOpen;
    // Bytes that could not be written stay, so that the failure shows again when the file is closed.
    if (Error error = WriteThrough(mPending.data(), mBuffered, mPosition - mBuffered)) return error;
    mBuffered = 0;
    return {};
}

Error File::WriteThrough(const char* bytes, size_t length, int64_t position) {
    for (size_t done = 0; done < length;) {
        const ssize_t count = pwrite(mDescriptor, bytes + done, length - done, position + done);
        if (count == 0) return Error::kShortWrite;
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return ErrorFromFailedWrite(errno);
        done += count;
    }
    StartForDisk(position, length);
    return {};
}

void File::StartForDisk(int64_t position, size_t length) {
    if (!mWritesEarly || length == 0) return;
    // A write elsewhere begins a new run; what the last one left is for the sync.
    if (position != mUnstartedEnd) mUnstartedFrom = position;
    mUnstartedEnd = position + static_cast<int64_t>(length);
    if (mUnstartedEnd - mUnstartedFrom < kEarlyWriteSize) return;
#ifdef __linux__
    (void)sync_file_range(mDescriptor, mUnstartedFrom, mUnstartedEnd - mUnstartedFrom, SYNC_FILE_RANGE_WRITE);
#endif
    mUnstartedFrom = mUnstartedEnd;
}

Error File::Sync() {
    if (Error error = Flush()) return error;
    // What the thread's commits left to their group goes first, so that this file never outlives them in a crash.
    if (Error error = SyncGroup::FlushThread()) return error;
    return fsync(mDescriptor) == 0 ? Error() : ErrorFromFailedWrite(errno);
}

Error File::SyncFolderOf(const UniversalPath& path) {
    std::error_code ignored;
    const std::filesystem::path folder = std::filesystem::canonical(path.GetPosixPath(), ignored).parent_path();
    const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return {};
    const int synced = fsync(descriptor);
    const int cause = errno;
    close(descriptor);
    if (synced == 0 || cause == EINVAL || cause == EROFS || cause == ENOTSUP) return {};
    return ErrorFromFailedWrite(cause);
}

Error File::ErrorFromFailedWrite(int number) { return number == EIO ? Error::kWriteFailed : ErrorFromErrno(number); }

Error File::CloseRemoved(std::span<const int> descriptors, bool hurried) {
    std::vector<int> aside;
    Error error;
    for (const int descriptor : descriptors) {
        if (descriptor < 0) continue;
        if (FreesMuchRoom(descriptor, hurried)) {
            aside.push_back(descriptor);
        } else if (close(descriptor) != 0) {
            error.KeepFirst(ErrorFromErrno(errno));
        }
    }
    if (aside.empty()) return error;
    std::sort(aside.begin(), aside.end());
    aside.erase(std::unique(aside.begin(), aside.end()), aside.end());
    DiskWork::Add([aside = std::move(aside)] {
        for (const int descriptor : aside) close(descriptor);
    });
    return error;
}

Error File::PlatformGetSeek(int64_t& position) const {
    position = IsOpen() ? mPosition : 0;
    return IsOpen() ? Error::kNone : Error::kFileNotOpen;
}

Error File::PlatformSetSeek(int64_t offset, SeekMode mode) {
    int64_t origin = mode == SeekMode::kFromCurrent ? mPosition : 0;
    if (Error error = mode == SeekMode::kFromEnd ? PlatformGetEOF(origin) : Flush()) return error;
    int64_t position = 0;
    if (__builtin_add_overflow(origin, offset, &position) || position < 0) return Error::kOutOfRange;
    mPosition = position;
    return {};
}

Error File::PlatformGetEOF(int64_t& length) {
    length = 0;
    if (Error error = Flush()) return error;
    struct stat status;
    if (fstat(mDescriptor, &status) != 0) return ErrorFromErrno(errno);
    length = status.st_size;
    return {};
}

Error File::PlatformSetEOF(int64_t length) {
    if (Error error = Flush()) return error;
    return ErrorOf(ftruncate(mDescriptor, length));
}

Error File::Delete() {
    mBuffered = 0;
    Close();
    return ErrorOf(unlink(StdioPath().c_str()));
}

Error File::Rename(const unistring& name, bool replace) {
    if (!UniversalPath::PlatformCheckName(name)) return Error::kInvalidName;
    if (!Exists(mPath)) return Error::kFileNotFound;
    UniversalPath target = mPath;
    target.SetName(name);
    if (!replace) return mPath.MoveTo(target);
    if (Error error = ErrorOf(std::rename(StdioPath().c_str(), target.GetPosixPath().c_str()))) return error;
    mPath = target;
    return {};
}

bool File::Exists(const UniversalPath& path) {
    struct stat status;
    return stat(path.GetPosixPath().c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
}

File::Identity File::GetIdentity(const UniversalPath& path) {
    struct stat status {};
    if (stat(path.GetPosixPath().c_str(), &status) != 0) return {};
    Identity identity;
    identity.device = static_cast<uint64_t>(status.st_dev);
    identity.inode = static_cast<uint64_t>(status.st_ino);
    identity.size = static_cast<int64_t>(status.st_size);
    identity.modifiedSeconds = static_cast<int64_t>(status.st_mtim.tv_sec);
    identity.modifiedNanoseconds = static_cast<int64_t>(status.st_mtim.tv_nsec);
    identity.changedSeconds = static_cast<int64_t>(status.st_ctim.tv_sec);
    identity.changedNanoseconds = static_cast<int64_t>(status.st_ctim.tv_nsec);
    identity.known = true;
    return identity;
}

Error File::GetFileSize(const UniversalPath& path, int64_t& size) {
    size = 0;
    struct stat status;
    if (stat(path.GetPosixPath().c_str(), &status) != 0) return ErrorFromErrno(errno);
    if (S_ISDIR(status.st_mode)) return ErrorFromErrno(EISDIR);
    size = status.st_size;
    return {};
}

uint32_t File::GetHardLinkCount(const UniversalPath& path) {
    struct stat status;
    return stat(path.GetPosixPath().c_str(), &status) == 0 ? status.st_nlink : 0;
}

uint32_t File::GetPermissionsOf(const UniversalPath& source) {
    struct stat status;
    if (stat(source.GetPosixPath().c_str(), &status) != 0) return kAllPermissions;
    return status.st_mode & kAllPermissions;
}

uint32_t File::GetFolderPermissionsFor(uint32_t filePermissions) {
    return filePermissions | ((filePermissions & (S_IRUSR | S_IRGRP | S_IROTH)) >> 2);
}

namespace {

/// The mode bits of `mode` that a limit to `permissions` keeps: the special bits are no permission to read or write.
mode_t Limited(mode_t mode, uint32_t permissions) {
    return mode & static_cast<mode_t>(permissions | ~File::kAllPermissions);
}

}  // namespace

Error File::LimitPermissions(const UniversalPath& path, uint32_t permissions) {
    struct stat status;
    const std::string posix = path.GetPosixPath();
    if (stat(posix.c_str(), &status) != 0) return ErrorFromErrno(errno);
    const mode_t limited = Limited(status.st_mode & 07777, permissions);
    if (limited == (status.st_mode & 07777)) return {};
    return chmod(posix.c_str(), limited) == 0 ? Error() : ErrorFromErrno(errno);
}

Error File::PrepareLimited(const UniversalPath& path, uint32_t permissions) {
    constexpr mode_t kNewFile = 0666;
    const int descriptor = open(path.GetPosixPath().c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC,
                                kNewFile & static_cast<mode_t>(permissions));
    if (descriptor < 0) return ErrorFromErrno(errno);
    struct stat status;
    Error error;
    if (fstat(descriptor, &status) != 0) {
        error = ErrorFromErrno(errno);
    } else if (const mode_t limited = Limited(status.st_mode & 07777, permissions);
               limited != (status.st_mode & 07777)) {
        if (fchmod(descriptor, limited) != 0) error = ErrorFromErrno(errno);
    }
    close(descriptor);
    return error;
}

Error File::Copy(const UniversalPath& source, const UniversalPath& target, Task* task) {
    const auto tell = [](void* context, size_t count) {
        Task* task = static_cast<Task*>(context);
        return !task || task->Continue(task->GetCurrent() + static_cast<int64_t>(count));
    };
    return CopyTelling(source, target, tell, task);
}

Error File::CopyTelling(const UniversalPath& source, const UniversalPath& target,
                        bool (*tell)(void* context, size_t count), void* context) {
    File from(source);
    if (Error error = from.Open(Permission::kSharedRead)) return error;
    if (source.SameFile(target)) return {};
    File to(target);
    if (Error error = CreateAndOpen(to)) return error;
    if (Error error = CopyOpen(from, to, tell, context)) return error;
    if (struct stat status; fstat(from.mDescriptor, &status) == 0) {
        fchmod(to.mDescriptor, (status.st_mode & ACCESSPERMS) | S_IWUSR);
    }
    return to.Close();
}

Error File::CopyInto(const UniversalPath& source, int descriptor) {
    File from(source);
    if (Error error = from.Open(Permission::kSharedRead)) return error;
    if (ftruncate(descriptor, 0) != 0) return ErrorFromErrno(errno);
    File to;
    to.mDescriptor = fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
    if (to.mDescriptor < 0) return ErrorFromErrno(errno);
    // Where the kernel copies nothing, as for an empty file, the bytes are written through this.
    to.mWritable = true;
    if (Error error = CopyOpen(
            from, to, [](void*, size_t) { return true; }, nullptr))
        return error;
    return to.Close();
}

Error File::CopyOpen(File& from, File& to, bool (*tell)(void* context, size_t count), void* context) {
    const auto told = [tell, context](size_t count) { return tell(context, count); };
    // Blocks taken for the whole copy at once cost the file system less than one at a time as it grows; where they
    // cannot be, it grows as it is written.
    if (struct stat status; fstat(from.mDescriptor, &status) == 0 && S_ISREG(status.st_mode) &&
                            status.st_size >= static_cast<off_t>(kKernelCopyBlock)) {
        (void)fallocate(to.mDescriptor, FALLOC_FL_KEEP_SIZE, 0, status.st_size);
    }
    // The kernel copies without the bytes passing through here; where it cannot, as between some file systems, they
    // are read and written a block at a time.
    bool inKernel = true;
    loff_t read = 0;
    loff_t written = 0;
    for (;;) {
        const ssize_t copied = copy_file_range(from.mDescriptor, &read, to.mDescriptor, &written, kKernelCopyBlock, 0);
        // Files of the kernel's own, which say that they are empty, give nothing this way at first.
        if (copied == 0 && written == 0) inKernel = false;
        if (copied == 0) break;
        if (copied < 0 && errno == EINTR) continue;
        if (copied < 0) {
            if (written == 0 && (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL)) {
                inKernel = false;
                break;
            }
            return ErrorFromErrno(errno);
        }
        if (!told(static_cast<size_t>(copied))) return Error::kUserCanceled;
    }
    if (!inKernel) {
        const auto copy = [&](std::string_view block) -> Error {
            if (!told(block.size())) return Error::kUserCanceled;
            return to.BufferedWrite(block);
        };
        if (Error error = ForEachBlock(from, copy)) return error;
    }
    return {};
}

Error File::CreateHardLink(const UniversalPath& existing, const UniversalPath& link) {
    return ErrorOf(::link(existing.GetPosixPath().c_str(), link.GetPosixPath().c_str()));
}

Error File::Share(const UniversalPath& source, const UniversalPath& target, Sharing& made) {
    const std::string from = source.GetPosixPath();
    const std::string to = target.GetPosixPath();
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return ErrorFromErrno(errno);
    struct stat status {};
    if (fstat(in, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(in);
        return Error::kNotSupported;
    }
    // The clone gets the permissions that a copy would.
    const int out =
        ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, (status.st_mode & ACCESSPERMS) | S_IWUSR);
    if (out < 0) {
        const int cause = errno;
        ::close(in);
        return ErrorFromErrno(cause);
    }
    const bool cloned = ioctl(out, FICLONE, in) == 0;
    const bool closed = ::close(out) == 0;
    ::close(in);
    if (cloned && closed) {
        made = Sharing::kClone;
        return {};
    }
    // An empty file was made for the clone, and nothing else has its name.
    ::unlink(to.c_str());
    if (::link(from.c_str(), to.c_str()) != 0) return Error::kNotSupported;
    made = Sharing::kLink;
    return {};
}

Error File::CreateSymbolicLink(const unistring& target, const UniversalPath& link) {
    if (target.contains(u'\0')) return Error::kInvalidName;
    return ErrorOf(symlink(target.ToUTF8().c_str(), link.GetPosixPath().c_str()));
}

Error File::ReadSymbolicLink(const UniversalPath& link, unistring& target) {
    char buffer[PATH_MAX];
    const ssize_t length = readlink(link.GetPosixPath().c_str(), buffer, sizeof buffer);
    if (length < 0) return ErrorFromErrno(errno);
    return target.ConvertFromNonUnichars(buffer, length);
}

Error File::ReadAll(const UniversalPath& path, std::string& bytes) {
    bytes.clear();
    File file(path);
    if (Error error = file.Open(Permission::kSharedRead)) return error;
    int64_t length = 0;
    if (Error error = file.PlatformGetEOF(length)) return error;
    try {
        bytes.resize(length);
    } catch (const std::exception&) {
        return Error::kOutOfMemory;
    }
    size_t count = bytes.size();
    const Error error = file.Read(bytes.data(), count);
    bytes.resize(count);
    return error == Error::kEndOfFile ? Error() : error;
}

Error File::WriteAll(const UniversalPath& path, std::string_view bytes) {
    File file(path);
    if (Error error = CreateAndOpen(file)) return error;
    if (Error error = file.Write(bytes.data(), bytes.size())) return error;
    return file.Close();
}

Error File::ReplaceAll(const UniversalPath& path, std::string_view bytes) {
    FileReplacement replacement;
    if (Error error = replacement.Begin(path)) return error;
    if (Error error = replacement.Write(bytes)) return error;
    return replacement.Commit();
}

namespace {

struct WrittenWholeFolders {
    std::mutex mutex;
    std::vector<std::string> folders;
};

WrittenWholeFolders& TheWrittenWholeFolders() {
    static WrittenWholeFolders folders;
    return folders;
}

}  // namespace

WrittenWhole::WrittenWhole(std::string folder) : mFolder(std::move(folder)) {
    while (mFolder.size() > 1 && mFolder.back() == '/') mFolder.pop_back();
    WrittenWholeFolders& all = TheWrittenWholeFolders();
    const std::lock_guard lock(all.mutex);
    all.folders.push_back(mFolder);
}

WrittenWhole::~WrittenWhole() {
    WrittenWholeFolders& all = TheWrittenWholeFolders();
    const std::lock_guard lock(all.mutex);
    if (const auto found = std::find(all.folders.begin(), all.folders.end(), mFolder); found != all.folders.end()) {
        all.folders.erase(found);
    }
}

bool WrittenWhole::Holds(std::string_view path) {
    WrittenWholeFolders& all = TheWrittenWholeFolders();
    const std::lock_guard lock(all.mutex);
    return std::any_of(all.folders.begin(), all.folders.end(), [&](const std::string& folder) {
        return path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/';
    });
}

FileReplacement::~FileReplacement() {
    if (!mStaged.empty()) unlink(mStaged.c_str());
    if (mDescriptor >= 0) close(mDescriptor);
}

Error FileReplacement::Begin(const UniversalPath& path, uint32_t permissions) {
    // A link is followed, so that the file it names gets the new content and the link stays.
    char* resolved = realpath(path.GetPosixPath().c_str(), nullptr);
    mTarget = resolved ? resolved : path.GetPosixPath();
    std::free(resolved);
    mWritten = 0;

    struct stat earlier;
    const bool exists = stat(mTarget.c_str(), &earlier) == 0;
    if (exists && S_ISDIR(earlier.st_mode)) return File::ErrorFromErrno(EISDIR);
    if (WrittenWhole::Holds(mTarget)) {
        mDescriptor =
            open(mTarget.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, Limited(kNewFileMode, permissions));
        return mDescriptor < 0 ? File::ErrorFromErrno(errno) : Error();
    }
    if (exists) {
        // The target must be one that could be written in place; a device or a pipe is.
        const int held = open(mTarget.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
        if (held < 0) return File::ErrorFromErrno(errno);
        const Error error = Lock(held, LOCK_SH);
        if (error || !S_ISREG(earlier.st_mode)) {
            if (error) close(held);
            if (!error) mDescriptor = held;
            return error;
        }
        close(held);
    }

    const size_t slash = mTarget.rfind('/');
    mFolder = slash == std::string::npos ? "." : slash == 0 ? "/" : mTarget.substr(0, slash);
    const std::string name = slash == std::string::npos ? mTarget : mTarget.substr(slash + 1);
    RemoveStaleStagedFiles(mFolder, name);
    std::string staged = mFolder + "/." + std::string(StagedStem(name)) + "." +
                         UUniqueID::GenerateAsHex(false).ToUTF8() + std::string(kStagedSuffix);
    // Made with no more than it may have, so that nobody whom the limit bars can open it before it is whole.
    mDescriptor = open(staged.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, Limited(kNewFileMode, permissions));
    if (mDescriptor < 0) return File::ErrorFromErrno(errno);
    mStaged = std::move(staged);
    // Held until the file has its place or is gone, so that no other replacement takes it for one left behind.
    (void)flock(mDescriptor, LOCK_EX | LOCK_NB);
    return exists ? ErrorOf(fchmod(mDescriptor, Limited(earlier.st_mode & 07777, permissions))) : Error();
}

Error FileReplacement::Write(std::string_view bytes) {
    if (mDescriptor < 0) return Error::kFileNotOpen;
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t count = write(mDescriptor, bytes.data() + done, bytes.size() - done);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return File::ErrorFromFailedWrite(count < 0 ? errno : ENOSPC);
        done += static_cast<size_t>(count);
    }
#ifdef __linux__
    // The new file is synced before it takes the target's place: its bytes start for the disk now, while the rest is
    // made, rather than all at the end. Commit reports what fails.
    if (!mStaged.empty() && bytes.size() >= kEarlySyncSize) {
        (void)sync_file_range(mDescriptor, static_cast<off64_t>(mWritten), static_cast<off64_t>(bytes.size()),
                              SYNC_FILE_RANGE_WRITE);
    }
#endif
    mWritten += bytes.size();
    return {};
}

Error FileReplacement::Commit() {
    if (mDescriptor < 0) return Error::kFileNotOpen;
    const int descriptor = std::exchange(mDescriptor, -1);
    if (mStaged.empty()) return ErrorOf(close(descriptor));
    // A copy of the descriptor keeps the lock until the file has its place.
    const int lock = fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
    Error error = SyncGroup::FlushThread();
    if (!error && fsync(descriptor) != 0) error = File::ErrorFromFailedWrite(errno);
    error.KeepFirst(ErrorOf(close(descriptor)));
    if (!error) error = ErrorOf(std::rename(mStaged.c_str(), mTarget.c_str()));
    if (lock >= 0) close(lock);
    if (error) return error;
    mStaged.clear();
    // The new name is on the disk too, or the replacement has failed: after a crash the target may be the earlier
    // file again.
    return File::SyncFolderOf(UniversalPath::FromPosixPath(mTarget));
}

Error File::ErrorFromErrno(int number) {
    switch (number) {
        case 0: return {};
        case ENOENT:
        case ENOTDIR:
        case EISDIR:
        case ELOOP: return Error::kFileNotFound;
        case EEXIST:
        case ENOTEMPTY: return Error::kFileExists;
        case EACCES:
        case EPERM:
        case EROFS: return Error::kPermissionDenied;
        case ENOSPC:
        case EDQUOT: return Error::kDiskFull;
        case EFBIG: return Error::kFileTooLarge;
        case EBUSY:
        case ETXTBSY: return Error::kFileInUse;
        case EBADF: return Error::kFileNotOpen;
        case ENAMETOOLONG: return Error::kInvalidName;
        case ENOMEM: return Error::kOutOfMemory;
        case EMFILE:
        case ENFILE: return Error::kTooManyOpenFiles;
        default: return Error::kIOFailed;
    }
}

}  // namespace Zelto
