#include "datacore/net/URLDataReceiver.h"

#include <algorithm>
#include <bit>

#include "basekit/io/UniversalPath.h"
#include "datacore/net/TFURLParser.h"

namespace Zelto {

void URLDataReceiver::ConnectionWillStart(TFURLConnection* connection) {
    mBytes.clear();
    mComplete = false;
    ReadHeaders(*connection);
}

void URLDataReceiver::ConnectionDidReceiveData(TFURLConnection* connection, const void* data, size_t length) {
    if (mBytes.empty()) ReadHeaders(*connection);
    // The string's own doubling could take the buffer to twice the bound, and a last step just short of it would
    // copy it whole once more; powers of two end at the bound when it is one.
    if (const uint64_t needed = mBytes.size() + length; needed > mBytes.capacity()) {
        const uint64_t doubled = std::bit_ceil(std::max(needed, 2 * uint64_t{mBytes.capacity()}));
        const uint64_t room = std::max(needed, std::min(doubled, mMaxBytes));
        if (Error error = mBytes.GrowTo(static_cast<size_t>(room))) return connection->Cancel(error);
    }
    if (Error error = mBytes.Append(data, length)) connection->Cancel(error);
}

void URLDataReceiver::ConnectionDidFinishLoading(TFURLConnection* connection) {
    ReadHeaders(*connection);
    mComplete = true;
}

void URLDataReceiver::ReadHeaders(const TFURLConnection& connection) {
    mStatusCode = connection.GetStatusCode();
    mMediaType = connection.GetHeader("Content-Type");
    mDisposition = connection.GetHeader("Content-Disposition");
}

unistring URLDataReceiver::GetFileName() const {
    // The starred form is charset'language'name.
    const std::string encoded = GetParameter(mDisposition, "filename*");
    unistring name(TFURLParser::PercentDecode(encoded.substr(encoded.rfind('\'') + 1)));
    if (name.empty()) name = unistring(GetParameter(mDisposition, "filename"));
    if (name.empty()) name = TFURLParser(mURL).GetFileName();

    // A line break would make a list of paths of it.
    name.erase(0, name.find_last_of(u"/\\\r\n") + 1);
    return UniversalPath::PlatformCheckName(name) ? name : unistring();
}

std::string URLDataReceiver::GetParameter(const std::string& header, const char* name) {
    const unistring wanted(name);
    unistring key, value;
    bool inValue = false, quoted = false;
    for (char16_t unit : unistring(header + ';')) {
        if (unit == u'"') {
            quoted = !quoted;
        } else if (unit == u';' && !quoted) {
            if (key.Trim().CaseInsensitiveEqual(wanted)) return value.Trim().ToUTF8();
            key = value = {};
            inValue = false;
        } else if (unit == u'=' && !inValue) {
            inValue = true;
        } else {
            (inValue ? value : key) += unit;
        }
    }
    return {};
}

}  // namespace Zelto
