#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <string>

#include "basekit/core/Error.h"
#include "basekit/io/File.h"
#include "basekit/text/unistring.h"

namespace Zelto {

class FileOStream;
class UniversalPath;

/// Appends lines to a UTF-8 text file, which is opened by the first line. A line that cannot be written is lost
/// without notice: logging never fails the work that it tells of. A symbolic link at the file's name is not followed,
/// and the lines are lost rather than written where it points. Lines may come from several threads.
class Logger {
public:
    /// A logger without a file, which drops its lines.
    Logger();
    /// With `replace`, the first line drops what the file held before.
    explicit Logger(const UniversalPath& path, bool replace = false);
    virtual ~Logger();

    /// The line that opens a new or empty file.
    void SetHeader(const unistring& header) { mHeader = header; }
    /// Whether lines start with the local date and time. On at first.
    void SetTimeStamps(bool on) { mTimeStamps = on; }
    /// Whether each line reaches the file at once. Off at first.
    void SetFlushEachLine(bool on) { mFlushEachLine = on; }
    /// Keeps from the file every permission bit (of 0777) beyond `permissions` from its first byte: a new file is made
    /// without them, and one that is there loses them when it is opened. All of them at first, which leaves the file
    /// to the process's umask.
    void LimitPermissions(uint32_t permissions) { mPermissions = permissions; }

    /// Writes `text` right after the time stamp, with blanks for its line breaks and its other control characters
    /// but the tab shown as escapes.
    void WriteLine(const unistring& text);

    /// Opens the file ahead of the first line, to learn whether that is possible.
    Error Open();
    bool IsOpen() const;
    void Flush();
    /// The next line opens the file again.
    void Close();

    /// The stream of the file, for one thread at a time. It has failed while the file is not open.
    std::ostream& GetOStream();

private:
    bool OpenLocked();
    bool PrepareFileLocked() const;

    std::string mPath;
    std::unique_ptr<FileOStream> mStream;
    mutable std::mutex mMutex;
    unistring mHeader;
    bool mReplace = false;
    bool mTimeStamps = true;
    bool mFlushEachLine = false;
    uint32_t mPermissions = File::kAllPermissions;
};

}  // namespace Zelto
