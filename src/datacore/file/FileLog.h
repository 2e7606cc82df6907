#pragma once

#include "basekit/core/Error.h"
#include "basekit/io/UniversalPath.h"

#include <string>

namespace Zelto {

class FileHandle;

/// Which log an open database file is read with: the one that the file marks (LogMark), through the name beside it,
/// whatever name the file was reached by, or else the one beside its own name; and whether that log may be read with
/// it at all. Found anew at each opening, from what lies on the disk then.
class FileLog {
public:
    enum class Kind {
        /// Read through GetName(), with the log beside that name where one lies there.
        kRead,
        /// The log beside GetName() holds nothing of the file's: the file is read alone there, and a writer removes it.
        kPassOver,
        /// The log that the file marks, GetLog(), lies nowhere to be seen, with the commits that it holds.
        kLost,
        /// The log that the file marks, GetLog(), which holds commits, lies where the file is not: the file was moved
        /// away from it, and belongs back at GetHome().
        kElsewhere,
        /// The log beside the file, GetLog(), was written on another state of it, as when a backup took its place.
        kOther,
    };

    /// Finds the log of the open file at `path`. A reader of a file of several names also looks beside its other names
    /// in the same folder. kFileDamaged, about `path`, where the file's marks are no ordinary table.
    static Error Find(const UniversalPath& path, const FileHandle& handle, bool readOnly, FileLog& found);

    Kind GetKind() const { return mKind; }
    /// The name through which the file is read.
    const UniversalPath& GetName() const { return mName; }
    /// The log that the file marks, or empty.
    const std::string& GetMarked() const { return mMarked; }
    /// The log that is not read: that of kLost, kElsewhere and kOther.
    const std::string& GetLog() const { return mLog; }
    /// Where the file belongs beside its log, for kElsewhere.
    UniversalPath GetHome() const;
    /// For a kind that keeps the file from being opened, kLost, kElsewhere or kOther: kCannotOpenFile about `path`,
    /// saying where the log lies and what to do. None for the others.
    Error GetRefusal(const UniversalPath& path) const;

private:
    Kind mKind = Kind::kRead;
    UniversalPath mName;
    std::string mMarked;
    std::string mLog;
};

}  // namespace Zelto
