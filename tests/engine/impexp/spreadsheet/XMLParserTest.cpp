/*
 * Holds the engine's own XML parser and the libxml2 adapter to the same interfaces and pins down
 * where their results differ. A test writes XML to a host file, wraps it as a path of the virtual
 * file system and hands that to an event or tree parser; events are written down as lines and
 * compared as a list. Further tests cover the token services through which handlers read names and
 * text, the wrapper that reports missing nodes as exceptions, and the casts between text and
 * numbers, which are measured against standard streams.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <libxml/globals.h>
#include <libxml/xmlerror.h>

#include <cstring>
#include <limits>
#include <sstream>

#include "engine/foundation/fs/tffs.h"
#include "engine/impexp/spreadsheet/xmlparse/LexicalCast.h"
#include "engine/impexp/spreadsheet/xmlparse/LibxmlAdapt.h"
#include "engine/impexp/spreadsheet/xmlparse/TFXMLAdapt.h"
#include "engine/impexp/spreadsheet/xmlparse/XMLParserNode.h"
#include "support/basekit/Sandbox.h"

namespace Zelto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
namespace support = Zelto::Test;

/// A file of the host as a path of the virtual file system.
class HostFile {
public:
    // The bytes must be on disk and the file system started before the base and the path on it are
    // made. Startup and shutdown are paired per object, and tests keep several objects alive at
    // once.
    HostFile(const std::filesystem::path& path, const std::string& bytes) {
        support::WriteFile(path, bytes);
        tffs_startup(nullptr);
        mBase = tffs_create_fs(kTFFSTypeBase, nullptr);
        mPath = tffs_create_path_internal(mBase, kTFFSPathText, path.c_str());
    }
    // A copy would release the same handles and call the shutdown a second time.
    HostFile(const HostFile&) = delete;
    HostFile& operator=(const HostFile&) = delete;
    // Undoes the constructor in reverse: the path goes before the base it was made on, and the
    // shutdown comes last.
    ~HostFile() {
        tffs_release(mPath);
        tffs_release(mBase);
        tffs_shutdown();
    }
    // The path stays owned by this object and may be used only as long as the object lives.
    TFFS_PRIVATE_PATH* path() const { return mPath; }

private:
    TFFS_PRIVATE_FSYS* mBase = nullptr;
    TFFS_PRIVATE_PATH* mPath = nullptr;
};

/// Writes down every event as a line.
class Recorder final : public OOXMLDefaultEventHandler {
public:
    // The service reaches this class through the base, whose mTokenService the later events use,
    // so the base is called first here and last in endParsing.
    void startParsing(OOXMLTokenService* service) override {
        OOXMLDefaultEventHandler::startParsing(service);
        events.push_back("parsing");
    }
    void endParsing() override {
        events.push_back("done");
        OOXMLDefaultEventHandler::endParsing();
    }
    void startDocument() override { events.push_back("document"); }
    void endDocument() override { events.push_back("end of document"); }
    // Gives a line such as "<x:row r 2 s 3": no closing bracket, and the attributes as the flat
    // run of names and values that the list holds.
    void startElement(OpaqueTextToken* name, OpaqueTextTokenList* attributes) override {
        std::string line = std::string("<") + mTokenService->GetUTF8CStr(name);
        const size_t count = mTokenService->CountItemsInList(attributes);
        for (size_t i = 0; i < count; ++i)
            line += std::string(" ") + mTokenService->GetUTF8CStrFromItemAtIndex(attributes, i);
        events.push_back(line);
    }
    void endElement(OpaqueTextToken* name) override {
        events.push_back(std::string("</") + mTokenService->GetUTF8CStr(name));
    }
    void characters(OpaqueTextToken* text) override {
        const std::string piece = mTokenService->GetUTF8CStr(text);
        // A parser may deliver one run of text in several calls, for example t, & and u. Joining
        // adjacent pieces keeps the expected lines independent of how the text was split.
        if (!events.empty() && events.back().starts_with("text ")) {
            events.back() += piece;
        } else {
            events.push_back("text " + piece);
        }
    }
    // Errors are counted and left out of the event list, so the tests do not depend on the wording
    // of messages.
    void fatalError(const char*, va_list) override { ++errors; }
    void error(const char*, va_list) override { ++errors; }

    std::vector<std::string> events;
    int errors = 0;
};

// The result of Parse is dropped here, so tests that check for success or failure call Parse
// themselves. The events are returned as a copy and stay in the recorder too.
std::vector<std::string> ParseAll(OOXMLEventParser& parser, Recorder& recorder) {
    parser.Parse(&recorder);
    return recorder.events;
}

class XMLParserTest : public ::testing::Test {
protected:
    // Belongs to the fixture and so outlives the parts, which are locals of the test bodies.
    support::TempFolder mFolder;
    int mCount = 0;
    // Numbers the files from part1.xml upwards, so a test can hold several parts without one
    // overwriting another. A HostFile cannot be copied, so a pointer hands it on.
    std::unique_ptr<HostFile> Part(const std::string& bytes) {
        return std::make_unique<HostFile>(mFolder / ("part" + std::to_string(++mCount) + ".xml"), bytes);
    }
};

constexpr char kPrefixed[] = R"(<x:sheet xmlns:x="urn:x" a="1"><x:row r="2" s="3"/>t&amp;u</x:sheet>)";

TEST_F(XMLParserTest, EventsKeepQualifiedNamesInBothBackEnds) {
    const auto part = Part(kPrefixed);
    TFXMLAdapt::XMLEventParser engine(part->path());
    Recorder engineEvents;
    // The namespace declaration is reported like an ordinary attribute, the empty element x:row
    // gives both a start and an end, and the escaped ampersand arrives decoded.
    EXPECT_THAT(ParseAll(engine, engineEvents),
                ElementsAre("parsing", "document", "<x:sheet xmlns:x urn:x a 1", "<x:row r 2 s 3", "</x:row",
                            "text t&u", "</x:sheet", "end of document", "done"));
    // Parse has consumed the whole document, so there is nothing left to step through.
    EXPECT_FALSE(engine.ParseNext());

    TFFSlibxmlAdapt::XMLEventParser libxml(part->path());
    Recorder libxmlEvents;
    // The engine's list is the expected value, so a difference in names, order or attributes
    // between the two back ends fails here.
    EXPECT_EQ(ParseAll(libxml, libxmlEvents), engineEvents.events);
    EXPECT_FALSE(libxml.ParseNext());
}

TEST_F(XMLParserTest, TheLibxmlEventParserReadsInChunksAndStopsAtErrors) {
    // A part of exactly two chunks still ends its document.
    std::string exact = "<a>";
    // The tags take 3 + 4 = 7 bytes, so the letters fill the rest of exactly two chunks. No short
    // read then announces the end of the file.
    exact += std::string(2 * TFFSlibxmlAdapt::XMLEventParser::kChunkSize - 7, 'x');
    exact += "</a>";
    ASSERT_EQ(exact.size(), 2 * TFFSlibxmlAdapt::XMLEventParser::kChunkSize);
    const auto whole = Part(exact);
    TFFSlibxmlAdapt::XMLEventParser wholeParser(whole->path());
    Recorder wholeEvents;
    EXPECT_TRUE(wholeParser.Parse(&wholeEvents));
    // The run of letters crosses the border between the chunks and must come out complete: substr
    // skips the 3 bytes of the start tag and drops 7 in all.
    EXPECT_THAT(wholeEvents.events,
                ElementsAre("parsing", "document", "<a", "text " + exact.substr(3, exact.size() - 7), "</a",
                            "end of document", "done"));

    const auto empty = Part("");
    TFFSlibxmlAdapt::XMLEventParser emptyParser(empty->path());
    Recorder emptyEvents;
    // An empty file fails before startParsing, so a handler cannot count on seeing even that
    // event.
    EXPECT_FALSE(emptyParser.Parse(&emptyEvents));
    EXPECT_THAT(emptyEvents.events, IsEmpty());

    const auto broken = Part("<a><b></a>");
    TFFSlibxmlAdapt::XMLEventParser brokenParser(broken->path());
    Recorder brokenEvents;
    EXPECT_FALSE(brokenParser.Parse(&brokenEvents));
    EXPECT_GT(brokenEvents.errors, 0);
    // After the mismatched end tag no further element or document event comes, but endParsing
    // still does, which lets a handler finish its work there.
    EXPECT_THAT(brokenEvents.events, ElementsAre("parsing", "document", "<a", "<b", "done"));

    // No entity is looked up, so one declared in the document stays unexpanded.
    const auto entities = Part(R"(<!DOCTYPE a [<!ENTITY e "expanded">]><a>&e;</a>)");
    TFFSlibxmlAdapt::XMLEventParser entityParser(entities->path());
    Recorder entityEvents;
    // Whether Parse succeeds is left open; what counts is that the replacement text turns up in no
    // recorded event.
    entityParser.Parse(&entityEvents);
    for (const std::string& event : entityEvents.events) EXPECT_EQ(event.find("expanded"), std::string::npos);
}

/// How often an application's handler of libxml2's messages on this thread was called.
void CountGenerically(void* count, const char*, ...) { ++*static_cast<int*>(count); }
// Both functions get back the pointer that was registered with them, so a single counter can serve
// both.
void CountStructured(void* count, xmlError*) { ++*static_cast<int*>(count); }

// An application's handlers of libxml2's messages on the thread stay its own and hear nothing of a part that is
// broken, whose parser hears of it as without them.
TEST_F(XMLParserTest, APartThatIsBrokenIsToldToItsParserAndNotToTheApplication) {
    // Registered by its address below, so the handlers must be removed again before this local
    // goes out of scope.
    int heard = 0;
    xmlSetGenericErrorFunc(&heard, CountGenerically);
    xmlSetStructuredErrorFunc(&heard, CountStructured);
    const auto broken = Part("<a><b></a>");
    TFFSlibxmlAdapt::XMLEventParser events(broken->path());
    Recorder recorder;
    EXPECT_FALSE(events.Parse(&recorder));
    EXPECT_GT(recorder.errors, 0);
    // The tree parser is held to the same rule: merely constructing it on the broken part must
    // leave the counter at 0.
    const TFFSlibxmlAdapt::XMLDOMParser tree(broken->path(), nullptr);
    EXPECT_EQ(heard, 0);
    // A counter of 0 would also result if the parsers had replaced the handlers for good, so the
    // registrations themselves are compared too.
    EXPECT_EQ(xmlStructuredError, CountStructured);
    EXPECT_EQ(xmlGenericError, CountGenerically);
    // The checks above are EXPECT and not ASSERT, so a failure does not return early and leave
    // handlers that point at a dead counter.
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    xmlSetGenericErrorFunc(nullptr, nullptr);
}

TEST_F(XMLParserTest, TheLibxmlTreeHoldsEveryNode) {
    const auto part = Part("<x:root xmlns:x=\"urn:x\" REF=\"A1\">\n <c>1</c> <d/> <c>2</c> <c>3</c><!--n--></x:root>");
    TFFSlibxmlAdapt::XMLDOMParser dom(part->path(), nullptr);
    OOXMLDOMParser::Node root = dom.GetDocumentRootNode();
    ASSERT_TRUE(root);
    char name[16];
    // The tree gives the local name without the prefix x, unlike the event parsers, which report
    // x:sheet in full.
    dom.CopyNodeName(root, name, sizeof name);
    EXPECT_STREQ(name, "root");
    // In order these are blanks, c, blanks, d, blanks, c, blanks, c and the comment, so a child's
    // index is not its place among the elements.
    EXPECT_EQ(dom.GetChildNodeCount(root), 9u);  // Five elements, three runs of blanks and a comment.
    // Attribute names are matched with their case here, while the wrapper over the engine's tree
    // finds REF when asked for ref.
    EXPECT_FALSE(dom.HasAttributeWithName(root, "ref"));
    EXPECT_TRUE(dom.HasAttributeWithName(root, "REF"));

    // The index counts from 0 among the elements named c and passes over d and the blanks, so 2
    // means the one that holds 3.
    OOXMLDOMParser::Node third = dom.AcquireNthElementWithName(root, "c", 2);
    ASSERT_TRUE(third);
    // An element has no value of its own in this tree: the 1 is the terminator alone, and the text
    // sits in its child node.
    EXPECT_EQ(dom.CopyNodeValue(third, name, sizeof name), 1u);
    EXPECT_STREQ(name, "");
    OOXMLDOMParser::Node text = dom.AcquireChildNodeAtIndex(third, 0);
    dom.CopyNodeValue(text, name, sizeof name);
    EXPECT_STREQ(name, "3");
    EXPECT_EQ(dom.AcquireNthElementWithName(root, "c", 3), nullptr);

    OOXMLDOMParser::Node attribute = dom.AcquireAttributeWithName(root, "REF");
    // Without a buffer the call returns a size to provide: 4 for the two characters of A1, one
    // more than text and terminator take.
    EXPECT_EQ(dom.CopyNodeValue(attribute, nullptr, 0), 4u);
    dom.CopyNodeValue(attribute, name, sizeof name);
    EXPECT_STREQ(name, "A1");
    // Nodes from the Acquire calls are released by the caller, and a null node is accepted as
    // well. The root came from a Get call and is not released.
    for (OOXMLDOMParser::Node node : {third, text, attribute, OOXMLDOMParser::Node{}}) dom.ReleaseNode(node);

    // The temporary HostFile is gone at the end of this statement, so the part has to be read
    // during construction. An unclosed element leaves no tree, and the null root then counts as a
    // node without children.
    TFFSlibxmlAdapt::XMLDOMParser broken(Part("<a>")->path(), nullptr);
    EXPECT_EQ(broken.GetDocumentRootNode(), nullptr);
    EXPECT_EQ(broken.GetChildNodeCount(nullptr), 0u);
}

TEST_F(XMLParserTest, TheEngineTreeMakesAnElementsTextItsOnlyChild) {
    const auto part = Part(R"(<root REF="A1"><c>text</c><empty/><c>two</c></root>)");
    ooxml_parser_imp::XMLParserFactory factory;
    const xmlparser::Parser parser(factory, part->path(), nullptr);
    const xmlparser::Node root = parser.getDocumentRootNode();
    // Names are found regardless of case through this layer: ref finds REF, and C below finds c.
    EXPECT_EQ(ooxml::parser::getAttributeFromNode(root, "ref"), "A1");
    EXPECT_EQ(ooxml::parser::getNodeName(root), "root");
    EXPECT_EQ(root.getChildNodeCount(), 3u);
    const xmlparser::Node second = root.getNamedElement("C", 1);
    EXPECT_EQ(second.getChildNodeCount(), 1u);
    EXPECT_EQ(ooxml::parser::getNodeValue(second.getChildNodeAtIndex(0)), "two");
    EXPECT_EQ(root.getNamedElement("empty").getChildNodeCount(), 0u);
    // The two elements named c have the indexes 0 and 1, so 2 is the first to fail. What is
    // missing is thrown as NotFound and not returned as null.
    EXPECT_THROW(root.getNamedElement("c", 2), xmlparser::NotFound);
    EXPECT_THROW(ooxml::parser::getAttributeFromNode(root, "missing"), xmlparser::NotFound);

    const std::string longText(100, 'v');
    const auto longPart = Part("<root>" + longText + "</root>");
    const xmlparser::Parser longParser(factory, longPart->path(), nullptr);
    // The text is asked of the element itself, not of its child as above, and all 100 characters
    // must come back.
    EXPECT_EQ(ooxml::parser::getNodeValue(longParser.getDocumentRootNode()), longText);

    // Constructing the wrapper on an unreadable part does not throw; the failure appears as
    // NotFound once the tree is used.
    const xmlparser::Parser unreadable(factory, Part("<a")->path(), nullptr);
    EXPECT_THROW(unreadable.getDocumentRootNode().getNamedElement("b"), xmlparser::NotFound);
}

/// A factory that makes no tree parser, for a caller whose monitor has given up or not.
class NoParsers final : public OOXMLParserFactory, public OOXMLParseActivityMonitor {
public:
    // One object serves as both factory and monitor, and its flag is fixed, so the test decides
    // beforehand whether a missing parser means cancellation.
    explicit NoParsers(bool canceled) : mCanceled(canceled) {}
    OOXMLDOMParser* AcquireDOMParser(TFFS_PRIVATE_PATH*, OOXMLParseActivityMonitor*) override { return nullptr; }
    void ReleaseDOMParser(OOXMLDOMParser*) override {}
    OOXMLEventParser* AcquireEventParser(TFFS_PRIVATE_PATH*) override { return nullptr; }
    void ReleaseEventParser(OOXMLEventParser*) override {}
    // Continue and HasCanceled answer from the same flag, so they cannot contradict each other.
    bool Continue() override { return !mCanceled; }
    bool HasCanceled() override { return mCanceled; }

private:
    bool mCanceled;
};

TEST(XMLParserLayerTest, AMissingTreeParserIsReportedWhenUsed) {
    NoParsers canceled(true);
    // A null parser together with a canceled monitor counts as cancellation and is thrown by the
    // constructor. The path can be null because NoParsers ignores it.
    EXPECT_THROW(xmlparser::Parser(canceled, nullptr, &canceled), xmlparser::ParserCanceled);
    NoParsers going(false);
    // Without cancellation the constructor accepts the missing parser, and the error waits until
    // the root is asked for.
    const xmlparser::Parser parser(going, nullptr, &going);
    EXPECT_THROW(parser.getDocumentRootNode(), OOXMLDOMParseError);
}

TEST(TokenServiceTest, BothServicesCompareExactlyAndRefuseForeignTokens) {
    TFXMLAdapt::TokenService engine;
    libxmlAdapt::TokenService libxml;
    for (OOXMLTokenService* service : std::initializer_list<OOXMLTokenService*>{&engine, &libxml}) {
        // A length of -1 reads up to the terminator, while a given length cuts: 3 of abcd equals
        // abc, and 2 of abc makes ab.
        OpaqueTextToken* abc = service->CreateToken(kOOXMLTokenUTF8, "abc", -1, false);
        OpaqueTextToken* abcCut = service->CreateToken(kOOXMLTokenUTF8, "abcd", 3, false);
        OpaqueTextToken* upper = service->CreateToken(kOOXMLTokenUTF8, "ABC", -1, false);
        OpaqueTextToken* ab = service->CreateToken(kOOXMLTokenUTF8, "abc", 2, true);
        EXPECT_TRUE(service->EqualToken(abc, abcCut));
        EXPECT_FALSE(service->EqualToken(abc, upper));
        EXPECT_FALSE(service->EqualToken(abc, ab));
        EXPECT_FALSE(service->EqualToken(abc, nullptr));
        EXPECT_STREQ(service->GetUTF8CStr(ab), "ab");

        char buffer[8] = "zzzzzzz";
        // The size includes the terminator: 2 has room for one letter and the zero, 1 for the zero
        // alone. The buffer starts full of z, so a missing terminator would show.
        EXPECT_EQ(service->CopyText(abc, kOOXMLTokenUTF8, buffer, 2), 2u);
        EXPECT_STREQ(buffer, "a");
        EXPECT_EQ(service->CopyText(abc, kOOXMLTokenUTF8, buffer, 1), 1u);
        EXPECT_STREQ(buffer, "");

        // The cast gives both branches the common base type, without which the two services could
        // not stand in one conditional expression.
        OOXMLTokenService& other = service == &engine ? static_cast<OOXMLTokenService&>(libxml) : engine;
        // The refusal must leave the token intact, since its own service still has to dispose of
        // it below.
        EXPECT_FALSE(other.DisposeToken(abc));
        // Comparing a foreign token with itself may give either answer, provided that its text is
        // not handed out.
        EXPECT_FALSE(other.EqualToken(abc, abc) && other.GetUTF8CStr(abc));
        EXPECT_EQ(other.GetUTF8CStr(abc), nullptr);
        for (OpaqueTextToken* token : {abc, abcCut, upper, ab}) EXPECT_TRUE(service->DisposeToken(token));
        EXPECT_FALSE(service->DisposeToken(nullptr));
    }

    // What each asks for a copy with no buffer.
    OpaqueTextToken* engineToken = engine.CreateToken(kOOXMLTokenUTF8, "abc", -1, false);
    OpaqueTextToken* libxmlToken = libxml.CreateToken(kOOXMLTokenUTF8, "abc", -1, false);
    // The engine asks for 4, the three letters and the terminator; the libxml service asks for one
    // more.
    EXPECT_EQ(engine.CopyText(engineToken, kOOXMLTokenUTF8, nullptr, 0), 4u);
    EXPECT_EQ(libxml.CopyText(libxmlToken, kOOXMLTokenUTF8, nullptr, 0), 5u);
    char16_t units[4];
    // The size passed is 8, in bytes, while the result of 4 counts units: three letters and the
    // terminator.
    EXPECT_EQ(engine.CopyText(engineToken, kOOXMLTokenUTF16, units, sizeof units), 4u);
    EXPECT_EQ(std::u16string(units), u"abc");
    // The libxml service refuses UTF-16 both ways: the copy returns 0, and creating a token from
    // it returns null.
    EXPECT_EQ(libxml.CopyText(libxmlToken, kOOXMLTokenUTF16, units, sizeof units), 0u);
    OpaqueTextToken* fromUnits = engine.CreateToken(kOOXMLTokenUTF16, u"abc", -1, false);
    // Tokens compare by their text, not by the encoding they were made from.
    EXPECT_TRUE(engine.EqualToken(engineToken, fromUnits));
    EXPECT_EQ(libxml.CreateToken(kOOXMLTokenUTF16, u"abc", -1, false), nullptr);
    for (OpaqueTextToken* token : {engineToken, fromUnits}) engine.DisposeToken(token);
    libxml.DisposeToken(libxmlToken);
    // Two null tokens count as equal, unlike a null and a real token.
    EXPECT_TRUE(libxml.EqualToken(nullptr, nullptr));
}

TEST(TokenServiceTest, AttributeNamesAreFoundOnlyAtNamePositions) {
    libxmlAdapt::TokenService service;
    // The layout is name, value, name, value and a closing null, here r with the value s, then s
    // with the value 5. The value s at index 1 comes before the name s at index 2 and must not be
    // taken for it.
    const unsigned char* items[] = {libxmlAdapt::AsLibxmlText("r"), libxmlAdapt::AsLibxmlText("s"),
                                    libxmlAdapt::AsLibxmlText("s"), libxmlAdapt::AsLibxmlText("5"), nullptr};
    libxmlAdapt::TextTokenListData list(&service, items);
    OpaqueTextToken* s = service.CreateToken(kOOXMLTokenUTF8, "s", -1, false);
    OpaqueTextToken* t = service.CreateToken(kOOXMLTokenUTF8, "t", -1, false);
    const OOXMLAttrList attributes{&service, reinterpret_cast<OpaqueTextTokenList*>(&list)};
    // Names and values are counted singly, without the closing null.
    EXPECT_EQ(service.CountItemsInList(reinterpret_cast<OpaqueTextTokenList*>(&list)), 4u);
    // The index is the place of the name in the flat list, and its value follows at 3.
    EXPECT_EQ(attributes.GetEffectiveIndexForAttributeNamed(s), 2);
    EXPECT_STREQ(attributes.GetValueAsUTF8CStrForName(s), "5");
    EXPECT_EQ(attributes.GetValueAsUTF8CStrForName(t), nullptr);
    // A token made from an item belongs to the caller, who disposes of it with the others. Index 4
    // is where the closing null stands and gives no token.
    OpaqueTextToken* item = service.CreateTokenFromItemAtIndex(reinterpret_cast<OpaqueTextTokenList*>(&list), 3);
    EXPECT_STREQ(service.GetUTF8CStr(item), "5");
    EXPECT_EQ(service.CreateTokenFromItemAtIndex(reinterpret_cast<OpaqueTextTokenList*>(&list), 4), nullptr);
    for (OpaqueTextToken* token : {s, t, item}) EXPECT_TRUE(service.DisposeToken(token));
}

TEST(LexicalCastTest, ReadsAsAStreamDoes) {
    // Leading blanks are skipped and reading stops at the first character that does not fit; no
    // digits or a value out of range give 0. In the unsigned type a minus wraps around, so -7
    // becomes 2^64 - 7. 2147483648 is one beyond the largest int32_t, so it is 0 there but whole
    // in uint64_t.
    const struct {
        const char* text;
        uint64_t unsignedValue;
        int32_t signedValue;
    } cases[] = {{"42", 42, 42},
                 {" \t42", 42, 42},
                 {"+42", 42, 42},
                 {"12abc", 12, 12},
                 {"abc", 0, 0},
                 {"", 0, 0},
                 {"-7", 18446744073709551609u, -7},
                 {"-2147483648", 18446744071562067968u, -2147483647 - 1},
                 {"2147483648", 2147483648u, 0},
                 {"99999999999999999999", 0, 0}};
    for (const auto& [text, unsignedValue, signedValue] : cases) {
        // What a standard stream reads is the reference.
        std::istringstream unsignedStream(text);
        uint64_t fromStream = 0;
        unsignedStream >> fromStream;
        // On overflow a stream stores the largest value and sets its fail state, so a failed read
        // is taken as 0 before comparing.
        EXPECT_EQ(unsignedStream.fail() ? 0 : fromStream, unsignedValue) << text;
        EXPECT_EQ(tools::lexical_cast<uint64_t>(std::string(text)), unsignedValue) << text;
        EXPECT_EQ(tools::lexical_cast<int32_t>(std::string(text)), signedValue) << text;
    }
    for (const char* text : {"1.5", " 1.5e2x", "-0.25", ".5", "5.", "1e", ".", "abc", "1e+3", "3.14159265", "+2"}) {
        std::istringstream stream(text);
        float fromStream = 0;
        stream >> fromStream;
        // No expected values are written down: the stream decides what doubtful texts such as "1e"
        // or "5." give, and its failure counts as 0.
        EXPECT_EQ(tools::lexical_cast<float>(std::string(text)), stream.fail() ? 0.0f : fromStream) << text;
    }
    // Covers the border of the stream's default six significant digits, where 100000 stays plain
    // and 1000000 turns to 1e+06, besides negative zero and infinity.
    for (const float value : {0.0f, -0.0f, 1.5f, -3.0f, 100000.0f, 1000000.0f, 999999.5f, 3.14159265f, 1e-7f, 1e-4f,
                              123456.7f, 175.91f, std::numeric_limits<float>::infinity()}) {
        std::ostringstream stream;
        stream << value;
        EXPECT_EQ(tools::lexical_cast<std::string>(value), stream.str()) << value;
    }
    // Fixed texts back up the comparison above, which by itself would not show what is printed.
    EXPECT_EQ(tools::lexical_cast<std::string>(1000000.0f), "1e+06");
    EXPECT_EQ(tools::lexical_cast<std::string>(21.0), "21");
    EXPECT_EQ(tools::lexical_cast<std::string>(uint64_t{18446744073709551615u}), "18446744073709551615");
    // The exponent is read, 1.5 times 100, and the x ends the number without making the cast fail.
    EXPECT_FLOAT_EQ(tools::lexical_cast<float>(std::string("1.5e2x")), 150.0f);
}

}  // namespace
}  // namespace Zelto
