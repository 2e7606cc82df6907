/*
 * These tests write fields of a source file as XML, read that XML into a second file and compare
 * the outcome with the source. The usual path runs from Copy, which returns the document as a
 * string, to Paste, which reads it into the destination's field catalog and replays what had to
 * wait. The destination needs its tables and occurrences first, so PrepareDestination comes before
 * a paste. Pasted keys gather in the shared list pasted, which a test clears when it wants to
 * count from zero. Other tests drive ObjectTransferFields directly, for its type names,
 * replacement, replay list and modify actions.
 */
#include "basekit/text/Text.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/schema/DBFieldCatalog.h"
#include "datacore/schema/DBTableAlias.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "datacore/schema/DBTableCatalog.h"
#include "datacore/schema/sources/DBBaseDirectoryCatalog.h"
#include "datacore/schema/sources/DBBaseDirectoryEntry.h"
#include "datacore/schema/valuelists/DBValueListCatalog.h"
#include "engine/xml/transfer/ObjectTransferProcessingMode.h"
#include "engine/xml/transfer/ObjectTransferTypes.h"
#include "engine/xml/transfer/catalogs/CatalogTransferFixture.h"
#include "engine/xml/transfer/catalogs/ObjectTransferFields.h"
#include "engine/xml/transfer/catalogs/ObjectTransferTables.h"

namespace Zelto::Test {
namespace {

using Selector = DBField::CalculationSelector;
using FieldType = DBField::FieldType;

// The fixture adds seven fields to the customers table, which between them use a formula, a
// constant, an entry variable, global storage, external storage, a lookup and furigana. The test
// framework builds a new fixture for each test, so a test may change the source file without
// disturbing the next one.
struct FieldTransferTest : CatalogTransferFixture {
    FieldTransferTest() {
        TFFileUser& file = File();
        // Its formula names a field that comes after it.
        greeting = AddCalculatedField(file, customers.occurrence, u"Greeting", DBDataType::kText, u"\"Hi\"");
        // Label carries the widest mix of options: a constant entry, validation, indexing, texts,
        // a tag and a display name. It is created after Greeting, and that order is what the
        // replay test relies on.
        label = AddField(file, customers.occurrence, u"Label", DBDataType::kText, [](DBField& field) {
            // The option and its value are set apart: kEnterConstant turns the constant on, and
            // the text to enter lies in the member data under KAutoValue.
            field.SetOption(DBField::kEnterConstant);
            Must(field.SetMemberData(KAutoValue, u"x"));
            // Three of these flags have data of their own, set below: the range 1 to 9, the length
            // 20 and the message text. kNotEmpty and kValidateAlways need none.
            field.SetValidationOptions(DBField::kNotEmpty | DBField::kInRange | DBField::kCustomMessage |
                                       DBField::kMaxLength | DBField::kValidateAlways);
            field.SetValidRangeValues(u"1", u"9");
            field.SetValidMaxDataLength(20);
            Must(field.SetMemberData(KMessage, u"Bad"));
            field.SetIndexingChoice(DBField::IndexChoice::kAll);
            Must(field.SetMemberData(KDescription, u"A label"));
            Must(field.SetMemberData(KAIAnnotation, u"What the customer is called"));
            field.AddTag(u"visible");
            field.SetHasDisplayNames(true);
            Must(field.SetCalculation(Selector::kDisplayName, KUnknown, Text(u"\"Shown\"")));
        });
        stamp = AddField(file, customers.occurrence, u"Stamp", DBDataType::kTimeStamp, [](DBField& field) {
            // The variable says what to enter and kEnterVariable that it is entered. The paste has
            // to bring both over.
            field.SetEntryVariable(DBField::EntryVariable::kModificationTimeStamp);
            field.SetOption(DBField::kEnterVariable);
            field.SetOption(DBField::kProhibitModification);
        });
        preference = AddField(file, customers.occurrence, u"Preference", DBDataType::kNumber,
                              [](DBField& field) { field.SetOption(DBField::kGlobal); });
        // The directory entry must exist before the field, since the field stores just the number
        // that CreateNewEntry returns here. The lambda takes it by reference and runs with the
        // value already filled in.
        uint32_t directory = 0;
        Must(File().GetBaseDirectoryCatalog().CreateNewEntry(u"Photos/", true, directory));
        photo = AddField(file, customers.occurrence, u"Photo", DBDataType::kContainer, [&](DBField& field) {
            field.SetOption(DBField::kExternalStorage);
            field.SetOption(DBField::kFewerFolders);
            field.SetBaseDirectory(directory);
        });
        lastItem = AddField(file, customers.occurrence, u"Last Item", DBDataType::kText, [&](DBField& field) {
            field.SetOption(DBField::kEnterLookup);
            // A lookup without a match enters a constant, which is the text "none" stored under
            // KLookupValue. The source field lies in the invoices table, so this field depends on
            // another table when it is pasted.
            field.SetLookupDef({DBField::LookupDef::NoMatch::kConstant, true, invoices.item, customers.occurrence});
            Must(field.SetMemberData(KLookupValue, u"none"));
        });
        reading = AddField(file, customers.occurrence, u"Reading", DBDataType::kText, [&](DBField& field) {
            field.SetOption(DBField::kEnterFurigana);
            // The furigana source is given by its field key alone, without a table, as it is a
            // field of the same table.
            field.SetYomiganaInput(FuriganaMode::kHiragana, customers.name.GetFieldKey());
        });
        // Greeting started with a formula that names no field, because Label did not exist yet.
        // Now that it does, the formula can name it, while Greeting keeps its earlier place in the
        // catalog. A paste in catalog order therefore meets the formula before the field it needs.
        DBField calculated(file, greeting);
        Must(calculated.Open());
        Must(calculated.SetCalculation(Selector::kFormula, KUnknown, Text(u"\"Hi \" & Label")));
        Must(calculated.Commit());
    }

