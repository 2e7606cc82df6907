// Upgrade patches: the differences between two saves of a solution, as actions that a modify run applies.

#include "engine/addon/PatchGenerationManager.h"

#include <filesystem>
#include <regex>

#include "basekit/text/Text.h"
#include "basekit/thread/TaskHandler.h"
#include "basekit/thread/Thread.h"
#include "datacore/schema/DBField.h"
#include "datacore/schema/DBFieldCatalog.h"
#include "datacore/schema/valuelists/DBValueList.h"
#include "datacore/schema/valuelists/DBValueListCatalog.h"
#include "datacore/store/DBFileError.h"
#include "engine/foundation/xml/TF_XML.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/script/ScriptStep.h"
#include "engine/script/ScriptStepList.h"
#include "engine/template/TemplateFixture.h"
#include "support/basekit/Sandbox.h"
#include "support/datacore/SchemaBuilder.h"

#include <gtest/gtest.h>

namespace Zelto::Test {
namespace {

namespace fs = std::filesystem;
using Document = PatchGenerationManager::Document;

// Builds small saves as text, compares them and gives the patch back as text, so that a test can
// state just the actions it expects. The one TF_XML parses and writes all of the documents, and
// the folder receives the patch files.
struct PatchTest : testing::Test {
    // A text that does not parse is recorded as a failure and a document is still returned, so a
    // typing slip in a test is reported here, with the text, ahead of any odd comparison result.
    Document Parse(const std::string& text) {
        Document document;
        const auto parser = xml.GetParser(TF_XML_Parser::kDOM);
        EXPECT_FALSE(parser->Initialize(parser->GetSettings()));
        document = MakeRefCounted<TF_XML_Results>();
        EXPECT_FALSE(parser->GetResults(parser->GetInputSource(text.data(), text.size()), document)) << text;
        return document;
    }
    /// A whole-file save whose structure's add action holds the catalogs, and whose metadata holds the options.
    Document Save(const std::string& catalogs, const std::string& options = "") {
        std::string text =
            "<TFSaveAsXML version=\"2.3.0.0\"><Structure><AddAction>" + catalogs + "</AddAction></Structure>";
        // Without options the Metadata section is left out altogether, which is how the tests make
        // a save that lacks it.
        if (!options.empty()) text += "<Metadata><AddAction>" + options + "</AddAction></Metadata>";
        return Parse(text + "</TFSaveAsXML>");
    }
    std::string Render(const Document& document) const {
        Text text;
        EXPECT_FALSE(xml.WriteBuffer(document, text));
        return text.GetString().ToUTF8();
    }
    /// The patch between the two, its structure's actions in the order of the written file.
    std::string Patch(const Document& before, const Document& after, std::vector<unistring> catalogs = {}) {
        // The file on disk serves the xmllint check. The text that is returned comes from the
        // patch document in memory, rendered with output flags of 0 once the file has been
        // written.
        PatchGenerationManager patch;
        EXPECT_FALSE(patch.Compare(before, after, std::move(catalogs)));
        const fs::path path = folder / "patch.xml";
        EXPECT_FALSE(patch.WriteFile(UniversalPath::FromPosixPath(path.string())));
        // Needs xmllint on the machine. With --noout it prints no document, and its status is 0
        // when the file is well formed.
        EXPECT_EQ(RunProgram({"xmllint", "--noout", path.string()}).status, 0);
        patch.GetPatchDocument()->SetXMLOutputFlags(0);
        std::string written = Render(patch.GetPatchDocument());
        // What a replaced member held before is a digest of its own, which a test of its own looks at.
        written = std::regex_replace(written, std::regex(" earlier=\"[0-9A-F]{64}\""), "");
        // Removes the outer element from both ends. A patch without actions therefore gives an
        // empty string, which is what the tests for equal saves compare with.
        return std::regex_replace(written,
                                  std::regex("^<DEVodovizIravPatch version=\"2.3.0.0\">|</DEVodovizIravPatch>$"), "");
    }

    TF_XML xml;
    TempFolder folder;
};

// The UUID is what members are matched by, and `inside` is the content that can differ between two
// saves. Member("Field", "A") gives a Field element that holds just the UUID A.
std::string Member(const char* element, const char* uuid, const std::string& inside = "") {
    return std::string("<") + element + "><UUID>" + uuid + "</UUID>" + inside + "</" + element + ">";
}

TEST_F(PatchTest, AFileComparedWithItselfNeedsNothing) {
    // Both sections are filled, so the empty patch is not owed to a lack of things to compare.
    const Document save =
        Save("<ValueListCatalog membercount=\"1\"><UUID>C1</UUID>" + Member("ValueList", "V1") + "</ValueListCatalog>",
             "<Spelling whileTyping=\"On\"/>");
    EXPECT_EQ(Patch(save, save), "");
}

TEST_F(PatchTest, TellsElementsApartByWhatTheyHoldAndNotByWhoChangedThem) {
    // Counts, modification marks, time stamps and the names of who made a change are passed over.
    // Letter case is ignored in the element's name and in the value of name. An attribute self="1"
    // counts as if it were not there, on either side and in either position.
    const std::pair<const char*, const char*> same[] = {
        {R"(<a membercount="1" modifications="2" userName="x" accountName="y" timestamp="1" CreationTimestamp="2"
              CreationAccountName="z" name="Kunden"/>)",
         R"(<a membercount="9" modifications="3" username="q" accountName="r" timestamp="4" CreationTimestamp="5"
              CreationAccountName="w" name="kunden"/>)"},
        {R"(<a self="1" name="n"><b/></a>)", R"(<A name="n"><b/></A>)"},
        {R"(<a name="n"/>)", R"(<a self="1" name="n"/>)"},
        {R"(<a name="n" self="1"/>)", R"(<a name="n"/>)"},
    };
    // Both documents are held in variables while the node pointers taken from them are in use.
    for (const auto& [a, b] : same) {
        const Document x = Parse(a);
        const Document y = Parse(b);
        EXPECT_FALSE(PatchGenerationManager::IsDifferentNode(x->GetNextPeer(nullptr), y->GetNextPeer(nullptr), false))
            << a;
    }
    // Text is compared with its letter case, and the number and order of child elements count. An
    // attribute on one side alone is a difference, and so is self="2", since only the value 1 may
    // be left out. The spelling decides about logins: userName is passed over above, while
    // UserName with a capital is compared.
    const std::pair<const char*, const char*> different[] = {
        {"<a>Text</a>", "<a>text</a>"},
        {"<a><b/></a>", "<a><b/><b/></a>"},
        {"<a><b/><c/></a>", "<a><c/><b/></a>"},
        {R"(<a name="n"/>)", R"(<a name="m"/>)"},
        {R"(<a name="n"/>)", R"(<a name="n" kind="1"/>)"},
        {R"(<a self="1"/>)", R"(<a self="2"/>)"},
        {"<a/>", "<b/>"},
        // A data source's login, which is no record of who changed it.
        {R"(<a UserName="clerk"/>)", R"(<a UserName="admin"/>)"},
        // A login and an encoded password are compared exactly: a server may tell "clerk" from "Clerk".
        {R"(<a UserName="clerk"/>)", R"(<a UserName="Clerk"/>)"},
        {R"(<a Password="aGk="/>)", R"(<a Password="AGk="/>)"},
    };
    for (const auto& [a, b] : different) {
        const Document x = Parse(a);
        const Document y = Parse(b);
        EXPECT_TRUE(PatchGenerationManager::IsDifferentNode(x->GetNextPeer(nullptr), y->GetNextPeer(nullptr), false))
            << a;
    }
    // Two absent nodes count as the same.
    EXPECT_FALSE(PatchGenerationManager::IsDifferentNode(nullptr, nullptr, true));

