/*
 * Imports tables, fields, functions and value lists from XML elements into a small database and
 * checks the names, keys and log lines that result. A test appends elements to the fixture's tree,
 * wraps them in XML-side items and passes these to Create or Read of a database-side item. Create
 * settles the final name and reports a change to the log; a remap made for that kind of item
 * records names, so that text naming the old one can follow. The logger is tested first, without
 * the fixture. An error converts to true, so EXPECT_FALSE around a call expects success.
 */
#include "datacore/schema/DBFieldCatalog.h"
#include "datacore/schema/DBTable.h"
#include "datacore/schema/DBTableAlias.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "datacore/schema/DBTableCatalog.h"
#include "datacore/schema/functions/DBFunction.h"
#include "datacore/schema/functions/DBFunctionCatalog.h"
#include "datacore/schema/valuelists/DBValueListCatalog.h"
#include "engine/xml/classic/FunctionItemEx.h"
#include "engine/xml/classic/ItemImportEventLogger.h"
#include "engine/xml/classic/TF_XML_Translation.h"
#include "engine/xml/classic/TableItemEx.h"
#include "support/engine/SolutionBuilder.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace Zelto::Test {
namespace {

/// Keeps each line as "item|code|text".
struct WatchedLog : ItemImportEventLogger {
    // Takes the place of the logger's own output. The item path is read at the moment of the call,
    // so later changes of the path leave the lines already kept as they are.
    void LogString(const unistring& text, int code) override {
        lines += GetCurrentItem().ToUTF8() + "|" + std::to_string(code) + "|" + text.ToUTF8() + "\n";
    }
    std::string lines;
};

TEST(ItemImportEventLoggerTest, ItemPathsNestBelowTheTopLevel) {
    WatchedLog log;
    // Popping an empty path is allowed and does nothing that the names set next would show.
    log.PopItemName();
    log.SetItemName(u"Orders", false);
    // With false the name replaces the one before it, so Orders is gone and only Invoices remains.
    log.SetItemName(u"Invoices", false);
    EXPECT_EQ(log.GetItemName(), u"Invoices");
    // With true a name stays on the path and the next one nests below it: Invoices, then Amount,
    // then Calculation give Invoices::Amount::Calculation, although Calculation itself is set with
    // false.
    log.SetItemName(u"Invoices", true);
    log.SetItemName(u"Amount", true);
    EXPECT_EQ(log.GetItemName(), u"Invoices::Amount");
    log.SetItemName(u"Calculation", false);
    EXPECT_EQ(log.GetItemName(), u"Invoices::Amount::Calculation");
    // The element name is added to the path for this one line only; the pop that follows takes off
    // Calculation and Amount, not fieldType.
    log.LogError(u"fieldType", Error::kWrongFieldType, u"Normal");
    log.PopItemName();
    EXPECT_EQ(log.GetItemName(), u"Invoices");
    // The last name survives any surplus pops, so messages logged afterwards still name an item.
    log.PopItemName();
    log.PopItemName();
    EXPECT_EQ(log.GetItemName(), u"Invoices");
    EXPECT_EQ(log.lines, "Invoices::Amount::Calculation::fieldType|413|\"Normal\" is not valid here.\n");
}

TEST(ItemImportEventLoggerTest, EachErrorHasItsMessage) {
    // The flag picks between two wordings of one code: kFieldMissing speaks of the field itself
    // with false and of a formula naming it with true. An empty name is shown as <unknown>. The
    // row for kDiskFull holds just the separator, because its message is looked up separately
    // below.
    const std::tuple<Error::Code, bool, const char*, const char*> cases[] = {
        {Error::kNone, false, "x", ""},
        {Error::kFieldMissing, false, "Amount", "|102|The field \"Amount\" is missing.\n"},
        {Error::kFieldMissing, true, "Amount", "|102|A formula names a field that is missing: Amount.\n"},
        {Error::kRelationshipMissing, false, "R", "|103|The relationship \"R\" is missing.\n"},
        {Error::kTableMissing, true, "T", "|106|A formula names a table that is missing: T.\n"},
        {Error::kCalcFunctionNotFound, false, "F", "|1208|A formula calls a function that is missing: F.\n"},
        {Error::kDataMissing, false, "", "|10|Data of \"<unknown>\" is missing.\n"},
        {Error::kNameAwkwardInFormulas, false, "A B", "|8200|The name \"A B\" needs quoting in formulas.\n"},
        {Error::kDiskFull, false, "X", "|"},
    };
    for (const auto& [code, variant, param, line] : cases) {
        // A new log for each case keeps the item path empty, which is why the expected lines begin
        // with the separator, and lets the error count start at zero.
        WatchedLog log;
        log.LogError(code, unistring::FromUTF8(param), variant);
        // Only as many characters as the expected line has are compared, so a row may give just
        // the beginning of a line.
        EXPECT_EQ(log.lines.substr(0, std::string(line).size()), line) << int(code);
        // An awkward name is logged with its code 8200 but is only a notice; like kNone it leaves
        // the error count at 0.
        const bool counted = code != Error::kNone && code != Error::kNameAwkwardInFormulas;
        EXPECT_EQ(log.GetErrorCount(), counted ? 1u : 0u) << int(code);
    }
    WatchedLog log;
    log.LogError(Error::kDiskFull, u"X", false);
    EXPECT_NE(log.lines.find("\"X\" could not be imported."), std::string::npos);
    // With 74 the message speaks of a table. A rename is logged with code 0 and has a counter of
    // its own, apart from the errors.
    log.LogItemImportedAs(74, u"Orders", u"Orders 2");
    EXPECT_NE(log.lines.find("|0|The table \"Orders\" was imported as \"Orders 2\".\n"), std::string::npos);
    EXPECT_EQ(log.GetRenamedCount(), 1u);
}

TEST(ItemImportEventLoggerTest, TheLogLiesBesideTheDestinationFile) {
    TempDatabase file;
    {
        // The logger lives in an inner block, so it is flushed and destroyed before the log is
        // opened for reading.
        ItemImportEventLogger log(file.File());
        log.SetItemName(u"Invoices", true);
        log.LogError(Error::kTableMissing, u"Orders", false);
        log.Flush();
    }
    // The log is expected in the folder of the destination file. If it were missing, getline would
    // leave the line empty and the search below would fail.
    std::ifstream stream(std::filesystem::path(file.Path().GetPosixPath()).parent_path() / "Import.log");
    std::string line;
    std::getline(stream, line);
    // The fields are separated by tabs. The search begins at the tab before the item, so whatever
    // precedes it in the line is not compared.
    EXPECT_NE(line.find("\tInvoices\t106\tThe table \"Orders\" is missing."), std::string::npos) << line;
}

/// A table whose content is nothing, and the element that it writes.
struct EmptyTable : DBTableExBase {
    using DBTableExBase::DBTableExBase;
    // Lets a test make the content step fail while the rest of Create runs as usual; by default it
    // reports success.
    DBError CreateTableContent(const TableEx&) override { return contentError; }
    DBError ReadTableContent(const TableEx&) override {
        ++reads;
        return {};
    }
    DBError contentError;
    int reads = 0;
};
// Remembers the element it is asked to fill and then fails on purpose. Read of such a table still
// returns no error, so a failure to write the content does not reach the caller.
struct XMLTable : XMLTableExBase {
    using XMLTableExBase::XMLTableExBase;
    DBError WriteTableContent(TF_XML_Result* element, const TableEx&) override {
        written = element;
        return Error::kDiskFull;
    }
    TF_XML_Result* written = nullptr;
};

struct ItemExchangeTest : testing::Test, SmallSolution {
    // Appends below the root unless a parent is given, which is how a field gets its storage
    // child. The tree owns the element; the pointer is for use while the tree lives.
    TF_XML_Result* AddElement(XMLWord name, std::initializer_list<std::pair<XMLWord, XMLWord>> attributes,
                              TF_XML_Result* parent = nullptr) {
        TF_XML_Result* element = TF_XML_Translation::AppendChild(tree, parent ? parent : root, name, {});
        for (const auto& [attribute, value] : attributes)
            TF_XML_Translation::SetAttribute(tree, element, attribute, value);
        return element;
    }

