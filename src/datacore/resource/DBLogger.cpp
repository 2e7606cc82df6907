/*
 * Builds the tab-separated lines of a database log and hands them to the Logger base, which stamps
 * and writes them. Messages given by a string-table id are expanded first, then take the same
 * route as plain text.
 */
#include "datacore/resource/DBLogger.h"

#include "basekit/io/File.h"
#include "basekit/io/UniversalPath.h"
#include "datacore/file/DBFileUser.h"

namespace Zelto {
namespace {

UniversalPath PathBeside(const DBFileUser& file, const unistring& name) {
    UniversalPath path = file.GetPath();
    // An empty path stays empty, and the logger then drops its lines.
    if (!path.IsEmpty()) path.SetName(name);
    return path;
}

}  // namespace

DBLogger::DBLogger(const DBFileUser& file, ResourceId logName, bool replace)
    : Logger(PathBeside(file, Localized(logName)), replace), mFileName(file.GetPath().GetName()) {
    // What it tells of the file is for those who may read the file.
    LimitPermissions(File::GetPermissionsOf(file.GetPath()));
}

DBLogger::DBLogger(const UniversalPath& path, bool replace) : Logger(path, replace) {}

void DBLogger::LogString(const unistring& text, int code) {
    // The leading tab ends the time stamp's column, since WriteLine puts the text directly behind
    // the stamp.
    unistring line = u'\t' + mFileName;
    if (!mCurrentItem.empty()) line += u'\t' + mCurrentItem;
    WriteLine(line + u'\t' + unistring::NumToString(code) + u'\t' + text);
}

void DBLogger::LogMessageEntry(ResourceId message, int code, const std::vector<unistring>& parameters) {
    LogString(FormatLocalized(message, parameters), code);
}

}  // namespace Zelto
