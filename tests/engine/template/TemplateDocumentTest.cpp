/*
 * Checks the director's work on XML documents in memory, without any database file. Short texts
 * are parsed, one director step is run on the document, and the result is compared as rendered
 * text or as a list of collected values. The string tests add a strings manager and a processing
 * mode to the same fixture and wrap their content in a minimal template document.
 */
#include <functional>

#include "basekit/text/DotStringsManager.h"
#include "engine/template/TemplateFixture.h"

namespace Zelto::Test {
namespace {

struct TemplateDocumentTest : testing::Test {
    using Director = DynamicTemplateXML_Director;

    TemplateDocumentTest() { director.SetXMLSupport(&xml); }

    // A failed parse is reported with its text, but the document is returned all the same.
    Director::Document Parse(const std::string& text) {
        Director::Document document;
        EXPECT_TRUE(director.GetXMLFromString(unistring::FromUTF8(text), document, &xml)) << text;
        return document;
    }
    // An element without content is written as a start and an end tag, so <A/> in the input
    // appears as <A></A> in the expected texts.
    std::string Render(const Director::Document& document) const {
        Text text;
        EXPECT_FALSE(xml.WriteBuffer(document, text));
        return text.GetString().ToUTF8();
    }
    // Asking for the peer after null gives the first top-level element.
    TF_XML_Result* Root(const Director::Document& document) const { return document->GetNextPeer(nullptr); }

