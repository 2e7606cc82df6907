/*
 * Runs the Excel 2007 import against workbooks written by Python libraries and ssconvert, and
 * against packages built by hand for odd or damaged input. A script fills one shared folder before
 * the first test; a test then sets the profile, opens a reader and compares names, types, rows or
 * the error code. Rows are compared as strings whose prefix tells the kind of value: t text, n
 * number, d date, h time, s date with time. A failed open still yields a reader, so that its error
 * can be asked for. The last test calls the parser's number check without a workbook.
 */
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "PackageBuilder.h"
#include "SheetReading.h"
#include "WorkbookBytes.h"
#include "basekit/io/Directory.h"
#include "engine/impexp/spec/TFExcelProfile.h"
#include "engine/impexp/spreadsheet/TFImportExcel2007.h"
#include "support/basekit/Sandbox.h"

namespace Zelto::Test {
namespace {

/// Workbooks as other programs write them, in the folder given as the first argument.
constexpr const char* kMakeWorkbooks = R"(
import sys, datetime, subprocess, openpyxl, xlsxwriter, xlwt
from openpyxl.workbook.defined_name import DefinedName
from openpyxl.utils.datetime import CALENDAR_MAC_1904
folder = sys.argv[1] + "/"

book = openpyxl.Workbook()
sales = book.active
sales.title = "Sales"
sales.append(["Name", "Amount", "When", "Flag"])
sales.append(["Ann", 12.5, datetime.date(2023, 3, 15), True])
sales.append(["Bob", 7, datetime.datetime(1900, 1, 1, 6, 0), False])
sales.append(["007", "1e5", None, "x"])
other = book.create_sheet("Other")
other["B2"] = "x"
other["C3"] = 3
book.defined_names.append(DefinedName("Block", attr_text="Other!$B$2:$C$3"))
book.save(folder + "openpyxl.xlsx")

mac = openpyxl.Workbook()
mac.epoch = CALENDAR_MAC_1904
mac.active.append([datetime.date(1904, 1, 1), datetime.date(2027, 3, 16), datetime.datetime(1903, 12, 31, 18, 0)])
mac.save(folder + "mac.xlsx")

writer = xlsxwriter.Workbook(folder + "xlsxwriter.xlsx")
sheet = writer.add_worksheet("Rich")
bold = writer.add_format({"bold": True})
clock = writer.add_format({"num_format": "hh:mm:ss"})
sheet.write_rich_string("A1", "plain ", bold, "bold", " end")
sheet.write_string("B1", "00123")
sheet.write_number("C1", 0.5, clock)
sheet.write_number("D1", 1.25, clock)
sheet.write_string("A2", "plain ")
sheet.write_number("B2", 1.5)
writer.add_worksheet("Second").write("A1", "second")
writer.define_name("Pair", "=Rich!$A$2:$B$2")
writer.close()

legacy = xlwt.Workbook()
first = legacy.add_sheet("First")
first.write(0, 0, "h\u00e9llo")
first.write(0, 1, 3.25)
first.write(0, 2, datetime.date(2023, 3, 15), xlwt.easyxf(num_format_str="yyyy-mm-dd"))
legacy.save(folder + "xlwt.xls")
subprocess.run(["ssconvert", folder + "xlwt.xls", folder + "ssconvert.xlsx"], check=True, capture_output=True)
)";

// The tests share the generated folder, but gtest builds a new fixture, and so a new mProfile, for
// each test. Within one test the Open calls all rewrite that same profile, whose address earlier
// readers were given, so what a test expects of the profile has to be checked before the next
// Open.
class WorkbookImportTest : public testing::Test {
protected:
    // Runs once before the first test of the suite. The machine needs Python with openpyxl,
    // xlsxwriter and xlwt, and ssconvert on its path.
    static void SetUpTestSuite() {
        sFolder = new TempFolder();
        const ProgramResult made = RunPython(kMakeWorkbooks, {sFolder->Path().string()});
        // The script runs ssconvert with check=True, so a failed conversion raises in Python and
        // shows here as a status other than 0.
        ASSERT_EQ(made.status, 0);
    }
    static void TearDownTestSuite() {
        delete sFolder;
        sFolder = nullptr;
    }

