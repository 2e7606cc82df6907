/*
 * Holds a trimmed URL with the options read for it, and lets a subclass redirect the files that
 * those options name. SetCURLOptions may be called repeatedly: the texts add to one set of
 * options, and nothing here clears the error member, so the answer reflects the kept error and not
 * just the latest text.
 */
#include "datacore/net/TFURLRequest.h"

#include <curl/curl.h>

#include <algorithm>

#include "datacore/net/TFURLParser.h"

namespace Zelto {

TFURLRequest::TFURLRequest(const unistring& url, int timeoutSeconds, bool encode)
    : mURL(encode ? TFURLParser::EncodeURL(url.Trimmed()) : url.Trimmed()), mTimeoutSeconds(timeoutSeconds) {}

bool TFURLRequest::InsertFromURLSupportedProtocol() const {
    constexpr std::u16string_view kSchemes[] = {u"http", u"https", u"httppost", u"httpspost", u"ftp", u"ftps", u"file"};
    return std::ranges::count(kSchemes, TFURLParser(mURL).GetScheme().view()) > 0;
}

TFURLRequest::OptionsResult TFURLRequest::SetCURLOptions(const unistring& text) {
    // The parser stores what this gives back, so an empty answer from MapCURLOptionFile, which is
    // all that the base class gives, must turn into the name itself.
    const auto mapFile = [this](bool written, const std::string& name, std::string* displayName) {
        const std::string path =
            MapCURLOptionFile(written ? kFileWrite : kFileRead, Unicode::Encoding::kUTF8, name, displayName);
        return path.empty() ? name : path;
    };
    mOptionsError.KeepFirst(mOptions.Parse(text.ToUTF8(), mapFile));
    if (mOptionsError) return OptionsResult::kRejected;
    return mOptions.showVersion ? OptionsResult::kShowVersion : OptionsResult::kAccepted;
}

unistring TFURLRequest::GetCurlVersion() { return unistring(curl_version()); }

bool TFURLRequest::DoesNotReturnData() const { return !mOptions.outputFile.empty() || !mOptions.uploadFile.empty(); }

std::string TFURLRequest::MapCURLOptionFile(FileAccess, Unicode::Encoding, const std::string&, std::string*) {
    return {};
}

}  // namespace Zelto
