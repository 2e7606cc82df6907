/*
 * Exercises the spreadsheet export from whole .xlsx packages down to the pieces they are built
 * from: file streams, styles, XML output, shared strings and cell references. Several package
 * tests write a real file, close it, and read it back through Python's zip module, openpyxl or
 * ssconvert, so they need those programs on the machine. The other tests check return values,
 * printed XML or plain temporary files directly. The style registry with its mutex, the font
 * choice and the controller's locking flag are shared by the whole process, so a test that changes
 * one of them can affect those that run after it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "datacore/hosting/DataCoreController.h"
#include "engine/impexp/spreadsheet/package/PackageFileSystem.h"
#include "engine/impexp/spreadsheet/xlsxwrite/CellReference.h"
#include "engine/impexp/spreadsheet/xlsxwrite/ExcelPackage.h"
#include "engine/impexp/spreadsheet/xlsxwrite/PackageParts.h"
#include "engine/impexp/spreadsheet/xlsxwrite/StyleRegistry.h"
#include "engine/impexp/spreadsheet/xlsxwrite/WorksheetWriter.h"
#include "engine/impexp/spreadsheet/xlsxwrite/XMLEmitter.h"
#include "support/basekit/Sandbox.h"

namespace Zelto {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using namespace ooxml;
namespace support = Zelto::Test;

/// Prints one part of a package, read back with Python's zip module.
std::string PartOf(const std::filesystem::path& package, const std::string& part) {
    const support::ProgramResult result = support::RunPython(
        "import sys, zipfile; sys.stdout.write(zipfile.ZipFile(sys.argv[1]).read(sys.argv[2]).decode())",
        {package.string(), part});
    // A failed run is only recorded here and the output is still returned, so the caller's own
    // match on the text goes on to fail as well.
    EXPECT_EQ(result.status, 0) << part;
    return result.output;
}

/// The header row, a row of each kind of value and a row with a skipped cell.
void WriteSample(const std::filesystem::path& path) {
    // After the path come the sheet name, title, subject and creator. The names hold ampersands,
    // quotes and angle brackets so that escaping is exercised in both the workbook and the core
    // properties; the subject is left empty.
    ExcelPackage package(path.string(), "Records & \"more\"", "Title <1> & 2", "", "Ann O'Neil");
    package.BeginWorksheet();
    package.AddRow();
    // AddColumn makes header cells: they are shared strings like the other texts, but read back
    // bold and in the General format. They take string indexes 0 to 3, so "Ann & Bob" becomes 4
    // and " padded " becomes 5.
    for (const char* name : {"Name", "Amount", "Born", "Alarm"}) package.AddColumn(name);
    package.AddRow();
    package.WriteStringCell("Ann & Bob", Style::text());
    package.WriteCell("12.5", Style::general());
    package.WriteCell("45351", Style::date());
    package.WriteCell("0.75", Style::time());
    package.AddRow();
    package.WriteStringCell(" padded ", Style::text());
    package.SkipCell();
    package.WriteStringCell("Ann & Bob", Style::text());
    package.EndWorksheet();
    // Close returns an error value that tests false on success, so EXPECT_FALSE here means the
    // package was written without an error.
    EXPECT_FALSE(package.Close());
}

// Checks the package through two independent readers, so that a mistake shared by the writer and
// its own helpers would still show. openpyxl gives value types, formats and boldness; ssconvert
// gives the text a user would see.
TEST(XlsxPackageTest, OtherProgramsReadTheValuesTypesAndFormats) {
    support::TempFolder folder;
    const auto path = folder / "records.xlsx";
    WriteSample(path);

    const support::ProgramResult read = support::RunPython(R"(
import sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
print(book.sheetnames, book.properties.title, book.properties.creator)
sheet = book.active
for row in sheet.iter_rows():
    print([(type(c.value).__name__, str(c.value), c.number_format, bool(c.font.b)) for c in row])
)",
                                                           {path.string()});
    ASSERT_EQ(read.status, 0);
    std::istringstream lines(read.output);
    std::string line;
    std::vector<std::string> rows;
    while (std::getline(lines, line)) rows.push_back(line);
    // The first line holds the sheet names, title and creator, then one line follows for each row.
    // The number 45351 counts days and reads as 29 February 2024, a leap day; 0.75 is three
    // quarters of a day, 18:00. The skipped B3 and the unused D3 both come back as None, because
    // openpyxl fills each row to the width of the sheet.
    EXPECT_THAT(rows, ElementsAre("['Records & \"more\"'] Title <1> & 2 Ann O'Neil",
                                  "[('str', 'Name', 'General', True), ('str', 'Amount', 'General', True), "
                                  "('str', 'Born', 'General', True), ('str', 'Alarm', 'General', True)]",
                                  "[('str', 'Ann & Bob', '@', False), ('float', '12.5', 'General', False), "
                                  "('datetime', '2024-02-29 00:00:00', 'mm/dd/yyyy', False), "
                                  "('timedelta', '18:00:00', '[hh]:mm:ss', False)]",
                                  "[('str', ' padded ', '@', False), ('NoneType', 'None', 'General', False), "
                                  "('str', 'Ann & Bob', '@', False), ('NoneType', 'None', 'General', False)]"));

    const auto csv = folder / "records.csv";
    // Shown through each cell's number format.
    ASSERT_EQ(support::RunProgram({"ssconvert", "-T", "Gnumeric_stf:stf_assistant", "-O", "format=preserve separator=,",
                                   path.string(), csv.string()})
                  .status,
              0);
    // The last row keeps its two empty fields, so the columns stay aligned with the header: B3 was
    // skipped and D3 never written.
    EXPECT_EQ(support::ReadFile(csv),
              "Name,Amount,Born,Alarm\n"
              "\"Ann & Bob\",12.5,02/29/2024,18:00:00\n"
              "\" padded \",,\"Ann & Bob\",\n");
}

// Pins the exact markup of the parts, which a tolerant reader would not notice changing.
TEST(XlsxPackageTest, WritesTheWorksheetAndSharedStringsAsStreamed) {
    support::TempFolder folder;
    const auto path = folder / "records.xlsx";
    WriteSample(path);

    const std::string sheet = PartOf(path, "xl/worksheets/sheet1.xml");
    EXPECT_THAT(sheet, HasSubstr("<sheetFormatPr baseColWidth=\"21\" defaultRowHeight=\"15\"/><sheetData>"));
    // Row 3 has no element for B3, yet the next cell is still named C3, so skipping must advance
    // the column. The values are string indexes: 5 for " padded " and 4 for the second use of "Ann
    // & Bob".
    EXPECT_THAT(sheet, HasSubstr("<row r=\"3\"><c r=\"A3\" t=\"s\" s=\"2\"><v>5</v></c>"
                                 "<c r=\"C3\" t=\"s\" s=\"2\"><v>4</v></c></row></sheetData></worksheet>"));
    // The only line break in the sheet comes right after the XML declaration; everything else runs
    // on without one, since no second break is found.
    EXPECT_EQ(sheet.find('\n'), sheet.find("?>") + 2);
    EXPECT_EQ(sheet.find('\n', sheet.find('\n') + 1), std::string::npos);

    const std::string strings = PartOf(path, "xl/sharedStrings.xml");
    // Seven string cells were written with six different texts, as "Ann & Bob" occurs twice; both
    // attributes give six.
    EXPECT_THAT(strings, HasSubstr("count=\"6\" uniqueCount=\"6\""));
    // Only the text with outer spaces gets xml:space="preserve", without which readers may drop
    // those spaces.
    EXPECT_THAT(strings, HasSubstr("<si><t>Ann &amp; Bob</t></si><si><t xml:space=\"preserve\"> padded </t></si>"));

    const std::string workbook = PartOf(path, "xl/workbook.xml");
    EXPECT_THAT(workbook, HasSubstr("<sheet name=\"Records &amp; &quot;more&quot;\" sheetId=\"1\" r:id=\"rId1\"/>"));
    const std::string core = PartOf(path, "docProps/core.xml");
    EXPECT_THAT(core, HasSubstr("<dc:title>Title &lt;1&gt; &amp; 2</dc:title><dc:subject></dc:subject>"));
    const std::string createdTag = "<dcterms:created xsi:type=\"dcterms:W3CDTF\">";
    const std::string modifiedTag = "<dcterms:modified xsi:type=\"dcterms:W3CDTF\">";
    const size_t created = core.find(createdTag);
    const size_t modified = core.find(modifiedTag);
    ASSERT_NE(created, std::string::npos);
    ASSERT_NE(modified, std::string::npos);
    // A time such as 2026-12-19T12:28:36Z is 20 characters long, so this compares the two stamps
    // whole. The asserts above keep a missing tag from turning into a meaningless offset.
    EXPECT_EQ(core.substr(created + createdTag.size(), 20), core.substr(modified + modifiedTag.size(), 20));
}

// A sheet with no rows and empty names must still open in a reader. The supporting files are asked
// for twice and then Close runs; nine entries with nine different names show that no part is
// stored twice. The empty sheet name becomes Sheet1.
TEST(XlsxPackageTest, APackageWithoutRowsIsComplete) {
    support::TempFolder folder;
    const auto path = folder / "empty.xlsx";
    {
        ExcelPackage package(path.string(), "", "", "", "");
        package.BeginWorksheet();
        package.EndWorksheet();
        package.WriteSupportingFiles();
        package.WriteSupportingFiles();
        EXPECT_FALSE(package.Close());
    }
    EXPECT_THAT(PartOf(path, "xl/worksheets/sheet1.xml"), HasSubstr("<sheetData></sheetData></worksheet>"));
    const support::ProgramResult read = support::RunPython(R"(
import sys, zipfile, openpyxl
names = zipfile.ZipFile(sys.argv[1]).namelist()
print(len(names), len(set(names)), openpyxl.load_workbook(sys.argv[1]).sheetnames)
)",
                                                           {path.string()});
    EXPECT_EQ(read.output, "9 9 ['Sheet1']\n");
    EXPECT_THAT(PartOf(path, "docProps/app.xml"),
                HasSubstr("<TitlesOfParts><vt:vector baseType=\"lpstr\" size=\"1\"><vt:lpstr>Sheet1</vt:lpstr>"));
}

// The two failures surface in different ways: a path that cannot be opened throws from the
// constructor, while a device that runs full is reported by the return value of Close. On Linux,
// /dev/full opens normally and refuses writes with a "no space" error.
TEST(XlsxPackageTest, ReportsAFullDeviceAndAFileThatCannotBeMade) {
    {
        ExcelPackage package("/dev/full", "Sheet", "", "", "");
        package.BeginWorksheet();
        for (int row = 0; row < 100; ++row) {
            package.AddRow();
            package.WriteStringCell("text " + std::to_string(row), Style::text());
        }
        package.EndWorksheet();
        EXPECT_EQ(package.Close(), Error::kDiskFull);
    }
    try {
        ExcelPackage package("/no/such/folder/x.xlsx", "", "", "", "");
        FAIL() << "made a package in a missing folder";
    } catch (const fs::FileSystemException& error) {
        EXPECT_EQ(error.code(), ENOENT);
    }
}

// The mutex is held for the lifetime of the package object: Close does not give it up, the
// destructor does. With shared-table locking switched off, a package takes no lock at all.
TEST(XlsxPackageTest, HoldsTheRegistryLockWhileOpen) {
    support::TempFolder folder;
    // Asks from a new thread, because the thread that made the package may already own the mutex,
    // and trying a standard mutex one already holds is undefined. The same short-lived thread
    // unlocks what it locked, so the probe leaves the mutex as it found it.
    const auto tryLockElsewhere = [] {
        bool locked = false;
        std::thread([&] {
            locked = Style::sExcelMutex.try_lock();
            if (locked) Style::sExcelMutex.unlock();
        }).join();
        return locked;
    };
    {
        ExcelPackage package((folder / "a.xlsx").string(), "", "", "", "");
        EXPECT_FALSE(tryLockElsewhere());
        EXPECT_FALSE(package.Close());
        EXPECT_FALSE(tryLockElsewhere());
    }
    EXPECT_TRUE(tryLockElsewhere());

    DataCoreController::sEngineController->SetLocksSharedTables(false);
    {
        ExcelPackage package((folder / "b.xlsx").string(), "", "", "", "");
        EXPECT_TRUE(tryLockElsewhere());
    }
    // The flag lives in the global controller, so it is switched back for the tests that follow.
    DataCoreController::sEngineController->SetLocksSharedTables(true);
}

// Reads, seeks and put-backs all act on the same file as the writes. The file system is started
// before any path is made, and the stream is closed before the path and base are released.
TEST(PackageFileSystemTest, StreamsGoStraightToTheFile) {
    support::TempFolder folder;
    const auto path = folder / "plain.txt";
    {
        tffs_startup(nullptr);
        TFFS_PRIVATE_FSYS* base = tffs_create_fs(kTFFSTypeBase, nullptr);
        TFFS_PRIVATE_PATH* file = tffs_create_path_internal(base, kTFFSPathText, path.c_str());
        fs::File part(file);
        std::ostream& first = part.getOStream();
        first << "discarded";
        // A second stream opens the file anew.
        std::ostream& second = part.getOStream();
        second << "abc";
        second.flush();
        auto* buffer = static_cast<tffs_adapt::streambuf*>(second.rdbuf());
        EXPECT_EQ(buffer->pubseekoff(0, std::ios_base::beg), 0);
        EXPECT_EQ(buffer->sungetc(), std::char_traits<char>::eof());  // Nothing before the start.
        EXPECT_EQ(buffer->sgetc(), 'a');
        EXPECT_EQ(buffer->sbumpc(), 'a');
        // The character put back differs from the one read, so it replaces it in the file: 'a'
        // becomes 'A' at position 0, which gives the final "Abc". The length stays 3.
        EXPECT_EQ(buffer->sputbackc('A'), 'A');
        EXPECT_EQ(buffer->pubseekoff(0, std::ios_base::end), 3);
        EXPECT_TRUE(part.closeOStream());
        EXPECT_NE(part.getParentDir().getTFFSPath(), nullptr);
        tffs_release(file);
        tffs_release(base);
        tffs_shutdown();
    }
    EXPECT_EQ(support::ReadFile(path), "Abc");
}

// Mixes small and large writes so that gathered and direct output would show up if they changed
// places.
TEST(PackageFileSystemTest, WritesOfEverySizeArriveInTheirOrderAndSeeksSeeThem) {
    support::TempFolder folder;
    const auto path = folder / "pieces.txt";
    std::string expected;
    {
        tffs_startup(nullptr);
        TFFS_PRIVATE_FSYS* base = tffs_create_fs(kTFFSTypeBase, nullptr);
        TFFS_PRIVATE_PATH* file = tffs_create_path_internal(base, kTFFSPathText, path.c_str());
        fs::File part(file);
        std::ostream& out = part.getOStream();
        for (const size_t size : {1, 7, 40000, 3, 32767, 32768, 100000, 1}) {
            // The letter follows from the length so far, so neighbouring pieces differ and a swap
            // would be seen: the first piece is 'a' at length 0, the second 'b' at length 1, the
            // third 'i' at length 8.
            const std::string piece(size, static_cast<char>('a' + expected.size() % 26));
            // put hands over one character and write a whole block, which are separate paths
            // through a stream buffer.
            if (size == 1) {
                out.put(piece[0]);
            } else {
                out.write(piece.data(), static_cast<std::streamsize>(size));
            }
            expected += piece;
        }
        // A seek hands over what is still gathered, so what it finds is all that was written.
        auto* buffer = static_cast<tffs_adapt::streambuf*>(out.rdbuf());
        EXPECT_EQ(buffer->pubseekoff(0, std::ios_base::end), static_cast<std::streamoff>(expected.size()));
        EXPECT_EQ(buffer->pubseekoff(1, std::ios_base::beg), 1);
        // Writing after a seek overwrites in place: positions 1 and 2 change and the total stays
        // 205547 characters.
        out << "XY";
        expected.replace(1, 2, "XY");
        // The seek back comes before the reads, so they must find the 'X' just written.
        EXPECT_EQ(buffer->pubseekoff(0, std::ios_base::beg), 0);
        EXPECT_EQ(buffer->sbumpc(), expected[0]);
        EXPECT_EQ(buffer->sbumpc(), 'X');
        EXPECT_TRUE(part.closeOStream());
        tffs_release(file);
        tffs_release(base);
        tffs_shutdown();
    }
    EXPECT_EQ(support::ReadFile(path), expected);
}

TEST(XlsxStylesTest, CellsNameTheFormatsThatTheStylesPartLists) {
    support::TempFolder folder;
    const auto path = folder / "styles.xlsx";
    {
        ExcelPackage package(path.string(), "", "", "", "");
        // These styles live past Close, because a style that is destroyed leaves the registry and
        // moves the ids behind it, which the cells refer to.
        const Style percent(std::make_unique<Format>("0.0%"), Alignment::right());
        const Style upper(std::make_unique<Format>("GENERAL"), Alignment::left());
        const Style flag(std::make_unique<Format>(Format::boolean().numFmt().code()), Alignment::center());
        package.BeginWorksheet();
        package.AddRow();
        package.WriteCell("0.25", percent);
        package.WriteCell("7", upper);
        package.WriteCell("1", flag);
        package.WriteCell("2", Style::time());
        EXPECT_FALSE(package.Close());
    }
    const support::ProgramResult read = support::RunPython(R"(
import sys, openpyxl
for c in next(openpyxl.load_workbook(sys.argv[1]).active.iter_rows()):
    print(c.number_format, c.alignment.horizontal, c.alignment.vertical)
)",
                                                           {path.string()});
    // "GENERAL" comes back as "General", so the format name is matched without regard to case. The
    // time style brings its own right and top alignment.
    EXPECT_EQ(read.output,
              "0.0% right top\nGeneral left top\n\"Yes\";\"Yes\";\"No\" center top\n[hh]:mm:ss right top\n");
    const std::string styles = PartOf(path, "xl/styles.xml");
    EXPECT_THAT(styles, HasSubstr("<cellStyleXfs count=\"1\"><xf borderId=\"0\" fillId=\"0\" fontId=\"0\" "
                                  "numFmtId=\"0\"/></cellStyleXfs><cellXfs count="));
    EXPECT_THAT(styles, HasSubstr("<cellStyles count=\"1\"><cellStyle builtinId=\"0\" name=\"Normal\" xfId=\"0\"/>"
                                  "</cellStyles></styleSheet>"));
}

TEST(XlsxStylesTest, IdsArePositionsThatCloseUpWhenAStyleGoes) {
    Style::Startup();
    auto first = std::make_unique<Style>(std::make_unique<Format>("0.0"), Alignment::left());
    const Style second(std::make_unique<Format>("0.00"), Alignment::left());
    const std::string secondId = second.getStyleId();
    EXPECT_EQ(std::stoi(secondId), std::stoi(first->getStyleId()) + 1);
    const NumFmt upper("GENERAL");
    EXPECT_EQ(upper.getId(), 0u);
    // With the first style at position n and the second at n + 1, destroying the first moves the
    // second to n. An id string kept from earlier, like secondId, is then out of date, so ids have
    // to be fetched again once styles have gone.
    first.reset();
    EXPECT_EQ(std::stoi(second.getStyleId()), std::stoi(secondId) - 1);
    EXPECT_EQ(Style::NormalStyle().getStyleId(), "0");
    EXPECT_EQ(Style::time().getStyleId(), "5");
    EXPECT_EQ(Format::general().numFmt().getId(), 0u);
    EXPECT_EQ(Format::text().numFmt().getId(), 165u);
}

// The font choice is static state, so each language is set before its Styles object is made and
// printed.
TEST(XlsxStylesTest, FontsFollowTheLanguage) {
    std::ostringstream japanese;
    FontInstance::SetFontForLanguage(LocaleType::kJapanese);
    Styles().print(japanese);
    FontInstance::SetFontForLanguage(LocaleType::kGerman);
    std::ostringstream german;
    Styles().print(german);
    EXPECT_THAT(japanese.str(), HasSubstr("<font><b/><sz val=\"11\"/><color theme=\"1\"/><name val=\"MS PGothic\"/>"));
    EXPECT_THAT(german.str(), HasSubstr("<font><sz val=\"10\"/><color theme=\"1\"/><name val=\"Verdana\"/>"
                                        "<family val=\"2\"/><scheme val=\"minor\"/></font>"));
}

TEST(XMLEmitterTest, EscapesSortsAndClosesElements) {
    std::ostringstream out;
    xml::Document document("root");
    // Setting "size" again replaces the 2 with 3 instead of adding a second attribute, and
    // attributes print in name order, so baseType comes before size although it was set later.
    document.setAttribute("size", "2").setAttribute("baseType", "a\"b").setAttribute("size", "3");
    document.addSubElement("empty");
    // Adding even an empty text makes the element print with separate start and end tags, while an
    // element given nothing prints as <empty/>.
    document.addSubElement("text").addText("");
    document.addText("a<b & 'c'");
    document.print(out);
    EXPECT_EQ(out.str(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
              "<root baseType=\"a&quot;b\" size=\"3\"><empty/><text></text>a&lt;b &amp; &apos;c&apos;"
              "</root>");

    std::ostringstream misuse;
    xml::Emitter emitter(misuse);
    emitter.OpenElement("a");
    // Calls made in the wrong state are ignored: text and markup are dropped while the start tag
    // is still open, and an attribute is dropped once EmitChildrenNow has ended that tag. Markup
    // accepted afterwards goes out unescaped, so &amp; stays as it is.
    emitter.EmitText("dropped");
    emitter.EmitMarkup("<dropped/>");
    emitter.EmitChildrenNow();
    emitter.EmitAttribute("dropped", "x");
    emitter.EmitMarkup("<b>&amp;</b>");
    emitter.CloseElement("a");
    EXPECT_EQ(misuse.str(), "<a><b>&amp;</b></a>");
}

TEST(XlsxSheetTest, NamesColumnsAndSharesStrings) {
    std::ostringstream out;
    xml::Emitter emitter(out);
    Sheet sheet;
    sheet.BeginWorksheet(emitter);
    sheet.BeginRow(emitter);
    std::vector<std::string> names;
    for (int column = 1; column <= 703; ++column) {
        if (column == 1 || column == 26 || column == 27 || column == 52 || column == 53 || column == 703) {
            // coordinates names the cell about to be filled, so it is read before AddColumn. The
            // chosen columns sit where a letter rolls over: 26 is Z, 27 is AA, 52 is AZ, 53 is BA,
            // and 703 is the first with three letters.
            names.push_back(sheet.coordinates());
        }
        sheet.AddColumn();
    }
    EXPECT_THAT(names, ElementsAre("A1", "Z1", "AA1", "AZ1", "BA1", "AAA1"));

    SharedStrings strings;
    EXPECT_EQ(strings.write("x"), 0u);
    EXPECT_EQ(strings.write("y"), 1u);
    EXPECT_EQ(strings.write("x"), 0u);
    // Lookup is case-sensitive, so "X" gets an index of its own after "x" and "y".
    EXPECT_EQ(strings.write("X"), 2u);
    std::ostringstream part;
    strings.print(part);
    EXPECT_THAT(part.str(), HasSubstr("count=\"3\" uniqueCount=\"3\"><si><t>x</t></si><si><t>y</t></si>"));

    // Enough texts to grow the table many times and fill many blocks, an empty one and one larger than a block; each
    // keeps its index when it comes again.
    std::vector<std::string> texts = {"", std::string(3'000'000, 'w')};
    // 7919 shares no factor with 100000, so the remainders run through every number below 100000
    // exactly once, in scattered order: 0, 7919, 15838 and so on. All the texts are therefore
    // different, and the largest product still fits an int.
    for (int i = 0; i < 100'000; ++i) texts.push_back("text " + std::to_string(i * 7919 % 100'000));
    for (const std::string& text : texts) strings.write(text);
    EXPECT_EQ(strings.size(), texts.size() + 3);
    // The three earlier strings hold indexes 0 to 2, so texts[i] sits at i + 3. Going backwards
    // looks the texts up in another order than they were added.
    for (size_t i = texts.size(); i-- > 0;) ASSERT_EQ(strings.write(texts[i]), i + 3) << texts[i];
    std::ostringstream many;
    strings.print(many);
    EXPECT_THAT(many.str(), HasSubstr("<si><t>X</t></si><si><t></t></si><si><t>w"));
    EXPECT_THAT(many.str(), HasSubstr("</t></si><si><t>text 0</t></si><si><t>text 7919</t></si>"));
}

// An address is a row, then a column, both counted from 1; 0 marks a part that was not given, so
// "A:C" has row 0 and "$1:$5" column 0. A lone cell, or one with nothing before the colon, fills
// both ends. In "7B" the letter after the digits is not taken as a column.
TEST(CellReferenceTest, ReadsAndWritesReferences) {
    const struct {
        const char* text;
        xl::CellRange range;
    } cases[] = {
        {"$B$7", {{7, 2}, {7, 2}}}, {"B7:D9", {{7, 2}, {9, 4}}},
        {":C3", {{3, 3}, {3, 3}}},  {"$1:$5", {{1, 0}, {5, 0}}},
        {"A:C", {{0, 1}, {0, 3}}},  {"XFD1048576", {{1048576, 16384}, {1048576, 16384}}},
        {"7B", {{7, 0}, {7, 0}}},   {"", {}},
    };
    for (const auto& [text, expected] : cases) {
        xl::CellRange range;
        range.setRangeWithString(text);
        EXPECT_EQ(range, expected) << text;
    }
    // Column letters have no zero digit: 702 is 26 * 26 + 26, so ZZ, and 703 starts over at AAA.
    // Column 0 gives an empty name.
    for (const auto& [column, name] : std::vector<std::pair<uint64_t, std::string>>{
             {1, "A"}, {26, "Z"}, {27, "AA"}, {702, "ZZ"}, {703, "AAA"}, {16384, "XFD"}, {0, ""}}) {
        EXPECT_EQ(xl::ColumnLetters(column), name) << column;
    }
    EXPECT_EQ((xl::CellAddress{7, 2}.toString()), "B7");

    const xl::CellRange big{{1, 1}, {10, 4}};
    // The overlap takes the larger start and the smaller end: rows 5 to 10 and columns 3 to 4.
    EXPECT_EQ(big.intersectWithRange({{5, 3}, {20, 6}}), (xl::CellRange{{5, 3}, {10, 4}}));
    // Row 0 at both ends means whole columns, so the rows come from the other range, 1 to 10, and
    // only the columns narrow.
    EXPECT_EQ(big.intersectWithRange({{0, 2}, {0, 3}}), (xl::CellRange{{1, 2}, {10, 3}}));
    EXPECT_THAT((xl::CellRange{{3, 2}, {3, 4}}.columnNames()), ElementsAre("B", "C", "D"));
    // A range whose end column lies before its start yields no names.
    EXPECT_TRUE((xl::CellRange{{3, 4}, {3, 2}}.columnNames()).empty());

    xl::CellRange huge;
    // Eight Zs stand for column 217180147158, and the row has fourteen digits; neither fits in 32
    // bits. Clipping brings the end down to the sheet's last row and column and leaves the start
    // at A1.
    huge.setRangeWithString("A1:ZZZZZZZZ99999999999999");
    huge.clipToSheetLimits();
    EXPECT_EQ(huge, (xl::CellRange{{1, 1}, {1048576, 16384}}));
}

TEST(XlsxPartsTest, FormatsTimesInUTC) {
    // 1797683316 seconds are 20806 whole days and 44916 seconds, which is 12:28:36. The result
    // must not depend on the time zone of the machine.
    EXPECT_EQ(tools::formatTimeISO8601(1797683316), "2026-12-19T12:28:36Z");
    EXPECT_EQ(tools::formatTimeISO8601(0), "1970-01-01T00:00:00Z");
}

}  // namespace
}  // namespace Zelto