    /// Opens a workbook without dialogs, at the chosen worksheet or named range.
    std::unique_ptr<TFImportExcel2007> Open(const std::filesystem::path& file, uint32_t index = 0,
                                            const unistring& name = {},
                                            int namesRow = TFTranslationProfile::kNoNamesRow, bool dialogs = false) {
        // A name that is not empty wins over the index: index 0 with the name Other opens Other,
        // not the first sheet. The index kNamedRange makes the name that of a named range instead.
        mProfile.SetWorksheetIndex(index);
        mProfile.SetWorksheetName(name);
        mProfile.SetFieldNameRow(namesRow);
        auto reader = std::make_unique<TFImportExcel2007>(&mProfile);
        reader->GetSwitches().noDialog = !dialogs;
        UniversalPath path = UniversalPath::FromPosixPath(file);
        // RestartFile follows only a successful open. The reader is returned either way, as the
        // tests of refused files need its error code.
        if (reader->OpenTranslator(path)) reader->RestartFile(true);
        return reader;
    }
    std::unique_ptr<TFImportExcel2007> Open(const char* name, uint32_t index = 0, const unistring& sheet = {},
                                            int namesRow = TFTranslationProfile::kNoNamesRow) {
        // Joining the folder makes a path, which selects the overload above; the bare name would
        // call this overload again without end.
        return Open(*sFolder / name, index, sheet, namesRow);
    }

