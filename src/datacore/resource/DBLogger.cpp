#include "datacore/resource/DBLogger.h"

namespace Zelto {

DBLogger::DBLogger(const UniversalPath& path, bool replace) : Logger(path, replace) {}

void DBLogger::LogString(const unistring& text, int code) {
    unistring line = u'\t' + mFileName;
    if (!mCurrentItem.empty()) line += u'\t' + mCurrentItem;
    WriteLine(line + u'\t' + unistring::NumToString(code) + u'\t' + text);
}

void DBLogger::LogMessageEntry(ResourceId message, int code, const std::vector<unistring>& parameters) {
    LogString(FormatLocalized(message, parameters), code);
}

}  // namespace Zelto
