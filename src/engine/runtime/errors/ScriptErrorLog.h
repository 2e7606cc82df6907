#pragma once

#include "basekit/core/RefCountedObj.h"
#include "basekit/io/UniversalPath.h"
#include "basekit/text/unistring.h"

#include <cstdint>
#include <map>
#include <memory>

namespace Zelto {

class DBCalcFormula;
class DBFileUser;
class Logger;

/// The file to which a runtime writes script errors, and the database files that have asked for that. Where it lies
/// depends on the kind of application. A line that cannot be written is lost without notice.
class ScriptErrorLog {
public:
    struct PerFileLogStatus {
        /// Its result ends each line. May be null.
        RefCountedObjPtr<DBCalcFormula> calculation;
    };

    ScriptErrorLog();
    ~ScriptErrorLog();

    /// Whether this kind of application keeps such a log.
    static bool IsAvailable();
    /// Makes the folder. `header` is empty for a log without one.
    static void PrepareStepErrorLogFile(UniversalPath& path, unistring& header);
    /// The size at which a server's log is rolled over.
    void SetServerSizeLimit(int64_t megabytes) { mServerMegabytes = megabytes; }

    void Enable(const DBFileUser& file, RefCountedObjPtr<DBCalcFormula> calculation);
    /// The log is closed with the last file.
    void Disable(const DBFileUser& file);
    /// Null unless it is enabled.
    const PerFileLogStatus* GetStatus(const DBFileUser& file) const;

    /// `columns` follow the time stamp, each after a tab.
    void Write(const unistring& columns);

private:
    void CheckLogRollover();

    /// By the id of the file user.
    std::map<uint32_t, PerFileLogStatus> mFiles;
    int64_t mServerMegabytes = 1;
    UniversalPath mPath;
    std::unique_ptr<Logger> mWriter;
};

}  // namespace Zelto
