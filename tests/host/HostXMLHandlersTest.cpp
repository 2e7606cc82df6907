#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlerror.h>
#include <libxslt/transform.h>
#include <libxslt/xsltutils.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/foundation/xml/TF_XML.h"
#include "engine/foundation/xml/TF_XML_SAX_Handler.h"
#include "engine/foundation/xml/TF_XSL.h"
#include "host/HostEnvironment.h"
#include "support/basekit/Sandbox.h"

namespace Zelto::Test {
namespace {

// An application's own handlers of libxml2 and libxslt.

/// Reads documents named "host:NAME", each of which is <host/>.
int MatchesHostScheme(const char* name) { return name && std::strncmp(name, "host:", 5) == 0; }
void* OpenHostDocument(const char*) { return new size_t(0); }
int ReadHostDocument(void* context, char* buffer, int length) {
    static constexpr std::string_view kDocument = "<host/>";
    size_t& offset = *static_cast<size_t*>(context);
    const size_t count = std::min<size_t>(length, kDocument.size() - offset);
    std::memcpy(buffer, kDocument.data() + offset, count);
    offset += count;
    return static_cast<int>(count);
}
int CloseHostDocument(void* context) {
    delete static_cast<size_t*>(context);
    return 0;
}

xmlParserInput* LoadAsTheHost(const char* url, const char*, xmlParserCtxt* context) {
    return xmlNewInputFromFile(context, url);
}

/// Messages, each whole, as a handler hears them from any thread.
struct Heard {
    std::mutex lock;
    std::vector<std::string> messages;