    // The tree must be declared before the root, because members are initialised in order of
    // declaration and the root is made inside the tree.
    RefCountedObjPtr<TF_XML_Results> tree = MakeRefCounted<TF_XML_Results>(TF_XML_Results::kClipboardForms);
    TF_XML_Result* root = SetupDestinationXMLDocument(tree);
    WatchedLog log;
};

TEST_F(ItemExchangeTest, ATableNeverTakesTheNameOfATableOrAnOccurrence) {
    // Orders exists only as an occurrence of the invoices table, not as a table, and must still
    // block the name for a new table.
    AddOccurrence(File(), u"Orders", invoices.occurrence);
    TFTableNameRemap remap;
    DBTableCatalog& tables = File().GetTableCatalog();
    // The order matters: the second Orders becomes Orders 3 because the first import has already
    // taken Orders 2. Stock is free and keeps its name.
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"Orders", u"Orders 2"}, {u"Orders", u"Orders 3"}, {u"Stock", u"Stock"}, {u"Invoices", u"Invoices 2"}};
    for (const auto& [name, final] : cases) {
        // Binding the temporary to a const reference keeps it alive until the end of the loop
        // body, past the call of Create.
        const XMLTableExBase& source =
            XMLTable(tree, AddElement(sTableElem, {{sNameAttr, name}, {sDescriptionAttr, u"c"}}));
        EmptyTable table(tables, &remap, &log);
        EXPECT_FALSE(table.Create(source)) << unistring(name);
        EXPECT_EQ(table.GetName(), final);
        EXPECT_EQ(table.GetDescription(), u"c");
        EXPECT_TRUE(DBTable(tables, table.GetStoredKey()).Exists());
    }
    // The remap keeps the first new name for Orders and ignores Orders 3, and it has no entry for
    // Stock, whose name did not change.
    EXPECT_EQ(remap.GetNames(),
              (std::map<unistring, unistring>{{u"Orders", u"Orders 2"}, {u"Invoices", u"Invoices 2"}}));
    // The log counts each rename, the second Orders included, so it reaches 3 where the remap
    // holds 2 entries.
    EXPECT_EQ(log.GetRenamedCount(), 3u);
    EXPECT_NE(log.lines.find("|0|The table \"Orders\" was imported as \"Orders 3\"."), std::string::npos);
    EXPECT_EQ(log.lines.find("\"Stock\""), std::string::npos);
    // A name without an entry passes through the remap unchanged.
    unistring name = u"Stock";
    remap.RemapTableName(name);
    EXPECT_EQ(name, u"Stock");
    name = u"Invoices";
    remap.RemapTableName(name);
    EXPECT_EQ(name, u"Invoices 2");
}

