/*
 * Checks how fields are written as XML and read back, mostly by a round trip: a field is made in
 * the first file, serialized, parsed, pasted into the second file and serialized again, and the
 * two texts must match. Other tests hand-build an element and pass it straight to the reader, then
 * inspect the field and the log, since the reader reports what it cannot use and still fills in
 * the rest. One more runs a text with merge symbols through the scanner and checks the resulting
 * field list. The fixture's log gathers the entries from all pastes of a test, so one check at the
 * end covers them.
 */
#include "engine/xml/classic/XMLField.h"

#include "engine/layout/symbols/TFTextSymbolScanner.h"
#include "engine/xml/classic/XMLMergeField.h"

#include "ClassicFixture.h"
#include "basekit/text/Text.h"
#include "datacore/catalog/M_DBNameList.h"
#include "datacore/schema/DBFieldCatalog.h"
#include "datacore/schema/DBTableAlias.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "datacore/schema/valuelists/DBValueListCatalog.h"
#include "engine/xml/classic/ItemImportEventLogger.h"
#include "engine/xml/classic/TF_XML_Translation.h"
#include "engine/xml/classic/TableItemEx.h"
#include "support/engine/SolutionBuilder.h"

#include <gtest/gtest.h>

namespace Zelto::Test {
namespace {

// Turns each logged entry into one line of current item, code and text, parted by bars, so a test
// can compare the whole log as a string. An entry 10 logged while Range is current starts with
// "Range|10|"; with no current item the line starts with the bar.
struct WatchedLog : ItemImportEventLogger {
    void LogString(const unistring& text, int code) override {
        lines += GetCurrentItem().ToUTF8() + "|" + std::to_string(code) + "|" + text.ToUTF8() + "\n";
    }
    std::string lines;
};

using Selector = DBField::CalculationSelector;

std::string Written(const DBField& field) {
    auto tree = MakeRefCounted<TF_XML_Results>(TF_XML_Results::kClipboardForms);
    XMLField::WriteNode(SetupDestinationXMLDocument(tree), tree, field);
    return WriteDocument(tree);
}

// Holds two solutions of the same make, so the names used by a formula or lookup in the first can
// also be found in the second.
struct XMLFieldTest : testing::Test {
    // A pasted field looks up its value list by name in the file it arrives in, so both files need
    // Items. Without it in the second file, the paste of Checked would report a missing value
    // list.
    XMLFieldTest() {
        AddValueList(first.File(), u"Items", u"Tea\rJam");
        AddValueList(second.File(), u"Items", u"Tea\rJam");
    }

    /// A field of the invoices in the first file.
    DBField Make(const unistring& name, DBDataType type, const std::function<void(DBField&)>& configure) {
        return DBField(first.File(), AddField(first.File(), first.invoices.occurrence, name, type, configure));
    }

    /// Pastes the field's document text into the invoices of the second file.
    DBField Paste(const DBField& field) {
        const auto parsed = ParseDocument(Written(field));
        const XMLFieldEx source(parsed, parsed->GetNextChildByName(u"Field", parsed->GetNextPeer(nullptr)));
        DBFieldCatalog& fields = second.File().GetFieldCatalog(second.invoices.occurrence);
        TFFieldNameRemap remap(second.File(), fields.GetTableKey());
        DBFieldEx pasted(fields, &remap, &log);
        // A result that converts to false means no error. Create comes first, since Read fills the
        // field that it made.
        EXPECT_FALSE(pasted.Create(source)) << log.lines;
        EXPECT_FALSE(pasted.Read(source)) << log.lines;
        // Opened afresh by key, so the caller compares what the catalog gives for that key and not
        // the state of the pasting object.
        return DBField(fields, pasted.GetKey());
    }

    void ExpectSameInBothFiles(const DBField& field) {
        // The text carries the id of the field, so the copy must end up with the same id as well
        // as the same options.
        const std::string written = Written(field);
        EXPECT_TRUE(IsWellFormed(written)) << written;
        EXPECT_EQ(Written(Paste(field)), written);
    }

