#pragma once

#include <string>

#include "basekit/core/ByteBuffer.h"
#include "basekit/core/QuadChar.h"
#include "datacore/net/TFURLConnection.h"

namespace Zelto {

/// Collects an answer in memory, with what its headers say about it.
class URLDataReceiver : public ITFURLConnectionDelegate {
public:
    explicit URLDataReceiver(const unistring& url = {}) : mURL(url) {}

    void ConnectionWillStart(TFURLConnection* connection) override;
    void ConnectionDidReceiveData(TFURLConnection* connection, const void* data, size_t length) override;
    void ConnectionDidFinishLoading(TFURLConnection* connection) override;

    /// After a failure, what had arrived.
    const ByteBuffer& GetBytes() const { return mBytes; }
    bool IsComplete() const { return mComplete; }
    long GetStatusCode() const { return mStatusCode; }
    /// The name that the server suggests, else the last piece of the URL, without any folder. May be empty.
    unistring GetFileName() const;

protected:
    /// The whole "Content-Type" header.
    const std::string& GetMediaType() const { return mMediaType; }
    /// The value of a parameter, such as `charset`, of a header; empty when it is absent.
    static std::string GetParameter(const std::string& header, const char* name);

private:
    void ReadHeaders(const TFURLConnection& connection);

    unistring mURL;
    ByteBuffer mBytes;
    std::string mMediaType;
    std::string mDisposition;
    long mStatusCode = 0;
    bool mComplete = false;
};

}  // namespace Zelto
