/*
 * Tests the event forms of the XML parser: the pull parse by nodes, the pull parse by stretches,
 * the parse of a whole document, and the reading of elements into a stream. Handlers write what
 * they hear into one string, so a single comparison checks the events, their order and their
 * contents. Many tests run one document through two forms and demand the same outcome. The rest
 * guard the limits on depth and length, the treatment of faulty or prying documents, and libxml2's
 * message handlers, which belong to the application and must come through a parse unchanged.
 */
#include "XMLFixture.h"
#include "engine/foundation/xml/TF_XML_ElementRecord.h"
#include "engine/foundation/xml/TF_XML_SAX_Handler.h"

#include <libxml/globals.h>
#include <libxml/xmlerror.h>

#include <cstdint>
#include <limits>
#include <ranges>
#include <sstream>
#include <thread>

#include "basekit/process/Debug.h"

namespace Zelto {

namespace {

/// Writes the events down as one text.
struct Recorder : TF_XML_SAX_Handler {
    // Only a document read to its end gets the closing brace, so the tests tell success from
    // failure by the last character of the log.
    void startDocument() override { log += "{"; }
    void endDocument() override { log += "}"; }
    // These two answers choose the form of a start tag: with both true it is "(local|qualified
    // name=value)", without attributes it is "#name", and without tags it is left out.
    bool needProcessStartElement() override { return wantsTags; }
    bool needProcessStartElementExt() override { return wantsAttributes; }
    void processStartElementCount(const char* name) override { log += std::string("#") + name; }
    void processStartElement(const char* local, const char* qualified) override {
        log += std::string("(") + local + "|" + qualified;
    }
    void processStartElementSub(const char* name, const char* value) override {
        // A null name is the last call of a tag and becomes the closing parenthesis.
        log += name ? std::string(" ") + name + "=" + value : ")";
    }
    void endElement(const char* uri, const char*, const char* qualified) override {
        // The namespace is written only when there is one, so "/n:e@urn:n;" and "/n:e;" tell a
        // parse that resolves namespaces from one that does not.
        log += std::string("/") + qualified + (uri ? std::string("@") + uri : "") + ";";
    }
    void characters(const char* text, int length) override { log.append(text, length); }
    void processingInstruction(const char* target, const char*) override { log += std::string("?") + target; }
    void error(const TF_XML_ParseError& problem) override { errors.push_back(problem); }

    bool wantsTags = true;
    bool wantsAttributes = true;
    std::string log;
    std::vector<TF_XML_ParseError> errors;
};

class EventParserTest : public XMLFixture {
protected:
    EventParserTest() { UseOptions(Option::kNoDTDValidation); }

    // Options belong to a parser from its making, so other options need a new one, and the handler
    // has to be set on it again.
    void UseOptions(uint32_t options) {
        mParser = Parser(TF_XML_Parser::kSAX, options);
        mParser->SetSAXHandler(&mEvents);
    }
    TF_XML_Parser::Input Bytes(std::string_view bytes) { return mParser->GetInputSource(bytes.data(), bytes.size()); }
    // Clears what the last document left, so that log and errors tell of this one only. An input
    // that cannot be opened gives a text which no log can equal.
    std::string Pull(const TF_XML_Parser::Input& input) {
        mEvents.log.clear();
        mEvents.errors.clear();
        if (!mParser->ParseFirst(input)) return "not opened";
        while (mParser->ParseNext()) {
        }
        return mEvents.log;
    }
    Error Parse(const TF_XML_Parser::Input& input) {
        mEvents.log.clear();
        mEvents.errors.clear();
        return mParser->Parse(input);
    }

