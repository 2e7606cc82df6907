/*
 * Checks the parser that fills a TF_XML_Results tree, reading from memory, files, gzip, zip
 * entries and a web server. Its trees are held against FromWholeDocument(), which lets libxml2
 * build its whole document and then copies that, with Dump() turning both trees into comparable
 * text. Other tests count libxml2's allocations or stop a parse through a task's handler. The
 * fixture's tree is shared within a test, so it is reset wherever an empty tree is to prove a
 * failure.
 */
#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlmemory.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <optional>

#include "XMLFixture.h"
#include "basekit/thread/Task.h"
#include "basekit/thread/TaskHandler.h"
#include "datacore/net/DocumentBound.h"
#include "engine/foundation/fs/IFileStream.h"
#include "engine/foundation/fs/IFileSystem.h"
#include "engine/foundation/fs/IPath.h"
#include "engine/foundation/fs/Retained.h"
#include "engine/foundation/xml/libxml/TF_XML_Libxml_Results_Builder.h"
#include "support/datacore/HTTPPeer.h"

namespace Zelto {

namespace {

using TreeParserTest = XMLFixture;

/// Counts libxml2's allocations for as long as it lives.
class LibxmlAllocations {
public:
    // The functions in force are saved before they are replaced, so the destructor can put them
    // back. The counter is static and starts again here, so two of these objects must not be alive
    // together.
    LibxmlAllocations() {
        xmlMemGet(&mFree, &mMalloc, &mRealloc, &mStrdup);
        sCount = 0;
        xmlMemSetup(std::free, Malloc, Realloc, Strdup);
    }
    ~LibxmlAllocations() { xmlMemSetup(mFree, mMalloc, mRealloc, mStrdup); }
    // A copy would put the saved functions back a second time, perhaps while another counter is at
    // work.
    LibxmlAllocations(const LibxmlAllocations&) = delete;
    LibxmlAllocations& operator=(const LibxmlAllocations&) = delete;

    size_t count() const { return sCount; }

private:
    // A growing block counts again in Realloc, so the sum is of calls, not of live blocks or
    // bytes; freeing is not counted.
    static void* Malloc(size_t size) { return ++sCount, std::malloc(size); }
    static void* Realloc(void* block, size_t size) { return ++sCount, std::realloc(block, size); }
    static char* Strdup(const char* text) { return ++sCount, ::strdup(text); }

