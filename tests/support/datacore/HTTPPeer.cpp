/*
 * Starts the web server script with or without a certificate, and points the process's OAuth
 * endpoints at such a server while an OAuthPeer lives.
 */
#include "support/datacore/HTTPPeer.h"

#include "datacore/oauth/OAuthEntServiceRequestor.h"

namespace Zelto::Test {
namespace {

std::vector<std::string> Arguments(std::optional<ServerCertificate> certificate) {
    // A single empty argument stands for plain HTTP.
    if (!certificate) return {""};
    return {TestAuthority::AccountKeyFile(), TestAuthority::CertificateFile(*certificate)};
}

}  // namespace

HTTPPeer::HTTPPeer(std::optional<ServerCertificate> certificate)
    : LocalPeer("tests/support/datacore/peers/http_peer.py", Arguments(certificate)),
      mScheme(certificate ? "https://" : "http://") {}

// The base has started the server by now, so its port is known and can go into the endpoints.
OAuthPeer::OAuthPeer(ServerCertificate certificate) : HTTPPeer(certificate) {
    const std::string root = URL("/").ToUTF8();
    OAuthEndpoints::Set({.googleToken = root + "token/google",
                         .googleScope = "mail",
                         .googleMail = root + "mail/google/{}",
                         .microsoftToken = root + "token/{}",
                         .microsoftScope = "mail",
                         .microsoftMail = root + "mail/microsoft/{}"});
}

// Runs before the base stops the server, so the endpoints are reset while it still answers.
OAuthPeer::~OAuthPeer() { OAuthEndpoints::Set({}); }

}  // namespace Zelto::Test