    // Holds an entity in an attribute, an empty attribute, CDATA, a comment, a processing
    // instruction and a prefixed element, so that one text shows how each form treats them.
    static constexpr const char* kDocument =
        "<r a='1&amp;2' b=''>x<![CDATA[<]]><!--c--><?p?><n:e xmlns:n='urn:n'/></r>";
    Recorder mEvents;
    RefCountedObjPtr<TF_XML_Parser> mParser;
};

/// A pull parse by nodes and one by stretches tell of a document alike.
constexpr uint32_t kPullForms[] = {0, TF_XML_Settings::kPullByStretches};

TEST_F(EventParserTest, ThePullParseReportsWhatTheHandlerAsksFor) {
    for (const uint32_t form : kPullForms) {
        SCOPED_TRACE(form);
        UseOptions(Option::kNoDTDValidation | form);
        mEvents.wantsTags = mEvents.wantsAttributes = true;
        // The pull parse gives "n:e" as both names and the xmlns declaration as an attribute,
        // since it resolves no namespaces. It passes over the comment and the processing
        // instruction, and CDATA arrives as plain text.
        EXPECT_EQ(Pull(Bytes(kDocument)), "{(r|r a=1&2 b=)x<(n:e|n:e xmlns:n=urn:n)/n:e;/r;}");
        mEvents.wantsAttributes = false;
        EXPECT_EQ(Pull(mParser->GetInputSource(FileWith("a.xml", kDocument))), "{#rx<#n:e/n:e;/r;}");
        // Without tags, only the texts and the ends of elements remain.
        mEvents.wantsTags = false;
        // The flag at the end says how the string is meant: here it is the document itself, and
        // with true below it names a place, which is not opened when given as a file URL.
        EXPECT_EQ(Pull(mParser->GetInputSource(unistring(kTFXML_XMLHeader_UTF16NoBOM) + u"<a>x</a>", false)), "{x/a;}");
        EXPECT_THAT(mEvents.errors, testing::IsEmpty());

        EXPECT_EQ(Pull(mParser->GetInputSource(u"file://" + PathOf("a.xml").GetCommandLineFormat(), true)),
                  "not opened");
        EXPECT_EQ(Pull(mParser->GetInputSource(PathOf("missing"))), "not opened");
    }
}

TEST_F(EventParserTest, TheWholeDocumentParseResolvesNamespaces) {
    // This parser was given no handler, which is an error of its own kind and not a fault of the
    // document.
    EXPECT_EQ(mXML.GetParser(TF_XML_Parser::kSAX)->Parse(Bytes(kDocument)), Error::kUnknown);
    // A missing file is tried before and after a good parse, so that neither a new parser nor one
    // that has just succeeded takes it for a success.
    EXPECT_EQ(Parse(mParser->GetInputSource(PathOf("missing"))), Error::kXMLParseFailed);
    EXPECT_FALSE(Parse(Bytes(kDocument)));
    // Unlike the pull parse, this one splits "n:e" into its local and qualified names, keeps the
    // declaration out of the attributes, tells the namespace at the end tag, and reports the
    // processing instruction.
    EXPECT_EQ(mEvents.log, "{(r|r a=1&2 b=)x<?p(e|n:e)/n:e@urn:n;/r;}");
    EXPECT_EQ(Parse(mParser->GetInputSource(PathOf("missing"))), Error::kXMLParseFailed);
}

TEST_F(EventParserTest, TheWholeDocumentParseFailsAtItsFirstError) {
    mEvents.wantsAttributes = false;
    // A wrong end tag, an undeclared prefix and a bare "]]>" in text: three faults that each have
    // to stop the parse on the spot.
    for (const char* fault : {"</b>", "<undeclared:b/>", "]]>"}) {
        EXPECT_EQ(Parse(Bytes(std::string("<a><b/><!--\n-->") + fault + "<c/>&bad;</a>")), Error::kXMLParseFailed)
            << fault;
        EXPECT_EQ(mEvents.log, "{#a#b/b;") << fault;
        ASSERT_EQ(mEvents.errors.size(), 1u) << fault;
        EXPECT_EQ(mEvents.errors[0].error, Error::kXMLLibraryError);
        EXPECT_EQ(mEvents.errors[0].line, 2);
        EXPECT_GT(mEvents.errors[0].text.size(), 10u);
    }
}

// Has the signature of a structured handler in libxml2, and counts into the integer given as its
// context.
void CountStructured(void* count, xmlError*) { ++*static_cast<int*>(count); }

// An application's structured handler of libxml2's messages on the thread, which libxml2 would tell before the
// parser's own, takes nothing from the handler of a parse in any form.
TEST_F(EventParserTest, TheHandlerHearsOfErrorsWhateverHandlerTheApplicationGaveTheThread) {
    int heard = 0;
    xmlSetStructuredErrorFunc(&heard, CountStructured);
    const std::string broken = "<a><b></a>";
    for (const uint32_t form : kPullForms) {
        UseOptions(Option::kNoDTDValidation | form);
        Pull(Bytes(broken));
        EXPECT_FALSE(mEvents.errors.empty()) << form;
        EXPECT_EQ(Parse(Bytes(broken)), Error::kXMLParseFailed);
        EXPECT_FALSE(mEvents.errors.empty()) << form;
    }
    EXPECT_EQ(heard, 0);
    // The parses may set the handler aside while they run, but must put it back.
    EXPECT_EQ(xmlStructuredError, CountStructured);
    // The handler is kept by the thread and points to a local of this test, so it has to go before
    // the test ends.
    xmlSetStructuredErrorFunc(nullptr, nullptr);
}

TEST_F(EventParserTest, BadDocumentsNeverReachTheirEnd) {
    for (const uint32_t form : kPullForms) {
        UseOptions(Option::kNoDTDValidation | form);
        for (const std::string& document : HostileDocuments()) {
            SCOPED_TRACE(document.substr(0, 50));
            EXPECT_THAT(Pull(Bytes(document)), testing::Not(testing::EndsWith("}"))) << form;
            // An empty document is the one that gives the pull parse no error to report. It still
            // lacks the closing brace, and the whole parse fails on it as on the others.
            EXPECT_EQ(mEvents.errors.empty(), document.empty()) << form;
            EXPECT_EQ(Parse(Bytes(document)), Error::kXMLParseFailed);
        }
    }
}

TEST_F(EventParserTest, ThePullParseOfAFileTakesLongTextsWithinTheBoundsOnDepthAndEntities) {
    for (const uint32_t form : kPullForms) {
        SCOPED_TRACE(form);
        UseOptions(Option::kNoDTDValidation | form);
        const auto pull = [this](const std::string& document) {
            return Pull(mParser->GetInputSource(FileWith("long.xml", document)));
        };
        mEvents.wantsAttributes = false;
        // One character more than the 10,000,000 that libxml2 allows a text by default. The entity
        // behind it shows that the text goes on correctly past that limit.
        const std::string longText(10000001, 'x');
        EXPECT_EQ(pull("<r><e>" + longText + "&amp;</e></r>"), "{#r#e" + longText + "&/e;/r;}");
        EXPECT_THAT(mEvents.errors, testing::IsEmpty());
        // A document that declares a DTD is read within libxml2's limits.
        EXPECT_THAT(pull("<!DOCTYPE r><r><e>" + longText + "</e></r>"), testing::Not(testing::EndsWith("}")));
        EXPECT_THAT(mEvents.errors, testing::Not(testing::IsEmpty()));
        // Elements nest as deep as libxml2 allows, and no deeper.
        EXPECT_THAT(pull(Repeat("<r>", 257) + Repeat("</r>", 257)), testing::EndsWith("/r;}"));
        EXPECT_THAT(mEvents.errors, testing::IsEmpty());
        EXPECT_THAT(pull(Repeat("<r>", 258) + Repeat("</r>", 258)), testing::Not(testing::EndsWith("}")));
        EXPECT_THAT(mEvents.errors, testing::Not(testing::IsEmpty()));
        for (const std::string& document : HostileDocuments()) {
            EXPECT_THAT(pull(document), testing::Not(testing::EndsWith("}"))) << document.substr(0, 50);
        }
    }
}

// Each document is read once plain and once packed. Events, errors and results have to agree,
// including for the one too deep and the one cut short, so packing opens no way round the bounds.
TEST_F(EventParserTest, AFilePackedByGzipIsReadAsTheDocumentThatItHoldsWithinTheSameBounds) {
    const std::string documents[] = {
        kDocument,
        "<r><e>" + std::string(10000001, 'x') + "&amp;</e></r>",
        Repeat("<r>", 257) + Repeat("</r>", 257),
        Repeat("<r>", 258) + Repeat("</r>", 258),
        "<r>cut",
    };
    for (const uint32_t form : kPullForms) {
        SCOPED_TRACE(form);
        UseOptions(Option::kNoDTDValidation | form);
        for (const std::string& document : documents) {
            SCOPED_TRACE(document.substr(0, 40));
            const std::string plain = Pull(mParser->GetInputSource(FileWith("plain.xml", document)));
            // Taken now, because the next Pull clears the errors.
            const bool plainFailed = !mEvents.errors.empty();
            const auto packed = mParser->GetInputSource(FileWith("packed.xml.gz", Gzipped({document})));
            EXPECT_EQ(Pull(packed), plain);
            EXPECT_EQ(!mEvents.errors.empty(), plainFailed);
            // plain.xml still holds this round's document, so both parses read the same contents.
            EXPECT_EQ(Parse(packed), Parse(mParser->GetInputSource(PathOf("plain.xml"))));
        }
    }
}

TEST_F(EventParserTest, ValidatesByDefaultButOpensNothing) {
    // With no options the parser validates, so even "<a/>" is an error for want of a DTD.
    UseOptions(0);
    Pull(Bytes("<a/>"));
    EXPECT_FALSE(mEvents.errors.empty());
    for (const std::string& document : PryingDocuments()) {
        // Each document is read from memory and from a file, by the pull parse and by the whole
        // parse, as any of the four ways might follow a reference out of the document.
        EXPECT_FALSE(OpensSecret([&] {
            for (const auto& input : {Bytes(document), mParser->GetInputSource(FileWith("a.xml", document))}) {
                Pull(input);
                Parse(input);
            }
        })) << document;
    }
}

/// An application's own handler of libxml2's messages, which counts them.
void CountMessage(void* count, const char*, ...) { ++*static_cast<int*>(count); }

// The library lives in its host's process: libxml2's messages go where the application sends them, on its threads and
// on those that it starts later, whatever the library parsed; those of the library's own parses are the library's.
TEST_F(EventParserTest, TheApplicationsLibxmlMessagesStayWhereItSendsThem) {
    const char* damaged = "<a>&x;</a>";
    // Where the application sends them nowhere, libxml2 prints them, also on a thread where the library parsed.
    const auto tell = [] { xmlGenericError(xmlGenericErrorContext, "the application's own\n"); };
    for (const bool parsed : {false, true}) {
        testing::internal::CaptureStderr();
        // libxml2 keeps its handlers for each thread, so a new thread starts from the defaults and
        // what it sets ends with it.
        std::thread([&] {
            if (parsed) Parse(Bytes(damaged));
            tell();
        }).join();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "the application's own\n") << parsed;
    }
    // Its own handler hears them, whether it set it before the library parsed on the thread or after.
    int count = 0;
    std::thread([&] {
        xmlSetGenericErrorFunc(&count, CountMessage);
        Pull(Bytes(damaged));
        tell();
        xmlSetGenericErrorFunc(&count, CountMessage);
        Parse(Bytes(damaged));
        tell();
    }).join();
    // One for each tell(). The entity &x; is undeclared, so both parses had something to complain
    // of, and a message that leaked from them would raise the count.
    EXPECT_EQ(count, 2);
}

TEST_F(EventParserTest, TheLibraryPrintsNothingOfItsOwn) {
    const auto tree = MakeRefCounted<TF_XML_Results>();
    const auto treeParser = Parser(TF_XML_Parser::kDOM, 0);
    // An undeclared entity, an unknown encoding and bytes that are not UTF-8 fail in different
    // parts of libxml2, each of which could print by itself.
    for (const char* document : {"<a>&x;</a>", "<?xml version='1.0' encoding='nowhere'?><a/>", "<a>\xFF\xFE</a>"}) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        Pull(Bytes(document));
        EXPECT_FALSE(mEvents.errors.empty()) << document;
        Parse(Bytes(document));
        EXPECT_FALSE(mEvents.errors.empty()) << document;
        // The tree is used for all three documents and has to be empty before each.
        tree->Reset();
        EXPECT_TRUE(treeParser->GetResults(treeParser->GetInputSource(document, std::strlen(document)), tree));
        // Both captures have to be ended in each round, since the next round starts new ones.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << document;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << document;
    }
}

