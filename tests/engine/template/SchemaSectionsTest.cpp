/*
 * Saves chosen schema sections of a small source file as XML, applies that text to a second file
 * or back to the source, and compares the catalogs afterwards. The round trips pass the same
 * component mask to saving and applying, and then look at a reopened file rather than at the
 * handle that was written through. Helper functions flatten catalogs into vectors of names,
 * formulas or bodies, so two files can be compared without comparing their keys. The solution
 * tests go one step further: they write template folders to disk and let the director create whole
 * files from them.
 */
#include "datacore/catalog/DBSchema.h"
#include "datacore/file/DBSession.h"
#include "datacore/schema/DBField.h"
#include "datacore/schema/DBFieldCatalog.h"
#include "datacore/schema/DBTable.h"
#include "datacore/schema/DBTableAlias.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "datacore/schema/DBTableCatalog.h"
#include "datacore/schema/functions/DBFunction.h"
#include "datacore/schema/functions/DBFunctionCatalog.h"
#include "datacore/schema/sources/DBBaseDirectoryCatalog.h"
#include "datacore/schema/sources/DBFileRefCatalog.h"
#include "datacore/schema/sources/DBFileReference.h"
#include "datacore/schema/valuelists/DBValueListCatalog.h"
#include "engine/template/TemplateFixture.h"
#include "support/basekit/Sandbox.h"
#include "support/datacore/SchemaBuilder.h"

#include <filesystem>
#include <fstream>
#include <regex>

