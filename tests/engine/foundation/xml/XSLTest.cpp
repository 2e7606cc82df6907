#include "XMLFixture.h"
#include "engine/foundation/xml/TF_XSL.h"

#include <fcntl.h>
#include <libxslt/transform.h>
#include <libxslt/xsltutils.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <future>
#include <optional>
#include <thread>

#include "basekit/thread/TaskHandler.h"
#include "basekit/thread/Thread.h"
#include "datacore/net/DocumentBound.h"
#include "datacore/net/TFURLParser.h"
#include "support/datacore/HTTPPeer.h"

namespace Zelto {

namespace {

using Zelto::Test::ReadFile;

/// Cancels a task handler from another thread 300 ms after it is made, as Ctrl-C would.
class LateStop {
public:
    explicit LateStop(TaskHandler& handler)
        : mThread([this, &handler] {
              std::this_thread::sleep_for(std::chrono::milliseconds(300));
              mStopped = std::chrono::steady_clock::now();
              handler.SetCancelled(true);
          }) {}
    LateStop(const LateStop&) = delete;
    LateStop& operator=(const LateStop&) = delete;
    ~LateStop() {
        if (mThread.joinable()) mThread.join();
    }

    /// How long ago the stop came, once it has.
    std::chrono::steady_clock::duration SinceStop() {
        const auto now = std::chrono::steady_clock::now();
        mThread.join();
        return now - mStopped;
    }

private:
    std::chrono::steady_clock::time_point mStopped;
    std::thread mThread;
};

class XSLTest : public XMLFixture {
protected:
    static std::string Stylesheet(const std::string& body) {
        return "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform' "
               "xmlns:str='http://exslt.org/strings'><xsl:output method='text'/><xsl:template match='/'>" +
               body + "</xsl:template></xsl:stylesheet>";
    }
    bool Transform(const std::string& document, const std::string& stylesheet, const std::string& output = "out") {
        return mXSL.transform(FileWith("in.xml", document).GetCommandLineFormat(),
                              FileWith("in.xsl", stylesheet).GetCommandLineFormat(),
                              unistring((mFolder / output).string()));
    }

    /// Writes the stylesheets that a stylesheet imports 40 deep, each importing the next twice, and answers the
    /// importing one.
    std::string ImportTree() const {
        std::string stylesheet;
        for (int level = 40; level >= 0; --level) {
            const std::string next = "<xsl:import href='i" + std::to_string(level + 1) + ".xsl'/>";
            stylesheet = "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>" +
                         (level < 40 ? next + next : "") + "<xsl:template name='t'/></xsl:stylesheet>";
            if (level > 0) FileWith("i" + std::to_string(level) + ".xsl", stylesheet);
        }
        return stylesheet;
    }

