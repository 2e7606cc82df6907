#pragma once

#include <cstdint>
#include <string>

#include "basekit/core/Error.h"
#include "datacore/oauth/OAuthProviderInfo.h"

namespace Zelto {

/// Where the providers' services are. "{}" stands for the tenant or the mailbox.
struct OAuthEndpoints {
    /// Also the audience of the JWT.
    std::string googleToken = "https://www.googleapis.com/oauth2/v4/token";
    std::string googleScope = "https://www.googleapis.com/auth/gmail.send";
    std::string googleMail = "https://gmail.googleapis.com/gmail/v1/users/{}/messages/send";
    std::string microsoftToken = "https://login.microsoftonline.com/{}/oauth2/v2.0/token";
    std::string microsoftScope = "https://graph.microsoft.com/.default";
    std::string microsoftMail = "https://graph.microsoft.com/v1.0/users/{}/sendMail";

    /// The process-wide setting. Thread-safe.
    static OAuthEndpoints Get();
    static void Set(const OAuthEndpoints& endpoints);
};

/// Gets access tokens for service accounts and sends mail with them, always checking certificates. Texts are UTF-8.
/// An error carries the provider's reason and no secret.
class OAuthEntServiceRequestor {
public:
    enum class Algorithm { kRS256 = 4 };

    /// Makes and signs the claim that `issuer` may act for `subject`. Fails with `kOAuthKeyInvalid`.
    static Error GetJWT(Algorithm algorithm, const std::string& type, const std::string& issuer,
                        const std::string& subject, const std::string& audience, int32_t lifetimeSeconds,
                        const std::string& scope, const std::string& privateKeyPEM, std::string& jwt);

    /// Exchanges a JWT with Google. Fails with `kOAuthTokenFailed`, leaving the outputs alone.
    static Error GetOAuthAccessToken(const std::string& jwt, std::string& token, int32_t& expiresInSeconds);
    /// The same for client credentials with Microsoft.
    static Error GetOAuthAccessToken(const std::string& tenantID, const std::string& clientID,
                                     const std::string& clientSecret, std::string& token, int32_t& expiresInSeconds);

    /// Sends a whole message in Base64, URL-safe for Google. Fails with `kOAuthSendFailed`. A stop that comes once the
    /// message is sent whole waits `answerAfterStopMilliseconds` for the service's answer, so that a mail that it took
    /// is not told as cancelled; one before that ends the exchange at once.
    static Error SendMail(OAuthProviderInfo::ProviderID provider, const std::string& token, const std::string& mailbox,
                          const std::string& messageBase64, long answerAfterStopMilliseconds);
};

}  // namespace Zelto
