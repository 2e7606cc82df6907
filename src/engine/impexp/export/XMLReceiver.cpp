#include "engine/impexp/export/XMLReceiver.h"

#include "datacore/net/TFURLRequest.h"
#include "engine/impexp/export/ExportOutput.h"

namespace Zelto {

Error XMLReceiver::Download(const unistring& url, const unistring& extension, UniversalPath& path) {
    path = File::Temporary(extension).GetPath();
    if (url.empty() || !path.IsValid()) return Error::kFileNotFound;
    XMLReceiver receiver(path);
    const Error error = TFURLConnection::SendSynchronousRequest(TFURLRequest(url), receiver);
    return error ? error : receiver.GetError();
}

void XMLReceiver::ConnectionWillStart(TFURLConnection* connection) { Check(connection, DoCreateFile(mFile, true)); }

void XMLReceiver::ConnectionDidReceiveData(TFURLConnection* connection, const void* data, size_t length) {
    Check(connection, mFile.BufferedWrite(data, length));
}

void XMLReceiver::ConnectionDidFinishLoading(TFURLConnection* connection) { Check(connection, mFile.Close()); }

void XMLReceiver::Check(TFURLConnection* connection, const Error& error) {
    mError.KeepFirst(error);
    if (error && connection) connection->Cancel(error);
}

}  // namespace Zelto
