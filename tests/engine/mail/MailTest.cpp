/*
 * Sends mail through CMail to local peers and checks both sides: the Error that comes back, and
 * what the peer logged or stored. Most SMTP tests fill a Letter, whose SendTo builds a CMail and
 * sends it; others use CMail directly, for the services that want a token or to have GetMimeStr
 * write the message without sending it. Python's mail package reads the messages back, so the
 * encoder is not judged by a decoder of its own. An Error tests true when something failed, hence
 * EXPECT_FALSE for a success. The certificate directory, the permitted list and TZ are shared by
 * the whole process.
 */
#include <gmock/gmock.h>

#include <thread>

#include "basekit/core/ErrorString.h"
#include "basekit/crypto/ErrorCertificate.h"
#include "basekit/crypto/TFCertificateStore.h"
#include "basekit/thread/TaskHandler.h"
#include "basekit/thread/Thread.h"
#include "datacore/net/DBPermittedListManager.h"
#include "engine/mail/CMail.h"
#include "support/datacore/HTTPPeer.h"
#include "support/engine/SMTPPeer.h"

namespace Zelto::Test {
namespace {

using testing::ContainsRegex;
using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;
using Auth = CMail::AuthType;
using Mode = SMTPPeer::Mode;
using Security = CMail::SecurityType;

// Holds a message with defaults that a plain peer accepts, so a test names just the fields that
// matter to it. Initializers depend on the order of declaration: Letter{c.security,
// c.authentication} fills the first two fields, and designated ones must keep to the same order.
struct Letter {
    Security security = Security::kNone;
    Auth authentication = Auth::kNone;
    std::string user = SMTPPeer::kUser;
    std::string password = SMTPPeer::kPassword;
    std::string from = "ann@example.test";
    std::string name;
    std::string to = "bob@example.test";
    std::string subject;
    // SendTo runs this last, just before the send. A test that sets its own fill also replaces the
    // default body, and has to add one itself if it needs one.
    std::function<void(CMail&)> fill = [](CMail& mail) { mail.AddBody("Hi", false); };
    MailExchangeLimits limits;

