/*
 * Runs a session's OAuth requests against a fake server that a custom connector puts in place of
 * the network. The connector can fail with a chosen certificate problem, which makes the session
 * ask its user, and a stub user replies from preset fields and counts the questions. The tests
 * follow how long such a reply holds, what a script's error capture changes, and how tokens get
 * into a file when it is opened.
 */
#include "basekit/crypto/ErrorCertificate.h"
#include "datacore/hosting/OAuthServiceRequestor.h"
#include "datacore/net/DBPermittedListManager.h"
#include "datacore/schema/sources/DBFileReference.h"
#include "engine/runtime/ScriptRuntimeBase.h"
#include "support/engine/SessionFixture.h"

#include <gtest/gtest.h>

namespace Zelto::Test {
namespace {

using Trust = DBSession::HostTrust;
using ProviderID = OAuthProviderInfo::ProviderID;

struct Server : RCConnection {
    unistring GetHostName() const override { return u"office"; }
    bool IsConnected() const override { return true; }
    // The second provider brings the name Intranet, which must come back as a custom name. For the
    // first the test expects Google, the name that goes with its provider ID.
    Error GetOAuthProviders(OAuthProviderMap& providers) override {
        providers["a"].reset(new OAuthProviderInfo{"", "", true, ProviderID::kGoogle});
        providers["b"].reset(new OAuthProviderInfo{"Intranet", "", false, ProviderID{12}});
        return {};
    }
    Error GetOAuthLoginURL(const OAuthLoginRequest& request, OAuthLoginURL& login) override {
        // Builds the URL from the request itself, so the test can tell that the ID returned by the
        // session is the one the server was sent.
        login.url = request.host + u'/' + request.requestID;
        return {};
    }
    Error GetStaticToken(const std::string& organization, std::string& token, std::string& information) override {
        // The organization is part of the token, so acme gives "token of acme" and a mix-up of
        // sources would show.
        token = "token of " + organization;
        information = "static";
        return {};
    }
};

struct AskingSession : TestSession {
    HostTrust AskHostPermission(DBError&, const unistring&, const Certificate&, bool& remember) override {
        ++asked;
        remember = remembers;
        return trust;
    }

    HostTrust trust = HostTrust::kDeclined;
    bool remembers = false;
    int asked = 0;
};

struct SignInTest : testing::Test, SessionFixture {
    SignInTest() : SessionFixture([] { return std::make_unique<AskingSession>(); }) {
        // The connector is global and captures this fixture, so it must be taken out before the
        // fixture is gone; the destructor does so.
        RCNetworkStack::SetConnector([this](const auto& endpoint, std::shared_ptr<RCConnection>& connection) -> Error {
            // The problem appears only while the certificate is to be verified. Once the user
            // trusts the host, a connection without verification gets through.
            if (problem != Error::kNone && endpoint.verifyCertificate) return ErrorCertificate(problem, {});
            connection = std::make_shared<Server>();
            return {};
        });
    }
    ~SignInTest() override {
        RCNetworkStack::SetConnector({});
        // Remembered trust outlives the session under host and port. Left in place, it would
        // answer the question for the next test.
        DBPermittedListManager::TheManager().DeleteKey(u"office:443");
    }
    AskingSession& User() const { return static_cast<AskingSession&>(Session()); }
    DBError Request() { return Session().GetOAuthProviders(requestor, providers, &type); }

    Error::Code problem = Error::kNone;
    OAuthServiceRequestor requestor{"office", 443};
    OAuthProviderMap providers;
    RCConnection::ConnectionType type{};
};

TEST_F(SignInTest, AVerifiedServerOffersItsProviders) {
    Must(Request());
    EXPECT_EQ(type, RCConnection::ConnectionType::kVerified);
    EXPECT_EQ(providers["a"]->displayName, "Google");
    EXPECT_FALSE(providers["a"]->hasCustomName);
    EXPECT_EQ(providers["b"]->displayName, "Intranet");
    EXPECT_TRUE(providers["b"]->hasCustomName);

    unistring id;
    OAuthLoginURL login;
    Must(Session().GetOAuthLoginURLAndRequestID(requestor, u"a", 0, id, login));
    EXPECT_FALSE(id.empty());
    EXPECT_EQ(login.url, u"office/" + id);
}

// Trust that is not remembered serves one request, so the first three requests ask each time. The
// third reply is remembered, and from then on the same problem passes without a question.
TEST_F(SignInTest, TrustHoldsForOneRequestOrForOneProblem) {
    problem = Error::kCertificateSelfSigned;
    EXPECT_EQ(Request(), Error::kUserCanceled);
    EXPECT_EQ(type, RCConnection::ConnectionType::kUnverified);
    User().trust = Trust::kTrusted;
    EXPECT_EQ(Request(), Error::kNone);
    User().remembers = true;
    EXPECT_EQ(Request(), Error::kNone);
    EXPECT_EQ(User().asked, 3);

    // A question would now be declined, so success shows that none was asked. The remembered trust
    // covers the self-signed certificate only: an expired one asks anew and is declined.
    User().trust = Trust::kDeclined;
    EXPECT_EQ(Request(), Error::kNone);
    problem = Error::kCertificateExpired;
    EXPECT_EQ(Request(), Error::kUserCanceled);
}

// The user would have agreed, but with error capture on no question is put, and the script gets
// the certificate error itself.
TEST_F(SignInTest, AScriptThatCapturesErrorsIsNotInterrupted) {
    problem = Error::kCertificateExpired;
    User().trust = Trust::kTrusted;
    Runtime().SetErrorCapture(true);
    EXPECT_EQ(Request(), Error::kCertificateExpired);
    EXPECT_EQ(User().asked, 0);
}

TEST_F(SignInTest, OpeningAFileFetchesTheTokensThatItsSourcesLack) {
    HBAbstractKey key;
    {
        // The inner scope releases the source before the file is reopened; its key is enough to
        // find it again.
        DBFileReference source(File().GetFileRefCatalog());
        Must(source.Create());
        Must(source.SetName(u"Studio"));
        Must(source.SetOrvandelOrgID(u"acme"));
        Must(source.Commit());
        key = source.GetKey();
    }
    Reopen();
    // The first reopening fetched the token from the fake server. With that server gone, the token
    // seen after the second must have been stored in the file.
    RCNetworkStack::SetConnector({});
    EXPECT_EQ(DBFileReference(Reopen(), key).GetOrvandelStaticToken(), u"token of acme");
}

}  // namespace
}  // namespace Zelto::Test
