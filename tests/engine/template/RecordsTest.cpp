// Records written into a template document and read back, on real files.

#include <map>
#include <regex>

#include "basekit/number/FixPt.h"
#include "basekit/text/Text.h"
#include "basekit/thread/Task.h"
#include "basekit/thread/TaskHandler.h"
#include "basekit/thread/Thread.h"
#include "basekit/time/DateTime.h"
#include "datacore/calc/DBData.h"
#include "datacore/catalog/DBSchema.h"
#include "datacore/library/DBBinaryData.h"
#include "datacore/records/sets/DBRecordSet.h"
#include "datacore/schema/DBField.h"
#include "datacore/schema/DBTableCatalog.h"
#include "engine/foundation/xml/TF_XML_Losses.h"
#include "engine/template/DataTransferRecords.h"
#include "engine/template/TemplateFixture.h"
#include "engine/xml/transfer/ObjectTransferProcessingMode.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"
#include "support/datacore/RecordBuilder.h"
#include "support/datacore/SchemaBuilder.h"
#include "support/datacore/TempDatabase.h"

namespace Zelto::Test {
namespace {

// Gives the record tests a table with one field of each kind they need, and the steps for a round
// trip. Records go from the file into "Records" elements below an "AddAction" and are read back
// into the same file. Reading adds records and replaces none, so a column then holds the original
// values followed by the copies in the same order. Most checks compare these two parts, and they
// read from the reopened file so that they see what was stored.
struct RecordsTest : TemplateFixture {
    RecordsTest() {
        table = AddTable(File(), u"Everything");
        text = AddField(File(), table, u"Text");
        number = AddField(File(), table, u"Number", DBDataType::kNumber);
        date = AddField(File(), table, u"Date", DBDataType::kDate);
        time = AddField(File(), table, u"Time", DBDataType::kTime);
        stamp = AddField(File(), table, u"Stamp", DBDataType::kTimeStamp);
        // Three repetitions let the tests fill some and leave others empty.
        repeating = AddField(File(), table, u"Repeating", DBDataType::kText,
                             [](DBField& field) { field.SetMaxRepetitions(3); });
        // The value of this field comes from Number, so a stored "Doubled" in a document can be
        // told apart from a calculated one.
        doubled = AddCalculatedField(File(), table, u"Doubled", DBDataType::kNumber, u"Number * 2");
        picture = AddField(File(), table, u"Picture", DBDataType::kContainer);
    }