    // Builds a new CMail on every call, so the same Letter can be sent again once conditions have
    // changed, as the certificate test does.
    Error SendTo(const LocalPeer& peer) const {
        CMail mail("", from, name, "127.0.0.1", peer.Port(), security, authentication, user, password);
        mail.SetLimits(limits);
        mail.AddToRecipients(to);
        mail.SetSubject(subject);
        fill(mail);
        return mail.Send();
    }
};

/// What a line of a message may hold, without its CRLF.
constexpr size_t kMaxLineLength = 998;

/// The longest of the lines that end in CRLF.
size_t LongestLine(const std::string& text) {
    size_t longest = 0;
    // Text after the last CRLF is not counted. For "ab\r\ncdef\r\nxyz" the ends found are 2 and 8,
    // from starts 0 and 4, so the result is 4 and "xyz" is left out.
    for (size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        longest = std::max(longest, end - start);
    }
    return longest;
}

/// A header of a message file, the subject unless named, as Python's mail package decodes it.
std::string DecodedHeader(const std::filesystem::path& file, const std::string& name = "Subject") {
    // The script writes UTF-8 bytes to stdout.buffer, so the result does not depend on the
    // encoding Python would pick for its text output.
    return RunPython(R"(
import email, email.header, sys
message = email.message_from_bytes(open(sys.argv[1], "rb").read())
sys.stdout.buffer.write(str(email.header.make_header(email.header.decode_header(message[sys.argv[2]]))).encode()))",
                     {file.string(), name})
        .output;
}

// What the peer logs for the sender and recipient of a default Letter. Tests put the greeting
// before it and the DATA line after it.
const std::string kEnvelope = "MAIL FROM:<ann@example.test>\nRCPT TO:<bob@example.test>\n";

TEST(MailTest, TheSessionFollowsTheSecurityAndTheAuthentication) {
    // The opening is what the peer logs before MAIL FROM. A server that refuses EHLO is greeted
    // again with HELO, and the message then goes without authentication even under kAny. With
    // STARTTLS the second EHLO follows the switch to TLS, since what the server said before it no
    // longer counts.
    const struct {
        Mode mode;
        Security security;
        Auth authentication;
        std::string opening, channel;
    } cases[] = {
        {Mode::kPlain, Security::kNone, Auth::kNone, "HELO\n", "clear"},
        {Mode::kPlain, Security::kNone, Auth::kAny, "EHLO\nAUTH CRAM-MD5 accepted\n", "clear"},
        {Mode::kWithoutEHLO, Security::kNone, Auth::kAny, "EHLO\nHELO\n", "clear"},
        {Mode::kStartTLS, Security::kStartTLS, Auth::kNone, "EHLO\nEHLO\n", "secure"},
        {Mode::kStartTLS, Security::kVerifiedStartTLS, Auth::kPlainOrLogin, "EHLO\nEHLO\nAUTH PLAIN accepted\n",
         "secure"},
        {Mode::kTLS, Security::kTLS, Auth::kLogin, "EHLO\nAUTH LOGIN accepted\n", "secure"},
        {Mode::kTLS, Security::kVerifiedTLS, Auth::kCramMD5, "EHLO\nAUTH CRAM-MD5 accepted\n", "secure"},
    };
    for (const auto& c : cases) {
        const SMTPPeer peer(c.mode);
        // The extra parentheses keep the macro from splitting its argument at the comma inside the
        // braces.
        EXPECT_FALSE((Letter{c.security, c.authentication}.SendTo(peer))) << c.opening;
        EXPECT_EQ(peer.Log(), c.opening + kEnvelope + "DATA " + c.channel + "\n");
    }
}

TEST(MailTest, TheProgressOfTheMessageIsReportedWhileItIsSent) {
    using Calls = std::vector<std::pair<unsigned long, unsigned long>>;
    const SMTPPeer peer;
    Calls calls;
    // The lambda captures nothing; the vector reaches it through the context pointer, given to
    // CMail as the last argument.
    const auto progress = [](unsigned long sent, unsigned long total, void* context) {
        static_cast<Calls*>(context)->emplace_back(sent, total);
    };
    CMail mail("", "ann@example.test", "", "127.0.0.1", peer.Port(), Security::kNone, Auth::kNone, "", "", progress,
               &calls);
    mail.AddToRecipients("bob@example.test");
    mail.AddBody(std::string(200000, 'x'), false);
    ASSERT_FALSE(mail.Send());
    // The body is large enough for more than one report. The total must exceed its 200000
    // characters because headers are sent too, and the amount sent must grow without passing the
    // total.
    ASSERT_GT(calls.size(), 1u);
    EXPECT_GT(calls.front().second, 200000u);
    EXPECT_GT(calls.back().first, calls.front().first);
    EXPECT_LE(calls.back().first, calls.back().second);
}

TEST(MailTest, EachFailureHasItsCodeAndDeliversNothing) {
    SMTPPeer peer;
    // All these letters go to one peer, so its log gathers the sessions of every case and a single
    // check afterwards covers them all.
    const std::pair<Letter, Error::Code> cases[] = {
        {{.authentication = Auth::kPlainOrLogin, .password = "wrong"}, Error::kSMTPAuthenticationFailed},
        {{.authentication = Auth::kAny, .user = ""}, Error::kSMTPAuthenticationFailed},
        {{.authentication = Auth::kDigestMD5}, Error::kMailNotSent},
        {{.security = Security::kStartTLS}, Error::kMailNotSent},
        {{.security = Security::kTLS}, Error::kSSLFailed},
        {{.to = "bob@example.test; nobody@example.test"}, Error::kMailNotSent},
        // The server hangs up once it has the whole message: whether it delivers it is not known.
        {{.to = "hangup@example.test"}, Error::kMailOutcomeUnknown},
        {{.to = "<bob@example.test> and more"}, Error::kMailNotSent},
        {{.fill = [](CMail& mail) { mail.AddAttachment("/no/such/file", "x"); }}, Error::kMailNotSent},
    };
    // The entry is a reference into the array, so the subtraction gives its index, counted from 0:
    // a failure in "case 4" is the server that hangs up.
    for (const auto& entry : cases) EXPECT_EQ(entry.first.SendTo(peer), entry.second) << "case " << &entry - cases;
    EXPECT_THAT(peer.Log(), Not(HasSubstr("DATA")));

    // The port still belongs to the running peer and only the host is empty. Comparing the log
    // before and after shows that none of the three calls reached the peer.
    const std::string heard = peer.Log();
    CMail nowhere("", "ann@example.test", "", "", peer.Port(), Security::kNone, Auth::kAny, "ann", "pw");
    nowhere.AddToRecipients("bob@example.test");
    EXPECT_EQ(nowhere.Send(), Error::kSMTPConnectionRefused);
    EXPECT_EQ(nowhere.RequestOAuthAccessToken(), Error::kOAuthTokenFailed);
    EXPECT_EQ(nowhere.SendViaOAuth(), Error::kOAuthSendFailed);
    EXPECT_EQ(peer.Log(), heard);
    // From here on nothing listens on the port, which turns the default Letter, otherwise
    // deliverable, into a refused connection.
    peer.Stop();
    EXPECT_EQ(Letter().SendTo(peer), Error::kSMTPConnectionRefused);

    EXPECT_EQ(Letter().SendTo(SMTPPeer(Mode::kLoginRequired)), Error::kSMTPEncryptionRequired);
    const SMTPPeer old(Mode::kWithoutEHLO);
    // Encryption was asked for, but a server without EHLO cannot offer STARTTLS. The exchange has
    // to end after HELO: the log shows that neither the password nor the message went out in
    // clear.
    EXPECT_EQ((Letter{Security::kStartTLS, Auth::kAny}.SendTo(old)), Error::kSSLFailed);
    EXPECT_EQ(old.Log(), "EHLO\nHELO\n");
}

// The text made from an error, for tests that check the details it carries beyond its code.
std::string Reason(const Error& error) { return ErrorString(error).GetText().ToUTF8(); }

TEST(MailTest, AServerThatTalksWithoutEndIsLeftWithinTheBoundsOfTheExchange) {
    const Error flooded = Letter().SendTo(SMTPPeer(Mode::kFlood));
    EXPECT_EQ(flooded, Error::kSMTPReplyTooLong);
    EXPECT_EQ(Reason(flooded), "The mail server's reply is longer than 64 KiB.");

    const SMTPPeer drip(Mode::kDrip);
    // The limit covers the exchange as a whole. This server goes on talking, so a limit on silence
    // alone would not end the wait. The text checked below takes its "1" from this limit.
    const Error slow = Letter{.limits = {.exchange = std::chrono::seconds(1)}}.SendTo(drip);
    EXPECT_EQ(slow, Error::kConnectionTimedOut);
    EXPECT_EQ(Reason(slow), "The exchange with the mail server took longer than 1 seconds.");
    EXPECT_EQ(drip.Log(), "HELO\n");
}

TEST(MailTest, AStopIsHeardWhileTheServerTalks) {
    const SMTPPeer drip(Mode::kDrip);
    TaskHandler handler;
    // Makes the handler the one that the sending thread consults; the other thread only sets its
    // flag.
    const ScopedTaskHandler scope(&handler);
    std::thread stop([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        handler.SetCancelled(true);
    });
    // Only the stop can end the exchange before its time.
    EXPECT_EQ(Letter{.limits = {.exchange = std::chrono::minutes(1)}}.SendTo(drip), Error::kUserCanceled);
    // The thread uses the handler on this stack, and destroying a std::thread that was not joined
    // ends the process. That is why the check above is an EXPECT: a failing ASSERT would return
    // before the join.
    stop.join();
}

TEST(MailTest, AStopOnceTheMessageIsSentWaitsABoundedTimeForTheServersAnswer) {
    // The server answers about 1000 ms after it has the message. A wait of 30000 ms outlasts that,
    // so the stop is ignored and the send succeeds; a wait of 200 ms runs out first and the send
    // counts as cancelled.
    for (const auto& [wait, expected] : {std::pair{std::chrono::milliseconds(30000), Error::kNone},
                                         {std::chrono::milliseconds(200), Error::kUserCanceled}}) {
        const SMTPPeer slow(Mode::kSlowAnswer);
        TaskHandler handler;
        const ScopedTaskHandler scope(&handler);
        // The server has the whole message, and answers a second later.
        std::thread stop([&] {
            // The stored file is the sign that the whole message has arrived. Stopping any earlier
            // would test a cancelled transfer instead of the wait for the answer. The peer is new
            // in each round, so no older file can give the sign too soon.
            while (!std::filesystem::exists(slow.MessageFile()))
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            handler.SetCancelled(true);
        });
        EXPECT_EQ(Letter{.limits = {.answerAfterStop = wait}}.SendTo(slow), expected) << wait.count();
        stop.join();
        // The log is the same in both rounds: a cancelled send may still have delivered its
        // message.
        EXPECT_EQ(slow.Log(), "HELO\n" + kEnvelope + "DATA clear\n");
    }
}

TEST(MailTest, AStopOnceTheMessageIsSentWaitsABoundedTimeForTheMailServicesAnswer) {
    const OAuthPeer peer;
    WriteFile(peer.SlowFile(), "");
    for (const auto& [wait, expected] : {std::pair{std::chrono::milliseconds(30000), Error::kNone},
                                         {std::chrono::milliseconds(200), Error::kUserCanceled}}) {
        // The peer serves both rounds, so the file of the first would make the second round's
        // thread stop the send at once, before the service has the message.
        std::filesystem::remove(peer.MessageFile());
        CMail mail("", "ann@example.test", "", Auth::kOAuth, OAuthPeer::kTenantID, OAuthPeer::kClientID,
                   OAuthPeer::kClientSecret, "ann@example.test");
        mail.SetLimits({.answerAfterStop = wait});
        mail.AddToRecipients("bob@example.test");
        mail.AddBody("Hi", false);
        // The token is fetched before the handler is in place, so the stop can only meet the send.
        // No thread is running yet either, so a failing ASSERT may return here.
        ASSERT_FALSE(mail.RequestOAuthAccessToken());
        TaskHandler handler;
        const ScopedTaskHandler scope(&handler);
        // The service has the whole message, and answers a second later.
        std::thread stop([&] {
            while (!std::filesystem::exists(peer.MessageFile()))
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            handler.SetCancelled(true);
        });
        EXPECT_EQ(mail.Send(), expected) << wait.count();
        stop.join();
    }
}

TEST(MailTest, AMessageWithoutARecipientIsNotSent) {
    const SMTPPeer peer;
    EXPECT_EQ(Letter{.to = ""}.SendTo(peer), Error::kMailNoRecipients);
    // Separators with nothing between them count as no recipient at all. The empty log at the end
    // shows that this is found out before the peer is greeted.
    EXPECT_EQ(Letter{.to = " ; ,"}.SendTo(peer), Error::kMailNoRecipients);
    CMail service("", "ann@example.test", "", Auth::kOAuth, "", "", "");
    service.AddBody("Hi", false);
    EXPECT_EQ(service.Send(), Error::kMailNoRecipients);
    EXPECT_EQ(peer.Log(), "");
}

TEST(MailTest, ABadCertificateIsRefusedBeforeThePasswordUntilItsProblemIsPermitted) {
    const std::tuple<Mode, ServerCertificate, Error::Code, unistring> cases[] = {
        {Mode::kTLS, ServerCertificate::kUntrusted, Error::kCertificateNotVerified, u"CN=untrusted"},
        {Mode::kStartTLS, ServerCertificate::kMisnamed, Error::kCertificateNotVerified, u"CN=misnamed"},
        {Mode::kStartTLS, ServerCertificate::kExpired, Error::kCertificateExpired, u"CN=expired"},
    };
    DBPermittedListManager& permitted = DBPermittedListManager::TheManager();
    for (const auto& [mode, certificate, code, subject] : cases) {
        const SMTPPeer peer(mode, certificate);
        const unistring key(peer.Address());
        const Letter letter{mode == Mode::kTLS ? Security::kVerifiedTLS : Security::kVerifiedStartTLS, Auth::kAny};
        // Permitting a different problem for the same address must not let the certificate
        // through: a permission holds for one address and one kind of error.
        permitted.Permit(key, Error::kCertificateSelfSigned);
        const Error error = letter.SendTo(peer);
        EXPECT_EQ(error, code);
        EXPECT_EQ(ErrorCertificate::CertificateOf(error).GetSubject(), subject);
        // The refusal comes before any credentials or envelope are sent.
        EXPECT_THAT(peer.Log(), Not(ContainsRegex("AUTH|MAIL")));

        // Permits the very error that the refused send returned, after which the same letter goes
        // through.
        permitted.Permit(key, error);
        EXPECT_FALSE(letter.SendTo(peer));
        // The manager is shared by the whole process, so a permission left behind could let a
        // later peer at the same address pass.
        permitted.DeleteKey(key);
    }
}

TEST(MailTest, NothingIsSentWhenTheCertificateCannotBeChecked) {
    const SMTPPeer peer(Mode::kStartTLS);
    const Directory roots = TFCertificateStore::GetDirectory();
    // Points the store at a directory that is not there, so there are no roots to check against.
    // The check below is an EXPECT, so that the line restoring the directory is reached even if it
    // fails.
    TFCertificateStore::SetDirectory(roots.GetChild(u"missing"));
    EXPECT_EQ((Letter{Security::kVerifiedStartTLS, Auth::kAny}.SendTo(peer)), Error::kSSLFailed);
    TFCertificateStore::SetDirectory(roots);
    EXPECT_EQ(peer.Log(), "EHLO\n");
}

TEST(MailTest, AnIndependentParserReadsEverythingBack) {
    const SMTPPeer peer;
    std::string bytes, longLine;
    // As 7 is odd, the products run through all 256 byte values before they repeat, so the
    // attachment holds NUL, CR, LF and bytes that are not UTF-8.
    for (int i = 0; i < 70000; ++i) bytes += static_cast<char>(i * 7);
    // A round adds 3 + 1 + 1 = 5 bytes, so the line has 2000, twice what a message line may hold,
    // with "=" and spaces that a transfer encoding has to keep.
    for (int i = 0; i < 400; ++i) longLine += "茶= ";
    WriteFile(peer.Folder() / "a.PDF", bytes);
    WriteFile(peer.Folder() / "empty", "");

    // The recipients hold an empty entry between ";" and "," and a stray CR with spaces at the
    // end. Both must vanish without costing a recipient.
    const Letter letter{.name = "Änn",
                        .to = "Bob B <bob@example.test>;, cy@example.test \r  ",
                        .subject = "請求書 №7",
                        .fill = [&](CMail& mail) {
                            mail.AddCcRecipients("Żak<zak@example.test>");
                            mail.AddBccRecipients("hidden@example.test");
                            mail.AddReplyRecipients("desk@example.test");
                            // A lone CR and a CRLF must both come back as one line break. A line
                            // holding just "." would end the message in SMTP, so the sender has to
                            // double leading dots and the server to undo it.
                            mail.AddBody("<p>é</p>\r.\r\n.x", true);
                            mail.AddBody(longLine + "\rend", false);
                            mail.AddAttachment(peer.Folder() / "a.PDF", "счёт.pdf");
                            mail.AddAttachment(peer.Folder() / "empty", "empty");
                        }};
    ASSERT_FALSE(letter.SendTo(peer));
    // The hidden recipient gets a RCPT command like the others, while the headers matched below
    // have no Bcc line. The Reply-To address gets no RCPT.
    EXPECT_EQ(peer.Log(), "HELO\n" + kEnvelope +
                              "RCPT TO:<cy@example.test>\nRCPT TO:<zak@example.test>\nRCPT TO:<hidden@example.test>\n"
                              "DATA clear\n");

    const std::string message = DescribeMessage(peer.MessageFile());
    // Without a subject, find returns npos; taking the smaller value keeps the substr and the
    // iterator below within the message.
    const size_t subject = std::min(message.find("Subject:"), message.size());
    EXPECT_THAT(message.substr(0, subject),
                testing::MatchesRegex("From: Änn <ann@example.test>\nReply-To: desk@example.test\n"
                                      "To: Bob B <bob@example.test>, cy@example.test\nCc: Żak <zak@example.test>\n"
                                      "Message-ID: <Tessaform(\\.[0-9a-f]+){3}@example.test>\n"));
    const std::string expected = "Subject: 請求書 №7\n[text/html ]\n<p>é</p>\n.\n.x\n[text/plain ]\n" + longLine +
                                 "\nend\n[application/pdf счёт.pdf]\n" + bytes + "[application/octet-stream empty]\n";
    const auto [found, wanted] =
        std::mismatch(message.begin() + subject, message.end(), expected.begin(), expected.end());
    // Both rests are empty when the texts agree. Otherwise they start at the first difference, cut
    // to 60 bytes so that a failure does not print the whole attachment.
    EXPECT_EQ(std::string(found, message.end()).substr(0, 60), std::string(wanted, expected.end()).substr(0, 60));
}

TEST(MailTest, ALongSubjectOutlastsTheLimitOfAHeaderLine) {
    std::string subject = "Счёт ", name;
    // The subject comes to 9 + 300 * 5 = 1509 bytes, more than a line may hold, so it has to be
    // split over several lines without breaking a character.
    for (int i = 0; i < 300; ++i) subject += "茶é";
    for (int i = 0; i < 100; ++i) name += "Ž";
    CMail mail("", "ann@example.test", name, Auth::kOAuth, "", "", "");
    mail.AddToRecipients(name + "<bob@example.test>");
    mail.SetSubject(subject);
    mail.AddBody("Hi", false);
    std::string text;
    ASSERT_EQ(mail.GetMimeStr(text), 0);
    ASSERT_LE(LongestLine(text), kMaxLineLength);
    const TempFolder folder;
    WriteFile(folder / "long.eml", text);
    EXPECT_THAT(DescribeMessage(folder / "long.eml"),
                StartsWith("From: " + name + " <ann@example.test>\nTo: " + name + " <bob@example.test>\n"));
    EXPECT_EQ(DecodedHeader(folder / "long.eml"), subject);

    mail.SetSubject("é");
    ASSERT_EQ(mail.GetMimeStr(text), 0);
    // The UTF-8 bytes of "é" are C3 A9, which Base64 writes as "w6k=".
    EXPECT_THAT(text, HasSubstr("\r\nSubject: =?UTF-8?B?w6k=?=\r\n"));
}

TEST(MailTest, APlainSubjectWithAWordLongerThanALineIsReadBackAsItWas) {
    const TempFolder folder;
    // The subjects test different breaks: a word of 1200 that fits no line, one of 990 that fits a
    // line only without the "Subject: " before it, two words of 600 + 1 + 500 = 1101 together, and
    // a double space that must not shrink to one.
    for (const std::string& subject :
         {"Hello " + std::string(1200, 'x') + " end",
          "Re: a b c d e f g h i j k l m n o p q r s t u v w x y z " + std::string(990, 'y'),
          // Words that fit one by one, but not side by side.
          std::string(600, 'a') + " " + std::string(500, 'b'),
          "Re: " + std::string(500, 'c') + "  " + std::string(500, 'd')}) {
        // The sender is named so too.
        CMail mail("", "ann@example.test", subject, Auth::kOAuth, "", "", "");
        mail.AddToRecipients("bob@example.test");
        mail.SetSubject(subject);
        mail.AddBody("Hi", false);
        std::string text;
        ASSERT_EQ(mail.GetMimeStr(text), 0);
        ASSERT_LE(LongestLine(text), kMaxLineLength);
        WriteFile(folder / "plain.eml", text);
        EXPECT_EQ(DecodedHeader(folder / "plain.eml"), subject);
        EXPECT_EQ(DecodedHeader(folder / "plain.eml", "From"), subject + " <ann@example.test>");
    }

    // A plain subject whose words fit stays as it is, and so does a name whose words fit one by one.
    const std::string name = std::string(400, 'a') + " " + std::string(400, 'b');
    CMail mail("", "ann@example.test", name, Auth::kOAuth, "", "", "");
    mail.AddToRecipients("bob@example.test");
    mail.SetSubject("Invoice " + std::string(500, 'z'));
    mail.AddBody("Hi", false);
    std::string text;
    ASSERT_EQ(mail.GetMimeStr(text), 0);
    EXPECT_THAT(text, HasSubstr("\r\nSubject: Invoice"));
    // "=?" opens an encoded word, so its absence shows that neither the subject nor the name was
    // encoded.
    EXPECT_THAT(text, Not(HasSubstr("=?")));
    WriteFile(folder / "name.eml", text);
    // The default policy joins folded lines again and splits the name from the address, so the
    // name can be compared alone.
    const ProgramResult sender = RunPython(R"(
import email, email.policy, sys
message = email.message_from_bytes(open(sys.argv[1], "rb").read(), policy=email.policy.default)
sys.stdout.write(message["From"].addresses[0].display_name))",
                                           {(folder / "name.eml").string()});
    EXPECT_EQ(sender.output, name);
}

