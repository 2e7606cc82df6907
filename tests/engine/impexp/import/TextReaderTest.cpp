/*
 * Drives the comma and tab readers over small files written to a temporary folder and compares the
 * records, fields and repetitions that come back. A reader is opened, its file and then its data
 * are restarted, and after that it is pulled record by record; most tests leave this to one shared
 * helper. The others make the calls themselves to stop a read midway, ask for values by position
 * or restart the data. The remaining tests cover guessing a file's type, finding its byte order
 * mark and choosing a reader for a profile.
 */
#include <gtest/gtest.h>

#include "basekit/io/File.h"
#include "basekit/thread/TaskHandler.h"
#include "basekit/thread/Thread.h"
#include "engine/impexp/TFTranslationManager.h"
#include "engine/impexp/import/TFImportCOMMA.h"
#include "engine/impexp/import/TFImportTranslatorService.h"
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
    // Restarting the data comes before the first record; a later call goes back to that record
    // without opening the file again.
    reader.RestartData();
    Rows rows;
    DBData value;
    while (reader.GetNextRecord()) {
        // The reference holds only until the next emplace_back, which may move the rows, so it is
        // taken anew for each record.
        auto& row = rows.emplace_back();
        while (reader.GetNextField(&value)) {
            row.push_back(value.GetAsUTF8());
            while (reader.GetNextRepetition(&value)) row.back() += "|" + value.GetAsUTF8();
        }
    }
    // The loops end on false, which a failed read returns too, so this tells a cut-off file from a
    // finished one.
    EXPECT_FALSE(reader.HasFailed()) << reader.GetError().GetCode();
    return rows;
}

