#include "XMLFixture.h"
#include "engine/foundation/xml/TF_XML_SAX_Handler.h"

namespace Zelto {

namespace {

/// Writes the events down as one text.
struct Recorder : TF_XML_SAX_Handler {
    void startDocument() override { log += "{"; }
    void endDocument() override { log += "}"; }
    bool needProcessStartElement() override { return wantsTags; }
    bool needProcessStartElementExt() override { return wantsAttributes; }
    void processStartElementCount(const char* name) override { log += std::string("#") + name; }
    void processStartElement(const char* local, const char* qualified) override {
        log += std::string("(") + local + "|" + qualified;
    }
    void processStartElementSub(const char* name, const char* value) override {
        log += name ? std::string(" ") + name + "=" + value : ")";
    }
    void endElement(const char* uri, const char*, const char* qualified) override {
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

    void UseOptions(uint32_t options) {
        mParser = Parser(TF_XML_Parser::kSAX, options);
        mParser->SetSAXHandler(&mEvents);
    }
    TF_XML_Parser::Input Bytes(std::string_view bytes) { return mParser->GetInputSource(bytes.data(), bytes.size()); }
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

    static constexpr const char* kDocument =
        "<r a='1&amp;2' b=''>x<![CDATA[<]]><!--c--><?p?><n:e xmlns:n='urn:n'/></r>";
    Recorder mEvents;
    RefCountedObjPtr<TF_XML_Parser> mParser;
};

TEST_F(EventParserTest, ThePullParseReportsWhatTheHandlerAsksFor) {
    EXPECT_EQ(Pull(Bytes(kDocument)), "{(r|r a=1&2 b=)x<(n:e|n:e xmlns:n=urn:n)/n:e;/r;}");
    mEvents.wantsAttributes = false;
    EXPECT_EQ(Pull(mParser->GetInputSource(FileWith("a.xml", kDocument))), "{#rx<#n:e/n:e;/r;}");
    mEvents.wantsTags = false;
    EXPECT_EQ(Pull(mParser->GetInputSource(unistring(kTFXML_XMLHeader_UTF16NoBOM) + u"<a>x</a>", false)), "{x/a;}");
    EXPECT_THAT(mEvents.errors, testing::IsEmpty());

    EXPECT_EQ(Pull(mParser->GetInputSource(u"file://" + PathOf("a.xml").GetCommandLineFormat(), true)), "not opened");
    EXPECT_EQ(Pull(mParser->GetInputSource(PathOf("missing"))), "not opened");
}

TEST_F(EventParserTest, TheWholeDocumentParseResolvesNamespaces) {
    EXPECT_EQ(mXML.GetParser(TF_XML_Parser::kSAX)->Parse(Bytes(kDocument)), Error::kUnknown);
    EXPECT_EQ(Parse(mParser->GetInputSource(PathOf("missing"))), Error::kXMLParseFailed);
    EXPECT_FALSE(Parse(Bytes(kDocument)));
    EXPECT_EQ(mEvents.log, "{(r|r a=1&2 b=)x<?p(e|n:e)/n:e@urn:n;/r;}");
    EXPECT_EQ(Parse(mParser->GetInputSource(PathOf("missing"))), Error::kXMLParseFailed);
}

TEST_F(EventParserTest, TheWholeDocumentParseFailsAtItsFirstError) {
    mEvents.wantsAttributes = false;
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

TEST_F(EventParserTest, BadDocumentsNeverReachTheirEnd) {
    for (const std::string& document : HostileDocuments()) {
        SCOPED_TRACE(document.substr(0, 50));
        EXPECT_THAT(Pull(Bytes(document)), testing::Not(testing::EndsWith("}")));
        EXPECT_EQ(mEvents.errors.empty(), document.empty());
        EXPECT_EQ(Parse(Bytes(document)), Error::kXMLParseFailed);
    }
}

TEST_F(EventParserTest, ValidatesByDefaultButOpensNothing) {
    UseOptions(0);
    Pull(Bytes("<a/>"));
    EXPECT_FALSE(mEvents.errors.empty());
    for (const std::string& document : PryingDocuments()) {
        EXPECT_FALSE(OpensSecret([&] {
            for (const auto& input : {Bytes(document), mParser->GetInputSource(FileWith("a.xml", document))}) {
                Pull(input);
                Parse(input);
            }
        })) << document;
    }
}

TEST_F(EventParserTest, TheLibraryPrintsNothingOfItsOwn) {
    const auto tree = MakeRefCounted<TF_XML_Results>();
    const auto treeParser = Parser(TF_XML_Parser::kDOM, 0);
    for (const char* document : {"<a>&x;</a>", "<?xml version='1.0' encoding='nowhere'?><a/>", "<a>\xFF\xFE</a>"}) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        Pull(Bytes(document));
        EXPECT_FALSE(mEvents.errors.empty()) << document;
        Parse(Bytes(document));
        EXPECT_FALSE(mEvents.errors.empty()) << document;
        tree->Reset();
        EXPECT_TRUE(treeParser->GetResults(treeParser->GetInputSource(document, std::strlen(document)), tree));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << document;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << document;
    }
}

}  // namespace

}  // namespace Zelto
