/*
 * Runs formulas, data requests, exports, imports, XML saves and stylesheets while the process has
 * the global locale of Germany, France or Turkey, and expects the results of the classic locale.
 * The first fixture works on a solution built in memory of its constructor's records, the second
 * on files in a temporary folder through the host's commands. Both follow one order: prepare the
 * data, switch the locale, do the work, and put the classic locale back in the destructor. The
 * locale is state of the whole process, so a test that left it changed would alter those that run
 * after it.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <clocale>
#include <locale>
#include <map>
#include <string>

#include "datacore/calc/DBData.h"
#include "engine/session/TFFileUser.h"
#include "engine/web/data/ExecuteDAPI.h"
#include "host/HostEnvironment.h"
#include "host/HostError.h"
#include "host/HostSession.h"
#include "host/commands/Commands.h"
#include "host/commands/ExportCommand.h"
#include "host/commands/ImportCommand.h"
#include "host/commands/TransferCommands.h"
#include "support/basekit/Sandbox.h"
#include "support/engine/ExportFixture.h"

namespace Zelto::Test {
namespace {

/// A host that makes the process's C and C++ locales those of a country before its work, and what the library reads
/// and writes there. The machine must have the locales: a missing one fails the test.
class HostLocaleTest : public ExportFixture, public testing::WithParamInterface<const char*> {
protected:
    // The records are made before a test switches the locale, so their texts are read under the
    // locale the process started with. The fields come first, since the first record fills them by
    // the specs returned here.
    HostLocaleTest() {
        clock = AddCustomerField(u"Clock", DBDataType::kTime);
        day = AddCustomerField(u"Day", DBDataType::kDate);
        stamp = AddCustomerField(u"Stamp", DBDataType::kTimeStamp);
        AddRecord(
            File(),
            {{customers.name, "Ada"}, {clock, "14:30:15.25"}, {day, "3/10/2024"}, {stamp, "3/10/2024 2:30:00.5 PM"}});
        AddRecord(File(), {{invoices.customerID, "1"}, {invoices.item, "Tea"}, {invoices.amount, "10"}});
        AddRecord(File(), {{invoices.customerID, "1"}, {invoices.item, "Salt"}, {invoices.amount, "2.5"}});
    }
    // Runs also when an ASSERT has ended the test early, and before the base fixture is torn down,
    // which therefore happens in the classic locale.
    ~HostLocaleTest() override { UseLocale(std::locale::classic()); }

    /// As a host does: the global C++ locale, which sets the C locale too where it has a name.
    static void UseLocale(const std::locale& locale) { std::locale::global(locale); }
    void UseHostLocale() const { UseLocale(std::locale(GetParam())); }

    /// What the library answers to a request, parsed as JSON, as the command line asks it; a request that the
    /// library does not take for a success fails.
    nlohmann::json Request(const std::string& request) {
        unistring answer;
        EXPECT_EQ(PerformRequest(File(), DAPIRequest(request), answer), Error::kNone) << answer.ToUTF8();
        // With exceptions turned off, an answer that is not JSON gives a discarded value instead
        // of a throw. A fraction written with a comma, as in {"Amount":2,5}, would end up so.
        return nlohmann::json::parse(answer.ToUTF8(), nullptr, false);
    }

    DBFieldSpec clock;
    DBFieldSpec day;
    DBFieldSpec stamp;
};

TEST_P(HostLocaleTest, FormulasReadAndWriteNumbersAsInTheClassicLocale) {
    UseHostLocale();
    // The three locales write a decimal comma, so a reader that followed them could stop at the
    // dot: "1.5" would be 1, and the product 3 instead of 4.5. The long numbers have more digits
    // than a double holds, so they also show that no digit is lost on the way. Upper is here for
    // Turkish, where the capital of i is a dotted İ. The index in "[2]" counts from 0 and so picks
    // the third element.
    const std::pair<const char16_t*, const char*> cases[] = {
        {u"JSONGetElement ( \"{\\\"a\\\":1.5}\" ; \"a\" )", "1.5"},
        {u"JSONGetElement ( \"[2.5e3, 1E-2, -0.125]\" ; \"[2]\" )", "-0.125"},
        {u"JSONGetElement ( \"[1.5e3]\" ; 0 ) + 1", "1501"},
        {u"JSONSetElement ( \"{}\" ; \"a\" ; 2.25 ; JSONNumber )", "{\"a\":2.25}"},
        {u"12345678901234567890 + 1", "12345678901234567891"},
        {u"-98765432109876543210.5 * 2", "-197530864219753086421"},
        {u"ToNumber ( \"1.5\" ) * 3", "4.5"},
        {u"Upper ( \"information\" )", "INFORMATION"},
        {u"Round ( 2 / 3 ; 4 )", "0.6667"},
    };
    for (const auto& [formula, expected] : cases) EXPECT_EQ(Evaluate(formula), expected) << unistring(formula).ToUTF8();
}

TEST_P(HostLocaleTest, RequestsAnswerFractionsAsInTheClassicLocale) {
    UseHostLocale();
    const nlohmann::json read = Request(R"({"layouts": "Invoices", "query": [{"Item": "Salt"}]})");
    ASSERT_FALSE(read.is_discarded());
    ASSERT_EQ(read["messages"][0]["code"], "0") << read.dump();
    // The comparison is with a JSON number: the string "2.5" would not be equal to it.
    EXPECT_EQ(read["response"]["data"][0]["fieldData"]["Amount"], 2.5) << read.dump();

    const nlohmann::json update =
        Request(R"({"action": "update", "layouts": "Invoices", "recordId": 2, "fieldData": {"Amount": 0.75}})");
    ASSERT_EQ(update["messages"][0]["code"], "0") << update.dump();
    // A second request reads the record back, so the fraction has gone both ways: from JSON into
    // the field, and from the field into JSON.
    const nlohmann::json again = Request(R"({"layouts": "Invoices", "recordId": 2})");
    EXPECT_EQ(again["response"]["data"][0]["fieldData"]["Amount"], 0.75) << again.dump();
}

TEST_P(HostLocaleTest, ExportsWriteTheSameBytesAsInTheClassicLocale) {
    const Fields fields = {customers.name, clock, day, stamp};
    for (const QuadChar type : {FTCommaSep, FTMerge, FTTabSep, FTHTML, FTDBase, FTXMLExport}) {
        // Each round but the first begins in the host's locale, left by the round before, so the
        // classic one must be set again before the bytes to compare with are made.
        UseLocale(std::locale::classic());
        const std::string classic = Export(type, fields);
        UseHostLocale();
        EXPECT_EQ(Export(type, fields), classic) << type.ToString();
    }
    UseHostLocale();
    Export(FTExcel2007Export, fields);
    // The workbook is checked by its cells, not its bytes. Row 2 is the record, below the row of
    // names. The cells must be real times and dates: 2:30:00.5 PM is printed as 14:30:00.500000,
    // and the plain date as midnight of its day.
    EXPECT_EQ(Python("import openpyxl\n"
                     "sheet = openpyxl.load_workbook(open(path, 'rb')).active\n"
                     "print([str(cell.value) for cell in sheet[2]])"),
              "['Ada', '14:30:15.250000', '2024-03-10 00:00:00', '2024-03-10 14:30:00.500000']\n");
}

/// The command line's imports and save-xml, run by a host that sets a country's global locale.
class HostLocaleCommandsTest : public testing::TestWithParam<const char*> {
protected:
    // The members are destroyed after this body, so the session and the folder are cleaned up in
    // the classic locale.
    ~HostLocaleCommandsTest() override { std::locale::global(std::locale::classic()); }

    UniversalPath Path(const std::string& name) const {
        return UniversalPath::FromPosixPath((mFolder / name).string());
    }
    // The failure does not stop the test, and it carries the error's description, since the code
    // alone would say little.
    static void Expect(const Error& error) { EXPECT_FALSE(error) << HostError::Describe(error).ToUTF8(); }

    // The order matters: members are destroyed from last to first, so the session goes before the
    // folder that holds its files, and the environment outlives both.
    const HostEnvironment mEnvironment;
    TempFolder mFolder;
    HostSession mSession;
};

TEST_P(HostLocaleCommandsTest, ImportsAndSavesReadAndWriteAsInTheClassicLocale) {
    WriteFile(mFolder / "t.csv", "N,D,S\n1.5,3/10/2024,3/10/2024 2:30:00.5 PM\n");
    // The document names its own date format, day first, so 11.04.2024 is 11 April. The dates of
    // the CSV file have the month first: 3/10/2024 is 10 March.
    WriteFile(
        mFolder / "x.xml",
        R"(<TFPXMLRESULT xmlns="urn:tessaform:tfpxmlresult"><DATABASE DATEFORMAT="D.m.yyyy" TIMEFORMAT="k:mm:ss "/>)"
        R"(<METADATA><FIELD NAME="N" TYPE="NUMBER"/><FIELD NAME="D" TYPE="DATE"/></METADATA><RESULTSET FOUND="1">)"
        R"(<ROW><COL><DATA>2.25</DATA></COL><COL><DATA>11.04.2024</DATA></COL></ROW></RESULTSET></TFPXMLRESULT>)");
    std::shared_ptr<TFFileUser> file;
    ASSERT_FALSE(mSession.Create(Path("db.tfp12")));
    ASSERT_FALSE(mSession.Open(Path("db.tfp12"), file));
    // From here on the work is done in the country's locale; the sources and the empty file were
    // made before it.
    std::locale::global(std::locale(GetParam()));
    const std::map<unistring, DBDataType, CaseInsensitiveLess> types = {
        {u"N", DBDataType::kNumber}, {u"D", DBDataType::kDate}, {u"S", DBDataType::kTimeStamp}};
    Expect(ImportCommand{.source = Path("t.csv"), .table = u"t", .types = types}.Run(mSession, *file));
    Expect(ImportCommand{.source = Path("x.xml"), .table = u"x"}.Run(mSession, *file));
    unistring values;
    Expect(EvaluateFormula(mSession, *file,
                           u"List ( t::N * 2 ; Month ( t::D ) ; Day ( t::D ) ; Hour ( t::S ) ; Seconds ( t::S ) )",
                           u"t", values));
    // From the CSV record: 1.5 * 2 is 3, then month 3, day 10, hour 14 for 2 PM, and the half
    // second, written with a dot.
    EXPECT_EQ(values.ToUTF8(), "3\n3\n10\n14\n0.5");
    Expect(EvaluateFormula(mSession, *file, u"List ( x::N * 4 ; Month ( x::D ) ; Day ( x::D ) )", u"x", values));
    // From the XML record: 2.25 * 4 is 9, then month 4 and day 11.
    EXPECT_EQ(values.ToUTF8(), "9\n4\n11");

    Expect(SaveFileAsXML(mSession, *file, Path("host.xml"), {.records = true}));
    // The same file is saved once more in the classic locale, with nothing changed between the
    // two, so the documents must agree byte for byte. Two empty texts would agree too, hence the
    // last check.
    std::locale::global(std::locale::classic());
    Expect(SaveFileAsXML(mSession, *file, Path("classic.xml"), {.records = true}));
    Expect(mSession.CloseFileUser(file));
    EXPECT_EQ(ReadFile(mFolder / "host.xml"), ReadFile(mFolder / "classic.xml"));
    EXPECT_FALSE(ReadFile(mFolder / "host.xml").empty());
}

TEST_P(HostLocaleCommandsTest, TabsTablesAndWorkbooksAreReadAsInTheClassicLocale) {
    WriteFile(mFolder / "t.tsv", "N\tD\tS\n1.5\t3/10/2024\t3/10/2024 2:30:00.5 PM\n");
    std::shared_ptr<TFFileUser> file;
    ASSERT_FALSE(mSession.Create(Path("db.tfp12")));
    ASSERT_FALSE(mSession.Open(Path("db.tfp12"), file));
    const std::map<unistring, DBDataType, CaseInsensitiveLess> types = {
        {u"N", DBDataType::kNumber}, {u"D", DBDataType::kDate}, {u"S", DBDataType::kTimeStamp}};
    Expect(ImportCommand{.source = Path("t.tsv"), .table = u"t", .types = types}.Run(mSession, *file));
    // The table and the workbook are written before the locale changes, so that the imports below
    // are what is tested, on sources known to be classic.
    for (const char* target : {"t.dbf", "t.xlsx"}) {
        Expect(ExportCommand{.target = Path(target), .layout = u"t"}.Run(mSession, *file));
    }

    std::locale::global(std::locale(GetParam()));
    // The three sources hold the same record, so one expected text serves for all. Each goes into
    // a table of its own, and the formula reaches its fields by that table's name.
    for (const auto& [source, table] : {std::pair{"t.tsv", u"tab"}, {"t.dbf", u"dbf"}, {"t.xlsx", u"book"}}) {
        Expect(ImportCommand{.source = Path(source), .table = table, .types = types}.Run(mSession, *file));
        const unistring prefix = unistring(table) + u"::";
        unistring values;
        Expect(EvaluateFormula(mSession, *file,
                               u"List ( " + prefix + u"N * 2 ; Month ( " + prefix + u"D ) ; Day ( " + prefix +
                                   u"D ) ; Hour ( " + prefix + u"S ) ; Seconds ( " + prefix + u"S ) )",
                               table, values));
        EXPECT_EQ(values.ToUTF8(), "3\n3\n10\n14\n0.5") << source;
    }
    Expect(mSession.CloseFileUser(file));
}

TEST_P(HostLocaleCommandsTest, StylesheetsWriteNumbersAsInTheClassicLocale) {
    WriteFile(mFolder / "t.csv", "N\n1.5\n");
    // The stylesheet takes nothing from the record: it makes one number by division, 1 div 4, and
    // reads another from text, 2.5 * 3. Both reading and writing of a decimal sign are thus
    // covered, giving 0.25 and 7.5.
    WriteFile(mFolder / "fraction.xsl",
              R"(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">)"
              R"(<xsl:output method="text"/><xsl:template match="/"><xsl:value-of select="1 div 4"/>)"
              R"(<xsl:text> </xsl:text><xsl:value-of select="number('2.5') * 3"/></xsl:template></xsl:stylesheet>)");
    std::shared_ptr<TFFileUser> file;
    ASSERT_FALSE(mSession.Create(Path("db.tfp12")));
    ASSERT_FALSE(mSession.Open(Path("db.tfp12"), file));
    Expect(ImportCommand{.source = Path("t.csv"), .table = u"t"}.Run(mSession, *file));
    std::locale::global(std::locale(GetParam()));
    Expect(ExportCommand{.target = Path("o.xml"), .layout = u"t", .stylesheet = Path("fraction.xsl")}.Run(mSession,
                                                                                                          *file));
    std::locale::global(std::locale::classic());
    Expect(mSession.CloseFileUser(file));
    EXPECT_EQ(ReadFile(mFolder / "o.xml"), "0.25 7.5");
}

// The names of tests may hold only letters, digits and underscores, so the first five characters,
// such as de_DE, stand for the locale without its ".UTF-8".
INSTANTIATE_TEST_SUITE_P(Countries, HostLocaleCommandsTest,
                         testing::Values("de_DE.UTF-8", "fr_FR.UTF-8", "tr_TR.UTF-8"),
                         [](const auto& info) { return std::string(info.param).substr(0, 5); });

// The prefix can be the same as above because it belongs to another suite.
INSTANTIATE_TEST_SUITE_P(Countries, HostLocaleTest, testing::Values("de_DE.UTF-8", "fr_FR.UTF-8", "tr_TR.UTF-8"),
                         [](const auto& info) { return std::string(info.param).substr(0, 5); });

}  // namespace
}  // namespace Zelto::Test
