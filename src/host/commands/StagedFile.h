#pragma once

#include <filesystem>

#include "basekit/core/Error.h"
#include "basekit/io/UniversalPath.h"

namespace Zelto {

/// A hidden folder in which new files are made before they take their places beside it. It goes with this object, and
/// is locked while it lives: a folder of this kind that a killed process left, older than this process, is removed by
/// the next one made beside it.
class StagingFolder {
public:
    StagingFolder() = default;
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;
    ~StagingFolder();

    /// kCannotCreateFile, with the reason, when the folder cannot be made in `parent`.
    Error Make(const std::filesystem::path& parent);
    /// Empty until it is made.
    const std::filesystem::path& GetPath() const { return mFolder; }

private:
    std::filesystem::path mFolder;
    int mLock = -1;  ///< The folder, open and locked.
};

/// A file that is written in a staging folder beside its target, under the same name, and takes the target's place only
/// when it is complete.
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
    StagingFolder mFolder;
};

}  // namespace Zelto