    // The hooks that libxml2 takes are plain function pointers with no room for an object, so the
    // count has to be static. It is not atomic: parse on one thread while counting.
    static inline size_t sCount = 0;
    xmlFreeFunc mFree = nullptr;
    xmlMallocFunc mMalloc = nullptr;
    xmlReallocFunc mRealloc = nullptr;
    xmlStrdupFunc mStrdup = nullptr;
};

/// Every node in the order of making, with its links as indexes.
std::string Dump(TF_XML_Results& tree) {
    // Null is 0 and the nodes count from 1. The numbering needs a pass of its own because links
    // may point to nodes made later. With a made first and its child b second, the lines are "0 0
    // 2 0 a=" and "1 0 0 0 b=".
    std::map<const TF_XML_Result*, size_t> indexes{{nullptr, 0}};
    for (const TF_XML_Result* node : tree.GetRawNodeList()) indexes.emplace(node, indexes.size());
    std::string dump;
    for (const TF_XML_Result* node : tree.GetRawNodeList()) {
        for (const TF_XML_Result* link : {node->parent, node->next, node->FirstChild(), node->firstAttribute}) {
            dump += std::to_string(indexes[link]) + ' ';
        }
        dump += node->name.ToUTF8() + '=' + node->value.ToUTF8() + '\n';
    }
    return dump;
}

/// The tree as it is copied from the whole document that libxml2 makes of the bytes or the file, or nothing when that
/// fails.
std::optional<std::string> FromWholeDocument(std::string_view bytes, uint32_t options, const char* path = nullptr) {
    using Option = TF_XML_Settings::Option;
    const std::unique_ptr<xmlParserCtxt, decltype(&xmlFreeParserCtxt)> context(xmlNewParserCtxt(), xmlFreeParserCtxt);
    const int libxmlOptions = options & Option::kDropBlanks ? XML_PARSE_NOBLANKS : 0;
    if (options & Option::kElementsOnly) {
        // With these callbacks gone, libxml2 makes no nodes for comments and processing
        // instructions, so the text on both sides of one arrives as a single text.
        context->sax->comment = nullptr;
        context->sax->processingInstruction = nullptr;
    }
    const std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> document(
        path ? xmlCtxtReadFile(context.get(), path, nullptr, libxmlOptions)
             : xmlCtxtReadMemory(context.get(), bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
                                 libxmlOptions),
        xmlFreeDoc);
    // A document pointer is not enough for success: a validity error or a lack of memory also
    // counts as a refusal, and the parser under test is expected to refuse then too.
    if (!document || !context->valid || context->errNo == XML_ERR_NO_MEMORY) return std::nullopt;
    // A reference to an entity that libxml2 leaves in place, in a text or an attribute, refuses the document.
    const std::function<bool(const xmlNode*)> refers = [&](const xmlNode* node) {
        for (; node; node = node->next) {
            if (node->type == XML_ENTITY_REF_NODE || refers(node->children)) return true;
            // Attributes are looked at on elements alone, since the other node types of libxml2 do
            // not all have the properties field; a DTD or a text read through it would give
            // garbage.
            if (node->type != XML_ELEMENT_NODE) continue;
            for (const xmlAttr* attribute = node->properties; attribute; attribute = attribute->next) {
                if (refers(attribute->children)) return true;
            }
        }
        return false;
    };
    // The walk starts at the document's children, not at the root element, so it covers what
    // stands before and after the root as well.
    if (refers(document->children)) return std::nullopt;
    const auto tree = MakeRefCounted<TF_XML_Results>();
    TF_XML_Libxml_Results_Builder(tree, options & Option::kElementsOnly)
        .AddNodes(xmlDocGetRootElement(document.get()), options & Option::kLinkTopLevelNodes);
    return Dump(*tree);
}

// The table fixes rules that are easy to break. Attribute names that differ just in case are one
// attribute: after P='1' and p='2' the tree holds P="2", with the first spelling and the last
// value. Text after a child element is taken when the element has no text yet ("<a><b/>y</a>"
// gives y) and dropped when it has ("<a>x<b/>y<c/></a>" keeps x), while a CDATA section after a
// child is still added.
TEST_F(TreeParserTest, FoldsTextAndDropsWhatTheTreeCannotHold) {
    const struct {
        const char* in;
        uint32_t options;
        const char* out;
    } cases[] = {
        {"<a>x<![CDATA[y]]></a>", 0, "<a>y</a>"},
        {"<a><![CDATA[x]]> <![CDATA[y]]></a>", 0, "<a>xy</a>"},
        {"<a>x<b>t</b><![CDATA[y]]></a>", 0, "<a>xy<b>t</b></a>"},
        {"<a>x<b/>y<c/></a>", 0, "<a>x<b></b><c></c></a>"},
        {"<a><b/>y</a>", 0, "<a>y<b></b></a>"},
        {"<a> <b/> </a>", Option::kDropBlanks, "<a><b></b></a>"},
        {"<a P='1' q='' p='2'/>", 0, R"(<a q="" P="2"></a>)"},
        {"<x:a xmlns:x='urn:x' x:b='1'/>", 0, R"(<a x:b="1"></a>)"},
        {"<a><!--c--><?p?></a>", 0, "<a><comment>c</comment></a>"},
        {"<a><!--c--></a>", Option::kElementsOnly, "<a></a>"},
        {"<a/><!--c-->", 0, "<a></a>"},
        {"<a/><?p?><!--c-->", Option::kLinkTopLevelNodes, "<a></a><comment>c</comment>"},
    };
    for (const auto& [in, options, out] : cases) {
        ASSERT_FALSE(Load(in, options)) << in;
        EXPECT_EQ(Written(), out) << in;
    }
}

// Each document goes two ways, through the parser and through libxml2's whole document, and the
// results must agree, refusals included. No expected tree is written down, so a new document can
// be added without working out its result.
TEST_F(TreeParserTest, BuildsTheTreeThatTheWholeDocumentGives) {
    // The three nested documents differ by one level each, so a limit on depth that falls among
    // them must take effect at the same level both ways.
    const std::string documents[] = {
        "<a>x<![CDATA[y]]></a>",
        "<a> <![CDATA[x]]> y <![CDATA[z]]><![CDATA[]]></a>",
        "<a>x<b/>y<c/>z</a>",
        "<a><b/>y</a>",
        "<a P='1' q='' p='2' P='3'/>",
        "<x:a xmlns:x='urn:x' x:b='1' y:c='2'><y:d/><x:e xmlns:x='urn:y'/></x:a>",
        "<a xmlns='urn:d' b='1'><b xmlns=''/></a>",
        "<a b='1 &amp; 2 &#38; &lt;&#x26;amp; &amp;#38;'>&amp;&#32;x&lt;&#10;</a>",
        "<a n='\xC3\xA9'>\xE6\x9D\xB1</a>",
        "<!--before--><?p?><a><!--c--><?p x?>t<!--d-->u</a><!--after--><?q?><!--last-->",
        "<?xml version='1.0'?>\n<a>\n  <b>x</b>\n  <c> </c>\n  <d>\n</d> t <e/>\n</a>\n",
        "<a> <!--c--> <b/> <?p?> </a>",
        "<a><b/> <c/>x <d/> </a>",
        "<a>x <b/> </a>",
        "<a>\r\n<b/>\r\n</a>",
        "<a xml:space='preserve'> <b/> <c xml:space='default'> <d/> </c></a>",
        "<a>&#32;<b/>&#10;</a>",
        "<a xml:lang='en' xml:id='x1'/>",
        "<a xml:id='1'/>",
        "<!DOCTYPE a [<!ENTITY e 'v'><!ATTLIST a d CDATA 'def'>]><a b='x&e;y'>&e;x<b>&e;</b></a>",
        "<!DOCTYPE a [<!ELEMENT a (b)*><!ELEMENT b (#PCDATA)>]><a> <b>x</b> </a>",
        "<a>" + Repeat("x&amp;", 5000) + "</a>",
        Repeat("<a>", 256) + Repeat("</a>", 256),
        Repeat("<a>", 257) + Repeat("</a>", 257),
        Repeat("<a>", 258) + Repeat("</a>", 258),
    };
    const uint32_t optionSets[] = {0, Option::kDropBlanks, Option::kElementsOnly | Option::kLinkTopLevelNodes,
                                   Option::kElementsOnly | Option::kDropBlanks | Option::kLinkTopLevelNodes};
    // A task that lets the parse go on changes nothing.
    TaskHandler goesOn;
    Task task(0, Task::kCancellable, 0, 0, &goesOn);
    for (const uint32_t options : optionSets) {
        // One parser reads the whole list for a set of options, good documents after refused ones,
        // so state left over from a failure would show in the next tree.
        const auto parser = Parser(TF_XML_Parser::kDOM, options);
        parser->SetTask(&task);
        for (const std::string& document : documents) {
            mTree->Reset();
            const Error error = parser->GetResults(parser->GetInputSource(document.data(), document.size()), mTree);
            const std::optional<std::string> expected = FromWholeDocument(document, options);
            if (!expected) {
                EXPECT_EQ(error, Error::kXMLParseFailed) << options << ' ' << document.substr(0, 80);
                EXPECT_EQ(mTree->GetNumberOfParsedItems(), 0u);
                continue;
            }
            EXPECT_FALSE(error) << options << ' ' << document.substr(0, 80);
            // Dump() compares links and the order of making, which is stricter than comparing the
            // written text.
            EXPECT_EQ(Dump(*mTree), *expected) << options << ' ' << document.substr(0, 80);
        }
    }
}

TEST_F(TreeParserTest, ReadsATextBeyondLibxmlsLimitUnlessADTDDeclaresEntities) {
    // libxml2 by itself refuses a text of more than ten million characters, from a file or in memory.
    const std::string text(10'500'000, 'x');
    // Three stretches pass the limit separately: the text of b, the blanks between the elements
    // and the attribute of c.
    const std::string document = "<a><b>" + text + "</b>" + std::string(10'500'000, ' ') + "<c v='" + text + "'/></a>";
    const std::string declared = "<!DOCTYPE a [<!ENTITY e 'v'>]>" + document;
    for (const uint32_t options : {0u, uint32_t{Option::kElementsOnly | Option::kDropBlanks}}) {
        const auto parser = Parser(TF_XML_Parser::kDOM, options);
        const TF_XML_Parser::Input inputs[] = {parser->GetInputSource(FileWith("long.xml", document)),
                                               parser->GetInputSource(document.data(), document.size())};
        for (const auto& input : inputs) {
            mTree->Reset();
            ASSERT_FALSE(parser->GetResults(input, mTree)) << options;
            // The blanks between b and c make no node, so c follows b directly with either set of
            // options.
            const TF_XML_Result* b = mTree->GetFirstChild(Root());
            ASSERT_TRUE(b && b->next);
            EXPECT_EQ(b->value.size(), text.size());
            EXPECT_EQ(mTree->GetAttribute(u"v", b->next).size(), text.size());
        }
        const auto errors = MakeRefCounted<TF_XML_Errors>();
        mTree->Reset();
        EXPECT_EQ(parser->GetResults(parser->GetInputSource(FileWith("declared.xml", declared)), mTree, errors),
                  Error::kXMLParseFailed);
        EXPECT_EQ(mTree->GetNumberOfParsedItems(), 0u);
        // The failure must be reported once, and the count above shows that no half-read tree is
        // left.
        EXPECT_EQ(errors->GetCount(), 1u);
    }
}

TEST_F(TreeParserTest, AFilePackedByGzipReadsAsTheDocumentThatItHoldsWithinTheSameBounds) {
    const std::string text(10'500'000, 'x');
    const std::string document = "<a><b>" + text + "</b><c v='1'/><!-- note --></a>";
    const std::string declared = "<!DOCTYPE a [<!ENTITY e 'v'>]>" + document;
    const auto parser = Parser(TF_XML_Parser::kDOM, 0);
    const auto read = [&](const std::string& name, const std::string& bytes) {
        mTree->Reset();
        return parser->GetResults(parser->GetInputSource(FileWith(name, bytes)), mTree);
    };
    ASSERT_FALSE(read("plain.xml", document));
    const std::string plain = Dump(*mTree);
    // The halves meet in the middle of the long text, so a reader that stopped after the first
    // member would lose the end of the text and the closing tags.
    const std::string half = document.substr(0, document.size() / 2), rest = document.substr(document.size() / 2);
    // Bytes after the last member that do not begin another one are passed over, so the third file
    // gives the same tree.
    for (const std::string& packed : {Gzipped({document}), Gzipped({half, rest}), Gzipped({document}) + "trailing"}) {
        ASSERT_FALSE(read("packed.xml.gz", packed)) << packed.size();
        EXPECT_EQ(Dump(*mTree), plain);
    }
    // As plain, a document that declares a DTD is read within libxml2's limits, which its long text passes.
    EXPECT_EQ(read("declared.xml.gz", Gzipped({declared})), Error::kXMLParseFailed);
    const std::string cut = Gzipped({document});
    // The first file loses its 8-byte trailer and 12 bytes of data; the second keeps 30 bytes and
    // goes on with bytes that are no valid packed data.
    for (const std::string& damaged : {cut.substr(0, cut.size() - 20), cut.substr(0, 30) + std::string(200, '!')}) {
        EXPECT_EQ(read("damaged.xml.gz", damaged), Error::kXMLParseFailed);
        EXPECT_EQ(mTree->GetNumberOfParsedItems(), 0u);
    }
}

// A string of UTF-16 units is read as what it is, even when its declaration says ISO-8859-1. Raw
// bytes with that declaration must be read by it, as a lone E9 is not valid UTF-8. The flag after
// a string tells whether it names a place to read from or is the document itself.
TEST_F(TreeParserTest, ReadsBuffersWhateverTheyDeclare) {
    const auto parser = Parser(TF_XML_Parser::kDOM, 0);
    const auto bytes = [&](std::string_view text) { return parser->GetInputSource(text.data(), text.size()); };
    const unistring clipboard = unistring(kTFXML_XMLHeader_UTF16NoBOM) + u"<a>\u00E9</a>";
    const TF_XML_Parser::Input inputs[] = {
        parser->GetInputSource(clipboard, false),
        parser->GetInputSource(unistring(u"<?xml version='1.0' encoding='ISO-8859-1'?><a>\u00E9</a>"), false),
        bytes(clipboard.ToUTF8()),
        bytes("\xFF\xFE" + clipboard.ConvertToStdString(Unicode::Encoding::kUTF16LE)),
        bytes("<?xml version='1.0' encoding='ISO-8859-1'?><a>\xE9</a>"),
        parser->GetInputSource(u"file://" + FileWith("a.xml", "<a>\xC3\xA9</a>").GetCommandLineFormat(), true),
    };
    for (const auto& input : inputs) {
        mTree->Reset();
        // The difference of pointers is the position in the list, which names the failing input.
        ASSERT_FALSE(parser->GetResults(input, mTree)) << &input - inputs;
        EXPECT_EQ(Root()->value, u"\u00E9") << &input - inputs;
    }
}

TEST_F(TreeParserTest, ReadsADocumentFromAServerWhoseCertificateIsTrusted) {
    using Zelto::Test::HTTPPeer;
    using Zelto::Test::ServerCertificate;
    const auto parser = Parser(TF_XML_Parser::kDOM, 0);
    // Whatever the scheme, the answer is fetched within its bound.
    const DocumentBound::Limit limit(64 << 10);
    // The first round has no certificate, the second has a trusted one, so the same answers are
    // expected with and without TLS.
    for (const auto certificate : {std::optional<ServerCertificate>(), std::optional(ServerCertificate::kTrusted)}) {
        const HTTPPeer peer(certificate);
        Zelto::Test::WriteFile(peer.Folder() / "a.xml", "<a>\xC3\xA9</a>");
        Zelto::Test::WriteFile(peer.Folder() / "large.xml", "<a>" + std::string(70 << 10, 'x') + "</a>");
        mTree->Reset();
        ASSERT_FALSE(parser->GetResults(parser->GetInputSource(peer.URL("/files/a.xml"), true), mTree));
        EXPECT_EQ(Root()->value, u"\u00E9");
        EXPECT_NE(parser->GetResults(parser->GetInputSource(peer.URL("/files/none.xml"), true), mTree), Error::kNone);
        // The earlier tree is cleared here so that the count of 0 below speaks for the oversized
        // answer.
        mTree->Reset();
        EXPECT_EQ(parser->GetResults(parser->GetInputSource(peer.URL("/files/large.xml"), true), mTree),
                  Error::kXMLParseFailed);
        EXPECT_EQ(mTree->GetNumberOfParsedItems(), 0u);
    }
    const HTTPPeer impostor(ServerCertificate::kUntrusted);
    EXPECT_EQ(parser->GetResults(parser->GetInputSource(impostor.URL("/files/a.xml"), true), mTree),
              Error::kXMLParseFailed);
    // The parse must fail before the peer has anything to log, and so before the document is asked
    // for.
    EXPECT_EQ(impostor.Log(), "");
}

TEST_F(TreeParserTest, ReadsAnEntryOfAZipArchive) {
    using tffs_imp::Adopt;
    const std::string archive = mFolder / "a.zip";
    Zelto::Test::RunPython(
        "import sys, zipfile\nwith zipfile.ZipFile(sys.argv[1], 'w', 8) as z: z.writestr('a.xml', '<a>x</a>')",
        {archive});
    tffs_startup(nullptr);
    const auto file = Adopt(Adopt(tffs_create_fs(kTFFSTypeBase, nullptr))->CreatePath(kTFFSPathText, archive.c_str()));
    const auto zip = Adopt(tffs_create_fs(kTFFSTypeZipRead, Adopt(file->OpenStream("r")).Get()));
    // The archive and its paths are used after the shutdown, so they have to keep what they need
    // alive by themselves.
    tffs_shutdown();

    const auto parser = Parser(TF_XML_Parser::kDOM, Option::kValidateDTD);
    const auto read = [&](const char* name) {
        return parser->GetResults(parser->GetInputSource(Adopt(zip->CreatePath(kTFFSPathText, name)).Get()), mTree);
    };
    // A missing entry has to end as an ordinary parse failure, after which the same parser still
    // reads a good one. Validation is on, yet an entry without a DTD is accepted.
    EXPECT_EQ(read("missing.xml"), Error::kXMLParseFailed);
    ASSERT_FALSE(read("a.xml"));
    EXPECT_EQ(Written(), "<a>x</a>");
}

// Counts libxml2's allocations for 100 and for 10000 comments, from memory and from an archive. If
// a comment cost even one allocation, the second parse would need some 9900 more than the first;
// the bound allows fewer than 1000.
TEST_F(TreeParserTest, ATreeOfElementsOnlyTakesNothingForComments) {
    using tffs_imp::Adopt;
    const std::string archive = mFolder / "comments.zip";
    Zelto::Test::RunPython(
        "import sys, zipfile\nwith zipfile.ZipFile(sys.argv[1], 'w', 8) as z:\n"
        "    for n in (100, 10000): z.writestr('%d.xml' % n, '<a>x' + '<!--c-->' * n + 'y<b/></a>')",
        {archive});
    tffs_startup(nullptr);
    const auto file = Adopt(Adopt(tffs_create_fs(kTFFSTypeBase, nullptr))->CreatePath(kTFFSPathText, archive.c_str()));
    const auto zip = Adopt(tffs_create_fs(kTFFSTypeZipRead, Adopt(file->OpenStream("r")).Get()));
    tffs_shutdown();

    const auto parser = Parser(TF_XML_Parser::kDOM, Option::kElementsOnly);
    const auto allocations = [&](int comments, bool fromArchive) {
        const std::string bytes = "<a>x" + Repeat("<!--c-->", comments) + "y<b/></a>";
        const std::string name = std::to_string(comments) + ".xml";
        mTree->Reset();
        // The counter is created after the strings and before the parse, and its destructor
        // restores libxml2's functions when the lambda returns.
        const LibxmlAllocations counted;
        EXPECT_FALSE(parser->GetResults(
            fromArchive ? parser->GetInputSource(Adopt(zip->CreatePath(kTFFSPathText, name.c_str())).Get())
                        : parser->GetInputSource(bytes.data(), bytes.size()),
            mTree));
        return counted.count();
    };
    for (const bool fromArchive : {false, true}) {
        const size_t few = allocations(100, fromArchive);
        const size_t many = allocations(10000, fromArchive);
        EXPECT_LT(many, few + 1000) << fromArchive;
        // The text on both sides of a comment is one.
        EXPECT_EQ(Written(), "<a>xy<b></b></a>");
    }
}

// Walks through a parser's life: a parse before Initialize() is refused, null settings are refused
// without spoiling the parser for a proper start, and after Shutdown() it cannot be started again.
// A TF_XML object also does not accept a parser that another one handed out.
TEST_F(TreeParserTest, WorksOnlyBetweenInitializeAndShutdown) {
    EXPECT_FALSE(mXML.GetParser(TF_XML_Parser::ParserType(3)));
    const auto parser = mXML.GetParser(TF_XML_Parser::kDOM);
    EXPECT_FALSE(TF_XML().IsValidParser(parser));
    EXPECT_EQ(parser->GetResults(parser->GetInputSource("<a/>", 4), mTree), Error::kCommandInvalid);
    EXPECT_EQ(parser->Initialize(nullptr), Error::kUnknown);
    EXPECT_FALSE(parser->Initialize(parser->GetSettings()));
    EXPECT_EQ(parser->GetResults(nullptr, mTree), Error::kEmptyResult);
    parser->Shutdown();
    EXPECT_EQ(parser->Initialize(parser->GetSettings()), Error::kUnknown);
}

// The element is declared EMPTY but holds text, so the document is well-formed and not valid. It
// must load unless validation is asked for.
TEST_F(TreeParserTest, ValidatesOnRequest) {
    const std::string dtd = "<!DOCTYPE a [<!ELEMENT a EMPTY>]>";
    EXPECT_FALSE(Load(dtd + "<a>x</a>"));
    EXPECT_EQ(Load(dtd + "<a>x</a>", Option::kValidateDTD), Error::kXMLParseFailed);
    EXPECT_FALSE(Load(dtd + "<a/>", Option::kValidateDTD));
}

// The tree is not reset between the documents, so the count of 1 shows that the element loaded
// first outlives each failure.
TEST_F(TreeParserTest, BadDocumentsLeaveTheTreeAlone) {
    ASSERT_FALSE(Load("<kept/>"));
    const auto parser = Parser(TF_XML_Parser::kDOM, 0);
    for (const std::string& document : HostileDocuments()) {
        const auto errors = MakeRefCounted<TF_XML_Errors>();
        EXPECT_EQ(parser->GetResults(parser->GetInputSource(document.data(), document.size()), mTree, errors),
                  Error::kXMLParseFailed)
            << document.substr(0, 50);
        EXPECT_EQ(errors->GetCount(), 1u);
        EXPECT_EQ(mTree->GetNumberOfParsedItems(), 1u);
    }
}

/// Says stop at one of the questions of a task, and counts them.
class StopAtQuestion : public TaskHandler {
public:
    explicit StopAtQuestion(int stopAt) : mStopAt(stopAt) {}