TEST_F(ItemExchangeTest, ATableIsReadAndDeletedWithItsOccurrence) {
    XMLTable source(tree, AddElement(sTableElem, {{sNameAttr, u"Stock"}}));
    TF_XML_Translation::AppendChild(tree, source.GetItemNode(), u"SourceUUID", u"00112233445566778899AABBCCDDEEFF");
    // The remap may be null; the table is then created without recording names.
    EmptyTable table(File().GetTableCatalog(), nullptr, &log);
    table.contentError = Error::kDiskFull;
    // The error of the content step is returned, but the table made before it is not taken back.
    // Its stored key stays usable, so Read can go on from there.
    EXPECT_EQ(table.Create(source), Error::kDiskFull);
    ASSERT_TRUE(DBTable(File().GetTableCatalog(), table.GetStoredKey()).Exists());
    EXPECT_FALSE(table.Read(source));
    EXPECT_EQ(table.reads, 1);
    // The UUID comes from the child element appended above and is stored by Read.
    EXPECT_TRUE(DBTable(File().GetTableCatalog(), table.GetStoredKey()).HasUUID(false));

    const HBAbstractKey occurrence = AddOccurrence(File(), u"Stock", table.GetStoredKey());
    // Deleting a table takes its occurrences along, so none is left that points to a missing
    // table.
    EXPECT_FALSE(table.Delete());
    EXPECT_FALSE(DBTable(File().GetTableCatalog(), table.GetStoredKey()).Exists());
    EXPECT_FALSE(File().GetTableAliasCatalog().MemberExists(occurrence));
    // The content error from Create was handed to the caller only; the log has not counted it.
    EXPECT_EQ(log.GetErrorCount(), 0u);
    // Deleting a table that is already gone counts as success.
    EXPECT_FALSE(table.Delete());
}

