/*
 * Copies custom functions from one file to another through XML and checks names, parameters and
 * bodies after the paste. Each destination is first created from its source element and then read
 * from it, and a rename map shared by the destinations lets bodies follow a function whose name
 * was taken. Other tests feed hand-built elements to the reader, with or without a map, to see
 * which inputs it refuses and which bodies it keeps as a comment.
 */
#include "engine/xml/classic/XMLFunction.h"

#include "ClassicFixture.h"
#include "basekit/text/Text.h"
#include "datacore/calc/DBData.h"
#include "datacore/schema/functions/DBFunction.h"
#include "datacore/schema/functions/DBFunctionCatalog.h"
#include "engine/xml/classic/FunctionItemEx.h"
#include "engine/xml/classic/ItemImportEventLogger.h"
#include "engine/xml/classic/TF_XML_Translation.h"
#include "support/engine/SolutionBuilder.h"

#include <gtest/gtest.h>

namespace Zelto::Test {
namespace {

// Keeps the log as text, one line per entry with item, code and message. The unnamed namespace
// keeps it apart from the like-named struct of the field tests when both are linked together.
struct WatchedLog : ItemImportEventLogger {
    void LogString(const unistring& text, int code) override {
        lines += GetCurrentItem().ToUTF8() + "|" + std::to_string(code) + "|" + text.ToUTF8() + "\n";
    }
    std::string lines;
};

HBAbstractKey AddFunction(DBFileUser& file, const unistring& name, const unistring& parameters, const unistring& body) {
    DBFunction function(file.GetFunctionCatalog());
    Must(function.Create());
    static_cast<void>(function.Set(name, parameters, Text(body)));
    Must(function.Commit());
    return function.GetKey();
}

unistring Body(DBFileUser& file, const HBAbstractKey& key) {
    Text body;
    Must(DBFunction(file.GetFunctionCatalog(), key).GetBodyAsText(body));
    return body.GetString();
}

struct XMLFunctionTest : testing::Test {
    SmallSolution first;
    SmallSolution second;
    WatchedLog log;
};

TEST_F(XMLFunctionTest, FunctionsThatCallEachOtherArePastedTogether) {
    // A different function already has the name here, so the pasted Twice has to be renamed. The
    // bodies differ so that a mix-up shows: n + n against n * 2.
    AddFunction(second.File(), u"Twice", u"n", u"n + n");
    const HBAbstractKey twice = AddFunction(first.File(), u"Twice", u"n", u"n * 2");
    const HBAbstractKey quad = AddFunction(first.File(), u"Quad", u"n ; m", u"Twice ( Twice ( n ) ) // four\r+ m");
    auto written = MakeRefCounted<TF_XML_Results>(TF_XML_Results::kClipboardForms);
    XMLFunction::GetCatalogNode(SetupDestinationXMLDocument(written), written, first.File().GetFunctionCatalog());
    const std::string document = WriteDocument(written);
    EXPECT_TRUE(IsWellFormed(document));
    // The spaces around the semicolon are gone in the document, and the two names are counted as
    // functionArity 2.
    EXPECT_NE(document.find("<CustomFunction id=\"" + std::to_string(quad.GetSerialKeyValue()) +
                            "\" functionArity=\"2\" visible=\"True\" parameters=\"n;m\" name=\"Quad\">"),
              std::string::npos)
        << document;

    // The host creates every item first and reads them afterwards.
    const auto parsed = ParseDocument(document);
    const TF_XML_Result* catalog = parsed->GetNextChildByName(u"CustomFunctionCatalog", parsed->GetNextPeer(nullptr));
    ASSERT_NE(catalog, nullptr);
    DBFunctionNameRemap remap;
    std::vector<std::pair<XMLFunctionEx, DBFunctionEx>> items;
    // Items follow the catalog order, so index 0 is Twice and index 1 is Quad. Each destination
    // gets the same map by address.
    for (TF_XML_Result* element = catalog->FirstChild(); element; element = element->next) {
        items.emplace_back(XMLFunctionEx(parsed, element),
                           DBFunctionEx(second.File().GetFunctionCatalog(), &remap, &log));
    }
    // Names must be settled before bodies are read, since a body may call a function pasted with
    // it. In one pass, a caller read ahead of the function it calls would find no new name for it.
    for (auto& [source, destination] : items) EXPECT_FALSE(destination.Create(source));
    for (auto& [source, destination] : items) EXPECT_FALSE(destination.Read(source)) << log.lines;
    EXPECT_EQ(items[0].second.GetName(), u"Twice 2");
    EXPECT_EQ(Body(second.File(), items[0].second.GetKey()), u"n * 2");
    // Both nested calls follow the rename, while the comment, the line end and the parameters stay
    // as they were. Left as Twice, Quad would call the function that was in the second file
    // before.
    EXPECT_EQ(Body(second.File(), items[1].second.GetKey()), u"Twice 2 ( Twice 2 ( n ) ) // four\r+ m");
    EXPECT_EQ(log.GetErrorCount(), 0u) << log.lines;
    static_cast<void>(twice);
}

// Without a rename map the function cannot take its source's name, which another function has.
TEST_F(XMLFunctionTest, AFunctionPastedWithoutARemapKeepsItsBody) {
    AddFunction(second.File(), u"Twice", u"n", u"n + n");
    AddFunction(first.File(), u"Twice", u"n", u"n * 2");
    auto written = MakeRefCounted<TF_XML_Results>(TF_XML_Results::kClipboardForms);
    XMLFunction::GetCatalogNode(SetupDestinationXMLDocument(written), written, first.File().GetFunctionCatalog());
    const auto parsed = ParseDocument(WriteDocument(written));
    const TF_XML_Result* catalog = parsed->GetNextChildByName(u"CustomFunctionCatalog", parsed->GetNextPeer(nullptr));
    ASSERT_NE(catalog, nullptr);
    const XMLFunctionEx source(parsed, catalog->FirstChild());
    DBFunctionEx pasted(second.File().GetFunctionCatalog(), nullptr, &log);
    EXPECT_FALSE(pasted.Create(source));
    EXPECT_FALSE(pasted.Read(source));
    EXPECT_EQ(pasted.GetName(), u"Twice 2");
    EXPECT_EQ(Body(second.File(), pasted.GetKey()), u"n * 2");
    EXPECT_EQ(DBFunction(second.File().GetFunctionCatalog(), pasted.GetKey()).GetParamList(), u"n");
}

TEST_F(XMLFunctionTest, TheReaderTakesLinesAndVisibilityAndRefusesBadParameters) {
    auto tree = MakeRefCounted<TF_XML_Results>(TF_XML_Results::kClipboardForms);
    TF_XML_Result* element = TF_XML_Translation::AppendChild(tree, nullptr, u"CustomFunction", {});
    TF_XML_Translation::SetAttribute(tree, element, u"name", u"Lines");
    // Lower case, unlike the True that is written for a visible function; it is read as not
    // available to the user.
    TF_XML_Translation::SetAttribute(tree, element, u"visible", u"true");
    TF_XML_Translation::AppendChild(tree, element, u"Calculation", u"<![CDATA[1 +\n2]]>");
    DBFunction function(first.File().GetFunctionCatalog());
    Must(function.Create());
    EXPECT_FALSE(ReadXMLFunction(tree, function, element, nullptr, &log));
    Must(function.Commit());
    EXPECT_EQ(Body(first.File(), function.GetKey()), u"1 +\r2");
    EXPECT_FALSE(function.GetIsAvailableToUser());
    EXPECT_TRUE(function.GetParameters().empty());

    TF_XML_Translation::SetAttribute(tree, element, u"name", u"Bad");
    // Reuses the element under a new name. A parameter given twice makes the list invalid, and the
    // single log entry below shows that the first read logged nothing.
    TF_XML_Translation::SetAttribute(tree, element, u"parameters", u"a;a");
    DBFunction bad(first.File().GetFunctionCatalog());
    Must(bad.Create());
    EXPECT_EQ(ReadXMLFunction(tree, bad, element, nullptr, &log), Error::kFunctionParameterInvalid);
    EXPECT_EQ(log.lines, "Bad|1301|A parameter of the custom function \"a;a\" is not valid.\n");
    bad.Abort();

    // An element with another name than CustomFunction is refused, and with no log given the
    // result alone reports it.
    EXPECT_EQ(ReadXMLFunction(tree, bad, tree->AppendChild(u"Group", {}, element), nullptr, nullptr),
              Error::kInvalidName);
}

TEST_F(XMLFunctionTest, ABodyThatNoFileCouldKeepIsKeptAsACommentAndNamedWithOrWithoutARemap) {
    auto tree = MakeRefCounted<TF_XML_Results>(TF_XML_Results::kClipboardForms);
    TF_XML_Result* element = TF_XML_Translation::AppendChild(tree, nullptr, u"CustomFunction", {});
    TF_XML_Translation::SetAttribute(tree, element, u"name", u"Deep");
    // 501 opening brackets, a 1 and 501 closing ones: the brackets balance, but the nesting is
    // deeper than a calculation may have.
    const unistring deep(std::u16string(501, u'(') + u"1" + std::u16string(501, u')'));
    TF_XML_Translation::AppendChild(tree, element, u"Calculation", deep);
    const DBFunctionNameRemap remap;
    for (const DBFunctionNameRemap* renames : {static_cast<const DBFunctionNameRemap*>(nullptr), &remap}) {
        log.lines.clear();
        DBFunction function(first.File().GetFunctionCatalog());
        Must(function.Create());
        EXPECT_FALSE(ReadXMLFunction(tree, function, element, renames, &log));
        Must(function.Commit());
        EXPECT_EQ(Body(first.File(), function.GetKey()), u"/*" + deep + u"*/");
        // The entry names the function and why, not the formula.
        EXPECT_EQ(log.lines,
                  "Deep|1220|The formula of Deep cannot be kept as written, and is kept as a comment: The calculation "
                  "is nested too deeply.\n");
        // Together with the cleared log this gives the second round the same start, with the name
        // Deep free again.
        Must(function.Delete());
    }
}

TEST_F(XMLFunctionTest, ABodyThatDoesNotParseIsKeptAsACommentWhenItIsRemapped) {
    auto tree = MakeRefCounted<TF_XML_Results>(TF_XML_Results::kClipboardForms);
    TF_XML_Result* element = TF_XML_Translation::AppendChild(tree, nullptr, u"CustomFunction", {});
    TF_XML_Translation::SetAttribute(tree, element, u"name", u"Broken");
    TF_XML_Translation::AppendChild(tree, element, u"Calculation", u"1 +");
    const DBFunctionNameRemap remap;
    DBFunction function(first.File().GetFunctionCatalog());
    Must(function.Create());
    EXPECT_FALSE(ReadXMLFunction(tree, function, element, &remap, &log));
    Must(function.Commit());
    EXPECT_EQ(Body(first.File(), function.GetKey()), u"/*1 +*/");
}

}  // namespace
}  // namespace Zelto::Test