namespace Zelto::Test {
namespace {

/// Each table's name with its fields' names, in key order.
std::vector<std::pair<unistring, std::vector<unistring>>> TablesAndFields(const DBFileUser& file) {
    // Holds names and no keys, so tables of two files compare equal whenever names and order
    // agree, even if their keys differ.
    std::vector<std::pair<unistring, std::vector<unistring>>> result;
    DBTableCatalog& tables = file.GetTableCatalog();
    for (const HBAbstractKey& key : tables.GetMemberKeys()) {
        std::vector<unistring> fields;
        // The table's own key selects its field catalog.
        DBFieldCatalog& catalog = file.GetFieldCatalog(key);
        for (const HBAbstractKey& field : catalog.GetMemberKeys()) fields.push_back(catalog.GetMemberName(field));
        result.emplace_back(tables.GetMemberName(key), fields);
    }
    return result;
}

// Member names in the order of GetMemberKeys. Comparing two results therefore checks the order and
// the number of members as well as the names.
std::vector<unistring> Names(const DBCatalog& catalog) {
    std::vector<unistring> names;
    for (const HBAbstractKey& key : catalog.GetMemberKeys()) names.push_back(catalog.GetMemberName(key));
    return names;
}

struct SchemaSectionsTest : TemplateFixture {
    // Passed both when saving and when applying. A section left out of either mask would not make
    // the round trip.
    static constexpr Director::DatabaseComponentFlags kSchema =
        Component::kTablesAndFields | Component::kTableOccurrences;
};

TEST_F(SchemaSectionsTest, TablesOccurrencesAndFieldsReadIntoANewFileGiveTheSameDocument) {
    const std::string saved = Render(Save(kSchema));
    EXPECT_TRUE(IsWellFormed(saved)) << saved;
    // An Error converts to true when something failed, so ASSERT_FALSE means success here and in
    // the other tests.
    ASSERT_FALSE(ApplyTo(destination.File(), saved, kSchema));
    EXPECT_EQ(director.GetFailedTally(), 0);

    TFFileUser& reopened = destination.Reopen();
    EXPECT_EQ(TablesAndFields(reopened), TablesAndFields(File()));
    EXPECT_EQ(Names(reopened.GetTableAliasCatalog()), Names(File().GetTableAliasCatalog()));
    const std::string again = SaveOf(reopened, kSchema);
    // A new file gives its members new identities, so the raw texts differ even after a perfect
    // round trip. Both sides are stripped of them before the comparison.
    EXPECT_EQ(WithoutMemberIdentity(again), WithoutMemberIdentity(saved));
}

/// The table of the file with that name.
HBAbstractKey TableNamed(const DBFileUser& file, const unistring& name) {
    // A linear search by exact name. The first match in key order wins, and KUnknown comes back
    // when no table has the name; ModifyDocument relies on that for a table that does not exist.
    DBTableCatalog& tables = file.GetTableCatalog();
    for (const HBAbstractKey& key : tables.GetMemberKeys()) {
        if (tables.GetMemberName(key) == name) return key;
    }
    return KUnknown;
}

// Reads the formula as UTF-8 text. The occurrence that the call also delivers is dropped, so
// callers compare the text alone.
std::string FormulaOf(const DBFileUser& file, const DBFieldSpec& spec) {
    DBField field(file.GetFieldCatalog(spec.GetTableKey()), spec.GetFieldKey());
    HBAbstractKey context;
    Text text;
    (void)field.GetCalculationText(DBField::CalculationSelector::kFormula, context, text);
    return text.GetString().ToUTF8();
}

// Adds the calculated field "Label" to Customers with the formula "Name". The tests write "City"
// or "ID" instead, so the formula read back tells which change, if any, reached the field.
struct ModifyFieldsTest : SchemaSectionsTest {
    ModifyFieldsTest() {
        label = AddCalculatedField(File(), customers.occurrence, u"Label", DBDataType::kText, u"Name");
        // The serial number of the key as decimal text, the form in which the document's id
        // attributes carry it.
        labelKey = unistring::NumToString(label.GetFieldKey().GetSerialKeyValue()).ToUTF8();
    }
    /// A ModifyAction with a "FieldCatalog" for each table, whose field reference names that table's field of the
    /// key of "Label" and gives it the formula.
    struct Change {
        // Looked up by name in the source file. It may name a table that is not there.
        unistring table;
        // Goes into the reference's name attribute only; the id beside it is that of "Label"
        // whatever this says. {"Invoices", "Total", "ID"} thus names Total but carries the key of
        // "Label".
        std::string field;
        // Placed raw in a CDATA section, so & and < need no escaping, but the text must not
        // contain the sequence that closes the section.
        std::string formula;
    };
    // Builds the document by hand around the root element of a real save, so that its version and
    // other attributes are those the director writes itself.
    std::string ModifyDocument(const std::vector<Change>& tables) {
        const auto number = [](const HBAbstractKey& key) {
            return unistring::NumToString(key.GetSerialKeyValue()).ToUTF8();
        };
        // An empty mask asks for no section; just the root's start tag is used from this text.
        const std::string saved = Render(Save(0));
        // Cuts after the first '>', which must be the end of the root's start tag. The text
        // therefore has to begin with the root, with no declaration before it.
        std::string text = saved.substr(0, saved.find('>') + 1) + "<Structure><ModifyAction><FieldsForTables>";
        for (const auto& [table, field, formula] : tables) {
            // The same reference stands in the catalog and again inside the field reference. For
            // an unknown table such as "Nowhere" its id is the serial number of KUnknown.
            const std::string reference = R"(<BaseTableReference id=")" + number(TableNamed(File(), table)) +
                                          R"(" name=")" + table.ToUTF8() + R"("/>)";
            // The list gets two Field elements: one wraps a reference with the new formula, the
            // other has the id of "Label" but no reference, and must have no effect.
            text += "<FieldCatalog>" + reference + R"(<ObjectList><Field><FieldReference id=")" + labelKey +
                    R"(" name=")" + field + R"(">)" + reference + R"(<Calculation><TableOccurrenceReference id=")" +
                    number(customers.occurrence) + R"(" name="Customers"/><Text><![CDATA[)" + formula +
                    R"(]]></Text></Calculation></FieldReference></Field><Field id=")" + labelKey +
                    R"(" name="Label"/></ObjectList></FieldCatalog>)";
        }
        // The name between '<' and the first space. In <Root a="1"> the space is at index 5, so
        // four characters from index 1 give "Root". This needs a root with at least one attribute.
        const std::string root = saved.substr(1, saved.find(' ') - 1);
        return text + "</FieldsForTables></ModifyAction></Structure></" + root + ">";
    }

    DBFieldSpec label;
    std::string labelKey;
};