TEST_F(ItemExchangeTest, ATableOfTheDocumentIsWrittenUnderItsParent) {
    XMLTable source(tree, AddElement(sTableElem, {{sNameAttr, u"Stock"}, {sDescriptionAttr, u"goods"}}));
    // This second document has no root element, so the written table ends up without a parent.
    auto copy = MakeRefCounted<TF_XML_Results>();
    XMLTable table(copy);
    EXPECT_FALSE(table.Read(source));
    ASSERT_NE(table.written, nullptr);
    EXPECT_EQ(table.written->parent, nullptr);
    EXPECT_EQ(copy->GetAttribute(u"name", table.written), u"Stock");
    // Reading back with literal names pins the spelling in the document: the description is stored
    // in the attribute called comment.
    EXPECT_EQ(copy->GetAttribute(u"comment", table.written), u"goods");
    EXPECT_EQ(table.written->FirstChild(), nullptr);
    // The table was built without an element, and reading a source into it does not make it valid;
    // only the source, built on an element, is.
    EXPECT_FALSE(table.IsValid());
    EXPECT_TRUE(source.IsValid());
    // A source of another kind, here a field, is accepted without an error.
    EXPECT_FALSE(table.Read(XMLFieldEx(tree, AddElement(sFieldElem, {}))));
}

TEST_F(ItemExchangeTest, FieldsComeWithTheirTablesUnderTheirKeys) {
    // The field catalog is looked up by the key of the base table, which the occurrence has to be
    // resolved to first.
    const HBAbstractKey table = DBTableAlias(File(), invoices.occurrence).GetBaseTableKey();
    DBFieldCatalog& fields = File().GetFieldCatalog(table);
    TFTableNameRemap remap;
    // Ten above the serial number of the total field lies beyond the solution's fields, so the id
    // in the element can be taken over as it is.
    const HBAbstractKey freeKey = HBAbstractKey::FromSerial(invoices.total.GetFieldKey().GetSerialKeyValue() + 10);
    const XMLFieldEx free(tree, AddElement(sFieldElem, {{sNameAttr, u"Stock"},
                                                        {sIdAttr, unistring::NumToString(freeKey.GetSerialKeyValue())},
                                                        {sFieldTypeAttr, u"Normal"}}));
    // Both the id and the name belong to the existing Item field, and no field type or data type
    // is given.
    const XMLFieldEx taken(
        tree,
        AddElement(sFieldElem, {{sNameAttr, u"Item"},
                                {sIdAttr, unistring::NumToString(invoices.item.GetFieldKey().GetSerialKeyValue())}}));
    DBFieldEx first(fields, &remap, &log);
    DBFieldEx second(fields, &remap, &log);
    EXPECT_FALSE(first.Create(free));
    EXPECT_FALSE(second.Create(taken));
    EXPECT_EQ(first.GetKey(), freeKey);
    // A taken id is not an error: the field gets a different key, and the existing field keeps its
    // own.
    EXPECT_NE(second.GetKey(), invoices.item.GetFieldKey());
    EXPECT_EQ(second.GetName(), u"Item 2");
    // Without further attributes a field arrives as a normal field holding numbers.
    EXPECT_EQ(second.GetFieldType(), DBFieldDefinition::FieldType::kNormal);
    EXPECT_EQ(DBField(fields, second.GetKey()).GetDataType(), DBDataType::kNumber);
    // A remap for table names takes no entry from a renamed field, though the log reports the
    // rename.
    EXPECT_TRUE(remap.GetNames().empty());
    EXPECT_NE(log.lines.find("|0|The field \"Item\" was imported as \"Item 2\"."), std::string::npos);
}

TEST_F(ItemExchangeTest, FieldsJoiningATableAreRemappedInItsFormulas) {
    const HBAbstractKey table = DBTableAlias(File(), invoices.occurrence).GetBaseTableKey();
    TFFieldNameRemap remap(File(), table);
    DBFieldEx field(File().GetFieldCatalog(table), &remap, &log);
    TF_XML_Result* element = AddElement(sFieldElem, {{sNameAttr, u"Amount"}});
    // Whether a field is global is told by a child element, not by an attribute of the field
    // itself.
    AddElement(sStorageElem, {{sGlobalAttr, u"True"}}, element);
    EXPECT_FALSE(field.Create(XMLFieldEx(tree, element)));
    EXPECT_TRUE(field.IsGlobal());
    EXPECT_EQ(remap.GetNames(), (std::map<unistring, unistring>{{u"Amount", u"Amount 2"}}));

    // The rename applies to an unknown occurrence and to every occurrence of the table, even one
    // added after the remap was built. An occurrence of Customers leads to another table, whose
    // Amount must stay as it is.
    const std::pair<HBAbstractKey, const char16_t*> cases[] = {
        {KUnknown, u"Amount 2"},
        {invoices.occurrence, u"Amount 2"},
        {AddOccurrence(File(), u"More Invoices", invoices.occurrence), u"Amount 2"},
        {customers.occurrence, u"Amount"},
    };
    for (const auto& [occurrence, expected] : cases) {
        unistring name = u"Amount";
        remap.RemapFieldName(occurrence, name);
        EXPECT_EQ(name, expected);
    }

    // The value is compared with its case: True makes a field global, true does not.
    TF_XML_Result* lower = AddElement(sFieldElem, {{sNameAttr, u"Other"}});
    AddElement(sStorageElem, {{sGlobalAttr, u"true"}}, lower);
    EXPECT_FALSE(XMLFieldEx(tree, lower).IsGlobal());
    EXPECT_TRUE(XMLFieldEx(tree, element).IsGlobal());
}