/// Keeps the texts of each start tag's attributes as they were given, and reads them only at the tag's last call.
struct TagKeeper : TF_XML_SAX_Handler {
    bool needProcessStartElement() override { return true; }
    bool needProcessStartElementExt() override { return true; }
    // Stores the bare pointers on purpose: if the parser reused or moved its buffer for a later
    // attribute, the log written at the last call would show other texts.
    void processStartElementSub(const char* name, const char* value) override {
        if (name) {
            texts.push_back(name);
            texts.push_back(value);
            return;
        }
        for (const char* text : texts) log += std::string(text) + " ";
        log += "/ ";
        texts.clear();
    }
    std::vector<const char*> texts;
    std::string log;
};

TEST_F(EventParserTest, AParseByStretchesKeepsTheTextsOfATagUntilItsLastCall) {
    TagKeeper keeper;
    const auto parser = Parser(TF_XML_Parser::kSAX, Option::kNoDTDValidation | TF_XML_Settings::kPullByStretches);
    parser->SetSAXHandler(&keeper);
    // Tags of more attributes and of fewer, and values of every length, one after another.
    const std::string longValue(100, 'v');
    const std::string document = "<r a='1' bb='" + longValue + "' c='&amp;'><e x='' y='2'/><f " + std::string(40, 'n') +
                                 "='3'/><g xmlns:p='urn:p' p:q='4'/></r>";
    ASSERT_TRUE(parser->ParseFirst(parser->GetInputSource(document.data(), document.size())));
    while (parser->ParseNext()) {
    }
    // Each text is followed by a space, and so the empty value of x shows as two spaces before y.
    // The slash marks the end of a tag, and the entity arrives as "&".
    EXPECT_EQ(keeper.log,
              "a 1 bb " + longValue + " c & / x  y 2 / " + std::string(40, 'n') + " 3 / xmlns:p urn:p p:q 4 / ");
}