    // A long list is compared in a loop: its length does not become the depth of the comparison.
    std::string list = "<a>";
    // The one difference stands after 300000 equal elements, so the comparison cannot stop early
    // and has to walk the whole list.
    for (int i = 0; i < 300000; ++i) list += "<b/>";
    const Document x = Parse(list + "<b/></a>");
    const Document y = Parse(list + "<c/></a>");
    EXPECT_TRUE(PatchGenerationManager::IsDifferentNode(x->GetNextPeer(nullptr), y->GetNextPeer(nullptr), false));
}

TEST_F(PatchTest, ChangedAddedAndRemovedMembersBecomeActions) {
    // Written with a separate end tag, as the renderer writes empty elements, so that the same
    // string fits into the saves and into the expected text.
    const std::string table = "<BaseTableReference UUID=\"T1\"></BaseTableReference>";
    // The starting point: table T1 with fields A and B, value lists V1 and V2, and theme H1.
    const Document before =
        Save("<BaseTableCatalog membercount=\"1\"><UUID>BT</UUID>" + Member("BaseTable", "T1", "<TagList/>") +
             "</BaseTableCatalog>"
             "<ValueListCatalog membercount=\"2\"><UUID>VL</UUID>" +
             Member("ValueList", "V1", "<Text>Rot</Text>") + Member("ValueList", "V2") +
             "</ValueListCatalog>"
             "<FieldsForTables><FieldCatalog><UUID>F1</UUID>" +
             table + "<ObjectList membercount=\"2\">" + Member("Field", "A") + Member("Field", "B") +
             "</ObjectList></FieldCatalog></FieldsForTables>"
             "<ThemeCatalog membercount=\"1\"><UUID>TH</UUID>" +
             Member("Theme", "H1") + "</ThemeCatalog>");
    // T2 is a new table, and its field D stands in a field catalog of its own. In T1, B goes and C
    // comes. V1 gets another text and V2 stays. H1 goes while its catalog remains, so the theme is
    // deleted as a member and not together with its catalog.
    const Document after =
        Save("<BaseTableCatalog membercount=\"2\"><UUID>BT</UUID><CustomOrderList><key/></CustomOrderList>" +
             Member("BaseTable", "T1", "<TagList/>") + Member("BaseTable", "T2", "<TagList/>") +
             "</BaseTableCatalog>"
             "<ValueListCatalog membercount=\"2\"><UUID>VL</UUID>" +
             Member("ValueList", "V1", "<Text>Grün</Text>") + Member("ValueList", "V2") +
             "</ValueListCatalog>"
             "<FieldsForTables><FieldCatalog><UUID>F1</UUID>" +
             table + "<ObjectList membercount=\"2\">" + Member("Field", "A") + Member("Field", "C") +
             "</ObjectList></FieldCatalog><FieldCatalog><UUID>F2</UUID><BaseTableReference UUID=\"T2\"/>"
             "<ObjectList membercount=\"1\">" +
             Member("Field", "D") +
             "</ObjectList></FieldCatalog></FieldsForTables>"
             "<ThemeCatalog membercount=\"0\"><UUID>TH</UUID></ThemeCatalog>");

    // The deleted field takes its table's reference along, which the theme does not need. Counts
    // are those of the patch and not of the save: the table catalog says 1, although the new save
    // has 2 tables. V2 and the catalog's CustomOrderList do not appear.
    EXPECT_EQ(Patch(before, after),
              "<Structure><DeleteAction>"
              "<ItemReference type=\"FieldReference\" UUID=\"B\">" +
                  table +
                  "</ItemReference>"
                  "<ItemReference type=\"LayoutThemeReference\" UUID=\"H1\"></ItemReference>"
                  "</DeleteAction><AddAction>"
                  // The new table, without the one that is there already, carries its fields after its tag list.
                  "<BaseTableCatalog membercount=\"1\"><UUID>BT</UUID><BaseTable><UUID>T2</UUID><TagList></TagList>"
                  "<FieldCatalog><UUID>F2</UUID><BaseTableReference UUID=\"T2\"></BaseTableReference>"
                  "<ObjectList membercount=\"1\"><Field><UUID>D</UUID></Field></ObjectList></FieldCatalog>"
                  "</BaseTable></BaseTableCatalog>"
                  // The new field of an existing table, in a copy of its catalog that holds it alone.
                  "<FieldsForTables><FieldCatalog membercount=\"1\"><UUID>F1</UUID>" +
                  table +
                  "<ObjectList membercount=\"1\"><Field><UUID>C</UUID></Field></ObjectList></FieldCatalog>"
                  "</FieldsForTables>"
                  "</AddAction><ReplaceAction>"
                  "<replace type=\"ValueList\" UUID=\"V1\"><ValueList><UUID>V1</UUID><Text>Grün</Text></ValueList>"
                  "</replace>"
                  "</ReplaceAction></Structure>");
}

TEST_F(PatchTest, FieldCatalogsWithoutUUIDsAreKnownByTheirTables) {
    // Gives two field catalogs with empty UUIDs, which their table references alone tell apart.
    const auto fields = [](const std::string& first, const std::string& second) {
        return "<FieldsForTables><FieldCatalog><UUID></UUID><BaseTableReference UUID=\"T1\"/><ObjectList "
               "membercount=\"1\">" +
               first +
               "</ObjectList></FieldCatalog><FieldCatalog><UUID></UUID><BaseTableReference UUID=\"T2\"/><ObjectList "
               "membercount=\"1\">" +
               second + "</ObjectList></FieldCatalog></FieldsForTables>";
    };
    // Were they matched by their empty UUIDs, the fields of the second table would all count as removed.
    EXPECT_EQ(Patch(Save(fields(Member("Field", "A"), Member("Field", "B"))),
                    Save(fields(Member("Field", "A"), Member("Field", "B", "<Text/>")))),
              "<Structure><ReplaceAction><replace type=\"Field\" UUID=\"B\"><BaseTableReference UUID=\"T2\">"
              "</BaseTableReference><Field><UUID>B</UUID><Text></Text></Field></replace></ReplaceAction></Structure>");
    // This field catalog has neither a UUID nor a table reference, so there is nothing to pair it
    // by. The patch stays empty: A is not deleted, and C and D are not added.
    const std::string anonymous = "<FieldsForTables><FieldCatalog><ObjectList membercount=\"1\">" +
                                  Member("Field", "A") + "</ObjectList></FieldCatalog></FieldsForTables>";
    EXPECT_EQ(Patch(Save(anonymous), Save(fields(Member("Field", "C"), Member("Field", "D")))), "");
}

TEST_F(PatchTest, CatalogsWithoutUUIDsAreComparedByTheirElement) {
    // A file made by the library has catalogs without UUIDs until a package or a creation gives them one: the saves
    // before and after it hold one catalog of each element all the same, whose members are compared as in any other.
    const auto values = [](const char* uuid, const std::string& members) {
        return std::string("<ValueListCatalog membercount=\"2\"><UUID>") + uuid + "</UUID>" + members +
               "</ValueListCatalog>";
    };
    // V1 changes its text, V2 goes and V3 comes, which gives one action of each kind.
    const std::string before = Member("ValueList", "V1", "<Text>Rot</Text>") + Member("ValueList", "V2");
    const std::string after = Member("ValueList", "V1", "<Text>Grün</Text>") + Member("ValueList", "V3");
    // The catalog has no UUID in either save, then gains one, then loses it. The patch is the same
    // each time, except that the added catalog carries the UUID of the new save, even when that is
    // empty.
    for (const auto& [old, now] : {std::pair{"", ""}, std::pair{"", "VL"}, std::pair{"VL", ""}}) {
        EXPECT_EQ(Patch(Save(values(old, before)), Save(values(now, after))),
                  "<Structure><DeleteAction><ItemReference type=\"ValueListReference\" UUID=\"V2\"></ItemReference>"
                  "</DeleteAction><AddAction><ValueListCatalog membercount=\"1\"><UUID>" +
                      std::string(now) +
                      "</UUID><ValueList><UUID>V3</UUID></ValueList></ValueListCatalog></AddAction><ReplaceAction>"
                      "<replace type=\"ValueList\" UUID=\"V1\"><ValueList><UUID>V1</UUID><Text>Grün</Text>"
                      "</ValueList></replace></ReplaceAction></Structure>")
            << "old UUID \"" << old << "\", new UUID \"" << now << "\"";
    }
    // Unchanged members need nothing, whatever UUID their catalog has.
    EXPECT_EQ(Patch(Save(values("", before)), Save(values("VL", before))), "");
}

TEST_F(PatchTest, AFieldCatalogThatGainsAUUIDIsKnownByItsTable) {
    // The catalog's UUID may change from empty to F1, but its table stays T1. B is therefore
    // replaced within T1 and C is added under F1. Without the match by table, A, B and C would all
    // look new.
    const auto fields = [](const char* uuid, const char* count, const std::string& members) {
        return std::string("<FieldsForTables><FieldCatalog><UUID>") + uuid +
               "</UUID><BaseTableReference UUID=\"T1\"/><ObjectList membercount=\"" + count + "\">" + members +
               "</ObjectList></FieldCatalog></FieldsForTables>";
    };
    // After an add-on package: a field renamed, another added.
    EXPECT_EQ(
        Patch(Save(fields("", "2", Member("Field", "A") + Member("Field", "B"))),
              Save(fields("F1", "3", Member("Field", "A") + Member("Field", "B", "<Text/>") + Member("Field", "C")))),
        "<Structure><AddAction><FieldsForTables><FieldCatalog membercount=\"1\"><UUID>F1</UUID>"
        "<BaseTableReference UUID=\"T1\"></BaseTableReference><ObjectList membercount=\"1\"><Field><UUID>C"
        "</UUID></Field></ObjectList></FieldCatalog></FieldsForTables></AddAction><ReplaceAction>"
        "<replace type=\"Field\" UUID=\"B\"><BaseTableReference UUID=\"T1\"></BaseTableReference><Field>"
        "<UUID>B</UUID><Text></Text></Field></replace></ReplaceAction></Structure>");
}

TEST_F(PatchTest, AReplaceSaysWhatItsMemberHeldSoThatAFileChangedSinceIsNamed) {
    const auto values = [](const std::string& list) {
        return "<ValueListCatalog><UUID>VL</UUID>" + list + "</ValueListCatalog>";
    };
    // The modifications attribute is in the first save alone. As a mark of change it must not
    // count as content; the replace is owed to the text, which goes from "A" to "A B".
    const std::string kinds =
        "<ValueList id=\"1\" name=\"Kinds\"><UUID modifications=\"3\">V1</UUID>"
        "<Text>A</Text></ValueList>";
    PatchGenerationManager patch;
    ASSERT_FALSE(patch.Compare(Save(values(kinds)),
                               Save(values("<ValueList id=\"1\" name=\"Kinds\"><UUID>V1</UUID><Text>A B</Text>"
                                           "</ValueList>")),
                               {}));
    const TF_XML_Results& written = *patch.GetPatchDocument();
    const TF_XML_Result* replace = written.GetNextByName(u"replace");
    ASSERT_NE(replace, nullptr);
    // The digest is 64 characters long. Patch() cuts it out of its result, so this is the test
    // that looks at it.
    EXPECT_EQ(written.GetAttribute(u"earlier", replace).size(), 64u);
    // inFile is the value list as it stands in the file to be patched, and `named` lists what must
    // be reported, as type and name. The first row has a UUID of its own, X1, and is recognised by
    // its source UUID V1.
    const struct {
        const char* inFile;
        std::vector<std::string> named;
    } cases[] = {
        // As the earlier save had it, though another file gave it its own UUID, changes and count.
        {"<ValueList id=\"1\" name=\"Kinds\"><UUID modifications=\"1\" timestamp=\"2026\">X1</UUID>"
         "<SourceUUID>V1</SourceUUID><Text>A</Text></ValueList>",
         {}},
        {"<ValueList id=\"1\" name=\"Kinds\"><UUID>V1</UUID><Text>A C</Text></ValueList>", {"ValueList Kinds"}},
        // Renamed in the file, and named as the file has it.
        {"<ValueList id=\"1\" name=\"Sorts\"><UUID>V1</UUID><Text>A</Text></ValueList>", {"ValueList Sorts"}},
        // A member that the file lacks is no concern of this.
        {"<ValueList id=\"1\" name=\"Kinds\"><UUID>V9</UUID><Text>A C</Text></ValueList>", {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> named;
        // The earlier content is known from the digest in the patch, so the check needs the patch
        // and a save of the file to be patched, but not the earlier save itself.
        for (const auto& member : PatchGenerationManager::ChangedSinceEarlier(written, *Save(values(c.inFile)))) {
            named.push_back(member.type.ToUTF8() + " " + member.name.ToUTF8());
        }
        EXPECT_EQ(named, c.named) << c.inFile;
    }
}

TEST_F(PatchTest, WholeCatalogsComeAndGo) {
    const std::string values =
        "<ValueListCatalog membercount=\"1\"><UUID>VL</UUID>" + Member("ValueList", "V1") + "</ValueListCatalog>";
    // The same catalog as above except for its UUID, with the same member V1.
    const std::string renewed =
        "<ValueListCatalog membercount=\"1\"><UUID>VX</UUID>" + Member("ValueList", "V1") + "</ValueListCatalog>";
    const std::string fields = "<FieldsForTables><FieldCatalog><UUID>F1</UUID></FieldCatalog></FieldsForTables>";
    // A file has one catalog of each element: one whose UUID differs, as two files made from one save give theirs, is
    // the same catalog, whose members are compared by their own UUIDs.
    EXPECT_EQ(Patch(Save(values), Save(renewed)), "");
    const std::string grown = "<ValueListCatalog membercount=\"2\"><UUID>VX</UUID>" + Member("ValueList", "V1") +
                              Member("ValueList", "V2") + "</ValueListCatalog>";
    // V1 is in both saves, so V2 travels alone, in a catalog with the UUID of the new save and a
    // count of 1.
    EXPECT_EQ(Patch(Save(values), Save(grown)),
              "<Structure><AddAction><ValueListCatalog membercount=\"1\"><UUID>VX</UUID>" + Member("ValueList", "V2") +
                  "</ValueListCatalog></AddAction></Structure>");
    // The value list catalog is deleted by one reference to the whole of it, without naming V1.
    // The field catalog, gone as well, gets no reference.
    EXPECT_EQ(Patch(Save(values + fields), Save("")),
              "<Structure><DeleteAction><CatalogReference catalogName=\"ValueListCatalog\" UUID=\"VL\">"
              "</CatalogReference></DeleteAction></Structure>");
    // A catalog that the old save lacks is copied as it stands, with its own count.
    EXPECT_EQ(Patch(Save(""), Save(values)), "<Structure><AddAction>" + values + "</AddAction></Structure>");

    // A member that stands in the new list is added, whatever the list's count says.
    const std::string uncounted = "<ValueListCatalog><UUID>VL</UUID>" + Member("ValueList", "V1") +
                                  Member("ValueList", "V2") + "</ValueListCatalog>";
    // The save gives no membercount, yet the patch does: it counts the members that were copied.
    EXPECT_EQ(Patch(Save(values), Save(uncounted)),
              "<Structure><AddAction><ValueListCatalog membercount=\"1\"><UUID>VL</UUID>" + Member("ValueList", "V2") +
                  "</ValueListCatalog></AddAction></Structure>");

    // The file-access entries are compared whatever the list of catalogs says.
    const std::string access =
        "<FileAccessCatalog membercount=\"1\"><UUID>FA</UUID>" + Member("Authorization", "A1") + "</FileAccessCatalog>";
    // The list names LayoutCatalog alone, and the removal of the file-access catalog is reported
    // nevertheless.
    EXPECT_EQ(Patch(Save(access + values), Save(renewed), {u"LayoutCatalog"}),
              "<Structure><DeleteAction><CatalogReference catalogName=\"FileAccessCatalog\" UUID=\"FA\">"
              "</CatalogReference></DeleteAction></Structure>");
}

TEST_F(PatchTest, ACancelWhileACatalogIsCopiedStopsWithinAFewMembers) {
    /// Goes on for the first few steps of the comparison.
    class StopAfter : public TaskHandler {
    public:
        // Says yes nine times. The tenth call raises the count to 10 and answers false, which asks
        // the comparison to stop.
        bool Continue(Task&) override { return ++mSteps < 10; }

    private:
        int mSteps = 0;
    };
    std::string many;
    // There are far more members than the twenty allowed below, so a comparison that asked about a
    // cancel only once per catalog would copy them all and fail.
    for (int i = 0; i < 3000; ++i) many += Member("ValueList", ("V" + std::to_string(i)).c_str());
    const auto catalog = [](const std::string& members) {
        return "<ValueListCatalog membercount=\"3000\"><UUID>VL</UUID>" + members + "</ValueListCatalog>";
    };
    // A catalog that only the new save has, and one of whose members all but one are new.
    for (const std::string& old : {std::string(), catalog(Member("ValueList", "V0"))}) {
        StopAfter handler;
        // Declared after the handler, so that it is taken down before the handler it points to is
        // destroyed. Each round gets a new handler, whose count starts at 0.
        const ScopedTaskHandler scope(&handler);
        PatchGenerationManager patch;
        EXPECT_EQ(patch.Compare(Save(old), Save(catalog(many)), {}), Error::kUserCanceled) << old;
        // The patch can still be rendered after a cancel and shows how much had been copied by
        // then.
        const std::string made = Render(patch.GetPatchDocument());
        size_t copied = 0;
        // The closing bracket in the search text keeps the ValueListCatalog element out of the
        // count.
        for (size_t at = made.find("<ValueList>"); at != std::string::npos; at = made.find("<ValueList>", at + 1))
            ++copied;
        EXPECT_LT(copied, 20u) << old;
    }
}

TEST_F(PatchTest, ScriptStepsGraphNotesAndTheLibrary) {
    // A script's steps are known by the UUID in the ScriptReference; the Script element has no
    // UUID element of its own.
    const auto steps = [](const char* uuid, const char* step) {
        return std::string("<Script><ScriptReference UUID=\"") + uuid + "\"></ScriptReference><ObjectList>" + step +
               "</ObjectList></Script>";
    };
    const auto library = [](const std::string& items) {
        return "<LibraryCatalog membercount=\"1\">" + items + "</LibraryCatalog>";
    };
    // Library items have no UUID either and are told apart by their key.
    const auto item = [](const char* key) {
        return std::string("<BinaryData><LibraryReference key=\"") + key + "\"/></BinaryData>";
    };
    const std::string notes = "<TableOccurrenceNotes><ObjectList membercount=\"1\">" + Member("LayoutObject", "N1") +
                              "</ObjectList></TableOccurrenceNotes>";
    const Document before = Save("<TableOccurrenceCatalog><UUID>TO</UUID>" + notes +
                                 "</TableOccurrenceCatalog>"
                                 "<ScriptCatalog><UUID>SC</UUID></ScriptCatalog><StepsForScripts>" +
                                 steps("S1", "<Step id=\"1\"/>") + steps("S2", "<Step id=\"2\"/>") +
                                 "</StepsForScripts>" + library(item("L1")));
    // S1 gets another step, S2 stays and S3 is new. The library gains L2, while "l1" is the old
    // "L1" in another letter case and counts as the same item. The notes are gone.
    const Document after = Save(
        "<TableOccurrenceCatalog><UUID>TO</UUID></TableOccurrenceCatalog>"
        "<ScriptCatalog><UUID>SC</UUID></ScriptCatalog><StepsForScripts>" +
        steps("S1", "<Step id=\"7\"/>") + steps("S2", "<Step id=\"2\"/>") + steps("S3", "<Step id=\"3\"/>") +
        "</StepsForScripts>" + library(item("l1") + item("L2")));
    // S3 travels as a replace, like the changed S1, and not in the add action, although no earlier
    // script matches it. The notes element has no UUID, so its reference carries an empty one.
    EXPECT_EQ(Patch(before, after),
              "<Structure><DeleteAction><CatalogReference catalogName=\"TableOccurrenceNotes\" UUID=\"\">"
              "</CatalogReference></DeleteAction>"
              "<AddAction><LibraryCatalog membercount=\"1\"><BinaryData><LibraryReference key=\"L2\">"
              "</LibraryReference></BinaryData></LibraryCatalog></AddAction>"
              "<ReplaceAction><replace type=\"Script\" UUID=\"S1\">" +
                  steps("S1", "<Step id=\"7\"></Step>") + "</replace><replace type=\"Script\" UUID=\"S3\">" +
                  steps("S3", "<Step id=\"3\"></Step>") + "</replace></ReplaceAction></Structure>");

    // A changed note travels inside a notes element, and a new one in a catalog of its own.
    const std::string changed = "<TableOccurrenceNotes><ObjectList membercount=\"2\">" +
                                Member("LayoutObject", "N1", "<Text>b</Text>") + Member("LayoutObject", "N2") +
                                "</ObjectList></TableOccurrenceNotes>";
    // The new save has no scripts and no library. Naming the one catalog to compare keeps those
    // from being reported as removed. N1 is changed and becomes a replace; N2 is new and is added.
    EXPECT_EQ(Patch(before, Save("<TableOccurrenceCatalog><UUID>TO</UUID>" + changed + "</TableOccurrenceCatalog>"),
                    {u"TableOccurrenceCatalog"}),
              "<Structure><AddAction><TableOccurrenceCatalog><TableOccurrenceNotes><ObjectList membercount=\"1\">"
              "<LayoutObject><UUID>N2</UUID></LayoutObject></ObjectList></TableOccurrenceNotes>"
              "</TableOccurrenceCatalog></AddAction>"
              "<ReplaceAction><replace type=\"TableOccurrenceNotes\" UUID=\"N1\"><TableOccurrenceNotes>"
              "<LayoutObject><UUID>N1</UUID><Text>b</Text></LayoutObject></TableOccurrenceNotes></replace>"
              "</ReplaceAction></Structure>");
}

TEST_F(PatchTest, FileWideOptionsTakeTheirDefaultsWhenTheNewSaveLeavesThemOut) {
    // Spelling, HideToolbars and Text have values that differ from the defaults expected below.
    // Other stands for an option without a known default, and Same is equal in both saves.
    const Document before = Save("", R"(<Spelling whileTyping="On" underline="False"/><HideToolbars enable="True"/>)"
                                     R"(<Text><Handle smartQuotes="True"/></Text><Other/><Same a="1"/>)");
    const Document after = Save("", R"(<Same a="1"/><Fresh b="2"/>)");
    // An option that disappears is written with its default, so "On" turns into "Off". The
    // defaults are complete: Text comes back with asian, roman and a DataEntry, which the old save
    // did not have. Other leaves no trace, Same is unchanged, and Fresh is copied from the new
    // save.
    EXPECT_EQ(Patch(before, after),
              "<Metadata><AddAction>"
              "<Spelling whileTyping=\"Off\" underline=\"True\"></Spelling>"
              "<HideToolbars enable=\"False\"></HideToolbars>"
              "<Text><Handle smartQuotes=\"False\" asian=\"True\" roman=\"True\"></Handle>"
              "<DataEntry type=\"1024\"></DataEntry></Text>"
              "<Fresh b=\"2\"></Fresh>"
              "</AddAction></Metadata>");
    // A theme's own metadata is no file-wide option.
    const std::string themes = "<ThemeCatalog><UUID>TH</UUID>" +
                               Member("Theme", "H1", "<Metadata><AddAction><Spelling/></AddAction></Metadata>") +
                               "</ThemeCatalog>";
    // In a save the structure stands before the file's own Metadata, so a search for the first
    // element of that name would find the theme's. The expected change can come from the file's
    // section alone.
    EXPECT_EQ(Patch(Save(themes, "<HideToolbars enable=\"True\"/>"), Save(themes, "<HideToolbars enable=\"False\"/>")),
              "<Metadata><AddAction><HideToolbars enable=\"False\"></HideToolbars></AddAction></Metadata>");
    // An option of another name that is left out changes nothing, though the section is made.
    EXPECT_EQ(Patch(Save("", "<Other/>"), Save("", "<Kept/>")),
              "<Metadata><AddAction><Kept></Kept></AddAction></Metadata>");
    // A position of 0 means that the patch begins with the options section. The element added
    // beside the unchanged Other is enough to bring it about.
    EXPECT_EQ(Patch(Save("", "<Other/>"), Save("", "<Other/><x/>")).find("<Metadata><AddAction>"), 0u);
}

TEST_F(PatchTest, ComparisonsAddUpAndEachWriteGivesTheSameFile) {
    const auto values = [](const char* uuid) {
        return "<ValueListCatalog membercount=\"1\"><UUID>" + std::string(uuid) + "</UUID>" +
               Member("ValueList", "V1") + "</ValueListCatalog>";
    };
    PatchGenerationManager patch;
    // Three comparisons gather in one patch. The first finds nothing, as the catalogs differ in
    // their UUID alone. The second adds the spelling defaults to Metadata, and the third deletes
    // catalog C from the structure. The file must still have the structure first, although its
    // action was found last.
    EXPECT_FALSE(patch.Compare(Save(values("A")), Save(values("B")), {}));
    EXPECT_FALSE(patch.Compare(Save("", "<Spelling/>"), Save("", ""), {}));
    EXPECT_FALSE(patch.Compare(Save(values("C")), Save(""), {}));
    const UniversalPath first = UniversalPath::FromPosixPath((folder / "first.xml").string());
    const UniversalPath second = UniversalPath::FromPosixPath((folder / "second.xml").string());
    ASSERT_FALSE(patch.WriteFile(first));
    // The second write must find the document as the first one left it and give the same bytes, so
    // writing may not add or move anything a second time.
    ASSERT_FALSE(patch.WriteFile(second));
    const std::string written = ReadFile(folder / "first.xml");
    EXPECT_EQ(ReadFile(folder / "second.xml"), written);
    const size_t structure = written.find("<Structure>");
    // The structure has no additions here, so the add action that this position is compared with
    // is the one in Metadata.
    const size_t deletes = written.find("<DeleteAction>");
    EXPECT_LT(structure, written.find("<Metadata>"));
    EXPECT_LT(deletes, written.find("<AddAction>"));
    EXPECT_NE(written.find("catalogName=\"ValueListCatalog\" UUID=\"C\""), std::string::npos);
    // The folder "none" does not exist, so the file cannot be created there.
    EXPECT_TRUE(patch.WriteFile(UniversalPath::FromPosixPath((folder / "none" / "patch.xml").string())))
        << "the writer's error comes back";
}

TEST_F(PatchTest, ChecksThePathsGivenToTheToolAndNamesTheFileInTheErrorAlone) {
    const UniversalPath missing = UniversalPath::FromPosixPath((folder / "old.XML").string());
    const UniversalPath text = UniversalPath::FromPosixPath((folder / "old.txt").string());
    // The extension is accepted in capitals, and a missing file passes as long as the second
    // argument does not ask for it to exist.
    EXPECT_FALSE(PatchGenerationManager::ValidateFilePath(missing, false));
    // Both streams are captured because the checks must print nothing themselves; the path has to
    // reach the caller inside the error.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const Error absent = PatchGenerationManager::ValidateFilePath(missing, true);
    const Error wrongKind = PatchGenerationManager::ValidateFilePath(text, false);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(absent, Error::kFileNotFound);
    EXPECT_EQ(wrongKind, Error::kInvalidFileTarget);
    // Both errors are looked at after both were made, so each must have kept its own path; a
    // single record of the last failure would give the wrong path for the first.
    for (const auto& [error, path] : {std::pair{absent, missing}, std::pair{wrongKind, text}}) {
        ASSERT_TRUE(DBFileError::Retrieve(error));
        EXPECT_EQ(DBFileError::Retrieve(error)->GetPath().GetPosixPath(), path.GetPosixPath());
    }
    WriteFile(folder / "old.XML", "<a/>");
    EXPECT_FALSE(PatchGenerationManager::ValidateFilePath(missing, true));
    // An empty path is refused as a wrong kind of file, even when the file need not exist.
    EXPECT_EQ(PatchGenerationManager::ValidateFilePath(UniversalPath(), false), Error::kInvalidFileTarget);
}

using Component = DynamicTemplateXML_DirectorInterface::Component;

/// Two versions of one solution, and a file built from the first.
struct PatchRoundTripTest : TemplateFixture {
    // The same components are used to build the destination and for each save that is compared, so
    // a difference cannot come from one side covering more than the other.
    static constexpr DynamicTemplateXML_Director::DatabaseComponentFlags kDesign =
        Component::kTablesAndFields | Component::kTableOccurrences | Component::kValueLists | Component::kScripts;

    // The first save is taken after the two lists are in, and the destination is built from that
    // very save. Its members can therefore be found again through the UUIDs that a patch made from
    // `before` names.
    PatchRoundTripTest() {
        colors = AddValueList(File(), u"Colors", u"Red\rGreen");
        sizes = AddValueList(File(), u"Sizes", u"S\rM");
        director.SetXMLVersion(kCurrentXMLVersion);
        before = SaveAsXML();
        EXPECT_FALSE(ApplyTo(destination.File(), Render(before), kDesign));
    }

    /// A save as XML does, which gives every member that has none a UUID first.
    Document SaveAsXML() {
        uint64_t count = 0;
        // Members keep the UUIDs they get here, so a renamed member is still the same member in
        // the next save. The count that the call reports is not used.
        EXPECT_TRUE(director.UpdateUUIDsInFileUser(File(), false, count));
        return Save(kDesign);
    }
    /// The patch between the saves, written and read back as the tool would hand it over.
    Document PatchFile(const Document& after) {
        PatchGenerationManager patch;
        EXPECT_FALSE(patch.Compare(before, after, {}));
        // A second call writes over the same file. That does no harm, as the document of the first
        // call has already been read.
        const UniversalPath path = UniversalPath::FromPosixPath((work / "upgrade.xml").string());
        EXPECT_FALSE(patch.WriteFile(path));
        Document read;
        // The patch that is applied is the one parsed from the file, so anything lost in writing
        // or reading shows up in the final comparison.
        EXPECT_TRUE(director.GetXMLFromFile(path, read, &xml));
        return read;
    }

    HBAbstractKey colors;
    HBAbstractKey sizes;
    Document before;
    TempFolder work;
};

TEST_F(PatchRoundTripTest, AFileBuiltLikeTheOldSaveSavesAsTheNewOne) {
    // Secures the starting point: if the two files differed already, the comparison at the end
    // would say nothing about the patch.
    ASSERT_EQ(WithoutMemberIdentity(SaveOf(destination.File(), kDesign)), WithoutMemberIdentity(Render(before)));

    // The next version: a list changes, one goes, one comes; a table gains a field.
    DBValueList list(File().GetValueListCatalog(), colors);
    Must(list.Open());
    Must(list.SetCustomListData(Text(u"Red\rGreen\rBlue")));
    Must(list.Commit());
    Must(File().GetValueListCatalog().MakeMember(sizes)->Delete());
    AddValueList(File(), u"Städte", u"Zürich\rКиев");
    AddField(File(), customers.occurrence, u"Phone");
    // The field is renamed and keeps its UUID, so it must come out as a replace and not as a
    // delete with an add.
    DBField city(File().GetFieldCatalog(customers.city.GetTableKey()), customers.city.GetFieldKey());
    Must(city.Open());
    Must(city.SetName(u"Town"));
    Must(city.Commit());
    // Gives the delete action a field besides the value list that was removed above.
    Must(File().GetFieldCatalog(invoices.item.GetTableKey()).MakeMember(invoices.item.GetFieldKey())->Delete());
    // A whole new table, whose two fields have to arrive with it in the one patch.
    const HBAbstractKey products = AddTable(File(), u"Products");
    AddField(File(), products, u"Title");
    AddField(File(), products, u"Price", DBDataType::kNumber);
    AddScript(File(), u"Farewell", [](ScriptStepList& steps) {
        steps.Add(StepId::kComment);
        steps.Add(StepId::kExitScript);
    });
    // Taken when all changes are in; it also gives the new table, fields, list and script their
    // UUIDs.
    const Document after = SaveAsXML();

    Document patch = PatchFile(after);
    // Only what changed travels: the changes as replaces, the removals as references, the additions as copies.
    const std::string text = Render(patch);
    for (const char* part :
         {"<DeleteAction>", "type=\"ValueListReference\"", "type=\"FieldReference\"", "type=\"ValueList\">",
          "type=\"Field\">", "type=\"Script\">", "name=\"Products\"", "name=\"Phone\"", "name=\"Farewell\""}) {
        EXPECT_NE(text.find(part), std::string::npos) << part;
    }
    for (const char* unchanged : {"name=\"Invoices\" comment", "name=\"Greet\"", "name=\"Amount\""}) {
        EXPECT_EQ(text.find(unchanged), std::string::npos) << unchanged;
    }
    director.SetProcessingMode(6);
    const Error applied = director.ModifyFileWithXML(destination.File(), patch, Component::kAll, false);
    // The extended error may be absent, so it is tested before its text is read for the message.
    ASSERT_FALSE(applied) << (applied.GetExtendedError() ? applied.GetExtendedError()->GetText().ToUTF8() : "");
    // The destination is opened anew for its save, so the result is judged by the reopened file
    // and not by the one the modify run had in hand.
    EXPECT_EQ(WithoutMemberIdentity(SaveOf(destination.Reopen(), kDesign)), WithoutMemberIdentity(Render(after)));
}

TEST_F(PatchRoundTripTest, AFileNotBuiltLikeTheOldSaveRefusesThePatchAndStaysAsItWas) {
    // A file of the same names whose members are its own: no UUID of the old save is in it.
    SmallSolution other;
    AddValueList(other.File(), u"Colors", u"Red\rGreen");
    AddValueList(other.File(), u"Sizes", u"S\rM");
    uint64_t count = 0;
    ASSERT_TRUE(director.UpdateUUIDsInFileUser(other.File(), false, count));
    // Kept before any patch is tried, as the measure for both runs below.
    const std::string untouched = WithoutMemberIdentity(SaveOf(other.File(), kDesign));

    // A change alone travels as a replace; a removal as well adds a reference of the delete action.
    DBValueList list(File().GetValueListCatalog(), colors);
    Must(list.Open());
    Must(list.SetCustomListData(Text(u"Red\rGreen\rBlue")));
    Must(list.Commit());
    // An addition that would fit into any file. The refusal must cover it too, although only the
    // replace lacks its member.
    AddValueList(File(), u"Städte", u"Zürich\rКиев");
    // Each patch compares the file as it is at that moment with the first save. This one has to be
    // made before the list is deleted; the second then holds the same changes and the removal as
    // well.
    Document changed = PatchFile(SaveAsXML());
    Must(File().GetValueListCatalog().MakeMember(sizes)->Delete());
    Document removed = PatchFile(SaveAsXML());
    // These three checks make sure that the patches are of the two kinds meant: one with a replace
    // and no delete action, the other with a delete action.
    ASSERT_NE(Render(changed).find("<ReplaceAction"), std::string::npos);
    ASSERT_EQ(Render(changed).find("<DeleteAction"), std::string::npos);
    ASSERT_NE(Render(removed).find("<DeleteAction"), std::string::npos);

    for (Document* patch : {&changed, &removed}) {
        director.SetProcessingMode(6);
        EXPECT_EQ(director.ModifyFileWithXML(other.File(), *patch, Component::kAll, false), Error::kCannotModifyFile);
        // Compared after each patch, on the reopened file, so that a part applied before the
        // refusal would show, and the second patch meets an unchanged file.
        EXPECT_EQ(WithoutMemberIdentity(SaveOf(other.Reopen(), kDesign)), untouched);
    }
    // The file that the patches were made for takes them.
    director.SetProcessingMode(6);
    // Shows that the refusals above are owed to the other file and not to a patch that could not
    // be applied anywhere.
    EXPECT_FALSE(director.ModifyFileWithXML(destination.File(), changed, Component::kAll, false));
}

/// A whole save of the small solution, and a file made from it as `tessaform create --from` makes one: its members have
/// UUIDs of their own and keep those of the save as their source UUIDs.
struct PatchMadeFileTest : TemplateFixture {
    // Wider than kDesign above, since these tests also change a layout.
    static constexpr DynamicTemplateXML_Director::DatabaseComponentFlags kWhole = Component::kAllButRecords;

    // Adds a script, saves the solution, writes the save to first.xml and has the director make a
    // second file from it. The script has to be there before the save, so that both files contain
    // it.
    PatchMadeFileTest() {
        AddScript(File(), u"Items", [](ScriptStepList& steps) {
            ScriptStep& exit = steps[steps.Add(StepId::kExitScript)];
            // Names the field that a later test renames, which makes the script's saved text
            // depend on that field's name.
            Must(exit.SetCalculation(steps, KUnknown, Text(u"Invoices::Item"), DBDataType::kText, 0));
        });
        director.SetXMLVersion(kCurrentXMLVersion);
        before = SaveAsXML();
        WriteFile(work / "first.xml", Render(before));
        // Mode 13 is for creating the file. The director keeps it, which is why Patched sets mode
        // 6 before it modifies anything.
        director.SetProcessingMode(13);
        DBError error;
        EXPECT_TRUE(director.CreateDatabaseFromDynamicTemplateXML(
            UniversalPath::FromPosixPath((work / "first.xml").string()),
            UniversalPath::FromPosixPath((work / "made.tfp12").string()), Session(), made, error))
            << error;
    }
    // There is nothing to close when no file was made. This body runs before the members and the
    // base are destroyed, so the file is closed while its folder and the session still exist.
    ~PatchMadeFileTest() override {
        if (made) {
            EXPECT_FALSE(Session().CloseFileUser(made));
        }
    }

    Document SaveAsXML() {
        uint64_t count = 0;
        EXPECT_TRUE(director.UpdateUUIDsInFileUser(File(), false, count));
        return Save(kWhole);
    }
    /// Applies the patch from the first save to `after` to the made file, and gives its save.
    std::string Patched(const Document& after) {
        // Failures along the way are recorded without stopping, so the caller's comparison still
        // runs and shows how far the file got.
        PatchGenerationManager patch;
        EXPECT_FALSE(patch.Compare(before, after, {}));
        const UniversalPath path = UniversalPath::FromPosixPath((work / "upgrade.xml").string());
        EXPECT_FALSE(patch.WriteFile(path));
        Document read;
        EXPECT_TRUE(director.GetXMLFromFile(path, read, &xml));
        director.SetProcessingMode(6);
        const Error applied = director.ModifyFileWithXML(*made, read, Component::kAll, false);
        EXPECT_FALSE(applied) << (applied.GetExtendedError() ? applied.GetExtendedError()->GetText().ToUTF8() : "");
        return WithoutMemberIdentity(SaveOf(*made, kWhole));
    }

    Document before;
    TempFolder work;
    // Filled by the constructor. Each test asserts that it is not null first, because saving and
    // patching dereference it.
    std::shared_ptr<DBFileUser> made;
};

TEST_F(PatchMadeFileTest, TheSaveOfTheMadeFileIsTheFirst) {
    ASSERT_NE(made, nullptr);
    // The ground for the other two tests: they expect the patched file to equal the changed
    // solution, which needs a made file that equals the first save.
    EXPECT_EQ(WithoutMemberIdentity(SaveOf(*made, kWhole)), WithoutMemberIdentity(Render(before)));
}

TEST_F(PatchMadeFileTest, AChangedLayoutKeepsItsOccurrenceAndTheIdsOfItsObjects) {
    ASSERT_NE(made, nullptr);
    // The made file knows the layout by its source UUID alone; the layout is replaced whole.
    LayoutBuilder form(File(), customers.layout);
    // The object gets a name so that it can be searched for in the patched file's save.
    form.AddText(u"Thank you").SetObjectName(u"thanks");
    form.Commit();
    const Document after = SaveAsXML();
    const std::string patched = Patched(after);
    EXPECT_NE(patched.find("name=\"thanks\""), std::string::npos);
    // The layout is replaced whole, so this also covers the objects that were there before and
    // must come back unchanged.
    EXPECT_EQ(patched, WithoutMemberIdentity(Render(after)));
}

TEST_F(PatchMadeFileTest, AScriptThatNamesARenamedFieldKeepsItsCalculation) {
    ASSERT_NE(made, nullptr);
    // The script's text changes with the field's name: it is replaced after the field, which it must then find.
    DBField item(File().GetFieldCatalog(invoices.item.GetTableKey()), invoices.item.GetFieldKey());
    Must(item.Open());
    Must(item.SetName(u"Article"));
    Must(item.Commit());
    const Document after = SaveAsXML();
    // A condition of the test: the script's saved text must have taken on the new field name, or
    // the script would not be in the patch at all.
    ASSERT_NE(Render(after).find("Invoices::Article"), std::string::npos);
    const std::string patched = Patched(after);
    // A field that cannot be found leaves its part of the calculation between comment signs. That
    // is what would happen if the script were replaced while the made file still called the field
    // Item.
    EXPECT_EQ(patched.find("/* Invoices::Article */"), std::string::npos) << "commented out as unknown";
    EXPECT_EQ(patched, WithoutMemberIdentity(Render(after)));
}

}  // namespace
}  // namespace Zelto::Test