TEST(MailTest, NoTextCanAddAHeaderOrACommand) {
    const SMTPPeer peer;
    for (const Letter& letter : {Letter{.from = "a@example.test>\r\nRCPT TO:<eve@example.test"},
                                 Letter{.to = "bob@example.test>\nRCPT TO:<eve@example.test"},
                                 Letter{.to = "bob@example.test> NOTIFY=NEVER"}}) {
        EXPECT_EQ(letter.SendTo(peer), Error::kMailNotSent);
    }
    // Each of the three letters got as far as the greeting and no further: the addresses are
    // refused before MAIL FROM, whether the break is CRLF, a lone LF, or there is none and an
    // option follows the address.
    EXPECT_EQ(peer.Log(), "HELO\nHELO\nHELO\n");

    ASSERT_FALSE(
        (Letter{.name = "Acme, Inc. <eve@example.test>", .subject = "x\r\nBcc: eve@example.test"}.SendTo(peer)));
    // A line break in the subject does not stop the message, but its text must not show up in
    // clear as a header. The name, with its comma and brackets, must come back quoted as one name.
    EXPECT_THAT(ReadFile(peer.MessageFile()), Not(HasSubstr("Bcc")));
    EXPECT_THAT(DescribeMessage(peer.MessageFile()),
                testing::AllOf(StartsWith("From: \"Acme, Inc. <eve@example.test>\" <ann@example.test>\n"),
                               EndsWith("[text/plain ]\nHi\n")));

    CMail service("", "ann@example.test", "", Auth::kOAuth, "", "", "");
    service.AddReplyRecipients("a@example.test\nBcc: eve@example.test");
    std::string text;
    // GetMimeStr returns 1 when it refuses and 0 when it succeeds; a refused message leaves the
    // text empty.
    EXPECT_EQ(service.GetMimeStr(text), 1);
    CMail unparsable("", "(ann@example.test", "", Auth::kOAuth, "", "", "");
    unparsable.AddToRecipients("bob@example.test");
    EXPECT_EQ(unparsable.GetMimeStr(text), 1);
    EXPECT_EQ(text, "");
}

