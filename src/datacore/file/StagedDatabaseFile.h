#pragma once

#include "basekit/core/Error.h"
#include "basekit/io/UniversalPath.h"

namespace Zelto {

/// A new database file that is made under a hidden name beside its target, and takes the target's name only once it is
/// complete and on the disk, so that an interrupted creation leaves no file under that name. The target is never
/// replaced. What a killed creation left under the hidden name is removed by the next one of the same name, or by the
/// next that `RemoveLeftovers` cleans beside.
class StagedDatabaseFile {
public:
    StagedDatabaseFile() = default;
    StagedDatabaseFile(const StagedDatabaseFile&) = delete;
    StagedDatabaseFile& operator=(const StagedDatabaseFile&) = delete;
    /// Removes the file unless it was published.
    ~StagedDatabaseFile();

    /// What CheckTarget answers, and kFileInUse while another creation of it is under way.
    Error Begin(const UniversalPath& target);
    /// kCannotCreateFile when the target exists or cannot be looked at, and kInvalidFileName, saying so, when its name
    /// leaves no room for the hidden names that its creation takes beside it; so that a command may refuse it before
    /// any work.
    static Error CheckTarget(const UniversalPath& target);
    /// Where the file is made.
    const UniversalPath& GetPath() const { return mStaging; }
    /// Puts the closed file on the disk, gives it the target's name and puts that name on the disk too. A log that the
    /// closing could not fold into the file goes in first; kDiskFull when the disk cannot take it.
    Error Publish();
    /// Removes the files that creations killed in `folder` left under their hidden names, with their logs: those of
    /// this process's user, older than this process and held by no creation.
    static void RemoveLeftovers(const UniversalPath& folder);

private:
    UniversalPath mTarget;
    UniversalPath mStaging;
};

}  // namespace Zelto
