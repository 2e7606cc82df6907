// Name preparation: the unique-name rules, the remapping of a document's names against a file, and table renames.

#include "basekit/text/DotStringsManager.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/schema/DBTableCatalog.h"
#include "engine/template/DynTempXML_PortalSetupInfo.h"

#include "TemplateFixture.h"

namespace Zelto::Test {
namespace {

// Gives the name tests one director and one string map that both sides share. A test seeds the map
// with pairs of an id and a name, calls the director with a document or a proposed name, and reads
// the outcome back by id through Text. Because the director works on the same map object, its
// changes show up here without any copying back. Ids begin with a kind such as "BaseTable." or
// "Layout.", and clashes are judged within a kind.
struct NamesTest : TemplateFixture {
    // Members are initialised before a constructor's body runs, so the map already exists here
    // although it is declared further down.
    NamesTest() { director.SetDotStringsManager(strings); }

    unistring Text(std::u16string_view id) const { return strings->GetMapValue(id); }

    std::shared_ptr<DotStringsManager> strings = std::make_shared<DotStringsManager>();
};

TEST_F(NamesTest, TheNumberRuleCountsOnFromTheStemLetterCaseAside) {
    struct Case {
        const char16_t* name;
        std::vector<unistring> names;
        const char16_t* expected;
    };
    // The plain name is tried first and numbering starts at 2. With "Customers" and "customers 2"
    // taken, both count as clashes despite the small letter, so the answer is "Customers 3". The
    // answer keeps the letter case of the proposed name, not that of the name it clashed with.
    const std::vector<Case> cases{
        {u"Orders", {u"Customers"}, u"Orders"},
        {u"Customers", {u"customers"}, u"Customers 2"},
        {u"Customers", {u"Customers", u"customers 2"}, u"Customers 3"},
        {u"Customers", {u"Customers", u"Customers 2", u"Customers 3"}, u"Customers 4"},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(Director::MakeUniqueName(each.name, each.names, {}, 0), unistring(each.expected))
            << unistring(each.expected).ToUTF8();
    }
}

TEST_F(NamesTest, TheMapRuleEndsOnANameThatNoClashingIdHolds) {
    // The proposed name is no member of the file, yet a table id of the document maps to it, and so does the first
    // numbered form: the search must go on past both and end.
    strings->UpdateMapValue(u"BaseTable.a", u"Clients");
    strings->UpdateMapValue(u"BaseTable.b", u"Clients 2");
    strings->UpdateMapValue(u"Layout.c", u"Clients 3");
    // "Clients" is held by BaseTable.a and "Clients 2" by BaseTable.b, so the search ends on 3.
    // Layout.c holds "Clients 3" too, but its id is of another kind and does not count.
    EXPECT_EQ(director.MakeUniqueNameFromMap(u"Clients", {u"Customers"}, kDotStringsBaseTable, {}), u"Clients 3");
    // Among the layouts only the numbered name is taken, so the proposed name comes back as it is.
    EXPECT_EQ(director.MakeUniqueNameFromMap(u"Clients", {}, kDotStringsLayout, {}), u"Clients");
    // A director without a string map gives back an empty name, not the proposed one, so a caller
    // has to be ready for that.
    Director bare;
    EXPECT_TRUE(bare.MakeUniqueNameFromMap(u"Clients", {}, kDotStringsBaseTable, {}).empty());
}

TEST_F(NamesTest, LayoutObjectNamesStopAtTheLastNumber) {
    EXPECT_EQ(director.UniqueLayoutObjectName(u"Button"), u"Button");
    director.AddUsedLayoutObjectName(u"Button");
    EXPECT_EQ(director.UniqueLayoutObjectName(u"Button"), u"Button 2");
    // Uses up the numbers 2 to 199. The search ends at 199 even though that name is taken, so
    // uniqueness holds only up to there and the call still returns.
    for (int number = 2; number <= 199; ++number) {
        director.AddUsedLayoutObjectName(u"Button " + unistring::NumToString(number));
    }
    EXPECT_EQ(director.UniqueLayoutObjectName(u"Button"), u"Button 199");
}

TEST_F(NamesTest, ADocumentsTableTakesAFreeNameAndItsFieldNamesFollow) {
    strings->UpdateMapValue(u"BaseTable.t", u"Customers");
    strings->UpdateMapValue(u"BaseTableField.t::name", u"Customers::Name");
    strings->UpdateMapValue(u"BaseTableField.t", u"Customers");  // a field id without "::" keeps its text
    strings->UpdateMapValue(u"Script.s", u"Greet");
    strings->UpdateMapValue(u"Layout.l", u"Elsewhere");
    Document document = Load("<TFDynamicTemplate/>");

    // An Error tests as true when something failed, so EXPECT_FALSE means success. With the last
    // argument false the call succeeds but leaves the clashing name in the map.
    EXPECT_FALSE(director.RemapCatalogMemberNames(File(), document, false));
    EXPECT_EQ(Text(u"BaseTable.t"), u"Customers");

    EXPECT_FALSE(director.RemapCatalogMemberNames(File(), document, true));
    EXPECT_EQ(Text(u"BaseTable.t"), u"Customers 2");
    // Only the part before "::" follows the table; the field's own name stays. Were it left at
    // "Customers::Name", it would point to the table that the file already has.
    EXPECT_EQ(Text(u"BaseTableField.t::name"), u"Customers 2::Name");
    EXPECT_EQ(Text(u"BaseTableField.t"), u"Customers");
    EXPECT_EQ(Text(u"Script.s"), u"Greet 2");
    // No layout of the file has this name, so it gets no number.
    EXPECT_EQ(Text(u"Layout.l"), u"Elsewhere");
}

// Seeds the map with the old table name in each role it can play: table, occurrence, qualified
// field, layout, folder and formula. Every test then renames to "Clients" and checks which of
// these followed.
struct TableRenameTest : NamesTest {
    static constexpr const char* kUUID = "01234567-89AB-CDEF-0123-456789ABCDEF";