    static TempFolder* sFolder;
    // Readers are built on its address and must not outlive the fixture; as locals of the test
    // bodies they are gone first.
    TFExcel2007Profile mProfile;
};

TempFolder* WorkbookImportTest::sFolder = nullptr;

TEST_F(WorkbookImportTest, ReadsTheSheetsThatOpenpyxlWrites) {
    // Names row 0 takes the field names from the first row, which is nevertheless still read as a
    // record.
    const auto reader = Open("openpyxl.xlsx", 0, {}, 0);
    ASSERT_EQ(reader->GetError(), Error::kNone);
    EXPECT_EQ(reader->getParser().GetWorksheetRecords(), (std::vector<unistring>{u"Sales", u"Other"}));
    EXPECT_EQ(Names(*reader), (std::vector<std::string>{"Name", "Amount", "When", "Flag"}));
    // Flag is typed number because its booleans read as 1 and 0; the stray text x does not change
    // that.
    EXPECT_EQ(Types(*reader), (std::vector<DBDataType>{DBDataType::kText, DBDataType::kNumber, DBDataType::kDate,
                                                       DBDataType::kNumber}));
    // The text 1e5 passes as a number and arrives as 100000, while 007 keeps its zeros as text. A
    // date without a time of day is d and one with 06:00 is s, even within the same column.
    EXPECT_EQ(ReadRows(*reader), (Rows{{"t:Name", "t:Amount", "t:When", "t:Flag"},
                                       {"t:Ann", "n:12.5", "d:2023-03-15", "n:1"},
                                       {"t:Bob", "n:7", "s:1900-01-01 06:00:00", "n:0"},
                                       {"t:007", "n:100000", "t:", "t:x"}}));
    unistring source;
    reader->GetDataSourceName(source);
    EXPECT_EQ(source, u"[openpyxl.xlsx] Sales");
    // Opening writes the chosen sheet back: the profile was given index 0 and an empty name and
    // now holds Sales.
    EXPECT_EQ(mProfile.GetWorksheetName(), u"Sales");

    // The stored choice is found again by its name; a named range is read as its rectangle.
    EXPECT_EQ(ReadRows(*Open("openpyxl.xlsx", 0, u"Other")).size(), 2u);
    const auto range = Open("openpyxl.xlsx", TFExcelProfile::kNamedRange, u"Block");
    ASSERT_EQ(range->GetError(), Error::kNone);
    // Block covers B2 to C3 of Other, of which only B2 and C3 are filled, so the empty cells of
    // the rectangle come back as empty text.
    EXPECT_EQ(ReadRows(*range), (Rows{{"t:x", "t:"}, {"t:", "n:3"}}));
    // A name that is not found is an error; the index 0 passed with it does not serve as a
    // fallback.
    EXPECT_EQ(Open("openpyxl.xlsx", 0, u"Missing")->GetError(), Error::kWorksheetMissing);

    // Offered the choice, a host that shows no chooser keeps the sheet that was found, and cancels without one.
    const auto kept = Open(*sFolder / "openpyxl.xlsx", 2, u"Other", TFTranslationProfile::kNoNamesRow, true);
    // The name finds the sheet whatever the index 2 says. Rows and columns before the first used
    // cell are left out, so B2 is the first field of the first record.
    EXPECT_EQ(ReadRows(*kept), (Rows{{"t:x", "t:"}, {"t:", "n:3"}}));
    EXPECT_EQ(Open(*sFolder / "openpyxl.xlsx", 0, u"Missing", TFTranslationProfile::kNoNamesRow, true)->GetError(),
              Error::kUserCanceled);
}

TEST_F(WorkbookImportTest, ReadsRichAndSharedStringsAndTimes) {
    const auto reader = Open("xlsxwriter.xlsx");
    ASSERT_EQ(reader->GetError(), Error::kNone);
    // The three runs of A1 join into one text, and 00123 stays text. C1 and D1 share one time
    // format, yet 0.5 is less than a day and reads as 12:00, while 1.25 is day 1, 1900-01-01, plus
    // a quarter of a day, 06:00.
    EXPECT_EQ(ReadRows(*reader), (Rows{{"t:plain bold end", "t:00123", "h:12:00:00", "s:1900-01-01 06:00:00"},
                                       {"t:plain ", "n:1.5", "t:", "t:"}}));
    const auto pair = Open("xlsxwriter.xlsx", TFExcelProfile::kNamedRange, u"Pair");
    ASSERT_EQ(pair->GetError(), Error::kNone);
    // Pair covers A2 to B2, so the record has two fields and not the sheet's four. The blank at
    // the end of the text must survive.
    EXPECT_EQ(ReadRows(*pair), (Rows{{"t:plain ", "n:1.5"}}));
    EXPECT_EQ(ReadRows(*Open("xlsxwriter.xlsx", 0, u"Second")), (Rows{{"t:second"}}));
}

// The same day number means different dates in the two systems. 2027-03-16 is day 45000 when
// 1904-01-01 is day 0, but 45000 is 2023-03-15 in the 1900 system, so ignoring the workbook's
// setting would shift dates by 1462 days.
TEST_F(WorkbookImportTest, ReadsBothDateSystemsAndWhatSsconvertWrites) {
    // A time before the first day counts back from its day: -0.25 is six hours before 1904-01-01.
    EXPECT_EQ(ReadRows(*Open("mac.xlsx")), (Rows{{"d:1904-01-01", "d:2027-03-16", "s:1903-12-31 18:00:00"}}));
    EXPECT_EQ(ReadRows(*Open("ssconvert.xlsx")), (Rows{{"t:h\u00e9llo", "n:3.25", "d:2023-03-15"}}));
}

TEST_F(WorkbookImportTest, ADateOrTimeAmongNumbersStaysWhatItsFormatSays) {
    // The column is typed number, by most of its cells; a field made for it would count a date in days from year 1.
    const auto reader = Open(SourcePath("tests/engine/impexp/spreadsheet/files/mixed-column.xlsx"), 0, {}, 0);
    ASSERT_EQ(reader->GetError(), Error::kNone);
    EXPECT_EQ(Types(*reader), std::vector<DBDataType>{DBDataType::kNumber});
    // Cells with a date or time format come as text in their displayed form, such as 3/15/2023 or
    // 6:30:00 AM. As bare numbers they could not be told from neighbours such as 2.5.
    EXPECT_EQ(ReadRows(*reader), (Rows{{"t:Value"},
                                       {"n:1"},
                                       {"n:2.5"},
                                       {"t:3/15/2023"},
                                       {"n:4"},
                                       {"n:1"},
                                       {"t:6:30:00 AM"},
                                       {"n:7"},
                                       {"t:text"},
                                       {"t:1/2/2020 3:04:05 AM"},
                                       {"n:10"},
                                       {"n:11"}}));
}

TEST_F(WorkbookImportTest, ReadsAnAwkwardSheetIntoRecords) {
    // Rows out of order, with a gap and one stated twice (the later stands); cells out of order and one stated twice;
    // shared, inline and formula strings, an index beyond the strings, booleans, errors, dates, columns past Z, merged
    // cells and a last row of fewer cells.
    TempFolder folder;
    // The dimension claims rows 1 to 2, yet rows up to 7 have to be read. AA1 states no type and
    // its value is no number, so it must come out as text.
    WritePackage(folder / "awkward.xlsx",
                 OneSheet(R"(<worksheet><dimension ref="A1:AB2"/><sheetData>)"
                          R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="inlineStr"><is><t>When</t></is></c>)"
                          R"(<c r="C1" t="s"><v>4</v></c><c r="AA1"><v>wide</v></c></row>)"
                          R"(<row r="4"><c r="AB4" t="b"><v>1</v></c><c r="A4" t="s"><v>2</v></c>)"
                          R"(<c r="B4" s="2"><v>45000</v></c><c r="C4" t="b"><v>0</v></c></row>)"
                          R"(<row r="2"><c r="A2" t="s"><v>1</v></c><c r="B2" s="2"><v>45351</v></c>)"
                          R"(<c r="C2" t="e"><v>#DIV/0!</v></c><c r="AA2" s="1"><v>0.25</v></c></row>)"
                          R"(<row r="3"><c r="A3" t="s"><v>99</v></c><c r="B3"><v>12.5</v></c><c r="B3"><v>13</v></c>)"
                          R"(<c r="C3" t="s"><v>3</v></c></row>)"
                          R"(<row r="6"><c r="A6" t="s"><v>3</v></c><c r="B6" s="3"><v>45351.5</v></c></row>)"
                          R"(<row r="6"><c r="A6"><v>later</v></c><c r="B6" s="2"><v>45352</v></c></row>)"
                          R"(<row r="7"><c r="A7" t="str"><f>A6</f><v>later</v></c></row>)"
                          R"(</sheetData><mergeCells count="1"><mergeCell ref="A7:C7"/></mergeCells></worksheet>)",
                          R"(<sst><si><t>Name</t></si><si><t>Ann</t></si><si><t>Bob</t></si><si><t>x</t></si>)"
                          R"(<si><r><t>Fl</t></r><r><t>ag</t></r></si></sst>)"));
    const auto reader = Open(folder / "awkward.xlsx", 0, {}, 0);
    ASSERT_EQ(reader->GetError(), Error::kNone);
    // The width is the same for all records: A to Z are the fields 0 to 25 and AB is 27, hence 28.
    ASSERT_EQ(reader->GetColumnCount(), 28);
    // Every field not given is empty text; AA and AB are the fields 26 and 27.
    const auto row = [](std::map<int, std::string> given) {
        std::vector<std::string> fields(28, "t:");
        // The map is the lambda's own copy, so its values can be moved out.
        for (auto& [field, value] : given) fields[field] = std::move(value);
        return fields;
    };
    // Records follow the row numbers, not the order in the part, where row 4 stands before row 2.
    // String index 99 has no entry and leaves field 0 empty, and the second B3 gives 13. Day 45000
    // is 2023-03-15, so 45351 is 2024-02-29 and 45352 the day after, 2024-03-01.
    EXPECT_EQ(ReadRows(*reader),
              (Rows{row({{0, "t:Name"}, {1, "t:When"}, {2, "t:Flag"}, {26, "t:wide"}}),
                    row({{0, "t:Ann"}, {1, "d:2024-02-29"}, {2, "t:#DIV/0!"}, {26, "n:0.25"}}),
                    row({{1, "n:13"}, {2, "t:x"}}), row({{0, "t:Bob"}, {1, "d:2023-03-15"}, {2, "n:0"}, {27, "n:1"}}),
                    // The row without a value makes no record.
                    row({{0, "t:later"}, {1, "d:2024-03-01"}}), row({{0, "t:later"}})}));
}

