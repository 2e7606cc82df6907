#pragma once

#include <filesystem>

#include "basekit/core/Error.h"
#include "basekit/io/UniversalPath.h"

namespace Zelto {

/// A file that is written in a hidden folder beside its target, under the same name, and takes the target's place only
/// when it is complete. The folder goes with this object, and is locked while it lives: a folder of this kind that a
/// killed process left, older than this process, is removed by the next staging beside it.
class StagedFile {
public:
    StagedFile() = default;
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;
    ~StagedFile();

    /// kFileInUse when the target is an open database, and kCannotCreateFile when it cannot be replaced.
    Error Begin(const UniversalPath& target);
    UniversalPath GetPath() const;
    /// Puts the file on the disk, gives it the target's name and puts that name on the disk too. The file keeps the
    /// permissions of the one that it replaces.
    Error Commit();

private:
    std::filesystem::path mTarget;
    std::filesystem::path mFolder;
    int mLock = -1;  ///< The folder, open and locked.
};

}  // namespace Zelto
