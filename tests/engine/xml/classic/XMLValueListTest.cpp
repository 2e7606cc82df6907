/*
 * Checks how value lists are written as classic XML and read back: custom values, field lists,
 * calculated lists and lists that come from another file. Make stores a list in the first
 * solution; Paste sends its text through the parser into the second solution, and the two written
 * forms are compared. Other tests build an element tree by hand and call ReadXMLValueList
 * directly, to reach input that the writer would not produce. Both routes report to one recording
 * log, whose exact text shows which faults were found and in what order.
 */
#include "engine/xml/classic/XMLValueList.h"

#include "ClassicFixture.h"
#include "basekit/text/Text.h"
#include "datacore/schema/DBSortSpec.h"
#include "datacore/schema/sources/DBFileRefCatalog.h"
#include "datacore/schema/sources/DBFileReference.h"
#include "datacore/schema/valuelists/DBValueList.h"
#include "datacore/schema/valuelists/DBValueListCatalog.h"
#include "engine/xml/classic/FunctionItemEx.h"
#include "engine/xml/classic/ItemImportEventLogger.h"
#include "engine/xml/classic/TF_XML_Translation.h"
#include "support/engine/SolutionBuilder.h"

#include <gtest/gtest.h>

namespace Zelto::Test {
namespace {

// Keeps messages as "item|code|text" lines. The current item leads the line and is empty when none
// is set.
struct WatchedLog : ItemImportEventLogger {
    void LogString(const unistring& text, int code) override {
        lines += GetCurrentItem().ToUTF8() + "|" + std::to_string(code) + "|" + text.ToUTF8() + "\n";
    }
    std::string lines;
};

// Uses a new tree each time, so the result holds just this one list. The flags default to the
// clipboard form.
std::string Written(const DBValueList& list, uint32_t flags = TF_XML_Results::kClipboardForms) {
    auto tree = MakeRefCounted<TF_XML_Results>(flags);
    XMLValueList::WriteNode(SetupDestinationXMLDocument(tree), tree, list);
    return WriteDocument(tree);
}

struct XMLValueListTest : testing::Test {
    /// A list of the first file, made in `configure` while it is open.
    DBValueList Make(const unistring& name, const std::function<void(DBValueList&)>& configure) {
        DBValueList list(first.File().GetValueListCatalog());
        Must(list.Create());
        Must(list.SetName(name));
        // Runs between Create and Commit, so setters can be used freely inside it. Left empty, it
        // gives a new list with its default settings.
        configure(list);
        Must(list.Commit());
        return list;
    }

    /// Copies the list through a document's text into the second file, as a paste does.
    DBValueList Paste(const DBValueList& list) {
        // Goes through text and the parser, not through the element tree, so escaping is tested
        // along with the contents.
        const auto parsed = ParseDocument(Written(list));
        const XMLValueListEx source(parsed, parsed->GetNextChildByName(u"ValueList", parsed->GetNextPeer(nullptr)));
        DBValueListEx pasted(second.File().GetValueListCatalog(), &log);
        // Create makes the list in the second file before Read fills it; false means that no error
        // occurred.
        EXPECT_FALSE(pasted.Create(source));
        EXPECT_FALSE(pasted.Read(source)) << log.lines;
        // Looks the list up again by key, so the caller sees what the second file holds and not
        // the state of the pasting object.
        return DBValueList(second.File().GetValueListCatalog(), pasted.GetKey());
    }

