/*
 * Exports records to a workbook and checks the file as other programs see it: Python's zipfile and
 * openpyxl, and Gnumeric's ssconvert, read back what was written. The export tests add records,
 * run a scripted export, and compare its error and then the printed content or the absence of the
 * file. Where a limit, a failure or special options are needed, a local manager supplies its own
 * translator. Other tests call the plain writer, the last-error handling and the functions for
 * format codes and names directly.
 */
#include "engine/impexp/spreadsheet/ExcelWriter2007.h"
#include "engine/impexp/spreadsheet/TFExportExcel.h"
#include "engine/layout/attributes/TLayoutObjectAttrs.h"
#include "support/basekit/FileSizeLimit.h"
#include "support/engine/ExportFixture.h"

namespace Zelto::Test {
namespace {

/// Prints each row of the first worksheet as its cells, "A1=n:61", shared strings resolved, separated by " | ".
constexpr const char* kRawCells = R"(
import zipfile, xml.etree.ElementTree as ET
main = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"
package = zipfile.ZipFile(path)
strings = []
if "xl/sharedStrings.xml" in package.namelist():
    for item in ET.fromstring(package.read("xl/sharedStrings.xml")).iter(main + "si"):
        strings.append("".join(text.text or "" for text in item.iter(main + "t")))
for row in ET.fromstring(package.read("xl/worksheets/sheet1.xml")).iter(main + "row"):
    cells = []
    for cell in row.iter(main + "c"):
        kind = cell.get("t", "n")
        value = cell.find(main + "v")
        text = value.text if value is not None else ""
        if kind == "s":
            text = strings[int(text)]
            text = text if len(text) < 50 else "%d chars" % len(text)
        cells.append("%s=%s:%s" % (cell.get("r"), kind, text))
    print(" | ".join(cells))
)";

/// A writer that holds fewer rows than a worksheet, and fails one cell, as a full disk would.
class LimitedWriter : public ExcelWriter2007 {
public:
    using ExcelWriter2007::ExcelWriter2007;
    // GetMaxSupportedRecords passes this on, and the row of field names counts against it: 3
    // leaves room for two records.
    int records = kMaxRecords;
    // Counted from zero over all WriteCell calls, not per row. With two fields, 2 is the second
    // record's first cell. The count starts at 0, so -1 makes no cell fail.
    int failingCell = -1;

    DBError WriteCell(DBDataType type, DBData& value) override {
        // The cell is written even when it is the failing one; its result alone is replaced. The
        // count rises on each call, so the calls after the failure report their own results again.
        const DBError error = ExcelWriter2007::WriteCell(type, value);
        return mCells++ == failingCell ? DBError(Error::kDiskFull) : error;
    }
    int GetMaxSupportedRecords() const override { return records; }

private:
    int mCells = 0;
};

// The helpers share the one path from Workbook(), so after a second export in the same test the
// checks read the newer file.
class WorkbookExportTest : public ExportFixture {
protected:
    /// Where the exports go: readers of workbooks want the extension.
    std::filesystem::path Workbook() const { return Folder() / "book.xlsx"; }

    /// What Python prints about the workbook, whose name it has as `path`.
    std::string OnWorkbook(const std::string& source) const {
        // The path travels as an argument and not as text inside the script, so its characters
        // need no quoting. A failing script is reported without ending the test, which goes on
        // with whatever was printed.
        const ProgramResult result = RunPython("import sys\npath = sys.argv[1]\n" + source, {Workbook()});
        EXPECT_EQ(result.status, 0);
        return result.output;
    }
    std::string RawCells() const { return OnWorkbook(kRawCells); }

    Error ExportWorkbook(const Fields& fields, const Configure& configure = {}) {
        return TryExport(FTExcel2007Export, fields, [&](ScriptedExport& manager) {
            // Set before configure runs, so that configure may still replace it.
            manager.target = Workbook();
            if (configure) configure(manager);
        });
    }

