#pragma once

// The check of a server's certificate.

#include "basekit/core/Error.h"
#include "basekit/io/Directory.h"

struct x509_store_ctx_st;

namespace Zelto {

class Certificate;
enum class ApplicationType : int32_t;

/// The error for a certificate that was refused: expired, self-signed, or not verified for any other reason.
Error::Code ClassifyRefusedCertificate(const Certificate& certificate);

namespace OpenSSL {

/// The folder of the trusted authorities, which is the same for every kind and version of application.
Directory GetDefaultPemDirectory(ApplicationType application, const unistring& version);

/// For `SSL_CTX_set_cert_verify_callback`. Accepts a chain that leads to a trusted authority and was made out to the
/// host address in the thread's `SSLThreadStorage`, or whose problem is permitted for that address. Leaves the
/// certificate in that record, and tells the record's callback target of a refusal.
int CertVerifyCallback(x509_store_ctx_st* chain, void* unused);

}  // namespace OpenSSL
}  // namespace Zelto