/// The display name and the address of each mailbox of a header, as Python's mail package reads them, one to a line.
std::string Mailboxes(const std::filesystem::path& file, const std::string& header) {
    // In the raw string, \n reaches Python as a backslash and an n, and becomes a line break only
    // there.
    return RunPython(R"(
import email, email.policy, sys
message = email.message_from_bytes(open(sys.argv[1], "rb").read(), policy=email.policy.default)
for address in message[sys.argv[2]].addresses:
    sys.stdout.buffer.write(f"[{address.display_name}] {address.addr_spec}\n".encode()))",
                     {file.string(), header})
        .output;
}

TEST(MailTest, NamesAsAddressBooksWriteThemReachTheReaderAsTheyWere) {
    const SMTPPeer peer;
    // Separators inside quotes belong to the name: "Smith, John" is one recipient, and the To
    // field gives four, though it mixes ";" and ",".
    const Letter letter{
        .name = "\"Änn Berg\"",
        .to =
            "\"Smith, John\" <john@example.test>; \"Jöhn; Smith\" <jo@example.test>,"
            "Cé Ç <ce@example.test>, \"Acme <Sales>\" <sales@example.test>",
        .fill = [](CMail& mail) {
            mail.AddBody("Hi", false);
            mail.AddCcRecipients(R"("Jöhn" Smith <js@example.test>; "O\"Brïen, \\Pat" <pat@example.test>)");
            mail.AddReplyRecipients(R"("Desk, Reply" <desk@example.test>)");
        }};
    ASSERT_FALSE(letter.SendTo(peer));
    EXPECT_EQ(peer.Log(),
              "HELO\nMAIL FROM:<ann@example.test>\nRCPT TO:<john@example.test>\nRCPT TO:<jo@example.test>\n"
              "RCPT TO:<ce@example.test>\nRCPT TO:<sales@example.test>\nRCPT TO:<js@example.test>\n"
              "RCPT TO:<pat@example.test>\nDATA clear\n");
    EXPECT_EQ(Mailboxes(peer.MessageFile(), "To"),
              "[Smith, John] john@example.test\n[Jöhn; Smith] jo@example.test\n[Cé Ç] ce@example.test\n"
              "[Acme <Sales>] sales@example.test\n");
    EXPECT_EQ(Mailboxes(peer.MessageFile(), "Cc"),
              "[Jöhn Smith] js@example.test\n[O\"Brïen, \\Pat] pat@example.test\n");
    EXPECT_EQ(Mailboxes(peer.MessageFile(), "Reply-To"), "[Desk, Reply] desk@example.test\n");
    EXPECT_EQ(Mailboxes(peer.MessageFile(), "From"), "[Änn Berg] ann@example.test\n");
}