    /// Puts a picture of these bytes into the first record of the table.
    void PutPicture(const std::string& bytes) {
        // The value is built before the transaction starts, and nothing is kept unless the commit
        // succeeds. A failed ASSERT leaves only this helper; the test that called it runs on.
        DBBinaryData binary;
        ASSERT_FALSE(binary.InsertStream(QuadChar::kType_PNG, BlobProxy(bytes)));
        DBData value;
        value.SetBinaryData(binary);
        DBRecordCursor cursor(File(), table);
        // A new cursor does not stand on a record yet; the first GetNext moves it to the first
        // one.
        ASSERT_TRUE(cursor.GetNext());
        DBTransaction transaction;
        ASSERT_FALSE(cursor.PutData(transaction, value, picture));
        ASSERT_FALSE(transaction.Commit());
    }
    /// The picture bytes of each record.
    std::vector<std::string> Pictures() {
        std::vector<std::string> pictures;
        for (DBRecordCursor cursor(Reopen(), table); cursor.GetNext();) {
            DBData value;
            (void)cursor.GetData(value, picture);
            // A record without a picture adds an empty string, so positions in the result match
            // the records.
            const BlobProxy bytes =
                value.HasBinaryData() ? value.GetBinaryData().GetData(QuadChar::kType_PNG) : BlobProxy();
            // The length is passed along, so a zero byte inside a picture would not cut it short.
            pictures.emplace_back(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        }
        return pictures;
    }

    /// A "Data" section with its "AddAction", under a root of the document.
    TF_XML_Result* AddAction(Document& document) {
        // The version goes on the root, and "AddAction" is returned because the "Records" elements
        // become its children.
        TF_XML_Result* root = document->AddPeer(u"TFSaveAsXML", u"");
        document->SetAttribute(kXMLEngine_version_Attribute, u"2.2.2.0", root);
        TF_XML_Result* data = document->AddChild(kXMLEngine_Data_Tag, u"", root);
        return document->AddChild(u"AddAction", u"", data);
    }

    /// Writes the records of the file and reads every "Records" element back into it.
    std::string RoundTrip() {
        Document document = MakeRefCounted<TF_XML_Results>();
        TF_XML_Result* action = AddAction(document);
        director.CreateRecordsXML(&File(), document, action);
        const std::string written = Render(document);
        EXPECT_TRUE(IsWellFormed(written, "records.xml")) << written;
        // One schema serves all the elements of the document.
        DBSchema schema(File());
        // There is one "Records" element for each table that has records, so the loop goes through
        // all siblings. Each reading must return 0.
        for (TF_XML_Result* records = document->GetFirstChild(action); records; records = records->next)
            EXPECT_EQ(director.ProcessRecordsXML(&File(), schema, document, records), 0u);
        return written;
    }

    Texts Column(const DBFieldSpec& field) { return GetColumn(Reopen(), field); }

    HBAbstractKey table;
    DBFieldSpec text, number, date, time, stamp, repeating, doubled, picture;
};

TEST_F(RecordsTest, EveryFieldTypeComesBackAfterReopening) {
    AddRecord(File(), {{text, "Grüße, 東京 and Ελλάδα"},
                       {number, "-1234.5678"},
                       {date, "3/14/2024"},
                       {time, "13:05:09"},
                       {stamp, "1/31/2020 23:59:58"},
                       {repeating.WithRepetition(1), "first"},
                       {repeating.WithRepetition(3), "third"}});
    // Leaves the date, the time, the stamp and two of the repetitions empty, so that empty values
    // make the trip as well. The bare carriage return checks that a line break inside a value
    // stays what it was.
    AddRecord(File(), {{text, "line one\rline two"}, {number, "0.001"}, {repeating.WithRepetition(2), "second"}});
    // The signature is eight bytes long and the length is given outright; the 300 bytes after it
    // make the picture longer than a mere header.
    const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(300, '\x07');
    PutPicture(png);
    const std::string written = RoundTrip();
    EXPECT_NE(written.find("datatype=\"Timestamp\""), std::string::npos) << written;
    EXPECT_NE(written.find("type=\"Calculated\""), std::string::npos) << written;

    for (const DBFieldSpec& field : {text, number, date, time, stamp, repeating.WithRepetition(1),
                                     repeating.WithRepetition(2), repeating.WithRepetition(3), doubled}) {
        const Texts values = Column(field);
        // Two records were written and two were added, so index 2 is the copy of index 0, and
        // index 3 that of index 1.
        ASSERT_EQ(values.size(), 4u);
        EXPECT_EQ(values[2], values[0]) << values[0];
        EXPECT_EQ(values[3], values[1]) << values[1];
    }
    // Twice -1234.5678, calculated anew for the copied record.
    EXPECT_EQ(Column(doubled)[2], "-2469.1356");
    EXPECT_EQ(Pictures(), (std::vector<std::string>{png, "", png, ""}));
}

TEST_F(RecordsTest, ANumberKeepsTheTextThatItsRecordHolds) {
    // The zero at the end has no numeric meaning, so it survives only if the typed text is carried
    // and not the number.
    AddRecord(File(), {{text, "as typed"}, {number, "120.10"}});
    AddRecord(File(), {{text, "with a unit"}, {number, "12 kg"}});
    AddRecord(File(), {{text, "none"}});
    AddRecord(File(), {{text, "held as a number"}});
    {
        // Starting at the end and stepping back once lands on the record added last.
        DBRecordCursor cursor(File(), table, KEnd);
        ASSERT_TRUE(cursor.GetPrev());
        DBTransaction transaction;
        // 12010 scaled by -2 is 120.10, but a value set as a number has no typed text, so it reads
        // back as "120.1".
        DBData value = DBData::FromNumber(FixPt::FromScaled(12010, -2));
        ASSERT_FALSE(cursor.PutData(transaction, value, number));
        ASSERT_FALSE(transaction.Commit());
    }
    const Texts held{"120.10", "12 kg", "", "120.1"};
    ASSERT_EQ(Column(number), held);
    Document document = MakeRefCounted<TF_XML_Results>();
    TF_XML_Result* action = AddAction(document);
    director.CreateRecordsXML(&File(), document, action);
    const std::string written = Render(document);
    for (const char* value : {"<![CDATA[120.10]]>", "<![CDATA[12 kg]]>", "<![CDATA[120.1]]>"})
        EXPECT_NE(written.find(value), std::string::npos) << value;

    DBSchema schema(File());
    TF_XML_Result* records = document->GetNextByName(kXMLEngine_Records_Tag);
    ASSERT_NE(records, nullptr);
    director.ProcessRecordsXML(&File(), schema, document, records);
    // The first four are the originals and the last four the copies, each with its text unchanged.
    EXPECT_EQ(Column(number), (Texts{"120.10", "12 kg", "", "120.1", "120.10", "12 kg", "", "120.1"}));

    // A file that reads the text as another number gets the number that the document gives.
    TempDatabase german{Locale(Locale::Type::kGerman)};
    const HBAbstractKey same = AddTable(german.File(), u"Everything");
    const DBFieldSpec amount = AddField(german.File(), same, u"Number", DBDataType::kNumber);
    // The other fields that the document names are there too, else it would be refused.
    for (const auto& [name, type] : {std::pair{u"Text", DBDataType::kText},
                                     {u"Date", DBDataType::kDate},
                                     {u"Time", DBDataType::kTime},
                                     {u"Stamp", DBDataType::kTimeStamp},
                                     {u"Repeating", DBDataType::kText},
                                     {u"Doubled", DBDataType::kNumber},
                                     {u"Picture", DBDataType::kContainer}})
        AddField(german.File(), same, name, type, [](DBField& field) { field.SetMaxRepetitions(3); });
    // The references name the table and the field by their names alone.
    Document byName = Load(std::regex_replace(written, std::regex(" (id|UUID)=\"[^\"]*\""), ""));
    DBSchema germanSchema(german.File());
    director.ProcessRecordsXML(&german.File(), germanSchema, byName, byName->GetNextByName(kXMLEngine_Records_Tag));
    // Both "120.10" and "120.1" end as "120,1", while "12 kg" keeps its text because it gives the
    // same number in either notation.
    EXPECT_EQ(GetColumn(german.Reopen(), amount), (Texts{"120,1", "12 kg", "", "120,1"}));
}

TEST_F(RecordsTest, AValueLosesWhatXMLCannotCarryAndTheLossIsNotedByTableFieldAndRecord) {
    std::string lost;
    // These are the control characters below 0x20 that XML 1.0 does not allow. Zero is left out of
    // the list, and so are tab, line feed and carriage return, which XML does allow.
    for (const int code : {1,    2,    3,    4,    5,    6,    7,    8,    0x0B, 0x0C, 0x0E, 0x0F, 0x10, 0x11,
                           0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F})
        lost += static_cast<char>(code);
    // Holds only characters that XML accepts, so this record must not appear among the losses. All
    // noted places name record 2.
    AddRecord(File(), {{text, "kept\ttab\r\n"}, {number, "1"}});
    // The number's literal is split in two because a hex escape takes in every hex digit that
    // follows: "\x012" would be one character and not \x01 and a "2".
    AddRecord(File(), {{text, "a" + lost + "b"},
                       {number,
                        "1\x01"
                        "2"},
                       {repeating.WithRepetition(2), "r\x02"}});
    const TempFolder folder;
    // The same checks run with the rows made at once and with the rows made while the file is
    // written.
    for (const bool deferred : {false, true}) {
        auto losses = std::make_shared<TF_XML_Losses>();
        Document document = MakeRefCounted<TF_XML_Results>();
        // The list has to be attached before anything is serialised, because rows that are not
        // deferred are made, and their losses noted, during that call.
        document->SetLosses(losses);
        director.SetDeferRecordRows(deferred);
        ASSERT_FALSE(director.SerializeFileIntoXMLRecords(File(), document, Component::kRecords, false));
        const UniversalPath path = UniversalPath::FromPosixPath(folder / "records.xml");
        // Deferred rows come into being during this write, so the losses can be judged only after
        // it.
        ASSERT_FALSE(xml.WriteFile(document, path));
        const std::string written = ReadFile(folder / "records.xml");
        // Searches for any one of the characters in the list, not for the list as a whole.
        EXPECT_EQ(written.find_first_of(lost), std::string::npos) << deferred;
        for (const char* value : {"<![CDATA[ab]]>", "<![CDATA[12]]>", "<![CDATA[r]]>"})
            EXPECT_NE(written.find(value), std::string::npos) << value << deferred;
        std::vector<std::string> places;
        for (const TF_XML_Losses::Place& place : losses->GetKept()) {
            places.push_back(place.kind.ToUTF8() + "|" + place.name.ToUTF8() + "|" + place.part.ToUTF8() + "|" +
                             std::to_string(place.record));
        }
        // A tree is made from the last cell of a row to the first.
        std::ranges::sort(places);
        // The parts are kind, table, field and record, with the kind empty here. The text cell
        // lost 28 characters and still yields a single place, so a place stands for a cell and not
        // for a character.
        EXPECT_EQ(places,
                  (std::vector<std::string>{"|Everything|Number|2", "|Everything|Repeating|2", "|Everything|Text|2"}))
            << deferred;
    }
    director.SetDeferRecordRows(false);
}

TEST_F(RecordsTest, OnlyTablesWithRecordsAreWrittenInTheOrderOfTheirKeys) {
    // By name this table would come before "Everything", but it was added later and has the higher
    // key. Order by name and order by key therefore give different documents.
    const HBAbstractKey later = AddTable(File(), u"AAA Later");
    const DBFieldSpec name = AddField(File(), later, u"Name");
    Document document = MakeRefCounted<TF_XML_Results>();
    TF_XML_Result* action = AddAction(document);
    // Both tables exist but are empty. The count is still written, as 0.
    EXPECT_EQ(director.CreateRecordsXML(&File(), document, action), 0u);
    EXPECT_EQ(document->GetAttribute(kXMLEngine_membercount_Attribute, action), u"0");

    AddRecord(File(), {{name, "z"}});
    AddRecord(File(), {{text, "a"}});
    // The same "AddAction" is used again, now with a record in each table, and the returned number
    // counts tables and not rows.
    EXPECT_EQ(director.CreateRecordsXML(&File(), document, action), 2u);
    const std::string written = Render(document);
    EXPECT_LT(written.find("name=\"Everything\""), written.find("name=\"AAA Later\"")) << written;
}

TEST_F(RecordsTest, ATableThatTheSchemaLeavesOutByItsNameTakesItsRecordsWithIt) {
    // Read where the schema is, such rows would find no table, and such cells no field.
    const DBFieldSpec note = AddField(File(), table, u"Note_^XML\u23ED_");
    AddRecord(File(), {{text, "kept"}, {note, "noted"}});
    const HBAbstractKey metadata = AddTable(File(), u"__TFAddonTemplate_Metadata");
    AddRecord(File(), {{AddField(File(), metadata, u"Value"), "bookkeeping"}});
    const HBAbstractKey marked = AddTable(File(), u"Notes_^XML\u23ED_");
    AddRecord(File(), {{AddField(File(), marked, u"Value"), "marked"}});
    const struct {
        uint32_t mode;
        bool withMetadata;
    } cases[] = {
        {ObjectTransferProcessingMode::kAddon, false},
        {ObjectTransferProcessingMode::kDynamicTemplate, false},
        {ObjectTransferProcessingMode::kSaveAsXML, true},
    };
    // "Everything" is written in every mode. The metadata table joins it only when saving as XML,
    // which makes 2 instead of 1, and the marked table stays out in all three.
    for (const auto& [mode, withMetadata] : cases) {
        director.SetProcessingMode(mode);
        Document document = MakeRefCounted<TF_XML_Results>();
        TF_XML_Result* action = AddAction(document);
        EXPECT_EQ(director.CreateRecordsXML(&File(), document, action), withMetadata ? 2u : 1u) << mode;
        const std::string saved = Render(document);
        EXPECT_NE(saved.find("kept"), std::string::npos) << saved;
        EXPECT_EQ(saved.find("bookkeeping") != std::string::npos, withMetadata) << mode << saved;
        EXPECT_EQ(saved.find("marked"), std::string::npos) << saved;
        EXPECT_EQ(saved.find("noted"), std::string::npos) << saved;
        // Looks for the field's name as well as its value, since a cell with an empty value would
        // still refer to a field that the schema does not have.
        EXPECT_EQ(saved.find("Note_"), std::string::npos) << saved;
    }
}

TEST_F(RecordsTest, ADocumentDoesNotChooseTheTypeOfWhatItStores) {
    AddRecord(File(), {{text, "12abc"}, {number, "7"}});
    Document document = MakeRefCounted<TF_XML_Results>();
    TF_XML_Result* action = AddAction(document);
    director.CreateRecordsXML(&File(), document, action);
    // The document claims the text cell is a number and gives the calculation a value of its own.
    std::string tampered = Render(document);
    // The first character tells the two searched texts apart: "datatype" begins with a "d", the
    // CDATA section does not. 14 is the calculated value for the number 7.
    for (const std::string& from : {std::string("datatype=\"Text\""), std::string("<![CDATA[14]]>")}) {
        const size_t at = tampered.find(from);
        ASSERT_NE(at, std::string::npos) << tampered;
        tampered.replace(at, from.size(), from[0] == 'd' ? "datatype=\"Number\"" : "<![CDATA[999]]>");
    }
    Document loaded = Load(tampered);
    DBSchema schema(File());
    TF_XML_Result* records = loaded->GetNextByName(kXMLEngine_Records_Tag);
    ASSERT_NE(records, nullptr);
    director.ProcessRecordsXML(&File(), schema, loaded, records);
    // The field in the file decides the type. The claim of "Number" does not alter the text cell,
    // so "12abc" is stored whole.
    EXPECT_EQ(Column(text), (Texts{"12abc", "12abc"}));
    // The 999 from the document is dropped and the field gives 7 * 2 again.
    EXPECT_EQ(Column(doubled), (Texts{"14", "14"}));
}

TEST_F(RecordsTest, APictureForAFieldThatKeepsNoneFailsTheReadingAndNamesIt) {
    // This text value would suit its field. It is there to show that a valid cell is not stored
    // when another cell of the element fails.
    AddRecord(File(), {{text, "kept"}});
    PutPicture(std::string("\x89PNG\r\n\x1a\n", 8));
    Document document = MakeRefCounted<TF_XML_Results>();
    TF_XML_Result* action = AddAction(document);
    director.CreateRecordsXML(&File(), document, action);
    // The picture's field has become a text field since the document was written.
    DBField field(File(), picture);
    ASSERT_FALSE(field.Open());
    // Changes the type after the document was made, so the document's picture cell meets a text
    // field of the same id.
    field.SetDataType(DBDataType::kText);
    ASSERT_FALSE(field.Commit());

    DBSchema schema(File());
    // The reader is used directly here, without the director, to get at its failure. It needs the
    // table catalog opened and handed over first.
    ASSERT_FALSE(schema.GetTableCatalog().Open(false));
    DataTransferRecords reader;
    reader.SetCatalogs(&schema.GetTableCatalog());
    // The call returns true even though the values were refused. Whether the reading worked has to
    // be asked from GetFailure.
    ASSERT_TRUE(reader.DeserializeFromXML(*document, document->GetFirstChild(action)));
    EXPECT_EQ(reader.GetFailure(), Error::kWrongDataType);
    const ExtendedError* detail = reader.GetFailure().GetExtendedError();
    ASSERT_NE(detail, nullptr);
    // The text leads from the table and the row to the field and then gives the reason, so a user
    // can find the cell in a large document.
    EXPECT_EQ(detail->GetText(),
              u"Records of \"Everything\", row 1: the field \"Picture\" cannot keep the value: "
              u"The field's data type does not suit this operation.");
    // No row of the element is stored.
    EXPECT_EQ(Column(text), (Texts{"kept"}));
}

TEST_F(RecordsTest, ARecordIsValidatedWithAllItsValues) {
    // A field that must never be empty refuses a record that is made empty and filled afterwards.
    DBField field(File(), text);
    ASSERT_FALSE(field.Open());
    // Together these make the field demand a value at each validation, with no way for a user to
    // override it.
    field.SetValidationOptions(DBField::kNotEmpty | DBField::kValidateAlways | DBField::kNoOverride);
    ASSERT_FALSE(field.Commit());
    AddRecord(File(), {{text, "London"}, {number, "1"}});
    AddRecord(File(), {{text, "Helsinki"}, {number, "2"}});
    RoundTrip();
    // The copies exist only if their values were in place before validation. A record validated
    // while still empty would have been refused, leaving two entries instead of four.
    EXPECT_EQ(Column(text), (Texts{"London", "Helsinki", "London", "Helsinki"}));
    EXPECT_EQ(Column(number), (Texts{"1", "2", "1", "2"}));
}

/// Notes the progress of every report.
struct ProgressNotes : TaskHandler {
    bool Continue(Task& task) override {
        seen.push_back(task.GetCurrent());
        return TaskHandler::Continue(task);
    }
    std::vector<int64_t> seen;
};

TEST_F(RecordsTest, RowsMadeWhileWritingAreCountedToTheEndOfTheTask) {
    const HBAbstractKey other = AddTable(File(), u"Many");
    const DBFieldSpec name = AddField(File(), other, u"Name");
    // One table of a few thousand rows and a part, and one of a single row.
    constexpr int64_t kRows = 4100;
    for (int64_t row = 0; row < kRows; ++row) AddRecord(File(), {{name, "n" + std::to_string(row)}});
    AddRecord(File(), {{text, "one"}});

    ProgressNotes notes;
    // From here to the end of the test, progress reports go to the notes.
    const ScopedTaskHandler scope(&notes);
    Task task;
    task.Begin();
    // The task is a local variable while the director belongs to the fixture and outlives it,
    // which is why the pointer is set back to null further down.
    director.SetTask(&task);
    director.SetDeferRecordRows(true);
    Document document = MakeRefCounted<TF_XML_Results>();
    ASSERT_FALSE(director.SerializeFileIntoXMLRecords(File(), document, Component::kRecords, false));
    // The end is known as soon as the document is serialised: 4100 rows and the single one make
    // 4101. The position is still 0 because no deferred row has been made.
    EXPECT_EQ(task.GetEnd(), kRows + 1);
    EXPECT_EQ(task.GetCurrent(), 0);
    // Drops what was reported during serialising, so that the checks below concern the writing
    // alone.
    notes.seen.clear();
    const TempFolder folder;
    ASSERT_FALSE(xml.WriteFile(document, UniversalPath::FromPosixPath(folder / "records.xml")));
    director.SetTask(nullptr);
    // Progress may stand still between two reports but must not go back, not even when the second
    // table begins.
    EXPECT_TRUE(std::ranges::is_sorted(notes.seen));
    // Requires reports during the work, not just one at the start and one at the end.
    ASSERT_GE(notes.seen.size(), 3u);
    // The last report must reach the full 4101; otherwise a progress display would stop short of
    // its end.
    EXPECT_EQ(notes.seen.back(), kRows + 1);
}

TEST_F(RecordsTest, RowsMadeWhileWritingGiveTheSameDocument) {
    const HBAbstractKey other = AddTable(File(), u"Städte");
    const DBFieldSpec name = AddField(File(), other, u"Name");
    AddRecord(File(), {{text, "Grüße, 東京 & <Ελλάδα>"},
                       {number, "-1234.5678"},
                       {date, "3/14/2024"},
                       {stamp, "1/31/2020 23:59:58"},
                       {repeating.WithRepetition(1), "first"},
                       {repeating.WithRepetition(3), "third"}});
    AddRecord(File(), {{number, "0.001"}, {repeating.WithRepetition(2), "second"}});
    PutPicture(std::string("\x89PNG\r\n\x1a\n", 8) + std::string(300, '\x07'));
    for (int row = 0; row < 50; ++row) AddRecord(File(), {{name, "Zürich " + std::to_string(row)}});
    // Texts that the markup must escape, that a CDATA section cannot hold, that XML refuses, and styled ones.
    unistring lone = u"lone ";
    // Half of a surrogate pair, which is no character on its own and cannot be written in an XML
    // document.
    lone += char16_t{0xD800};
    Text styled(u"bold & plain");
    CharacterStyle bold;
    bold.SetFaces(BaseCharacterStyle::kBold);
    // Styles the first four characters, "bold", and leaves the rest plain, so this value needs
    // style markup besides its text.
    styled.SetStyle(bold, Text::StyleOption::kApply, 0, 4);
    for (const Text& value :
         {Text(u"a\rb"), Text(u"x]]>y"), Text(u"]] ]> ]"), Text(u"<![CDATA[kept]]>"), Text(u"\x01 and \x1F go"),
          Text(u"tab\tand\nline"), Text(lone), Text(u"\uFFFE\uFFFF and \U0001F600"), Text(u"&<>\"'"), styled}) {
        // Each value gets its own record and its own transaction. The record has to be created
        // before PutData has something to fill.
        DBTransaction transaction;
        DBRecordCursor cursor(File(), table);
        ASSERT_FALSE(cursor.Create(transaction));
        DBData data;
        ASSERT_FALSE(data.SetAsText(value, File()));
        ASSERT_FALSE(cursor.PutData(transaction, data, text));
        ASSERT_FALSE(transaction.Commit());
    }

    // Reads in binary mode, so that line ends and both bytes of a UTF-16 unit arrive as they were
    // written.
    const auto read = [](const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const TempFolder folder;
    const std::filesystem::path path = folder / "deferred-records.xml";
    // Line breaks and indentation are tried apart and together, because deferred rows must take up
    // the layout of the document around them.
    for (const uint32_t flags : {0u, uint32_t{TF_XML_Results::kLineBreaks}, uint32_t{TF_XML_Results::kIndentation},
                                 uint32_t{TF_XML_Results::kLineBreaks | TF_XML_Results::kIndentation}}) {
        // Each array is indexed by the deferred flag: 0 is the document with its whole tree, 1 the
        // one whose rows are made while writing.
        std::string written[2];
        std::string rendered[2];
        std::string wide[2];
        for (const bool deferred : {false, true}) {
            director.SetDeferRecordRows(deferred);
            Document document = MakeRefCounted<TF_XML_Results>(flags);
            ASSERT_FALSE(director.SerializeFileIntoXMLRecords(File(), document, Component::kRecords, false));
            // With deferral the tree has no row elements at all, so code that walks such a tree
            // will not find the records in it.
            EXPECT_EQ(document->GetNextByName(kXMLEngine_Row_Tag) == nullptr, deferred);
            // The two documents may be made in different seconds.
            document->SetAttribute(kXMLEngine_timestamp_Attribute, u"2024-01-01T00:00:00",
                                   document->GetNextPeer(nullptr));
            ASSERT_FALSE(xml.WriteFile(document, UniversalPath::FromPosixPath(path)));
            written[deferred] = read(path);
            // A second writing makes the rows anew, in each encoding.
            ASSERT_FALSE(xml.WriteFile(document, UniversalPath::FromPosixPath(path)));
            // Making the rows must not use anything up: the second file has to equal the first.
            // EXPECT_TRUE on a comparison keeps a failure from printing two long documents.
            EXPECT_TRUE(read(path) == written[deferred]) << flags;
            rendered[deferred] = Render(document);
            EXPECT_TRUE(Render(document) == rendered[deferred]) << flags;
            // UTF-16 is compared as well, since the rows are then made for another encoding.
            ASSERT_FALSE(xml.WriteFile_UTF16(document, UniversalPath::FromPosixPath(path), true, u""));
            wide[deferred] = read(path);
        }
        // Documents this long are shown only where they part.
        const auto same = [flags](const std::string& made, const std::string& expected) {
            const auto parting = std::ranges::mismatch(made, expected);
            // The first position where the two differ. It cannot lie beyond the end of the shorter
            // text, so both substr calls below start within range. They show up to 80 characters
            // before it, 240 in all.
            const auto at = static_cast<size_t>(parting.in1 - made.begin());
            EXPECT_TRUE(made == expected)
                << flags << ": at " << at << " \"" << made.substr(at > 80 ? at - 80 : 0, 240)
                << "\" where the whole tree has \"" << expected.substr(at > 80 ? at - 80 : 0, 240) << "\"";
        };
        same(written[1], written[0]);
        same(rendered[1], rendered[0]);
        same(wide[1], wide[0]);
        // Row 49 is the last of the fifty. Without this check, two documents that both lacked rows
        // would still count as equal.
        EXPECT_NE(written[1].find("Zürich 49"), std::string::npos);
        EXPECT_NE(written[1].find("CharacterStyle"), std::string::npos);
        EXPECT_TRUE(IsWellFormed(written[1], "deferred-records.xml"));
    }
}

/// Replaces the first match of the pattern, or every one.
std::string Edit(const std::string& text, const std::string& pattern, const std::string& by, bool all = false) {
    return std::regex_replace(text, std::regex(pattern), by,
                              all ? std::regex_constants::format_default : std::regex_constants::format_first_only);
}

/// The text with each CDATA section written as escaped text, with references.
std::string AsText(const std::string& text) {
    std::string out;
    size_t at = 0;
    for (size_t start; (start = text.find("<![CDATA[", at)) != std::string::npos;) {
        const size_t end = text.find("]]>", start);
        out += text.substr(at, start - at);
        // The opening mark is nine characters long, so the content starts at start + 9 and is end
        // - start - 9 long. Each "e" becomes a numeric reference, which brings that form into
        // ordinary words too.
        for (const char letter : text.substr(start + 9, end - start - 9)) {
            if (letter == '&')
                out += "&amp;";
            else if (letter == '<')
                out += "&lt;";
            else if (letter == '>')
                out += "&gt;";
            else if (letter == 'e')
                out += "&#101;";
            else
                out += letter;
        }
        // Goes on behind the three characters of the closing mark.
        at = end + 3;
    }
    return out + text.substr(at);
}

// Compares two ways of reading the same rows: straight from the parser's events, and from a tree.
// Every variant of the document is read once in each way, and the records added by the two
// readings must be equal.
TEST_F(RecordsTest, RowsReadFromTheParsersEventsStoreWhatTheirTreesStore) {
    AddRecord(File(), {{text, "Grüße, 東京 & <Ελλάδα>"},
                       {number, "-1234.5678"},
                       {date, "3/14/2024"},
                       {time, "13:05:09"},
                       {stamp, "1/31/2020 23:59:58"},
                       {repeating.WithRepetition(2), "second"}});
    AddRecord(File(), {{text, "plain"}, {number, "2"}, {date, "1/2/2003"}});
    AddRecord(File(), {{text, "third"}, {time, "1:02:03"}});
    // The picture goes into the first record of "Everything", which gives that table a container
    // value besides its repeating field.
    PutPicture(std::string("\x89PNG\r\n\x1a\n", 8) + std::string(30, '\x07'));
    // The rows of this table need no tree: no field repeats or holds a container.
    const HBAbstractKey plain = AddTable(File(), u"Plain");
    const DBFieldSpec name = AddField(File(), plain, u"Name");
    const DBFieldSpec amount = AddField(File(), plain, u"Amount", DBDataType::kNumber);
    const DBFieldSpec day = AddField(File(), plain, u"Day", DBDataType::kDate);
    const DBFieldSpec moment = AddField(File(), plain, u"Moment", DBDataType::kTimeStamp);
    AddRecord(File(), {{name, "Grüße, 東京 & <Ελλάδα>"}, {amount, "-1234.5678"}, {day, "3/14/2024"}});
    AddRecord(File(), {{name, "plain"}, {moment, "1/31/2020 23:59:58"}});
    // The three records of this table each leave some fields empty, so the readers meet different
    // sets of cells from row to row.
    AddRecord(File(), {{amount, "7"}, {day, "1/2/2003"}});
    const auto written = [this](uint32_t flags) {
        // As a save as XML writes it, for a creation to read.
        director.SetProcessingMode(12);
        Document document = MakeRefCounted<TF_XML_Results>(flags);
        EXPECT_FALSE(director.SerializeFileIntoXMLRecords(File(), document, Component::kRecords, false));
        return Render(document);
    };
    const std::string saved = written(0);
    // The edits below search for this exact form. Were it written otherwise, their patterns would
    // find nothing and the variants would quietly equal the saved document.
    ASSERT_NE(saved.find("<Cell><FieldReference"), std::string::npos) << saved;

    // Each a way in which a document written otherwise, or by hand, may differ from the one that the file writes.
    const std::pair<const char*, std::string> documents[] = {
        {"as written", saved},
        {"with line breaks and indentation", written(TF_XML_Results::kLineBreaks | TF_XML_Results::kIndentation)},
        {"with text for its sections", AsText(saved)},
        {"with text, comments and instructions around its sections",
         Edit(saved, "(datatype=\"Text\"[^>]*>.*?<Data>)<!\\[CDATA\\[(.*?)\\]\\]></Data>",
              "$1lead<![CDATA[x]]><!--c--><![CDATA[$2]]>tail<?p?><![CDATA[!]]></Data>", true)},
        {"with a section after indentation, and two in one",
         Edit(Edit(saved, "<Data><!\\[CDATA\\[", "<Data>\n  <![CDATA[", true), "<Data>\n  <!\\[CDATA\\[(.)",
              "<Data><![CDATA[$1]]><![CDATA[")},
        {"with names in other cases",
         Edit(Edit(saved, "Cell>", "cell>", true), "<StyledText>(.*?)</StyledText>", "<STYLEDTEXT>$1</STYLEDTEXT>")},
        {"with a style list", Edit(saved, "</Data></StyledText>", "</Data><CharacterStyleList/></StyledText>")},
        {"with empty and missing values",
         Edit(Edit(saved, "<Data><!\\[CDATA\\[[^\\]]*\\]\\]></Data>", "<Data/>"), "<StyledText>.*?</StyledText>", "")},
        {"with a reference written otherwise",
         Edit(saved, "<FieldReference ([^ ]+) ([^ ]+) ", "<FieldReference $2 $1 ")},
        {"with comments, other elements and identifiers",
         Edit(Edit(saved, "</Cell>", "</Cell><!--between--><Other>z</Other>", true), "<Row ", "<Row xml:id=\"r1\" ")},
    };
    const TempFolder folder;
    // Each table's count of records before the reading of a document.
    std::map<HBAbstractKey, size_t> before = {{table, Column(text).size()}, {plain, Column(name).size()}};
    for (const auto& [what, document] : documents) {
        SCOPED_TRACE(what);
        // A document that declares a DTD is read by node, and its rows from their trees.
        const size_t declared = document.starts_with("<?xml") ? document.find("?>") + 2 : 0;
        const std::string byNode = document.substr(0, declared) + "<!DOCTYPE TFSaveAsXML>" + document.substr(declared);
        director.SetProcessingMode(13);
        // The order matters for the comparison below: the first half of the new records comes from
        // the trees, the second half from the events.
        for (const std::string& variant : {byNode, document}) {
            // The stream is a temporary that closes at the end of this statement, so the file is
            // complete before it is read.
            std::ofstream(folder / "variant-records.xml", std::ios::binary | std::ios::trunc) << variant;
            // Starts as false, so the check below passes only if the reader itself reports that it
            // stored something.
            bool stored = false;
            EXPECT_EQ(director.ReadRecordsDocument(
                          File(), UniversalPath::FromPosixPath((folder / "variant-records.xml").string()),
                          Component::kRecords, stored),
                      Error::kNone);
            EXPECT_TRUE(stored);
        }
        for (const DBFieldSpec& field : {text, number, date, time, stamp, repeating.WithRepetition(1),
                                         repeating.WithRepetition(2), doubled, picture, name, amount, day, moment}) {
            const Texts values = field == picture ? Pictures() : Column(field);
            const size_t from = before[field.GetTableKey()];
            // In the first round the column grows from 3 to 9 values: from is 3 and each is 3, so
            // entries 3 to 5 are compared with entries 6 to 8.
            const size_t each = (values.size() - from) / 2;
            // Fails if the number of new records is odd, which would mean that the two readings
            // stored different amounts.
            ASSERT_EQ(values.size(), from + 2 * each);
            // Without a fixed number, two readings that both stored nothing would pass as equal.
            EXPECT_EQ(each, 3u);
            EXPECT_EQ(Texts(values.begin() + static_cast<ptrdiff_t>(from + each), values.end()),
                      Texts(values.begin() + static_cast<ptrdiff_t>(from),
                            values.begin() + static_cast<ptrdiff_t>(from + each)));
        }
        // Three rows from each of two readings, in either table.
        for (auto& [key, count] : before) count += 6;
    }

    // A reference to no field fails the reading either way, and nothing of the element is kept.
    const std::string nowhere =
        Edit(saved, "<FieldReference [^>]*>",
             "<FieldReference type=\"Normal\" datatype=\"Text\" id=\"4242\" "
             "name=\"Nowhere\" repetition=\"1\" UUID=\"00000000-0000-0000-0000-0000000000AB\">");
    const size_t declared = nowhere.starts_with("<?xml") ? nowhere.find("?>") + 2 : 0;
    for (const std::string& variant :
         {nowhere.substr(0, declared) + "<!DOCTYPE TFSaveAsXML>" + nowhere.substr(declared), nowhere}) {
        std::ofstream(folder / "variant-records.xml", std::ios::binary | std::ios::trunc) << variant;
        bool stored = false;
        const Error error = director.ReadRecordsDocument(
            File(), UniversalPath::FromPosixPath((folder / "variant-records.xml").string()), Component::kRecords,
            stored);
        // Both readings must give the same error and the same details, so a user cannot tell which
        // one was at work.
        EXPECT_EQ(error, Error::kFieldMissing);
        const ExtendedError* detail = error.GetExtendedError();
        ASSERT_NE(detail, nullptr);
        EXPECT_NE(detail->GetText().find(u"row 1: the file has no field \"Nowhere\" (id 4242)"), unistring::npos)
            << detail->GetText();
        // The table's count is still that of the last round, so the good cells and rows of the
        // element were not kept either.
        EXPECT_EQ(Column(text).size(), before[table]);
    }
}

TEST(DynamicDateTags, ElementsAdjustTodaysDate) {
    struct Case {
        int32_t base;
        const char16_t* element;
        int32_t expected;
    };
    // An empty element or "*" keeps the base, a sign adds to it or takes from it, and a bare
    // number replaces it. From 5, "+3" gives 8 and "-7" gives -2: the result is not held within a
    // range here, and a lone "-" gives 0.
    for (const Case& c : {Case{5, u"", 5}, Case{5, u"*", 5}, Case{5, u"+3", 8}, Case{5, u"-7", -2}, Case{5, u"12", 12},
                          Case{5, u"-", 0}})
        EXPECT_EQ(DTR_GetRawAdjustedElement(c.base, c.element), c.expected) << unistring(c.element).ToUTF8();

    // The elements of the tag, and the day they were read on: taken again should a month turn meanwhile.
    int32_t year = 0, month = 0, day = 0;
    // The clock is read before and after the tag. If the month or the year changed in between, the
    // tag is read again. The day is not compared, because no check below depends on today's day.
    const auto extract = [&](const char16_t* tag) {
        for (;;) {
            const DateTime before = DateTime::NowMicroSec();
            DTR_ExtractDateElements(Text(unistring(tag)), year, month, day);
            const DateTime after = DateTime::NowMicroSec();
            if (after.GetYear() == before.GetYear() && after.GetMonth() == before.GetMonth()) return after;
        }
    };
    // "Y*" takes the current year, while the month and the day are fixed numbers that do not
    // depend on when the test runs.
    DateTime today = extract(u"[^XMLDYNDATA__DATE: Y* M2 D29 ]");
    EXPECT_EQ(year, today.GetYear());
    EXPECT_EQ(month, 2);
    EXPECT_EQ(day, 29);
    // Without its "M" a tag is today.
    today = extract(u"[^XMLDYNDATA__DATE: Y2000 D3 ]");
    // The 2000 in the tag is not used: a tag without its month falls back to today's date as a
    // whole.
    EXPECT_EQ(year, today.GetYear());
    EXPECT_EQ(month, today.GetMonth());
}

TEST(DynamicDateTags, MonthsAndDaysCarryIntoTheNextUnit) {
    DBData value;
    // Month 0 is the month before January, so the year goes back by one and the month becomes 12.
    DTR_SetWithConstructedDate(value, 2024, 0, 15);
    EXPECT_EQ(value.GetAsDate().GetYear(), 2023);
    EXPECT_EQ(value.GetAsDate().GetMonth(), 12);
    // Day 0 of March is day 31 of February, which the date type rolls over into March.
    DTR_SetWithConstructedDate(value, 2024, 3, 0);
    // February 2024 has 29 days, so its day 31 is two days further on, the 2nd of March.
    EXPECT_EQ(value.GetAsDate().GetMonth(), 3);
    EXPECT_EQ(value.GetAsDate().GetDay(), 2);
    // December has 31 days, so day 32 carries through the month into the year and gives the 1st of
    // January 2025.
    DTR_SetWithConstructedDate(value, 2024, 12, 32);
    EXPECT_EQ(value.GetAsDate().GetYear(), 2025);
    EXPECT_EQ(value.GetAsDate().GetMonth(), 1);
    EXPECT_EQ(value.GetAsDate().GetDay(), 1);

    Text tag;
    // The made tag has the same form as the one read in the test above, down to the blank before
    // the closing bracket, so what is made here can be read there.
    DTR_MakeSpecialDateTag(tag, u"*", u"2", u"29");
    EXPECT_EQ(tag.GetString(), u"[^XMLDYNDATA__DATE: Y* M2 D29 ]");
}

}  // namespace
}  // namespace Zelto::Test