TEST_F(ItemExchangeTest, AShadowTableTakesOnlyCalculatedAndSummaryFields) {
    const HBAbstractKey table = AddTable(File(), u"Remote");
    DBFieldCatalog& fields = File().GetFieldCatalog(table);
    // The table has to be a shadow before the fields arrive, since the check is made when a field
    // is created.
    Must(fields.SetShadow(true));
    DBFieldEx normal(fields, nullptr, &log);
    // The element names no type and so counts as Normal, which is refused. No key is stored,
    // because no field was made.
    EXPECT_EQ(normal.Create(XMLFieldEx(tree, AddElement(sFieldElem, {{sNameAttr, u"A"}}))), Error::kWrongFieldType);
    EXPECT_EQ(normal.GetStoredKey(), KUnknown);
    EXPECT_NE(log.lines.find("fieldType|413|\"Normal\" is not valid here."), std::string::npos) << log.lines;
    DBFieldEx calculated(fields, nullptr, &log);
    EXPECT_FALSE(calculated.Create(
        XMLFieldEx(tree, AddElement(sFieldElem, {{sNameAttr, u"B"}, {sFieldTypeAttr, u"Calculated"}}))));
    EXPECT_TRUE(DBField(fields, calculated.GetKey()).Exists());
}

TEST_F(ItemExchangeTest, XMLItemsAnswerFromTheirElements) {
    TF_XML_Result* group = AddElement(kTFXML_Group, {{sGroupCollapsed, u"True"}, {sIncludeInMenu, u"False"}});
    // A collapsed group kept out of the menu gives 8 + 4 + 1 = 13. The plain function in the next
    // check gives 0, so a missing menu attribute does not mean False.
    EXPECT_EQ(XMLFunctionEx(tree, group).GetMemberFlags(), 13u);
    EXPECT_EQ(XMLFunctionEx(tree, AddElement(sCustomFunctionElem, {})).GetMemberFlags(), 0u);
    // The end of a group gives 2, and an empty menu attribute adds nothing to it.
    EXPECT_EQ(XMLFunctionEx(tree, AddElement(sCustomFunctionElem, {{sGroupEnd, u"True"}, {sIncludeInMenu, u""}}))
                  .GetMemberFlags(),
              2u);
    EXPECT_EQ(XMLFunctionEx(tree, AddElement(sCustomFunctionElem, {{sFunctionArityAttr, u"3"}})).GetArity(), 3);

    TF_XML_Result* withoutId = AddElement(sValueListElem, {{sNameAttr, u"Sizes"}});
    const XMLValueListEx list(tree, withoutId);
    EXPECT_EQ(list.GetKey(), KUnknown);
    // The item has already answered that it has no key, and an id set afterwards does not change
    // that. It is valid all the same and has its name.
    TF_XML_Translation::SetAttribute(tree, withoutId, sIdAttr, u"9");
    EXPECT_EQ(list.GetKey(), KUnknown);
    EXPECT_EQ(list.GetName(), u"Sizes");
    EXPECT_TRUE(list.IsValid());

    // Reading into an empty document also creates the enclosing snippet element, which the copied
    // value list becomes a child of.
    auto empty = MakeRefCounted<TF_XML_Results>();
    XMLValueListEx copy(empty);
    EXPECT_FALSE(copy.Read(list));
    ASSERT_NE(copy.GetElement(), nullptr);
    EXPECT_EQ(copy.GetElement()->parent->name, u"tfxmlsnippet");
    EXPECT_EQ(empty->GetAttribute(u"name", copy.GetElement()), u"Sizes");
    // A source of another kind leaves the copy untouched, and its earlier name is still there.
    EXPECT_FALSE(copy.Read(XMLFieldEx(tree, AddElement(sFieldElem, {}))));
    EXPECT_EQ(empty->GetAttribute(u"name", copy.GetElement()), u"Sizes");
}