    // Declared before the director, which is given its address, and therefore destroyed after it.
    TF_XML xml;
    Director director;
};

TEST_F(TemplateDocumentTest, MemberCountsAreKeptCountedOrTheElementGoes) {
    struct Case {
        const char* element;
        // Empty when the element is to be removed.
        const char* expected;
    };
    // A count that is a number other than zero is kept even if it is wrong, as in 7 without a
    // child or 3 with one. A count of zero, a missing one or one that is no number is replaced by
    // the number of children; if that is zero too, the element goes.
    const Case cases[] = {
        {R"(<A membercount="7"/>)", R"(<A membercount="7"></A>)"},
        {R"(<A membercount="3"><x></x></A>)", R"(<A membercount="3"><x></x></A>)"},
        {R"(<A membercount="0"><x></x><y></y></A>)", R"(<A membercount="2"><x></x><y></y></A>)"},
        {R"(<A><x></x></A>)", R"(<A membercount="1"><x></x></A>)"},
        {R"(<A membercount="x"><x></x></A>)", R"(<A membercount="1"><x></x></A>)"},
        {R"(<A membercount="0"/>)", ""},
        {R"(<A/>)", ""},
    };
    for (const Case& entry : cases) {
        const auto document = Parse(std::string("<R>") + entry.element + "</R>");
        Director::UpdateMemberCountOrDelete_INTERNAL(*document, document->GetFirstChild(Root(document)));
        const std::string expected = std::string("<R>") + entry.expected + "</R>";
        EXPECT_EQ(Render(document), *entry.expected ? expected : "<R></R>") << entry.element;
    }
}

// Provides two keys with their translations. Mode 4 is one in which the substitution runs; a later
// test shows mode 7 being refused.
struct StringSubstitutionTest : TemplateDocumentTest {
    StringSubstitutionTest() {
        strings->UpdateMapValue(u"Layout.Orders", u"Bestellungen");
        strings->UpdateMapValue(u"Field.Amount", u"Betrag");
        director.SetDotStringsManager(strings);
        director.SetProcessingMode(4);
    }
    // Puts the content into a Structure element, substitutes in place and returns what then stands
    // between the tags of Structure.
    std::string Substituted(const std::string& content, const char* membercount = "1") {
        auto document = Parse(std::string(R"(<TFDynamicTemplate><Structure membercount=")") + membercount + "\">" +
                              content + "</Structure></TFDynamicTemplate>");
        EXPECT_FALSE(director.UpdateXMLContentWithStrings(document));
        const std::string text = Render(document);
        // The start tag has an attribute, so its end is searched for from "<Structure" on. The
        // last end tag closes the section, which makes the difference of the two positions the
        // length of the content.
        const size_t begin = text.find('>', text.find("<Structure")) + 1;
        return text.substr(begin, text.rfind("</Structure>") - begin);
    }
    std::shared_ptr<DotStringsManager> strings = std::make_shared<DotStringsManager>();
};

TEST_F(StringSubstitutionTest, RewritesTextsAndWholeAttributeValues) {
    // In element text a key is replaced wherever it stands, also between quotation marks or inside
    // a formula. An attribute changes only if its whole value is a key, so "In Layout.Orders"
    // stays. A lone quotation mark and an unknown word come back as they were.
    const std::pair<const char*, const char*> cases[] = {
        {"<a>Layout.Orders</a>", "<a>Bestellungen</a>"},
        {"<a>&quot;Layout.Orders&quot;</a>", "<a>&quot;Bestellungen&quot;</a>"},
        {"<a>Sum ( Field.Amount ) &amp; Layout.Orders</a>", "<a>Sum ( Betrag ) &amp; Bestellungen</a>"},
        {"<a>&quot;</a>", "<a>&quot;</a>"},
        {"<a>Unknown</a>", "<a>Unknown</a>"},
        {R"(<a name="Layout.Orders"/>)", R"(<a name="Bestellungen"></a>)"},
        {R"(<a name="In Layout.Orders"/>)", R"(<a name="In Layout.Orders"></a>)"},
        {"<a><b><c>Field.Amount</c></b></a>", "<a><b><c>Betrag</c></b></a>"},
    };
    for (const auto& [content, expected] : cases) EXPECT_EQ(Substituted(content), expected) << content;
}

TEST_F(StringSubstitutionTest, LeavesSectionsWithoutMembersAlone) {
    // A section's members are those that stand in it, whatever its count says.
    EXPECT_EQ(Substituted("<a>Layout.Orders</a>", "0"), "<a>Bestellungen</a>");
    // This section has no member count at all, and its text is still rewritten.
    auto document = Parse("<TFDynamicTemplate><Directives><a>Layout.Orders</a></Directives></TFDynamicTemplate>");
    EXPECT_FALSE(director.UpdateXMLContentWithStrings(document));
    EXPECT_EQ(Render(document), "<TFDynamicTemplate><Directives><a>Bestellungen</a></Directives></TFDynamicTemplate>");

    director.SetProcessingMode(7);
    EXPECT_EQ(director.UpdateXMLContentWithStrings(document), Error::kUnknown);
    director.SetDotStringsManager(nullptr);
    EXPECT_EQ(director.UpdateXMLContentWithStrings(document), Error::kUnknown);
}

TEST_F(StringSubstitutionTest, EndsForValuesThatHoldKeys) {
    // A value that holds its own key, and two values that hold each other's keys, would be rewritten for ever.
    strings->UpdateMapValue(u"Text.Self", u"[Text.Self]");
    // One round through both values turns "Text.Ping" into "<(Text.Ping)>", four characters longer
    // and again with a key in it.
    strings->UpdateMapValue(u"Text.Ping", u"<Text.Pong>");
    strings->UpdateMapValue(u"Text.Pong", u"(Text.Ping)");
    // A value that holds its key twice would double the text with every round.
    strings->UpdateMapValue(u"Text.Twice", u"Text.Twice Text.Twice");
    for (const char* content : {"<a>See Text.Self</a>", "<a>See Text.Ping</a>", "<a>See Text.Twice</a>"}) {
        const std::string result = Substituted(content);
        // Where the rewriting stops is left open. The test asks that it ends, that the text before
        // the key is intact and that the length stays bounded.
        EXPECT_EQ(result.rfind("<a>See ", 0), 0u) << content;
        EXPECT_LT(result.size(), 4 * DynamicTemplateXML_Director::kMaxSubstitutedLength) << content;
    }
}

TEST_F(TemplateDocumentTest, CustomFunctionCalculationsGetCarriageReturns) {
    director.SetProcessingMode(4);
    // Covers both places that hold function calculations, the catalog and the separate list. The
    // line breaks are character references because a parser turns a literal CR LF into a single
    // LF.
    auto document = Parse(
        "<TFDynamicTemplate><Structure><AddAction><CustomFunctionsCatalog><ObjectList>"
        "<CustomFunction><Calculation><Text>a&#10;b</Text></Calculation></CustomFunction>"
        "<CustomFunction><Calculation><Text>c&#13;&#10;d</Text></Calculation></CustomFunction>"
        "</ObjectList></CustomFunctionsCatalog></AddAction>"
        "<AddAction><CalcsForCustomFunctions><ObjectList>"
        "<CustomFunctionCalc><Calculation><Text>e&#10;f</Text></Calculation></CustomFunctionCalc>"
        "</ObjectList></CalcsForCustomFunctions></AddAction></Structure></TFDynamicTemplate>");
    director.ConvertCustomFunctionsTextLineBreakToCR(document);
    std::vector<unistring> texts;
    // Walks the tree depth first and visits siblings through next, so the texts arrive in document
    // order. A std::function is used because the lambda calls itself.
    const std::function<void(const TF_XML_Result*)> collect = [&](const TF_XML_Result* element) {
        for (const TF_XML_Result* child = document->GetFirstChild(element); child; child = child->next) {
            if (child->name == u"Text") texts.push_back(child->value);
            collect(child);
        }
    };
    collect(Root(document));
    // The pair CR LF becomes one carriage return, not two.
    EXPECT_EQ(texts, (std::vector<unistring>{u"a\rb", u"c\rd", u"e\rf"}));
}

TEST_F(TemplateDocumentTest, FetchesTheNamesOfACatalogsChildren) {
    const auto document = Parse(
        R"(<TFSaveAsXML><Structure><AddAction><ScriptCatalog>)"
        R"(<Script name="One" id="1"/><Script UUID="U2" id="2"/><Script id="3"/><Other name="x"/>)"
        R"(</ScriptCatalog></AddAction></Structure>)"
        R"(<Directives><RelationshipList><Relationship name="R"/></RelationshipList></Directives></TFSaveAsXML>)");
    // Starts with an old entry to show that the list is replaced, not extended.
    std::vector<unistring> names{u"stale"};
    director.FetchListOfChildren(names, document, u"Structure", u"AddAction", u"ScriptCatalog", u"Script");
    // The name is preferred, then the UUID, then the id. The element "Other" has a name but not
    // the requested tag, so it is skipped.
    EXPECT_EQ(names, (std::vector<unistring>{u"One", u"U2", u"3"}));
    // In Directives the list stands directly below the section, with no action element between
    // them.
    director.FetchListOfChildren(names, document, u"Directives", u"", u"RelationshipList", u"Relationship");
    EXPECT_EQ(names, std::vector<unistring>{u"R"});
    director.FetchListOfChildren(names, document, u"Structure", u"DeleteAction", u"ScriptCatalog", u"Script");
    // A path that is not in the document leaves an empty list rather than the previous names.
    EXPECT_TRUE(names.empty());
}

TEST_F(TemplateDocumentTest, LoadsOnlyDocumentsWithoutErrors) {
    Director::Document document;
    EXPECT_FALSE(director.GetXMLFromString(u"<a><b></a>", document, &xml));
    // The same text loads below with a toolkit, so the missing toolkit alone causes this refusal.
    EXPECT_FALSE(director.GetXMLFromString(u"<a/>", document, nullptr));
    EXPECT_TRUE(director.GetXMLFromString(u"<a/>", document, &xml));
}

}  // namespace
}  // namespace Zelto::Test