    SmallSolution first;
    SmallSolution second;
    WatchedLog log;
};

TEST_F(XMLFieldTest, APlainFieldWritesEveryGroupOfOptions) {
    const DBField note = Make(u"Note", DBDataType::kText, {});
    const std::string written = Written(note);
    const std::string id = std::to_string(note.GetKey().GetSerialKeyValue());
    // Compared as a whole document, so the order of attributes and elements is fixed here too, and
    // so are the groups that a field without options still writes with their defaults.
    EXPECT_EQ(
        written,
        "<tfxmlsnippet type=\"TFObjectList\"><Field id=\"" + id +
            "\" dataType=\"Text\" fieldType=\"Normal\" name=\"Note\"><Comment></Comment>"
            "<AutoEnter allowEditing=\"True\" constant=\"False\" furigana=\"False\" lookup=\"False\" "
            "calculation=\"False\"><ConstantData></ConstantData></AutoEnter>"
            "<Validation messageCalc=\"False\" message=\"False\" maxLength=\"False\" valuelist=\"False\" "
            "calculation=\"False\" "
            "alwaysValidateCalculation=\"False\" type=\"OnlyDuringDataEntry\"><NotEmpty value=\"False\"></NotEmpty>"
            "<Unique value=\"False\"></Unique><Existing value=\"False\"></Existing>"
            "<StrictValidation value=\"False\"></StrictValidation></Validation>"
            "<Storage autoIndex=\"True\" index=\"None\" indexLanguage=\"English\" global=\"False\" "
            "maxRepetition=\"1\"></Storage><Annotation><Text></Text></Annotation>"
            "<DisplayNames enable=\"False\"></DisplayNames></Field></tfxmlsnippet>")
        << written;
    ExpectSameInBothFiles(note);
}

TEST_F(XMLFieldTest, EveryKindOfFieldComesBackTheSameInAnotherFile) {
    std::vector<DBField> fields;
    fields.push_back(Make(u"Checked", DBDataType::kText, [](DBField& field) {
        // Sets many validation flags at once, so each one that needs a value gets it below: the
        // range, the length, the value list, the message and the two formulas.
        field.SetValidationOptions(DBField::kNotEmpty | DBField::kUnique | DBField::kInRange | DBField::kMaxLength |
                                   DBField::kStrictNumber | DBField::kCustomMessage | DBField::kValidateAlways |
                                   DBField::kNoOverride | DBField::kInValueList | DBField::kValidateByCalculation |
                                   DBField::kCalculatedMessage);
        field.SetValidRangeValues(u"1", u"9");
        field.SetValidMaxDataLength(20);
        field.SetValidValueListKey(field.GetFileUser().GetValueListCatalog().GetNameList()->GetKeyByName(u"Items"));
        Must(field.SetMemberData(KMessage, u"Not < 1 & > 9"));
        // The comparison sign, the carriage return and the trailing comment put escaping and line
        // ends to the test.
        Must(field.SetCalculation(Selector::kValidation, KUnknown, Text(u"Length ( Self ) < 9\r// short")));
        Must(field.SetCalculation(Selector::kValidationMessage, KUnknown, Text(u"\"Bad: \" & Self")));
        Must(field.SetMemberData(KDescription, u"Checked & kept"));
        field.SetIndexingChoice(DBField::IndexChoice::kAll);
        field.SetIndexLanguage(LocaleType::kSwedish);
        field.SetMaxRepetitions(3);
    }));
    fields.push_back(Make(u"Serial", DBDataType::kNumber, [](DBField& field) {
        field.SetOptions(DBField::kSerialOnCommit | DBField::kProhibitModification | DBField::kNoAutoIndex);
        Must(field.SetNextSerialValue(u"5"));
        field.SetSerialIncrement(-2);
    }));
    fields.push_back(Make(u"Doubled", DBDataType::kNumber, [](DBField& field) {
        field.SetOptions(DBField::kEnterCalculation | DBField::kOverwriteExisting | DBField::kAlwaysEvaluate);
        Must(field.SetCalculation(Selector::kAutoEnter, KUnknown, Text(u"Amount * 2")));
    }));
    fields.push_back(Make(u"Stamped", DBDataType::kTimeStamp, [](DBField& field) {
        // Variable and constant entry are both on, so the field carries the constant abc beside
        // its time stamp.
        field.SetOptions(DBField::kEnterVariable | DBField::kEnterConstant);
        field.SetEntryVariable(DBField::EntryVariable::kModificationTimeStamp);
        Must(field.SetMemberData(KAutoValue, u"abc"));
        Must(field.SetMemberData(KAIAnnotation, u"When it changed"));
        field.SetHasDisplayNames(true);
        Must(field.SetCalculation(Selector::kDisplayName, KUnknown, Text(u"\"Changed\"")));
    }));
    fields.push_back(Make(u"Looked", DBDataType::kText, [&](DBField& field) {
        field.SetOptions(DBField::kEnterLookup);
        DBField::LookupDef lookup;
        lookup.source = first.customers.name;
        lookup.context = first.invoices.occurrence;
        // With a constant for no match, the lookup needs the value set under KLookupValue below,
        // which comes out as CopyConstantValue.
        lookup.noMatch = DBField::LookupDef::NoMatch::kConstant;
        lookup.copyEmpty = true;
        field.SetLookupDef(lookup);
        Must(field.SetMemberData(KLookupValue, u"none"));
    }));
    fields.push_back(Make(u"Global", DBDataType::kContainer, [](DBField& field) {
        field.SetOptions(DBField::kGlobal | DBField::kExternalStorage | DBField::kFewerFolders);
    }));
    fields.push_back(
        DBField(first.File(), AddCalculatedField(first.File(), first.invoices.occurrence, u"Label", DBDataType::kText,
                                                 u"Item & \" <\" & Amount & \">\"", DBField::kUnstored)));
    fields.push_back(DBField(first.File(), AddSummaryField(first.File(), u"Running", first.invoices.amount)));
    // One fragment for each field, in the order of the pushes above: the first belongs to Checked,
    // the last to Running. The loop runs to fields.size(), so a new field needs its fragment at
    // the same place.
    const char* const parts[] = {
        "<Range to=\"9\" from=\"1\"></Range>",
        "<Serial increment=\"-2\" nextValue=\"5\" generate=\"OnCommit\">",
        "overwriteExistingValue=\"True\" alwaysEvaluate=\"True\"",
        "value=\"ModificationTimeStamp\"",
        "<CopyConstantValue>none</CopyConstantValue><CopyEmptyContent value=\"True\">",
        "<Remote type=\"Secure\" withFewerFolders=\"True\"",
        "<Storage storeCalculationResults=\"False\"",
        "<SummaryInfo restartForEachSortedGroup=\"False\" summarizeRepetition=\"Together\" operation=\"Total\">",
    };
    for (size_t index = 0; index < fields.size(); ++index) {
        SCOPED_TRACE(fields[index].GetName().ToUTF8());
        EXPECT_NE(Written(fields[index]).find(parts[index]), std::string::npos) << Written(fields[index]);
        ExpectSameInBothFiles(fields[index]);
    }
    EXPECT_EQ(log.GetErrorCount(), 0u) << log.lines;
}

TEST_F(XMLFieldTest, WritingTheFullFormLeavesOutDisplayCalculations) {
    const DBField label = DBField(first.File(), AddCalculatedField(first.File(), first.invoices.occurrence, u"Label",
                                                                   DBDataType::kText, u"Item"));
    EXPECT_EQ(Written(label).find("DisplayCalculation"), std::string::npos);
    // The flag is static, so a value changed by the write above would carry over to later writers;
    // it must read true once the write is done.
    EXPECT_TRUE(XMLField::mShowDisplayCalc);
    auto tree = MakeRefCounted<TF_XML_Results>(TF_XML_Results::kClipboardForms);
    const TF_XML_Result* display = XMLField(tree, label).GetFieldCalcNode(SetupDestinationXMLDocument(tree), true);
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->name, u"DisplayCalculation");
}

TEST_F(XMLFieldTest, TheReaderLogsWhatItCannotUseAndGoesOn) {
    auto tree = MakeRefCounted<TF_XML_Results>(TF_XML_Results::kClipboardForms);
    TF_XML_Result* element = TF_XML_Translation::AppendChild(tree, nullptr, u"Field", {});
    // The value is matched by exact case: the lower-case spelling is refused with 413 and the
    // field type becomes kInvalid.
    TF_XML_Translation::SetAttribute(tree, element, u"fieldType", u"normal");
    // This one leaves no entry of its own in the expected log; the data type just becomes kNone.
    TF_XML_Translation::SetAttribute(tree, element, u"dataType", u"Invalid");
    TF_XML_Translation::AppendChild(tree, element, u"Calculation", u"1");
    TF_XML_Translation::AppendChild(tree, element, u"DisplayCalculation", {});
    TF_XML_Result* validation = TF_XML_Translation::AppendChild(tree, element, u"Validation", {});
    TF_XML_Translation::SetAttribute(tree, TF_XML_Translation::AppendChild(tree, validation, u"Range", {}), u"from",
                                     u"1");
    TF_XML_Translation::SetAttribute(tree, TF_XML_Translation::AppendChild(tree, validation, u"ValueList", {}), u"name",
                                     u"Nothing");
    DBField field(first.File().GetFieldCatalog(first.invoices.occurrence));
    // Created without a Commit: the field exists just for the read, and Abort drops it at the end.
    Must(field.Create());
    Must(field.SetName(u"Read"));
    // Reading goes on after each problem, and the missing value list, logged last, is what the
    // call returns, although eleven other entries come before it.
    const DBError error = XMLField_Read(tree, field, element, nullptr, &log);
    EXPECT_EQ(error, Error::kValueListMissing);
    EXPECT_EQ(field.GetFieldType(), DBField::FieldType::kInvalid);
    EXPECT_EQ(field.GetDataType(), DBDataType::kNone);
    EXPECT_TRUE(field.GetFieldDefinition().Has(DBField::kInRange));
    // Attributes that Validation lacks are reported one by one. The last entry has no current
    // item, hence its leading bar.
    EXPECT_EQ(log.lines,
              "fieldType|413|\"normal\" is not valid here; it takes Normal, Calculated or Summary.\n"
              "Field|11|\"Calculation\" is not valid here.\n"
              "Field|11|\"DisplayCalculation\" is not valid here.\n"
              "Validation|10|Data of \"type\" is missing.\n"
              "Validation|10|Data of \"alwaysValidateCalculation\" is missing.\n"
              "Validation|10|Data of \"valuelist\" is missing.\n"
              "Validation|10|Data of \"calculation\" is missing.\n"
              "Validation|10|Data of \"maxLength\" is missing.\n"
              "Validation|10|Data of \"message\" is missing.\n"
              "Validation|10|Data of \"messageCalc\" is missing.\n"
              "Range|10|Data of \"from\" is missing.\n"
              "|108|The value list \"Nothing\" is missing.\n");
    field.Abort();
}

TEST_F(XMLFieldTest, AFormulaThatDoesNotParseIsKeptAsAComment) {
    auto tree = MakeRefCounted<TF_XML_Results>(TF_XML_Results::kClipboardForms);
    TF_XML_Result* element = TF_XML_Translation::AppendChild(tree, nullptr, u"Field", {});
    TF_XML_Translation::SetAttribute(tree, element, u"fieldType", u"Calculated");
    TF_XML_Translation::SetAttribute(tree, element, u"dataType", u"Number");
    // Passed with its CDATA wrapper as part of the value; the reader takes that off, as the stored
    // text shows.
    TF_XML_Translation::AppendChild(tree, element, u"Calculation", u"<![CDATA[Amount +]]>");
    DBField field(first.File().GetFieldCatalog(first.invoices.occurrence));
    Must(field.Create());
    Must(field.SetName(u"Broken"));
    EXPECT_TRUE(XMLField_Read(tree, field, element, nullptr, &log));
    HBAbstractKey context;
    Text formula;
    Must(field.GetCalculationText(Selector::kFormula, context, formula));
    EXPECT_EQ(formula.GetString(), u"/*Amount +*/");
    EXPECT_NE(log.lines.find("Amount +"), std::string::npos) << log.lines;
    field.Abort();
}

// A formula that names what the file lacks is logged as a formula, naming what it lacks as it writes it: the table
// alone, which is no formula.
TEST_F(XMLFieldTest, AFormulaNamingWhatTheFileLacksIsLoggedAsAFormula) {
    auto tree = MakeRefCounted<TF_XML_Results>(TF_XML_Results::kClipboardForms);
    TF_XML_Result* element = TF_XML_Translation::AppendChild(tree, nullptr, u"Field", {});
    TF_XML_Translation::SetAttribute(tree, element, u"fieldType", u"Calculated");
    TF_XML_Translation::SetAttribute(tree, element, u"dataType", u"Number");
    TF_XML_Translation::AppendChild(tree, element, u"Calculation", u"<![CDATA[Nowhere::Amount * 2]]>");
    DBField field(first.File().GetFieldCatalog(first.invoices.occurrence));
    Must(field.Create());
    Must(field.SetName(u"Twice"));
    EXPECT_TRUE(XMLField_Read(tree, field, element, nullptr, &log));
    // The search text begins with the bar, so the check holds whatever item is current at the
    // time.
    EXPECT_NE(log.lines.find("|106|A formula names a table that is missing: Nowhere.\n"), std::string::npos)
        << log.lines;
    field.Abort();
}

TEST_F(XMLFieldTest, MergeFieldsNameTheirFieldsWithTheirOccurrences) {
    // Four symbols, two of which give a field: Customers::Name is qualified, Item is looked up
    // from the invoices occurrence, Nothing matches no field and ## is the page symbol.
    Text text(u"Dear <<Customers::Name>>, for <<Item>> and <<Nothing>> on page ##");
    TFTextSymbolScanner symbols(text);
    auto tree = MakeRefCounted<TF_XML_Results>(TF_XML_Results::kClipboardForms);
    TF_XML_Result* list = XMLMergeField(first.File(), first.invoices.occurrence, symbols, tree)
                              .GetFieldList(SetupDestinationXMLDocument(tree), true);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->name, u"FieldList");
    const std::string ids[] = {std::to_string(first.customers.name.GetFieldKey().GetSerialKeyValue()),
                               std::to_string(first.invoices.item.GetFieldKey().GetSerialKeyValue())};
    // Both entries are in the order of the text, and the unqualified Item is still written with
    // its table, Invoices. The whole document is compared, so an entry for Nothing would fail the
    // test.
    EXPECT_EQ(WriteDocument(tree), "<tfxmlsnippet type=\"TFObjectList\"><FieldList><Field table=\"Customers\" id=\"" +
                                       ids[0] + "\" name=\"Name\"></Field><Field table=\"Invoices\" id=\"" + ids[1] +
                                       "\" name=\"Item\"></Field></FieldList></tfxmlsnippet>");
}

}  // namespace
}  // namespace Zelto::Test