TEST_F(ItemExchangeTest, FunctionNamesAreUniqueExceptForSeparatorsAndFolderEnds) {
    DBFunctionNameRemap remap;
    DBFunctionCatalog& functions = File().GetFunctionCatalog();
    // Each call uses a new item but the same remap and log, so entries and renames add up over the
    // whole test.
    const auto import = [&](std::initializer_list<std::pair<XMLWord, XMLWord>> attributes,
                            XMLWord element = sCustomFunctionElem) {
        DBFunctionEx function(functions, &remap, &log);
        EXPECT_FALSE(function.Create(XMLFunctionEx(tree, AddElement(element, attributes))));
        return function.GetName();
    };
    EXPECT_EQ(import({{sNameAttr, u"Twice"}, {sFunctionArityAttr, u"1"}}), u"Twice");
    EXPECT_EQ(import({{sNameAttr, u"Twice"}, {sFunctionArityAttr, u"2"}}), u"Twice 2");
    // Separators all share the name -, so a repeated one is not numbered. A folder end likewise
    // keeps the name of the folder it closes.
    EXPECT_EQ(import({{sNameAttr, u"-"}}), u"-");
    EXPECT_EQ(import({{sNameAttr, u"-"}}), u"-");
    EXPECT_EQ(import({{sNameAttr, u"Maths"}}, kTFXML_Group), u"Maths");
    EXPECT_EQ(import({{sNameAttr, u"Maths"}, {sGroupEnd, u"True"}}), u"Maths");
    // A folder end is no folder, so its name is recorded too.
    ASSERT_EQ(remap.GetCount(), 3u);
    EXPECT_NE(remap.Find(u"Maths"), nullptr);
    ASSERT_NE(remap.Find(u"Twice"), nullptr);
    // The first import under a name stays in the remap: Twice keeps arity 1, although the second
    // Twice, with arity 2, became Twice 2.
    EXPECT_EQ(remap.Find(u"Twice")->name, u"Twice");
    EXPECT_EQ(remap.Find(u"Twice")->arity, 1);
    ASSERT_NE(remap.Find(u"-"), nullptr);
    EXPECT_EQ(remap.Find(u"-")->name, u"-");
    // Of six imports only the second Twice was renamed.
    EXPECT_EQ(log.GetRenamedCount(), 1u);
    EXPECT_NE(log.lines.find("The custom function \"Twice\" was imported as \"Twice 2\"."), std::string::npos);
}

TEST_F(ItemExchangeTest, AFunctionNameThatFormulasCannotCallGetsANumber) {
    DBFunctionEx function(File().GetFunctionCatalog(), nullptr, &log);
    const DBError error = function.Create(XMLFunctionEx(tree, AddElement(sCustomFunctionElem, {{sNameAttr, u"Abs"}})));
    EXPECT_FALSE(error);
    // Abs is the name of a built-in function. Such a clash is numbered from 1, whereas a clash
    // with another custom function starts at 2.
    EXPECT_EQ(function.GetName(), u"Abs 1") << log.lines;
}

TEST_F(ItemExchangeTest, ValueListsGetUniqueNamesAndADeleteOfNothingIsNoError) {
    AddValueList(File(), u"Sizes", u"S");
    DBValueListEx list(File().GetValueListCatalog(), &log);
    EXPECT_FALSE(list.Create(XMLValueListEx(tree, AddElement(sValueListElem, {{sNameAttr, u"Sizes"}}))));
    EXPECT_EQ(list.GetName(), u"Sizes 2");
    EXPECT_NE(log.lines.find("The value list \"Sizes\" was imported as \"Sizes 2\"."), std::string::npos);
    EXPECT_FALSE(list.Delete());
    EXPECT_FALSE(File().GetValueListCatalog().MemberExists(list.GetKey()));
    // Keeping the log text shows that the second delete not only succeeds but also adds no line.
    const std::string before = log.lines;
    EXPECT_FALSE(list.Delete());
    EXPECT_EQ(log.lines, before);
}

}  // namespace
}  // namespace Zelto::Test