TEST(MailTest, ALineBreakInANameOrANulInABodyRefusesTheMessage) {
    const SMTPPeer peer;
    for (const Letter& letter :
         {Letter{.name = "Ann\r\nBcc: eve@example.test"}, Letter{.name = "Änn\nBerg"},
          Letter{.to = "Bob\n <bob@example.test>"}, Letter{.to = "\"Bob\rB\" <bob@example.test>"}}) {
        EXPECT_EQ(letter.SendTo(peer), Error::kMailNotSent) << letter.name << letter.to;
    }
    // These names spoil the message before the envelope begins, unlike a break in the subject,
    // which is sent encoded.
    EXPECT_THAT(peer.Log(), Not(HasSubstr("MAIL")));

    // The length 9 is needed, as a string built from the literal alone would end at the NUL and
    // hold just "Half". The message must be refused, not cut short there.
    const Error cut =
        Letter{.fill = [](CMail& mail) { mail.AddBody(std::string("Half\0gone", 9), false); }}.SendTo(peer);
    EXPECT_EQ(cut, Error::kMailNotSent);
    EXPECT_THAT(Reason(cut), HasSubstr("NUL"));
    EXPECT_EQ(peer.Log().find("DATA"), std::string::npos);

    for (const char* name : {"Ann\nBerg", ""}) {
        CMail service("", "ann@example.test", name, Auth::kOAuth, "", "", "");
        service.AddToRecipients("bob@example.test");
        // Each round has one flaw: the first a line break in the name, the second, with no name, a
        // NUL in the body.
        if (!*name) service.AddBody(std::string("a\0b", 3), true);
        std::string text;
        EXPECT_EQ(service.GetMimeStr(text), 1) << text;
        EXPECT_EQ(text, "");
    }
}

