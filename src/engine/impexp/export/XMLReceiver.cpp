#include "engine/impexp/export/XMLReceiver.h"

#include "datacore/net/TFURLRequest.h"
#include "engine/impexp/export/ExportOutput.h"

namespace Zelto {

Error XMLReceiver::DownloadTo(const unistring& url, const UniversalPath& path, bool verifyCertificates) {
    Error error;
    {
        XMLReceiver receiver(path, url);
        error = TFURLConnection::SendSynchronousRequest(TFURLRequest(url), receiver, verifyCertificates);
        error.KeepFirst(receiver.GetError());
    }
    // What came of an answer that failed, past its bound or not, takes no room.
    if (error) static_cast<void>(File(path).Delete());
    return error;
}

void XMLReceiver::ConnectionWillStart(TFURLConnection* connection) { Check(connection, DoCreateFile(mFile, true)); }

void XMLReceiver::ConnectionDidReceiveData(TFURLConnection* connection, const void* data, size_t length) {
    Check(connection, TFURLConnection::CheckAnswerStatus(connection->GetStatusCode(), mURL));
    if (!mError) Check(connection, mFile.BufferedWrite(data, length));
}

// An answer without a body has its status checked here.
void XMLReceiver::ConnectionDidFinishLoading(TFURLConnection* connection) {
    Check(connection, TFURLConnection::CheckAnswerStatus(connection->GetStatusCode(), mURL));
    Check(connection, mFile.Close());
}

void XMLReceiver::Check(TFURLConnection* connection, const Error& error) {
    mError.KeepFirst(error);
    if (error && connection) connection->Cancel(error);
}

}  // namespace Zelto
