/*
 * Checks how import and export settings survive being written out and read back, as raw stream
 * bytes, as XML and as what a table in a script database remembers. The stream tests share one
 * pattern: write a profile, seek back to 0, then read into a fresh object, so whatever the stream
 * leaves out shows up as a default. The database tests save through one object and load through
 * another, which keeps values held in memory from hiding a setting that was not stored. Tables of
 * cases carry the expected results beside the inputs.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "basekit/stream/StringSwapStream.h"
#include "basekit/text/Text.h"
#include "datacore/store/Keys.h"
#include "engine/foundation/xml/TF_XML.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/impexp/spec/TFExportOptions.h"
#include "engine/impexp/spec/TFImportOptions.h"
#include "engine/impexp/spec/TFODBCConnProfile.h"
#include "engine/impexp/spec/TFTranslationProfile.h"
#include "support/engine/ScriptFixture.h"

namespace Zelto {
namespace {

using namespace TFTranslationData;

// A case that leaves out its third value takes kNoNamesRow from the member initializer, so the
// rows with an explicit 0 are the types whose fresh profile already expects field names in the
// first row.
TEST(TranslationProfileTest, EachCodeMakesItsOwnKindOfProfile) {
    const struct {
        QuadChar asked;
        bool made;
        int fieldNameRow = TFTranslationProfile::kNoNamesRow;
    } cases[] = {
        {FTTabSep, true},
        {FTDBase, true, 0},
        {FTMerge, true, 0},
        {FTNone, true},
        {FTExcel2003Export_Obsolete, true},
        {FTAllAvailable, false},
        {QuadChar("ABCD"), false},
    };
    for (const auto& c : cases) {
        const auto profile = TFTranslationProfile::Create(c.asked);
        // The assertion ends the whole test on a mismatch, so the profile is not dereferenced
        // below when a type that should be made yields null.
        ASSERT_EQ(profile != nullptr, c.made) << c.asked.AsUInt32();
        if (!profile) continue;
        EXPECT_EQ(profile->GetFileType(), c.asked);
        EXPECT_EQ(profile->GetFieldNameRow(), c.fieldNameRow);
    }
}

// The profile is written with row 3, yet the fresh one that reads the bytes still holds
// kNoNamesRow. Callers that need the row must carry it apart from Write and Read.
TEST(TranslationProfileTest, TheBodyAloneDoesNotCarryTheFieldNameRow) {
    const auto written = TFTranslationProfile::Create(FTTabSep);
    written->SetFieldNameRow(3);
    StringSwapStream stream;
    written->Write(stream);
    stream.Seek(0);
    const auto read = TFTranslationProfile::Create(FTTabSep);
    ASSERT_TRUE(read->Read(stream));
    EXPECT_EQ(read->GetFieldNameRow(), TFTranslationProfile::kNoNamesRow);
}

TEST(ODBCProfileTest, ATypedPasswordIsStoredOnlyWhenTheUserSavesIt) {
    const unistring password = u"Sesame42";
    // The lambda is generic because it searches two kinds of sequence: the stream's bytes for
    // 8-bit characters, and the XML text for 16-bit ones.
    const auto contains = [](const auto& haystack, const auto& needle) {
        return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
    };
    const struct {
        uint16_t flags;
        bool saved;
    } cases[] = {
        {0, false},
        {TFTranslationProfile::kForgetCredentials, false},
        {TFTranslationProfile::kSaveCredentials, true},
        {TFTranslationProfile::kHasODBCAuthCalc, true},  // the text is then the formula, not the secret
    };
    for (const auto& [flags, saved] : cases) {
        SCOPED_TRACE(flags);
        TFODBCConnProfile written;
        written.SetDsn(u"Sales");
        written.SetUserName(u"clerk");
        written.SetPassword(password);
        // Each flag is set or cleared explicitly, so the outcome rests on the case alone and not
        // on the flags a new profile starts with.
        for (const auto flag : {TFTranslationProfile::kSaveCredentials, TFTranslationProfile::kForgetCredentials,
                                TFTranslationProfile::kHasODBCAuthCalc})
            written.SetFlag(flag, (flags & flag) != 0);

        StringSwapStream stream;
        written.Write(stream);
        const std::string_view ascii = "Sesame42";
        EXPECT_EQ(contains(stream.GetBytes(), ascii), saved);
        stream.Seek(0);
        TFODBCConnProfile read;
        ASSERT_TRUE(read.Read(stream));
        // Reading succeeds in all four cases. Where the password was held back it comes back as an
        // empty string, while the user name and the flags are kept regardless.
        EXPECT_EQ(read.GetPassword(), saved ? password : unistring());
        EXPECT_EQ(read.GetUserName(), u"clerk");
        EXPECT_EQ(read.GetFlags(), flags);

        // The XML form must follow the same rule as the stream, so it is checked twice: in the
        // serialized text and in the tree's password attribute.
        auto tree = MakeRefCounted<TF_XML_Results>();
        written.Write(tree, tree->AddPeer(u"Profile", {}));
        Text xml;
        ASSERT_FALSE(TF_XML().WriteBuffer(tree, xml));
        EXPECT_EQ(contains(xml.view(), password), saved) << xml.GetString().ToUTF8();
        EXPECT_EQ(tree->GetAttribute(u"password", tree->GetNextPeer(nullptr)), saved ? password : unistring());
    }
}

using RememberedProfileTest = Test::ScriptFixture;

TEST_F(RememberedProfileTest, ATableRemembersTheLastTypeAndItsSettings) {
    const TFFileUser& file = mDatabase.File();
    const HBAbstractKey table = AddField(u"City").GetTableKey();
    int choice = 7;
    unistring delimiter = u"kept";
    // Before anything is saved, import has no remembered type and export falls back to FTTabSep.
    // Neither call touches the two output arguments, which is why they start with the marker
    // values 7 and "kept".
    EXPECT_EQ(TFTranslationProfile::GetFileType(file, table, KImportOrder, choice, delimiter), FTAllAvailable);
    EXPECT_EQ(TFTranslationProfile::GetFileType(file, table, KExportOrder, choice, delimiter), FTTabSep);
    EXPECT_EQ(choice, 7);
    EXPECT_EQ(delimiter, u"kept");

    const auto tabs = TFTranslationProfile::Create(FTTabSep);
    tabs->SetFieldNameRow(3);
    tabs->SetFieldDelimiter(2, u";");
    tabs->Save(file, table, KImportOrder);
    // This second import save changes the remembered type to FTDBase but must not erase the tab
    // settings, which are kept per file type and checked below. Import and export also remember
    // their types separately.
    TFTranslationProfile::Create(FTDBase)->Save(file, table, KImportOrder);
    TFTranslationProfile::Create(FTExcel2003Export_Obsolete)->Save(file, table, KExportOrder);

    EXPECT_EQ(TFTranslationProfile::GetFileType(file, table, KImportOrder, choice, delimiter), FTDBase);
    // The obsolete export type saved above is answered with its successor, FTExcel2007Export.
    EXPECT_EQ(TFTranslationProfile::GetFileType(file, table, KExportOrder, choice, delimiter), FTExcel2007Export);
    const auto remembered = TFTranslationProfile::Create(file, table, KImportOrder, FTTabSep);
    ASSERT_TRUE(remembered);
    EXPECT_EQ(remembered->GetFieldNameRow(), 3);
    ASSERT_TRUE(remembered->GetFieldDelimiter(choice, delimiter));
    EXPECT_EQ(choice, 2);
    EXPECT_EQ(delimiter, u";");
    // A remembered FTDBase profile gives kNoNamesRow, although a fresh one starts at row 0 in the
    // first test.
    EXPECT_EQ(TFTranslationProfile::Create(file, table, KImportOrder, FTDBase)->GetFieldNameRow(),
              TFTranslationProfile::kNoNamesRow);
    EXPECT_EQ(TFTranslationProfile::Create(file, table, KExportOrder, FTAllAvailable), nullptr);
}

using ImportOptionsTest = Test::ScriptFixture;
using Mapping = TFImportOptions::MappingOption;

// Reduces the entries to pairs, which compare with == and so let whole maps be checked at once.
std::vector<std::pair<HBAbstractKey, Mapping>> MapOf(const TFImportOptions& options) {
    std::vector<std::pair<HBAbstractKey, Mapping>> map;
    for (const TFImportFieldMapEntry& entry : options.GetFieldMap()) map.emplace_back(entry.field, entry.mapping);
    return map;
}

TEST_F(ImportOptionsTest, AStoredMapKeepsItsColumnsWhenTheTableChanges) {
    const HBAbstractKey city = AddField(u"City").GetFieldKey();
    const HBAbstractKey zip = AddField(u"Zip").GetFieldKey();
    const HBAbstractKey gone(987654);
    const DBFieldSpec country = AddField(u"Country");
    const HBAbstractKey& table = country.GetTableKey();
    TFImportOptions stored(mDatabase.File());
    stored.SetTableKey(table);
    // Column 1 names a key that no AddField call returned, and column 3 is left empty. Country is
    // in the table but not in the map.
    stored.GetFieldMap() = {{city, Mapping::kImport}, {gone, Mapping::kImport}, {zip, Mapping::kMatch}, {}};
    stored.Save();
    const HBAbstractKey added = AddField(u"Added").GetFieldKey();

    TFImportOptions options(mDatabase.File());
    ASSERT_TRUE(options.Load(table));
    EXPECT_FALSE(options.IsFresh());
    const auto map = MapOf(options);
    ASSERT_EQ(map.size(), 5u);
    EXPECT_EQ(map[0], std::pair(city, Mapping::kImport));
    // The lost field turns into KUnknown but keeps its slot, so Zip stays at column 2. Fields that
    // the stored map does not name follow from column 3 on, not imported.
    EXPECT_EQ(map[1], std::pair(KUnknown, Mapping::kDoNotImport));
    EXPECT_EQ(map[2], std::pair(zip, Mapping::kMatch));
    EXPECT_EQ(map[3], std::pair(country.GetFieldKey(), Mapping::kDoNotImport));
    EXPECT_EQ(map[4], std::pair(added, Mapping::kDoNotImport));

    options.SetTableKey(TFImportOptions::KNewTable);
    options.SyncWithSchema();
    EXPECT_EQ(MapOf(options), map);
}

// The map never shrinks: with 4 entries, a count of 2 unmaps columns 2 and 3 unless keep is set, a
// count of 6 appends two unmapped ones, and 0 or -1 changes nothing.
TEST_F(ImportOptionsTest, FittingTheMapToTheColumns) {
    const struct {
        int64_t count;
        bool keep;
        size_t size;
        int firstUnmapped;
    } cases[] = {{2, false, 4, 2}, {2, true, 4, 4}, {0, false, 4, 4}, {6, false, 6, 4}, {-1, false, 4, 4}};
    for (const auto& c : cases) {
        TFImportOptions options(mDatabase.File());
        for (int column = 0; column < 4; ++column) {
            options.GetFieldMap().push_back({HBAbstractKey(100 + column), Mapping::kImport});
        }
        options.SetColumnCount(c.count, c.keep);
        const auto map = MapOf(options);
        ASSERT_EQ(map.size(), c.size) << c.count;
        for (int column = 0; column < static_cast<int>(map.size()); ++column) {
            EXPECT_EQ(map[column].second == Mapping::kImport, column < c.firstUnmapped) << c.count << ":" << column;
        }
    }
}

TEST(ExportOptionsTest, AnEmptyRecordHoldsTheCountsAndTheOptionBytes) {
    StringSwapStream written;
    TFExportOptions().Write(written);
    // Four zero bytes hold the counts, and three option bytes follow with the character set in the
    // middle.
    EXPECT_EQ(written.GetBytes(),
              ByteBuffer({0, 0, 0, 0, 0, TFExportOptions::TExportOptions::kDefaultCharacterSet, 1}));

    StringSwapStream stream;
    stream.Write<uint32_t>(0);
    // The value 2 differs from both 0 and 1, which shows that any nonzero byte counts as true for
    // the two switches while the character set keeps the number itself.
    for (int option = 0; option < 3; ++option) stream.Write<uint8_t>(2);
    TFExportOptions read;
    read.options.characterSet = 0;
    ASSERT_TRUE(read.Read(stream));
    EXPECT_TRUE(read.entries.empty() && read.groupBy.empty());
    EXPECT_TRUE(read.options.formatUsingLayout && read.options.fieldNameStyle);
    EXPECT_EQ(read.options.characterSet, 2);
}

}  // namespace
}  // namespace Zelto