TEST_F(EventParserTest, TheDebugStreamTellsTheCostOfTheStartTagsOnlyWhereItPrintsWarnings) {
    UseOptions(Option::kNoDTDValidation | TF_XML_Settings::kPullByStretches);
    std::ostringstream lines;
    // The stream is a local of this test, so the output has to be reset below before it goes out
    // of scope.
    Debug::SetOutput(&lines);
    // The silent round comes first. If it printed anything, the counts below would be too high.
    for (const bool printed : {false, true}) {
        Debug::SetPrintable(Debug::kWarnings, printed);
        // The events must be the same whether or not the costs are printed.
        EXPECT_EQ(Pull(Bytes(kDocument)), "{(r|r a=1&2 b=)x<(n:e|n:e xmlns:n=urn:n)/n:e;/r;}");
    }
    Debug::SetPrintable(Debug::kWarnings, false);
    Debug::SetOutput(nullptr);
    const std::string text = lines.str();
    // Two start tags in the long form, and the times of the one document parsed while warnings were printed.
    EXPECT_EQ(std::ranges::distance(std::views::split(text, std::string_view("should not show this"))), 3) << text;
    EXPECT_THAT(text, testing::ContainsRegex("start element cost [0-9]+\n.*special block cost [0-9]+\n$")) << text;
}

