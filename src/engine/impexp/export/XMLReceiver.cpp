#include "engine/impexp/export/XMLReceiver.h"

#include <utility>

#include "datacore/net/TFURLRequest.h"
#include "datacore/net/URLDataReceiver.h"
#include "engine/impexp/export/ExportOutput.h"

namespace Zelto {
namespace {

thread_local uint64_t tMaxAnswerBytes = URLDataReceiver::kMaxAnswerBytes;

}  // namespace

uint64_t XMLReceiver::GetMaxAnswerBytes() { return tMaxAnswerBytes; }

XMLReceiver::Limit::Limit(uint64_t bytes) : mOuter(std::exchange(tMaxAnswerBytes, bytes)) {}

XMLReceiver::Limit::~Limit() { tMaxAnswerBytes = mOuter; }

Error XMLReceiver::Download(const unistring& url, const unistring& extension, UniversalPath& path) {
    path = File::Temporary(extension).GetPath();
    if (url.empty() || !path.IsValid()) {
        path = {};
        return Error::kFileNotFound;
    }
    Error error = DownloadTo(url, path);
    if (error) path = {};
    return error;
}

Error XMLReceiver::DownloadTo(const unistring& url, const UniversalPath& path, bool verifyCertificates) {
    Error error;
    {
        XMLReceiver receiver(path);
        error = TFURLConnection::SendSynchronousRequest(TFURLRequest(url), receiver, verifyCertificates);
        error.KeepFirst(receiver.GetError());
    }
    // What came of an answer that failed, past its bound or not, takes no room.
    if (error) static_cast<void>(File(path).Delete());
    return error;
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
