#pragma once

#include <cstdint>

#include "basekit/io/File.h"
#include "datacore/net/DocumentBound.h"
#include "datacore/net/TFURLConnection.h"

namespace Zelto {

/// Writes a download into a file, which holds at most the thread's `DocumentBound` of it: a longer one fails the
/// request with `kURLAnswerTooLarge`, whose text names the bound. An answer that is no success, whatever its body,
/// fails it as `TFURLConnection::CheckAnswerStatus` says, before a byte of it is written. When writing fails, the
/// request ends with the file's error.
class XMLReceiver : public ITFURLConnectionDelegate {
public:
    XMLReceiver(const UniversalPath& path, const unistring& url) : mFile(path), mURL(url) {}

    /// Fetches `url` into `path`, which is removed after a failure.
    static Error DownloadTo(const unistring& url, const UniversalPath& path, bool verifyCertificates = true);

    void ConnectionWillStart(TFURLConnection* connection) override;
    void ConnectionDidReceiveData(TFURLConnection* connection, const void* data, size_t length) override;
    void ConnectionDidFinishLoading(TFURLConnection* connection) override;
    uint64_t GetMaxBytes() const override { return DocumentBound::Get(); }
    const Error& GetError() const { return mError; }

private:
    void Check(TFURLConnection* connection, const Error& error);

    File mFile;
    unistring mURL;
    Error mError;
};

}  // namespace Zelto
