#pragma once

#include "basekit/crypto/Certificate.h"
#include "basekit/text/unistring.h"
#include "basekit/thread/Thread.h"

namespace Zelto {

/// Whoever wants to hear that the check of a server's certificate failed.
class TFCertVerifyCallBackInfo {
public:
    virtual ~TFCertVerifyCallBackInfo() = default;
    /// `code` is the number of one of the certificate errors.
    virtual void SetCertVerifyError(int code) = 0;
    /// Whether the list of permitted hosts must be ignored.
    virtual bool BlockTFDefaultCertificate() const { return false; }
};

/// What a thread and the certificate check of its connections tell each other.
struct SSLThreadStorage : Thread::Storage {
    static SSLThreadStorage& Get() { return Thread::GetThreadStorage<SSLThreadStorage>(); }

    void SetHostAddress(const unistring& address) { hostAddress = address; }

    /// "host" or "host:port": the server that is expected, and its key in the list of permitted hosts.
    unistring hostAddress;
    unistring proxyAddress;
    bool followsRedirects = false;
    /// Not owned.
    TFCertVerifyCallBackInfo* callbackTarget = nullptr;
    /// What the server of the thread's latest connection presented, accepted or not.
    Certificate certificate;
};

}  // namespace Zelto
