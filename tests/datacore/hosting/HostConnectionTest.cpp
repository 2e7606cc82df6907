/*
 * Checks how a file and a sign-in request reach a host through an RCConnection that the
 * application supplies. OldHost plays that connection: it starts disconnected, goes live on
 * Reconnect and echoes what it is given. One test hands it to a file directly, the other through
 * the connector of RCNetworkStack.
 */
#include <gtest/gtest.h>

#include "datacore/calc/DBData.h"
#include "datacore/hosting/OAuthServiceRequestor.h"
#include "datacore/hosting/RCConnection.h"
#include "datacore/hosting/RCPerformScriptOnHost.h"
#include "datacore/store/Keys.h"
#include "support/datacore/TempDatabase.h"

namespace Zelto::Test {
namespace {

/// What an application would supply.
struct OldHost : RCConnection {
    unistring GetHostName() const override { return u"host.test"; }
    bool IsConnected() const override { return connected; }
    int GetProtocolLevel() const override { return 8; }
    Error Reconnect(DBFileUser&) override {
        connected = true;
        return {};
    }
    Error PerformScript(DBFileUser&, const ScriptCall& call, DBData& result) override {
        result = *call.parameter;
        return {};
    }
    Error GetSessionForIdentityToken(const std::string& token, std::string& session) override {
        session = "for " + token;
        return {};
    }
    bool connected = false;
};

TEST(HostConnectionTest, ScriptsRunOnAHostOnlyThroughALiveConnection) {
    TempDatabase database;
    const DBData parameter = DBData::FromText(u"ping");
    DBData result;
    const auto call = [&](uint32_t callback) {
        // The one argument fills both callback parameters; 0 asks for a plain call, anything else
        // for a callback.
        return RCPerformScriptOnHost(database.File()).Call(KUnknown, false, &parameter, result, callback, callback);
    };
    EXPECT_EQ(call(0), Error::kCommandUnavailable);
    EXPECT_EQ(database.Session().ReconnectFile(database.File()), Error::kCommandUnavailable);
    EXPECT_FALSE(database.Session().HasRemoteFiles());

    database->SetConnection(std::make_shared<OldHost>());
    EXPECT_TRUE(database.Session().HasRemoteFiles());
    // A connection that is set but not live gives the same error as none at all.
    EXPECT_EQ(call(0), Error::kCommandUnavailable);
    database->DisconnectFromNotify();
    ASSERT_FALSE(database.Session().ReconnectFile(database.File()));
    EXPECT_EQ(database.Session().FindFileUser(database.Path()), database.SharedFile());
    // The protocol level of 8 is enough for a plain call but not for one with a callback.
    EXPECT_EQ(call(1), Error::kHostTooOld);
    ASSERT_FALSE(call(0));
    EXPECT_EQ(result.GetAsUTF8(), "ping");
}

TEST(HostConnectionTest, SigningInNeedsTheApplicationsConnector) {
    OAuthServiceRequestor requestor("host.test", 443);
    std::string session;
    EXPECT_EQ(requestor.TFIDTokenForSession("ann", session), Error::kCommandUnavailable);

    RCNetworkStack::SetConnector([](const RCNetworkStack::Endpoint& endpoint, std::shared_ptr<RCConnection>& out) {
        // The connection is handed out even along with an error, so the requestor must heed the
        // error first.
        out = std::make_shared<OldHost>();
        return endpoint.verifyCertificate ? Error::kCertificateSelfSigned : Error::kNone;
    });
    EXPECT_EQ(requestor.TFIDTokenForSession("ann", session), Error::kCertificateSelfSigned);
    // The second argument turns off verifyCertificate in the endpoint, so the connector now
    // reports no error.
    requestor.SetSSL(true, false);
    EXPECT_FALSE(requestor.TFIDTokenForSession("ann", session));
    EXPECT_EQ(session, "for ann");
    // The connector is shared by the whole process, so it is cleared to keep it from other tests.
    RCNetworkStack::SetConnector({});
}

}  // namespace
}  // namespace Zelto::Test
