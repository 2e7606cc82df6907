#pragma once

#include <cstdint>
#include <string>

#include "basekit/text/unistring.h"
#include "datacore/net/URLOptions.h"

namespace Zelto {

/// A URL with its options, for `TFURLConnection`. The schemes are http, https, ftp, ftps and file, and httppost and
/// httpspost, which send the URL's query as the body of a POST.
class TFURLRequest {
public:
    enum FileAccess : uint32_t { kFileRead = 1, kFileWrite = 2 };
    enum class OptionsResult { kAccepted = 0, kShowVersion = 1, kRejected = 2 };

    static constexpr int kDefaultTimeout = 60;

    /// The request fails when the server is silent for `timeoutSeconds`. `encode` percent-encodes what a URL cannot
    /// hold.
    explicit TFURLRequest(const unistring& url, int timeoutSeconds = kDefaultTimeout, bool encode = true);
    virtual ~TFURLRequest() = default;

    const unistring& GetURL() const { return mURL; }
    int GetTimeout() const { return mTimeoutSeconds; }
    bool InsertFromURLSupportedProtocol() const;

    /// Adds the options of a cURL-style text. After `kRejected`, sending fails with `GetOptionsError`.
    OptionsResult SetCURLOptions(const unistring& text);
    const Error& GetOptionsError() const { return mOptionsError; }
    URLOptions& GetOptions() { return mOptions; }
    const URLOptions& GetOptions() const { return mOptions; }
    static unistring GetCurlVersion();

    /// Whether the answer goes to a file, or the request is an upload.
    bool DoesNotReturnData() const;
    /// Whether the answer must be kept as bytes even where text would do: "--TF-return-container-variable".
    bool ForceContainerDownload() const { return mOptions.returnContainer; }
    /// The name that "--TF-file-name" gives to downloaded bytes; empty without it.
    unistring OverrideFileName() const { return unistring(mOptions.downloadName); }

protected:
    /// Gives the path to use for a file that an option names; an empty answer keeps the name. `displayName`, when it
    /// is not null, holds the name that the server will be told and may be changed.
    virtual std::string MapCURLOptionFile(FileAccess access, Unicode::Encoding encoding, const std::string& name,
                                          std::string* displayName);

private:
    unistring mURL;
    int mTimeoutSeconds;
    URLOptions mOptions;
    Error mOptionsError;
};

}  // namespace Zelto