    // A field spec names a table occurrence, while field catalogs are found by base table. This
    // follows the occurrence to its base table, and works for specs of the source file, whose
    // alias catalog it asks.
    HBAbstractKey TableOf(const DBFieldSpec& spec) const {
        return DBTableAlias(File(), spec.GetTableKey()).GetBaseTableKey();
    }
    // The same table key serves for both files in these two helpers, because the tests expect the
    // copied tables to keep their keys.
    DBFieldCatalog& SourceFields(const HBAbstractKey& table) const { return File().GetFieldCatalog(table); }
    DBFieldCatalog& PastedFields(const HBAbstractKey& table) const { return destination->GetFieldCatalog(table); }

    /// The destination gets the source's tables and occurrences, without fields.
    void PrepareDestination() {
        // Tables go first, since an occurrence refers to its base table.
        CopyTables();
        std::vector<HBAbstractKey> occurrences = File().GetTableAliasCatalog().GetMemberKeys();
        // The first occurrence is left out of the copy. Erasing at begin() needs a list that is
        // not empty, which holds here because the fixture has occurrences for customers and
        // invoices.
        occurrences.erase(occurrences.begin());
        CopyMembers(kObjectTransferType_TableOccurrences, File().GetTableAliasCatalog(),
                    destination->GetTableAliasCatalog(), occurrences, u"TableOccurrenceCatalog");
        // Tests compare this list with field keys alone, so it starts empty after the tables and
        // occurrences have been copied.
        pasted.clear();
    }

    // Source and destination transfers are made alike: a field catalog along with the table
    // catalog of the same file. Passing the catalogs of two different files would mix their keys.
    std::unique_ptr<ObjectTransferBase> MakeFieldTransfer(DBFieldCatalog& fields, DBFileUser& file) {
        return MakeTransfer(kObjectTransferType_Fields, fields, &file.GetTableCatalog());
    }
    // Fields are written in the order of the keys given, so the caller decides which field the
    // paste meets first. A mode of 0 leaves the transfer in the mode it was made with.
    std::string Copy(const HBAbstractKey& table, const std::vector<HBAbstractKey>& keys, uint32_t mode = 0) {
        const auto transfer = MakeFieldTransfer(SourceFields(table), File());
        if (mode) SetMode(*transfer, mode);
        return WriteMembers(*transfer, SourceFields(table), keys, u"FieldCatalog");
    }
    /// Reads the fields into the destination's table, then has the transfer replay what did not parse.
    std::unique_ptr<ObjectTransferBase> Paste(const HBAbstractKey& table, const std::string& document,
                                              uint32_t mode = ObjectTransferProcessingMode::kCopyPaste,
                                              bool replay = true) {
        // The order matters: the catalog is opened, the fields are read, the waiting formulas are
        // replayed, and then the catalog is committed, so that the replay writes within the same
        // open catalog. With replay set to false the commit still happens, and a caller that
        // replays later must open the catalog again.
        DBFieldCatalog& fields = PastedFields(table);
        auto transfer = MakeFieldTransfer(fields, destination.File());
        SetMode(*transfer, mode);
        // The transfer keeps a pointer to the fixture's list and adds to it, so two pastes without
        // a clear between them leave the keys of both.
        transfer->SetKeys(&pasted);
        // Open and Commit return an error that tests as true on failure, so expecting false means
        // expecting success. A failure is reported but does not stop the test.
        EXPECT_FALSE(fields.Open());
        const auto read = ReadMembers(*transfer, fields, document);
        if (replay) transfer->Replay_ProcessList();
        EXPECT_FALSE(fields.Commit());
        // The transfer is handed back so that a test can look at its replay list or clash count
        // after the paste.
        return transfer;
    }
    std::vector<HBAbstractKey> Keys(const HBAbstractKey& table) const { return SourceFields(table).GetMemberKeys(); }

    // A failed read gives "(none)", which keeps a missing calculation apart from one with empty
    // text and lets two fields without one compare as equal. The context is dropped here; a test
    // that cares about it reads the calculation itself.
    static unistring Calculation(const DBField& field, Selector selector) {
        HBAbstractKey context = KUnknown;
        Text text;
        if (field.GetCalculationText(selector, context, text)) return u"(none)";
        return text.GetString();
    }