TEST(MailTest, TextPartsAreEightBitUTF8AndEveryFileNameIsAnEncodedWord) {
    const TempFolder folder;
    WriteFile(folder / "notes", "x");
    CMail mail("", "ann@example.test", "", Auth::kOAuth, "", "", "");
    mail.AddBody("Hi", false);
    std::string text;
    ASSERT_EQ(mail.GetMimeStr(text), 0);
    // A body alone makes a message of a single part. The attachment added below turns the same
    // mail into a multipart one.
    EXPECT_THAT(text, testing::AllOf(HasSubstr("Content-Type: text/plain; charset=\"UTF-8\"\r\n"),
                                     HasSubstr("Content-Transfer-Encoding: 8bit\r\n"), EndsWith("\r\n\r\nHi\r\n"),
                                     Not(HasSubstr("multipart"))));

    mail.AddAttachment(folder / "notes", "notes");
    ASSERT_EQ(mail.GetMimeStr(text), 0);
    // One pattern spans both types, so it also checks that the text comes before the attachment.
    // The plain name "notes" is encoded too: its Base64 is "bm90ZXM=".
    EXPECT_THAT(text, testing::AllOf(ContainsRegex("Content-Type: multipart/mixed;[^\r]*\r\n"),
                                     ContainsRegex("text/plain.*application/octet-stream; charset=\"UTF-8\""),
                                     HasSubstr("filename=\"=?UTF-8?B?bm90ZXM=?=\"")));
}

