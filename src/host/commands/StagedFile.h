#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "basekit/core/Error.h"
#include "basekit/io/UniversalPath.h"

namespace Zelto {

class FileHandle;

/// A hidden folder in which new files are made before they take their places beside it. It goes with this object, and
/// is locked while it lives: a folder of this kind that a killed process left, older than this process, is removed by
/// the next one made beside it, with the files that killed creations left there (`StagedDatabaseFile`). A folder whose
/// files take much room on the disk is removed on the thread of `DiskWork`, which holds the lock until it is done, so
/// that the work that gave it up need not wait for the disk.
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
    /// Folders, the deepest first, that go with this one when they are empty by then.
    void RemoveEmptiedWith(std::vector<std::filesystem::path> folders) { mEmptied = std::move(folders); }
    /// The folder is to be removed on the thread of `DiskWork`, however little room its files take.
    void LeaveToRemover() { mLeftToRemover = true; }
    /// Whether the files in `folder`, links not followed, take so much room on the disk that writing or removing them
    /// keeps the disk busy for a while.
    static bool TakesMuchRoom(const std::filesystem::path& folder);
    /// Unlocks the folder and leaves it, for the removal of a staging folder that holds it.
    void LetGo();
    /// Removes what killed processes left beside `target`: their staging folders, and the files of their creations
    /// (`StagedDatabaseFile::RemoveLeftovers`). Every staging beside a target does it first; so does a creation that
    /// makes its file beside it without a folder.
    static void RemoveLeftoversBeside(const UniversalPath& target);

private:
    static void RemoveLeftoversIn(const std::filesystem::path& parent);

    std::filesystem::path mFolder;
    std::vector<std::filesystem::path> mEmptied;
    bool mLeftToRemover = false;
    int mLock = -1;  ///< The folder, open and locked.
};

/// A file that is written in a staging folder beside its target, under the same name, and takes the target's place only
/// when it is complete.
class StagedFile {
public:
    /// What a staging does with a target that exists.
    enum class Target {
        kChecked,  ///< It must not be in use as the staging begins.
        /// It stays locked until it is replaced or the staged file is dropped, as an open database is, so that no other
        /// process changes it while its successor is made.
        kLocked,
    };

    StagedFile();
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;
    ~StagedFile();

    /// kFileInUse, saying who, when another process, or this one, keeps the target open through a wait of `wait`, by
    /// default that of a writer, and kCannotCreateFile (kDiskFull on a full disk) when it cannot be replaced;
    /// kFileReadOnly first when CheckReplaceable fails, and with kLocked when the target has more than one name.
    Error Begin(const UniversalPath& target, Target existing = Target::kChecked,
                std::optional<std::chrono::milliseconds> wait = std::nullopt);
    /// kFileReadOnly, naming the file, when the file exists and its user may not write it or its folder, so that a
    /// change of it is refused before any work.
    static Error CheckReplaceable(const UniversalPath& target);
    UniversalPath GetPath() const;
    /// Bars the file to whomever `permissions` (bits of chmod) bar, whatever the file that it replaces allowed, as for
    /// a copy of what not everybody may read.
    void LimitPermissions(uint32_t permissions) { mPermissions = permissions; }
    /// Puts the file on the disk, gives it the target's name and puts that name on the disk too. The file keeps the
    /// permissions of the one that it replaces, within those of LimitPermissions. A database that was made here is
    /// closed by then; a log that its closing could not bring into it goes in first, and when it cannot (kDiskFull),
    /// the target stays as it was.
    Error Commit();
    /// Adds the files that the work wrote beside the staged file, the logs of a database changed here, to the ends of
    /// the files of their names beside the target, which are made where there are none. Whether or not the staged file
    /// takes the target's place, its logs are what the work left to read.
    void KeepFilesBeside() const;

private:
    std::filesystem::path mTarget;
    std::unique_ptr<FileHandle> mTargetLock;
    StagingFolder mFolder;
    uint32_t mPermissions = static_cast<uint32_t>(std::filesystem::perms::all);
};

}  // namespace Zelto