TEST_F(ModifyFieldsTest, AFieldReferenceChangesTheFieldThatItNames) {
    // Applied to the source itself, because the change is meant for a field that already exists
    // there.
    ASSERT_FALSE(ApplyTo(File(), ModifyDocument({{u"Customers", "Label", "City"}}), kSchema));
    EXPECT_EQ(FormulaOf(Reopen(), label), "City");
    // A "Field" without a reference changes nothing; a table that the file lacks is passed over.
    ASSERT_FALSE(ApplyTo(File(), ModifyDocument({{u"Nowhere", "Label", "ID"}}), kSchema));
    // Still the result of the first change. "ID" here would mean that the reference for the
    // missing table had landed on "Label".
    EXPECT_EQ(FormulaOf(Reopen(), label), "City");
}

TEST_F(ModifyFieldsTest, TheReferencesOfAFieldCatalogThatDoesNotOpenChangeNoOtherTable) {
    const HBAbstractKey invoices = TableNamed(File(), u"Invoices");
    // Another session opens the field catalog of Invoices and keeps it open while the document is
    // applied, so the director cannot open it.
    DBFieldCatalog& held = OpenInNewSession().GetFieldCatalog(invoices);
    ASSERT_FALSE(held.Open(false));
    // The second catalog's field has the key of the first table's "Label".
    ASSERT_FALSE(
        ApplyTo(File(), ModifyDocument({{u"Customers", "Label", "City"}, {u"Invoices", "Total", "ID"}}), kSchema));
    // Released only after ApplyTo has returned, since the catalog has to stay blocked for the
    // whole run.
    held.Abort();
    // "City" comes from the first catalog. Had the second catalog's reference been applied to the
    // table handled before it, the equal key would have matched "Label" and left "ID".
    EXPECT_EQ(FormulaOf(Reopen(), label), "City");
}

/// The field of that name in the table of that name.
DBFieldSpec FieldNamed(const DBFileUser& file, const unistring& table, const unistring& name) {
    // Finds the table first and then the field, both by name. An unknown field gives a
    // default-constructed spec.
    const HBAbstractKey tableKey = TableNamed(file, table);
    DBFieldCatalog& fields = file.GetFieldCatalog(tableKey);
    for (const HBAbstractKey& key : fields.GetMemberKeys()) {
        if (fields.GetMemberName(key) == name) return {tableKey, key};
    }
    return {};
}

// Replaces the formula of an existing field. The occurrence is the context given with the formula,
// and the change is made between Open and Commit.
void SetFormula(DBFileUser& file, const DBFieldSpec& spec, const HBAbstractKey& occurrence, const unistring& formula) {
    DBField field(file.GetFieldCatalog(spec.GetTableKey()), spec.GetFieldKey());
    Must(field.Open());
    Must(field.SetCalculation(DBField::CalculationSelector::kFormula, occurrence, Text(formula)));
    Must(field.Commit());
}

TEST_F(SchemaSectionsTest, FormulasThatNameLaterFieldsComeBackWhole) {
    // Each formula names a field that the document lists after it: in its own table, and in the next table.
    const DBFieldSpec early = AddCalculatedField(File(), customers.occurrence, u"Early", DBDataType::kText, u"Name");
    // Both fields start with a simple formula, as "Late" does not exist yet. It is added after
    // them to get a later place in the document, and the formulas under test are set last.
    const DBFieldSpec ahead = AddCalculatedField(File(), customers.occurrence, u"Ahead", DBDataType::kNumber, u"1");
    AddField(File(), customers.occurrence, u"Late");
    SetFormula(File(), early, customers.occurrence, u"Late & \"x\"");
    SetFormula(File(), ahead, customers.occurrence, u"Invoices::Amount * 2");
    // Tables are listed in key order, so Invoices must have the higher key. Otherwise
    // "Invoices::Amount" would refer to a table already read and the test would prove nothing.
    ASSERT_LT(TableNamed(File(), u"Customers"), TableNamed(File(), u"Invoices"));

    ASSERT_FALSE(ApplyTo(destination.File(), Render(Save(kSchema)), kSchema));
    TFFileUser& reopened = destination.Reopen();
    // Looked up by name, because the keys in the new file need not be those of the source.
    EXPECT_EQ(FormulaOf(reopened, FieldNamed(reopened, u"Customers", u"Early")), "Late & \"x\"");
    EXPECT_EQ(FormulaOf(reopened, FieldNamed(reopened, u"Customers", u"Ahead")), "Invoices::Amount * 2");
}