TEST(MailTest, TheDateCarriesTheLocalOffset) {
    // The sender's domain has an empty label, so the Message-ID takes its domain from the Reply-To
    // address instead.
    CMail mail("", "a@bad..test", "", Auth::kOAuth, "", "", "");
    mail.AddReplyRecipients("desk@reply.test");
    // TZ counts hours west of UTC as positive, opposite to the offset in a mail date: "XST+3:30"
    // must give -0330.
    for (const auto& [zone, offset] :
         {std::pair{"XST+3:30", " -0330\r\n"}, {"XST-5:45", " +0545\r\n"}, {"UTC", " +0000\r\n"}}) {
        setenv("TZ", zone, 1);
        std::string text;
        ASSERT_EQ(mail.GetMimeStr(text), 0);
        EXPECT_THAT(text, testing::AllOf(HasSubstr(offset), ContainsRegex("Message-ID: <.*@reply.test>")));
    }
    CMail alone("", "a@bad..test", "", Auth::kOAuth, "", "", "");
    std::string text;
    ASSERT_EQ(alone.GetMimeStr(text), 0);
    // With neither a usable sender domain nor a reply address, localhost stands in.
    EXPECT_THAT(text, ContainsRegex("Message-ID: <Tessaform[.0-9a-f]+@localhost>"));
}

