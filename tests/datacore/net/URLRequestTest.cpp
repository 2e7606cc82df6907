/*
 * Sends requests through TFURLConnection to an HTTPPeer and compares what the server saw, what the
 * caller got and which error came back. Fetch joins the parts: a path and a cURL option string
 * become a MappedRequest, a TextDataReceiver collects the answer, and the error and text come back
 * together. Tests that need another receiver, bound or option result build the request themselves.
 * "$name" options map into the peer's folder, so a later request can read what an earlier one
 * wrote while the peer lives.
 */
#include <fcntl.h>
#include <gmock/gmock.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <locale>
#include <sstream>
#include <thread>
#include <vector>

#include "basekit/core/ErrorString.h"
#include "basekit/crypto/ErrorCertificate.h"
#include "basekit/thread/Task.h"
#include "basekit/thread/TaskHandler.h"
#include "datacore/library/DBBinaryData.h"
#include "datacore/net/DBBinaryDataReceiver.h"
#include "datacore/net/SSLThreadStorage.h"
#include "datacore/net/TFURLParser.h"
#include "datacore/net/TFURLRequest.h"
#include "datacore/net/TextDataReceiver.h"
#include "support/datacore/HTTPPeer.h"

namespace Zelto::Test {
namespace {

using testing::HasSubstr;
using testing::Not;

/// Takes "$name" for the file "name.txt" of a folder.
class MappedRequest : public TFURLRequest {
public:
    MappedRequest(const unistring& url, const TempFolder& folder) : TFURLRequest(url), mFolder(folder) {}

protected:
    std::string MapCURLOptionFile(FileAccess, Unicode::Encoding, const std::string& name, std::string* shown) override {
        // Names without the dollar sign map to an empty path. "$in" becomes in.txt in the folder,
        // while shown receives "in", the name that appears as the form's filename and at the end
        // of an upload's URL.
        if (!name.starts_with('$')) return {};
        if (shown) *shown = name.substr(1);
        return mFolder / (name.substr(1) + ".txt");
    }

private:
    const TempFolder& mFolder;
};

struct Answer {
    Error error;
    std::string text;
};

// A path with a leading slash is resolved against the peer; other text is taken as a complete URL.
// The result of SetCURLOptions is not examined, because a faulty option list also makes the send
// fail with kCommandInvalid. The text is returned even on failure, so a test can see how much
// arrived.
Answer Fetch(const HTTPPeer& peer, const std::string& path, const std::string& options = {}, bool verify = true) {
    MappedRequest request(path.starts_with('/') ? peer.URL(path) : unistring(path), peer.Folder());
    request.SetCURLOptions(unistring(options));
    TextDataReceiver receiver;
    const Error error = TFURLConnection::SendSynchronousRequest(request, receiver, verify);
    unistring text;
    receiver.GetText(text);
    return {error, text.ToUTF8()};
}

std::string Reason(const Error& error) { return ErrorString(error).GetText().ToUTF8(); }

TEST(URLRequestTest, OptionsShapeWhatTheServerReceives) {
    const HTTPPeer peer;
    // The line break tells the data options apart: -d drops it and sends "a bc", --data-binary
    // keeps it, and --data-raw sends "@$in" literally.
    WriteFile(peer.Folder() / "in.txt", "a b\nc");
    // Row order matters for the cookie jar: the row with -c $jar stores s=1, and the next row
    // sends it back through -b $jar. In URLs a valid escape such as %41 is kept, while the lone
    // percent sign in 5% becomes 5%25. The 404 row expects no error, since without --fail it is an
    // ordinary answer.
    const struct {
        std::string path, options;
        std::vector<std::string> expected;
    } cases[] = {
        {"/echo/é x?q=%41&r=5%", "", {"GET /echo/%C3%A9%20x?q=%41&r=5%25\n"}},
        {"/echo",
         R"(-sXPATCH -H 'A: "1"' --header "B: 2")"
         "\r"
         R"(-d "{\"k\":\"\\"$(x)\n\"}")",
         {"PATCH /echo", "A: \"1\"\n", "B: 2\n",
          "\n\n"
          R"({"k":"\"$(x)\n"})"}},
        {"/echo", "-d @$in --data-binary @$in --data-raw @$in", {"POST", "\n\na bc&a b\nc&@$in"}},
        {"/echo?z", "-G --data-urlencode 'k=a&é' --data-urlencode f@$in", {"GET /echo?z&k=a%26%C3%A9&f=a%20b%0Ac\n"}},
        {"/echo", "--json {}", {"Content-Type: application/json", "\n\n{}"}},
        {"/echo",
         "-F 'up=@$in;type=x/y' -F 'text=<$in' -F p=1;2",
         {"name=\"up\"; filename=\"in\"\r\nContent-Type: x/y\r\n\r\na b\nc\r\n", "name=\"text\"\r\n",
          "\r\n\r\n1;2\r\n"}},
        {"/echo/", "-T $in", {"PUT /echo/in\n", "\n\na b\nc"}},
        {"/echo", "--user ann:pw -b a=1 -b b=2", {"Authorization: Basic YW5uOnB3", "Cookie: a=1; b=2"}},
        {"/answer?status=302&Location=/echo&Set-Cookie=s=1", "-L -c $jar", {"GET /echo", "Cookie: s=1"}},
        {"/echo", "-b $jar", {"Cookie: s=1"}},
        {"httppost://" + peer.Address() + "/echo?a=1", "", {"POST /echo\n", "\n\na=1"}},
        {"http://far.test/echo", "--proxy " + peer.Address(), {"GET http://far.test/echo"}},
        {"/answer?status=404&body=gone", "", {"gone"}},
        {"/answer?body=é€&encoding=cp1252&Content-Type=text/plain;charset=\"windows-1252\"", "", {"é€"}},
        {"/answer?body=é€&encoding=utf-16", "", {"é€"}},
    };
    for (const auto& c : cases) {
        const Answer answer = Fetch(peer, c.path, c.options);
        EXPECT_FALSE(answer.error) << c.options << Reason(answer.error);
        for (const std::string& piece : c.expected) EXPECT_THAT(answer.text, HasSubstr(piece)) << c.options;
    }
}

TEST(URLRequestTest, OutputFilesAreCompleteWhenTheRequestReturns) {
    const HTTPPeer peer;
    MappedRequest request(peer.URL("/answer?body=content&X-Mark=7"), peer.Folder());
    ASSERT_EQ(request.SetCURLOptions(u"-o $out -D $head"), TFURLRequest::OptionsResult::kAccepted);
    TextDataReceiver receiver;
    ASSERT_FALSE(TFURLConnection::SendSynchronousRequest(request, receiver));
    EXPECT_EQ(ReadFile(peer.Folder() / "out.txt"), "content");
    EXPECT_THAT(ReadFile(peer.Folder() / "head.txt"), HasSubstr("X-Mark: 7\r\n"));
    unistring text;
    EXPECT_EQ(receiver.GetText(text, request.DoesNotReturnData()), Error::kDataMissing);
    EXPECT_EQ(request.SetCURLOptions(u"--version"), TFURLRequest::OptionsResult::kShowVersion);
}

TEST(URLRequestTest, FaultyOptionsSendNothingAndShowNoSecret) {
    const HTTPPeer peer;
    // Each entry puts "secret" where a parser's message might quote it: in an unknown option, a
    // surplus word, an unclosed quote, a number, a method with a space, a header with a line
    // break, or beside a missing argument or a second kind of body.
    for (const char* options : {"--passwrd=secret", "-Zsecret", "-u ann secret", "-u \"ann:secret", "-u a:secret -H",
                                "-H 'A: secret\r\nB: 2'", "-X 'GET /secret'", "-m secret", "-d secret -F a=b"}) {
        const Error error = Fetch(peer, "/echo", options).error;
        EXPECT_EQ(error, Error::kCommandInvalid) << options;
        EXPECT_THAT(Reason(error), testing::AllOf(Not(""), Not(HasSubstr("secret"))));
    }
    EXPECT_EQ(Fetch(peer, "/echo", "-d @$absent").error, Error::kFileMissing);
    EXPECT_EQ(Fetch(peer, "gopher://" + peer.Address()).error, Error::kProtocolUnsupported);
    EXPECT_EQ(peer.Log(), "");
}

TEST(URLRequestTest, EachFailureHasItsCodeAndReason) {
    HTTPPeer peer;
    // Text that arrived before a failure stays available: four bytes of the declared 99 give
    // "half". With --fail the body of the 500 answer is withheld, so "x" does not appear. The
    // redirect to a file URL is refused even though -L follows redirects.
    const struct {
        std::string path, options;
        Error::Code code;
        std::string text;
    } cases[] = {
        {"/silence", "--max-time 0.2", Error::kConnectionTimedOut, ""},
        {"/answer?body=half&Content-Length=99", "", Error::kConnectionFailed, "half"},
        {"/answer?status=401&body=who", "", Error::kURLAuthenticationFailed, "who"},
        {"/answer?status=500&body=x", "--fail", Error::kConnectionFailed, ""},
        {"/answer?status=302&Location=file:///etc/passwd", "-L", Error::kProtocolUnsupported, ""},
    };
    for (const auto& c : cases) {
        const Answer answer = Fetch(peer, c.path, c.options);
        EXPECT_EQ(answer.error, c.code) << c.path;
        EXPECT_NE(Reason(answer.error), "");
        EXPECT_EQ(answer.text, c.text);
    }
    {
        TaskHandler handler;
        handler.SetTerminated(true);
        const ScopedTaskHandler scope(&handler);
        EXPECT_EQ(Fetch(peer, "/silence").error, Error::kUserCanceled);
    }
    {
        // A bound on the whole request may leave the rule for a silent server in force beside it.
        TFURLRequest request(peer.URL("/silence"), 1);
        request.GetOptions().maxMilliseconds = 20000;
        request.GetOptions().silenceRuleWithMaxTime = true;
        TextDataReceiver receiver;
        const Error silent = TFURLConnection::SendSynchronousRequest(request, receiver);
        EXPECT_EQ(silent, Error::kConnectionTimedOut);
        // The 20-second bound would give the same code, so the reason is what proves that the
        // silence rule ended the request.
        EXPECT_THAT(Reason(silent), HasSubstr("too slow"));
    }
    peer.Stop();
    const Error refused = Fetch(peer, "http://ann:secret@" + peer.Address()).error;
    EXPECT_EQ(refused, Error::kConnectionFailed);
    EXPECT_THAT(Reason(refused), testing::AllOf(HasSubstr("connect"), Not(HasSubstr("secret"))));
}

TEST(URLRequestTest, AnAnswerIsHeldOnlyUpToItsBoundAsItIsInflated) {
    const HTTPPeer peer;
    constexpr uint64_t kHeld = uint64_t{1} << 20;
    // The limit that is reached first names the error. Zeros compress very well, so 2,000,000 of
    // them would pass a check of the transferred bytes and must be counted after inflation. With
    // -o the body goes to the file, so the 1 MiB receiver bound gives way to the 2 MiB of
    // --max-filesize.
    const struct {
        std::string path, options;
        uint64_t held;
        std::string limit;
    } cases[] = {
        {"/endless", "", kHeld, "1 MiB"},
        {"/inflating?bytes=2000000", "--compressed", kHeld, "1 MiB"},
        {"/inflating?bytes=2000000", "--compressed --max-filesize 100K", URLDataReceiver::kMaxAnswerBytes, "100 KiB"},
        // Refused by its declared length, before its body.
        {"/answer?body=x&Content-Length=5000", "--max-filesize 1000", kHeld, "1000 bytes"},
        {"/endless", "-o $out --max-filesize 2m", kHeld, "2 MiB"},
    };
    for (const auto& c : cases) {
        MappedRequest request(peer.URL(c.path), peer.Folder());
        ASSERT_EQ(request.SetCURLOptions(unistring(c.options)), TFURLRequest::OptionsResult::kAccepted) << c.options;
        TextDataReceiver receiver(request.GetURL(), c.held);
        const Error error = TFURLConnection::SendSynchronousRequest(request, receiver);
        EXPECT_EQ(error, Error::kURLAnswerTooLarge) << c.path << " " << c.options;
        EXPECT_EQ(Reason(error), "The answer is larger than " + c.limit + ".");
        EXPECT_LE(receiver.GetBytes().size(), c.held);
    }
    EXPECT_LE(std::filesystem::file_size(peer.Folder() / "out.txt"), 2u << 20);

    // The bound is inclusive: exactly 100,000 inflated bytes pass a limit of 100,000.
    const Answer within = Fetch(peer, "/inflating?bytes=100000", "--compressed --max-filesize 100000");
    EXPECT_FALSE(within.error);
    EXPECT_EQ(within.text, std::string(100000, '\0'));
    for (const char* options :
         {"--max-filesize", "--max-filesize 1x", "--max-filesize -1", "--max-filesize 99999999999g"}) {
        EXPECT_EQ(Fetch(peer, "/echo", options).error, Error::kCommandInvalid) << options;
    }
}

TEST(URLRequestTest, AnAnswerNamesItsEncodingInEitherCaseUnderAHostsTurkishLocale) {
    const HTTPPeer peer;
    struct HostLocale {
        HostLocale() { std::locale::global(std::locale("tr_TR.UTF-8")); }
        ~HostLocale() { std::locale::global(std::locale::classic()); }
    } host;
    for (const char* encoding : {"gzip", "GZIP", "X-GZIP"}) {
        const Answer answer = Fetch(peer, std::string("/inflating?bytes=1000&encoding=") + encoding, "--compressed");
        EXPECT_FALSE(answer.error) << encoding;
        EXPECT_TRUE(answer.text == std::string(1000, '\0')) << encoding << ": " << answer.text.size() << " bytes";
    }
}

TEST(URLRequestTest, ABadCertificateStopsTheRequestUntilTheCheckIsWaived) {
    EXPECT_FALSE(Fetch(HTTPPeer(ServerCertificate::kTrusted), "/echo").error);
    EXPECT_EQ(SSLThreadStorage::Get().certificate.GetSubject(), u"CN=trusted");

    const std::tuple<ServerCertificate, Error::Code, unistring> cases[] = {
        {ServerCertificate::kUntrusted, Error::kCertificateNotVerified, u"CN=untrusted"},
        {ServerCertificate::kMisnamed, Error::kCertificateNotVerified, u"CN=misnamed"},
        {ServerCertificate::kExpired, Error::kCertificateExpired, u"CN=expired"},
        {ServerCertificate::kSelfSigned, Error::kCertificateSelfSigned, u"CN=selfsigned"},
    };
    for (const auto& [certificate, code, subject] : cases) {
        const HTTPPeer peer(certificate);
        const Error error = Fetch(peer, "/echo").error;
        EXPECT_EQ(error, code) << subject;
        EXPECT_EQ(ErrorCertificate::CertificateOf(error).GetSubject(), subject);
        // Checked before the unverified fetch below, which does reach the peer.
        EXPECT_EQ(peer.Log(), "");
        EXPECT_THAT(Fetch(peer, "/echo", "", false).text, HasSubstr("GET /echo"));
    }
}

TEST(URLRequestTest, OnlyAWholeDownloadReplacesAContainer) {
    struct Provider : IDBBinaryDataReceiverDataProvider {
        void RequestDBBinaryData(DBBinaryData** out) override { *out = &data; }
        DBBinaryData data;
    } provider;
    const HTTPPeer peer;
    const auto download = [&](const std::string& path) {
        DBBinaryDataReceiver receiver(peer.URL(path), provider);
        const Error error = TFURLConnection::SendSynchronousRequest(TFURLRequest(peer.URL(path)), receiver);
        return error ? u"failed" : receiver.GetFileName();
    };
    EXPECT_EQ(download("/answer?body=x&Content-Disposition=attachment; filename=\"../a;b.zip\""), u"a;b.zip");
    EXPECT_EQ(provider.data.GetType(0), QuadChar::kType_FILE);

    const std::string bytes("%PDF\0\xFF", 6);
    WriteFile(peer.Folder() / "my doc.pdf", bytes);
    EXPECT_EQ(download("/files/my%20doc.pdf"), u"my doc.pdf");
    EXPECT_EQ(download("/answer?body=half&Content-Length=99"), u"failed");
    EXPECT_EQ(download("/answer?body=who&status=401"), u"failed");
    // The truncated answer and the complete but refused one both leave the PDF from the earlier
    // download in place. The provider hands out the same member each time, so an overwrite would
    // show here.
    EXPECT_EQ(provider.data.GetData(QuadChar::kType_PDF).AsStringView(), bytes);
}

/// What `ls -l /proc/self/fd` prints, started as a host starts a helper: the descriptors that the helper inherits.
std::string InheritedDescriptors() {
    int out[2];
    // Close-on-exec keeps both pipe ends out of the child; the copy that adddup2 makes on standard
    // output lacks the flag and survives.
    if (pipe2(out, O_CLOEXEC) != 0) return "";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    char* words[] = {const_cast<char*>("ls"), const_cast<char*>("-l"), const_cast<char*>("/proc/self/fd"), nullptr};
    pid_t child = 0;
    const bool started = posix_spawn(&child, "/bin/ls", &actions, nullptr, words, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end must be closed before the loop, or read would wait forever for an end
    // of file.
    close(out[1]);
    std::string listing;
    char block[4096];
    for (ssize_t count; (count = read(out[0], block, sizeof block)) > 0;) listing.append(block, count);
    close(out[0]);
    // The child is reaped after its output is drained, since waiting first could block both sides
    // on a full pipe.
    if (started) waitpid(child, nullptr, 0);
    return listing;
}

/// The inodes of this process's TCP connections to `port` on 127.0.0.1, as /proc/net/tcp lists them.
std::vector<std::string> ConnectionsTo(int port) {
    std::vector<std::string> inodes;
    std::istringstream table(ReadFile("/proc/self/net/tcp"));
    char remote[32];
    // The table shows the loopback address in hexadecimal with its bytes reversed, and the port as
    // four hexadecimal digits, so port 8080 becomes 1F90. Matching the remote column selects the
    // client's end; the server's end has this port in its local column.
    std::snprintf(remote, sizeof remote, "0100007F:%04X", port);
    for (std::string line; std::getline(table, line);) {
        std::istringstream fields(line);
        std::string slot, local, peer, state, queues, timer, retransmits, user, timeout, inode;
        fields >> slot >> local >> peer >> state >> queues >> timer >> retransmits >> user >> timeout >> inode;
        if (peer == remote) inodes.push_back("socket:[" + inode + "]");
    }
    return inodes;
}

// A helper that the host starts while a request uploads a form's file holds neither that file nor the connection.
TEST(URLRequestTest, AHelperStartedDuringARequestInheritsNeitherItsFileNorItsConnection) {
    const HTTPPeer peer;
    WriteFile(peer.Folder() / "in.txt", std::string(1 << 20, 'x'));
    std::thread request([&] { (void)Fetch(peer, "/silence", "--max-time 1 -F 'up=@$in'"); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    // The request has to be under way before the descriptors are inspected. The two-second
    // deadline keeps a request that does not arrive from hanging the test.
    while (peer.Log().find("/silence") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Both snapshots are taken while the one-second request is still open; after it the file and
    // the connection would be gone, and their absence would prove nothing.
    const std::vector<std::string> connections = ConnectionsTo(peer.Port());
    const std::string listing = InheritedDescriptors();
    // Joined before the ASSERT, whose early return would otherwise destroy a joinable thread and
    // terminate the process.
    request.join();
    // Shows that ls ran, since it lists its own open directory under /proc/. An empty listing
    // would satisfy the negative checks.
    EXPECT_THAT(listing, HasSubstr("/proc/"));
    EXPECT_THAT(listing, Not(HasSubstr("in.txt")));
    ASSERT_FALSE(connections.empty());
    for (const std::string& connection : connections) EXPECT_THAT(listing, Not(HasSubstr(connection)));
}

TEST(URLParserTest, FindsTheHostOfAnyText) {
    // The last @ before the path splits off the user, so a password may hold one, while an @ in
    // the query is ignored. Without a scheme, proxy:3128 counts as host and port, but a leading
    // slash means that there is no host.
    const std::pair<unistring, unistring> cases[] = {
        {u"HTTPS://ann:p@ss@host.test:8443/a:b?c@d", u"host.test:8443"},
        {u"http://host.test?x=1:2", u"host.test"},
        {u"http://[::1]/", u"[::1]"},
        {u"proxy:3128", u"proxy:3128"},
        {u"file:///a/b", u""},
        {u"/a/b:c", u""},
    };
    for (const auto& [url, address] : cases) EXPECT_EQ(TFURLParser(url).GetHostAddress(), address) << url;
}

}  // namespace
}  // namespace Zelto::Test