    TableRenameTest() {
        strings->UpdateMapValue(u"BaseTable.t", u"Customer");
        strings->UpdateMapValue(u"TableOccurrence.o", u"Customer");
        strings->UpdateMapValue(u"TableOccurrenceField.o::name", u"Customer::Name");
        strings->UpdateMapValue(u"Layout.list", u"Customer List");
        strings->UpdateMapValue(u"Layout.folder", u"Customer");
        strings->UpdateMapValue(u"Layout.other", u"Reports");
        strings->UpdateMapValue(u"Calculation.c", u"Customer::Name & \"!\"");
        director.GetPortalSetupInfo().newTableName = u"Clients";
    }

    // Builds a document around the caller's table markup, with one occurrence of BaseTable.t and
    // three layouts, two of them marked as folders. The count can be set to "0" to make the
    // catalog look empty.
    Document Rename(const std::string& table, bool anyTable, const char* count = "1") {
        const std::string body =
            "<Structure><AddAction><BaseTableCatalog membercount=\"" + std::string(count) + "\">" + table +
            "</BaseTableCatalog>"
            "<TableOccurrenceCatalog membercount=\"1\"><TableOccurrence name=\"TableOccurrence.o\">"
            "<BaseTableReference name=\"BaseTable.t\"/></TableOccurrence></TableOccurrenceCatalog>"
            "<LayoutCatalog membercount=\"3\"><Layout name=\"Layout.list\"/>"
            "<Layout name=\"Layout.folder\" isFolder=\"True\"/><Layout name=\"Layout.other\" isFolder=\"True\"/>"
            "</LayoutCatalog></AddAction></Structure>";
        Document document = Load("<TFDynamicTemplate>" + body + "</TFDynamicTemplate>");
        // The error goes into a member because the document is what the function returns, and some
        // tests look into its tree afterwards.
        result = director.UpdateTableName(document, true, anyTable);
        return document;
    }