    SmallSolution first;
    // Built the same way as the first, so table and field names in pasted lists can be found here
    // too.
    SmallSolution second;
    WatchedLog log;
};

TEST_F(XMLValueListTest, ACustomListIsWrittenAsItsValues) {
    const DBValueList list = Make(u"Sizes", [](DBValueList& list) { Must(list.SetCustomListData(Text(u"S & M\rL"))); });
    // The ampersand and the carriage return have to be written as references. A parser turns a raw
    // carriage return into a line feed, and the break between "S & M" and "L" would come back
    // changed.
    EXPECT_EQ(Written(list),
              "<tfxmlsnippet type=\"TFObjectList\"><ValueList id=\"1\" name=\"Sizes\">"
              "<Source value=\"Custom\"></Source><CustomValues><Text>S &amp; M&#13;L</Text>"
              "</CustomValues></ValueList></tfxmlsnippet>");
    EXPECT_TRUE(IsWellFormed(Written(list)));
    EXPECT_EQ(Written(Paste(list)), Written(list));
    // Nothing is configured, which shows two defaults: a new list is a custom one, and having no
    // values still writes an empty Text element.
    const DBValueList empty = Make(u"None", [](DBValueList&) {});
    EXPECT_NE(Written(empty).find("<CustomValues><Text></Text></CustomValues>"), std::string::npos);
}

TEST_F(XMLValueListTest, EveryKindOfListComesBackTheSameInAnotherFile) {
    const SmallSolution::Customers& customers = first.customers;
    const DBValueList fields = Make(u"Names", [&](DBValueList& list) {
        list.SetType(DBValueList::ValueListType::kField);
        list.SetPrimaryFieldSpec(first.invoices.item);
        list.SetSecondaryFieldSpec(first.invoices.amount);
        // All three options are set, so the text must show sorting and display by the second field
        // and a related table to start from.
        list.SetOptions(DBValueList::kSortBySecondField | DBValueList::kShowSecondField | DBValueList::kRelatedOnly);
        list.SetStartTable(customers.occurrence);
        DBSortSpec sort{DBSortSpec::Entry(first.invoices.amount)};
        // The language is set on the sort entry for the amount, which is also the second field; it
        // reappears there as resortLanguage.
        sort[0].language = LocaleType::kSwedish;
        list.SetSortSpec(sort);
    });
    const DBValueList calculated = Make(u"Computed", [](DBValueList& list) {
        list.SetType(DBValueList::ValueListType::kCalculation);
        Must(list.SetValuesCalculation(Text(u"List ( \"a\" ; \"<b>\" )")));
    });
    // Gets a calculation but no SetType call, so it remains a custom list that merely carries a
    // formula.
    const DBValueList stale = Make(u"Stale", [](DBValueList& list) {
        Must(list.SetValuesCalculation(Text(u"\"x\"")));
        Must(list.SetCustomListData(Text(u"kept")));
    });

    const std::string written = Written(fields);
    // The first field says "False" for both, because the options concern the second field only.
    EXPECT_NE(written.find("<PrimaryField show=\"False\" sort=\"False\"><Field table=\"Invoices\""), std::string::npos)
        << written;
    EXPECT_NE(written.find("<SecondaryField resortLanguage=\"Swedish\" show=\"True\" sort=\"True\">"),
              std::string::npos)
        << written;
    EXPECT_NE(written.find("<ShowRelated value=\"True\"><Table id="), std::string::npos) << written;
    // The unused formula is still written, marked as not enabled.
    EXPECT_NE(Written(stale).find("<FromCalculation enabled=\"False\"><Calculation>"), std::string::npos);
    for (const DBValueList* list : {&fields, &calculated}) {
        EXPECT_TRUE(IsWellFormed(Written(*list)));
        // The text includes the list's id, so a copy must also get the number of its original. The
        // lists are pasted in the order in which they were made.
        EXPECT_EQ(Written(Paste(*list)), Written(*list));
    }
    // Only a list of calculated values reads its calculation.
    EXPECT_EQ(Written(Paste(stale)).find("FromCalculation"), std::string::npos);
    EXPECT_EQ(log.GetErrorCount(), 0u) << log.lines;
}

TEST_F(XMLValueListTest, OnlyTheSecondFieldSetsTheOptionsAndOnlyWithTrue) {
    auto tree = MakeRefCounted<TF_XML_Results>();
    TF_XML_Result* element = TF_XML_Translation::AppendChild(tree, nullptr, u"ValueList", {});
    TF_XML_Translation::SetAttribute(tree, TF_XML_Translation::AppendChild(tree, element, u"Source", {}), u"value",
                                     u"Field");
    TF_XML_Result* primary = TF_XML_Translation::AppendChild(tree, element, u"PrimaryField", {});
    // Both attributes have the exact word "True" and still set no option, since they stand on the
    // first field.
    TF_XML_Translation::SetAttribute(tree, primary, u"sort", u"True");
    TF_XML_Translation::SetAttribute(tree, primary, u"show", u"True");
    TF_XML_Result* secondary = TF_XML_Translation::AppendChild(tree, element, u"SecondaryField", {});
    // On the right element but in the wrong case, so it does not count either. With the primary
    // field's attributes ignored, the options end up as 0.
    TF_XML_Translation::SetAttribute(tree, secondary, u"sort", u"TRUE");
    TF_XML_Result* field = TF_XML_Translation::AppendChild(tree, secondary, u"Field", {});
    // No table of this name exists, so the field cannot be found either, although "Item" is a
    // field name that the solution does know.
    TF_XML_Translation::SetAttribute(tree, field, u"table", u"Nowhere");
    TF_XML_Translation::SetAttribute(tree, field, u"name", u"Item");

    DBValueList list = Make(u"Read", [&](DBValueList& list) {
        // The error does not undo the read: the list keeps its type as a field list and can still
        // be committed, with a second field whose table is unknown.
        EXPECT_EQ(ReadXMLValueList(tree, list, element, &log), Error::kFieldMissing);
    });
    EXPECT_EQ(list.GetType(), DBValueList::ValueListType::kField);
    EXPECT_EQ(list.GetOptions(), 0);
    EXPECT_EQ(list.GetSecondaryFieldSpec().GetTableKey(), KUnknown);
    // One bad reference gives two lines, first the table and then the field. The returned error is
    // the one for the field.
    EXPECT_EQ(log.lines, "Field|106|The table \"Nowhere\" is missing.\nField|102|The field \"Item\" is missing.\n");
}

TEST_F(XMLValueListTest, AFormulaThatNoFileCouldKeepIsKeptAsACommentAndNamed) {
    auto tree = MakeRefCounted<TF_XML_Results>();
    TF_XML_Result* element = TF_XML_Translation::AppendChild(tree, nullptr, u"ValueList", {});
    TF_XML_Translation::SetAttribute(tree, TF_XML_Translation::AppendChild(tree, element, u"Source", {}), u"value",
                                     u"FromCalculation");
    TF_XML_Result* from = TF_XML_Translation::AppendChild(tree, element, u"FromCalculation", {});
    // The closing parenthesis is missing, so this formula cannot be read as it stands.
    TF_XML_Result* formula = TF_XML_Translation::AppendChild(tree, from, u"Calculation", u"(1 + 2");

    // One that does not read here is kept as a comment without a word, as before.
    (void)Make(u"Unread", [&](DBValueList& list) { EXPECT_FALSE(ReadXMLValueList(tree, list, element, &log)); });
    EXPECT_EQ(log.lines, "");

    // 501 opening parentheses, a 1 and 501 closing ones: balanced, so the depth is the only thing
    // wrong with it.
    formula->value = unistring(std::u16string(501, u'(') + u"1" + std::u16string(501, u')'));
    (void)Make(u"Deep", [&](DBValueList& list) {
        // Unlike the unreadable formula above, which passes as success in silence, this one
        // returns an error and is named in the log.
        EXPECT_EQ(ReadXMLValueList(tree, list, element, &log), Error::kCalcNestedTooDeep);
    });
    EXPECT_NE(log.lines.find("|1220|The formula of "), std::string::npos) << log.lines;
    EXPECT_NE(log.lines.find("is kept as a comment: The calculation is nested too deeply."), std::string::npos)
        << log.lines;
}

// A list copied from a list of a file names its source as a tree without the classic flag writes it.
TEST_F(XMLValueListTest, AnExternalListFindsItsSourceUnderEitherName) {
    DBFileReference reference(second.File().GetFileRefCatalog());
    Must(reference.Create());
    Must(reference.SetName(u"Shop"));
    // The reference itself is valid and can be found by name; only the file behind the path cannot
    // be opened.
    Must(reference.SetUniversalPathListFromString(u"file:Missing.tfp12"));
    Must(reference.Commit());
    // The same reference is offered first under the clipboard element name and then under the name
    // used by a tree without that flag.
    for (const char16_t* element : {u"FileReference", u"DataSourceReference"}) {
        auto tree = MakeRefCounted<TF_XML_Results>();
        TF_XML_Result* list = TF_XML_Translation::AppendChild(tree, nullptr, u"ValueList", {});
        TF_XML_Translation::SetAttribute(tree, TF_XML_Translation::AppendChild(tree, list, u"Source", {}), u"value",
                                         u"External");
        TF_XML_Result* external = TF_XML_Translation::AppendChild(tree, list, u"External", {});
        TF_XML_Translation::SetAttribute(tree, TF_XML_Translation::AppendChild(tree, external, element, {}), u"name",
                                         u"Shop");
        TF_XML_Translation::SetAttribute(tree, TF_XML_Translation::AppendChild(tree, external, u"ValueList", {}),
                                         u"name", u"Sizes");
        DBValueList read(second.File().GetValueListCatalog());
        Must(read.Create());
        // The log belongs to the fixture, so anything left from the first pass would show up in
        // the second.
        log.lines.clear();
        // The other file is out of reach: the list keeps the name that leads there once it is back.
        EXPECT_EQ(ReadXMLValueList(tree, read, list, &log), Error::kNone);
        // The key must be that of the existing reference, so the name was matched and no second
        // reference was made.
        EXPECT_EQ(read.GetExternalFileRefKey(), reference.GetKey()) << unistring(element);
        EXPECT_EQ(read.GetExternalValueListName(), u"Sizes") << unistring(element);
        EXPECT_EQ(log.lines, "") << unistring(element);
        // Gives up the uncommitted list, so the next pass starts without it.
        read.Abort();
    }
}

TEST_F(XMLValueListTest, AnExternalListMakesTheReferenceThatItsPathsGive) {
    auto tree = MakeRefCounted<TF_XML_Results>();
    TF_XML_Result* list = TF_XML_Translation::AppendChild(tree, nullptr, u"ValueList", {});
    TF_XML_Translation::SetAttribute(tree, TF_XML_Translation::AppendChild(tree, list, u"Source", {}), u"value",
                                     u"External");
    TF_XML_Result* external = TF_XML_Translation::AppendChild(tree, list, u"External", {});
    TF_XML_Result* source = TF_XML_Translation::AppendChild(tree, external, u"FileReference", {});
    // The second file has no reference called Depot, and the element offers only this name, so
    // there is nothing to make one from.
    TF_XML_Translation::SetAttribute(tree, source, u"name", u"Depot");
    DBValueList read(second.File().GetValueListCatalog());
    Must(read.Create());
    EXPECT_EQ(ReadXMLValueList(tree, read, list, &log), Error::kFileReferenceMissing);
    EXPECT_EQ(log.lines, "FileReference|114|The file reference \"Depot\" is missing.\n");

    // With a path at hand the reader can make the reference. The same list is read again without
    // being reopened.
    TF_XML_Translation::AppendChild(tree, source, u"UniversalPathList", u"file:Depot.tfp12");
    log.lines.clear();
    // The reference is no longer the problem. The External element names no value list, so the
    // search goes on to fail there, with "<unknown>" standing in for the name.
    EXPECT_EQ(ReadXMLValueList(tree, read, list, &log), Error::kValueListMissing);
    // Three lines in order: the reference is still reported missing, then a notice with code 0
    // says it was created, and then the list is missed, with Depot as the current item.
    EXPECT_EQ(log.lines,
              "FileReference|114|The file reference \"Depot\" is missing.\n"
              "|0|The file reference \"Depot\" was created.\n"
              "Depot|108|The value list \"<unknown>\" is missing.\n");
    HBAbstractKey created;
    ASSERT_TRUE(second.File().GetFileRefCatalog().GetNameList()->GetKeyByName(u"Depot", created));
    // The list is tied to the new reference even though the read as a whole returned an error.
    EXPECT_EQ(read.GetExternalFileRefKey(), created);
    read.Abort();
}

}  // namespace
}  // namespace Zelto::Test