HBAbstractKey AddFunction(DBFileUser& file, const unistring& name, const unistring& parameters, const unistring& body) {
    DBFunction function(file.GetFunctionCatalog());
    Must(function.Create());
    (void)function.Set(name, parameters, Text(body));
    Must(function.Commit());
    return function.GetKey();
}

// Pairs of name and body in key order; the parameters are not part of the result.
std::vector<std::pair<unistring, unistring>> Functions(const DBFileUser& file) {
    std::vector<std::pair<unistring, unistring>> result;
    DBFunctionCatalog& catalog = file.GetFunctionCatalog();
    for (const HBAbstractKey& key : catalog.GetMemberKeys()) {
        Text body;
        (void)DBFunction(catalog, key).GetBodyAsText(body);
        result.emplace_back(catalog.GetMemberName(key), body.GetString());
    }
    return result;
}

// Fills the source with two base directories, two custom functions and one data source. The member
// counts and the failure tally expected below follow from these numbers.
struct SourcesSectionsTest : SchemaSectionsTest {
    static constexpr Director::DatabaseComponentFlags kSources =
        Component::kBaseDirectories | Component::kCustomFunctions | Component::kExternalDataSources |
        Component::kLibrary | Component::kPersistentStores;

    SourcesSectionsTest() {
        DBBaseDirectoryCatalog& directories = File().GetBaseDirectoryCatalog();
        // Receives the id of each new entry; the tests do not use it.
        uint32_t id = 0;
        Must(directories.CreateNewEntry(u"images/", true, id));
        Must(directories.CreateNewEntry(u"/srv/archive/", false, id));
        // Both options are off, which the saved catalog shows as temporary="False" and
        // generate="False".
        Must(directories.SetThumbnailOptions(false, false));
        AddFunction(File(), u"Twice", u"n", u"n * 2");
        // A function without parameters whose body has quotation marks and non-ASCII letters, so
        // the round trip also covers escaping and encoding.
        AddFunction(File(), u"Greeting", u"", u"\"Grüße\"");
        DBFileReference reference(File().GetFileRefCatalog());
        Must(reference.Create());
        Must(reference.SetName(u"Orders"));
        // The tests that create a solution derive the name and place of the second file from this
        // path.
        Must(reference.SetUniversalPathListFromString(u"file:Orders"));
        Must(reference.Commit());
    }

    std::shared_ptr<DBFileUser> CreateSolution(const std::filesystem::path& root);
};

/// Below the root, "Output/Main.tfp12" made from "Main/template.xml" with the files that its data sources name.
std::shared_ptr<DBFileUser> SourcesSectionsTest::CreateSolution(const std::filesystem::path& root) {
    director.SetIncludeSolutionFiles(true);
    // Set again here because the fixture's Save, which the callers use to write their templates,
    // leaves the director in mode 12.
    director.SetProcessingMode(13);
    std::shared_ptr<DBFileUser> made;
    DBError error;
    EXPECT_TRUE(director.CreateDatabaseFromDynamicTemplateXML(
        UniversalPath::FromPosixPath((root / "Main" / "template.xml").string()),
        UniversalPath::FromPosixPath((root / "Output" / "Main.tfp12").string()), Session(), made, error))
        << error;
    // Returned even if the creation was reported as failed, so callers check for null before they
    // use it.
    return made;
}

