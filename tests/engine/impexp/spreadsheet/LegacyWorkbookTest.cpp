/*
 * Builds old-format spreadsheet files byte by byte and checks that the readers return the right
 * cells, or the right error, from them. The first tests exercise OLEFile alone, which finds a
 * named stream inside a compound document by following chains of sectors. The later ones put
 * workbook records into such a stream, open it through a shared fixture and compare the rows as
 * short tagged strings, such as "n:1.5" for a number or "-" for a cell without a value. Some tests
 * also bound the work done, by counters that the reader keeps, and the last reads files made by
 * outside programs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "SheetReading.h"
#include "WorkbookBytes.h"
#include "engine/impexp/spec/TFExcelProfile.h"
#include "engine/impexp/spreadsheet/OLEFile.h"
#include "engine/impexp/spreadsheet/TFImportExcel.h"
#include "support/basekit/Sandbox.h"

namespace Zelto::Test {
namespace {

using namespace std::string_literals;

UniversalPath PathOf(const std::filesystem::path& file) { return UniversalPath::FromPosixPath(file); }

// The bytes repeat every 251 places, which fits no sector size, so a sector read out of order is
// noticed. For example, byte 0 is 0 and byte 512 is 512 * 7 % 251 = 70.
std::string Pattern(size_t size) {
    std::string bytes;
    for (size_t index = 0; index < size; ++index) bytes += char(index * 7 % 251);
    return bytes;
}

// Reads until a call returns 0. The odd chunk of 777 bytes makes most reads begin and end inside a
// sector. The result can be longer than the stream's stated size, so callers that read from
// compound documents compare only the front.
std::string ReadStream(OLEFile& file) {
    std::string bytes;
    char chunk[777];
    while (const uint32_t count = file.Read(chunk, sizeof chunk)) bytes.append(chunk, count);
    return bytes;
}

TEST(OLEFileTest, ReadsAStreamThroughEveryKindOfChain) {
    TempFolder folder;
    struct Case {
        const char* what;
        size_t size;
        CompoundOptions options;
    };
    // The size picks the kind of chain: the compound format keeps streams below 4096 bytes in mini
    // sectors, so 3000 goes there and 5000 uses ordinary sectors. The unknown byte-order mark goes
    // with little-endian data and must be read as such.
    const Case cases[] = {
        {"sectors", 5000, {}},
        {"scattered sectors", 5000, {.reversed = true}},
        {"big-endian sectors", 5000, {.bigEndian = true, .byteOrderLow = 0xFF, .byteOrderHigh = 0xFE}},
        {"unknown byte order", 5000, {.byteOrderLow = 0x34, .byteOrderHigh = 0x12}},
        {"mini sectors", 3000, {}},
        {"scattered mini sectors", 3000, {.reversed = true}},
        {"big-endian mini sectors", 3000, {.bigEndian = true, .byteOrderLow = 0xFF, .byteOrderHigh = 0xFE}},
    };
    for (const Case& test : cases) {
        const std::string payload = Pattern(test.size);
        WriteFile(folder / "c", Compound(u"Workbook", payload, test.options));
        OLEFile file;
        ASSERT_EQ(file.Open(PathOf(folder / "c"), u"Workbook"), Error::kNone) << test.what;
        EXPECT_EQ(file.GetStreamSize(), test.size) << test.what;
        const std::string read = ReadStream(file);
        // The padding of the last sector may be returned too, so the length is a lower bound and
        // only the first test.size bytes are compared.
        ASSERT_GE(read.size(), test.size) << test.what;
        EXPECT_EQ(read.substr(0, test.size), payload) << test.what;

        // Jumping to the last byte and then back to 1000 makes the reader find its place in the
        // chain again in both directions.
        ASSERT_TRUE(file.SetPosition(uint32_t(test.size - 1))) << test.what;
        char last = 0;
        EXPECT_EQ(file.Read(&last, 1), 1u) << test.what;
        EXPECT_EQ(last, payload.back()) << test.what;
        ASSERT_TRUE(file.SetPosition(1000)) << test.what;
        // Bytes 1000 to 1299 cross the sector boundary at 1024, and several boundaries between
        // mini sectors.
        char middle[300];
        ASSERT_EQ(file.Read(middle, sizeof middle), sizeof middle) << test.what;
        EXPECT_EQ(std::string(middle, sizeof middle), payload.substr(1000, sizeof middle)) << test.what;
        // A position of 1048576 lies far past the end of either stream and must be refused.
        EXPECT_FALSE(file.SetPosition(1 << 20)) << test.what;
    }
}

TEST(OLEFileTest, RefusesDamagedDocumentsWithoutLooping) {
    TempFolder folder;
    const std::string good = Compound(u"Workbook", Pattern(5000));
    // Overwrites bytes without changing the length, so every other offset in the document stays
    // valid and each case has a single fault.
    const auto patched = [&](size_t offset, const std::string& bytes) {
        std::string copy = good;
        copy.replace(offset, bytes.size(), bytes);
        return copy;
    };
    // The stream's sectors are 3 to 12; the allocation table begins at 512.
    const std::pair<const char*, std::string> cases[] = {
        {"sector shift 6", patched(0x1E, U16(6))},
        {"sector shift 32", patched(0x1E, U16(32))},
        {"mini sector shift above the sector shift", patched(0x20, U16(10))},
        {"sector larger than the file", patched(0x1E, U16(20))},
        {"looping chain", patched(512 + 12 * 4, U32(3))},
        {"sector past the end", patched(512 + 5 * 4, U32(90000))},
        {"no such stream", Compound(u"Other", Pattern(5000))},
        {"a storage of that name", Compound(u"Workbook", Pattern(5000), {}, 1)},
        {"short header", good.substr(0, 300)},
    };
    // Whatever the damage, the caller sees the same error and a closed file. The looping case
    // sends sector 12 back to 3, so a reader that followed the chain blindly would never return.
    for (const auto& [what, bytes] : cases) {
        WriteFile(folder / "c", bytes);
        OLEFile file;
        EXPECT_EQ(file.Open(PathOf(folder / "c"), u"Workbook"), Error::kWrongFileType) << what;
        EXPECT_FALSE(file.IsOpen()) << what;
    }

    WriteFile(folder / "c", Compound(u"Workbook1", Pattern(5000)));
    OLEFile longer;
    // A directory entry matches when its name merely begins with the one asked for, so "Workbook1"
    // answers to "Workbook", while "Other" above does not.
    EXPECT_EQ(longer.Open(PathOf(folder / "c"), u"Workbook"), Error::kNone);

    WriteFile(folder / "plain", "not a compound document");
    OLEFile plain;
    EXPECT_EQ(plain.Open(PathOf(folder / "plain"), u"Workbook"), Error::kWrongFileType);
    // Without a stream name the file is read as it is, byte for byte. The same object can be
    // opened again after a failed attempt.
    ASSERT_EQ(plain.Open(PathOf(folder / "plain")), Error::kNone);
    EXPECT_EQ(ReadStream(plain), "not a compound document");
}

TEST(OLEFileTest, FindsAllocationTableSectorsBeyondTheHeaderThroughIndexSectors) {
    // Sectors of 128 bytes: the header lists 109 allocation-table sectors, which reach sector 3487, so the stream at
    // 3500 is found through an extra index sector.
    constexpr uint32_t kEnd = 0xFFFFFFFE;
    constexpr uint32_t kFree = 0xFFFFFFFF;
    // The cast on kFree passes a temporary. The lambda captures nothing, so it may use the
    // constant's value but not bind a reference to it, which resize would otherwise do.
    const auto sector = [](std::vector<uint32_t> entries) {
        std::string bytes;
        entries.resize(32, uint32_t(kFree));
        for (const uint32_t entry : entries) bytes += U32(entry);
        return bytes;
    };
    // These fields take 44 bytes. The nine numbers that follow bring the header to 80, and the 108
    // free slots to 512, which is where sector 3 begins: (3 + 1) * 128.
    std::string header = std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(16, '\0') + U16(0x3E) +
                         U16(3) + "\xFE\xFF" + U16(7) + U16(6) + std::string(10, '\0');
    // Sector N begins at (N + 1) * 128, so sectors 0 to 2 lie in the header and the file's own begin at 3.
    header += U32(2) + U32(4) + U32(0) + U32(0) + U32(kEnd) + U32(0) + U32(5) + U32(1) + U32(3);
    // The unused slots still count for 32 sectors each. Since 109 * 32 = 3488, the first table
    // sector listed in the index sector describes sectors 3488 to 3519.
    for (int entry = 1; entry < 109; ++entry) header += U32(kFree);
    // Makes one directory entry, which fills a whole 128-byte sector here. The stored name length
    // is in bytes and includes a terminating zero unit: "Workbook" gives (8 + 1) * 2 = 18.
    const auto entry = [](std::u16string_view name, uint8_t type, uint32_t start, uint32_t size) {
        std::string bytes(128, '\0');
        for (size_t unit = 0; unit < name.size(); ++unit) bytes.replace(unit * 2, 2, U16(name[unit]));
        bytes.replace(0x40, 2, U16(uint32_t(name.size() + 1) * 2));
        bytes[0x42] = char(type);
        bytes.replace(0x74, 8, U32(start) + U32(size));
        return bytes;
    };
    const std::string payload = Pattern(200);
    std::string file = header;
    // The entry at place 4 holds 7, so the directory continues from sector 4 to sector 7, where
    // the stream's own entry waits. A reader that stopped after sector 4 would not find
    // "Workbook".
    file += sector({kFree, kFree, kFree, 0xFFFFFFFD, 7, 0xFFFFFFFC, 0xFFFFFFFD, kEnd});  // 3: allocation table
    file += entry(u"Root Entry", 5, kEnd, 0);                                            // 4: the directory
    std::vector<uint32_t> index(32, kFree);
    // The last of the 32 places links to the next index sector, which leaves 31 for table sectors.
    // kEnd there closes the chain.
    index[0] = 6;
    index[31] = kEnd;
    file += sector(index);  // 5: the index sector
    std::vector<uint32_t> table(32, kFree);
    // Places are relative to the first sector that this table describes, so sector 3500 is place
    // 12 and leads to 3501, place 13, where the stream ends.
    table[3500 - 3488] = 3501;
    table[3501 - 3488] = kEnd;
    file += sector(table);                                          // 6: allocation-table sector 109
    file += entry(u"Workbook", 2, 3500, uint32_t(payload.size()));  // 7: the directory, continued
    // Fills sectors 8 to 3499, so that the payload lands exactly at sector 3500.
    file += std::string((3500 - 8) * 128, '\0');
    // The 200 bytes are padded to two full sectors, matching the chain of two set up above.
    file += payload + std::string(256 - payload.size(), '\0');

    TempFolder folder;
    WriteFile(folder / "c", file);
    OLEFile reader;
    ASSERT_EQ(reader.Open(PathOf(folder / "c"), u"Workbook"), Error::kNone);
    EXPECT_EQ(ReadStream(reader).substr(0, payload.size()), payload);
}

// Records of the newest version

std::string XF(uint16_t format) { return Record(0x00E0, U16(0) + U16(format) + std::string(16, '\0')); }
// The zero byte after the length is the flags byte and says that the characters are 8-bit.
std::string Format(uint16_t index, std::string_view code) {
    return Record(0x041E, U16(index) + U16(uint32_t(code.size())) + '\0' + std::string(code));
}
std::string Number(uint16_t row, uint16_t column, double value, uint16_t xf = 0) {
    return Record(0x0203, Cell(row, column, xf) + F64(value));
}
// Takes the packed number as it is stored. Its two low bits say how to read the rest, so callers
// shift an integer left by two and add the flags.
std::string RK(uint16_t row, uint16_t column, uint32_t rk, uint16_t xf = 0) {
    return Record(0x027E, Cell(row, column, xf) + U32(rk));
}
std::string Label(uint16_t row, uint16_t column, std::string_view text) {
    return Record(0x0204, Cell(row, column) + Text8(text));
}

/// Cell formats: 0 general, 1 a date (built in), 2 a time (built in), 3 a date and time (built in), 4 "d-mmm-yy".
std::string Formats() { return Format(164, "d-mmm-yy") + XF(0) + XF(14) + XF(20) + XF(22) + XF(164); }

// Gives each test a folder and one profile that all its readers share. A reader gets a pointer to
// that profile and writes its choice of sheet back into it, so what the profile holds after an
// Open is part of the result.
class LegacyWorkbookTest : public testing::Test {
protected:
    // Every call replaces the same book.xls, so finish reading from one workbook before writing
    // the next.
    std::filesystem::path Write(const std::string& stream, std::u16string_view name = u"Workbook") {
        WriteFile(mFolder / "book.xls", Compound(name, stream));
        return mFolder / "book.xls";
    }

    /// Opens the workbook without dialogs, at the chosen worksheet or named range.
    std::unique_ptr<TFImportExcel> Open(const std::filesystem::path& file, uint32_t index = 0,
                                        const unistring& name = {}, int namesRow = TFTranslationProfile::kNoNamesRow,
                                        bool dialogs = false) {
        // All three settings are written on each call, which stops a sheet learned by an earlier
        // reader from leaking into this one.
        mProfile.SetWorksheetIndex(index);
        mProfile.SetWorksheetName(name);
        mProfile.SetFieldNameRow(namesRow);
        auto reader = std::make_unique<TFImportExcel>(&mProfile);
        reader->GetSwitches().noDialog = !dialogs;
        UniversalPath path = PathOf(file);
        // The reader is returned even when opening fails, so that a test can ask it for the error.
        // Data is only started after a successful open.
        if (reader->OpenTranslator(path)) reader->RestartFile(true);
        return reader;
    }

    // The temporary reader is gone when this returns, so the result is a copy of its error.
    Error OpenError(const std::string& stream, uint32_t index = 0, const unistring& name = {}) {
        return Open(Write(stream), index, name)->GetError();
    }

    TempFolder mFolder;
    TFExcelProfile mProfile;
};

TEST_F(LegacyWorkbookTest, ReadsEveryKindOfCellInItsPlace) {
    // "Hello world" is split between the table and a CONTINUE record; "hi" has a formatting run.
    const std::string strings =
        Record(0x00FC, U32(2) + U32(2) + U16(11) + '\0' + "Hello") +
        Record(0x003C, std::string(1, '\0') + " world" + U16(2) + '\x08' + U16(1) + "hi" + U32(0));
    std::string cells;
    // Column 3 gets no record and is expected as "-". The line feed inside the text comes back as
    // a carriage return.
    cells += Number(3, 2, 1.5) + Label(3, 4, "x\ny");
    // 0x193 is 403: the upper bits give 100, and both flags are set, meaning an integer to be
    // divided by 100, hence 1. The second record holds several such numbers from column 3 to
    // column 4, and 5 << 2 | 2 is the plain integer 5.
    cells += RK(4, 2, 0x193) +
             Record(0x00BD, U16(4) + U16(3) + U16(0) + U32(5 << 2 | 2) + U16(0) + U32(6 << 2 | 2) + U16(4));
    // The last byte tells a Boolean from an error: 1 with 0 is true, read as the number 1, and 7
    // with 1 is the error shown as #DIV/0!.
    cells += Record(0x0205, Cell(5, 2) + '\x01' + '\0') + Record(0x0205, Cell(5, 3) + '\x07' + '\x01');
    // An infinite number has no value to import and is expected as the text ERR.
    cells += Number(5, 4, std::numeric_limits<double>::infinity());
    // The format alone does not decide the type. With the same date format, 45000 becomes a date
    // and 45000.5 a date with time, since its fraction is half a day.
    cells += Number(6, 2, 45000, 1) + Number(6, 3, 45000.5, 1) + Number(6, 4, 0.75, 2);
    // A text result continues with 16-bit characters.
    cells += Record(0x0006, Cell(7, 2) + std::string(6, '\0') + "\xFF\xFF" + std::string(6, '\0')) +
             Record(0x0207, U16(6) + '\0' + "abcd") + Record(0x003C, "\x01\xE9\0f\0"s);
    // The first cell names its text by place in the string table, and the second is a blank, which
    // holds its column but no value.
    cells += Record(0x00FD, Cell(7, 3) + U32(0)) + Record(0x0201, Cell(7, 4));
    cells += Record(0x00FD, Cell(8, 2) + U32(1));
    const auto reader = Open(Write(WorkbookStream(Formats() + strings, {{"Data", cells, 3, 9, 2, 5}})));
    ASSERT_EQ(reader->GetError(), Error::kNone);

    // The extent given above is rows 3 up to 9 and columns 2 up to 5, ends not included, so there
    // are 9 - 3 = 6 records of 5 - 2 = 3 columns, counted from the sheet's first used cell.
    EXPECT_EQ(reader->GetRecordCount(), 6);
    EXPECT_EQ(reader->GetColumnCount(), 3);
    // The last row lists one value, because columns after a row's last cell record are left off,
    // while a gap or a blank before that point shows as "-".
    EXPECT_EQ(ReadRows(*reader), (Rows{
                                     {"n:1.5", "-", "t:x\ry"},
                                     {"n:1", "n:5", "n:6"},
                                     {"n:1", "?:#DIV/0!", "t:ERR"},
                                     {"d:2023-03-15", "s:2023-03-15 12:00:00", "h:18:00:00"},
                                     {"?:abcdéf", "t:Hello world", "-"},
                                     {"t:hi"},
                                 }));
    // Restarting must bring back the first row, although the records have been read to their end.
    reader->RestartData();
    EXPECT_EQ(ReadRows(*reader).front().front(), "n:1.5");
}

TEST_F(LegacyWorkbookTest, AStringGoesOnAcrossSeveralContinueRecordsWhoseCharactersChangeSize) {
    // Each CONTINUE record starts with its own flags byte: 8-bit, 16-bit and 8-bit characters again.
    const std::string strings = Record(0x00FC, U32(1) + U32(1) + U16(8) + '\0' + "abc") +
                                Record(0x003C,
                                       "\x01"
                                       "d\0\xE9\0"s) +
                                Record(0x003C, "\0fgh"s);
    std::string cells = Record(0x00FD, Cell(0, 0) + U32(0));
    // A formula's text result obeys the same rule: 1 + 2 + 2 + 2 = 7 characters, starting 16-bit
    // and changing size at every record.
    cells += Record(0x0006, Cell(0, 1) + std::string(6, '\0') + "\xFF\xFF" + std::string(6, '\0')) +
             Record(0x0207, U16(7) + '\x01' + "a\0"s) + Record(0x003C, "\0bc"s) + Record(0x003C, "\x01\xE9\0d\0"s) +
             Record(0x003C, "\0ef"s);
    const auto reader = Open(Write(WorkbookStream(XF(0) + strings, {{"S", cells, 0, 1, 0, 2}})));
    ASSERT_EQ(reader->GetError(), Error::kNone);
    EXPECT_EQ(ReadRows(*reader), (Rows{{"t:abcd\u00e9fgh", "?:abc\u00e9def"}}));
}

TEST_F(LegacyWorkbookTest, SerialsBecomeTheDatesThatTheSpreadsheetShows) {
    struct Case {
        double serial;
        uint16_t xf;
        const char* in1900;
        const char* in1904;
    };
    // The 1900 calendar of spreadsheets counts a 29 February that never was: serial 60 falls on
    // the 28th like 59, and 61 is 1 March. A whole part turns a time into a date with time, 1e12
    // lies beyond any date and stays a number, and -0.25 is six hours before day 0.
    const Case cases[] = {
        {1, 1, "d:1900-01-01", "d:1904-01-02"},
        {59, 1, "d:1900-02-28", "d:1904-02-29"},
        {60, 1, "d:1900-02-28", "d:1904-03-01"},
        {61, 1, "d:1900-03-01", "d:1904-03-02"},
        {0, 4, "d:1899-12-31", "d:1904-01-01"},
        {45000, 4, "d:2023-03-15", "d:2027-03-16"},
        {59.5, 3, "s:1900-02-28 12:00:00", "s:1904-02-29 12:00:00"},
        {1.25, 2, "s:1900-01-01 06:00:00", "s:1904-01-02 06:00:00"},
        {0.5, 2, "h:12:00:00", "h:12:00:00"},
        {1e12, 1, "n:1000000000000", "n:1000000000000"},
        {-0.25, 3, "s:1899-12-30 18:00:00", "s:1903-12-31 18:00:00"},
    };
    // The same serials are read under both epochs. The later one starts 1462 days after the other,
    // so 45000 moves from 2023-03-15 to 2027-03-16.
    for (const bool epoch1904 : {false, true}) {
        std::string cells;
        // The row number doubles as the index of the case, which the comparison below relies on.
        for (uint16_t row = 0; row < std::size(cases); ++row) cells += Number(row, 0, cases[row].serial, cases[row].xf);
        const std::string globals = Formats() + (epoch1904 ? Record(0x0022, U16(1)) : "");
        const auto reader = Open(Write(WorkbookStream(globals, {{"Dates", cells, 0, std::size(cases), 0, 1}})));
        const Rows rows = ReadRows(*reader);
        // The counts must agree first, since the loop uses each row number to index the cases.
        ASSERT_EQ(rows.size(), std::size(cases));
        for (size_t row = 0; row < rows.size(); ++row) {
            EXPECT_EQ(rows[row], std::vector<std::string>{epoch1904 ? cases[row].in1904 : cases[row].in1900})
                << cases[row].serial << (epoch1904 ? " in 1904" : " in 1900");
        }
    }
}

TEST_F(LegacyWorkbookTest, NumberFormatCodesAreClassifiedByTheirLetters) {
    // Deriving from the parser and redeclaring the function makes it callable here without an
    // object.
    struct Probe : ExcelFileParser {
        using ExcelFileParser::ClassifyFormat;
    };
    using enum ExcelFileParser::FormatClass;
    const std::pair<const char16_t*, ExcelFileParser::FormatClass> cases[] = {
        {u"0.00%", kNumber},
        {u"#,##0", kNumber},
        {u"General", kNumber},
        {u"d-mmm-yy", kDate},
        {u"h:mm", kTime},
        {u"mm:ss", kTime},
        {u"m/d/yy h:mm", kDateTime},
        {u"[Red]0.00", kNumber},
        {u"DD/MM/YYYY", kDate},
        {u"mmm", kDate},
        {u"HH:MM", kTime},
        {u"General", kNumber},
        {u"0.0\" days\"", kNumber},
        {u"YYYY-MM-DD HH:MM:SS", kDateTime},
    };
    // The letters count only where they are part of the format: the d in "[Red]" and those in the
    // quoted " days" are ignored, and General is a number. The letter m means minutes beside h or
    // s, and months otherwise, so "mm:ss" is a time and "mmm" a date.
    for (const auto& [code, expected] : cases) EXPECT_EQ(Probe::ClassifyFormat(code), expected) << unistring(code);
}

TEST_F(LegacyWorkbookTest, ReadsTheOlderRecordVersions) {
    // A stream named "Book" of 8-bit texts, in the code page that its CODEPAGE record names. Without one, or with the
    // Windows Latin-1 one, a text is UTF-8 where it is that, else in the Windows Latin-1 set.
    const struct {
        const char* codePage;
        std::string record;
        const char* sheet;
        Rows rows;
    } cases[] = {
        {"none", "", "Bl\u00e4tt", {{"t:caf\u00e9", "t:\u65e5\u672c"}}},
        {"1252", Record(0x0042, U16(1252)), "Bl\u00e4tt", {{"t:caf\u00e9", "t:\u65e5\u672c"}}},
        {"32769", Record(0x0042, U16(32769)), "Bl\u00e4tt", {{"t:caf\u00e9", "t:\u65e5\u672c"}}},
        {"1251", Record(0x0042, U16(1251)), "Bl\u0434tt", {{"t:caf\u0439", "t:\u0436\u2014\u0490\u0436\u045a\u00ac"}}},
        {"unknown", Record(0x0042, U16(1)), "Bl\u00e4tt", {{"t:caf\u00e9", "t:\u65e5\u672c"}}},
    };
    // The two texts tell the decoders apart. "caf\xE9" is not valid UTF-8 and falls back to
    // Latin-1, while the six bytes of the other are valid and give two characters. Under code page
    // 1251 UTF-8 is not tried, so the same bytes give six characters.
    for (const auto& [codePage, record, name, rows] : cases) {
        const std::string globals = Record(0x0809, U16(0x0500) + U16(0x0005) + U16(0) + U16(0)) + record + XF(0);
        // The position has a fixed width, so the list is equally long whatever it says. That
        // allows it to be built once with 0 just to measure it.
        const auto sheetList = [](uint32_t position) {
            return Record(0x0085, U32(position) + '\0' + '\0' + char(5) + "Bl\xE4tt") + Record(0x000A, "");
        };
        const std::string sheet = Record(0x0809, U16(0x0500) + U16(0x0010) + U16(0) + U16(0)) +
                                  Record(0x0200, U16(0) + U16(1) + U16(0) + U16(2) + U16(0)) +
                                  Record(0x0204, Cell(0, 0) + U16(4) + "caf\xE9") +
                                  Record(0x0204, Cell(0, 1) + U16(6) + "\xE6\x97\xA5\xE6\x9C\xAC") + Record(0x000A, "");
        // The sheet follows the globals directly, so their total length is the offset that the
        // sheet list must state.
        const size_t start = (globals + sheetList(0)).size();
        const auto book = Open(Write(globals + sheetList(uint32_t(start)) + sheet, u"Book"));
        ASSERT_EQ(book->GetError(), Error::kNone) << codePage;
        EXPECT_EQ(book->GetWorksheetRecords(), std::vector<unistring>{unistring::FromUTF8(name)}) << codePage;
        EXPECT_EQ(ReadRows(*book), rows) << codePage;
    }

    // A sheet of the oldest version is a plain file, whose formats are counted by their place in it.
    const std::string plain = Record(0x0409, U16(0) + U16(0x0010) + U16(0)) +
                              Record(0x041E, U16(0) + char(7) + "General") +
                              Record(0x041E, U16(0) + char(8) + "d-mmm-yy") +
                              Record(0x0443, std::string(1, '\0') + '\0' + std::string(10, '\0')) +
                              Record(0x0443, std::string(1, '\0') + '\x01' + std::string(10, '\0')) +
                              Record(0x0200, U16(0) + U16(1) + U16(0) + U16(2) + U16(0)) + Number(0, 0, 45000, 1) +
                              Number(0, 1, 2.5, 0) + Record(0x000A, "");
    // The two cell formats name number formats 0 and 1 by place, so format 1 is "d-mmm-yy" and
    // makes 45000 a date, while 2.5 uses General. No compound document is wrapped around the
    // records.
    WriteFile(mFolder / "sheet.xls", plain);
    const auto old = Open(mFolder / "sheet.xls");
    ASSERT_EQ(old->GetError(), Error::kNone);
    EXPECT_EQ(ReadRows(*old), (Rows{{"d:2023-03-15", "n:2.5"}}));
    unistring name;
    old->GetWorksheetName(name);
    // Such a file has no sheet list to take a name from, so the file's own name stands in.
    EXPECT_EQ(name, u"sheet.xls");
}

// The sheet is asked for by a name in Unicode, which matches only if the stored name was decoded
// from its code page first. Row 0 supplies the field names and is still returned as the first row.
TEST_F(LegacyWorkbookTest, ASheetNamedInItsCodePageIsFoundByItsName) {
    // Written by another program in the Shift JIS code page; files/make.py says how.
    const auto book = Open(SourcePath("tests/engine/impexp/spreadsheet/files/shift-jis.xls"), 0, u"\u58f2\u4e0a", 0);
    ASSERT_EQ(book->GetError(), Error::kNone);
    EXPECT_EQ(book->GetWorksheetRecords(), (std::vector<unistring>{u"Intro", u"\u58f2\u4e0a"}));
    EXPECT_EQ(Names(*book), (std::vector<std::string>{"\u54c1\u540d", "\u6570\u91cf"}));
    EXPECT_EQ(ReadRows(*book), (Rows{{"t:\u54c1\u540d", "t:\u6570\u91cf"},
                                     {"t:\u304a\u8336", "n:3"},
                                     {"t:\u6771\u4eac\u306e\u6c34", "n:12.5"}}));
}

TEST_F(LegacyWorkbookTest, ChoosesWorksheetsByPlaceOrNamePassingOverCharts) {
    const std::vector<SheetBytes> sheets = {
        {"One", Label(0, 0, "first"), 0, 1, 0, 1},
        {"Chart", "", 0, 0, 0, 0, 2},
        {"Two", Label(0, 0, "second"), 0, 1, 0, 1},
    };
    const auto file = Write(WorkbookStream(XF(0), sheets));
    const auto first = Open(file);
    // Charts are skipped when sheets are counted, so "Two" has index 1 although it is third in the
    // sheet list.
    EXPECT_EQ(first->GetWorksheetRecords(), (std::vector<unistring>{u"One", u"Two"}));
    EXPECT_EQ(ReadRows(*first), (Rows{{"t:first"}}));
    unistring source;
    first->GetDataSourceName(source);
    EXPECT_EQ(source, u"[book.xls] One");
    UniversalPath path = PathOf(file);
    unistring name;
    // Asking for another sheet's name selects that sheet for a moment. The reader must then put
    // the profile back to index 0 and "One", a name it filled in itself when it opened the file.
    ASSERT_TRUE(first->GetWorkSheetName(path, 1, name));
    EXPECT_EQ(name, u"Two");
    EXPECT_EQ(mProfile.GetWorksheetIndex(), 0) << "the choice is restored";
    EXPECT_EQ(mProfile.GetWorksheetName(), u"One");

    // The temporary reader lives to the end of the whole expression, long enough for ReadRows to
    // use it.
    EXPECT_EQ(ReadRows(*Open(file, 1)), (Rows{{"t:second"}}));
    // A stored name that has moved is found again, and the profile learns its new place.
    EXPECT_EQ(ReadRows(*Open(file, 0, u"Two")), (Rows{{"t:second"}}));
    EXPECT_EQ(mProfile.GetWorksheetIndex(), 1);
    EXPECT_EQ(Open(file, 0, u"Three")->GetError(), Error::kWorksheetMissing);

    // Offered the choice, a host that shows no chooser keeps the sheet that was found, and cancels without one.
    constexpr int kNoNames = TFTranslationProfile::kNoNamesRow;
    EXPECT_EQ(ReadRows(*Open(file, 1, {}, kNoNames, true)), (Rows{{"t:second"}}));
    EXPECT_EQ(Open(file, 0, u"Three", kNoNames, true)->GetError(), Error::kUserCanceled);
}

TEST_F(LegacyWorkbookTest, ANamedRangeIsReadAsATable) {
    // Sheet 1 of the sheet list holds the range B2:C3; the external-sheet table leads there.
    std::string cells = Label(0, 0, "above") + Label(1, 0, "left") + Number(1, 1, 1) + Number(1, 2, 2) +
                        Number(2, 2, 4) + Label(2, 3, "right") + Number(3, 1, 9);
    // The cells reach past the range on three sides and below it, so a reader that ignored the
    // range's bounds would return extra rows or columns.
    const std::vector<SheetBytes> sheets = {{"Intro", Label(0, 0, "x"), 0, 1, 0, 1}, {"Data", cells, 0, 4, 0, 4}};
    // After the token come the place in the external-sheet table, then first and last row and
    // first and last column, counted from 0. Rows 1 to 2 and columns 1 to 2 are B2:C3, with both
    // ends included.
    const std::string area = std::string(1, '\x3B') + U16(0) + U16(1) + U16(2) + U16(1) + U16(2);
    const std::string names = Record(0x0017, U16(1) + U16(0) + U16(1) + U16(1)) +
                              Record(0x0018, U16(0) + '\0' + char(5) + U16(uint32_t(area.size())) + U16(0) +
                                                 std::string(6, '\0') + '\0' + "Block" + area);
    // The special index kNamedRange asks for a range instead of a sheet. With no name given, the
    // only range is taken and its name can be asked for afterwards.
    const auto reader = Open(Write(WorkbookStream(XF(0), sheets, names)), TFExcelProfile::kNamedRange);
    ASSERT_EQ(reader->GetError(), Error::kNone);
    EXPECT_EQ(reader->GetColumnCount(), 2);
    EXPECT_EQ(ReadRows(*reader), (Rows{{"n:1", "n:2"}, {"-", "n:4"}}));
    unistring name;
    reader->GetNamedRangeName(name);
    EXPECT_EQ(name, u"Block");
}

TEST_F(LegacyWorkbookTest, NamesAndTypesComeFromTheFirstRows) {
    std::string cells = Label(0, 0, "Name") + Label(0, 1, "Amount") + Label(0, 2, "Mixed") + Label(0, 3, "Gaps");
    // Row 3 puts a text into Mixed and a blank into Gaps, and row 5 leaves Gaps out. One odd cell
    // in thirty must not change the type of its column.
    for (uint16_t row = 1; row <= 30; ++row) {
        cells += Label(row, 0, "n" + std::to_string(row)) + Number(row, 1, row);
        // A column takes the type that most of its cells have; a blank cell, or one that its row leaves out, tells
        // nothing of it.
        cells += row == 3 ? Label(row, 2, "x") : Number(row, 2, row);
        cells += row == 3 ? Record(0x0201, Cell(row, 3)) : row == 5 ? std::string() : Number(row, 3, row);
    }
    const auto reader = Open(Write(WorkbookStream(XF(0), {{"S", cells, 0, 31, 0, 4}})), 0, {}, 0);
    EXPECT_EQ(Names(*reader), (std::vector<std::string>{"Name", "Amount", "Mixed", "Gaps"}));
    EXPECT_EQ(Types(*reader), (std::vector<DBDataType>{DBDataType::kText, DBDataType::kNumber, DBDataType::kNumber,
                                                       DBDataType::kNumber}));
    // The row of names is a record too, which the import passes over.
    const Rows rows = ReadRows(*reader);
    // 31 rows are the names and the 30 below them, so the index into rows equals the sheet's row
    // number in the checks that follow.
    ASSERT_EQ(rows.size(), 31u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"t:Name", "t:Amount", "t:Mixed", "t:Gaps"}));
    // The blank in the last column is a record and shows as "-", whereas row 5, which has no
    // record there, ends one value earlier.
    EXPECT_EQ(rows[3], (std::vector<std::string>{"t:n3", "n:3", "t:x", "-"}));
    EXPECT_EQ(rows[5], (std::vector<std::string>{"t:n5", "n:5", "n:5"}));
}

TEST_F(LegacyWorkbookTest, RefusesWhatItCannotRead) {
    const std::string sheet = WorkbookStream(XF(0), {{"S", Label(0, 0, "a"), 0, 1, 0, 1}});
    std::string junk;
    // A valid workbook follows these records, so the case shows that the search for the opening
    // record gives up after a limited number.
    for (int record = 0; record < 120; ++record) junk += Record(0x0040, "zz");
    std::string newer = sheet;
    // Changes only the number of the very first record, so the rest of the workbook is still well
    // formed and the version alone causes the error.
    newer.replace(0, 2, U16(0x0A09));
    const std::pair<const char*, std::pair<std::string, Error::Code>> cases[] = {
        {"encrypted",
         {WorkbookStream(Record(0x002F, U16(1)) + XF(0), {{"S", "", 0, 1, 0, 1}}), Error::kOperationAbandoned}},
        {"newer version", {newer, Error::kUnsupportedWorkbookVersion}},
        {"no BOF", {junk + sheet, Error::kWrongFileType}},
        {"no worksheet", {WorkbookStream(XF(0), {}), Error::kWorksheetMissing}},
        {"only charts", {WorkbookStream(XF(0), {{"C", "", 0, 0, 0, 0, 2}}), Error::kWorksheetMissing}},
        {"empty sheet", {WorkbookStream(XF(0), {{"S", "", 0, 0, 0, 0}}), Error::kImportSourceEmpty}},
    };
    for (const auto& [what, test] : cases) EXPECT_EQ(OpenError(test.first), test.second) << what;

    // A declared extent larger than any sheet is held to the format's columns and to the rows that hold cells.
    const auto huge = Open(Write(WorkbookStream(XF(0), {{"S", Label(0, 0, "a"), 0, 0xFFFFFFF0, 0, 0xFFFF}})));
    EXPECT_EQ(huge->GetRecordCount(), 1);
    EXPECT_EQ(huge->GetColumnCount(), 256);
    const auto stated =
        Open(Write(WorkbookStream(XF(0), {{"S", Label(1, 0, "a") + Record(0x0201, Cell(4, 1)), 1, 65535, 0, 2}})));
    // The extent claims rows up to 65535, but the last cell record is the blank in row 4, so rows
    // 1 to 4 make 4 records.
    EXPECT_EQ(stated->GetRecordCount(), 4);
    // Rows without a value make no record, the blank's as those before it.
    EXPECT_EQ(ReadRows(*stated), (Rows{{"t:a"}}));
    const auto empty = Open(Write(WorkbookStream(XF(0), {{"S", "", 0, 65535, 0, 1}})));
    // An extent without any cell still counts as one record, unlike the extent of zero rows above,
    // which is reported as an empty source.
    EXPECT_EQ(empty->GetRecordCount(), 1);
}

TEST_F(LegacyWorkbookTest, ManyNumberAndCellFormatsCostInProportion) {
    // Makes one number format and one cell format for each count, with indexes from 164 upward.
    // The largest, 164 + 3999 = 4163, still fits the 16-bit field. The count in the file name
    // keeps the books apart.
    const auto book = [&](int count) {
        std::string formats;
        for (int index = 0; index < count; ++index) formats += Format(uint16_t(164 + index), "0.0");
        for (int index = 0; index < count; ++index) formats += XF(uint16_t(164 + index));
        const std::filesystem::path path = mFolder / ("formats" + std::to_string(count) + ".xls");
        // A plain record stream, which the reader takes as well: the compound documents of these tests stay small.
        WriteFile(path, WorkbookStream(formats, {{"S", Label(0, 0, "a"), 0, 1, 0, 1}}));
        return path;
    };
    // Each cell format finds its number format at once: a search through the list for each would examine as many as
    // were read before it.
    for (const int count : {10, 4000}) {
        const auto opened = Open(book(count));
        EXPECT_EQ(opened->GetError(), Error::kNone);
        // The limit is one examined format for each cell format. A search through the list would
        // examine about 8 million for 4000 formats, against the 4000 allowed.
        EXPECT_LE(opened->GetNumberFormatsExamined(), uint64_t(count)) << count;
    }
}

TEST_F(LegacyWorkbookTest, RowsWithoutAValueBeforeTheEndOfTheSheetCostNoSearchEach) {
    // A blank cell far below the one value, behind records that are no cells: the rows in between hold no value, and
    // the sheet ends, or its stream is cut short, after the blank.
    std::string cells = Label(0, 0, "a");
    for (int record = 0; record < 200; ++record) cells += Record(0x0040, "zz");
    cells += Record(0x0201, Cell(60000, 0));
    const std::string whole = WorkbookStream(XF(0), {{"S", cells, 0, 65535, 0, 1}});
    // Takes off exactly the closing record, whose length is measured by building it again, so the
    // stream ends right after the blank cell.
    const std::string cut = whole.substr(0, whole.size() - Record(0x000A, "").size());
    const std::pair<const char*, std::pair<std::string, Rows>> cases[] = {
        {"whole", {whole, Rows{{"t:a"}}}},
        // The fields of the last row meet the end of the stream, which ends the records.
        {"cut short", {cut, Rows{{"t:a"}, {"-"}}}},
    };
    for (const auto& [what, test] : cases) {
        const auto reader = Open(Write(test.first));
        ASSERT_EQ(reader->GetError(), Error::kNone) << what;
        EXPECT_EQ(reader->GetRecordCount(), 60001) << what;
        // Opening reads records as well, so the counter is noted here and only the reading of rows
        // is measured.
        const uint64_t opening = reader->GetRecordsRead();
        // The row count of 60001 includes the blank's row, yet the rows without a value are passed
        // over and not returned.
        EXPECT_EQ(ReadRows(*reader), test.second) << what;
        // A few passes over the sheet's records, where a search from the blank's row for each row read them all.
        EXPECT_LE(reader->GetRecordsRead() - opening, 10u * 210) << what;
    }
}

TEST_F(LegacyWorkbookTest, ReadsWorkbooksThatOtherProgramsWrote) {
    const ProgramResult made = RunPython(R"(
import sys, datetime, openpyxl, xlwt
from openpyxl.workbook.defined_name import DefinedName
book = xlwt.Workbook()
first = book.add_sheet("First")
for column, name in enumerate(["Name", "N", "D"]): first.write(0, column, name)
first.write(1, 0, "h\u00e9llo"); first.write(1, 1, 3.25)
first.write(1, 2, datetime.date(2023, 3, 15), xlwt.easyxf(num_format_str="yyyy-mm-dd"))
first.write(2, 0, "a\nb"); first.write(2, 1, 100); first.write(2, 2, True)
book.add_sheet("Second").write(0, 0, "only")
book.save(sys.argv[1] + "/xlwt.xls")
workbook = openpyxl.Workbook()
sheet = workbook.active
sheet.title = "Sales"
sheet.append(["Name", "Amount"])
sheet.append(["Ann", 12.5])
other = workbook.create_sheet("Other")
other["B2"] = "x"
other["C3"] = 3
workbook.defined_names.append(DefinedName("Block", attr_text="Other!$B$2:$C$3"))
workbook.save(sys.argv[1] + "/made.xlsx")
)",
                                         {mFolder.Path().string()});
    ASSERT_EQ(made.status, 0);
    // openpyxl writes only the newer format, so ssconvert turns its workbook into the old one. The
    // assertions stop the test if a tool is missing, before any file is opened.
    ASSERT_EQ(RunProgram({"ssconvert", (mFolder / "made.xlsx").string(), (mFolder / "converted.xls").string()}).status,
              0);

    const auto written = Open(mFolder / "xlwt.xls", 0, {}, 0);
    ASSERT_EQ(written->GetError(), Error::kNone);
    EXPECT_EQ(written->GetWorksheetRecords(), (std::vector<unistring>{u"First", u"Second"}));
    EXPECT_EQ(Names(*written), (std::vector<std::string>{"Name", "N", "D"}));
    // The stored date is a number that only its cell format marks as a date, and Python's True
    // comes back as the number 1.
    EXPECT_EQ(ReadRows(*written),
              (Rows{{"t:Name", "t:N", "t:D"}, {"t:h\u00e9llo", "n:3.25", "d:2023-03-15"}, {"t:a\rb", "n:100", "n:1"}}));
    EXPECT_EQ(ReadRows(*Open(mFolder / "xlwt.xls", 1)), (Rows{{"t:only"}}));

    EXPECT_EQ(ReadRows(*Open(mFolder / "converted.xls")), (Rows{{"t:Name", "t:Amount"}, {"t:Ann", "n:12.5"}}));
    // The range is on the second sheet and is found by its name alone. B2 and C3 are filled, so
    // the first row ends after one value and the second begins with a gap.
    const auto range = Open(mFolder / "converted.xls", TFExcelProfile::kNamedRange, u"Block");
    ASSERT_EQ(range->GetError(), Error::kNone);
    EXPECT_EQ(ReadRows(*range), (Rows{{"t:x"}, {"-", "n:3"}}));
}

}  // namespace
}  // namespace Zelto::Test
