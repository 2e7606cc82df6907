#include "datacore/file/StagedDatabaseFile.h"

#include "datacore/file/DBFile.h"
#include "datacore/file/FileHandle.h"
#include "datacore/store/DBFileError.h"

#include <filesystem>

namespace Zelto {
namespace {

UniversalPath StagingPathFor(const UniversalPath& target) {
    UniversalPath staging = target;
    staging.SetName(u"." + target.GetName() + u".creating");
    return staging;
}

}  // namespace

StagedDatabaseFile::~StagedDatabaseFile() {
    if (!mStaging.IsEmpty()) FileHandle::Remove(mStaging);
}

Error StagedDatabaseFile::Begin(const UniversalPath& target) {
    std::error_code failure;
    if (std::filesystem::symlink_status(target.GetPosixPath(), failure).type() !=
        std::filesystem::file_type::not_found) {
        return DBFileError::CannotCreate(Error::kFileExists, target);
    }
    const UniversalPath staging = StagingPathFor(target);
    if (FileHandle left; !left.Open(staging)) {
        // A creation that still runs holds its file locked.
        if (!left.Lock()) return DBFileError(Error::kFileInUse, target);
        FileHandle::Remove(staging);
    }
    mTarget = target;
    mStaging = staging;
    return {};
}

Error StagedDatabaseFile::Publish() {
    FileHandle file;
    if (Error error = file.Open(mStaging)) return error;
    if (!file.Lock()) return DBFileError(Error::kFileInUse, mTarget);
    // A log that the closing could not fold into the file, for want of space, holds commits that the file lacks.
    if (Error error = DBFile::FoldLog(mStaging)) return DBFileError::CannotCreate(error, mTarget);
    if (Error error = file.Sync(mStaging)) return DBFileError::CannotCreate(error, mTarget);
    if (Error error = UniversalPath(mStaging).MoveTo(mTarget)) return DBFileError::CannotCreate(error, mTarget);
    mStaging = {};
    // The folder entry of the new name.
    return file.Sync(mTarget);
}

}  // namespace Zelto