/// Writes down what an element stream hears: the name of each element asked about, and each element built whole and
/// each container at its end, with their names, values, attributes and children.
struct StreamLog : TF_XML_Parser::ElementStream {
    // Writes a node as "name=value attribute=value(children)", going down into the children, so
    // two trees give the same text only if they agree in these.
    static void Write(const TF_XML_Result& node, std::string& out) {
        out += node.name.ToUTF8() + "=" + node.value.ToUTF8();
        for (const TF_XML_Result* attribute = node.firstAttribute; attribute; attribute = attribute->next)
            out += " " + attribute->name.ToUTF8() + "=" + attribute->value.ToUTF8();
        out += "(";
        for (const TF_XML_Result* child = node.FirstChild(); child; child = child->next) Write(*child, out);
        out += ")";
    }
    // The root and each element named "c" are containers, whose children are heard one by one.
    // Other elements are built whole and handed over once.
    bool IsContainer(const TF_XML_Results&, const TF_XML_Result* parent, std::u16string_view name) override {
        log += "?" + unistring(name).ToUTF8();
        return !parent || name == u"c";
    }
    // Square brackets hold an element that was taken, and curly ones a container at its end.
    bool TakeElement(TF_XML_Results&, TF_XML_Result* element) override {
        log += "[";
        Write(*element, log);
        log += "]";
        return true;
    }
    void EndContainer(TF_XML_Results&, TF_XML_Result* container) override {
        log += "{";
        Write(*container, log);
        log += "}";
    }
    std::string log;
};

