#pragma once

#include <optional>

#include "basekit/text/unistring.h"
#include "support/datacore/LocalPeer.h"

namespace Zelto::Test {

/// A web server whose log has a line "METHOD path" for each request.
///
///     /echo         answers with the request: that line, the headers, an empty line and the body
///     /answer?...   answers as the query says: status, body, its encoding; every other name is a header
///     /files/NAME   answers with a file of its folder
///     /endless      answers with chunks of "x" for as long as it is heard
///     /inflating?bytes=N   answers with N zero bytes, compressed by gzip as the encoding of the content
///     /silence      never answers
///     /gate?...     answers as /answer does once OpenGate was called, and after 30 seconds without it
class HTTPPeer : public LocalPeer {
public:
    /// With a certificate it speaks HTTPS.
    explicit HTTPPeer(std::optional<ServerCertificate> certificate = std::nullopt);

    /// Lets the requests of /gate be answered.
    void OpenGate() const { WriteFile(Folder() / "open", ""); }

    unistring URL(const std::string& path) const { return unistring(mScheme + Address() + path); }

private:
    std::string mScheme;
};

/// Stands in for the token and mail services of both OAuth providers while it lives. It grants `kToken` to a claim
/// that `kServiceAccount` signed with the test authority's account key, and to the three client credentials.
class OAuthPeer : public HTTPPeer {
public:
    static constexpr const char* kServiceAccount = "robot@example.test";
    static constexpr const char* kTenantID = "tenant";
    static constexpr const char* kClientID = "client";
    static constexpr const char* kClientSecret = "s&cret";
    static constexpr const char* kToken = "granted-token";

    explicit OAuthPeer(ServerCertificate certificate = ServerCertificate::kTrusted);
    ~OAuthPeer();

    /// The last message that was sent.
    std::filesystem::path MessageFile() const { return Folder() / "message.eml"; }
    /// While this file exists, the mail services take a second to answer a message that they have kept.
    std::filesystem::path SlowFile() const { return Folder() / "slow"; }
};

}  // namespace Zelto::Test
