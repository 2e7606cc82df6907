// Import and export specifications, and the tables that steps name, pasted into another file.

#include <string>
#include <vector>

#include "datacore/catalog/DBCatalogItemList.h"
#include "datacore/schema/DBTableAlias.h"
#include "engine/impexp/spec/TFExportOptions.h"
#include "engine/impexp/spec/TFImportOptions.h"
#include "engine/script/StepOptionFlags.h"
#include "support/datacore/SchemaBuilder.h"

#include "StepXMLFixture.h"

namespace Zelto::Test {
namespace {

using S = StepId;

// Both files hold the fields Name and City, but the other file creates them in the opposite order.
// A field carried over by its position or running number instead of its name would come back
// swapped, and the comparisons with mOtherCity and mOtherName would fail.
class StepImportExportTest : public StepXMLTest {
protected:
    void SetUp() override {
        // The base set-up runs first, since the tables and fields below are added on top of it.
        StepXMLTest::SetUp();
        mName = AddField(u"Name");
        mCity = AddField(u"City");
        mOtherItems = AddTable(mOther.File(), u"Items");
        // The call is qualified because the inherited AddField, used above with one argument,
        // hides the free function of the same name inside this class.
        mOtherCity = Zelto::Test::AddField(mOther.File(), mOtherItems, u"City");
        mOtherName = Zelto::Test::AddField(mOther.File(), mOtherItems, u"Name");
    }