TEST_F(EventParserTest, ElementsReadFromEventsAreBuiltAsReadingByNodeBuildsThem) {
    // Puts the error code before the log, so one comparison covers both the outcome and what was
    // heard; "0" is success.
    const auto elements = [this](const std::string& text) {
        StreamLog stream;
        const Error error = mParser->ParseElements(mParser->GetInputSource(FileWith("elements.xml", text)),
                                                   MakeRefCounted<TF_XML_Results>(), stream);
        return std::to_string(error.GetCode()) + stream.log;
    };
    const std::string documents[] = {
        "<r><c a='1&amp;2&#38;3' n:b='x' xmlns:n='urn:n' b=''><e>first<i/>second</e><e>  <![CDATA[a]]><![CDATA[b]]>"
        "tail<![CDATA[c]]></e></c></r>",
        "<r>\n  <c>\n    <e> <!--note--> x &#233;&lt;y&gt; <?pi data?> z</e>\n  </c><e/><c/><c><c>in</c></c></r>",
        "<r><e><![CDATA[]]>after</e><e>t<?p?><![CDATA[s]]></e><e>t<!--c--><![CDATA[s]]></e><n:e xmlns:n='urn:n' "
        "n:a='1'><x:f xmlns:x='urn:x'/></n:e><e xml:id='one'><e xml:id='two'/></e>Grüße 東京</r><!--after-->",
        "<r><e>" + std::string(1000, 'x') + "<![CDATA[" + std::string(70000, 'y') + "]]></e></r>",
        "<c a='top'><e/></c>",
        Repeat("<r>", 257) + Repeat("</r>", 257),
        "<e>whole<c/></e>",
    };
    for (const std::string& document : documents) {
        const std::string read = elements(document);
        EXPECT_EQ(read.substr(0, 1), "0") << read;
        // A document that declares a DTD is read by node.
        EXPECT_EQ(read, elements("<!DOCTYPE r>" + document)) << document;
    }
    // A text beyond libxml2's limit is read whole, and only within that limit once a DTD declares entities.
    const std::string longText = "<r><e>" + std::string(10000001, 'x') + "&amp;</e></r>";
    // Read as: no error, asked about r and e, e handed over whole, and then r ended. The
    // parentheses of r are empty because an element that was taken does not stay in its container.
    EXPECT_EQ(elements(longText), "0?r?e[e=" + std::string(10000001, 'x') + "&()]{r=()}");
    EXPECT_EQ(elements("<!DOCTYPE r>" + longText).substr(0, 3), std::to_string(Error::kXMLParseFailed));
    // Each of these fails either way.
    const std::string faulty[] = {
        "<r><e>cut",
        // Deeper than libxml2 allows.
        Repeat("<r>", 258) + Repeat("</r>", 258),
        "<r><e/></r><e/>",
        "<r><e xml:id='1x'/></r>",
        "<r><e xml:id=''/></r>",
        "<r><c xml:id='a'/><e xml:id='a'/></r>",
        "<r><u:e/></r>",
        "",
    };
    for (const std::string& document : faulty) {
        // Only the code is compared, as the first three characters, since the two ways may get
        // differently far before they fail.
        EXPECT_EQ(elements(document).substr(0, 3), std::to_string(Error::kXMLParseFailed)) << document.substr(0, 40);
        EXPECT_EQ(elements("<!DOCTYPE r>" + document).substr(0, 3), std::to_string(Error::kXMLParseFailed))
            << document.substr(0, 40);
    }
    for (const std::string& document : HostileDocuments()) {
        EXPECT_EQ(elements(document).substr(0, 3), std::to_string(Error::kXMLParseFailed)) << document.substr(0, 40);
    }
}