    [[gnu::format(printf, 2, 3)]] static void Hear(void* context, const char* format, ...) {
        auto& heard = *static_cast<Heard*>(context);
        va_list arguments;
        va_start(arguments, format);
        char text[512];
        std::vsnprintf(text, sizeof(text), format, arguments);
        va_end(arguments);
        const std::lock_guard guard(heard.lock);
        heard.messages.emplace_back(text);
    }
    static void HearError(void* context, xmlError* error) {
        Hear(context, "%s", error && error->message ? error->message : "(no words)");
    }
    size_t Count(const std::string& part) {
        const std::lock_guard guard(lock);
        return std::count_if(messages.begin(), messages.end(),
                             [&](const std::string& message) { return message.find(part) != std::string::npos; });
    }
};

bool ReadsHostDocument() {
    xmlDoc* document = xmlReadFile("host:anything", nullptr, XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    const bool read = document && xmlDocGetRootElement(document) &&
                      std::string_view(reinterpret_cast<const char*>(xmlDocGetRootElement(document)->name)) == "host";
    xmlFreeDoc(document);
    return read;
}

constexpr std::string_view kMessageStylesheet =
    "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'><xsl:output method='text'/>"
    "<xsl:template match='/'><xsl:message>from the {}</xsl:message>x</xsl:template></xsl:stylesheet>";

std::string MessageStylesheet(const std::string& who) {
    std::string text(kMessageStylesheet);
    return text.replace(text.find("{}"), 2, who);
}

/// The library's own XML work: a parse, and transforms whose stylesheet speaks, is broken, or fails to compile.
void UseTheLibrary(const TempFolder& folder, int transforms) {
    TF_XML xml;
    const auto parser = xml.GetParser(TF_XML_Parser::kDOM);
    ASSERT_FALSE(parser->Initialize(parser->GetSettings()));
    const auto tree = MakeRefCounted<TF_XML_Results>();
    constexpr std::string_view kDocument = "<a><b/></a>";
    EXPECT_FALSE(parser->GetResults(parser->GetInputSource(kDocument.data(), kDocument.size()), tree));
    WriteFile(folder / "in.xml", "<a/>");
    WriteFile(folder / "library.xsl", MessageStylesheet("library"));
    WriteFile(folder / "broken.xsl", "<xsl:stylesheet");
    for (int run = 0; run < transforms; ++run) {
        TF_XSL xsl;
        EXPECT_TRUE(xsl.transform(unistring((folder / "in.xml").string()), unistring((folder / "library.xsl").string()),
                                  unistring((folder / "out").string())));
        EXPECT_EQ(xsl.errorText, u"from the library\n");
        EXPECT_FALSE(xsl.transform(unistring((folder / "in.xml").string()), unistring((folder / "broken.xsl").string()),
                                   unistring((folder / "out").string())));
    }
}

// The library leaves libxml2 and libxslt to the application that it lives in: the input handler, the entity loader
// and the handlers of messages that the application set, on its own threads and on the one that ends the library, are
// the application's while the library works and after it ends.
TEST(HostXMLHandlersTest, TheApplicationsHandlersOfLibxmlOutliveTheLibrary) {
    xmlInitParser();
    const xmlExternalEntityLoader ordinary = xmlGetExternalEntityLoader();
    ASSERT_GE(xmlRegisterInputCallbacks(MatchesHostScheme, OpenHostDocument, ReadHostDocument, CloseHostDocument), 0);
    xmlSetExternalEntityLoader(LoadAsTheHost);
    Heard mine, otherThreads, stylesheets;
    xmlSetGenericErrorFunc(&mine, Heard::Hear);
    xsltSetGenericErrorFunc(&stylesheets, Heard::Hear);

    // A thread of the application's with a handler of its own, which speaks once the library has ended.
    std::atomic<int> stage{0};
    std::thread other([&] {
        xmlSetGenericErrorFunc(&otherThreads, Heard::Hear);
        stage = 1;
        while (stage != 2) std::this_thread::yield();
        xmlGenericError(xmlGenericErrorContext, "the other thread's own\n");
        EXPECT_TRUE(ReadsHostDocument());
    });
    while (stage != 1) std::this_thread::yield();
    {
        const HostEnvironment environment;
        const TempFolder folder;
        UseTheLibrary(folder, 2);
        EXPECT_TRUE(ReadsHostDocument());
    }
    stage = 2;
    other.join();

    EXPECT_EQ(xmlGetExternalEntityLoader(), LoadAsTheHost);
    EXPECT_EQ(xmlGenericError, Heard::Hear);
    EXPECT_EQ(xmlGenericErrorContext, &mine);
    EXPECT_EQ(xsltGenericError, Heard::Hear);
    EXPECT_EQ(xsltGenericErrorContext, &stylesheets);
    EXPECT_TRUE(ReadsHostDocument());
    EXPECT_EQ(otherThreads.Count("the other thread's own"), 1U);
    EXPECT_EQ(mine.messages, std::vector<std::string>());
    EXPECT_EQ(stylesheets.messages, std::vector<std::string>());

    xsltSetGenericErrorFunc(nullptr, nullptr);
    xmlSetGenericErrorFunc(nullptr, nullptr);
    xmlSetExternalEntityLoader(ordinary);
    xmlPopInputCallbacks();
}

// An application's thread that runs its own transforms while the library transforms on another hears each of its
// own messages through libxslt's hook, and none of the library's.
TEST(HostXMLHandlersTest, TheApplicationsTransformsHearTheirOwnMessagesBesideTheLibrarys) {
    Heard heard;
    xsltSetGenericErrorFunc(&heard, Heard::Hear);
    const HostEnvironment environment;
    const std::string stylesheetText = MessageStylesheet("application");
    xmlDoc* stylesheetDocument =
        xmlReadMemory(stylesheetText.data(), static_cast<int>(stylesheetText.size()), nullptr, nullptr, 0);
    xsltStylesheet* stylesheet = xsltParseStylesheetDoc(stylesheetDocument);
    ASSERT_NE(stylesheet, nullptr);
    xmlDoc* input = xmlReadMemory("<a/>", 4, nullptr, nullptr, 0);

    std::atomic<bool> libraryDone{false};
    int applicationRuns = 0;
    std::thread application([&] {
        while (!libraryDone || applicationRuns < 100) {
            xmlFreeDoc(xsltApplyStylesheet(stylesheet, input, nullptr));
            ++applicationRuns;
        }
    });
    const TempFolder folder;
    UseTheLibrary(folder, 50);
    libraryDone = true;
    application.join();

    // libxslt tells each message in two calls, the text and its end of line.
    EXPECT_EQ(heard.Count("from the application"), static_cast<size_t>(applicationRuns));
    EXPECT_EQ(heard.messages.size(), 2U * applicationRuns);
    xmlFreeDoc(input);
    xsltFreeStylesheet(stylesheet);
    xsltSetGenericErrorFunc(nullptr, nullptr);
}

/// A transform of the library on a stylesheet of the body, with what it answers and says.
std::pair<bool, std::string> Transform(const TempFolder& folder, const std::string& name, std::string_view body) {
    const auto path = [&](const std::string& file) { return unistring((folder / (name + file)).string()); };
    WriteFile(folder / (name + "in.xml"), "<a/>");
    WriteFile(folder / (name + ".xsl"),
              "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>" + std::string(body) +
                  "</xsl:stylesheet>");
    TF_XSL xsl;
    const bool done = xsl.transform(path("in.xml"), path(".xsl"), path("out"));
    return {done, xsl.errorText.ToUTF8()};
}

/// The parses and transforms of the library that have something to say: documents that are broken, stylesheets that
/// speak, are broken, fail as they run or reach what they may not.
void SayEverything(const TempFolder& folder, const std::string& name) {
    TF_XML xml;
    constexpr std::string_view kBroken = "<a><b></a>";
    const auto tree = xml.GetParser(TF_XML_Parser::kDOM);
    ASSERT_FALSE(tree->Initialize(tree->GetSettings()));
    EXPECT_TRUE(
        tree->GetResults(tree->GetInputSource(kBroken.data(), kBroken.size()), MakeRefCounted<TF_XML_Results>()));
    // Bytes that are no text in the encoding that the document names.
    constexpr std::string_view kMisencoded = "<?xml version='1.0' encoding='SHIFT_JIS'?><a>\x81\x20\xff\xfe</a>";
    EXPECT_TRUE(tree->GetResults(tree->GetInputSource(kMisencoded.data(), kMisencoded.size()),
                                 MakeRefCounted<TF_XML_Results>()));
    const auto events = xml.GetParser(TF_XML_Parser::kSAX);
    ASSERT_FALSE(events->Initialize(events->GetSettings()));
    TF_XML_SAX_Handler handler;
    events->SetSAXHandler(&handler);
    EXPECT_TRUE(events->Parse(events->GetInputSource(kBroken.data(), kBroken.size())));
    if (events->ParseFirst(events->GetInputSource(kBroken.data(), kBroken.size()))) {
        while (events->ParseNext()) {
        }
    }

    EXPECT_EQ(Transform(folder, name, "<xsl:template match='/'><xsl:message>said</xsl:message></xsl:template>"),
              std::pair(true, std::string("said\n")));
    for (const std::string_view body : {
             "<xsl:template match='/'>",
             "<xsl:template match='/'><xsl:value-of select='no-such-function()'/></xsl:template>",
             "<xsl:template match='/'><xsl:value-of select=\"document('/etc/passwd')\"/></xsl:template>",
             "<xsl:template match='/'><xsl:message terminate='yes'>ends</xsl:message></xsl:template>",
         }) {
        const auto [done, words] = Transform(folder, name, body);
        EXPECT_FALSE(done) << body;
        EXPECT_FALSE(words.empty()) << body;
    }
}

/// Stylesheets that libxslt does not compile, of which it tells only its process-wide hook; the transform names the
/// stylesheet and what it can tell of the fault.
void FailToCompile(const TempFolder& folder, const std::string& name) {
    for (const auto& [body, said] : std::initializer_list<std::pair<std::string_view, std::string_view>>{
             {"<xsl:template match='/'><xsl:value-of select='('/></xsl:template>", "The expression '(' does not"},
             {"<xsl:variable select='1'/>", "1 error"},
             {"<xsl:import href='missing.xsl'/>", "unable to load"},
         }) {
        const auto [done, words] = Transform(folder, name, body);
        EXPECT_FALSE(done) << body;
        EXPECT_NE(words.find(name + ".xsl does not compile"), std::string::npos) << words;
        EXPECT_NE(words.find(said), std::string::npos) << words;
    }
}

/// What the application found as the library worked on its threads.
struct Found {
    int hookTaken = 0;
    int handlersTaken = 0;
    std::vector<std::string> heardByThreads;
};

/// The library's XML work on so many threads at once, each of which has handlers of libxml2's messages of its own,
/// while another thread reads libxslt's hook.
Found WorkOnManyThreads(void (*work)(const TempFolder&, const std::string&), void* stylesheets) {
    constexpr int kThreads = 4;
    constexpr int kRounds = 10;
    const TempFolder folder;
    std::atomic<bool> done{false};
    std::atomic<int> hookTaken{0};
    std::thread watcher([&] {
        while (!done) {
            if (xsltGenericError != Heard::Hear || xsltGenericErrorContext != stylesheets) ++hookTaken;
            std::this_thread::yield();
        }
    });
    Heard heard;
    std::atomic<int> handlersTaken{0};
    std::vector<std::thread> threads;
    for (int thread = 0; thread < kThreads; ++thread) {
        threads.emplace_back([&, thread] {
            xmlSetGenericErrorFunc(&heard, Heard::Hear);
            xmlSetStructuredErrorFunc(&heard, Heard::HearError);
            for (int round = 0; round < kRounds; ++round) {
                work(folder, "t" + std::to_string(thread));
                const bool inPlace = xmlGenericError == Heard::Hear && xmlGenericErrorContext == &heard &&
                                     xmlStructuredError == Heard::HearError && xmlStructuredErrorContext == &heard;
                if (!inPlace) ++handlersTaken;
            }
            xmlSetStructuredErrorFunc(nullptr, nullptr);
            xmlSetGenericErrorFunc(nullptr, nullptr);
        });
    }
    for (std::thread& thread : threads) thread.join();
    done = true;
    watcher.join();
    return {hookTaken, handlersTaken, heard.messages};
}

// Threads that parse and transform, each with handlers of libxml2's messages of its own, while another reads libxslt's
// hook, find the application's handlers in place throughout. Those of libxml2 hear nothing of the library's work, nor
// does libxslt's hook of transforms that compile; of those that do not, it hears what libxslt tells nobody else.
TEST(HostXMLHandlersTest, TheApplicationsHandlersStayInPlaceWhileTheLibraryParsesAndTransformsOnManyThreads) {
    Heard stylesheets, newThreads;
    xsltSetGenericErrorFunc(&stylesheets, Heard::Hear);
    // The library's own threads, as one that parses a records document, start with these.
    xmlThrDefSetGenericErrorFunc(&newThreads, Heard::Hear);
    xmlThrDefSetStructuredErrorFunc(&newThreads, Heard::HearError);
    {
        const HostEnvironment environment;
        const Found working = WorkOnManyThreads(SayEverything, &stylesheets);
        EXPECT_EQ(working.hookTaken, 0);
        EXPECT_EQ(working.handlersTaken, 0);
        EXPECT_EQ(working.heardByThreads, std::vector<std::string>());
        EXPECT_EQ(stylesheets.messages, std::vector<std::string>());
        const Found failing = WorkOnManyThreads(FailToCompile, &stylesheets);
        EXPECT_EQ(failing.hookTaken, 0);
        EXPECT_EQ(failing.handlersTaken, 0);
        EXPECT_EQ(failing.heardByThreads, std::vector<std::string>());
        EXPECT_GT(stylesheets.Count("compil"), 0U);
    }
    EXPECT_EQ(newThreads.messages, std::vector<std::string>());
    xmlThrDefSetStructuredErrorFunc(nullptr, nullptr);
    xmlThrDefSetGenericErrorFunc(nullptr, nullptr);
    xsltSetGenericErrorFunc(nullptr, nullptr);
}

}  // namespace
}  // namespace Zelto::Test