TEST_F(SourcesSectionsTest, ReadIntoANewFileTheyGiveTheSameDocument) {
    const std::string saved = Render(Save(kSources));
    EXPECT_TRUE(IsWellFormed(saved)) << saved;
    // The two directories of the constructor, with the thumbnail options in the saver's spelling.
    EXPECT_NE(saved.find(R"(<BaseDirectoryCatalog temporary="False" generate="False" membercount="2">)"),
              std::string::npos)
        << saved;
    EXPECT_NE(saved.find(R"(<ExternalDataSourceCatalog membercount="1">)"), std::string::npos) << saved;
    ASSERT_FALSE(ApplyTo(destination.File(), saved, kSources));
    EXPECT_EQ(director.GetFailedTally(), 0);

    TFFileUser& reopened = destination.Reopen();
    EXPECT_EQ(Functions(reopened), Functions(File()));
    EXPECT_EQ(Names(reopened.GetBaseDirectoryCatalog()), Names(File().GetBaseDirectoryCatalog()));
    EXPECT_EQ(Names(reopened.GetFileRefCatalog()), Names(File().GetFileRefCatalog()));
    EXPECT_EQ(DBFileReference(reopened.GetFileRefCatalog(), reopened.GetFileRefCatalog().GetMemberKeys().front())
                  .GetUniversalPathListAsString(),
              u"file:Orders");
    EXPECT_FALSE(reopened.GetBaseDirectoryCatalog().GetGenerateThumbnails());
    EXPECT_FALSE(reopened.GetBaseDirectoryCatalog().GetThumbnailsAreTemporary());
    EXPECT_EQ(WithoutMemberIdentity(SaveOf(reopened, kSources)), WithoutMemberIdentity(saved));

    // The same ids again: each function clashes, and is counted once.
    ASSERT_EQ(ApplyTo(reopened, saved, Component::kCustomFunctions), Error::kIDExists);
    // One for "Twice" and one for "Greeting".
    EXPECT_EQ(director.GetFailedTally(), 2);
    EXPECT_EQ(Functions(reopened).size(), 2u);
}

TEST_F(SourcesSectionsTest, ThumbnailOptionsAreReadIgnoringCase) {
    std::string saved = Render(Save(Component::kBaseDirectories));
    // The saver writes "False" with a capital, so "true" in lower case tests the reading. The
    // generate attribute is left as it is and must stay off.
    saved = std::regex_replace(saved, std::regex(R"(temporary="False")"), R"(temporary="true")");
    ASSERT_FALSE(ApplyTo(destination.File(), saved, Component::kBaseDirectories));
    EXPECT_TRUE(destination.Reopen().GetBaseDirectoryCatalog().GetThumbnailsAreTemporary());
    EXPECT_FALSE(destination.File().GetBaseDirectoryCatalog().GetGenerateThumbnails());
}

TEST_F(SourcesSectionsTest, TheFirstGrammarHasNoneOfTheseSections) {
    // Changes what the saver writes. The version is set back below, so that the second half starts
    // from a document that does contain the sections.
    director.SetXMLVersion(kTamrinXMLVersion);
    const std::string saved = Render(Save(kSources));
    for (const char* element : {"<BaseDirectoryCatalog", "<CustomFunctionsCatalog", "<ExternalDataSourceCatalog"}) {
        EXPECT_EQ(saved.find(element), std::string::npos) << element;
    }
    // A document of that grammar is not read either.
    director.SetXMLVersion(kBy2024XMLVersion);
    const std::string current = Render(Save(kSources));
    // Changes nothing but the version attribute, so an empty destination can be put down to the
    // version.
    const std::string old = std::regex_replace(current, std::regex(R"(version="2\.2\.2\.0")"), R"(version="1.0.0.0")");
    // If the pattern matched nothing, the current document would be applied and the test would no
    // longer concern the old grammar.
    ASSERT_NE(old, current);
    (void)ApplyTo(destination.File(), old, kSources);
    EXPECT_TRUE(Functions(destination.Reopen()).empty());
    EXPECT_EQ(destination.File().GetBaseDirectoryCatalog().GetMemberCount(false), 0u);
}

TEST_F(SourcesSectionsTest, ADocumentDamagedInsideASectionChangesNothing) {
    // With both masks, a document damaged in one section still holds others that are whole. Those
    // must not be applied either.
    const std::string saved = Render(Save(kSources | kSchema));
    // Taken before the first attempt, as the destination may have tables of its own.
    const std::vector<std::pair<unistring, std::vector<unistring>>> before = TablesAndFields(destination.File());
    for (const char* inside : {"<CustomFunction ", "<BaseTable ", "<ExternalDataSource "}) {
        const size_t at = saved.find(inside);
        ASSERT_NE(at, std::string::npos) << inside;
        // Keeps five characters of the start tag and drops the next 35. "<CustomFunction " is cut
        // to "<Cust" followed by whatever stands 40 characters after the '<'.
        const std::string damaged = saved.substr(0, at + 5) + saved.substr(at + 40);
        EXPECT_TRUE(ApplyTo(destination.File(), damaged, kSources | kSchema)) << inside;
    }
    TFFileUser& reopened = destination.Reopen();
    EXPECT_EQ(TablesAndFields(reopened), before);
    EXPECT_TRUE(Functions(reopened).empty());
    EXPECT_EQ(reopened.GetFileRefCatalog().GetMemberCount(false), 0u);
}