    Error result;
};

TEST_F(TableRenameTest, TheChosenTableRenamesItsOccurrenceFieldsLayoutsAndFolder) {
    // The UUID equals the one in the table's markup, so the table is chosen although anyTable is
    // false.
    director.GetPortalSetupInfo().primaryTableUUID = unistring::FromUTF8(kUUID);
    Rename(std::string("<BaseTable name=\"BaseTable.t\"><UUID>") + kUUID + "</UUID></BaseTable>", false);
    EXPECT_FALSE(result);
    EXPECT_EQ(Text(u"BaseTable.t"), u"Clients");
    EXPECT_EQ(Text(u"TableOccurrence.o"), u"Clients");
    EXPECT_EQ(Text(u"TableOccurrenceField.o::name"), u"Clients::Name");
    // An ordinary layout keeps its old name behind the new table name and a bar. A folder named
    // exactly like the table takes the new name alone, and a folder with another name is left as
    // it is.
    EXPECT_EQ(Text(u"Layout.list"), u"Clients | Customer List");
    EXPECT_EQ(Text(u"Layout.folder"), u"Clients");
    EXPECT_EQ(Text(u"Layout.other"), u"Reports");
    // A formula that holds only the text, not a field id, is not a qualified field name of the map.
    EXPECT_EQ(Text(u"Calculation.c"), u"Customer::Name & \"!\"");
}

TEST_F(TableRenameTest, TheRenameReachesTheFormulasThatNameTheTablesFields) {
    Document document = Load(
        "<TFDynamicTemplate><Structure membercount=\"1\"><AddAction><BaseTableCatalog membercount=\"1\">"
        "<BaseTable name=\"BaseTable.t\"/>"
        "</BaseTableCatalog><TableOccurrenceCatalog membercount=\"1\"><TableOccurrence name=\"TableOccurrence.o\">"
        "<BaseTableReference name=\"BaseTable.t\"/></TableOccurrence></TableOccurrenceCatalog>"
        "<CalcsForCustomFunctions><Calculation><Text>Upper ( TableOccurrenceField.o::name )</Text></Calculation>"
        "</CalcsForCustomFunctions></AddAction></Structure></TFDynamicTemplate>");
    ASSERT_FALSE(director.UpdateTableName(document, true, true));
    // The rename changes what the ids stand for; this call then puts those names in place of the
    // ids in the tree. In the other order the formula would receive "Customer::Name".
    ASSERT_FALSE(director.UpdateXMLContentWithStrings(document));
    TF_XML_Results& tree = *document;
    EXPECT_EQ(tree.GetNextByName(u"Text")->value, u"Upper ( Clients::Name )");
    EXPECT_EQ(tree.GetAttribute(u"name", tree.GetNextByName(u"BaseTable")), u"Clients");
}

TEST_F(TableRenameTest, OnlyATableOfThePrimaryUUIDOrAnyTableIsChosen) {
    director.GetPortalSetupInfo().primaryTableUUID = u"FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF";
    const std::string table = std::string("<BaseTable name=\"BaseTable.t\"><UUID>") + kUUID + "</UUID></BaseTable>";
    Rename(table, false);
    // This is the result when no table qualifies, and the map is then left untouched.
    EXPECT_EQ(result, Error(65535));
    EXPECT_EQ(Text(u"BaseTable.t"), u"Customer");

    Rename(table, false, "0");  // a catalog without a member count is passed over
    EXPECT_EQ(result, Error(65535));

    // The UUID still differs from the table's, so anyTable alone makes the difference here.
    Rename(table, true);
    EXPECT_FALSE(result);
    EXPECT_EQ(Text(u"BaseTable.t"), u"Clients");
}

TEST_F(TableRenameTest, ATableWithoutANameTakesThePlainNewName) {
    Document document = Rename("<BaseTable/><BaseTable name=\"BaseTable.t\"/>", true);
    TF_XML_Results& tree = *document;
    TF_XML_Result* first = tree.GetNextByName(u"BaseTable");
    // Without a name attribute there is no id to look up in the map, so the new name is written
    // straight into the element.
    EXPECT_EQ(tree.GetAttribute(u"name", first), u"Clients");
    EXPECT_FALSE(result);
    EXPECT_EQ(Text(u"BaseTable.t"), u"Clients");
}

TEST_F(TableRenameTest, PortalLayoutObjectsTakeTheTableNameAfterTheirText) {
    strings->UpdateMapValue(u"LayoutObject.b", u"Button");
    strings->UpdateMapValue(u"Calculation.Text.b", u"Button");
    // Takes the name that would be composed first, which forces the number: "Button" becomes
    // "Button | Clients" and then "Button | Clients 2".
    director.AddUsedLayoutObjectName(u"Button | Clients");
    director.SetProcessingMode(5);
    // This document has no table catalog, so the outcome of the rename itself is not checked, only
    // what happened to the button's names.
    Document document = Load(
        "<TFDynamicTemplate><Directives><PortalSetup><LayoutObject type=\"Button\"><Group>"
        "<LayoutObject name=\"LayoutObject.b\"/></Group></LayoutObject></PortalSetup></Directives>"
        "</TFDynamicTemplate>");
    (void)director.UpdateTableName(document, true, true);
    EXPECT_EQ(Text(u"LayoutObject.b"), u"Button | Clients 2");
    // The object's name and its text share the ending "b" and must receive the same numbered name.
    EXPECT_EQ(Text(u"Calculation.Text.b"), u"Button | Clients 2");
}

TEST_F(NamesTest, ATemplateTableNamesThePlaceholderIdsAndFields) {
    const unistring table = DotStringsManager::DeriveStringID(kDotStringsBaseTable, u"REPLACE_ME");
    strings->UpdateMapValue(u"TableOccurrenceField.x::a", u"REPLACE_ME::Amount");
    Document document = Load("<TFAdd_on/>");
    director.SetProcessingMode(9);
    director.PreflightModifyXMLForTempateTable(document);
    EXPECT_TRUE(Text(table.view()).empty());  // the template-table flag is off

    // The template-table settings reach the director through a state record: blank it, fill it,
    // hand it over, run the preflight, then release it. The record carries the same map, so the
    // names can still be read through Text.
    Director::DTXMLDIR_STATE_INIT_t record;
    director.BlankSetupState(record);
    record.processingInfo.processingMode = 9;
    record.stringsManager = strings;
    record.templateTableMode = true;
    record.templateTableName = u"Expenses";
    director.SETUP_State(record);
    director.PreflightModifyXMLForTempateTable(document);
    director.RELEASE_State(nullptr);
    EXPECT_EQ(Text(table.view()), u"Expenses");
    EXPECT_EQ(Text(DotStringsManager::DeriveStringID(kDotStringsLayout, u"REPLACE_ME").view()), u"Expenses");
    // The placeholder is also replaced as the table part of a qualified field name, while "Amount"
    // stays.
    EXPECT_EQ(Text(u"TableOccurrenceField.x::a"), u"Expenses::Amount");
}

}  // namespace
}  // namespace Zelto::Test

namespace Zelto::Test {
namespace {

TEST_F(NamesTest, PortalDirectivesAreLeftAloneUnlessASetupWasAskedFor) {
    Document document = Load(
        "<TFDynamicTemplate version=\"2.3.0.0\"><Directives membercount=\"2\"><PortalSetup><LayoutObject "
        "type=\"Portal\"/></PortalSetup><Metadata><primary>X</primary></Metadata></Directives></TFDynamicTemplate>");
    director.SetProcessingMode(5);
    director.PreflightModifyXML(document);
    // The UUID is taken from the metadata even though no setup was requested, so a filled UUID
    // does not show that a setup is wanted.
    EXPECT_EQ(director.GetPortalSetupInfo().primaryTableUUID, u"X");
    EXPECT_FALSE(director.GetPortalSetupInfo().setupRequested);
    EXPECT_FALSE(director.ModifyFileWithXML(File(), document, Component::kAll, false));
}

}  // namespace
}  // namespace Zelto::Test
