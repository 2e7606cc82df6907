#include "datacore/file/StagedDatabaseFile.h"

#include "basekit/io/Directory.h"
#include "basekit/io/File.h"
#include "datacore/file/DBFile.h"
#include "datacore/file/FileHandle.h"
#include "datacore/store/DBFileError.h"

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <string_view>

namespace Zelto {
namespace {

constexpr std::string_view kStagingPrefix = ".";
constexpr std::string_view kStagingSuffix = ".creating";
/// Files changed before this process started cannot be in the middle of being made by another one.
const timespec kProcessStart = [] {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return now;
}();

UniversalPath StagingPathFor(const UniversalPath& target) {
    UniversalPath staging = target;
    staging.SetName(unistring(kStagingPrefix) + target.GetName() + unistring(kStagingSuffix));
    return staging;
}

bool IsStagingName(std::string_view name) {
    return name.size() > kStagingPrefix.size() + kStagingSuffix.size() && name.starts_with(kStagingPrefix) &&
           name.ends_with(kStagingSuffix);
}

bool IsBeforeProcessStart(const timespec& time) {
    return time.tv_sec < kProcessStart.tv_sec ||
           (time.tv_sec == kProcessStart.tv_sec && time.tv_nsec < kProcessStart.tv_nsec);
}

/// Whether the entry is a file that a killed creation left: its lock is taken here, and held while it is removed.
bool IsLeftOver(const std::filesystem::path& path, FileHandle& held) {
    if (held.Open(UniversalPath::FromPosixPath(path.string()))) return false;
    struct stat status {};
    if (fstat(held.GetDescriptor(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != geteuid() ||
        !IsBeforeProcessStart(status.st_mtim)) {
        return false;
    }
    return flock(held.GetDescriptor(), LOCK_EX | LOCK_NB) == 0;
}

}  // namespace

StagedDatabaseFile::~StagedDatabaseFile() {
    if (!mStaging.IsEmpty()) FileHandle::Remove(mStaging);
}

void StagedDatabaseFile::RemoveLeftovers(const UniversalPath& folder) {
    std::error_code failure;
    for (std::filesystem::directory_iterator entry(folder.GetPosixPath(), failure), end; !failure && entry != end;
         entry.increment(failure)) {
        std::error_code ignored;
        if (!IsStagingName(entry->path().filename().string()) || entry->is_symlink(ignored)) continue;
        FileHandle held;
        if (IsLeftOver(entry->path(), held)) FileHandle::Remove(UniversalPath::FromPosixPath(entry->path().string()));
    }
}

Error StagedDatabaseFile::CheckTarget(const UniversalPath& target) {
    // The file is made under its hidden name, with a journal beside that.
    const size_t room = kStagingPrefix.size() + kStagingSuffix.size() + FileHandle::kJournalNameRoom;
    if (Error error = FileHandle::CheckNameRoom(target, room)) return error;
    std::error_code failure;
    const std::filesystem::file_type type = std::filesystem::symlink_status(target.GetPosixPath(), failure).type();
    // A name that cannot be looked at, such as a path too long, is not one that exists.
    if (type == std::filesystem::file_type::none) {
        return DBFileError::CannotCreate(File::ErrorFromErrno(failure.value()), target);
    }
    if (type != std::filesystem::file_type::not_found) return DBFileError::CannotCreate(Error::kFileExists, target);
    return {};
}

Error StagedDatabaseFile::Begin(const UniversalPath& target) {
    if (Error error = CheckTarget(target)) return error;
    RemoveLeftovers(Directory(target));
    const UniversalPath staging = StagingPathFor(target);
    if (FileHandle left; !left.Open(staging)) {
        // A creation that still runs holds its file locked.
        if (Error error = left.WaitForLock()) return error;
        FileHandle::Remove(staging);
    }
    mTarget = target;
    mStaging = staging;
    return {};
}

Error StagedDatabaseFile::Publish() {
    FileHandle file;
    if (Error error = file.Open(mStaging)) return error;
    if (Error error = file.WaitForLock()) return error;
    // A log that the closing could not fold into the file, for want of space, holds commits that the file lacks.
    if (Error error = DBFile::FoldLog(mStaging)) return DBFileError::CannotCreate(error, mTarget);
    if (Error error = file.Sync(mStaging)) return DBFileError::CannotCreate(error, mTarget);
    if (Error error = UniversalPath(mStaging).MoveTo(mTarget)) return DBFileError::CannotCreate(error, mTarget);
    // The folder entry of the new name. Where it cannot be put on the disk, the file may be gone after a crash: the
    // creation has failed, and the file goes back under its hidden name, to go with this object.
    if (Error error = File::SyncFolderOf(mTarget)) {
        (void)UniversalPath(mTarget).MoveTo(mStaging);
        return DBFileError::CannotCreate(error, mTarget);
    }
    mStaging = {};
    return {};
}

}  // namespace Zelto
