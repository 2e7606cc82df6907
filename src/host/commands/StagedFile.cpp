#include "host/commands/StagedFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <set>
#include <utility>

#include "basekit/io/Directory.h"
#include "basekit/io/DiskWork.h"
#include "basekit/io/File.h"
#include "basekit/io/FileStream.h"
#include "basekit/text/Unicode.h"
#include "datacore/file/DBFile.h"
#include "datacore/file/FileHandle.h"
#include "datacore/file/StagedDatabaseFile.h"
#include "datacore/resource/DBResource.h"
#include "datacore/store/DBFileError.h"
#include "datacore/store/FileFormat.h"
#include "strings/storage.h"

namespace Zelto {

namespace fs = std::filesystem;

namespace {

/// A database file that other processes only read is in use all the same, though their lock is shared, as that of a
/// plain file's readers is: they are waited for as a writer waits, and the error says who kept the file, this program
/// itself among them.
Error CheckDatabaseUnused(const UniversalPath& target, std::chrono::milliseconds wait, bool& isDatabase) {
    FileHandle database;
    isDatabase = !database.Open(target) && !FileFormat::CheckHeader(database.GetDescriptor());
    if (!isDatabase) return {};
    const Error error = database.WaitForLock(FileHandle::Access::kWriting, wait);
    if (error != Error::kFileInUse || !DBFile::IsOpenHere(database.GetIdentity())) return error;
    return DBFileError(Error::kFileInUse, target, Localized(StringId::kFileOpenHere));
}

/// Another file is kept only by a writer, as an export that puts its own file in the target's place holds it for a
/// moment: the writer is waited for as a reader waits, and the file must be one that may be written. Files that take
/// the target's place meanwhile, as other exports' do, are waited for in turn, within the same wait.
Error CheckFileUnwritten(const UniversalPath& target, std::chrono::milliseconds wait) {
    const FileHandle::WaitBound bound(wait);
    for (;;) {
        FileHandle read;
        const Error waited = read.OpenLocked(target, FileHandle::Access::kReading, bound);
        // Short of the end of the wait, the target was only replaced again and again.
        if (waited == Error::kFileInUse && std::chrono::steady_clock::now() < bound.deadline) continue;
        if (waited == Error::kFileInUse || waited == Error::kUserCanceled) return waited;
        // The lock of the wait is held meanwhile, so that no writer takes the file between them; one that cannot be
        // read is judged by this opening alone.
        const Error error = File(target).Open(File::Permission::kReadWrite);
        if (error != Error::kFileInUse) return error;
        if (std::chrono::steady_clock::now() >= bound.deadline) {
            return FileInUseError(target, FileInUseError::Holder::kWriter, bound.length);
        }
    }
}

constexpr std::string_view kFolderPrefix = ".tessaform-";
/// What mkdtemp puts in place of the X's of the pattern.
constexpr size_t kUniqueLength = 6;
/// Folders made before this process started cannot be in the middle of being made by another one.
const fs::file_time_type kProcessStart = fs::file_time_type::clock::now();

Error CannotCreate(const Error& cause, const fs::path& path) {
    return DBFileError::CannotCreate(cause, UniversalPath::FromPosixPath(path));
}

Error CannotCreate(int number, const fs::path& path) { return CannotCreate(File::ErrorFromErrno(number), path); }

/// Whether the name is one that the folder pattern gives.
bool IsStagingName(const std::string& name) {
    if (name.size() != kFolderPrefix.size() + kUniqueLength || !name.starts_with(kFolderPrefix)) return false;
    return std::all_of(name.begin() + kFolderPrefix.size(), name.end(),
                       [](unsigned char c) { return Unicode::IsASCIILetter(c) || Unicode::IsASCIIDigit(c); });
}

/// Opens the folder, not a link to one, and locks it; -1 when it is another's or its lock is held.
int LockFolder(const fs::path& folder, bool wait) {
    const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0) return -1;
    struct stat status {};
    if (fstat(descriptor, &status) != 0 || status.st_uid != geteuid() ||
        flock(descriptor, wait ? LOCK_EX : LOCK_EX | LOCK_NB) != 0) {
        close(descriptor);
        return -1;
    }
    return descriptor;
}

/// How many times a staging folder is made again when another staging removed it before it was locked.
constexpr int kMostFoldersMade = 3;

/// Whether the folder, open and locked as `lock`, still has its name, where another staging may have removed it; for a
/// folder that could not be locked, whether it is there.
bool IsStillNamed(const fs::path& folder, int lock) {
    struct stat named {};
    if (lstat(folder.c_str(), &named) != 0) return false;
    struct stat opened {};
    return lock < 0 || (fstat(lock, &opened) == 0 && opened.st_nlink > 0 && named.st_dev == opened.st_dev &&
                        named.st_ino == opened.st_ino);
}

/// Removes the staging folders in the folder that a process left when it was killed: ours, older than this process,
/// and locked by nobody, since a live staging holds its lock.
void RemoveStaleFolders(const fs::path& parent) {
    std::error_code failure;
    for (fs::directory_iterator entry(parent, failure), end; !failure && entry != end; entry.increment(failure)) {
        const fs::path folder = entry->path();
        std::error_code ignored;
        if (!IsStagingName(folder.filename().string()) || !entry->is_directory(ignored) || entry->is_symlink(ignored) ||
            fs::last_write_time(folder, ignored) >= kProcessStart) {
            continue;
        }
        const int lock = LockFolder(folder, false);
        if (lock < 0) continue;
        fs::remove_all(folder, ignored);
        close(lock);
    }
}

/// A staging folder whose files take more than this on the disk takes a while to remove, seconds for some gigabytes:
/// the thread that waits for the disk removes it, so that the work that gave it up ends at once.
constexpr uintmax_t kRemovedAside = uintmax_t{64} << 20;
constexpr uintmax_t kBlockSize = 512;

/// Whether the files in the folder, links not followed, take more than kRemovedAside on the disk. A file of several
/// names, such as a package's records shared among its languages, takes its room once.
bool TakesLongToRemove(const fs::path& folder) {
    uintmax_t used = 0;
    std::set<std::pair<dev_t, ino_t>> counted;
    std::error_code failure;
    for (fs::recursive_directory_iterator entry(folder, failure), end; !failure && entry != end;
         entry.increment(failure)) {
        struct stat status {};
        if (lstat(entry->path().c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
            if (status.st_nlink > 1 && !counted.emplace(status.st_dev, status.st_ino).second) continue;
            used += static_cast<uintmax_t>(status.st_blocks) * kBlockSize;
            if (used > kRemovedAside) return true;
        }
    }
    return false;
}

/// Removes the folder, links not followed, and then those of `emptied` that it leaves empty.
void RemoveWith(const fs::path& folder, const std::vector<fs::path>& emptied) {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    for (const fs::path& each : emptied) fs::remove(each, ignored);
}

}  // namespace

StagingFolder::~StagingFolder() {
    if (mFolder.empty()) {
        if (mLock >= 0) close(mLock);
        return;
    }
    if (mLock < 0 || !(mLeftToRemover || TakesLongToRemove(mFolder))) {
        RemoveWith(mFolder, mEmptied);
        if (mLock < 0) return;
        close(mLock);
        // A walk of the folder that found no descriptor free, where the process has used all that it may, has its
        // lock's now.
        std::error_code failure;
        if (fs::exists(fs::symlink_status(mFolder, failure))) RemoveWith(mFolder, mEmptied);
        return;
    }
    // The lock stays held until the folder is gone, so that no other staging beside it takes it for a killed one's.
    DiskWork::Add([folder = std::move(mFolder), emptied = std::move(mEmptied), lock = mLock] {
        RemoveWith(folder, emptied);
        close(lock);
    });
}

void StagingFolder::LetGo() {
    mFolder.clear();
    if (mLock >= 0) close(std::exchange(mLock, -1));
}

bool StagingFolder::TakesMuchRoom(const fs::path& folder) { return TakesLongToRemove(folder); }

void StagingFolder::RemoveLeftoversBeside(const UniversalPath& target) {
    std::error_code failure;
    const fs::path parent = fs::weakly_canonical(target.GetPosixPath(), failure).parent_path();
    if (!failure) RemoveLeftoversIn(parent);
}

void StagingFolder::RemoveLeftoversIn(const fs::path& parent) {
    RemoveStaleFolders(parent);
    StagedDatabaseFile::RemoveLeftovers(Directory::FromPosixPath(parent.string()));
}

Error StagingFolder::Make(const fs::path& parent) {
    RemoveLeftoversIn(parent);
    // Until the new folder is locked, a staging beside it that began later may take it for one that a killed process
    // left, as the time of a folder may be a little older than that of its making, and remove it: a folder that is gone
    // once its lock is had is made anew.
    for (int made = 0; made < kMostFoldersMade; ++made) {
        std::string folder = parent / (std::string(kFolderPrefix) + std::string(kUniqueLength, 'X'));
        if (!mkdtemp(folder.data())) {
            const int cause = errno;
            if (cause == ENOENT || cause == ENOTDIR)
                return DBFileError::MissingFolder(UniversalPath::FromPosixPath(parent));
            return CannotCreate(cause, parent);
        }
        const int lock = LockFolder(folder, true);
        // A folder that this process has no descriptor left to hold could not be walked to be removed either, later;
        // empty as it is, it goes now.
        if (lock < 0 && (errno == EMFILE || errno == ENFILE)) {
            const int cause = errno;
            rmdir(folder.c_str());
            return CannotCreate(cause, parent);
        }
        if (IsStillNamed(folder, lock)) {
            mFolder = folder;
            mLock = lock;
            return {};
        }
        if (lock >= 0) close(lock);
    }
    return CannotCreate(ENOENT, parent);
}

StagedFile::StagedFile() = default;

StagedFile::~StagedFile() = default;

Error StagedFile::Begin(const UniversalPath& target, Target existing, std::optional<std::chrono::milliseconds> wait) {
    std::error_code failure;
    const auto noRegularFile = [&] {
        return DBFileError(Error::kCannotCreateFile, target, Localized(StringId::kNoRegularFile));
    };
    // Asked first, as the path of a pipe that leads through a link (/dev/stdout) has no canonical form.
    if (const fs::file_status status = fs::status(target.GetPosixPath(), failure);
        fs::exists(status) && !fs::is_regular_file(status)) {
        return noRegularFile();
    }
    mTarget = fs::weakly_canonical(target.GetPosixPath(), failure);
    if (failure) return CannotCreate(failure.value(), target.GetPosixPath());
    if (fs::exists(mTarget, failure)) {
        if (!fs::is_regular_file(mTarget, failure)) return noRegularFile();
        // A file that its user may not change is not replaced either.
        if (Error error = CheckReplaceable(target)) return error;
        const auto waited = wait.value_or(FileHandle::DefaultWait(FileHandle::Access::kWriting));
        if (existing == Target::kChecked) {
            bool isDatabase = false;
            if (Error error = CheckDatabaseUnused(target, waited, isDatabase)) return error;
            if (Error error = isDatabase ? Error() : CheckFileUnwritten(target, waited)) return error;
        } else {
            mTargetLock = std::make_unique<FileHandle>();
            const UniversalPath locked = UniversalPath::FromPosixPath(mTarget);
            if (Error error = mTargetLock->OpenLocked(locked, FileHandle::Access::kWriting, waited)) return error;
            // The copy that takes its place would take only the one name.
            if (Error error = mTargetLock->CheckSingleName()) return error;
        }
    }
    return mFolder.Make(mTarget.parent_path());
}

Error StagedFile::CheckReplaceable(const UniversalPath& target) {
    std::error_code ignored;
    if (!fs::exists(target.GetPosixPath(), ignored) || FileHandle::CanWrite(target)) return {};
    return DBFileError(Error::kFileReadOnly, target);
}

UniversalPath StagedFile::GetPath() const {
    return UniversalPath::FromPosixPath(mFolder.GetPath() / mTarget.filename());
}

Error StagedFile::Commit() {
    const fs::path staged = mFolder.GetPath() / mTarget.filename();
    // A database made here holds its file locked until it is closed.
    FileHandle file;
    if (Error error = file.Open(GetPath())) return error;
    if (file.WaitForLock()) return DBFileError(Error::kFilesStillOpen, UniversalPath::FromPosixPath(mTarget));
    if (Error error = DBFile::FoldLog(GetPath())) return CannotCreate(error, mTarget);
    // The file takes the target's name only once its bytes are on the disk, and that name is put on the disk too, so
    // that a crash after a reported success leaves the whole file.
    if (Error error = file.Sync(GetPath())) return CannotCreate(error, mTarget);
    std::error_code failure;
    const fs::file_status earlier = fs::status(mTarget, failure);
    if (fs::exists(earlier)) fs::permissions(staged, earlier.permissions(), failure);
    // The staging folder lets nobody in, so the file is barred before anybody else can open it.
    fs::permissions(staged, fs::status(staged, failure).permissions() & fs::perms(mPermissions), failure);
    // The earlier file keeps a name in the staging folder until the new name is on the disk.
    const fs::path kept = staged.string() + ".earlier";
    const bool keptEarlier = fs::exists(earlier) && link(mTarget.c_str(), kept.c_str()) == 0;
    fs::rename(staged, mTarget, failure);
    if (failure) return CannotCreate(failure.value(), mTarget);
    // Where the new name cannot be put on the disk, a crash may leave the earlier file there, or none: the command
    // has failed, and the earlier file takes its name again, or a file that took no other's place goes back into the
    // staging folder, to go with it.
    if (Error error = File::SyncFolderOf(UniversalPath::FromPosixPath(mTarget))) {
        if (keptEarlier) {
            fs::rename(kept, mTarget, failure);
        } else if (!fs::exists(earlier)) {
            fs::rename(mTarget, staged, failure);
        }
        return CannotCreate(error, mTarget);
    }
    return {};
}

void StagedFile::KeepFilesBeside() const {
    const std::string staged = mTarget.filename().string();
    std::error_code failure;
    for (fs::directory_iterator entry(mFolder.GetPath(), failure), end; !failure && entry != end;
         entry.increment(failure)) {
        const std::string name = entry->path().filename().string();
        std::error_code ignored;
        // The staged file and the database's own files beside it, its log among them.
        if (name.starts_with(staged) || !entry->is_regular_file(ignored) || entry->is_symlink(ignored)) continue;
        FileIStream from(entry->path(), std::ios::binary);
        // Such a log tells of the database: it lets in nobody whom the database, or the log as the work wrote it,
        // does not, from its first byte.
        const fs::path beside = mTarget.parent_path() / name;
        const uint32_t allowed = static_cast<uint32_t>(entry->status(ignored).permissions() & fs::perms::all) &
                                 File::GetPermissionsOf(UniversalPath::FromPosixPath(mTarget)) &
                                 File::GetPermissionsOf(GetPath());
        if (File::PrepareLimited(UniversalPath::FromPosixPath(beside), allowed)) continue;
        FileOStream to(beside, std::ios::binary | std::ios::app, FileOStream::Links::kNotFollowed);
        to << from.rdbuf();
    }
}

}  // namespace Zelto
