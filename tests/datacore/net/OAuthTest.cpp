/*
 * Exercises the OAuth requests against test peers: signing a JWT, exchanging it or a client secret
 * for an access token, and sending mail. A peer has to exist before the requestor is used, and
 * MakeJWT reads the endpoints afresh at each call rather than keeping a copy. Failures are judged
 * both by their code and by the text that ErrorString yields.
 */
#include <gmock/gmock.h>

#include "basekit/core/ErrorString.h"
#include "datacore/oauth/OAuthEntServiceRequestor.h"
#include "support/datacore/HTTPPeer.h"

namespace Zelto::Test {
namespace {

using Requestor = OAuthEntServiceRequestor;

Error MakeJWT(const std::string& key, std::string& jwt) {
    const OAuthEndpoints endpoints = OAuthEndpoints::Get();
    return Requestor::GetJWT(Requestor::Algorithm::kRS256, "JWT", OAuthPeer::kServiceAccount, "ann@example.test",
                             endpoints.googleToken, 3600, endpoints.googleScope, key, jwt);
}

TEST(OAuthTest, ThePeerGrantsATokenOnlyForAnIntactSignature) {
    const OAuthPeer peer;
    std::string jwt, token;
    int32_t seconds = 0;
    EXPECT_EQ(MakeJWT("not a key", jwt), Error::kOAuthKeyInvalid);
    ASSERT_FALSE(MakeJWT(ReadFile(TestAuthority::AccountKeyFile()), jwt));

    std::string forged = jwt;
    // Swapping between A and B guarantees a different character that is still valid base64url. It
    // lies before the end because the last character of a signature can carry unused bits, and a
    // change there might decode to the same bytes.
    forged[forged.size() - 9] = forged[forged.size() - 9] == 'A' ? 'B' : 'A';
    EXPECT_EQ(Requestor::GetOAuthAccessToken(forged, token, seconds), Error::kOAuthTokenFailed);
    ASSERT_FALSE(Requestor::GetOAuthAccessToken(jwt, token, seconds));
    EXPECT_EQ(token, OAuthPeer::kToken);
    EXPECT_EQ(seconds, 3599);
}

TEST(OAuthTest, ASecretReachesNeitherAnErrorNorAnUntrustedServer) {
    std::string token;
    int32_t seconds = 0;
    const auto ask = [&] { return Requestor::GetOAuthAccessToken("tenant", "client", "wrong", token, seconds); };
    {
        const OAuthPeer peer;
        EXPECT_EQ(ErrorString(ask()).GetText(), u"HTTP 400: refused ***");
    }
    const OAuthPeer impostor(ServerCertificate::kUntrusted);
    EXPECT_EQ(ask(), Error::kOAuthTokenFailed);
    // An empty log means that the exchange ended at the certificate, before the secret was sent.
    EXPECT_EQ(impostor.Log(), "");
}

TEST(OAuthTest, AnAnswerLongerThanAnyServiceGivesFailsTheExchangeAtItsBound) {
    const OAuthPeer peer;
    OAuthEndpoints endpoints = OAuthEndpoints::Get();
    endpoints.microsoftToken = peer.URL("/endless").ToUTF8();
    endpoints.microsoftMail = peer.URL("/endless").ToUTF8();
    OAuthEndpoints::Set(endpoints);
    std::string token;
    int32_t seconds = 0;
    const Error refused = Requestor::GetOAuthAccessToken("tenant", "client", "s&cret", token, seconds);
    EXPECT_EQ(refused, Error::kOAuthTokenFailed);
    EXPECT_EQ(ErrorString(refused).GetText(), u"The answer is larger than 1 MiB.");
    const Error unsent =
        Requestor::SendMail(OAuthProviderInfo::ProviderID::kMicrosoft, "token", "ann@example.test", "", 0);
    EXPECT_EQ(unsent, Error::kOAuthSendFailed);
    EXPECT_EQ(ErrorString(unsent).GetText(), u"The answer is larger than 1 MiB.");
}

}  // namespace
}  // namespace Zelto::Test
