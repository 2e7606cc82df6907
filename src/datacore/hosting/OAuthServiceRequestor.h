#pragma once

#include <cstdint>
#include <string>

#include "datacore/hosting/RCNetworkStack.h"
#include "datacore/oauth/OAuthProviderInfo.h"

namespace Zelto {

struct OAuthLoginRequest {
    unistring host;
    int32_t applicationType = 0;
    unistring applicationVersion;
    unistring requestID;
    unistring provider;
    OAuthProviderInfo::AuthType authType{};
};

/// Where the user's browser goes to sign in.
struct OAuthLoginURL {
    unistring url;
};

/// The address of one server's services, and how to reach it: at first encrypted and verified.
class WebServiceRequestor {
public:
    WebServiceRequestor() = default;
    WebServiceRequestor(std::string host, uint16_t port) : mEndpoint{std::move(host), port} {}

    const std::string& GetHost() const { return mEndpoint.host; }
    uint16_t GetPort() const { return mEndpoint.port; }
    void SetSSL(bool encrypt, bool verifyCertificate) {
        mEndpoint.encrypt = encrypt;
        mEndpoint.verifyCertificate = verifyCertificate;
    }

protected:
    RCNetworkStack::Endpoint mEndpoint;
};

/// A server's sign-in services, reached through `RCNetworkStack::Connect`: without a connector each operation is
/// `kCommandUnavailable`.
class OAuthServiceRequestor : public WebServiceRequestor {
public:
    using WebServiceRequestor::WebServiceRequestor;

    Error GetOAuthProviders(OAuthProviderMap& providers) const;
    Error GetOAuthLoginURLAndRequestID(const OAuthLoginRequest& request, OAuthLoginURL& loginURL) const;
    Error GetTFSession(const unistring& requestID, const unistring& identifier, unistring& session) const;
    Error TFIDTokenForSession(const std::string& token, std::string& session) const;
    /// An organization's token for the hosted data source; asked of a requestor without a host.
    Error GetStaticToken(const std::string& organization, std::string& token, std::string& information) const;
};

}  // namespace Zelto