TEST_F(EventParserTest, AStreamHearsEveryElementOfALongDocumentAndStopsItWhenItWill) {
    // Counts the elements built whole, and stops after so many.
    struct Counter : TF_XML_Parser::ElementStream {
        bool IsContainer(const TF_XML_Results&, const TF_XML_Result* parent, std::u16string_view) override {
            return !parent;
        }
        bool TakeElement(TF_XML_Results&, TF_XML_Result* element) override {
            last = element->value.ToUTF8();
            ++taken;
            return true;
        }
        // With -1 this is never true, as `taken` only counts upwards from 0.
        bool Stopped() const override { return taken == stopAfter; }
        // Keeps each report of progress, so that the order can be checked afterwards.
        void Consumed(uint64_t bytes) override { consumed.push_back(bytes); }
        int taken = 0;
        std::vector<uint64_t> consumed;
        int stopAfter = -1;
        std::string last;
    };
    // Each element takes 162 bytes and the digits of its number, some 16.7 MB in all, so the file
    // has to be read in many pieces.
    constexpr int kElements = 100000;
    std::string document = "<r>";
    for (int element = 0; element < kElements; ++element)
        document += "<e a='" + std::string(150, 'a') + "'>" + std::to_string(element) + "</e>";
    document += "</r>";
    const TF_XML_Parser::Input input = mParser->GetInputSource(FileWith("long.xml", document));
    for (const int stopAfter : {-1, 10, kElements / 2}) {
        Counter stream;
        stream.stopAfter = stopAfter;
        const Error error = mParser->ParseElements(input, MakeRefCounted<TF_XML_Results>(), stream);
        // A reading that the stream stops ends as a failed parse, so a caller cannot take it for a
        // whole one.
        EXPECT_EQ(error, stopAfter < 0 ? Error::kNone : Error::kXMLParseFailed) << stopAfter;
        // Not one element may be handed over after the stop. With stopAfter 10 the last one is
        // number 9, so its value is "9".
        EXPECT_EQ(stream.taken, stopAfter < 0 ? kElements : stopAfter);
        EXPECT_EQ(stream.last, std::to_string(stream.taken - 1));
        // The bytes read grow, and a whole reading comes to the document's size.
        EXPECT_TRUE(std::ranges::is_sorted(stream.consumed)) << stopAfter;
        if (stopAfter < 0) {
            // More than two reports are needed for the order above to mean anything.
            ASSERT_GT(stream.consumed.size(), 2u);
            EXPECT_EQ(stream.consumed.back(), document.size());
        }
    }
}

}  // namespace

TEST(ElementRecordTest, TakesNoEventThatWouldPassItsThirtyTwoBitOffsets) {
    // A value of 4 GiB would wrap the offsets round, so that the element read as other bytes than it held.
    constexpr size_t kMost = std::numeric_limits<uint32_t>::max();
    TF_XML_ElementRecord record;
    // Each event costs a fixed number of bytes besides its text, so the longest text that fits an
    // empty record is the 32-bit maximum less that cost.
    EXPECT_TRUE(record.Fits(kMost - TF_XML_ElementRecord::kEventBytes));
    EXPECT_FALSE(record.Fits(kMost));
    record.Start("Row");
    record.Text("value");
    // The events before use up 1 + 4 + 3 = 8 bytes for "Row" and 1 + 4 + 5 = 10 for "value", so 18
    // bytes less are left, and one more than that has to be refused.
    const size_t left = kMost - TF_XML_ElementRecord::kEventBytes - (1 + 4 + 3) - (1 + 4 + 5);
    EXPECT_TRUE(record.Fits(left));
    EXPECT_FALSE(record.Fits(left + 1));
    // Adding an event's cost to the largest size_t would wrap round to a small number, so the
    // check must not be fooled by such a sum.
    EXPECT_FALSE(record.Fits(std::numeric_limits<size_t>::max()));
    // Asking whether something fits leaves the record as it was.
    EXPECT_EQ(record.Value(1), "value");
}

}  // namespace Zelto