TEST(TextReaderTest, SeparatorsQuotesAndLineEndsAsEachReaderKnowsThem) {
    const TempFolder folder;
    struct Case {
        const char* name;
        // Cases with zero bytes need the s suffix, or the string would end at the first zero.
        // Literals are split after a hex escape where the next letter, such as a or b, would be
        // read as another hex digit.
        std::string bytes;
        bool tabs;
        Rows rows;
    };
    // Expected results follow these rules: CR LF inside quotes becomes a single CR, as does a
    // vertical tab, and a group separator parts repetitions even inside quotes. Quotes mean
    // something to the comma reader only at the start of a value: "a"b"c gives ab"c, since the
    // text after the closing quote is taken as it stands. The tab reader keeps every quote, so a
    // line with just "" in its second column still makes a record.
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
        // A line that holds no value makes no record.
        {"empty values and no line end", "a,,b\n,\n\"\",\"\"\r\n\"\",c\n,,", false, {{"a", "", "b"}, {"", "c"}}},
        {"a line of tabs", "\t\t\na\t\"\"\n\t\"\"\"\"\n", true, {{"a", "\"\""}, {"", "\"\"\"\""}}},
        {"quotes inside a value", "a\"b\",c\n12\" pizza,1\n", false, {{"a\"b\"", "c"}, {"12\" pizza", "1"}}},
        {"a quote after a closed one", "\"a\"b\"c,d\n", false, {{"ab\"c", "d"}}},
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
        // The reader is given the profile's address, so the profile is declared first and outlives
        // it.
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

TEST(TextReaderTest, ValuesAreWholeWhereverTheirBlockEnds) {
    const TempFolder folder;
    // Lines of every length from a few bytes to a few dozen end at every place of the blocks that are read.
    for (const std::string end : {"\n", "\r\n", "\r"}) {
        SCOPED_TRACE(testing::PrintToString(end));
        std::string bytes;
        Rows rows;
        for (int row = 0; bytes.size() < 100'000; ++row) {
            const std::string number = std::to_string(row);
            // Lengths run from 1 to 40 and letters from a to z. Row 0 is a,é0,"q,""0" and its last
            // value reads q,"0; row 1 is bb,é1, and ends in an empty value that is still expected
            // as a field.
            const std::string plain(1 + row % 40, static_cast<char>('a' + row % 26));
            const bool quoted = row % 3 == 0;
            // The two bytes of é, the doubled quote and CR LF are the sequences that a block end
            // could cut in half.
            bytes += plain + ",é" + number + "," + (quoted ? "\"q,\"\"" + number + "\"" : "") + end;
            rows.push_back({plain, "é" + number, quoted ? "q,\"" + number : ""});
        }
        WriteFile(folder / "text", bytes);
        TFTranslationProfile profile(TFTranslationData::FTCommaSep);
        TFImportCOMMA reader(&profile);
        EXPECT_EQ(Read(reader, folder / "text"), rows);
    }
}

TEST(TextReaderTest, AStopIsHeardWithinOneLongValue) {
    const TempFolder folder;
    // The value is 8 MiB long, so that reading it is a long piece of work in itself.
    WriteFile(folder / "long", "Text\n" + std::string(8 << 20, 'x') + "\n");
    TFTranslationProfile profile(TFTranslationData::FTCommaSep);
    TFImportCOMMA reader(&profile);
    UniversalPath path = UniversalPath::FromPosixPath(folder / "long");
    ASSERT_TRUE(reader.OpenTranslator(path, nullptr, nullptr));
    ASSERT_TRUE(reader.RestartFile(true));
    reader.RestartData();
    // The row of names, then the record of the long value.
    ASSERT_TRUE(reader.GetNextRecord());
    ASSERT_TRUE(reader.GetNextRecord());
    // The stop is set only after the record has begun, so it has to be noticed while the field is
    // read. The handler is declared before its scope and so outlives it.
    TaskHandler stopped;
    stopped.SetCancelled(true);
    const ScopedTaskHandler scope(&stopped);
    DBData value;
    EXPECT_FALSE(reader.GetNextField(&value));
    // The error is what sets a stop apart from the plain end of a record, as GetNextField returns
    // false for both.
    EXPECT_EQ(reader.GetError(), Error::kUserCanceled);
    EXPECT_FALSE(reader.GetNextRecord());
}

TEST(TextReaderTest, ColumnsAreCountedAmongTheFirstRecords) {
    const TempFolder folder;
    std::string rows;
    // Record 550 is the only one with three values. It lies beyond the 500 records that are looked
    // at, so the count stays 2 although all 600 are read.
    for (int row = 1; row <= 600; ++row) rows += row == 550 ? "a,b,c\r" : "a,b\r";
    WriteFile(folder / "text", rows);
    TFTranslationProfile profile(TFTranslationData::FTCommaSep);
    TFImportCOMMA reader(&profile);
    EXPECT_EQ(Read(reader, folder / "text").size(), 600u);
    EXPECT_EQ(reader.GetColumnCount(), 2);
    EXPECT_EQ(reader.GetMaxNumOfRecords(), 500);
}

TEST(TextReaderTest, FilesTellTheirTypeAndTheirByteOrderMark) {
    using namespace TFTranslationData;
    const TempFolder folder;
    // Entries are matched by index with the expected types below. A new file needs its type at the
    // same place there, or the loop reads the wrong one or runs past the end.
    const std::pair<const char*, std::string> files[] = {
        {"a.csv", "a,b\r\nc,d\r\n"},
        {"a.txt", "a\tb\r\nc\td\r\n"},
        {"a.htm", "<html><body><table><tr><td>a</td></tr></table></body></html>"},
        {"a.xml", "<?xml version=\"1.0\"?><a/>"},
        {"empty", ""},
        {"a.bin",
         "\x7F"
         "ELF\x02\x01\x01\0\0\0\0"s},
    };
    // An empty file tells nothing, and the type stays.
    const QuadChar expected[] = {FTCommaSep, FTTabSep, FTHTML, FTXML, FTAllAvailable, FTApplication};
    for (size_t index = 0; index < std::size(files); ++index) {
        WriteFile(folder / files[index].first, files[index].second);
        QuadChar type = FTAllAvailable;
        TFTranslationManager::GuessFileType(UniversalPath::FromPosixPath(folder / files[index].first), type);
        EXPECT_EQ(type, expected[index]) << files[index].first;
    }
    // No such file is made here, so the path alone has to give the type.
    QuadChar remote = FTAllAvailable;
    TFTranslationManager::GuessFileType(UniversalPath(UniversalPath::kType_TFNet, u"server", u"shop.tfp12"), remote);
    EXPECT_EQ(remote, FTTFPro);

    const std::tuple<std::string, UnicodeEncodingBOMType, int64_t> marks[] = {
        {"\xEF\xBB\xBF"
         "a",
         UnicodeEncodingBOMType::kUTF8, 3},
        {"\xFF\xFE"
         "a\0"s,
         UnicodeEncodingBOMType::kUTF16LE, 2},
        {"\xFE\xFF\0a"s, UnicodeEncodingBOMType::kUTF16BE, 2},
        {"abc", UnicodeEncodingBOMType::kNone, 0},
    };
    for (const auto& [bytes, mark, size] : marks) {
        WriteFile(folder / "marked", bytes);
        File file(UniversalPath::FromPosixPath(folder / "marked"));
        // Starting at -1 shows that the size is written even when there is no mark and it is 0.
        int64_t markSize = -1;
        EXPECT_EQ(TFTranslationManager::CheckForUnicodeHeader(&file, markSize), mark) << bytes;
        EXPECT_EQ(markSize, size) << bytes;
    }
    int64_t none = -1;
    EXPECT_EQ(TFTranslationManager::CheckForUnicodeHeader(nullptr, none), UnicodeEncodingBOMType::kNone);
    EXPECT_EQ(none, 0);
}

TEST(TextReaderTest, ValuesAreReadForwardsUnlessTheRecordIsCached) {
    const TempFolder folder;
    WriteFile(folder / "text",
              "a\x1D"
              "a2,b,\r");
    TFTranslationProfile profile(TFTranslationData::FTCommaSep);
    TFImportCOMMA reader(&profile);
    UniversalPath path = UniversalPath::FromPosixPath(folder / "text");
    ASSERT_TRUE(reader.OpenTranslator(path, nullptr, nullptr));
    ASSERT_TRUE(reader.RestartFile(true));
    DBData value;
    /// In this order.
    const auto read = [&](std::initializer_list<std::pair<int, int16_t>> places) {
        std::string results;
        for (const auto& [column, repetition] : places) {
            // The sign keeps an empty value, "+", apart from one that was not given, "-". Columns
            // count from 0 and repetitions from 1.
            results += reader.GetData(value, column, repetition) ? "+" + value.GetAsUTF8() : "-";
        }
        return results;
    };

    reader.RestartData();
    ASSERT_TRUE(reader.GetNextRecord());
    // Column 0 cannot be had again once column 1 has been read, hence the last "-".
    EXPECT_EQ(read({{0, 1}, {0, 2}, {0, 3}, {1, 1}, {0, 1}}), "+a+a2-+b-");
    reader.RestartData();
    ASSERT_TRUE(reader.GetNextRecord());
    const TFImportTranslator::CachedColumn columns[] = {{0}, {1}, {2}};
    reader.CacheRecord(columns);
    // With the record cached, any order works: column 2 gives an empty value, and 1 and then 0
    // follow backwards. Repetition 3 and column 3 do not exist and still give "-".
    EXPECT_EQ(read({{2, 1}, {1, 1}, {0, 2}, {0, 1}, {0, 3}, {3, 1}}), "++b+a2+a--");
    EXPECT_FALSE(reader.GetNextRecord());
}

TEST(TextReaderTest, OnlyTheKnownTypesHaveReaders) {
    TFImportTranslatorService service(nullptr);
    for (const QuadChar type : {TFTranslationData::FTHTML, TFTranslationData::FTExcel2003Export_Obsolete,
                                TFTranslationData::FTAllAvailable}) {
        TFTranslationProfile profile(type);
        EXPECT_EQ(service.Create(profile), nullptr) << type.GetQuadAsText().ToUTF8();
    }
    // A profile made without a type differs from one of FTAllAvailable: it does get a reader,
    // though one without records.
    TFTranslationProfile none;
    auto reader = service.Create(none);
    ASSERT_NE(reader, nullptr);
    EXPECT_FALSE(reader->GetNextRecord());
    // This number leaves the encoding at its zero value.
    reader->SetCharacterSet(static_cast<TCharacterSet>(10));
    EXPECT_EQ(reader->GetEncoding(), Unicode::Encoding{});
}

}  // namespace
}  // namespace Zelto::Test