    DBFieldSpec greeting, label, stamp, preference, photo, lastItem, reading;
};

TEST_F(FieldTransferTest, FieldsOfEveryKindTravelWithTheirOptions) {
    PrepareDestination();
    const HBAbstractKey customersTable = TableOf(customers.id);
    const HBAbstractKey invoicesTable = TableOf(invoices.total);
    // The invoices come first, so that the lookup of the customers finds its source field.
    Paste(invoicesTable, Copy(invoicesTable, Keys(invoicesTable)));
    // Equal lists mean that the fields kept their keys and arrived in the source's order.
    EXPECT_EQ(pasted, Keys(invoicesTable));
    // Without this the comparison below would also see the keys of the invoices.
    pasted.clear();
    Paste(customersTable, Copy(customersTable, Keys(customersTable)));
    EXPECT_EQ(pasted, Keys(customersTable));

    // Reopening makes the comparisons read what the destination file has stored, not what the
    // paste left in memory.
    destination.Reopen();
    for (const HBAbstractKey& table : {customersTable, invoicesTable}) {
        for (const HBAbstractKey& key : Keys(table)) {
            const DBField source(SourceFields(table), key);
            const DBField copy(PastedFields(table), key);
            // This one is an assertion because the comparisons that follow mean nothing for a
            // field that did not arrive.
            ASSERT_TRUE(copy.Exists()) << source.GetName();
            SCOPED_TRACE(source.GetName().ToUTF8());
            EXPECT_EQ(copy.GetName(), source.GetName());
            EXPECT_EQ(copy.GetFieldDefinition(), source.GetFieldDefinition());
            EXPECT_EQ(copy.GetMemberText(KDescription), source.GetMemberText(KDescription));
            EXPECT_EQ(copy.GetTagListString(), source.GetTagListString());
            EXPECT_EQ(copy.GetUUID(false), source.GetUUID(true));
            // Most fields lack some of these calculations. Calculation then gives "(none)" for
            // both sides, so one that appears or vanishes in the copy still shows as a difference.
            for (const Selector selector : {Selector::kFormula, Selector::kValidation, Selector::kValidationMessage,
                                            Selector::kStorageLocation, Selector::kDisplayName}) {
                EXPECT_EQ(Calculation(copy, selector), Calculation(source, selector)) << int(selector);
            }
            for (const HBAbstractKey& data :
                 {KAutoValue, KLookupValue, KMessage, KMinValue, KMaxValue, KAIAnnotation}) {
                EXPECT_EQ(copy.GetMemberText(data), source.GetMemberText(data));
            }
            // The summarized field comes back in its own table, which the source leaves unnamed.
            DBField::SummaryDef summary = source.GetSummaryDef();
            // Just the expected value is adjusted, and only for a field that summarizes something.
            // For Total, an unknown table becomes the table being looped over, while a field
            // without an operation keeps its unknown table on both sides.
            if (summary.operation != DBField::SummaryDef::Operation::kNone && summary.field.GetTableKey() == KUnknown)
                summary.field = DBFieldSpec(table, summary.field.GetFieldKey());
            EXPECT_EQ(copy.GetSummaryDef(), summary);
            EXPECT_EQ(copy.GetLookupDef(), source.GetLookupDef());
            EXPECT_EQ(copy.GetYomiganaInput(), source.GetYomiganaInput());
            EXPECT_EQ(copy.HasDisplayNames(), source.HasDisplayNames());
        }
    }
    const DBField pastedPhoto(PastedFields(customersTable), photo.GetFieldKey());
    // The field holds a number that has meaning in its own file only, so it is looked up in the
    // destination's directory catalog and checked by name.
    const DBBaseDirectoryEntry directory(destination->GetBaseDirectoryCatalog(),
                                         HBInt32Key(pastedPhoto.GetBaseDirectory()));
    EXPECT_EQ(directory.GetName(), u"Photos/");
    // The destination lacked the directory: the entry made for the field is relative as the source's.
    EXPECT_TRUE(directory.GetRelative());
}

TEST_F(FieldTransferTest, AFormulaNamingALaterFieldIsSetAgainByTheReplay) {
    PrepareDestination();
    const HBAbstractKey table = TableOf(customers.id);
    // Greeting is written ahead of Label on purpose, so that Label is still unknown when the
    // formula is read.
    const std::string document = Copy(table, {greeting.GetFieldKey(), label.GetFieldKey()});
    const auto transfer = Paste(table, document, ObjectTransferProcessingMode::kCopyPaste, false);
    const auto& fields = static_cast<ObjectTransferFields&>(*transfer);
    // One entry is expected because Label has no calculation that names another field. The size is
    // asserted since front() on an empty list is undefined.
    ASSERT_EQ(fields.GetReplayList().size(), 1u);
    EXPECT_EQ(fields.GetReplayList().front().kind, ObjectTransferFields::kReplayFormula);
    // Until the replay, the field keeps the formula as a comment around its text. The text is thus
    // not lost, though it does not yet refer to Label.
    EXPECT_EQ(Calculation(DBField(PastedFields(table), greeting.GetFieldKey()), Selector::kFormula),
              u"/* \"Hi \" & Label */");

    // Paste has already committed the catalog, so it is opened once more for the replay to write
    // to, and committed afterwards.
    Must(PastedFields(table).Open());
    transfer->Replay_ProcessList();
    Must(PastedFields(table).Commit());
    EXPECT_TRUE(fields.GetReplayList().empty());
    const DBField replayed(PastedFields(table), greeting.GetFieldKey());
    EXPECT_EQ(Calculation(replayed, Selector::kFormula), u"\"Hi \" & Label");
    // Its context is the table's first occurrence, as that of a field made in the file.
    HBAbstractKey context = KUnknown;
    Text text;
    Must(replayed.GetCalculationText(Selector::kFormula, context, text));
    EXPECT_EQ(context, destination->GetTableAliasCatalog().GetFirstTableAliasKey(table));
}

TEST_F(FieldTransferTest, AFormulaWithItsTableAsContextIsWrittenWithTheTablesFirstOccurrence) {
    // As files kept a formula that a document had added to a table by the table's name.
    const HBAbstractKey table = TableOf(customers.id);
    // The formula is stored again with the base table's key as its context, where an occurrence's
    // key would normally stand. Its text is unchanged, so the context alone decides what the
    // written reference looks like.
    DBField field(SourceFields(table), greeting.GetFieldKey());
    Must(field.Open());
    Must(field.SetCalculation(Selector::kFormula, table, Text(u"\"Hi \" & Label")));
    Must(field.Commit());
    const std::string document = Copy(table, {greeting.GetFieldKey()});
    const std::string occurrence = DBTableAlias(File(), customers.occurrence).GetName().ToUTF8();
    EXPECT_NE(
        document.find("<Calculation><TableOccurrenceReference id=\"" +
                      std::to_string(customers.occurrence.GetSerialKeyValue()) + "\" name=\"" + occurrence + "\""),
        std::string::npos)
        << document;
    // The search covers the whole document, so neither the context nor the reference to Label may
    // come out as a missing table.
    EXPECT_EQ(document.find("Table Missing"), std::string::npos);
}

TEST_F(FieldTransferTest, AFieldIsWrittenAsItsElement) {
    const HBAbstractKey table = TableOf(customers.id);
    // UUIDS marks the place of the identity element, so that both expected documents come from one
    // string. It is swapped for an empty UUID element in one and cut out in the other; the 5 in
    // both calls is its length.
    const std::string city =
        "<Field id=\"3\" name=\"City\" fieldtype=\"Normal\" datatype=\"Text\" comment=\"\">UUIDS"
        "<AutoEnter type=\"\" prohibitModification=\"False\"></AutoEnter>"
        "<Validation type=\"OnlyDuringDataEntry\" allowOverride=\"True\" notEmpty=\"False\" unique=\"False\" "
        "existing=\"False\"></Validation>"
        "<Storage autoIndex=\"True\" index=\"None\" global=\"False\" maxRepetitions=\"1\">"
        "<LanguageReference name=\"English\" id=\"21\"></LanguageReference></Storage>"
        "<Annotation></Annotation><DisplayNames enable=\"False\"></DisplayNames></Field>";
    const auto document = [&](const std::string& field) {
        return "<TFObjectTransfer version=\"2.3.0.0\"><FieldCatalog>" + field + "</FieldCatalog></TFObjectTransfer>";
    };
    std::string withUUID = city;
    withUUID.replace(withUUID.find("UUIDS"), 5, "<UUID/>");
    EXPECT_EQ(WithoutUUIDs(Copy(table, {customers.city.GetFieldKey()})), document(withUUID));
    // Default-fields documents carry no identity.
    std::string bare = city;
    bare.erase(bare.find("UUIDS"), 5);
    // The document is compared here without passing through WithoutUUIDs, so an identity that was
    // written after all would make the test fail.
    EXPECT_EQ(Copy(table, {customers.city.GetFieldKey()}, ObjectTransferProcessingMode::kDefaultFields),
              document(bare));

    // A calculated field has its formula and no validation; a summary neither storage nor validation.
    const std::string calculated = Copy(table, {greeting.GetFieldKey()});
    EXPECT_NE(calculated.find("<Calculation>"), std::string::npos);
    EXPECT_EQ(calculated.find("<Validation"), std::string::npos);
    // The calculated field still has an AutoEnter element, but with alwaysEvaluate as its first
    // attribute in place of the type that City has.
    EXPECT_NE(calculated.find("<AutoEnter alwaysEvaluate=\"False\">"), std::string::npos) << calculated;
    const std::string summary = Copy(TableOf(invoices.total), {invoices.total.GetFieldKey()});
    EXPECT_NE(summary.find("<SummaryInfo restartEachGroup=\"False\" summarizeRepetition=\"Together\" "
                           "operation=\"Total\"><SummaryField><FieldReference id=\""),
              std::string::npos)
        << summary;
    EXPECT_EQ(summary.find("<Storage"), std::string::npos);
    EXPECT_EQ(summary.find("<Validation"), std::string::npos);

    // Only a field catalog or an object list takes fields.
    const auto transfer = MakeFieldTransfer(SourceFields(table), File());
    // One transfer is used for both parent names, which shows that the name alone decides.
    // OBJECTLIST in capitals is accepted, so case does not count, while Fields gives a document
    // without a field.
    EXPECT_NE(
        WriteMembers(*transfer, SourceFields(table), {customers.city.GetFieldKey()}, u"OBJECTLIST").find("<Field "),
        std::string::npos);
    EXPECT_EQ(WriteMembers(*transfer, SourceFields(table), {customers.city.GetFieldKey()}, u"Fields").find("<Field "),
              std::string::npos);
}

TEST_F(FieldTransferTest, TypeNamesReadAndWriteByTheirTables) {
    // The factory makes the field transfer for its own code, which the transfer then gives itself.
    EXPECT_EQ(MakeFieldTransfer(SourceFields(TableOf(customers.id)), File())->GetType(), kObjectTransferType_FieldsOwn);
    EXPECT_EQ(ObjectTransferFields::GetFieldTypeString(FieldType::kCalculated), u"Calculated");
    // The number 4 stands for no field type, and the answer is an empty string, not an error. A
    // data type without a name, such as kJSON below, is answered in the same way.
    EXPECT_EQ(ObjectTransferFields::GetFieldTypeString(static_cast<FieldType>(4)), u"");
    EXPECT_EQ(ObjectTransferFields::GetDataTypeString(DBDataType::kContainer), u"Binary");
    EXPECT_EQ(ObjectTransferFields::GetDataTypeString(DBDataType::kJSON), u"");
    // Reading ignores case. An unknown or empty field type becomes kNormal, whereas Invalid is a
    // name of its own and gives kInvalid.
    EXPECT_EQ(ObjectTransferFields::GetFieldType(u"SUMMARY"), FieldType::kSummary);
    EXPECT_EQ(ObjectTransferFields::GetFieldType(u"Invalid"), FieldType::kInvalid);
    EXPECT_EQ(ObjectTransferFields::GetFieldType(u"Sum"), FieldType::kNormal);
    EXPECT_EQ(ObjectTransferFields::GetFieldType(u""), FieldType::kNormal);
    EXPECT_EQ(ObjectTransferFields::GetDataType(u"boolean"), DBDataType::kBoolean);
    // Data types fall back differently from field types: an unknown name gives kNone, not an
    // ordinary type.
    EXPECT_EQ(ObjectTransferFields::GetDataType(u"Picture"), DBDataType::kNone);
}

TEST_F(FieldTransferTest, OptionElementsReadAsTheirRulesSay) {
    PrepareDestination();
    const HBAbstractKey table = TableOf(customers.id);
    // A case holds the XML placed inside a bare Field element and a check that runs on the field
    // after the paste. The name appears in the trace of a failure.
    struct Case {
        const char* name;
        std::string children;
        std::function<void(const DBField&)> check;
    };
    const std::vector<Case> cases{
        {"Serial on commit",
         "<AutoEnter type=\"SerialNumber\"><SerialNumber generate=\"OnCommit\" increment=\"5\" "
         "nextvalue=\"100\"/></AutoEnter>",
         [](const DBField& field) {
             // Generating on commit sets both serial flags, while the next case, which names no
             // moment, must set kEnterSerial alone.
             EXPECT_TRUE(field.GetFieldDefinition().Has(DBField::kSerialOnCommit));
             EXPECT_TRUE(field.GetFieldDefinition().Has(DBField::kEnterSerial));
             EXPECT_EQ(field.GetFieldDefinition().serialIncrement, 5);
             EXPECT_EQ(field.GetNextSerialValue(), u"100");
         }},
        {"Serial on creation", "<AutoEnter type=\"SerialNumber\"><SerialNumber/></AutoEnter>",
         [](const DBField& field) {
             // The mask picks out the serial flags, so other options of the field cannot affect
             // the result.
             EXPECT_EQ(field.GetOptions() & DBField::kAnySerial, uint32_t{DBField::kEnterSerial});
         }},
        {"Calculation switched off",
         "<AutoEnter><Calculated enable=\"False\"><Calculation><Text>1+1</Text>"
         "</Calculation></Calculated></AutoEnter>",
         [](const DBField& field) {
             // Switching the calculation off clears the option but keeps its text, so the formula
             // is still there if the option is turned on again.
             EXPECT_FALSE(field.GetFieldDefinition().Has(DBField::kEnterCalculation));
             EXPECT_EQ(Calculation(field, Selector::kAutoEnter), u"1+1");
         }},
        {"Index all in lower case", "<Storage index=\"all\"/>",
         [](const DBField& field) { EXPECT_EQ(field.GetIndexingChoice(), DBField::IndexChoice::kAll); }},
        {"Index of no name", "<Storage index=\"Some\"/>",
         [](const DBField& field) { EXPECT_EQ(field.GetIndexingChoice(), DBField::IndexChoice::kNone); }},
        {"Global", "<Storage global=\"TRUE\" maxRepetitions=\"3\"/>",
         [](const DBField& field) {
             EXPECT_TRUE(field.IsGlobal());
             EXPECT_EQ(field.GetMaxRepetitions(), 3);
         }},
        {"Strict and value list",
         "<Validation allowOverride=\"False\" type=\"always\"><Strict>FourDigitYear</Strict>"
         "<ValueListReference id=\"99\" name=\"Nowhere\"/></Validation>",
         [](const DBField& field) {
             // The whole set is compared, so nothing beyond the three rules may be set. The value
             // list named in the element does not exist in the destination, and kInValueList
             // accordingly stays off. The lower case "always" is read as well.
             const uint32_t rules = field.GetValidationOptions();
             EXPECT_EQ(rules,
                       uint32_t{DBField::kNoOverride | DBField::kValidateAlways | DBField::kStrictFourDigitYear});
         }},
        {"Message calculation",
         "<Validation><MessageCalc><Calculation><Text>\"No\"</Text></Calculation>"
         "</MessageCalc></Validation>",
         [](const DBField& field) {
             // No attribute asks for a message here: the presence of MessageCalc sets both flags.
             EXPECT_EQ(field.GetValidationOptions(), uint32_t{DBField::kCustomMessage | DBField::kCalculatedMessage});
             EXPECT_EQ(Calculation(field, Selector::kValidationMessage), u"\"No\"");
         }},
        {"Annotation without text", "<Annotation/>",
         [](const DBField& field) { EXPECT_EQ(field.GetMemberText(KAIAnnotation), u""); }},
    };
    // The counter is raised before use, so the nine cases take the ids 201 to 209 and the three
    // summaries 210 to 212. All go into the same table, where a repeated id would be refused and
    // leave the pasted list empty.
    uint64_t id = 200;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // The list is emptied for each case, so its one entry is the field just pasted.
        pasted.clear();
        const std::string number = std::to_string(++id);
        Paste(table, "<R><FieldCatalog><Field id=\"" + number + "\" name=\"F" + number + "\">" + test.children +
                         "</Field></FieldCatalog></R>");
        ASSERT_EQ(pasted.size(), 1u);
        test.check(DBField(PastedFields(table), pasted.front()));
    }

