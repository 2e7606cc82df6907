#pragma once

#include <cstdint>
#include <string>

#include "basekit/core/ByteBuffer.h"
#include "basekit/core/QuadChar.h"
#include "datacore/net/TFURLConnection.h"

namespace Zelto {

/// Collects an answer in memory, with what its headers say about it.
class URLDataReceiver : public ITFURLConnectionDelegate {
public:
    /// What an answer in memory may hold unless the receiver is given less.
    static constexpr uint64_t kMaxAnswerBytes = uint64_t{256} << 20;

    explicit URLDataReceiver(const unistring& url = {}, uint64_t maxBytes = kMaxAnswerBytes)
        : mURL(url), mMaxBytes(maxBytes) {}

    void ConnectionWillStart(TFURLConnection* connection) override;
    void ConnectionDidReceiveData(TFURLConnection* connection, const void* data, size_t length) override;
    void ConnectionDidFinishLoading(TFURLConnection* connection) override;
    uint64_t GetMaxBytes() const override { return mMaxBytes; }

    /// After a failure, what had arrived.
    const ByteBuffer& GetBytes() const { return mBytes; }
    /// The bytes, which the receiver holds no more.
    std::string TakeBytes() { return mBytes.Release(); }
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
    uint64_t mMaxBytes;
    ByteBuffer mBytes;
    std::string mMediaType;
    std::string mDisposition;
    long mStatusCode = 0;
    bool mComplete = false;
};

}  // namespace Zelto
