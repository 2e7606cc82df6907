#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "basekit/text/Text.h"
#include "engine/runtime/SMSession.h"
#include "engine/runtime/steps/CSendMailBase.h"
#include "engine/script/options/TFMailOptions.h"
#include "support/basekit/Sandbox.h"
#include "support/datacore/HTTPPeer.h"
#include "support/engine/SMTPPeer.h"
#include "support/engine/ScriptRunner.h"
#include "support/engine/WindowlessSession.h"

namespace Zelto::Test {
namespace {

using enum StepId;
using Slot = TFMailOptions::CalculationSlot;
using testing::HasSubstr;

class MailStepsTest : public testing::Test, public ScriptRunner {
protected:
    using ScriptRunner::Run;

    MailStepsTest() { AddSampleRecords(); }

    /// Sends through the peer, with the formulas of the slots.
    std::string Send(const std::function<void(TFMailOptions&)>& configure, uint32_t flags = StepFlag::kNoInteract) {
        return Run(Script()
                       .Add(kSendMail)
                       .Flag(flags)
                       .With([&](ScriptStep& step, ScriptStepList& list) {
                           TFMailOptions options;
                           options.viaSMTP = true;
                           options.calculations[Slot::kSMTPServer].text = Text(u"\"127.0.0.1\"");
                           options.calculations[Slot::kSMTPPort].text = Text(unistring::NumToString(peer.Port()));
                           options.calculations[Slot::kSenderAddress].text = Text(u"\"desk@example.test\"");
                           configure(options);
                           ASSERT_TRUE(options.SaveSettings(step, list));
                       })
                       .NoteError());
    }

    static void Set(TFMailOptions& options, Slot slot, const unistring& formula) {
        options.calculations[slot].text = Text(formula);
    }

    SMTPPeer peer;
};

TEST_F(MailStepsTest, SendsAMailForEachRecord) {
    EXPECT_EQ(Send([](TFMailOptions& options) {
                  options.mailPerRecord = true;
                  Set(options, Slot::kTo, u"Customers::Name & \"@example.test\"");
                  Set(options, Slot::kSubject, u"\"For \" & Customers::Name");
                  Set(options, Slot::kMessage, u"\"one¶two\"");
              }),
              "0");
    for (const auto& [number, name] : {std::pair{1, "Ada"}, {2, "Grace"}, {3, "Linus"}}) {
        const std::string message = DescribeMessage(peer.MessageFile(number));
        EXPECT_THAT(message, HasSubstr("To: " + std::string(name) + "@example.test\n")) << number;
        EXPECT_THAT(message, HasSubstr("Subject: For " + std::string(name) + "\n")) << number;
        EXPECT_THAT(message, testing::EndsWith("one\ntwo\n")) << number;
    }
}

TEST_F(MailStepsTest, GathersAddressesAcrossTheFoundSetAndAttachesFilesThatExist) {
    TempFolder folder;
    WriteFile(folder / "notes.txt", "attached");
    EXPECT_EQ(Send([&](TFMailOptions& options) {
                  options.collectTo = true;
                  Set(options, Slot::kTo, u"Customers::Name & \"@example.test\"");
                  options.attachments = {UniversalPath::FromPosixPath((folder / "missing.txt").string()),
                                         UniversalPath::FromPosixPath((folder / "notes.txt").string())};
              }),
              "0");
    const std::string message = DescribeMessage(peer.MessageFile());
    EXPECT_THAT(message, HasSubstr("To: Ada@example.test, Grace@example.test, Linus@example.test\n"));
    EXPECT_THAT(message, HasSubstr("notes.txt]\nattached"));
    EXPECT_THAT(message, testing::Not(HasSubstr("missing.txt")));
}

TEST_F(MailStepsTest, AMailWithoutARecipientFailsAndSendsNothing) {
    EXPECT_EQ(Send([](TFMailOptions& options) { Set(options, Slot::kTo, u"\"\""); }), "1508");
    // A paste keeps a formula that calls a missing function as a comment, which names no recipient either.
    EXPECT_EQ(Send([](TFMailOptions& options) {
                  Set(options, Slot::kTo, u"/*NoSuch(1)*/");
                  Set(options, Slot::kCC, u"\" ; \"");
              }),
              "1508");
    EXPECT_EQ(peer.Log(), "");
}

TEST_F(MailStepsTest, WithoutAServerOnlyAnApplicationCanSend) {
    EXPECT_EQ(Send([](TFMailOptions& options) { options.viaSMTP = false; }), "3");
}

TEST_F(MailStepsTest, AMailServiceIsAskedForATokenOnlyOnce) {
    const OAuthPeer service;
    const auto send = [&] {
        return Send([](TFMailOptions& options) {
            options.viaSMTP = false;
            options.viaOAuth = true;
            options.oauthProvider = TFMailOptions::OAuthProvider::kMicrosoft;
            Set(options, Slot::kTo, u"\"bob@example.test\"");
            Set(options, Slot::kMessage, u"\"by the service\"");
            Set(options, Slot::kMicrosoftPrincipalName, u"\"ann@example.test\"");
            Set(options, Slot::kMicrosoftTenantID, u"\"" + unistring(OAuthPeer::kTenantID) + u"\"");
            Set(options, Slot::kMicrosoftClientID, u"\"" + unistring(OAuthPeer::kClientID) + u"\"");
            Set(options, Slot::kMicrosoftClientSecret, u"\"" + unistring(OAuthPeer::kClientSecret) + u"\"");
        });
    };
    EXPECT_EQ(send(), "0");
    EXPECT_EQ(send(), "0");
    EXPECT_THAT(DescribeMessage(service.MessageFile()), testing::EndsWith("by the service\n"));
    const std::string log = service.Log();
    size_t tokens = 0;
    for (size_t at = log.find("/token"); at != std::string::npos; at = log.find("/token", at + 1)) ++tokens;
    EXPECT_EQ(tokens, 1) << log;
}

class MailWithoutWindowTest : public testing::Test, public ScriptRunner {
protected:
    using ScriptRunner::Run;

    MailWithoutWindowTest() : ScriptRunner([] { return std::make_unique<WindowlessSession>(); }) {}
};

TEST_F(MailWithoutWindowTest, WithoutAWindowTheStepFails) {
    Run(Script().Add(kCloseWindow).Add(kSendMail).Flag(StepFlag::kNoInteract));
    EXPECT_EQ(lastError, Error::kWindowMissing);
    EXPECT_TRUE(File().IsOpen());
}

TEST(MailTransportTest, ShapesTheGoogleKeyAndCutsTheMicrosoftSubject) {
    EXPECT_EQ(
        CSendMailBase::NormalizePrivateKey("x-----BEGIN PRIVATE KEY-----\\nAB C\r\nD\tE\\n-----END PRIVATE KEY-----"),
        "-----BEGIN PRIVATE KEY-----\nABCDE\n-----END PRIVATE KEY-----");
    EXPECT_EQ(CSendMailBase::NormalizePrivateKey("-----BEGIN PRIVATE KEY-----\nABC"), "");

    const std::string ascii(300, 'a');
    EXPECT_EQ(CSendMailBase::CutUTF8(ascii, 256), std::string(256, 'a'));
    // "é" takes two bytes, so the 128th would end after byte 256 only if it fit whole.
    std::string accents = "a";
    for (int i = 0; i < 200; ++i) accents += "é";
    EXPECT_EQ(CSendMailBase::CutUTF8(accents, 256).size(), 255);
    EXPECT_EQ(CSendMailBase::CutUTF8("short", 256), "short");
}

}  // namespace
}  // namespace Zelto::Test