TEST_F(WorkbookImportTest, RowsThatCannotBeReadBackFailTheImport) {
    // More rows than are held in memory: the later ones wait in the temporary file, which is then cut short.
    constexpr int kRows = 3000;
    std::string rows;
    for (int row = 1; row <= kRows; ++row) {
        const std::string number = std::to_string(row);
        // A row carries 2000 letters, which makes about 6 MB of text in all, and neighbouring rows
        // differ in their letter.
        rows += "<row r=\"" + number + "\"><c r=\"A" + number + "\"><v>" + std::string(2000, 'a' + row % 26) +
                "</v></c></row>";
    }
    TempFolder folder;
    WritePackage(folder / "large.xlsx", OneSheet("<worksheet><sheetData>" + rows + "</sheetData></worksheet>"));
    auto reader = Open(folder / "large.xlsx");
    ASSERT_EQ(reader->GetError(), Error::kNone);
    ASSERT_EQ(reader->GetRecordCount(), kRows);
    const std::filesystem::path temporary = Directory::GetTemporaryDirectory().GetPosixPath();
    // Lists the files ending in .blocks in the temporary directory, whichever process made them.
    // The closing check for none therefore needs no other such files to exist at that time.
    const auto blockFiles = [&temporary] {
        std::vector<std::filesystem::path> found;
        for (const auto& entry : std::filesystem::directory_iterator(temporary)) {
            if (entry.path().extension() == ".blocks") found.push_back(entry.path());
        }
        return found;
    };
    const std::vector<std::filesystem::path> cut = blockFiles();
    ASSERT_FALSE(cut.empty());
    // The files are cut after opening has filled them and while the reader lives, so the loss
    // first shows when rows are read.
    for (const std::filesystem::path& file : cut) std::filesystem::resize_file(file, 0);
    const Rows read = ReadRows(*reader);
    // The failure has to be reported and must not pass for a normal end of the rows; rows read
    // before it may still be returned.
    EXPECT_EQ(reader->GetError(), Error::kWorkbookUnreadable);
    EXPECT_LT(read.size(), size_t{kRows});
    // The file goes with the workbook, failed or not.
    reader.reset();
    EXPECT_TRUE(blockFiles().empty());
}