    // Summary operations go by name, with the flag of the variant; an empty name is a total.
    const std::vector<std::pair<std::string, DBField::SummaryDef::Operation>> operations{
        {"RunningCount", DBField::SummaryDef::Operation::kCount},
        {"", DBField::SummaryDef::Operation::kTotal},
        {"list", DBField::SummaryDef::Operation::kList}};
    // RunningCount splits into the operation kCount and the flag kRunning. The other two names
    // must come back without that flag.
    for (const auto& [operation, expected] : operations) {
        pasted.clear();
        const std::string number = std::to_string(++id);
        Paste(table, "<R><FieldCatalog><Field id=\"" + number + "\" name=\"S" + number +
                         "\" fieldtype=\"Summary\" datatype=\"Number\"><SummaryInfo operation=\"" + operation +
                         "\"/></Field></FieldCatalog></R>");
        ASSERT_EQ(pasted.size(), 1u);
        const DBField::SummaryDef summary = DBField(PastedFields(table), pasted.front()).GetSummaryDef();
        EXPECT_EQ(summary.operation, expected) << operation;
        EXPECT_EQ(summary.Has(DBField::SummaryDef::kRunning), operation == "RunningCount");
    }
    EXPECT_EQ(ObjectTransferFields::GetSummaryOperationString({static_cast<DBField::SummaryDef::Operation>(8)}), u"");
    // The variant flag changes the name of the operation: an average with kVariant is written as
    // one word, WeightedAverage. The number 8 above has no name and gives an empty string.
    EXPECT_EQ(ObjectTransferFields::GetSummaryOperationString(
                  {DBField::SummaryDef::Operation::kAverage, DBField::SummaryDef::kVariant}),
              u"WeightedAverage");
}

TEST_F(FieldTransferTest, TakenIdsAreRefusedAndTakenNamesMadeUnique) {
    PrepareDestination();
    const HBAbstractKey table = TableOf(customers.id);
    const std::string document = Copy(table, {customers.name.GetFieldKey()});
    // The first paste takes the id in the destination, so that the second paste of the same
    // document finds it in use.
    Paste(table, document);
    const auto clash = Paste(table, document);
    EXPECT_EQ(clash->GetClashCount(), 1u);
    ASSERT_EQ(logger->entries.size(), 1u);
    EXPECT_EQ(logger->entries.front().message, (ResourceId{165, 3}));
    // The log names the refused field by its quoted name and UUID. The UUID can be taken from the
    // source field, as the document was written from it.
    EXPECT_EQ(logger->entries.front().parameters.at(0),
              u"\"Name\" (UUID " + DBField(SourceFields(table), customers.name.GetFieldKey()).GetUUID().ConvertToHex() +
                  u')');
    // The refused field added no key, so the entry here is that of the first paste. The list is
    // not cleared afterwards, and the add-on's field becomes entry 1.
    ASSERT_EQ(pasted.size(), 1u);

    // In an add-on install the same element makes a new field, whose name is made free.
    Paste(table, document, ObjectTransferProcessingMode::kAddonInstall);
    ASSERT_EQ(pasted.size(), 2u);
    EXPECT_NE(pasted[1], customers.name.GetFieldKey());
    const unistring name = PastedFields(table).GetMemberName(pasted[1]);
    EXPECT_NE(name, u"Name");
    EXPECT_TRUE(name.starts_with(u"Name")) << name.ToUTF8();
}

TEST_F(FieldTransferTest, AFieldReferenceChangesOnlyTheOptionsOfTheFieldItNames) {
    PrepareDestination();
    const HBAbstractKey table = TableOf(customers.id);
    // The field must exist in the destination first, for the reference below to find it by id 3.
    Paste(table, Copy(table, {customers.city.GetFieldKey()}));
    pasted.clear();
    const std::string document =
        "<R><ObjectList><Field><FieldReference id=\"3\" name=\"City\" fieldtype=\"Summary\" "
        "comment=\"changed\"><BaseTableReference id=\"" +
        std::to_string(table.GetSerialKeyValue()) +
        "\" name=\"Customers\"/>"
        "<AutoEnter type=\"CreationName\" prohibitModification=\"True\"/><Validation notEmpty=\"True\"/>"
        "</FieldReference></Field></ObjectList></R>";
    DBFieldCatalog& fields = PastedFields(table);
    const auto transfer = MakeFieldTransfer(fields, destination.File());
    transfer->SetKeys(&pasted);
    const auto tree = Parse(document);
    // The steps go down from the root R through ObjectList and Field to FieldReference, the
    // element that is handed to the reader.
    TF_XML_Result* reference =
        tree->GetFirstChild(tree->GetFirstChild(tree->GetFirstChild(tree->GetNextPeer(nullptr))));
    // The member is made without a key, so the field to change comes from the reference. Its key
    // must then turn up in the pasted list.
    fields.MakeMember(KUnknown)->CallDeserializeFromXML(*tree, reference, transfer.get());
    ASSERT_EQ(pasted, std::vector<HBAbstractKey>{customers.city.GetFieldKey()});
    const DBField city(fields, customers.city.GetFieldKey());
    // The reference also gives a type, a comment and a validation rule, and these must leave the
    // field as it was pasted. Of its content, the entry options alone take effect.
    EXPECT_EQ(city.GetName(), u"City");
    EXPECT_EQ(city.GetFieldType(), FieldType::kNormal);
    EXPECT_EQ(city.GetMemberText(KDescription), u"");
    // A single type attribute sets two things: the option to enter a variable and which variable
    // it is.
    EXPECT_TRUE(city.GetFieldDefinition().Has(DBField::kEnterVariable));
    EXPECT_EQ(city.GetFieldDefinition().entryVariable, DBField::EntryVariable::kCreationName);
    EXPECT_TRUE(city.GetFieldDefinition().Has(DBField::kProhibitModification));
    EXPECT_EQ(city.GetValidationOptions(), 0u);
}

TEST_F(FieldTransferTest, ReplaceRewritesTheFieldOfKeyB) {
    const HBAbstractKey table = TableOf(customers.id);
    const std::string document = Copy(table, {label.GetFieldKey()});
    // This transfer is built directly and not by the factory, so it gets its catalogs by hand.
    // They are the source file's own, since the replacement happens there.
    ObjectTransferFields replacer;
    replacer.SetCatalogs(&SourceFields(table), &File().GetTableCatalog());
    auto parsed = FirstMember(document);
    // Before any replacement keys are set the call fails with -1. It fails likewise with key B
    // alone, so both keys are needed.
    EXPECT_EQ(replacer.Replace(*parsed.tree, parsed.element).GetNumber(), -1);
    const HBAbstractKey city = customers.city.GetFieldKey();
    replacer.SetReplacementMode(nullptr, &city);
    EXPECT_EQ(replacer.Replace(*parsed.tree, parsed.element).GetNumber(), -1);  // without key A

    replacer.SetReplacementMode(&city, &city);
    // The element comes from Label, which stays in the same catalog, so it gets a name that is
    // free there before it is written over City.
    parsed.tree->SetAttribute(u"name", u"Town", parsed.element);
    EXPECT_TRUE(replacer.Replace(*parsed.tree, parsed.element).IsOK());
    const DBField replaced(SourceFields(table), city);
    EXPECT_EQ(replaced.GetName(), u"Town");
    EXPECT_EQ(replaced.GetMemberText(KDescription), u"A label");
    EXPECT_TRUE(replaced.GetFieldDefinition().Has(DBField::kEnterConstant));
    // Replace must leave the catalog closed again, as nobody here commits it.
    EXPECT_FALSE(SourceFields(table).IsOpen());
}

TEST_F(FieldTransferTest, TheReplayListKeepsOnlyCompleteContexts) {
    ObjectTransferFields fields;
    const HBAbstractKey tableA(130);
    const HBAbstractKey tableB(131);
    fields.Replay_NoteContext(tableA, HBAbstractKey(5), ObjectTransferFields::kReplayAutoEnter);
    // KNull and kReplayNone leave the noted parts as they are: the entry made below still has
    // field 5 and the kind from the call before.
    fields.Replay_NoteContext(tableA, KNull, ObjectTransferFields::kReplayNone);
    fields.Replay_NoteStringData(u"a");
    fields.Replay_FinalizeContext();
    ASSERT_EQ(fields.GetReplayList().size(), 1u);
    EXPECT_EQ(fields.GetReplayList()[0].fieldKey, HBAbstractKey(5));
    EXPECT_EQ(fields.GetReplayList()[0].kind, ObjectTransferFields::kReplayAutoEnter);

    // The kind went with the last entry, and another table drops the field.
    fields.Replay_NoteStringData(u"b");
    // No entry comes of this text, since table and field are still known but the kind is not.
    fields.Replay_FinalizeContext();
    fields.Replay_NoteContext(KNull, KNull, ObjectTransferFields::kReplayValidation);
    // The kind is noted again, but the change from table A to table B drops field 5. The text "c"
    // therefore lacks a field and makes no entry.
    fields.Replay_NoteContext(tableB, KNull, ObjectTransferFields::kReplayNone);
    fields.Replay_NoteStringData(u"c");
    fields.Replay_FinalizeContext();
    fields.Replay_NoteContext(KNull, HBAbstractKey(6), ObjectTransferFields::kReplayFormula);
    // Now table, field and kind are there but no text has been noted since the last call, so this
    // makes no entry either. The list still holds the first one alone.
    fields.Replay_FinalizeContext();
    EXPECT_EQ(fields.GetReplayList().size(), 1u);

    // Without a catalog, processing only empties the list.
    fields.Replay_ProcessList();
    EXPECT_TRUE(fields.GetReplayList().empty());
}

TEST_F(FieldTransferTest, ModifyActionsListFieldsByTheirTables) {
    const HBAbstractKey table = TableOf(customers.id);
    ObjectTransferFields transfer;
    transfer.SetCatalogs(&SourceFields(table), &File().GetTableCatalog());
    auto tree = MakeRefCounted<TF_XML_Results>();
    TF_XML_Result* root = tree->AddPeer(u"TFTemplate", {});
    // The root has no Structure element yet, so there is no place for the action and the call
    // returns false. Once the element is added, the same call succeeds.
    EXPECT_FALSE(transfer.XMLSerialize_ModifyAction(*tree, DBField(File(), customers.name)));
    tree->AddChild(u"Structure", {}, root);
    EXPECT_TRUE(transfer.XMLSerialize_ModifyAction(*tree, DBField(File(), customers.name)));
    EXPECT_TRUE(transfer.XMLSerialize_ModifyAction(*tree, DBField(File(), customers.city)));
    const std::string document = Render(tree);
    // A new catalog element carries no occurrence reference to match, so each field gets one of its own.
    EXPECT_NE(document.find("<FieldsForTables membercount=\"2\"><FieldCatalog><BaseTableReference id=\"" +
                            std::to_string(table.GetSerialKeyValue()) + "\""),
              std::string::npos)
        << document;
    // City has an object list with a count of 1, although Name belongs to the same table: the two
    // were not put together.
    EXPECT_NE(document.find("</BaseTableReference><ObjectList membercount=\"1\"><Field><FieldReference id=\"3\" "
                            "name=\"City\""),
              std::string::npos)
        << document;

    // A catalog element named by its occurrence takes the field, first in its list.
    TF_XML_Result* fieldsForTables = tree->GetNextChildByName(
        u"FieldsForTables", tree->GetNextChildByName(u"ModifyAction", tree->GetNextChildByName(u"Structure", root)));
    ASSERT_TRUE(fieldsForTables);
    // A catalog element is built by hand with an occurrence reference that the next call can
    // match. It has no object list yet, so the call must make one.
    TF_XML_Result* byOccurrence = tree->AddChild(u"FieldCatalog", {}, fieldsForTables);
    TF_XML_Result* occurrence = tree->AddChild(u"TableOccurrenceReference", {}, byOccurrence);
    tree->SetAttribute(u"name", u"TableOccurrence.Customers", occurrence);
    EXPECT_TRUE(transfer.XMLSerialize_ModifyAction(*tree, DBField(File(), customers.id)));
    // The count of 3 is that of the catalog elements: the two made earlier and the one added by
    // hand. In the rendered text the latest child comes first, which puts this catalog ahead of
    // the others and its new list ahead of the occurrence reference.
    EXPECT_NE(Render(tree).find("<FieldsForTables membercount=\"3\"><FieldCatalog><ObjectList membercount=\"1\">"
                                "<Field><FieldReference id=\"1\" name=\"ID\""),
              std::string::npos)
        << Render(tree);
    EXPECT_FALSE(ObjectTransferFields::XMLSerialize_ModifyAction_SetMemberCount(*tree, nullptr, nullptr));
}

TEST_F(FieldTransferTest, AValidationValueListReachesThePastedList) {
    const HBAbstractKey table = TableOf(customers.id);
    const HBAbstractKey cities = AddValueList(File(), u"Cities", u"Paris\rRome");
    DBField city(File(), customers.city);
    Must(city.Open());
    city.SetValidValueListKey(cities);
    city.SetValidationOptions(DBField::kInValueList);
    Must(city.Commit());
    // The document is taken before the destination is prepared, which is possible because it is a
    // plain string that needs neither file afterwards.
    const std::string document = Copy(table, {customers.city.GetFieldKey()});

    PrepareDestination();
    // This list is added first so that Cities gets a different key in the destination. With equal
    // keys, a reference copied unchanged would pass the test too, which is why the next assertion
    // checks that they differ.
    AddValueList(destination.File(), u"Other", u"x");
    // As a paste of the list leaves it: under a key of its own, with the copied list's UUID as its source.
    const HBAbstractKey pastedCities = AddValueList(destination.File(), u"Cities", u"Paris");
    ASSERT_NE(pastedCities, cities);
    DBCatalogMember list(destination->GetValueListCatalog(), pastedCities);
    list.SetUUID(DBCatalogMember(File().GetValueListCatalog(), cities).GetUUID(), false);
    Paste(table, document);
    destination.Reopen();
    const DBField copy(PastedFields(table), customers.city.GetFieldKey());
    // The field must point to the key the list has in the destination, not to the one written from
    // the source. As the list was found, the option kInValueList stays on, unlike in the case
    // above where no list matched.
    EXPECT_EQ(copy.GetValidValueListKey(), pastedCities);
    EXPECT_EQ(copy.GetValidationOptions(), uint32_t{DBField::kInValueList});
}

}  // namespace
}  // namespace Zelto::Test
