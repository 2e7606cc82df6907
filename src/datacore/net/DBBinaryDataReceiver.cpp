/*
 * Stores a finished download as the single stream of a container value; each failure found here
 * cancels the connection with its own error.
 */
#include "datacore/net/DBBinaryDataReceiver.h"

#include "datacore/library/DBBinaryData.h"

namespace Zelto {

void DBBinaryDataReceiver::ConnectionDidFinishLoading(TFURLConnection* connection) {
    URLDataReceiver::ConnectionDidFinishLoading(connection);
    if (connection->WereCredentialsRefused()) return;
    if (GetBytes().empty()) return connection->Cancel(Error::kDataMissing);

    if (!mData) mProvider.RequestDBBinaryData(&mData);
    if (!mData) return connection->Cancel(Error::kFieldNotModifiable);
    // A value kept from an earlier answer is reused, so its old streams go first.
    mData->RemoveAll();
    if (Error error = mData->InsertStream(GetContentType(), GetBytes())) connection->Cancel(error);
}

QuadChar DBBinaryDataReceiver::GetContentType() const {
    const auto isShown = [](QuadChar type) {
        return type.IsImageType() || type.IsAudioType() || type.IsVideoType() || type == QuadChar::kType_PDF;
    };
    // A media type that is not shown falls through to the name: "text/plain" with "a.pdf" gives
    // PDF.
    for (QuadChar type :
         {QuadChar::GetTypeFromMIMEType(GetMediaType()), QuadChar::GetTypeFromFileExtension(GetFileName())}) {
        if (isShown(type)) return type;
    }
    return QuadChar::kType_FILE;
}

}  // namespace Zelto
