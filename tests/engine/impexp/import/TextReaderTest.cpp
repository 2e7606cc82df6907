#include <gtest/gtest.h>

#include "engine/impexp/import/TFImportCOMMA.h"
#include "engine/impexp/spec/TFTranslationProfile.h"
#include "support/basekit/Sandbox.h"

namespace Zelto::Test {
namespace {

using namespace std::string_literals;
using Rows = std::vector<std::vector<std::string>>;

/// Each record with each of its fields, and the repetitions of a field joined by "|".
Rows Read(TFImportTranslator& reader, const std::filesystem::path& file) {
    UniversalPath path = UniversalPath::FromPosixPath(file);
    EXPECT_TRUE(reader.OpenTranslator(path, nullptr, nullptr));
    EXPECT_TRUE(reader.RestartFile(true));
    reader.RestartData();
    Rows rows;
    DBData value;
    while (reader.GetNextRecord()) {
        auto& row = rows.emplace_back();
        while (reader.GetNextField(&value)) {
            row.push_back(value.GetAsUTF8());
            while (reader.GetNextRepetition(&value)) row.back() += "|" + value.GetAsUTF8();
        }
    }
    EXPECT_FALSE(reader.HasFailed()) << reader.GetError().GetCode();
    return rows;
}

TEST(TextReaderTest, SeparatorsQuotesAndLineEndsAsEachReaderKnowsThem) {
    const TempFolder folder;
    struct Case {
        const char* name;
        std::string bytes;
        bool tabs;
        Rows rows;
    };
    const Case cases[] = {
        {"CR LF", "a,b\r\nc,d", false, {{"a", "b"}, {"c", "d"}}},
        {"LF", "a,b\nc,d\n", false, {{"a", "b"}, {"c", "d"}}},
        {"CR", "a,b\rc,d\r", false, {{"a", "b"}, {"c", "d"}}},
        {"a quoted line break", "x,\"1,2\r\n3\",y\r\n", false, {{"x", "1,2\r3", "y"}}},
        {"doubled quotes", "\"\"\"hi\"\"\"\r", false, {{"\"hi\""}}},
        {"quotes in tabs", "\"a\tb\"\r", true, {{"\"a", "b\""}}},
        {"a group separator in quotes",
         "\"a\x1D"
         "b\",c\r",
         false,
         {{"a|b", "c"}}},
        {"a vertical tab", "a\vb\tc\r", true, {{"a\rb", "c"}}},
        {"a UTF-8 mark", "\xEF\xBB\xBFé,ü", false, {{"é", "ü"}}},
        {"a big-endian mark", "\xFE\xFF\0a\0,\0b"s, false, {{"a", "b"}}},
        {"a little-endian mark",
         "\xFF\xFE"
         "a\0\t\0b\0\r\0"s,
         true,
         {{"a", "b"}}},
    };
    for (const Case& text : cases) {
        SCOPED_TRACE(text.name);
        WriteFile(folder / "text", text.bytes);
        TFTranslationProfile profile(text.tabs ? TFTranslationData::FTTabSep : TFTranslationData::FTCommaSep);
        std::unique_ptr<TFImportTranslator> reader;
        if (text.tabs) {
            reader = std::make_unique<TFImportTAB>(&profile);
        } else {
            reader = std::make_unique<TFImportCOMMA>(&profile);
        }
        EXPECT_EQ(Read(*reader, folder / "text"), text.rows);
    }
}

TEST(TextReaderTest, ColumnsAreCountedAmongTheFirstRecords) {
    const TempFolder folder;
    std::string rows;
    for (int row = 1; row <= 600; ++row) rows += row == 550 ? "a,b,c\r" : "a,b\r";
    WriteFile(folder / "text", rows);
    TFTranslationProfile profile(TFTranslationData::FTCommaSep);
    TFImportCOMMA reader(&profile);
    EXPECT_EQ(Read(reader, folder / "text").size(), 600u);
    EXPECT_EQ(reader.GetColumnCount(), 2);
    EXPECT_EQ(reader.GetMaxNumOfRecords(), 500);
}

}  // namespace
}  // namespace Zelto::Test
