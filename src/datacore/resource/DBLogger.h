#pragma once

#include <vector>

#include "basekit/text/unistring.h"
#include "datacore/resource/DBResource.h"
#include "datacore/resource/Logger.h"

namespace Zelto {

class DBFileUser;

/// The log of work on a database file. A line holds, separated by tabs: the time, the name of the file, the current
/// item when there is one, an error code and the message.
class DBLogger : public Logger {
public:
    /// A log without a file, for subclasses that watch the entries.
    DBLogger() = default;

    explicit DBLogger(const UniversalPath& path, bool replace = false);
    /// The log that lies beside the database file, under the name that a string table gives.
    DBLogger(const DBFileUser& file, ResourceId logName, bool replace = false);

    /// Names the database file that the lines tell of.
    void SetFileName(const unistring& name) { mFileName = name; }
    /// Names what is being worked on, for the lines that follow.
    void SetCurrentItem(const unistring& item) { mCurrentItem = item; }
    const unistring& GetCurrentItem() const { return mCurrentItem; }

    virtual void Log(const unistring& text) { LogString(text, 0); }
    /// Every line passes through here.
    virtual void LogString(const unistring& text, int code);

    /// Every message of the string tables passes through here, to be expanded and given to LogString.
    virtual void LogMessageEntry(ResourceId message, int code, const std::vector<unistring>& parameters);
    void Log(ResourceId message, int code = 0, const unistring& first = {}) { LogMessageEntry(message, code, {first}); }
    void Log(ResourceId message, int code, const unistring& first, const unistring& second) {
        LogMessageEntry(message, code, {first, second});
    }
    void Log(ResourceId message, int code, const unistring& first, const unistring& second, const unistring& third) {
        LogMessageEntry(message, code, {first, second, third});
    }

private:
    unistring mFileName;
    unistring mCurrentItem;
};

}  // namespace Zelto