    DBFieldSpec mName;
    DBFieldSpec mCity;
    // The key of a table occurrence. Truncate Table works on base tables, so its test derives the
    // base table key from this one through DBTableAlias.
    HBAbstractKey mOtherItems;
    DBFieldSpec mOtherCity;
    DBFieldSpec mOtherName;
};

TEST_F(StepImportExportTest, AnImportKeepsItsOptionsTargetAndFieldMap) {
    ScriptStep& import = AddStep(S::kImportRecords, false);
    TFImportOptions options(mDatabase.File());
    options.SetTableKey(mName.GetTableKey());
    options.SetAction(TImportAction::kUpdateOnMatch);
    options.SetFlag(TImportFlags::kAutoEnter, true);
    options.SetFlag(TImportFlags::kAddRemainingRecords, true);
    options.SetCharacterSet(TCharacterSet::kUTF8);
    // The two entries differ in their mapping and in their last number, 0x20 against 0, so entries
    // that trade places or lose a value cannot pass as equal.
    options.GetFieldMap() = {{mCity.GetFieldKey(), TFImportOptions::MappingOption::kMatch, true, 0x20},
                             {mName.GetFieldKey(), TFImportOptions::MappingOption::kImport, true, 0}};
    import.SetImportSpec(*mList, options);
    const std::string written = Write(import);
    // The whole opening tag is compared, so flags that were not set must be written out as False
    // and the attributes must keep this order.
    EXPECT_NE(written.find("<ImportOptions CharacterSet=\"UTF-8\" AddRemainingRecords=\"True\" KeepOriginalData="
                           "\"False\" PreserveContainer=\"False\" MatchFieldNames=\"False\" AutoEnter=\"True\" "
                           "SplitRepetitions=\"False\" method=\"UpdateOnMatch\">"),
              std::string::npos)
        << written;

    const ScriptStep& pasted = Read(written);
    TFImportOptions read(mOther.File());
    pasted.GetImportSpec(Pasted(), read);
    EXPECT_EQ(read.GetTable(), mOtherItems);
    EXPECT_EQ(read.GetAction(), TImportAction::kUpdateOnMatch);
    EXPECT_TRUE(read.HasFlag(TImportFlags::kAutoEnter));
    EXPECT_TRUE(read.HasFlag(TImportFlags::kAddRemainingRecords));
    EXPECT_EQ(read.GetCharacterSet(), TCharacterSet::kUTF8);
    // Order, mappings and numbers stay as they were, while the field keys are now those of the
    // fields with the same names in the other file.
    const TFImportOptions::FieldMap expected = {
        {mOtherCity.GetFieldKey(), TFImportOptions::MappingOption::kMatch, true, 0x20},
        {mOtherName.GetFieldKey(), TFImportOptions::MappingOption::kImport, true, 0}};
    EXPECT_EQ(read.GetFieldMap(), expected);
    // One more round through the text must change nothing. The comparison starts from the text of
    // the pasted step and not from the first one, whose keys belong to the source file.
    const std::string again = WritePasted(pasted);
    EXPECT_EQ(WritePasted(Read(again)), again);
}

TEST_F(StepImportExportTest, AnImportIntoANewTableKeepsItsFieldIds) {
    ScriptStep& import = AddStep(S::kImportRecords, false);
    TFImportOptions options(mDatabase.File());
    // With KNewTable there is no existing table in which to look fields up by name, so the ids 3
    // and 4 must pass through unchanged. The map read is therefore compared with the source map
    // itself and not with a translated one.
    options.SetTableKey(TFImportOptions::KNewTable);
    options.GetFieldMap() = {{HBAbstractKey(3), TFImportOptions::MappingOption::kImport, true, 0},
                             {HBAbstractKey(4), TFImportOptions::MappingOption::kImport, true, 0}};
    import.SetImportSpec(*mList, options);
    const std::string written = Write(import);
    TFImportOptions read(mOther.File());
    Read(written).GetImportSpec(Pasted(), read);
    EXPECT_EQ(read.GetTable(), TFImportOptions::KNewTable) << written;
    EXPECT_EQ(read.GetFieldMap(), options.GetFieldMap()) << written;
}

TEST_F(StepImportExportTest, UnknownWordsOfAnImportAreReportedAndReadAsTheirFallback) {
    StepLog log;
    DBError error;
    const ScriptStep& step =
        Read(StepWith(35,
                      "<ImportOptions method=\"Add\" CharacterSet=\"IsoLatin1\" SplitRepetitions=\"True\" "
                      "AutoEnter=\"False\" PreserveContainer=\"False\" KeepOriginalData=\"False\"/>"
                      "<Table name=\"Items\" id=\"1234\"/><TargetFields><Field name=\"City\" id=\"1\"/>"
                      "<Field name=\"Name\" id=\"2\" map=\"Sideways\"/></TargetFields>"),
             &error, &log);
    TFImportOptions read(mOther.File());
    step.GetImportSpec(Pasted(), read);
    EXPECT_EQ(read.GetCharacterSet(), TCharacterSet::kWindows);
    EXPECT_TRUE(read.HasFlag(TImportFlags::kSplitRepetitions));
    // The size is asserted and not just expected, because the lines below index two entries and
    // would read past the end of a shorter map.
    ASSERT_EQ(read.GetFieldMap().size(), 2u);
    EXPECT_EQ(read.GetFieldMap()[0].field, mOtherCity.GetFieldKey());
    // Without "map" a field is not imported, and so is one of an unknown word.
    EXPECT_EQ(read.GetFieldMap()[0].mapping, TFImportOptions::MappingOption::kDoNotImport);
    EXPECT_EQ(read.GetFieldMap()[1].mapping, TFImportOptions::MappingOption::kDoNotImport);
    // The values read look like ordinary choices, so it takes the log to tell a fallback from a
    // word that really stood in the document.
    EXPECT_NE(log.lines.find("IsoLatin1"), std::string::npos) << log.lines;
    EXPECT_NE(log.lines.find("Sideways"), std::string::npos) << log.lines;
    // A method of adding needs no word on the remaining records.
    EXPECT_EQ(log.lines.find("AddRemainingRecords"), std::string::npos) << log.lines;
}

TEST_F(StepImportExportTest, AFlagOfAnImportLeftOutKeepsItsDefault) {
    for (const char* method : {"Add", "Update", "UpdateOnMatch"}) {
        StepLog log;
        DBError error;
        const ScriptStep& step =
            Read(StepWith(35, std::string("<ImportOptions method=\"") + method + "\" CharacterSet=\"UTF-8\"/>"), &error,
                 &log);
        // Leaving the flags out is neither an error nor worth a log entry, whichever of the three
        // methods is named.
        EXPECT_EQ(error.GetNumber(), 0) << method << log.lines;
        EXPECT_EQ(log.lines, "") << method;
        TFImportOptions read(mOther.File());
        step.GetImportSpec(Pasted(), read);
        // The defaults come from fresh options and are not spelled out here. What the test pins is
        // that reading leaves an absent flag alone, whatever its default is.
        const TFImportOptions defaults(mOther.File());
        for (const TImportFlags flag :
             {TImportFlags::kSplitRepetitions, TImportFlags::kAutoEnter, TImportFlags::kMatchFieldNames,
              TImportFlags::kAddRemainingRecords, TImportFlags::kPreserveContainer, TImportFlags::kKeepOriginalData}) {
            EXPECT_EQ(read.HasFlag(flag), defaults.HasFlag(flag)) << method << static_cast<int>(flag);
        }
    }
}

TEST_F(StepImportExportTest, AnExportKeepsItsFieldsAndGroups) {
    ScriptStep& exportStep = AddStep(S::kExportRecords, false);
    TFExportOptions options;
    // The number 7 is written as the word Windows, and that word reads back as 0. The round trip
    // keeps the word and not the number.
    options.options.characterSet = 7;
    options.options.formatUsingLayout = true;
    // The second entry also refers to Name, and that reference has to be translated to the other
    // file just like the field of the entry itself. The empty reference of the first entry must
    // stay empty.
    options.entries = {{mName, {}}, {mCity, mName}};
    options.groupBy = {{mCity, true}};
    exportStep.SetExportSpec(*mList, options);
    const std::string written = Write(exportStep);
    EXPECT_NE(written.find("<ExportOptions FormatUsingCurrentLayout=\"True\" CharacterSet=\"Windows\">"),
              std::string::npos)
        << written;
    EXPECT_NE(written.find("GroupByFieldIsSelected=\"True\""), std::string::npos) << written;

    TFExportOptions read;
    Read(written).GetExportSpec(Pasted(), read);
    EXPECT_EQ(read.options.characterSet, 0);
    EXPECT_TRUE(read.options.formatUsingLayout);
    const std::vector<TFExportOptions::Entry> entries = {{mOtherName, {}}, {mOtherCity, mOtherName}};
    EXPECT_EQ(read.entries, entries);
    const std::vector<TFExportOptions::GroupByEntry> groups = {{mOtherCity, true}};
    EXPECT_EQ(read.groupBy, groups);

    DBError error;
    // For an export, a character set that is not known sets kInvalidName. The step itself is of no
    // interest here, so the result of Read is dropped.
    Read(StepWith(36, "<ExportOptions CharacterSet=\"UnicodeBE\" FormatUsingCurrentLayout=\"False\"/>"), &error);
    EXPECT_EQ(error.GetNumber(), Error::kInvalidName);
}

TEST_F(StepImportExportTest, TruncateTableNeverFallsBackOnTheCurrentTable) {
    ScriptStep& truncate = AddStep(S::kTruncateTable, true);
    const std::string current = Write(truncate);
    // A step that names no table is written with the id -1. Reading that gives external id 0
    // without kLayout and logs nothing, since no table is missing.
    EXPECT_NE(current.find("id=\"-1\""), std::string::npos) << current;
    StepLog log;
    const ScriptStep& stays = Read(current, nullptr, &log);
    EXPECT_EQ(stays.GetExternalID(), 0);
    EXPECT_FALSE(stays.Has(StepFlag::kLayout));
    EXPECT_EQ(log.lines, "");

    // The table of the same name in the other file.
    truncate.SetExternalID(1);
    // External id 1 together with kLayout marks a step that names its own table. The reference key
    // then holds a base table, not an occurrence.
    truncate.SetFlag(StepFlag::kLayout, true);
    const HBAbstractKey sourceTable = DBTableAlias(mDatabase.File(), mName.GetTableKey()).GetBaseTableKey();
    truncate.SetReferenceKey(sourceTable);
    const ScriptStep& named = Read(Write(truncate));
    EXPECT_EQ(named.GetReferenceKey(), DBTableAlias(mOther.File(), mOtherItems).GetBaseTableKey());
    EXPECT_TRUE(named.Has(StepFlag::kLayout));

    // A name that the file lacks, with the id of another of its tables: no table at all, and a report.
    const std::string otherId =
        std::to_string(DBTableAlias(mOther.File(), mOtherItems).GetBaseTableKey().GetSerialKeyValue());
    DBError error;
    const ScriptStep& missing = Read(StepWith(182, "<BaseTable name=\"Archive\" id=\"" + otherId + "\"/>"), &error);
    EXPECT_EQ(error.GetNumber(), Error::kTableMissing);
    // The step still says that it names a table, but holds KNull for it. With external id 0 it
    // would look like the step above that means the current table, and going by the id would have
    // picked Items, which the document did not name.
    EXPECT_EQ(missing.GetExternalID(), 1);
    EXPECT_TRUE(missing.Has(StepFlag::kLayout));
    EXPECT_EQ(missing.GetReferenceKey(), KNull);

    // An id that no table has is kept.
    const ScriptStep& kept = Read(StepWith(182, "<BaseTable name=\"Archive\" id=\"7777\"/>"), &error);
    EXPECT_EQ(kept.GetReferenceKey(), HBAbstractKey(7777));
}

TEST_F(StepImportExportTest, TableOccurrencesThatAStepNames) {
    struct Case {
        StepId id;
        uint32_t flags;
        bool written;
    };
    // Training from a file names no table; the found set of JSON lines names one only while it says so.
    const Case cases[] = {
        {S::kGoToRelatedRecord, 0, true},
        {S::kFineTuneLLM, 0, true},
        {S::kFineTuneLLM, StepFlag::FineTuneLLM::kFromFile, false},
        {S::kSaveRecordsAsJSONL, StepFlag::SaveRecordsAsJSONL::kTable, true},
        {S::kSaveRecordsAsJSONL, 0, false},
    };
    for (const Case& c : cases) {
        ScriptStep& step = AddStep(c.id, false);
        step.SetFlags(c.flags);
        // The key is stored in every case, also where no element is expected, so a missing element
        // comes from the flags and not from a missing key.
        step.SetTableAliasKey(*mList, mName.GetTableKey(), 0);
        const std::string written = Write(step);
        // The space after the name keeps longer element names that begin with Table from matching.
        EXPECT_EQ(written.find("<Table ") != std::string::npos, c.written) << written;
        EXPECT_EQ(Read(written).GetTableAliasKey(Pasted(), 0), c.written ? mOtherItems : KUnknown) << written;
    }

    DBError error;
    // The step is left without an occurrence. The answer is KUnknown here, where Truncate Table
    // gives KNull for its base table.
    const ScriptStep& missing = Read(StepWith(74, "<Table name=\"Gone\" id=\"3\"/>"), &error);
    EXPECT_EQ(error.GetNumber(), Error::kTableMissing);
    EXPECT_EQ(missing.GetTableAliasKey(Pasted(), 0), KUnknown);
}

}  // namespace
}  // namespace Zelto::Test