    /// Exports through a writer of the test's making.
    Error ExportWith(const Fields& fields, int records, int failingCell) {
        // The limits sit on the writer, so the manager has to build the translator itself. They
        // are set before std::move hands the writer to the translator, because the local pointer
        // is empty afterwards.
        struct Manager : ScriptedExport {
            int records = 0;
            int failingCell = -1;
            std::unique_ptr<TFExportTranslator> CreateExportTranslator(QuadChar, TFWindowModel& window) override {
                auto writer = std::make_unique<LimitedWriter>(window, mPath, nullptr);
                writer->records = records;
                writer->failingCell = failingCell;
                return std::make_unique<TFExportExcel>(window, mPath, std::move(writer));
            }
        } manager;
        manager.target = Workbook();
        manager.type = FTExcel2007Export;
        manager.records = records;
        manager.failingCell = failingCell;
        for (const DBFieldSpec& field : fields) manager.choices.entries.push_back({field, {}});
        return manager.PerformExport(Window());
    }
};

TEST_F(WorkbookExportTest, OtherProgramsReadTheValuesTypesAndFormats) {
    const DBFieldSpec price = AddCustomerField(u"Price", DBDataType::kNumber);
    const DBFieldSpec day = AddCustomerField(u"Day", DBDataType::kDate);
    const DBFieldSpec span = AddCustomerField(u"Span", DBDataType::kTime);
    const DBFieldSpec stamp = AddCustomerField(u"Stamp", DBDataType::kTimeStamp);
    LayoutBuilder layout(File(), customers.layout);
    FieldLayoutObject& object = layout.AddField(price);
    TLayoutObjectAttrs attrs;
    // The present attributes are fetched first and written back whole, so that the number format
    // is the one thing that changes.
    object.GetExtendedAttrs(attrs);
    attrs.numberFormat.flags = TNumericStyle::kColorNegative | TNumericStyle::kFixedDigits | TNumericStyle::kGrouped;
    attrs.numberFormat.decimalDigits = 2;
    attrs.numberFormat.negativeStyle = TNumericStyle::NegativeStyle::kParentheses;
    object.SetBaseExtendedAttrs(attrs);
    layout.Commit();
    AddRecord(File(), {{customers.name, "Ada"},
                       {price, "-1234.5"},
                       {day, "3/15/2023"},
                       {span, "30:00:00"},
                       {stamp, "3/15/2023 12:30:00"}});
    // XML 1.0 does not allow a vertical tab, so it has to come out as the escape _x000B_. Price,
    // span and stamp stay empty on purpose of the comparison below.
    AddRecord(File(), {{customers.name, "Grace\vHopper"}, {day, "1/1/1900"}});

    ASSERT_EQ(ExportWorkbook({customers.name, price, day, span, stamp},
                             [](ScriptedExport& manager) { manager.choices.options.formatUsingLayout = true; }),
              Error::kNone);
    // The 30 hours come back as one day and 21,600 seconds, because the brackets in [hh] mark a
    // duration and not a time of day. Empty fields print as "n None General", since iter_rows
    // fills each row to the sheet's width.
    EXPECT_EQ(OnWorkbook(R"(
import openpyxl
sheet = openpyxl.load_workbook(path).active
print(sheet.title)
for row in sheet.iter_rows():
    print(" | ".join("%s %r %s" % (cell.data_type, cell.value, cell.number_format) for cell in row))
)"),
              "Sheet1\n"
              "s 'Name' General | s 'Price' General | s 'Day' General | s 'Span' General | s 'Stamp' General\n"
              "s 'Ada' @ | n -1234.5 #,##0.00_);[Red](#,##0.00) | d datetime.datetime(2023, 3, 15, 0, 0) mm/dd/yyyy"
              " | d datetime.timedelta(days=1, seconds=21600) [hh]:mm:ss"
              " | d datetime.datetime(2023, 3, 15, 12, 30) mm/dd/yyyy hh:mm:ss\n"
              "s 'Grace_x000B_Hopper' @ | n None General"
              " | d datetime.datetime(1900, 1, 1, 0, 0) mm/dd/yyyy | n None General | n None General\n");

    const std::filesystem::path csv = Folder() / "converted.csv";
    // As the cells show their values.
    ASSERT_EQ(RunProgram({"ssconvert", "-T", "Gnumeric_stf:stf_assistant", "-O", "format=preserve", Workbook().string(),
                          csv.string()})
                  .status,
              0);
    // The sheet stores -1234.5 and a format; a program that applies the format shows (1,234.50),
    // quoted here for its comma. The span shows 30 hours and does not wrap at 24.
    EXPECT_EQ(ReadFile(csv),
              "Name,Price,Day,Span,Stamp\n"
              "Ada,\"(1,234.50)\",03/15/2023,30:00:00,\"03/15/2023 12:30:00\"\n"
              "Grace_x000B_Hopper,,01/01/1900,,\n");
}

// Compares the raw text in the sheet's XML, so the digits and the cell types are checked before
// any reader interprets them.
TEST_F(WorkbookExportTest, ValuesBeyondWhatACellHoldsBecomeText) {
    const DBFieldSpec number = AddCustomerField(u"N", DBDataType::kNumber);
    const DBFieldSpec day = AddCustomerField(u"D", DBDataType::kDate);
    const DBFieldSpec span = AddCustomerField(u"T", DBDataType::kTime);
    const DBFieldSpec stamp = AddCustomerField(u"S", DBDataType::kTimeStamp);
    // Dates are day numbers with 1/1/1900 as 1, and times are fractions of a day: 30 hours are 30
    // / 24 = 1.25.
    AddRecord(File(), {{number, "0"}, {day, "1/1/1900"}, {span, "30:00:00"}, {stamp, "1/1/1900 0:00:00"}});
    // 2/28/1900 is day 59. The negative time and the stamp one second before 1900 have no place in
    // that count and are expected as text.
    AddRecord(File(), {{number, "1E308"}, {day, "2/28/1900"}, {span, "-1:00:00"}, {stamp, "12/31/1899 23:59:59"}});
    // This is day 61 and not 60, because spreadsheets count a 29 February 1900 that never existed.
    // A plain difference in days would be one short from here on.
    AddRecord(File(), {{number, "1E-309"}, {day, "3/1/1900"}});
    // A cell holds at most 32,767 characters, so the 40,000 are cut to that. 12/31/1899 would be
    // day 0 and becomes text.
    AddRecord(File(), {{customers.name, std::string(40000, 'x')}, {day, "12/31/1899"}});
    // XML allows tab and line feed, so they stay as they are. Six hours add a quarter of a day:
    // 61.25.
    AddRecord(File(), {{customers.name, "a\tb\nc"}, {stamp, "3/1/1900 6:00:00"}});

    const auto options = [](ScriptedExport& manager) { manager.choices.options.fieldNameStyle = false; };
    // The first warning is that 1E308, beyond a double, is text; the long name is cut later.
    EXPECT_EQ(ExportWorkbook({customers.name, number, day, span, stamp}, options), Error::kExportNumberAsText);
    // An empty field leaves no cell at all, which is why A2 to A4 are missing. The last digits, as
    // in 1.2500000000000028, are part of the expectation, so a change in how a day number is
    // computed or printed shows up here.
    EXPECT_EQ(RawCells(),
              "A1=s:Name | B1=s:N | C1=s:D | D1=s:T | E1=s:S\n"
              "B2=n:0 | C2=n:1 | D2=n:1.2500000000000028 | E2=n:1.00000000000000224\n"
              "B3=s:1E308 | C3=n:59 | D3=s:-1:00:00 | E3=s:12/31/1899 23:59:59\n"
              "B4=s:1E-309 | C4=n:61\n"
              "A5=s:32767 chars | C5=s:12/31/1899\n"
              "A6=s:a\tb\nc | E6=n:61.2500000000001372\n");
}

TEST_F(WorkbookExportTest, TheWorksheetIsNamedAndTheNamesRowIsOptional) {
    AddSampleRecords();
    struct Named : ScriptedExport {
        std::unique_ptr<TFExportTranslator> CreateExportTranslator(QuadChar, TFWindowModel& window) override {
            struct Options : TFExportExcel {
                using TFExportExcel::TFExportExcel;
                // Answers the request for options in code; returning true lets the export go on
                // with them.
                bool ShowSpreadsheetOptions(ExcelOptions& options, bool) override {
                    // Forbidden characters become underscores and the tab a space. The name is
                    // then cut at 31 characters: 14 for "Q1_Q2_ _plan__" and 17 for the rest,
                    // whose trailing space stays.
                    options.worksheetName = u"Q1/Q2: [plan]?\tand a name that is far too long";
                    options.title = u"Customers";
                    // Leaves out the row of names, so the first row of the sheet is already Ada's.
                    options.noFieldNames = 1;
                    return true;
                }
            };
            return std::make_unique<Options>(window, mPath, std::make_unique<ExcelWriter2007>(window, mPath, nullptr));
        }
    } manager;
    manager.target = Workbook();
    manager.type = FTExcel2007Export;
    manager.choices.entries = {{customers.name, {}}, {customers.city, {}}};
    ASSERT_EQ(manager.PerformExport(Window()), Error::kNone);
    EXPECT_EQ(OnWorkbook(R"(
import openpyxl
book = openpyxl.load_workbook(path)
print(book.sheetnames, book.properties.title)
print([[cell.value for cell in row] for row in book.active.iter_rows()])
)"),
              "['Q1_Q2_ _plan__ and a name that '] Customers\n"
              "[['Ada', 'London'], ['Grace', 'London'], ['Linus', 'Helsinki']]\n");
}

TEST_F(WorkbookExportTest, FurtherRelatedRecordsGetRowsWithEmptyCells) {
    AddSampleRecords();
    ASSERT_EQ(ExportWorkbook({customers.name, invoices.item}), Error::kNone);
    // Ada has two invoices. The second gets a row of its own, in which the name is left out and
    // not repeated, so there is no A3.
    EXPECT_EQ(RawCells(), "A1=s:Name | B1=s:Invoices::Item\nA2=s:Ada | B2=s:Tea\nB3=s:Jam\nA4=s:Grace\nA5=s:Linus\n");
}

TEST_F(WorkbookExportTest, RowsBeyondTheSheetAreLeftOutWithAWarning) {
    AddSampleRecords();
    // With the row of names, a sheet of three rows holds two records.
    EXPECT_EQ(ExportWith({customers.name}, 3, -1), Error::kExportDataTruncated);
    // Linus, the third record, finds no row left. The error is a warning here: the workbook is
    // still written with the rows that fit.
    EXPECT_EQ(RawCells(), "A1=s:Name\nA2=s:Ada\nA3=s:Grace\n");
    // The rows for related records count too: Grace's would be the fourth.
    EXPECT_EQ(ExportWith({customers.name, invoices.item}, 3, -1), Error::kExportDataTruncated);
    EXPECT_EQ(RawCells(), "A1=s:Name | B1=s:Invoices::Item\nA2=s:Ada | B2=s:Tea\nB3=s:Jam\n");
}

TEST_F(WorkbookExportTest, AFailedCellFailsTheExportEvenWhenLaterCellsSucceed) {
    AddSampleRecords();
    // The second record's first cell fails; the cells after it are written without a fault.
    EXPECT_EQ(ExportWith({customers.name, customers.city}, ExcelWriter::kMaxRecords, 2), Error::kDiskFull);
    // A failed export leaves no partial workbook behind, unlike one that ends with a warning.
    EXPECT_FALSE(exists(Workbook()));
    // A failure replaces the warning of a lost row.
    EXPECT_EQ(ExportWith({customers.name}, 2, 0), Error::kDiskFull);
    EXPECT_FALSE(exists(Workbook()));
}

TEST_F(WorkbookExportTest, AWorkbookThatCannotBeCompletedIsAFailedExport) {
    // Letters that do not compress away.
    std::string noise;
    // A fixed generator gives the same text on every run, and its unsigned arithmetic wraps by
    // definition. The packed text has to stay above the 4,000-byte limit below, which a single
    // repeated letter would not.
    for (uint32_t state = 1; noise.size() < 20000;) noise += char('a' + (state = state * 1103515245 + 12345) % 26);
    AddRecord(File(), {{customers.name, noise}});
    Error error;
    {
        // The limit object lives for this block, so it is gone before the checks that follow.
        const FileSizeLimit limit(4000);
        error = ExportWorkbook({customers.name});
    }
    EXPECT_EQ(error, Error::kCannotCreateFile);
    EXPECT_FALSE(exists(Workbook()));
}

// This writer takes a path and options but no window. Its calls have an order: CreateDocument
// first, AddRow before the cells of that row, and CloseDocument before the file is read.
TEST_F(WorkbookExportTest, ThePlainWriterWritesATableOfTexts) {
    UniversalPath target = UniversalPath::FromPosixPath(Workbook());
    ExcelOptions options;
    options.worksheetName = u"Plain";
    SimpleExcelWriter writer(target, options);
    ASSERT_EQ(writer.CreateDocument(), Error::kNone);
    writer.AddRow();
    writer.AddColumn("Word");
    writer.AddRow();
    writer.AddCell("caf\u00e9");
    ASSERT_EQ(writer.CloseDocument(), Error::kNone);
    EXPECT_EQ(OnWorkbook(R"(
import openpyxl
sheet = openpyxl.load_workbook(path).active
print(sheet.title, [[cell.value for cell in row] for row in sheet.iter_rows()])
)"),
              "Plain [['Word'], ['caf\u00e9']]\n");
}

TEST_F(WorkbookExportTest, AWarningGivesWayOnlyToAFailure) {
    UniversalPath target = UniversalPath::FromPosixPath(Workbook());
    TFExportExcel excel(Window(), target, std::make_unique<ExcelWriter2007>(Window(), target, nullptr));
    excel.SetLastError(Error::kExportDataTruncated);
    // An empty error stands for success. It does not wipe out a pending warning, so a truncation
    // noted early is still known at the end.
    excel.SetLastError({});
    EXPECT_EQ(excel.GetLastError(), Error::kExportDataTruncated);
    excel.SetLastError(Error::kDiskFull);
    // After a failure the same call does reset the error, and the earlier warning does not return.
    // A cell's failure therefore has to be acted on before the next success is recorded.
    excel.SetLastError({});
    EXPECT_EQ(excel.GetLastError(), Error::kNone);
}

TEST(ExcelWriterTest, LayoutFormatsBecomeNumberFormatCodes) {
    using enum TNumericStyle::Flag;
    struct Case {
        uint16_t flags;
        // Takes effect with kFixedDigits. Without it the expected codes show 0.00, or
        // 0.0############# for scientific numbers, although the count given is 0.
        int16_t digits;
        // Shapes the section after the first semicolon, which spreadsheets use for negative
        // numbers.
        TNumericStyle::NegativeStyle negative;
        std::u16string_view currency;
        // Kanji numerals put [DBNum1][$-411] in front of both sections, as a modifier applies to
        // its own section.
        DigitStyle numerals;
        const char16_t* code;
    };
    using enum TNumericStyle::NegativeStyle;
    // Sections stand in the order positive, negative, zero. The _) in a positive section leaves
    // the width of a closing parenthesis, so that digits line up. kCurrencyOutside puts the symbol
    // outside the sign: "$"-###0 and not -"$"###0. kHideZero ends the code with an empty third
    // section, which shows nothing for zero.
    const Case cases[] = {
        {kColorNegative | kFixedDigits | kGrouped, 2, kParentheses, u"", DigitStyle::kASCII,
         u"#,##0.00_);[Red](#,##0.00)"},
        {kScientific | kFixedDigits, 3, kLeadingMinus, u"", DigitStyle::kASCII, u"0.000E+#0"},
        {kScientific, 0, kLeadingMinus, u"", DigitStyle::kASCII, u"0.0#############E+#0"},
        {kGeneral, 0, kLeadingMinus, u"", DigitStyle::kASCII, u"GENERAL"},
        {kCurrencyLeads | kNotation, 0, kLeadingMinus, u"$", DigitStyle::kASCII, u"\"$\"###0.00_);-\"$\"###0.00"},
        {kCurrencyLeads | kNotation | kCurrencyOutside | kFixedDigits, 0, kLeadingMinus, u"$", DigitStyle::kASCII,
         u"\"$\"###0_);\"$\"-###0"},
        {kNotation | kFixedDigits, 2, kTrailingMinus, u"€", DigitStyle::kASCII, u"###0.00\"€\"_);###0.00\"€\"-"},
        {kNotation | kCurrencyOutside | kFixedDigits, 2, kTrailingMinus, u"€", DigitStyle::kASCII,
         u"###0.00\"€\"_);###0.00-\"€\""},
        {kPercent | kFixedDigits | kHideZero, 1, kCredit, u"", DigitStyle::kASCII, u"###0.0%_);###0.0%\" CR\";"},
        {kFixedDigits, 0, kAngleBrackets, u"", DigitStyle::kKanji, u"[DBNum1][$-411]###0_);[DBNum1][$-411]<###0>"},
    };
    for (const Case& test : cases) {
        TLayoutObjectAttrs attrs;
        attrs.numberFormat.flags = test.flags;
        attrs.numberFormat.decimalDigits = test.digits;
        attrs.numberFormat.negativeStyle = test.negative;
        attrs.numberFormat.currencySymbol = test.currency;
        attrs.numberFormat.charStyle = test.numerals;
        EXPECT_EQ(ExcelWriter::CreateNumberFormatString(&attrs), test.code) << unistring(test.code);
    }
    TLayoutObjectAttrs yesNo;
    yesNo.numberFormat.flags = kBoolean;
    // A quote inside the text would end the quoted literal, so it becomes an underscore. The true
    // text fills both the positive and the negative section, because any number but zero counts as
    // true.
    yesNo.numberFormat.trueString = u"Y\"es";
    yesNo.numberFormat.falseString = u"No";
    EXPECT_EQ(ExcelWriter::CreateNumberFormatString(&yesNo), u"\"Y_es\";\"Y_es\";\"No\"");
    EXPECT_EQ(ExcelWriter::CreateNumberFormatString(nullptr), u"GENERAL");
}

TEST(ExcelWriterTest, TimeFormatsBecomeClockOrElapsedCodes) {
    using enum TTimeStyle::Flag;
    struct Case {
        uint16_t flags;
        // Sets the hours and the minutes and seconds alike: h and m without padding, hh and mm
        // with it.
        bool padded;
        // When empty, 12-hour codes get AM/PM and 24-hour codes get nothing. A text such as Uhr is
        // added in quotes, behind the time or in front of it.
        std::u16string_view marker;
        const char16_t* code;
    };
    // Brackets make a unit count on, so that 30 hours show as 30 and not as 6. In the 24-hour
    // cases the first unit gets them, [mm] where hours are left out. Without kSeparated, letters
    // tell the units apart, as in [hh]"h"mm"m". kSystemShort and kAsEntered give a whole clock or
    // elapsed code, though hours alone are asked for.
    const Case cases[] = {
        {kSeparated | kTwentyFourHour | kHours | kMinutes | kSeconds, true, u"", u"[hh]\":\"mm\":\"ss"},
        {kSeparated | kHours | kMinutes, false, u"", u"h\":\"m AM/PM"},
        {kSeparated | kTwelveHourTextLeads | kHours | kMinutes, false, u"", u"AM/PM h\":\"m"},
        {kSeparated | kTwentyFourHour | kMinutes | kSeconds, true, u"", u"[mm]\":\"ss"},
        {kTwentyFourHour | kHours | kMinutes, true, u"", u"[hh]\"h\"mm\"m\""},
        {kTwentyFourHour | kHours, true, u"Uhr", u"[hh]\"h\"\"Uhr\""},
        {kTwentyFourHour | kTwentyFourHourTextLeads | kSeparated | kHours, true, u"Uhr", u"\"Uhr\"[hh]"},
        {kSystemShort | kHours, true, u"", u"hh:mm:ss"},
        {kAsEntered | kHours, true, u"", u"[hh]:mm:ss"},
    };
    for (const Case& test : cases) {
        TLayoutObjectAttrs attrs;
        attrs.timeFormat.flags = test.flags;
        attrs.timeFormat.hourStyle = attrs.timeFormat.minsecStyle = test.padded ? PadStyle::kZero : PadStyle::kNone;
        attrs.timeFormat.separator = u':';
        attrs.timeFormat.ampmString = test.marker;
        EXPECT_EQ(ExcelWriter::CreateTimeFormatString(&attrs, false), test.code) << unistring(test.code);
    }
    // Without attributes the second argument decides: false gives elapsed hours, true a time of
    // day.
    EXPECT_EQ(ExcelWriter::CreateTimeFormatString(nullptr, false), u"[hh]:mm:ss");
    EXPECT_EQ(ExcelWriter::CreateTimeFormatString(nullptr, true), u"hh:mm:ss");

    // Date order and separator are set by hand, so the expected codes do not rest on the locale's
    // own values for them.
    International conventions = Locale(LocaleType::kGerman).GetInternational();
    conventions.dateOrder = International::DateOrder::kDMY;
    conventions.dateSeparator = u'.';
    EXPECT_EQ(ExcelWriter::CreateTimeStampFormatString(nullptr, Locale(conventions)), u"dd.mm.yyyy hh:mm:ss");
    // The dot stays from above; the order alone changes, which puts the day between year and
    // month.
    conventions.dateOrder = International::DateOrder::kYDM;
    EXPECT_EQ(ExcelWriter::CreateDateFormatString(nullptr, Locale(conventions)), u"yyyy.dd.mm");
}

TEST(ExcelWriterTest, WorksheetNamesAndPropertiesAreMadeAcceptable) {
    EXPECT_EQ(MakeUTF8WorksheetNameString(u"Q1/Q2: [plan]?"), "Q1_Q2_ _plan__");
    // The limit counts characters and not bytes: 31 of these letters take 62 bytes in UTF-8.
    EXPECT_EQ(MakeUTF8WorksheetNameString(unistring(40, u'é')), unistring(31, u'é').ToUTF8());
    // A tab turns into a space while a carriage return is escaped, and the escape's seven
    // characters count as part of the name.
    EXPECT_EQ(MakeUTF8WorksheetNameString(u"a\tb\rc*"), "a b_x000D_c_");
    // Properties have a limit of their own, 2,048 characters.
    EXPECT_EQ(MakeUTF8WorksheetPropString(unistring(3000, u'x')), std::string(2048, 'x'));
    EXPECT_EQ(MakeUTF8WorksheetPropString(u"one\rtwo"), "one_x000D_two");
    unistring escaped;
    // The character is written as four hexadecimal digits between _x and _, and is appended to
    // what the string already holds.
    AppendOOXMLEscapedChar(escaped, u'\v');
    EXPECT_EQ(escaped, u"_x000B_");
}

}  // namespace
}  // namespace Zelto::Test
