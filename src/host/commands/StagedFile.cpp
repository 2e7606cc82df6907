#include "host/commands/StagedFile.h"

#include <cerrno>
#include <cstdlib>

#include "basekit/io/File.h"
#include "datacore/store/DBFileError.h"

namespace Zelto {

namespace fs = std::filesystem;

namespace {

Error CannotCreate(int number, const fs::path& path) {
    return DBFileError(Error::kCannotCreateFile, File::ErrorFromErrno(number), UniversalPath::FromPosixPath(path));
}

}  // namespace

StagedFile::~StagedFile() {
    std::error_code ignored;
    if (!mFolder.empty()) fs::remove_all(mFolder, ignored);
}

Error StagedFile::Begin(const UniversalPath& target) {
    std::error_code failure;
    mTarget = fs::weakly_canonical(target.GetPosixPath(), failure);
    if (failure) return CannotCreate(failure.value(), target.GetPosixPath());
    if (fs::exists(mTarget, failure)) {
        if (!fs::is_regular_file(mTarget, failure)) return Error::kCannotCreateFile;
        if (Error error = File(target).Open(File::Permission::kReadWrite)) return error;
    }
    std::string folder = mTarget.parent_path() / ".tessaform-XXXXXX";
    if (!mkdtemp(folder.data())) return CannotCreate(errno, mTarget);
    mFolder = folder;
    return {};
}

UniversalPath StagedFile::GetPath() const { return UniversalPath::FromPosixPath(mFolder / mTarget.filename()); }

Error StagedFile::Commit() {
    const fs::path staged = mFolder / mTarget.filename();
    // The file takes the target's name only once its bytes are on the disk, and that name is put on the disk too, so
    // that a crash after a reported success leaves the whole file.
    File file(GetPath());
    if (Error error = file.Open(File::Permission::kReadWrite)) return error;
    if (Error error = file.Sync()) return error;
    std::error_code failure;
    if (const fs::file_status earlier = fs::status(mTarget, failure); fs::exists(earlier)) {
        fs::permissions(staged, earlier.permissions(), failure);
    }
    fs::rename(staged, mTarget, failure);
    if (failure) return CannotCreate(failure.value(), mTarget);
    File::SyncFolderOf(UniversalPath::FromPosixPath(mTarget));
    return {};
}

}  // namespace Zelto