    const std::string mCopyText = Stylesheet("<xsl:value-of select='a'/><xsl:value-of select='a/@b'/>");
    TF_XSL mXSL;
};

TEST_F(XSLTest, AppliesExtensionsAndCollectsMessages) {
    EXPECT_TRUE(Transform("<a>x y z</a>",
                          Stylesheet("<xsl:message>hello</xsl:message><xsl:value-of select='str:tokenize(a)[2]'/>")));
    EXPECT_EQ(ReadFile(mFolder / "out"), "y");
    EXPECT_EQ(mXSL.errorText, u"hello\n");
}

TEST_F(XSLTest, ADocumentAndAStylesheetPackedByGzipAreReadAsWhatTheyHold) {
    // What the stylesheet includes, and the input again through document(), come packed too.
    FileWith("part.xsl", Gzipped({"<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
                                  "<xsl:template name='part'>[<xsl:value-of select=\"document('in.xml')/a\"/>]"
                                  "</xsl:template></xsl:stylesheet>"}));
    const std::string stylesheet =
        "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'><xsl:include "
        "href='part.xsl'/><xsl:output method='text'/><xsl:template match='/'><xsl:value-of select='a/@b'/>"
        "<xsl:call-template name='part'/></xsl:template></xsl:stylesheet>";
    EXPECT_TRUE(Transform(Gzipped({"<a b='2'>", "1</a>"}), Gzipped({stylesheet}))) << mXSL.errorText;
    EXPECT_EQ(ReadFile(mFolder / "out"), "2[1]");
    EXPECT_FALSE(Transform(Gzipped({"<a b='2'>1"}), Gzipped({stylesheet})));
}

/// An application's own handler of libxslt's messages, which counts them.
void CountMessage(void* count, const char*, ...) { ++*static_cast<int*>(count); }

// libxslt's hook for its messages is the process's, and the application's: a transform leaves it in place. It hears
// nothing of a transform's messages or of a stylesheet that is not well-formed; only what libxslt itself says of a
// stylesheet that does not compile, which it tells nowhere else.
TEST_F(XSLTest, LeavesTheApplicationsHookForMessagesItsOwn) {
    int count = 0;
    xsltSetGenericErrorFunc(&count, CountMessage);
    EXPECT_TRUE(Transform("<a>x</a>", Stylesheet("<xsl:message>hello</xsl:message>")));
    EXPECT_FALSE(Transform("<a/>", "<broken"));
    EXPECT_FALSE(Transform("<a/>", Stylesheet("<xsl:message terminate='yes'>stop</xsl:message>")));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(xsltGenericError, CountMessage);
    EXPECT_EQ(xsltGenericErrorContext, &count);
    EXPECT_FALSE(Transform("<a/>", Stylesheet("<xsl:value-of select='('/>")));
    EXPECT_GT(count, 0);
    EXPECT_EQ(xsltGenericError, CountMessage);
    xsltSetGenericErrorFunc(nullptr, nullptr);
}

// An expression that does not compile says why in libxml2's words, after libxslt's where the application hears those
// through KeepMessagesOfTransforms, and after the library's own where it does not.
TEST_F(XSLTest, AnExpressionThatDoesNotCompileSaysWhy) {
    for (const bool keeping : {true, false}) {
        xsltSetGenericErrorFunc(nullptr, keeping ? TF_XSL::KeepMessagesOfTransforms : nullptr);
        EXPECT_FALSE(Transform("<a/>", Stylesheet("<xsl:value-of select='('/>")));
        EXPECT_TRUE(mXSL.errorText.contains(keeping ? u"could not compile select expression '('"
                                                    : u"The expression '(' does not compile."))
            << mXSL.errorText;
        EXPECT_TRUE(mXSL.errorText.ends_with(u"\rInvalid expression\n")) << mXSL.errorText;
    }
    xsltSetGenericErrorFunc(nullptr, nullptr);
}

TEST_F(XSLTest, WritesToExactlyThePathGiven) {
    const std::string folder = Repeat(std::string(200, 'd') + "/", 6);
    std::filesystem::create_directories(mFolder / folder);
    EXPECT_TRUE(Transform("<a>x</a>", mCopyText, folder + "50%25"));
    EXPECT_EQ(ReadFile(mFolder / folder / "50%25"), "x");
    EXPECT_FALSE(Transform("<a>x</a>", mCopyText, "missing/out"));
    EXPECT_FALSE(Transform("<a>x</a>", mCopyText, "/dev/full"));
}

TEST_F(XSLTest, ExplainsFailures) {
    EXPECT_FALSE(Transform("<a/>", "<broken"));
    EXPECT_TRUE(mXSL.errorText.contains(u'\r')) << mXSL.errorText;
    EXPECT_FALSE(Transform("<a/>", Stylesheet("<xsl:message terminate='yes'>stop</xsl:message>")));
    EXPECT_TRUE(mXSL.errorText.starts_with(u"stop")) << mXSL.errorText;
    for (const std::string& document : HostileDocuments()) {
        mXSL.errorText.clear();
        EXPECT_FALSE(Transform(document, mCopyText)) << document.substr(0, 50);
        EXPECT_FALSE(mXSL.errorText.empty());
    }
    EXPECT_FALSE(std::filesystem::exists(mFolder / "out"));
}

TEST_F(XSLTest, LoadsImportsButNoEntities) {
    FileWith("base.xsl", mCopyText);
    EXPECT_TRUE(Transform("<a>x</a>",
                          "<stylesheet version='1.0' xmlns='http://www.w3.org/1999/XSL/Transform'>"
                          "<import href='base.xsl'/></stylesheet>"));
    for (const std::string& document : PryingDocuments()) {
        EXPECT_FALSE(OpensSecret([&] {
            Transform(document, mCopyText);
            Transform(document, Stylesheet("<xsl:value-of select=\"document('in.xml')\"/>"));
            Transform("<a/>", document);
        })) << document;
    }
}

/// A listening socket on 127.0.0.1 that nobody should reach.
class Listener {
public:
    Listener() : mSocket(socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof(address);
        EXPECT_EQ(bind(mSocket, reinterpret_cast<sockaddr*>(&address), size), 0);
        EXPECT_EQ(listen(mSocket, 4), 0);
        EXPECT_EQ(getsockname(mSocket, reinterpret_cast<sockaddr*>(&address), &size), 0);
        mURL = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/x.xml";
    }
    ~Listener() { close(mSocket); }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    const std::string& URL() const { return mURL; }
    bool WasReached() const {
        const int connection = accept(mSocket, nullptr, nullptr);
        if (connection >= 0) close(connection);
        return connection >= 0;
    }

private:
    int mSocket;
    std::string mURL;
};

// A stylesheet reads its input, itself and what it imports or includes, and nothing else: it writes no file, makes no
// folder and reaches no server, not even to import a stylesheet, and trying fails the transform with a message, leaving
// the output unwritten.
TEST_F(XSLTest, ReadsOnlyItsOwnDocumentsAndWritesNothing) {
    FileWith("base.xsl",
             "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
             "<xsl:template name='own'><xsl:value-of select=\"count(document('')//xsl:template)\"/>"
             "</xsl:template></xsl:stylesheet>");
    FileWith("part.xsl",
             "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
             "<xsl:template name='part'><xsl:value-of select=\"count(document('')//xsl:template)\"/>"
             "</xsl:template><xsl:template name='unused'/></xsl:stylesheet>");
    EXPECT_TRUE(
        Transform("<a>x</a>",
                  "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
                  "<xsl:import href='base.xsl'/><xsl:output method='text'/><xsl:template match='/'>"
                  "<xsl:value-of select=\"document('in.xml')/a\"/><xsl:value-of select=\"name(document('')/*)\"/>"
                  "<xsl:call-template name='own'/><xsl:call-template name='part'/></xsl:template>"
                  "<xsl:include href='part.xsl'/></xsl:stylesheet>"))
        << mXSL.errorText;
    EXPECT_EQ(ReadFile(mFolder / "out"), "xxsl:stylesheet12");
    std::filesystem::remove(mFolder / "out");

    FileWith("other.xml", "<a>other</a>");
    const Listener server;
    const std::string exsl =
        "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform' "
        "xmlns:exsl='http://exslt.org/common' extension-element-prefixes='exsl'>"
        "<xsl:template match='/'>";
    const std::string written = (mFolder / "written").string();
    for (const std::string& stylesheet : {
             Stylesheet("<xsl:value-of select=\"document('other.xml')\"/>"),
             Stylesheet("<xsl:value-of select=\"document('" + (mFolder / "other.xml").string() + "')\"/>"),
             Stylesheet("<xsl:value-of select=\"document('file://" + (mFolder / "other.xml").string() + "')\"/>"),
             Stylesheet("<xsl:value-of select=\"document('" + server.URL() + "')\"/>"),
             Stylesheet("<xsl:value-of select=\"document('other.xml', /)\"/>"),
             Stylesheet("<xsl:value-of select=\"document(str:split('in.xml other.xml', ' '), document(''))\"/>"),
             exsl + "<exsl:document href='" + written +
                 "' method='text'>x</exsl:document></xsl:template></xsl:stylesheet>",
             exsl + "<exsl:document href='written/a/b'>x</exsl:document></xsl:template></xsl:stylesheet>",
         }) {
        mXSL.errorText.clear();
        EXPECT_FALSE(Transform("<a>x</a>", stylesheet)) << stylesheet;
        EXPECT_TRUE(mXSL.errorText.contains(u"refused")) << mXSL.errorText;
    }
    // libxml2 fetches a URL whatever the case of its scheme.
    std::string upper = server.URL();
    upper.replace(0, 4, "HTTP");
    for (const auto& [element, url] : std::vector<std::pair<std::string, std::string>>{
             {"import", server.URL()}, {"include", server.URL()}, {"import", upper}}) {
        mXSL.errorText.clear();
        EXPECT_FALSE(Transform("<a>x</a>",
                               "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
                               "<xsl:" +
                                   element + " href='" + url + "'/></xsl:stylesheet>"));
        EXPECT_TRUE(mXSL.errorText.contains(u"unable to load")) << mXSL.errorText;
    }
    EXPECT_FALSE(server.WasReached());
    EXPECT_FALSE(std::filesystem::exists(mFolder / "written"));
    EXPECT_FALSE(std::filesystem::exists(mFolder / "out"));
}

// A transform that waits for a server's answer holds up no transform of another thread, which ends meanwhile.
TEST_F(XSLTest, ATransformThatWaitsForAServerHoldsUpNoOtherThreadsTransform) {
    const Zelto::Test::HTTPPeer server;
    const std::string path = "/gate?body=" + TFURLParser::PercentEncode(mCopyText);
    const UniversalPath input = FileWith("waiting.xml", "<a b='2'>1</a>");
    std::thread waiting([&] {
        TF_XSL xsl;
        EXPECT_TRUE(
            xsl.transform(input.GetCommandLineFormat(), server.URL(path), unistring((mFolder / "waited").string())))
            << xsl.errorText;
    });
    for (int look = 0; look < 1000 && server.Log().empty(); ++look)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    auto local = std::async(std::launch::async, [&] { return Transform("<a>x</a>", mCopyText); });
    const bool endedMeanwhile = local.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    server.OpenGate();
    waiting.join();
    EXPECT_TRUE(endedMeanwhile);
    EXPECT_TRUE(local.get()) << mXSL.errorText;
    EXPECT_EQ(ReadFile(mFolder / "out"), "x");
    EXPECT_EQ(ReadFile(mFolder / "waited"), "12");
}

// A stylesheet given as a URL, and what it imports from its server, come through the library's URL layer, over TLS
// too, and within their bound, which fails the transform with a text that names it.
TEST_F(XSLTest, FetchesAStylesheetFromAServerWithinItsBound) {
    using Zelto::Test::HTTPPeer;
    using Zelto::Test::ServerCertificate;
    const DocumentBound::Limit limit(64 << 10);
    const std::string padding = "<!--" + std::string(70 << 10, ' ') + "-->";
    const auto importing = [](const std::string& href) {
        return "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'><xsl:import href='" +
               href + "'/></xsl:stylesheet>";
    };
    for (const auto certificate : {std::optional<ServerCertificate>(), std::optional(ServerCertificate::kTrusted)}) {
        const HTTPPeer server(certificate);
        Zelto::Test::WriteFile(server.Folder() / "copy.xsl", mCopyText);
        Zelto::Test::WriteFile(server.Folder() / "large.xsl", padding + mCopyText);
        Zelto::Test::WriteFile(server.Folder() / "imports.xsl", importing("copy.xsl"));
        Zelto::Test::WriteFile(server.Folder() / "imports-large.xsl", importing("large.xsl"));
        const auto transform = [&](const char* path) {
            mXSL.errorText.clear();
            std::filesystem::remove(mFolder / "out");
            return mXSL.transform(FileWith("in.xml", "<a b='2'>1</a>").GetCommandLineFormat(),
                                  server.URL(std::string("/files/") + path), unistring((mFolder / "out").string()));
        };
        for (const char* path : {"copy.xsl", "imports.xsl"}) {
            EXPECT_TRUE(transform(path)) << path << mXSL.errorText;
            EXPECT_EQ(ReadFile(mFolder / "out"), "12") << path;
        }
        for (const char* path : {"large.xsl", "imports-large.xsl"}) {
            EXPECT_FALSE(transform(path)) << path;
            EXPECT_TRUE(mXSL.errorText.contains(u"The answer is larger than 64 KiB.")) << path << mXSL.errorText;
            EXPECT_FALSE(std::filesystem::exists(mFolder / "out")) << path;
        }
    }
}

// A stylesheet given as a URL imports and includes from its own server alone: an address on another server, or one on
// its own that sends it elsewhere, fails the transform, and the other server hears nothing.
TEST_F(XSLTest, AStylesheetFromAServerReachesNoOtherServer) {
    using Zelto::Test::HTTPPeer;
    const HTTPPeer server, other;
    Zelto::Test::WriteFile(other.Folder() / "copy.xsl", mCopyText);
    const std::string elsewhere = other.URL("/files/copy.xsl").ToUTF8();
    const std::string sent = "/answer?status=302&amp;Location=" + TFURLParser::PercentEncode(elsewhere);
    for (const std::string& href : {elsewhere, sent, server.URL(sent).ToUTF8()}) {
        for (const char* element : {"import", "include"}) {
            Zelto::Test::WriteFile(
                server.Folder() / "main.xsl",
                "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'><xsl:" +
                    std::string(element) + " href='" + href + "'/></xsl:stylesheet>");
            mXSL.errorText.clear();
            EXPECT_FALSE(mXSL.transform(FileWith("in.xml", "<a b='2'>1</a>").GetCommandLineFormat(),
                                        server.URL("/files/main.xsl"), unistring((mFolder / "out").string())))
                << href;
            EXPECT_TRUE(mXSL.errorText.contains(u"unable to load")) << href << mXSL.errorText;
        }
    }
    EXPECT_EQ(other.Log(), "");
    EXPECT_FALSE(std::filesystem::exists(mFolder / "out"));
}

// A stylesheet given as a URL imports from its server by any name of it: its scheme or host in other letters, or the
// scheme of a request by GET where the stylesheet was asked for by POST.
TEST_F(XSLTest, AStylesheetFromAServerImportsFromItByAnyNameOfIt) {
    using Zelto::Test::HTTPPeer;
    const HTTPPeer server;
    Zelto::Test::WriteFile(server.Folder() / "copy.xsl", mCopyText);
    std::string port = server.URL("").ToUTF8();
    port.erase(0, port.rfind(':'));
    for (const auto& [stylesheet, imported] : std::vector<std::pair<std::string, std::string>>{
             {"http://localhost", "HTTP://LocalHost"}, {"httppost://127.0.0.1", "http://127.0.0.1"}}) {
        Zelto::Test::WriteFile(server.Folder() / "main.xsl",
                               "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
                               "<xsl:import href='" +
                                   imported + port + "/files/copy.xsl'/></xsl:stylesheet>");
        mXSL.errorText.clear();
        std::filesystem::remove(mFolder / "out");
        EXPECT_TRUE(mXSL.transform(FileWith("in.xml", "<a b='2'>1</a>").GetCommandLineFormat(),
                                   unistring::FromUTF8(stylesheet + port + "/files/main.xsl"),
                                   unistring((mFolder / "out").string())))
            << stylesheet << mXSL.errorText;
        EXPECT_EQ(ReadFile(mFolder / "out"), "12") << stylesheet;
    }
}

// The messages of a stylesheet given by a URL that holds a login name it, and what it includes or imports, without it.
TEST_F(XSLTest, NamesAStylesheetFromAServerWithoutItsLogin) {
    using Zelto::Test::HTTPPeer;
    const HTTPPeer server;
    const std::string head = "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>";
    Zelto::Test::WriteFile(
        server.Folder() / "broken.xsl",
        head + "<xsl:template match='/'><xsl:value-of select='(('/></xsl:template></xsl:stylesheet>");
    Zelto::Test::WriteFile(server.Folder() / "includes.xsl",
                           head + "<xsl:include href='absent.xsl'/></xsl:stylesheet>");
    Zelto::Test::WriteFile(server.Folder() / "fails.xsl",
                           head +
                               "<xsl:template match='/'><xsl:message>said</xsl:message>"
                               "<xsl:value-of select='foo()'/></xsl:template></xsl:stylesheet>");
    for (const auto& [name, named] : std::vector<std::pair<std::string, std::string>>{
             {"broken.xsl", "broken.xsl"}, {"includes.xsl", "absent.xsl"}, {"fails.xsl", "fails.xsl"}}) {
        std::string url = server.URL("/files/" + name).ToUTF8();
        url.insert(url.find("//") + 2, "ann:s3cret@");
        mXSL.errorText.clear();
        EXPECT_FALSE(mXSL.transform(FileWith("in.xml", "<a/>").GetCommandLineFormat(), unistring::FromUTF8(url),
                                    unistring((mFolder / "out").string())));
        EXPECT_TRUE(mXSL.errorText.contains(server.URL("/files/" + named))) << mXSL.errorText;
        EXPECT_FALSE(mXSL.errorText.contains(u"s3cret") || mXSL.errorText.contains(u"ann")) << mXSL.errorText;
    }
}

// A stylesheet imports files alone: a pipe that nobody writes, whose opening would wait for ever, a device or a folder
// fails the transform at once.
TEST_F(XSLTest, ImportsNoPipeOrDevice) {
    const std::string fifo = mFolder / "pipe.xsl";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::atomic<bool> done = false;
    std::thread opener([&] {
        // Lets a transform that waits to open the pipe go on.
        for (int look = 0; look < 40 && !done; ++look) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const int pipe = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (pipe >= 0) close(pipe);
    });
    const auto started = std::chrono::steady_clock::now();
    for (const std::string& name : {fifo, std::string("/dev/zero"), (mFolder / ".").string()}) {
        mXSL.errorText.clear();
        EXPECT_FALSE(Transform("<a/>",
                               "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
                               "<xsl:import href='" +
                                   name + "'/></xsl:stylesheet>"));
        EXPECT_TRUE(mXSL.errorText.contains(u"unable to load")) << mXSL.errorText;
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
    done = true;
    opener.join();
}

// The stylesheet itself may come through a pipe, which is read as it comes and hears a stop while it stalls; any
// other file but a plain one is refused, with the reason.
TEST_F(XSLTest, ReadsAStylesheetFromAPipeAsItComes) {
    std::signal(SIGPIPE, SIG_IGN);
    const std::string fifo = mFolder / "pipe.xsl";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const auto transform = [&](const std::string& stylesheet) {
        mXSL.errorText.clear();
        return mXSL.transform(FileWith("in.xml", "<a b='2'>1</a>").GetCommandLineFormat(), unistring(stylesheet),
                              unistring((mFolder / "out").string()));
    };
    // Written a piece at a time, by a writer that comes late.
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const int pipe = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
        const size_t half = mCopyText.size() / 2;
        EXPECT_EQ(write(pipe, mCopyText.data(), half), ssize_t(half));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(write(pipe, mCopyText.data() + half, mCopyText.size() - half), ssize_t(mCopyText.size() - half));
        close(pipe);
    });
    EXPECT_TRUE(transform(fifo)) << mXSL.errorText;
    writer.join();
    EXPECT_EQ(ReadFile(mFolder / "out"), "12");
    std::filesystem::remove(mFolder / "out");