TEST(MailTest, BothMailServicesGetTheWholeMessageForAToken) {
    const OAuthPeer peer;
    CMail google("", "ann@example.test", "", Auth::kOAuth, "ann@example.test", OAuthPeer::kServiceAccount,
                 ReadFile(TestAuthority::AccountKeyFile()));
    CMail microsoft("", "ann@example.test", "", Auth::kOAuth, OAuthPeer::kTenantID, OAuthPeer::kClientID,
                    OAuthPeer::kClientSecret, "../ann@example.test");
    for (CMail* mail : {&google, &microsoft}) {
        // In Base64, one of three equal bytes falls last in its group of three, where ">" ends in
        // "+" and "?" in "/". "ÿ" is C3 BF, so a run of three gives "/" as well. These are the two
        // digits that the URL-safe alphabet replaces.
        const std::string body = mail == &google ? ">>>~~~???" : "ÿÿÿ";
        mail->AddBccRecipients("hidden@example.test");
        mail->AddBody(body, false);
        // A token that the service does not accept makes the send fail. The same mail must then
        // work once it has requested a token of its own.
        mail->SetAccessToken("stale", 1);
        EXPECT_EQ(mail->Send(), Error::kOAuthSendFailed);

        ASSERT_FALSE(mail->RequestOAuthAccessToken());
        EXPECT_NEAR(mail->GetTokenExpiry(), std::time(nullptr) + 3599, 300);
        ASSERT_FALSE(mail->Send());
        // Here the Bcc header itself carries the hidden recipient, whereas over SMTP only the RCPT
        // command names it.
        EXPECT_THAT(DescribeMessage(peer.MessageFile()),
                    testing::AllOf(HasSubstr("Bcc: hidden@example.test\n"), EndsWith("]\n" + body + "\n")));
    }
    EXPECT_THAT(peer.Log(), HasSubstr("POST /mail/microsoft/..%2Fann@example.test\n"));
}

}  // namespace
}  // namespace Zelto::Test