TEST_F(SourcesSectionsTest, ASolutionTemplateCreatesTheFilesItsDataSourcesNameFromTheirOwnFolders) {
    TempFolder solution;
    const std::filesystem::path root = solution.Path();
    for (const char* folder : {"Main", "Orders", "Orders 2", "Output"})
        std::filesystem::create_directories(root / folder);
    std::ofstream(root / "Main" / "template.xml", std::ios::binary) << Render(Save(Component::kExternalDataSources));
    // "Orders 2" is the highest numbered folder with a template: its lists go into the new "Orders".
    AddValueList(File(), u"Sizes", u"S\rM");
    // A start tag that breaks off and cannot be parsed. If this folder were chosen over "Orders
    // 2", the value list expected at the end would be missing.
    std::ofstream(root / "Orders" / "template.xml", std::ios::binary) << "<TFSaveAsXML";
    std::ofstream(root / "Orders 2" / "template.xml", std::ios::binary) << Render(Save(Component::kValueLists));

    const std::shared_ptr<DBFileUser> made = CreateSolution(root);
    ASSERT_NE(made, nullptr);
    // The new file takes its name from the data source and lies beside Main.tfp12, not in the
    // folder of its template.
    ASSERT_TRUE(std::filesystem::exists(root / "Output" / "Orders.tfp12"));
    // The outer run keeps its own state: its data source, and the switch that the nested creation left alone.
    EXPECT_EQ(made->GetFileRefCatalog().GetMemberCount(false), 1u);
    EXPECT_TRUE(director.GetIncludeSolutionFiles());
    std::shared_ptr<DBFileUser> orders;
    ASSERT_FALSE(
        Session().OpenFileUser(UniversalPath::FromPosixPath((root / "Output" / "Orders.tfp12").string()), orders));
    EXPECT_EQ(Names(orders->GetValueListCatalog()), std::vector<unistring>{u"Sizes"});
}

TEST_F(SourcesSectionsTest, ASolutionTemplateCreatesNoFileOutsideTheFolderOfTheNewFile) {
    // The data source names a folder above the new file's.
    DBFileRefCatalog& references = File().GetFileRefCatalog();
    // The constructor's "Orders" is the single data source. Its path has to change before the main
    // template is saved below, as the template carries it.
    DBFileReference reference(references, references.GetMemberKeys().front());
    Must(reference.Open());
    Must(reference.SetUniversalPathListFromString(u"file:../Escape/Orders"));
    Must(reference.Commit());
    TempFolder solution;
    // One level down, so that a path leading out of the root still ends inside the temporary
    // folder.
    const std::filesystem::path root = solution.Path() / "inner";
    // Seen from the root, where the template folders lie, "../Escape/Orders" is the Escape/Orders
    // beside "inner"; seen from Output it is the Escape inside the root. Both exist, so neither a
    // missing template nor a missing folder can explain why no file appears.
    for (const std::filesystem::path& folder :
         {root / "Main", root / "Output", root / "Escape", solution.Path() / "Escape/Orders"})
        std::filesystem::create_directories(folder);
    std::ofstream(root / "Main" / "template.xml", std::ios::binary) << Render(Save(Component::kExternalDataSources));
    std::ofstream(solution.Path() / "Escape/Orders/template.xml", std::ios::binary)
        << Render(Save(Component::kValueLists));

    const std::shared_ptr<DBFileUser> made = CreateSolution(root);
    ASSERT_NE(made, nullptr);
    EXPECT_FALSE(std::filesystem::exists(root / "Escape" / "Orders.tfp12"));
    // The data source itself is still read into the new file; just the file it names is not
    // created.
    EXPECT_EQ(made->GetFileRefCatalog().GetMemberCount(false), 1u);
}

}  // namespace
}  // namespace Zelto::Test