    // The question is counted before it is compared: with 2 the first answer is 1 < 2, go on, and
    // the second is 2 < 2, stop. With INT_MAX it never says stop here.
    bool Continue(Task&) override { return ++mAsked < mStopAt; }
    int Asked() const { return mAsked; }

private:
    const int mStopAt;
    int mAsked = 0;
};

TEST_F(TreeParserTest, ATaskThatSaysStopEndsTheParseWhereItStands) {
    // Whole, the document is not well-formed: a parse that reached its end would fail. It has no text, which libxml2
    // would still hand to a first parse that found the DTD and left the document to libxml2's own.
    const std::string body = "<a>" + Repeat("<b\n/>", 100'000);
    // Read as it is parsed, and, with a DTD, parsed into libxml2's document.
    for (const std::string prolog : {"", "<!DOCTYPE a [<!ELEMENT a ANY>]>"}) {
        ASSERT_FALSE(Load("<kept/>"));
        const auto parser = Parser(TF_XML_Parser::kDOM, 0);
        StopAtQuestion stopper(2);
        Task task(0, Task::kCancellable, 0, 0, &stopper);
        parser->SetTask(&task);
        const std::string cut = prolog + body + "<c>";
        const auto errors = MakeRefCounted<TF_XML_Errors>();
        // libxml2 keeps its last error from one parse to the next. Without this, the line checked
        // below could belong to an earlier document.
        xmlResetLastError();
        EXPECT_EQ(parser->GetResults(parser->GetInputSource(cut.data(), cut.size()), mTree, errors),
                  Error::kUserCanceled)
            << prolog;
        // No question after the one that said stop, which came a few hundred lines in: libxml2 read no further, and
        // what it last complained of lies there, not at the end.
        EXPECT_EQ(stopper.Asked(), 2) << prolog;
        const xmlError* last = xmlGetLastError();
        EXPECT_LT(last ? last->line : 0, 1000) << prolog;
        EXPECT_TRUE(errors->IsEmpty()) << prolog;
        EXPECT_EQ(Written(), "<kept></kept>") << prolog;
    }
    // libxml2's document is copied into the tree after the parse, which a stop at the last question cuts short.
    const std::string whole = "<!DOCTYPE a [<!ELEMENT a ANY>]>" + body + "</a>";
    const auto parser = Parser(TF_XML_Parser::kDOM, 0);
    const auto questions = [&](int stopAt) {
        mTree->Reset();
        StopAtQuestion stopper(stopAt);
        Task task(0, Task::kCancellable, 0, 0, &stopper);
        parser->SetTask(&task);
        const Error error = parser->GetResults(parser->GetInputSource(whole.data(), whole.size()), mTree);
        return std::pair(error, stopper.Asked());
    };
    // The first run goes to the end and counts the questions. The second stops at the last of
    // them, when libxml2 has finished and the tree is being filled, and the tree must still end up
    // empty.
    const auto [read, asked] = questions(INT_MAX);
    ASSERT_FALSE(read);
    // One a and 100000 b.
    EXPECT_EQ(mTree->GetNumberOfParsedItems(), 100'001u);
    const auto [stopped, askedWhenStopped] = questions(asked);
    EXPECT_EQ(stopped, Error::kUserCanceled);
    EXPECT_EQ(askedWhenStopped, asked);
    EXPECT_EQ(mTree->GetNumberOfParsedItems(), 0u);
}

TEST_F(TreeParserTest, NeverOpensWhatADocumentNames) {
    const auto parser = Parser(TF_XML_Parser::kDOM, Option::kValidateDTD);
    // Reading the secret file directly must be noticed; otherwise the checks below would pass even
    // if OpensSecret() could see nothing.
    EXPECT_TRUE(OpensSecret([&] { parser->GetResults(parser->GetInputSource(PathOf("secret")), mTree); }));
    for (const std::string& document : PryingDocuments()) {
        EXPECT_FALSE(OpensSecret([&] {
            // Each document is read from memory and from a file, because a file gives relative
            // names a folder to be resolved against.
            Load(document, Option::kValidateDTD);
            parser->GetResults(parser->GetInputSource(FileWith("a.xml", document)), mTree);
        })) << document;
    }
}

}  // namespace

}  // namespace Zelto