    // A writer that stalls halfway.
    std::atomic<bool> heard = false;
    std::thread staller([&] {
        const int pipe = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
        EXPECT_GT(write(pipe, mCopyText.data(), 20), 0);
        while (!heard) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        close(pipe);
    });
    TaskHandler handler;
    const ScopedTaskHandler scope(&handler);
    LateStop stop(handler);
    EXPECT_FALSE(transform(fifo));
    EXPECT_LT(stop.SinceStop(), std::chrono::seconds(1));
    heard = true;
    staller.join();
    EXPECT_TRUE(mXSL.errorText.contains(u"stopped")) << mXSL.errorText;
    EXPECT_FALSE(std::filesystem::exists(mFolder / "out"));
    handler.SetCancelled(false);

    for (const std::string& name : {std::string("/dev/zero"), mFolder.Path().string()}) {
        EXPECT_FALSE(transform(name));
        EXPECT_EQ(mXSL.errorText, unistring("The stylesheet " + name + " is neither a file nor a pipe.\n"));
    }
}

// XInclude is the application's to ask for, for its own transforms: none of the library's reads a file through it.
TEST_F(XSLTest, ProcessesNoXIncludeWhateverTheApplicationAsks) {
    FileWith("secret.txt", "secret");
    FileWith(
        "base.xsl",
        "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
        "<xi:include href='secret.txt' parse='text' xmlns:xi='http://www.w3.org/2001/XInclude'/></xsl:stylesheet>");
    const int applications = xsltGetXIncludeDefault();
    xsltSetXIncludeDefault(1);
    EXPECT_TRUE(Transform("<a/>",
                          "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
                          "<xsl:import href='base.xsl'/><xsl:output method='text'/><xsl:template match='/'>"
                          "<xsl:value-of select=\"document('base.xsl')\"/></xsl:template></xsl:stylesheet>"))
        << mXSL.errorText;
    xsltSetXIncludeDefault(applications);
    EXPECT_EQ(ReadFile(mFolder / "out"), "");
}

/// A template that calls itself twice `depth` deep, and makes `leaf` at the end.
std::string CallTree(int depth, const std::string& leaf) {
    return "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'><xsl:template match='/'>"
           "<r><xsl:call-template name='t'><xsl:with-param name='n' select='" +
           std::to_string(depth) +
           "'/></xsl:call-template></r></xsl:template><xsl:template name='t'><xsl:param name='n'/><xsl:choose>"
           "<xsl:when test='$n &gt; 0'><xsl:call-template name='t'><xsl:with-param name='n' select='$n - 1'/>"
           "</xsl:call-template><xsl:call-template name='t'><xsl:with-param name='n' select='$n - 1'/>"
           "</xsl:call-template></xsl:when><xsl:otherwise>" +
           leaf + "</xsl:otherwise></xsl:choose></xsl:template></xsl:stylesheet>";
}

// A result of a billion nodes ends the transform once it passes the bound, with a message that names it, and so does
// a stylesheet that would import a billion stylesheets.
TEST_F(XSLTest, BoundsTheNodesThatATransformHolds) {
    EXPECT_TRUE(Transform("<r>" + Repeat("<a/>", 1000) + "</r>", CallTree(10, "<x/>"))) << mXSL.errorText;
    std::filesystem::remove(mFolder / "out");
    std::string doubling = "<xsl:variable name='v0'>" + Repeat("<x/>", 16) + "</xsl:variable>";
    for (int level = 1; level < 8; ++level) {
        doubling += "<xsl:variable name='v" + std::to_string(level) + "'>" +
                    Repeat("<xsl:copy-of select='$v" + std::to_string(level - 1) + "'/>", 16) + "</xsl:variable>";
    }
    for (const std::string& stylesheet :
         {CallTree(30, "<x/>"), Stylesheet(doubling + "<xsl:copy-of select='$v7'/>"), ImportTree()}) {
        mXSL.errorText.clear();
        EXPECT_FALSE(Transform("<a/>", stylesheet));
        EXPECT_TRUE(mXSL.errorText.contains(u"1000000 nodes")) << mXSL.errorText;
    }
    EXPECT_FALSE(std::filesystem::exists(mFolder / "out"));
}

// A stop of the calling thread's task ends a transform within a little, whether it makes nodes, calls templates,
// evaluates one long expression or reads the stylesheets that its stylesheet imports.
TEST_F(XSLTest, HearsAStopAtAnyPoint) {
    std::string leaves =
        "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
        "<xsl:template match='/'><xsl:call-template name='t1'/></xsl:template>";
    for (int level = 1; level <= 40; ++level) {
        const std::string next = "<xsl:call-template name='t" + std::to_string(level + 1) + "'/>";
        leaves += "<xsl:template name='t" + std::to_string(level) + "'>" + next + next + "</xsl:template>";
    }
    leaves += "<xsl:template name='t41'/></xsl:stylesheet>";
    const std::string many = "<r>" + Repeat("<a/>", 50000) + "</r>";
    for (const auto& [document, stylesheet] : std::vector<std::pair<std::string, std::string>>{
             {"<a/>", CallTree(40, "")},
             {"<a/>", leaves},
             {many, Stylesheet("<xsl:value-of select='count(//a[count(//a) &gt; 0])'/>")},
             {"<a/>", ImportTree()},
         }) {
        TaskHandler handler;
        const ScopedTaskHandler scope(&handler);
        mXSL.errorText.clear();
        LateStop stop(handler);
        EXPECT_FALSE(Transform(document, stylesheet));
        EXPECT_LT(stop.SinceStop(), std::chrono::seconds(1));
        EXPECT_TRUE(mXSL.errorText.contains(u"stopped")) << mXSL.errorText;
    }
    EXPECT_FALSE(std::filesystem::exists(mFolder / "out"));
}

// A stop ends the reading of an input that makes no node for as long as it lasts, a start tag that blanks never end,
// which is read on a descriptor that closes on exec.
TEST_F(XSLTest, HearsAStopWhileItReadsItsInput) {
    std::signal(SIGPIPE, SIG_IGN);
    const std::string fifo = mFolder / "in.xml";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::vector<int> readers;
    std::thread writer([&] {
        const int pipe = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
        // The transform holds the other end a little later, which a program started meanwhile must not inherit.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
            std::error_code error;
            const int descriptor = std::stoi(entry.path().filename().string());
            if (descriptor == pipe || std::filesystem::read_symlink(entry.path(), error) != fifo) continue;
            readers.push_back(fcntl(descriptor, F_GETFD) & FD_CLOEXEC);
        }
        const std::string blanks = "<a" + std::string(65536, ' ');
        for (size_t at = 0; write(pipe, blanks.data() + at, blanks.size() - at) > 0; at = 2) {
        }
        close(pipe);
    });
    TaskHandler handler;
    const ScopedTaskHandler scope(&handler);
    LateStop stop(handler);
    EXPECT_FALSE(mXSL.transform(unistring(fifo), FileWith("in.xsl", mCopyText).GetCommandLineFormat(),
                                unistring((mFolder / "out").string())));
    EXPECT_LT(stop.SinceStop(), std::chrono::seconds(1));
    writer.join();
    EXPECT_TRUE(mXSL.errorText.contains(u"stopped")) << mXSL.errorText;
    EXPECT_EQ(readers, std::vector<int>{FD_CLOEXEC});
    EXPECT_FALSE(std::filesystem::exists(mFolder / "out"));
}

}  // namespace

}  // namespace Zelto
