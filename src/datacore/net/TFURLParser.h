#pragma once

#include <string>
#include <string_view>

#include "basekit/text/unistring.h"

namespace Zelto {

/// The pieces of a URL, as they are written. Any text will do: "host:port" needs no scheme, and a path that begins
/// with a slash has no host.
class TFURLParser {
public:
    explicit TFURLParser(const unistring& url);

    /// In lower case.
    const unistring& GetScheme() const { return mScheme; }
    /// An IPv6 address keeps its brackets.
    const unistring& GetHost() const { return mHost; }
    /// Empty when the URL names none.
    const unistring& GetPort() const { return mPort; }
    const unistring& GetPath() const { return mPath; }
    const unistring& GetQuery() const { return mQuery; }
    /// "host", or "host:port" when the URL names a port.
    unistring GetHostAddress() const { return mPort.empty() ? mHost : mHost + u':' + mPort; }
    /// The last piece of the path, decoded.
    unistring GetFileName() const;

    /// Percent-encodes every byte but letters, digits, "-._~" and those in `keep`.
    static std::string PercentEncode(std::string_view bytes, std::string_view keep = {});
    static std::string PercentDecode(std::string_view text);
    /// Percent-encodes what a URL cannot hold after its host; what is encoded already stays.
    static unistring EncodeURL(const unistring& url);

private:
    unistring mScheme;
    unistring mHost;
    unistring mPort;
    unistring mPath;
    unistring mQuery;
};

}  // namespace Zelto
