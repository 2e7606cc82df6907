#pragma once

#include "basekit/io/File.h"
#include "datacore/net/TFURLConnection.h"

namespace Zelto {

/// Writes a download into a file. When that fails, the request ends with the file's error.
class XMLReceiver : public ITFURLConnectionDelegate {
public:
    explicit XMLReceiver(const UniversalPath& path) : mFile(path) {}

    /// Fetches `url` into a new temporary file with that extension, which is left for the caller to remove.
    static Error Download(const unistring& url, const unistring& extension, UniversalPath& path);

    void ConnectionWillStart(TFURLConnection* connection) override;
    void ConnectionDidReceiveData(TFURLConnection* connection, const void* data, size_t length) override;
    void ConnectionDidFinishLoading(TFURLConnection* connection) override;
    const Error& GetError() const { return mError; }

private:
    void Check(TFURLConnection* connection, const Error& error);

    File mFile;
    Error mError;
};

}  // namespace Zelto
