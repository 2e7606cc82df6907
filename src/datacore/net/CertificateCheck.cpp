/*
 * Decides whether a TLS connection accepts the server's certificate. The callback takes the
 * expected host from the thread's record, tries the normal check, and on failure classifies the
 * problem and looks for a permitted exception.
 */
#include "datacore/net/CertificateCheck.h"

#include <openssl/x509.h>

#include <ctime>

#include "basekit/crypto/TFCertificateStore.h"
#include "datacore/net/DBPermittedListManager.h"
#include "datacore/net/SSLThreadStorage.h"

namespace Zelto {
namespace {

// Strips port and brackets: "[::1]:443" becomes "::1". An address that ends in a bracket has no
// port to cut.
std::string HostOf(const unistring& address) {
    const bool hasPort = !address.ends_with(u']');
    unistring host = hasPort ? address.substr(0, address.rfind(u':')) : address;
    host.DeleteChar(u'[');
    host.DeleteChar(u']');
    return host.ToUTF8();
}

}  // namespace

Error::Code ClassifyRefusedCertificate(const Certificate& certificate) {
    if (!certificate.IsValid()) return Error::kCertificateNotVerified;
    // Expiry is tested first, so an expired self-signed certificate counts as expired.
    if (certificate.GetNotAfter() < std::time(nullptr)) return Error::kCertificateExpired;
    if (certificate.GetSubject() == certificate.GetIssuer()) return Error::kCertificateSelfSigned;
    return Error::kCertificateNotVerified;
}

Directory OpenSSL::GetDefaultPemDirectory(ApplicationType, const unistring&) {
    return TFCertificateStore::GetDirectory();
}

int OpenSSL::CertVerifyCallback(X509_STORE_CTX* chain, void*) {
    SSLThreadStorage& record = SSLThreadStorage::Get();
    // Recorded before the check, so a refused certificate can be examined too.
    record.certificate = Certificate(X509_STORE_CTX_get0_cert(chain));
    if (X509_verify_cert(chain) == 1 && record.certificate.MatchesHost(HostOf(record.hostAddress))) return 1;

    const Error problem = ClassifyRefusedCertificate(record.certificate);
    TFCertVerifyCallBackInfo* target = record.callbackTarget;
    const bool allowsExceptions = !target || !target->BlockTFDefaultCertificate();
    if (allowsExceptions && DBPermittedListManager::TheManager().IsPermitted(record.hostAddress, problem)) {
        // Clears the error that the failed check left in the chain.
        X509_STORE_CTX_set_error(chain, X509_V_OK);
        return 1;
    }
    // A good chain for another host has set no error yet.
    if (X509_STORE_CTX_get_error(chain) == X509_V_OK) X509_STORE_CTX_set_error(chain, X509_V_ERR_HOSTNAME_MISMATCH);
    if (target) target->SetCertVerifyError(problem.GetNumber());
    return 0;
}

}  // namespace Zelto