TEST_F(WorkbookImportTest, RefusesWhatIsNoReadableWorkbook) {
    TempFolder folder;
    // This file and the next are both compound documents and differ in the stream they hold:
    // EncryptedPackage marks a workbook protected by a password, Workbook the older binary format.
    WriteFile(folder / "secret.xlsx", Compound(u"EncryptedPackage", std::string(5000, 'e')));
    WriteFile(folder / "legacy.xls", Compound(u"Workbook", std::string(5000, 'w')));
    // Begins with the signature of a ZIP archive but has none of its structure, so looking at the
    // first bytes is not enough.
    WriteFile(folder / "damaged.xlsx", "PK\x03\x04 this is no archive");
    std::string truncated = ReadFile(*sFolder / "openpyxl.xlsx");
    // A ZIP archive keeps its central directory at the end, so the first half of a file has lost
    // it.
    truncated.resize(truncated.size() / 2);
    WriteFile(folder / "truncated.xlsx", truncated);
    // The package is sound, but its worksheet ends in the middle of a row.
    WritePackage(folder / "broken.xlsx", OneSheet(R"(<worksheet><sheetData><row r="1"><c r="A1"><v>1</v></c></row>)"
                                                  R"(<row r="2"><c r="A2"><v>2</v></c)"));
    const std::pair<const char*, Error::Code> cases[] = {
        {"secret.xlsx", Error::kOperationAbandoned},  {"legacy.xls", Error::kWrongFileType},
        {"damaged.xlsx", Error::kWorkbookUnreadable}, {"truncated.xlsx", Error::kWorkbookUnreadable},
        {"absent.xlsx", Error::kWorkbookUnreadable},  {"broken.xlsx", Error::kWorkbookUnreadable},
    };
    // No rows are read here: even the worksheet that breaks off has to be noticed by Open already.
    for (const auto& [name, code] : cases) EXPECT_EQ(Open(folder / name)->GetError(), code) << name;
}

TEST(Excel2007FileParserTest, TellsNumbersFromTexts) {
    // A leading zero is accepted alone or before a point, so codes such as 00123 keep their
    // digits. NaN, inf and 0x1F are refused although strtod takes them, and 2e lacks the digits of
    // its exponent.
    const std::pair<const char*, bool> cases[] = {
        {"123", true}, {"0", true},      {"0.5", true},   {"1e5", true}, {"-2.5E-3", true},
        {" 7", true},  {"00123", false}, {"0x1F", false}, {"2e", false}, {"NaN", false},
        {"", false},   {"12 kg", false}, {"inf", false},
    };
    for (const auto& [text, number] : cases) EXPECT_EQ(Excel2007FileParser::isNumber(text), number) << text;
}

}  // namespace
}  // namespace Zelto::Test
