/*
 * Checks the reading of xlsx packages from the opened file down to single cells. Most tests put a
 * package together from named XML parts, write it to a temporary folder, open it with ExcelParser,
 * select a sheet or a named range, and flatten the range with Cells into "value:type" strings that
 * are easy to compare. Many read the same sheet twice through a CountingFactory, once by events
 * and once by tree, since both readers must agree; its counters also show how much parsing was
 * done. The later tests drive the row store, the string clean-up and the type detection directly.
 * An open ExcelParser holds the lock of the style registry until it is destroyed, so the lifetime
 * of each parser matters.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>
#include <tuple>

#include "PackageBuilder.h"
#include "engine/impexp/spreadsheet/package/PackageFileSystem.h"
#include "engine/impexp/spreadsheet/xlsxread/ExcelParser.h"
#include "engine/impexp/spreadsheet/xlsxread/SharedStringsReader.h"
#include "engine/impexp/spreadsheet/xlsxread/WorksheetReader.h"
#include "engine/impexp/spreadsheet/xlsxwrite/StyleRegistry.h"
#include "engine/impexp/spreadsheet/xmlparse/TFXMLAdapt.h"
#include "engine/impexp/spreadsheet/xmlparse/XMLParserNode.h"
#include "support/basekit/Sandbox.h"

namespace Zelto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace ooxml;
namespace support = Zelto::Test;
using Rows = std::vector<std::vector<std::string>>;

/// Every cell of the range as "value:type", walked as the import walks it; a cell that names a shared string that is
/// not there as "missing REFERENCE=TEXT:type".
Rows Cells(RangeParser& range) {
    Rows rows;
    // Restart comes before the first row, and GetNextRow must step onto a row before its fields
    // are asked for. Rows and fields are numbered from the start of the range, not of the sheet:
    // for the range B2:D7, rows[0][0] of the result is cell B2.
    range.Restart();
    while (range.HasMoreRows()) {
        range.GetNextRow();
        auto& row = rows.emplace_back();
        while (range.HasMoreFields()) {
            const RangeParser::CellInfo cell = range.GetNextField();
            // A cell that names an absent shared string keeps its type, so it comes out as for
            // example "missing C1=99:8", where 99 is the index as the sheet wrote it. Without this
            // branch a test could not tell such a cell from one that holds an empty string.
            const std::string value = cell.missingString
                                          ? "missing " + cell.missingString->reference + "=" + cell.missingString->text
                                          : cell.value;
            row.push_back(value + ":" + std::to_string(cell.type));
        }
    }
    return rows;
}

/// Workbooks made by three other programs, in a folder of their own.
class OtherProgramsTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, because starting Python and three writers for
    // each test would be slow. The tests only read the files made here, so sharing them does not
    // make one test depend on another.
    static void SetUpTestSuite() {
        // Owned through a static pointer so that the folder lasts from here to TearDownTestSuite,
        // across the separate fixture object that each test gets.
        sFolder = new support::TempFolder;
        // The folder's path reaches the script as sys.argv[1]. Both Python libraries write their
        // workbook once in the 1900 and once in the 1904 date system, with "1904" in the file
        // name; the tests look for that text to know which date system to expect. The script stops
        // with an error if ssconvert fails, which the status below reports.
        const support::ProgramResult made = support::RunPython(R"(
import sys, os, datetime, subprocess, warnings
warnings.simplefilter('ignore')
import openpyxl, xlsxwriter
from openpyxl.workbook.defined_name import DefinedName
out = sys.argv[1]

def by_openpyxl(name, epoch1904):
    book = openpyxl.Workbook()
    if epoch1904:
        book.epoch = openpyxl.utils.datetime.CALENDAR_MAC_1904
    people = book.active
    people.title = 'People'
    people.append(['Name', 'Born', 'Score', 'Member'])
    people.append(['Ann', datetime.date(2024, 2, 29), 12.5, True])
    people.append(['Bob & Cy', datetime.datetime(1900, 1, 1, 6, 0), -3, False])
    second = book.create_sheet('Second Sheet')
    second['B2'] = 'only'
    second['D7'] = 7
    book.defined_names.append(DefinedName('Block', attr_text="'Second Sheet'!$B$2:$D$7"))
    book.defined_names.append(DefinedName('Cols', attr_text='People!$A:$B'))
    book.defined_names.append(DefinedName('One', attr_text='People!$A$1'))
    book.save(os.path.join(out, name))

def by_xlsxwriter(name, epoch1904):
    book = xlsxwriter.Workbook(os.path.join(out, name), {'date_1904': epoch1904})
    data = book.add_worksheet('Data')
    bold = book.add_format({'bold': True})
    dates = book.add_format({'num_format': 'yyyy-mm-dd'})
    data.write_rich_string('A1', bold, 'ab', 'c')
    data.write('B1', 'plain')
    data.write('C1', 'line\nbreak')
    data.write_datetime('A2', datetime.datetime(2024, 2, 29), dates)
    data.write_number('B2', 1.5)
    data.write('C2', 'plain')
    book.add_chartsheet('Chart')
    book.add_worksheet('After')
    book.define_name('Range', '=Data!$A$1:$C$2')
    book.close()

by_openpyxl('openpyxl.xlsx', False)
by_openpyxl('openpyxl1904.xlsx', True)
by_xlsxwriter('xlsxwriter.xlsx', False)
by_xlsxwriter('xlsxwriter1904.xlsx', True)
with open(os.path.join(out, 'first.csv'), 'w') as f:
    f.write('Name,Born,Score\nAnn,2024-02-29,12.5\n"Bob, Cy",1999-12-31,-3\n')
with open(os.path.join(out, 'second.csv'), 'w') as f:
    f.write('x,y\n1,2\n')
subprocess.run(['ssconvert', '--merge-to=' + os.path.join(out, 'ssconvert.xlsx'),
                os.path.join(out, 'first.csv'), os.path.join(out, 'second.csv')],
               check=True, stderr=subprocess.DEVNULL)
)",
                                                               {sFolder->Path().string()});
        // A script that failed part way would leave some files out, and the tests would then
        // report trouble with opening files instead of the real cause.
        ASSERT_EQ(made.status, 0);
    }
    static void TearDownTestSuite() {
        // Deleting and then clearing the pointer leaves the suite ready to be set up again, as
        // happens when the tests are run repeatedly in one process.
        delete sFolder;
        sFolder = nullptr;
    }

    // Dereferences sFolder, so it may be called only between SetUpTestSuite and TearDownTestSuite.
    static std::string Path(const char* name) { return (*sFolder / name).string(); }

    ooxml_parser_imp::XMLParserFactory mFactory;
    static support::TempFolder* sFolder;
};

// A static data member that is only declared in its class needs this one definition outside. It is
// null until the suite is set up.
support::TempFolder* OtherProgramsTest::sFolder = nullptr;

// Takes the openpyxl workbook through both date systems: sheet names, cell types, and which
// defined names count as ranges.
TEST_F(OtherProgramsTest, ReadsSheetsNamedRangesAndTypes) {
    for (const char* name : {"openpyxl.xlsx", "openpyxl1904.xlsx"}) {
        ExcelParser book(Path(name), "People book", mFactory, nullptr);
        const bool in1904 = std::string(name).find("1904") != std::string::npos;
        EXPECT_EQ(book.isEpoch1904(), in1904) << name;
        EXPECT_EQ(book.GetWorkbookName(), "People book");
        EXPECT_THAT(book.GetWorksheetRecords(), ElementsAre("People", "Second Sheet"));
        // The same day has two serial numbers, 1462 apart: 45351 - 1462 = 43889. The reader hands
        // on the number as stored, so whoever uses the value must also ask isEpoch1904.
        const std::string born = in1904 ? "43889" : "45351";     // 2024-02-29
        // Here the two numbers differ by 1461 and not 1462, since the 1900 system counts a 29
        // February 1900 that never was, and this moment lies before it. The date falls 1460 days
        // before 1904-01-01, and six hours add 0.25, which makes -1459.75.
        const std::string early = in1904 ? "-1459.75" : "1.25";  // 1900-01-01 06:00
        // Text from the shared strings has type 8, the date 4, the date with a time 5. The
        // booleans come out as 1 and 0 with type 2, the same as plain numbers, so the difference
        // between True and 1 is not kept.
        EXPECT_EQ(Cells(*book.SelectSheet(0)), (Rows{{"Name:8", "Born:8", "Score:8", "Member:8"},
                                                     {"Ann:8", born + ":4", "12.5:2", "1:2"},
                                                     {"Bob & Cy:8", early + ":5", "-3:2", "0:2"}}))
            << name;

        const auto ranges = book.GetNamedRanges();
        // The workbook defines three names, but "One" refers to a single cell and is left out, so
        // two remain and keep their order.
        ASSERT_EQ(ranges.size(), 2u) << name;
        EXPECT_EQ(ranges[0].name, "Block");
        EXPECT_EQ(ranges[0].sheetIndex, 1);
        // Corners are written as {row, column} counted from 1, so B2:D7 becomes {2, 2} to {7, 4}.
        EXPECT_EQ(ranges[0].range, (xl::CellRange{{2, 2}, {7, 4}}));
        EXPECT_EQ(ranges[1].name, "Cols");
        // A range of whole columns has row 0 in both corners, which stands for no bound on the
        // rows. The selection further down turns it into the three rows that the sheet has.
        EXPECT_EQ(ranges[1].range, (xl::CellRange{{0, 1}, {0, 2}}));

        const auto block = book.SelectNamedRange(0);
        // The index counts in the list from GetNamedRanges, not in the workbook's own list of
        // names. The column names are the letters of the sheet, so a block that starts in column B
        // starts with "B".
        EXPECT_THAT(block->GetColumnNames(), ElementsAre("B", "C", "D"));
        const Rows blockCells = Cells(*block);
        // Rows 2 to 7 make six records. Only B2 and D7 hold something; the cells between come out
        // as ":1", an empty value of type 1, so each record has the same three fields.
        ASSERT_EQ(blockCells.size(), 6u);
        EXPECT_EQ(blockCells[0], (std::vector<std::string>{"only:8", ":1", ":1"}));
        EXPECT_EQ(blockCells[5], (std::vector<std::string>{":1", ":1", "7:2"}));
        EXPECT_EQ(Cells(*book.SelectNamedRange(1)),
                  (Rows{{"Name:8", "Born:8"}, {"Ann:8", born + ":4"}, {"Bob & Cy:8", early + ":5"}}));
    }
}

// Covers strings stored in several formatted runs, and a chart sheet standing between two
// worksheets.
TEST_F(OtherProgramsTest, ReadsSharedAndRichStringsAndLeavesChartSheetsOut) {
    for (const char* name : {"xlsxwriter.xlsx", "xlsxwriter1904.xlsx"}) {
        ExcelParser book(Path(name), "", mFactory, nullptr);
        EXPECT_EQ(book.isEpoch1904(), std::string(name).find("1904") != std::string::npos);
        // The chart sheet is second in the workbook but takes no place in this list, so "After"
        // has index 1. Indices into the records are therefore not positions in the workbook.
        EXPECT_THAT(book.GetWorksheetRecords(), ElementsAre("Data", "After"));
        const std::string born = book.isEpoch1904() ? "43889" : "45351";
        // The runs "ab" and "c" are joined to "abc", and the line feed inside the third string
        // comes out as a carriage return, the form that sanitizeString gives to line breaks.
        EXPECT_EQ(Cells(*book.SelectSheet(0)),
                  (Rows{{"abc:8", "plain:8", "line\rbreak:8"}, {born + ":4", "1.5:2", "plain:8"}}));
        // A worksheet with no cells gives no records at all, rather than one record of empty
        // fields.
        EXPECT_THAT(Cells(*book.SelectSheet(1)), IsEmpty());
        const auto ranges = book.GetNamedRanges();
        ASSERT_EQ(ranges.size(), 1u);
        EXPECT_EQ(ranges[0].sheetIndex, 0);
        // The range covers rows 1 and 2 of "Data", so the walk gives two records.
        EXPECT_EQ(Cells(*book.SelectNamedRange(0)).size(), 2u);
    }

    // The third workbook was merged from two CSV files, whose names became the names of the
    // sheets. Its dates were recognised from text by the converter, so type 4 below comes from the
    // format it chose.
    ExcelParser book(Path("ssconvert.xlsx"), "", mFactory, nullptr);
    EXPECT_FALSE(book.isEpoch1904());
    EXPECT_THAT(book.GetWorksheetRecords(), ElementsAre("first.csv", "second.csv"));
    EXPECT_THAT(book.GetNamedRanges(), IsEmpty());  // A title and a print area that refers to nothing.
    const Rows first = Cells(*book.SelectSheet(0));
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[1], (std::vector<std::string>{"Ann:8", "45351:4", "12.5:2"}));
    EXPECT_EQ(first[2], (std::vector<std::string>{"Bob, Cy:8", "36525:4", "-3:2"}));
    EXPECT_EQ(Cells(*book.SelectSheet(1)), (Rows{{"x:8", "y:8"}, {"1:2", "2:2"}}));
}

/// A workbook of the folder "files", which its make.py wrote as other programs write them.
std::string Committed(const char* name) {
    // Unlike the workbooks of OtherProgramsTest, these files lie in the source tree, so the tests
    // that use them start no other program.
    return support::SourcePath(std::filesystem::path("tests/engine/impexp/spreadsheet/files") / name).string();
}

TEST(WriterFilesTest, ASheetThatStatesASingleCellIsReadToItsLastRow) {
    ooxml_parser_imp::XMLParserFactory factory;
    ExcelParser book(Committed("stated-a1.xlsx"), "", factory, nullptr);
    const Rows cells = Cells(*book.SelectSheet(0));
    // One row of names and 150 items make 151 rows. Trusting the stated single cell would have
    // ended the range at its first row, which is why the last row is compared too.
    ASSERT_EQ(cells.size(), 151u);
    EXPECT_EQ(cells.front(), (std::vector<std::string>{"Item:8", "Count:8"}));
    EXPECT_EQ(cells.back(), (std::vector<std::string>{"item 150:8", "150:2"}));
}

/// A package written for one test.
class XlsxReaderTest : public ::testing::Test {
protected:
    // Gives back the path of a new package and leaves it on disk for the fixture's lifetime, so a
    // test can open it as often as it needs.
    std::string Write(const support::Parts& parts) {
        // The count goes up with each call, giving book1.xlsx, book2.xlsx and so on. A test may
        // thus write a second package while a parser still has the first one open.
        const auto path = mFolder / ("book" + std::to_string(++mCount) + ".xlsx");
        support::WritePackage(path, parts);
        return path.string();
    }
    /// The cells of the one sheet, read by events and by tree alike.
    Rows SheetCells(const std::string& sheet, const std::string& strings = {}) {
        // The package is written once and read by both readers, so a difference between the
        // results can come only from the reading.
        const std::string path = Write(support::OneSheet(sheet, strings));
        Rows byEvents;
        Rows byTree;
        for (bool events : {true, false}) {
            // With true the factory lets the sheet be read by events, with false the reading goes
            // through the tree.
            support::CountingFactory factory(mFactory, events);
            ExcelParser book(path, "", factory, nullptr);
            (events ? byEvents : byTree) = Cells(*book.SelectSheet(0));
        }
        // Reports a difference between the readers but does not stop, so the caller's own
        // comparison still runs on the result by events. The sheet's XML is printed to tell which
        // case failed.
        EXPECT_EQ(byEvents, byTree) << sheet;
        return byEvents;
    }

    support::TempFolder mFolder;
    int mCount = 0;
    ooxml_parser_imp::XMLParserFactory mFactory;
};

// The flag is compared as it stands: "true", "1" and "on" switch to the 1904 system, while "TRUE",
// a flag that is left out and a missing workbookPr leave the workbook in the 1900 system.
TEST_F(XlsxReaderTest, TakesTheDateSystemFromExactFlags) {
    const struct {
        const char* properties;
        bool in1904;
    } cases[] = {
        {R"(<workbookPr date1904="true"/>)", true},
        {R"(<workbookPr date1904="1"/>)", true},
        {R"(<workbookPr date1904="on"/>)", true},
        {R"(<workbookPr date1904="false"/>)", false},
        {R"(<workbookPr date1904="0"/>)", false},
        {R"(<workbookPr date1904="TRUE"/>)", false},
        {"<workbookPr/>", false},
        {"", false},
    };
    for (const auto& [properties, in1904] : cases) {
        support::Parts parts = support::OneSheet("<worksheet/>");
        // The empty sheets element has to be there even though no sheet is read: a workbook part
        // without one makes the constructor throw xmlparser::NotFound, as RefusesWhatIsNoWorkbook
        // shows.
        parts["xl/workbook.xml"] = std::string("<workbook>") + properties + "<sheets/></workbook>";
        EXPECT_EQ(ExcelParser(Write(parts), "", mFactory, nullptr).isEpoch1904(), in1904) << properties;
    }
}

// The lock covers the whole life of the parser, from its constructor to its destructor. Other
// tests here keep two or three parsers open in the same thread, which works only because that
// thread can hold the lock more than once; another thread has to wait.
TEST_F(XlsxReaderTest, HoldsTheRegistryLockWhileOpen) {
    const auto tryLockElsewhere = [] {
        bool locked = false;
        // The attempt needs a thread of its own: for the thread that already holds the mutex,
        // try_lock would succeed if the mutex is recursive and be undefined if it is not. Joining
        // before the return makes the write to locked visible here.
        std::thread([&] {
            locked = Style::sExcelMutex.try_lock();
            // The mutex must be given back by the thread that took it, and before that thread
            // ends, or later tests would wait for it for good.
            if (locked) Style::sExcelMutex.unlock();
        }).join();
        return locked;
    };
    {
        ExcelParser book(Write(support::OneSheet("<worksheet/>")), "", mFactory, nullptr);
        EXPECT_FALSE(tryLockElsewhere());
    }
    // The parser went out of scope with the block above, and its destructor released the lock.
    EXPECT_TRUE(tryLockElsewhere());
}

// A sheet is found by its relationship id, never by the number in its file name. Chart and Missing
// are dropped: one has a relationship of another type, the other has none.
TEST_F(XlsxReaderTest, FindsSheetsThroughTheirRelationships) {
    support::Parts parts = support::OneSheet(
        "<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
        "</sheetData></worksheet>");
    parts["xl/workbook.xml"] = std::string("<workbook xmlns:r=\"") + support::kRelationshipsNamespace +
                               R"("><sheets><sheet name="Chart" r:id="rId9"/><sheet name="Missing" r:id="rId7"/>)"
                               R"(<sheet name="Rooted" r:id="rId1"/><sheet name="Relative" r:id="rId2"/>)"
                               R"(<sheet name="Rooted" r:id="rId3"/></sheets></workbook>)";
    // The type for rId9 is the worksheet type with an "s" added, so it must be compared whole and
    // not by its beginning. A target that starts with a slash counts from the root of the package,
    // the others from the folder xl; "./more/../worksheets/sheet2.xml" comes down to
    // xl/worksheets/sheet2.xml. The id rId2 appears twice, and the later entry of type "other"
    // must not displace the first.
    parts["xl/_rels/workbook.xml.rels"] =
        std::string("<Relationships>") + R"(<Relationship Id="rId9" Type=")" + support::kWorksheetType +
        R"(s" Target="chartsheets/sheet1.xml"/><Relationship Id="rId1" Type=")" + support::kWorksheetType +
        R"(" Target="/xl/worksheets/sheet1.xml"/><Relationship Id="rId2" Type=")" + support::kWorksheetType +
        R"(" Target="./more/../worksheets/sheet2.xml"/><Relationship Id="rId3" Type=")" + support::kWorksheetType +
        R"(" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="other" Target="x"/></Relationships>)";
    parts["xl/worksheets/sheet2.xml"] =
        R"(<worksheet><sheetData><row r="1"><c r="A1"><v>2</v></c></row></sheetData></worksheet>)";
    ExcelParser book(Write(parts), "", mFactory, nullptr);
    // Both positions of a repeated name select the sheet added last.
    EXPECT_THAT(book.GetWorksheetRecords(), ElementsAre("Rooted", "Relative", "Rooted"));
    EXPECT_EQ(Cells(*book.SelectSheet(0)), (Rows{{"1:2"}}));
    EXPECT_EQ(Cells(*book.SelectSheet(1)), (Rows{{"2:2"}}));
    EXPECT_EQ(Cells(*book.SelectSheet(2)), (Rows{{"1:2"}}));
    // Three sheets are left, so 2 is the last valid index, and 3 is refused instead of being
    // clamped to a sheet that exists.
    EXPECT_THROW(book.SelectSheet(3), ExcelParser::InvalidFile);
}

// Lists many forms of a defined name in one workbook and checks which survive, in which order and
// with which sheet index.
TEST_F(XlsxReaderTest, CollectsOnlyVisibleRangesOfCells) {
    support::Parts parts = support::OneSheet(
        R"(<worksheet><dimension ref="A1:C4"/><sheetData><row r="4"><c r="C4"><v>9</v></c></row></sheetData>)"
        "</worksheet>");
    // Kept are ranges on one sheet, with or without dollar signs and quotes; a doubled quote in a
    // sheet name stands for one, so 'It''s' finds It's. Left out are the single cell, the name
    // with hidden="1", the reference into another workbook, the deleted reference, the union and
    // the backwards range.
    parts["xl/workbook.xml"] =
        std::string("<workbook xmlns:r=\"") + support::kRelationshipsNamespace +
        R"("><sheets><sheet name="S" r:id="rId1"/><sheet name="My Sheet" r:id="rId1"/><sheet name="a" r:id="rId1"/>)"
        R"(<sheet name="It's" r:id="rId1"/></sheets><definedNames>)"
        R"(<definedName name="spaced">'My Sheet'!$A$1:$C$10</definedName>)"
        R"(<definedName name="cell">S!$A$1</definedName>)"
        R"(<definedName name="hidden" hidden="1">S!$A$1:$B$2</definedName>)"
        R"(<definedName name="shown" hidden="true">S!$A$1:$B$2</definedName>)"
        R"(<definedName name="short">'a'!A1:B2</definedName>)"
        R"(<definedName name="quote">'It''s'!A1:B2</definedName>)"
        R"(<definedName name="other">[1]S!A1:B2</definedName>)"
        R"(<definedName name="deleted">S!#REF!:B2</definedName>)"
        R"(<definedName name="union">S!A1:B2,S!C3:D4</definedName>)"
        R"(<definedName name="backwards">S!C3:A1</definedName>)"
        R"(<definedName name="rows">S!$2:$3</definedName>)"
        R"(<definedName name="lost">Nowhere!A1:B2</definedName>)"
        R"(<definedName name="empty"></definedName><definedName name="after">S!A1:B2</definedName>)"
        R"(</definedNames></workbook>)";
    // The name "after" is absent from the expected list although its range would do: it follows
    // the name without text, and the collecting ends there.
    ExcelParser book(Write(parts), "", mFactory, nullptr);
    std::vector<std::string> names;
    for (const auto& range : book.GetNamedRanges()) {
        // Puts name, sheet index and range into one string, as in "spaced@1 A1:C10", so that a
        // single comparison covers all three and the order.
        names.push_back(range.name + "@" + std::to_string(range.sheetIndex) + " " + range.range.first.toString() + ":" +
                        range.range.last.toString());
    }
    // "lost" names a sheet that does not exist. It stays in the list with index 4, one past the
    // last of the four sheets, so that the positions of the other names hold; only selecting it
    // fails, as checked below.
    EXPECT_THAT(names, ElementsAre("spaced@1 A1:C10", "shown@0 A1:B2", "short@2 A1:B2", "quote@3 A1:B2", "rows@0 2:3",
                                   "lost@4 A1:B2"));
    // Whole rows have no columns of their own, so the sheet supplies A to C. Rows 2 and 3 hold no
    // cells, yet two records of three empty fields come out, as the range asks for them.
    EXPECT_EQ(Cells(*book.SelectNamedRange(4)), (Rows{{":1", ":1", ":1"}, {":1", ":1", ":1"}}));
    EXPECT_THROW(book.SelectNamedRange(5), ExcelParser::InvalidFile);
}

// Brings together number formats, shared strings and bad string indices in one sheet.
TEST_F(XlsxReaderTest, ReadsCellsWithTheirFormatsAndStrings) {
    // Indices count from 0: "zero", then "Hello World" joined from three runs without the phonetic
    // text, then an empty string, then one with two escaped line breaks. The second run is a
    // single space and must survive, or the words would run together.
    const std::string strings =
        R"(<sst><si><t>zero</t></si><si><r><rPr><b/></rPr><t>Hello</t></r>)"
        R"(<r><t xml:space="preserve"> </t></r><r><t>World</t></r><rPh><t>ignored</t></rPh></si>)"
        R"(<si><t/></si><si><t>three_x000D__x000A_end</t></si></sst>)";
    // Index 4 is the first one past the table, and 18446744073709551616 is 2 to the power of 64:
    // cut to 64 bits it would become 0 and wrongly show "zero". The index " 1 " is read with its
    // blanks ignored. C3 names the empty string and keeps type 8, while A3 and D3, which are not
    // in the sheet, have type 1.
    EXPECT_EQ(SheetCells(R"(<worksheet><sheetData>)"
                         R"(<row r="1"><c r="A1" t="s"><v>3</v></c><c r="B1" t="s"><v>1</v></c>)"
                         R"(<c r="C1" t="s"><v>99</v></c><c r="D1" t="s"><v>-1</v></c></row>)"
                         R"(<row r="2"><c r="A2" s="1"><v>0.25</v></c><c r="B2"><v>42</v></c><c r="C2"><v>abc</v></c>)"
                         R"(<c r="D2" s="2"><v>45351</v></c></row>)"
                         R"(<row r="3"><c r="B3" s="3"><v>45351.5</v></c><c r="C3" t="s"><v>2</v></c></row>)"
                         R"(<row r="4"><c r="A4" t="s"><v>x</v></c><c r="B4" t="s"><v>18446744073709551616</v></c>)"
                         R"(<c r="C4" t="s"><v> 1 </v></c><c r="D4" t="s"><v>4</v></c></row>)"
                         R"(</sheetData></worksheet>)",
                         strings),
              // A cell that names no string of the table, by an index past it, negative, past 64 bits or no number
              // at all, takes no other's text.
              // A string is text, whatever the style of its cell.
              (Rows{{"three\r\rend:8", "Hello World:8", "missing C1=99:8", "missing D1=-1:8"},
                    {"0.25:2", "42:2", "abc:1", "45351:4"},
                    {":1", "45351.5:5", ":8", ":1"},
                    {"missing A4=x:8", "missing B4=18446744073709551616:8", "Hello World:8", "missing D4=4:8"}}));

    // Without a stated dimension the extent is worked out from the rows, a row without its number being the one after
    // the previous row.
    const Rows extent = SheetCells(R"(<worksheet><sheetData><row r="2"><c r="B2"><v>b</v></c></row>)"
                                   R"(<row r="7"><c r="D7"><v>d</v></c></row><row><c r="A9"><v>last</v></c></row>)"
                                   R"(</sheetData></worksheet>)");
    // The rows are 2, 7 and, for the one without a number, 8, so the extent has seven rows. Its
    // cell says A9, but the row of a cell is taken from its row element; only the column A counts,
    // which widens the extent to A to D.
    ASSERT_EQ(extent.size(), 7u);
    EXPECT_THAT(extent.back(), ElementsAre("last:1", ":1", ":1", ":1"));
    // A stated single cell without any cell in the data gives no records.
    EXPECT_THAT(SheetCells(R"(<worksheet><dimension ref="A1"/><sheetData/></worksheet>)"), IsEmpty());
}

TEST_F(XlsxReaderTest, KeepsRowsOfAnySizeWhereverTheyAreStored) {
    // Enough rows to fill several blocks of the sheet's store, and a row larger than a block between them; in order
    // and backwards, held in memory or waiting in the file, read by events and by tree.
    constexpr int kRows = 2500;
    // 1,500,000 bytes in one row force the store to deal with a piece larger than a block, with
    // ordinary rows of 450 bytes before and after it.
    constexpr int kLargeRow = 1200;
    const auto text = [](int row) {
        // Neighbouring rows are filled with different letters, so a row read from its neighbour's
        // place would be noticed. Row 1200, for example, is made of "e", since 1200 % 26 is 4.
        return std::string(row == kLargeRow ? 1500000 : 450, static_cast<char>('a' + row % 26));
    };
    const auto rowOf = [&](int row) {
        const std::string number = std::to_string(row);
        return "<row r=\"" + number + "\"><c r=\"A" + number + "\"><v>" + number + "</v></c><c r=\"B" + number +
               "\"><v>" + text(row) + "</v></c></row>";
    };
    std::string forwards;
    std::string backwards;
    for (int row = 1; row <= kRows; ++row) {
        forwards += rowOf(row);
        // Prepending each row gives the same rows in descending order, so the reader meets row
        // 2500 first and must still hand them out from 1 upwards.
        backwards = rowOf(row) + backwards;
    }
    for (const std::string& rows : {forwards, backwards}) {
        const fs::FileSystem package(
            Write(support::OneSheet("<worksheet><sheetData>" + rows + "</sheetData></worksheet>")), false);
        // This variable does not hide the namespace of the same name: a name followed by :: is
        // looked up among namespaces and types only, so xl::reader::Sheet below still means the
        // reader.
        const fs::Dir xl = package.getRoot().getSubdir("xl");
        const parser::Strings strings(xl.getFile("sharedStrings.xml"), mFactory, nullptr);
        const parser::Styles styles(xl.getFile("styles.xml"), mFactory, nullptr);
        // With 0 bytes held, the rows go out to the file and are fetched back; the second value is
        // the reader's own setting.
        for (const uint64_t held : {uint64_t{0}, xl::reader::kHeldSheetBytes}) {
            for (bool events : {true, false}) {
                support::CountingFactory factory(mFactory, events);
                xl::reader::Sheet sheet(xl.getSubdir("worksheets").getFile("sheet1.xml"), strings, styles, factory,
                                        nullptr, {.heldBytes = held});
                // Reads the sheet's part. It has to run before usedDimension, which reports what
                // this reading found.
                sheet.initializeSheetFromDOM();
                // The range keeps working on the sheet it is given by pointer, so the sheet must
                // outlive it; here both end with the same pass of the loop.
                xl::reader::SheetParser range(&sheet, sheet.usedDimension());
                const Rows cells = Cells(range);
                ASSERT_EQ(cells.size(), size_t{kRows});
                // Takes both ends and the rows on each side of the large one, where a wrong block
                // or offset would show first. Row n lies at index n - 1, as the data begin in row
                // 1.
                for (int row : {1, 2, kLargeRow - 1, kLargeRow, kLargeRow + 1, kRows}) {
                    EXPECT_EQ(cells[row - 1][0], std::to_string(row) + ":2") << held << events;
                    // Compared inside EXPECT_TRUE so that a failure prints the row number and not
                    // a million and a half characters.
                    EXPECT_TRUE(cells[row - 1][1] == text(row) + ":1") << row << " " << held << events;
                }
                // Looked up out of order, each row is still itself.
                EXPECT_EQ(sheet.valueStringAt({kRows, 1}), std::to_string(kRows));
                // Row 3 is asked for after row 2500, and the large row after that, so each lookup
                // must find its block without counting on the one before.
                EXPECT_EQ(sheet.valueStringAt({3, 1}), "3");
                EXPECT_EQ(sheet.valueStringAt({kLargeRow, 2}).size(), text(kLargeRow).size());
            }
        }
    }
}

TEST(ByteBlocksTest, GivesBackEveryPieceWhetherHeldOrInTheFile) {
    // Pieces of many sizes, one larger than a block, over a few mebibytes.
    std::vector<std::string> pieces;
    // Sizes run from 0 to 996 bytes and start over, so empty pieces are among them. The 6000
    // pieces come to about 3 MB, and the large one added in the middle brings the total to about
    // 4.5 MB.
    for (int i = 0; i < 6000; ++i) pieces.emplace_back(static_cast<size_t>(i % 997), static_cast<char>('A' + i % 26));
    pieces.insert(pieces.begin() + 3000, std::string(1500000, 'z'));
    // The three limits stand for nothing held, part held and everything held. At 2 MiB, which is
    // 2,097,152 bytes, the pieces do not fit, so blocks must go to the file; the largest size_t is
    // never reached, and no block may leave memory.
    for (const size_t held : {size_t{0}, size_t{2} << 20, ~size_t{0}}) {
        tools::ByteBlocks blocks(held);
        std::vector<tools::ByteBlocks::Place> places;
        // places runs parallel to pieces, so places[i] is the way back to pieces[i] in the checks
        // below.
        for (const std::string& piece : pieces) places.push_back(blocks.addText(piece));
        const size_t inFile = blocks.blocksInFile();
        EXPECT_EQ(inFile > 0, held != ~size_t{0}) << held;
        // From the end, then from the start: each piece wherever it lies.
        for (size_t i = pieces.size(); i-- > 0;) ASSERT_TRUE(blocks.textAt(places[i]) == pieces[i]) << held << " " << i;
        for (size_t i = 0; i < pieces.size(); ++i)
            ASSERT_TRUE(blocks.textAt(places[i]) == pieces[i]) << held << " " << i;
        // Brings every block back into memory. The places handed out earlier must stay valid
        // across this, and also across the piece added after it, which the loop below confirms for
        // every seventh piece.
        blocks.holdAll();
        EXPECT_EQ(blocks.blocksInFile(), 0u);
        blocks.addText("after");
        for (size_t i = 0; i < pieces.size(); i += 7) ASSERT_TRUE(blocks.textAt(places[i]) == pieces[i]) << held << i;
        // Clearing ends the use of all earlier places. The store itself can be filled again
        // straight away, without making a new one.
        blocks.clear();
        const tools::ByteBlocks::Place again = blocks.addText("again");
        EXPECT_EQ(blocks.textAt(again), "again");
    }
}

// The start is the smaller of the stated start and the first cell, for rows and columns apart; the
// end is the last cell. The cells are B2 and D5. With "C3:C4" the start moves back to B2, giving 4
// rows; with "C1:A1" the row stays 1 and the column becomes B, giving 5 rows from B to D.
TEST_F(XlsxReaderTest, TheStatedDimensionIsAHintThatTheCellsCorrect) {
    const std::string rows = R"(<row r="2"><c r="B2"><v>1</v></c></row><row r="5"><c r="D5"><v>5</v></c></row>)";
    const struct {
        const char* dimension;
        uint64_t rows;
        const char* firstColumn;
        const char* lastColumn;
    } cases[] = {
        {"A1", 5, "A", "D"},             // too small: the cells beyond it are read
        {"B2", 4, "B", "D"},             //
        {"A1:B2", 5, "A", "D"},          //
        {"C3:C4", 4, "B", "D"},          // it starts after the first cell
        {"B2:XFD1048576", 4, "B", "D"},  // too large: it ends at the last cell
        {"C1:A1", 5, "B", "D"},          // backwards
        {"", 4, "B", "D"},               // no cell at all
    };
    for (const auto& [dimension, rowCount, firstColumn, lastColumn] : cases) {
        const std::string sheet = std::string("<worksheet><dimension ref=\"") + dimension + "\"/><sheetData>" + rows +
                                  "</sheetData></worksheet>";
        const Rows cells = SheetCells(sheet);
        ASSERT_EQ(cells.size(), rowCount) << dimension;
        // Whatever was stated, the last field of the last row is D5. This shows that the end was
        // neither cut short nor stretched.
        EXPECT_EQ(cells.back().back(), "5:2") << dimension;
        for (bool events : {true, false}) {
            support::CountingFactory factory(mFactory, events);
            ExcelParser book(Write(support::OneSheet(sheet)), "", factory, nullptr);
            // The number of fields alone would not show where the range begins, so the first and
            // last column letters are checked, again for both readers.
            const std::vector<std::string> names = book.SelectSheet(0)->GetColumnNames();
            EXPECT_EQ(names.front(), firstColumn) << dimension;
            EXPECT_EQ(names.back(), lastColumn) << dimension;
        }
    }
}

TEST_F(XlsxReaderTest, KeepsTheSharedStringsThatTheSheetsReadName) {
    // The first sheet names the second string, the second sheet the fourth and one past the last: the strings read for
    // the first, which stop after the second, are read again for the second.
    support::Parts parts = support::OneSheet(R"(<worksheet><sheetData><row r="1"><c r="A1" t="s"><v>1</v></c>)"
                                             R"(</row></sheetData></worksheet>)",
                                             R"(<sst><si><t>zero</t></si><si><t>one</t></si><si><t>two</t></si>)"
                                             R"(<si><t>three</t></si></sst>)");
    parts["xl/workbook.xml"] = std::string("<workbook xmlns:r=\"") + support::kRelationshipsNamespace +
                               R"("><sheets><sheet name="S" r:id="rId1"/><sheet name="T" r:id="rId2"/></sheets>)"
                               "</workbook>";
    parts["xl/_rels/workbook.xml.rels"] =
        std::string("<Relationships><Relationship Id=\"rId1\" Type=\"") + support::kWorksheetType +
        R"(" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type=")" + support::kWorksheetType +
        R"(" Target="worksheets/sheet2.xml"/></Relationships>)";
    // Index 3 is the last string and 4 the first one past the table, so reading on to the end must
    // tell a late string from one that is not there.
    parts["xl/worksheets/sheet2.xml"] = R"(<worksheet><sheetData><row r="1"><c r="A1" t="s"><v>3</v></c>)"
                                        R"(<c r="B1" t="s"><v>4</v></c></row></sheetData></worksheet>)";
    ExcelParser book(Write(parts), "", mFactory, nullptr);
    EXPECT_EQ(Cells(*book.SelectSheet(0)), (Rows{{"one:8"}}));
    EXPECT_EQ(Cells(*book.SelectSheet(1)), (Rows{{"three:8", "missing B1=4:8"}}));
    // Going back to the first sheet must still give its own string after the table was read again
    // for the other one.
    EXPECT_EQ(Cells(*book.SelectSheet(0)), (Rows{{"one:8"}}));
}

// A cell without a reference takes the next column and a row without a number takes the next row.
// In the third case the cell after C1 lands in D1, and the gap at B1 comes out empty. In the last
// case the empty row still counts, so the value 5 stands in row 5.
TEST_F(XlsxReaderTest, ACellOrRowWithoutItsReferenceFollowsThePreviousOne) {
    const struct {
        const char* rows;
        Rows cells;
    } cases[] = {
        // Cells without a reference, the first in column A.
        {R"(<row r="1"><c><v>5</v></c><c t="s"><v>0</v></c></row>)", {{"5:2", "one:8"}}},
        // Rows without a reference, the first row 1.
        {R"(<row><c><v>1</v></c></row><row><c><v>2</v></c></row>)", {{"1:2"}, {"2:2"}}},
        // A cell with a reference among cells without.
        {R"(<row r="1"><c><v>1</v></c><c r="C1"><v>3</v></c><c><v>4</v></c></row>)", {{"1:2", ":1", "3:2", "4:2"}}},
        // A row without a reference after rows with one, and an empty one in between.
        {R"(<row r="2"><c r="A2"><v>2</v></c></row><row><c><v>3</v></c></row><row/><row><c><v>5</v></c></row>)",
         {{"2:2"}, {"3:2"}, {":1"}, {"5:2"}}},
    };
    for (const auto& [rows, cells] : cases) {
        EXPECT_EQ(SheetCells("<worksheet><sheetData>" + std::string(rows) + "</sheetData></worksheet>",
                             R"(<sst><si><t>one</t></si></sst>)"),
                  cells)
            << rows;
    }

    // Neither passes the largest sheet.
    for (const auto& [rows, reference, isRow] : {
             // std::tuple deduces const char* for each literal, so the two entries have the same
             // type although their texts differ in length, as a braced list requires. XFD is the
             // last column and 1048576 the last row; following on from them gives XFE1 and
             // 1048577, references that the file itself does not contain.
             std::tuple{R"(<row r="1"><c r="XFD1"><v>1</v></c><c><v>2</v></c></row>)", "XFE1", false},
             std::tuple{R"(<row r="1048576"><c r="A1048576"><v>1</v></c></row><row><c><v>2</v></c></row>)", "1048577",
                        true},
         }) {
        const std::string path =
            Write(support::OneSheet("<worksheet><sheetData>" + std::string(rows) + "</sheetData></worksheet>"));
        for (bool events : {true, false}) {
            support::CountingFactory factory(mFactory, events);
            ExcelParser book(path, "", factory, nullptr);
            try {
                // Selecting the sheet is enough to meet the refusal, before any record is walked.
                // The exception is caught by hand because its reference and its kind are checked
                // as well as its type.
                book.SelectSheet(0);
                ADD_FAILURE() << rows << events;
            } catch (const xl::reader::CellBeyondSheet& beyond) {
                EXPECT_EQ(beyond.reference(), reference) << events;
                EXPECT_EQ(beyond.isRow(), isRow) << rows << events;
            }
        }
    }
}

TEST_F(XlsxReaderTest, ReadsInlineStringsByEventsAndComparesNamesExactly) {
    // The line feeds and blanks between the runs are layout and must not get into the text, so A1
    // reads "abc". The blanks inside the t element of B1 belong to the text and stay. The phonetic
    // "x" is left out.
    ExcelParser book(Write(support::OneSheet(R"(<worksheet><sheetData><row r="1"><c r="A1" t="inlineStr">)"
                                             "<is>\n  <r><t>ab</t></r>\n  <r><t>c</t></r><rPh><t>x</t></rPh></is></c>"
                                             R"(<c r="B1" t="inlineStr"><is><t xml:space="preserve"> d </t></is></c>)"
                                             R"(</row></sheetData></worksheet>)")),
                     "", mFactory, nullptr);
    EXPECT_EQ(Cells(*book.SelectSheet(0)), (Rows{{"abc:8", " d :8"}}));

    // Element names are compared with their prefix, so x:sheetData is not taken for sheetData and
    // the sheet counts as empty. The first parser is still open here, in the same thread.
    ExcelParser prefixed(Write(support::OneSheet(R"(<worksheet><x:sheetData><x:row r="1"><x:c r="A1"><x:v>1</x:v>)"
                                                 R"(</x:c></x:row></x:sheetData></worksheet>)")),
                         "", mFactory, nullptr);
    EXPECT_THAT(Cells(*prefixed.SelectSheet(0)), IsEmpty());
}

TEST_F(XlsxReaderTest, ClipsARangeToTheLargestSheetAndToItsCells) {
    const auto sheet = [](const char* dimension, const std::string& rows) {
        return support::OneSheet(std::string("<worksheet><dimension ref=\"") + dimension + "\"/><sheetData>" + rows +
                                 "</sheetData></worksheet>");
    };
    // A dimension far beyond the largest sheet is a hint that is clipped to it, with a cell at its last row and column.
    ExcelParser book(Write(sheet("A1:ZZZZZZ99999999999999", R"(<row r="1"><c r="A1"><v>1</v></c></row>)"
                                                            R"(<row r="1048576"><c r="XFD1048576">)"
                                                            R"(<v>2</v></c></row>)")),
                     "", mFactory, nullptr);
    const auto range = book.SelectSheet(0);
    // Only the counts are asked for: walking 1,048,576 rows of 16,384 fields would touch more than
    // 17 billion cells. The column number comes from XFD as 24 * 676 + 6 * 26 + 4 = 16,384.
    EXPECT_EQ(range->GetNumberOfRows(), 1'048'576u);
    EXPECT_EQ(range->GetNumberOfFields(), 16'384u);
    EXPECT_EQ(range->GetColumnNames().back(), "XFD");

    // A declared extent beyond the cells ends at the last row and column that hold one, where it would have been
    // walked as a million empty records of 16,384 fields; its start stays.
    ExcelParser sparse(Write(sheet("B2:XFD1048576", R"(<row r="2"><c r="B2"><v>1</v></c></row>)"
                                                    R"(<row r="7"><c r="D7"><v>2</v></c></row>)")),
                       "", mFactory, nullptr);
    const auto used = sparse.SelectSheet(0);
    // Rows 2 to 7 make six, and the columns go from B to D.
    EXPECT_EQ(used->GetNumberOfRows(), 6u);
    EXPECT_THAT(used->GetColumnNames(), ElementsAre("B", "C", "D"));
    ExcelParser empty(Write(sheet("A1:XFD1048576", "")), "", mFactory, nullptr);
    // With no cells at all, a stated extent of many rows shrinks to one row. A stated single cell
    // gives none, as ReadsCellsWithTheirFormatsAndStrings shows.
    EXPECT_EQ(empty.SelectSheet(0)->GetNumberOfRows(), 1u);
}

TEST_F(XlsxReaderTest, ACellOrRowPastTheLargestSheetRefusesTheSheetAtOnce) {
    // Each after a cell that reads and before one that would; the sheet was walked as a million empty records of as
    // many fields as the largest sheet has.
    const std::string after = R"(<row r="6"><c r="A6"><v>1</v></c></row>)";
    // The kind tells which attribute was at fault: true for the number of the row, false for the
    // reference of a cell. In the first case both are too large and the row is the one reported,
    // as it is met first. The long entries would overflow a 64-bit number, so they must be refused
    // while being read and not wrap round to a small value; their text comes back unchanged in the
    // exception.
    const struct {
        const char* row;
        const char* cell;
        const char* reference;
        bool isRow;
    } cases[] = {
        {"1048577", "A1048577", "1048577", true},
        {"99999999999999999999999", "A5", "99999999999999999999999", true},
        {"-1", "A5", "-1", true},
        {"5", "XFE5", "XFE5", false},
        {"5", "A1048577", "A1048577", false},
        {"5", "ZZZZZZZZZZZZZZZZZZZZ99999999999999999999999", "ZZZZZZZZZZZZZZZZZZZZ99999999999999999999999", false},
    };
    for (const auto& [row, cell, reference, isRow] : cases) {
        // A1 in row 1 reads well before the bad row is met, so the refusal also has to drop what
        // was already read.
        const std::string path = Write(support::OneSheet(
            std::string(R"(<worksheet><sheetData><row r="1"><c r="A1"><v>1</v></c></row><row r=")") + row +
            R"("><c r=")" + cell + R"("><v>2</v></c></row>)" + after + "</sheetData></worksheet>"));
        for (bool events : {true, false}) {
            support::CountingFactory factory(mFactory, events);
            ExcelParser book(path, "", factory, nullptr);
            // The second attempt must meet the same refusal; a sheet left half read by the first
            // one would otherwise be handed out as if it were whole.
            for (int attempt = 0; attempt < 2; ++attempt) {
                try {
                    book.SelectSheet(0);
                    ADD_FAILURE() << cell << events;
                } catch (const xl::reader::CellBeyondSheet& beyond) {
                    EXPECT_EQ(beyond.reference(), reference) << events;
                    EXPECT_EQ(beyond.isRow(), isRow) << reference << events;
                }
            }
        }
    }
}

// A failed reading is remembered: the second selection throws the same type of exception without
// starting a parser.
TEST_F(XlsxReaderTest, AWorksheetThatCannotBeReadFailsOnce) {
    const struct {
        const char* damage;
        support::Parts parts;
    } cases[] = {
        {"not well-formed", support::OneSheet(R"(<worksheet><sheetData><row r="1"><c r="A1"><v>1</v></c></row>)"
                                              R"(<row r="2"><c r="A2"><v>2</v></c></row)")},
        {"missing",
         [] {
             // The part is erased while the workbook and its relationships still refer to it. The
             // function is called on the spot because erasing needs statements, which an
             // initialiser cannot hold.
             support::Parts parts = support::OneSheet("");
             parts.erase("xl/worksheets/sheet1.xml");
             return parts;
         }()},
    };
    for (const auto& [damage, parts] : cases) {
        support::CountingFactory factory(mFactory, true);
        ExcelParser book(Write(parts), "", factory, nullptr);
        EXPECT_THROW(book.SelectSheet(0), xl::reader::SheetUnreadable) << damage;
        // Opening the book has used the factory already, so the count is taken after the first
        // failure and compared with itself, not with zero.
        const int read = factory.eventParsers + factory.domParsers;
        EXPECT_THROW(book.SelectSheet(0), xl::reader::SheetUnreadable) << damage;
        EXPECT_EQ(factory.eventParsers + factory.domParsers, read) << damage;
    }

    // The shared strings break off inside the first string, yet the constructor succeeds: the
    // table is read only when a sheet that uses it is selected, so the failure appears as that of
    // the sheet.
    ExcelParser strings(Write(support::OneSheet(R"(<worksheet><sheetData><row r="1"><c r="A1" t="s"><v>0</v></c>)"
                                                R"(</row></sheetData></worksheet>)",
                                                "<sst><si><t>cut")),
                        "", mFactory, nullptr);
    EXPECT_THROW(strings.SelectSheet(0), xl::reader::SheetUnreadable);
}

TEST_F(XlsxReaderTest, RefusesWhatIsNoWorkbook) {
    // The length is given because the bytes contain a zero. Built from the pointer alone, the
    // string would end after eight bytes; with it, 8 + 1 + 4 = 13 are written.
    const std::string compound("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\0more", 13);
    const struct {
        const char* name;
        fs::UnsupportedFileException::TSubReason reason;
    } cases[] = {
        {"old.xlsx", fs::UnsupportedFileException::kCompoundDocumentNamedXLSX},
        {"old.xls", fs::UnsupportedFileException::kCompoundDocument},
        {"old.XLSX", fs::UnsupportedFileException::kCompoundDocument},
    };
    // Two things decide the reason: the content, which is the same for the three files, and the
    // ending. Only the lower-case ".xlsx" gets the special reason; ".XLSX" is treated like ".xls".
    for (const auto& [name, reason] : cases) {
        support::WriteFile(mFolder / name, compound);
        try {
            ExcelParser book((mFolder / name).string(), "", mFactory, nullptr);
            ADD_FAILURE() << name;
        } catch (const fs::UnsupportedFileException& error) {
            EXPECT_EQ(error.subReason(), reason) << name;
        }
    }
    try {
        ExcelParser book((mFolder / "none.xlsx").string(), "", mFactory, nullptr);
        ADD_FAILURE() << "opened a missing file";
    } catch (const fs::FileSystemException& error) {
        // The system's own error code is passed on, so a caller can tell a file that is not there
        // from one that cannot be used.
        EXPECT_EQ(error.code(), ENOENT);
    }
    // Styles are optional: without them every cell shows as it stands. A part that is there must read.
    support::Parts noStyles = support::OneSheet(R"(<worksheet><sheetData><row r="1"><c r="A1" s="3"><v>45351</v></c>)"
                                                R"(</row></sheetData></worksheet>)");
    noStyles.erase("xl/styles.xml");
    // The cell refers to style 3, but with no styles the date serial is shown as a plain number of
    // type 2. The temporary parser lives to the end of the whole expression, long enough for Cells
    // to copy the values out.
    EXPECT_EQ(Cells(*ExcelParser(Write(noStyles), "", mFactory, nullptr).SelectSheet(0)), (Rows{{"45351:2"}}));
    // A style part that is there but cut off is an error of the constructor, in contrast to the
    // part being absent.
    noStyles["xl/styles.xml"] = "<styleSheet><cellXfs>";
    EXPECT_THROW(ExcelParser(Write(noStyles), "", mFactory, nullptr), xmlparser::NotFound);
    support::Parts noSheets = support::OneSheet("<worksheet/>");
    noSheets["xl/workbook.xml"] = "<workbook/>";
    EXPECT_THROW(ExcelParser(Write(noSheets), "", mFactory, nullptr), xmlparser::NotFound);
}

TEST_F(XlsxReaderTest, ManySheetsRelationshipsAndNamesCostInProportion) {
    // Builds a workbook with count sheets, relationships and names. The sheet names repeat after
    // 100, so finding a sheet for a name has to cope with duplicates, and every relationship leads
    // to the same small part.
    const auto book = [&](int count) {
        support::Parts parts = support::OneSheet("<worksheet/>");
        std::string sheets, relationships, names;
        for (int i = 1; i <= count; ++i) {
            const std::string id = "rId" + std::to_string(i);
            sheets += "<sheet name=\"S" + std::to_string(i % 100) + "\" r:id=\"" + id + "\"/>";
            relationships += std::string("<Relationship Id=\"") + id + "\" Type=\"" + support::kWorksheetType +
                             "\" Target=\"worksheets/sheet1.xml\"/>";
            names +=
                "<definedName name=\"n" + std::to_string(i) + "\">S" + std::to_string(i % 100) + "!A1:B2</definedName>";
        }
        parts["xl/workbook.xml"] = std::string("<workbook xmlns:r=\"") + support::kRelationshipsNamespace +
                                   "\"><sheets>" + sheets + "</sheets><definedNames>" + names +
                                   "</definedNames></workbook>";
        parts["xl/_rels/workbook.xml.rels"] = "<Relationships>" + relationships + "</Relationships>";
        return Write(parts);
    };
    // The children that the reading steps over, for each sheet: a walk from the first child for each would take
    // as many as there are sheets.
    const auto stepsEach = [&](int count) {
        // Steps over nodes are counted instead of time, so the result does not vary with the
        // machine or its load.
        support::CountingFactory factory(mFactory, true);
        ExcelParser parsed(book(count), "", factory, nullptr);
        EXPECT_EQ(parsed.GetWorksheetRecords().size(), static_cast<size_t>(count));
        EXPECT_EQ(parsed.GetNamedRanges().size(), static_cast<size_t>(count));
        return double(factory.domSteps) / count;
    };
    const double few = stepsEach(500);
    const double many = stepsEach(4000);
    // With eight times as many sheets, a cost in proportion keeps the steps for each sheet about
    // equal, while a search from the start for each one would raise them about eightfold. The
    // factor 1.5 leaves room for fixed costs.
    EXPECT_LT(many, few * 1.5);
}

TEST_F(XlsxReaderTest, AnArchiveBombIsRefusedWithinBounds) {
    // The script finds the local header of sheet2.xml 30 bytes before its name, the fixed length
    // of such a header in a zip file, and overwrites the uncompressed size at offset 22 with
    // 0xF0000000, nearly 4 GiB. The copy of that size in the central directory is left alone, so
    // the two no longer agree.
    const auto path = mFolder / "bomb.xlsx";
    // 200 MB of zeros after the start of a sheet take some two hundred kilobytes; a huge declared size is patched
    // into the other sheet after.
    const support::ProgramResult made = support::RunPython(R"(
import sys, zipfile, struct
parts = {
    'xl/workbook.xml': '<workbook xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
                       '<sheets><sheet name="S" r:id="rId1"/><sheet name="T" r:id="rId2"/></sheets></workbook>',
    'xl/_rels/workbook.xml.rels': '<Relationships>' + ''.join(
        '<Relationship Id="rId%d" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/'
        'worksheet" Target="worksheets/sheet%d.xml"/>' % (i, i) for i in (1, 2)) + '</Relationships>',
    'xl/styles.xml': '<styleSheet><cellXfs><xf numFmtId="0"/></cellXfs></styleSheet>',
    'xl/worksheets/sheet2.xml': '<worksheet><sheetData><row r="1"><c r="A1"><v>1</v></c></row></sheetData></worksheet>',
}
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    for name, text in parts.items():
        z.writestr(name, text)
    with z.open('xl/worksheets/sheet1.xml', 'w') as f:
        f.write(b'<worksheet><sheetData>')
        zeros = bytes(1 << 20)
        for i in range(200):
            f.write(zeros)
data = bytearray(open(sys.argv[1], 'rb').read())
at = data.find(b'PK\x03\x04xl/worksheets/sheet2.xml'[:4], data.find(b'xl/worksheets/sheet2.xml') - 30)
struct.pack_into('<I', data, at + 22, 0xF0000000)
open(sys.argv[1], 'wb').write(data)
)",
                                                           {path.string()});
    ASSERT_EQ(made.status, 0);
    // Makes sure that the file is really small, or the test would say nothing about content that
    // grows a hundredfold and more when inflated.
    EXPECT_LT(std::filesystem::file_size(path), 2'000'000u);
    {
        // The entry is cut off well before its 200 MB, as one that inflates past its bound.
        const fs::FileSystem package(path.string(), false);
        const fs::File sheet = package.getRoot().getSubdir("xl").getSubdir("worksheets").getFile("sheet1.xml");
        TFFS_PRIVATE_STRM* stream = tffs_fopen(sheet.getTFFSPath(), "r");
        // The error is looked up on the open stream and then on the file object, since a caller
        // may hold either. The checks do not stop the test, so the release below is reached.
        EXPECT_EQ(tffs_get_last_error(stream), EFBIG);
        EXPECT_EQ(sheet.readError(), EFBIG);
        EXPECT_EQ(sheet.name(), "xl/worksheets/sheet1.xml");
        // The bound is 67,108,864 bytes, about a third of the 209,715,200 that the script wrote.
        EXPECT_LE(tffs_length(stream), int64_t{64} << 20);
        tffs_release(stream);
    }
    ExcelParser book(path.string(), "", mFactory, nullptr);
    // Through the parser both sheets fail in the usual way, as unreadable: the first by its real
    // size, the second by its declared one. The book itself still opens, as neither part is needed
    // for that.
    EXPECT_THROW(book.SelectSheet(0), xl::reader::SheetUnreadable);
    EXPECT_THROW(book.SelectSheet(1), xl::reader::SheetUnreadable);
}

TEST_F(XlsxReaderTest, ASheetOfTooManyRowsOrCellsIsRefused) {
#if defined(__SANITIZE_THREAD__)
    // Its millions of cells take seconds in the other builds and minutes under the thread checks, for no thread.
    GTEST_SKIP() << "held to its bounds by the builds without the thread checks";
#endif
    // Builds the sheet's text by repeating one piece, so that each limit can be met exactly by
    // choosing the count.
    const auto repeat = [](uint64_t count, const std::string& piece) {
        std::string text;
        for (uint64_t i = 0; i < count; ++i) text += piece;
        return text;
    };
    // Ends each sheet with a row 7 that holds B7, which adds one row and one cell to the count and
    // gives the accepted cases a value to look up.
    const auto sheetOf = [&](uint64_t count, const std::string& piece) {
        return "<worksheet><sheetData>" + repeat(count, piece) +
               R"(<row r="7"><c r="B7"><v>5</v></c></row></sheetData></worksheet>)";
    };
    // The limits of an import, at their edge: the last row above is one more.
    ExcelParser book(Write(support::OneSheet(sheetOf(xl::reader::kMaxSheetRows, "<row/>"))), "", mFactory, nullptr);
    EXPECT_THROW(book.SelectSheet(0), xl::reader::SheetTooLarge);
    // The refusal holds for a second selection too.
    EXPECT_THROW(book.SelectSheet(0), xl::reader::SheetTooLarge);
    // Any sheet that an export writes is read: a million records of ten fields, below their names, are some ten
    // million cells.
    {
        // As an export writes them, each cell with its reference.
        std::string rows = "<worksheet><sheetData>";
        // 1,000,001 rows of ten cells are 10,000,010 cells, and nine in each row are empty, since
        // a limit that counted only filled cells would not be tried by them.
        for (int row = 1; row <= 1'000'001; ++row) {
            const std::string number = std::to_string(row);
            rows += "<row r=\"" + number + "\">";
            for (const char column : std::string_view("ABCDEFGHI"))
                rows += std::string("<c r=\"") + column + number + "\"/>";
            rows += "<c r=\"J" + number + "\"><v>" + number + "</v></c></row>";
        }
        const fs::FileSystem package(Write(support::OneSheet(rows + "</sheetData></worksheet>")), false);
        const fs::Dir xl = package.getRoot().getSubdir("xl");
        const parser::Strings strings(xl.getFile("sharedStrings.xml"), mFactory, nullptr);
        const parser::Styles styles(xl.getFile("styles.xml"), mFactory, nullptr);
        // No limits are passed, so the reader's own apply. The string and style objects are given
        // to the sheet by name and stay alive beyond it.
        xl::reader::Sheet sheet(xl.getSubdir("worksheets").getFile("sheet1.xml"), strings, styles, mFactory, nullptr);
        sheet.initializeSheetFromDOM();
        EXPECT_EQ(sheet.valueStringAt({1'000'001, 10}), "1000001");
    }

    // Smaller limits show the rest: rows and cells are counted whether they hold anything or not, in both readers.
    const struct {
        std::string part;
        bool refused;
    } cases[] = {
        {sheetOf(9, "<row/>"), false},
        {sheetOf(10, R"(<row r="3"/>)"), true},
        {sheetOf(1, R"(<row r="1">)" + repeat(19, "<c/>") + "</row>"), false},
        {sheetOf(1, "<row>" + repeat(20, "<c/>") + "</row>"), true},
        {sheetOf(1, R"(<row r="2">)" + repeat(20, R"(<c r="A2"/>)") + "</row>"), true},
    };
    for (const auto& [part, refused] : cases) {
        const fs::FileSystem package(Write(support::OneSheet(part)), false);
        const fs::Dir xl = package.getRoot().getSubdir("xl");
        const parser::Strings strings(xl.getFile("sharedStrings.xml"), mFactory, nullptr);
        const parser::Styles styles(xl.getFile("styles.xml"), mFactory, nullptr);
        for (bool events : {true, false}) {
            support::CountingFactory factory(mFactory, events);
            xl::reader::Sheet sheet(xl.getSubdir("worksheets").getFile("sheet1.xml"), strings, styles, factory, nullptr,
                                    {10, 20});
            if (refused) {
                EXPECT_THROW(sheet.initializeSheetFromDOM(), xl::reader::SheetTooLarge) << events << part;
                continue;
            }
            sheet.initializeSheetFromDOM();
            // In the first case row 7 arrives after the unnumbered rows 1 to 9, so its value must
            // replace the empty row that already has that number.
            EXPECT_EQ(sheet.valueStringAt({7, 2}), "5") << events << part;
        }
    }
}

/// Says stop at its tenth question.
class StopSoon final : public OOXMLParseActivityMonitor {
public:
    // The ninth call still returns true; the tenth sets mCanceled and returns false, and so does
    // every later call. Only Continue counts, so asking HasCanceled does not bring the stop
    // nearer.
    bool Continue() override { return !(mCanceled = ++mAsked >= 10); }
    bool HasCanceled() override { return mCanceled; }

private:
    int mAsked = 0;
    bool mCanceled = false;
};

TEST_F(XlsxReaderTest, AStoppedReadKeepsWhatItReadAndReadsNoMore) {
    // Enough rows for the monitor to be asked ten times, a stretch of some kilobytes at a time.
    constexpr int kRows = 20000;
    std::string rows;
    for (int row = 1; row <= kRows; ++row) {
        rows += "<row r=\"" + std::to_string(row) + "\"><c r=\"A" + std::to_string(row) + "\"><v>1</v></c></row>";
    }
    // Declared before the parser, which gets its address, so that it is destroyed after it.
    StopSoon monitor;
    support::CountingFactory factory(mFactory, true);
    ExcelParser book(Write(support::OneSheet("<worksheet><dimension ref=\"A1:A" + std::to_string(kRows) +
                                             "\"/><sheetData>" + rows + "</sheetData></worksheet>")),
                     "", factory, &monitor);
    // A stopped reading is not an error: the selection returns a range as usual, and the caller
    // has to ask the monitor whether it is complete.
    const auto range = book.SelectSheet(0);
    EXPECT_TRUE(monitor.HasCanceled());
    const int read = factory.eventParsers + factory.domParsers;
    const Rows cells = Cells(*range);
    // The stated dimension supplies the 20,000 rows here, since the reading never got to the last
    // cell. The first row has its value and the last is empty, which shows that reading broke off
    // in between.
    ASSERT_EQ(cells.size(), size_t{kRows});
    EXPECT_EQ(cells[0][0], "1:2");
    EXPECT_EQ(cells[kRows - 1][0], ":1");
    // Walking the range must not start another parser to fetch the rest, even though empty rows
    // are asked for.
    EXPECT_EQ(factory.eventParsers + factory.domParsers, read);
}

TEST(SharedStringsTest, RewritesEscapesAndLineFeeds) {
    // An escape is _x, four hexadecimal digits with capital letters, and an underscore. The result
    // of one is not read again: _x005F_ gives "_", and the x0041_ behind it stays as text. When an
    // escape fails, its last underscore may open the next one, as in "_x00G1_x0041_". Line feeds
    // become carriage returns, whether written plainly or escaped.
    const struct {
        std::string text;
        std::string expected;
    } cases[] = {
        {"_x000D_", "\r"},
        {"_x000A_", "\r"},
        {"a\nb", "a\rb"},
        {"_x0041_", "A"},
        {"_x00e9_", "_x00e9_"},
        {"_x005F_", "_"},
        // An underscore that begins no escape may stand before one.
        {"__x0041_", "_A"},
        {"_x0041__x0041_", "AA"},
        {"_x005F_x0041__x005F_x0041_", "_x0041__x0041_"},
        {"_x00E9_", "\xC3\xA9"},
        {"_x004", "_x004"},
        {"x_x0009_y", "x\ty"},
        {"_x00G1_x0041_", "_x00G1A"},
    };
    // Taken by value, because sanitizeString changes the text in place and the table is const.
    for (auto [text, expected] : cases) {
        const std::string original = text;
        parser::Strings::sanitizeString(text);
        EXPECT_EQ(text, expected) << original;
    }
}

TEST(CellTypeTest, TellsTypesFromFormatsAndValues) {
    // Where the format is "@" the value decides. The results fit a number that comes out unchanged
    // when written with six significant digits: 999999 does, while 1000000 would become 1e+06 and
    // 1.50 would become 1.5, so both count as text. Blanks around the value do not matter.
    const struct {
        const char* format;
        const char* value;
        // Date parts alone give 4, time parts alone 3, and both together 5, whatever the value;
        // several cases pass an empty one. An m is a minute beside hours or seconds and a month
        // otherwise, so "mm:ss" is 3 and "d-mmm" is 4.
        int32_t type;
    } cases[] = {
        {"#", "x", 2},
        {"y", "1", 4},
        {"h", "1", 3},
        {"m/d/yy h:mm", "1", 5},
        {"@", "42", 2},
        {"@", "abc", 1},
        {"@", "1.50", 1},
        {"@", " 1.5\t", 2},
        {"@", "1000000", 1},
        {"@", "100000", 2},
        {"@", "-3", 2},
        {"@", "3.14159265", 1},
        {"@", "1e+06", 2},
        {"@", "1,5", 1},
        {"@", "12/15/2022", 1},
        {"@", "inf", 1},
        {"@", "0", 2},
        {"@", "-0", 2},
        {"@", "999999", 2},
        {"@", "16777217", 1},
        {"@", "007", 1},
        {"@", "+5", 1},
        {"@", "--5", 1},
        {"@", "-", 1},
        {"0.00;[Red]-0.00", "1", 2},
        {"[Red]0.00", "x", 1},
        // Elapsed hours, minutes or seconds are a length of time, beside a date part a timestamp.
        {"[h]:mm:ss", "", 9},
        {"[hh]:mm", "", 9},
        {"d [h]:mm", "", 5},
        {"mm:ss", "", 3},
        {"d-mmm", "", 4},
        {"\"Yes\";\"Yes\";\"No\"", "1", 6},
        {"[mm]", "", 9},
        {"ggg", "", 4},
        {"yyyy-mm-dd h:mm:ss", "", 5},
        // Codes do not depend on case, and what a code writes as it stands tells nothing.
        {"DD.MM.YYYY", "1", 4},
        {"YYYY-MM-DD HH:MM", "1", 5},
        {"HH:MM:SS AM/PM", "1", 3},
        {"[H]:MM", "1", 9},
        {"MMM", "1", 4},
        {"General", "abc", 1},
        {"GENERAL", "1", 2},
        {"0.00\" days\"", "1", 2},
        {"0.0\\h", "1", 2},
        {"[$-409]0.00", "1", 2},
        {"[$-F800]dddd, mmmm dd, yyyy", "1", 4},
        {"0%;\"d\"", "1", 2},
        {"h:mm AM/PM", "1", 3},
    };
    for (const auto& [format, value, type] : cases) {
        // Format and value are both printed, since many cases share the format "@" and differ only
        // in the value.
        EXPECT_EQ(parser::FigureOutType(format, value), type) << format << " " << value;
    }
}

TEST(WorksheetRowTest, KeepsOneCellForEachColumnInWhateverOrderTheyCome) {
    // Columns arrive as 3, 1, 5 and 1 again. The later cell for column 1 replaces value and format
    // of the earlier one, so the count stays at three, and the last column is the highest number,
    // not the latest added.
    xl::reader::Row row;
    row.addCell(3, "@", "c");
    row.addCell(1, "@", "a");
    row.addCell(5, "0", "e");
    row.addCell(1, "0.00", "A");
    EXPECT_EQ(row.cellCount(), 3u);
    EXPECT_EQ(row.lastColumn(), 5u);
    EXPECT_EQ(row.cellAt(1).value, "A");
    EXPECT_EQ(row.cellAt(1).format, "0.00");
    EXPECT_EQ(row.cellAt(3).value, "c");
    // Covers a column before the first, two gaps and one past the end. An absent cell reads as
    // empty text in format "@", so callers can walk the columns without asking first whether a
    // cell is there.
    for (const uint64_t absent : {0, 2, 4, 6}) {
        EXPECT_EQ(row.cellAt(absent).format, "@");
        EXPECT_EQ(row.cellAt(absent).value, "");
    }
    // Giving back spare memory must leave the cells as they were.
    row.shrinkToFit();
    EXPECT_EQ(row.cellAt(5).format, "0");
    EXPECT_EQ(row.cellAt(5).value, "e");
}

}  // namespace
}  // namespace Zelto
