#pragma once

#include "datacore/net/URLDataReceiver.h"

namespace Zelto {

class DBBinaryData;

/// Supplies the value that a download is stored in.
class IDBBinaryDataReceiverDataProvider {
public:
    virtual ~IDBBinaryDataReceiverDataProvider() = default;
    /// Hands out an empty value, or leaves `*data` null to refuse the download.
    virtual void RequestDBBinaryData(DBBinaryData** data) = 0;
};

/// Takes an answer as a container value with one stream. The provider is asked only once a whole answer
/// has arrived, so a failed download never replaces a value.
class DBBinaryDataReceiver : public URLDataReceiver {
public:
    DBBinaryDataReceiver(const unistring& url, IDBBinaryDataReceiverDataProvider& provider)
        : URLDataReceiver(url), mProvider(provider) {}

    void ConnectionDidFinishLoading(TFURLConnection* connection) override;

    /// The type of the stream: by the declared media type, else by the file name, else `kType_FILE`.
    QuadChar GetContentType() const;

private:
    IDBBinaryDataReceiverDataProvider& mProvider;
    DBBinaryData* mData = nullptr;
};

}  // namespace Zelto
