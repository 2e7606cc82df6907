/*
 * Runs SQL text, as a model would write it, over the records of a file, and checks the JSON rows
 * or the reason for the refusal. RunSQL turns both outcomes into one string, so a table of
 * statements and expected texts drives each test. Rows begin with a bracket and refusals with the
 * error's number, so neither can pass for the other. The last test starts the test program again
 * under other locales and reads what those processes print.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "basekit/core/ErrorString.h"
#include "basekit/locale/Locale.h"
#include "datacore/llm/LLMSQLQuery.h"
#include "support/basekit/Sandbox.h"
#include "support/engine/SessionFixture.h"

namespace Zelto::Test {
namespace {

/// The rows of a statement, or its error's number and reason.
std::string RunSQL(const DBFileUser& file, const std::string& sql) {
    std::string rows;
    const DBError error = TFLLM::RunModelSQL(file, sql, rows);
    // Rows count only when there is no error. Otherwise the text is the number, a space and the
    // reason, as in "5 " followed by words, with nothing after the space if the error carries no
    // reason.
    if (!error) return rows;
    return std::to_string(error.GetNumber()) + " " +
           (error.GetExtendedError() ? error.GetExtendedError()->GetText().ToUTF8() : std::string());
}

class ModelSQLTest : public testing::Test, public SessionFixture {
protected:
    void SetUp() override { AddSampleRecords(); }

    std::string Run(const std::string& sql) const { return RunSQL(File(), sql); }
};

TEST_F(ModelSQLTest, RunsTheStatementsThatThePromptsAskFor) {
    // The keys of a row come in alphabetical order, not in that of the statement, and an aggregate
    // without an alias is named after its text without quotes, as in MAX(Item). The pattern '_r%'
    // wants an "r" as second letter, so it finds Grace, and the list of IDs adds Ada. The rows
    // with COUNT(*) need the delimiter j, because the plain form of a raw string would end at a
    // parenthesis followed by a quote.
    const std::pair<const char*, const char*> cases[] = {
        {R"(SELECT "Name" FROM "Customers" WHERE "City" = 'London')", R"([{"Name":"Ada"},{"Name":"Grace"}])"},
        {R"(SELECT "Name" FROM "Customers" WHERE "City" = 'london')", "[]"},  // comparisons heed case
        {R"(SELECT Name, "ID" FROM Customers c WHERE "ID" > 1 AND NOT (c."City" = 'Helsinki');)",
         R"([{"ID":2,"Name":"Grace"}])"},
        {R"(SELECT "Name" FROM "Customers" ORDER BY "Name" DESC FETCH FIRST 2 ROWS ONLY)",
         R"([{"Name":"Linus"},{"Name":"Grace"}])"},
        {R"(SELECT "Name" FROM "Customers" WHERE "Name" LIKE '_r%' OR "ID" IN (1, 9))",
         R"([{"Name":"Ada"},{"Name":"Grace"}])"},
        {R"(SELECT "Name" FROM "Customers" WHERE "ID" BETWEEN 2 AND 3 AND "City" IS NOT NULL LIMIT 1)",
         R"([{"Name":"Grace"}])"},
        {R"(SELECT DISTINCT "City" FROM "Customers")", R"([{"City":"London"},{"City":"Helsinki"}])"},
        {R"(SELECT COUNT(*), SUM("Amount") AS total, MAX("Item") FROM "Invoices")",
         R"j([{"COUNT(*)":2,"MAX(Item)":"Tea","total":12.0}])j"},
        {R"(SELECT * FROM "Invoices" WHERE "Item" = 'Jam')", R"([{"Amount":7,"CustomerID":1,"Item":"Jam"}])"},
    };
    for (const auto& [sql, rows] : cases) EXPECT_EQ(Run(sql), rows) << sql;
}

TEST_F(ModelSQLTest, RefusesWhatItDoesNotRunWithTheReason) {
    const std::pair<const char*, const char*> cases[] = {
        {R"(DELETE FROM "Customers")", "only SELECT"},
        {R"(SELECT "Nope" FROM "Customers")", "no field \"Nope\""},
        {R"(SELECT * FROM "Nothing")", "no table \"Nothing\""},
        {R"(SELECT * FROM "Customers" JOIN "Invoices" ON 1 = 1)", "JOIN is not supported"},
        {R"(SELECT * FROM "Customers" WHERE "Name" = 'Ada)", "quote is not closed"},
        {R"(SELECT * FROM "Customers" WHERE "Name")", "comparison is missing"},
    };
    for (const auto& [sql, reason] : cases) {
        EXPECT_THAT(Run(sql), testing::AllOf(testing::StartsWith("5 "), testing::HasSubstr(reason))) << sql;
    }
    // The parentheses are never closed, yet the reason given is their depth: the limit stops the
    // parser before it reaches the end of the text.
    std::string nested = R"(SELECT * FROM "Customers" WHERE )";
    for (int i = 0; i < 200; ++i) nested += "(";
    EXPECT_THAT(Run(nested), testing::HasSubstr("nested too deeply"));
}

TEST_F(ModelSQLTest, ReadsDatesAndTimesInTheirStandardForms) {
    const DBFieldSpec day = AddField(File(), customers.occurrence, u"Day", DBDataType::kDate);
    const DBFieldSpec clock = AddField(File(), customers.occurrence, u"Clock", DBDataType::kTime);
    const DBFieldSpec seen = AddField(File(), customers.occurrence, u"Seen", DBDataType::kTimeStamp);
    // The values are typed in as month/day/year, while the literals below are year-month-day, so a
    // match shows that both forms were read to the same day.
    AddRecord(File(), {{customers.name, "Zed"}, {day, "3/10/2024"}, {clock, "14:30:15"}, {seen, "3/10/2024 14:30:05"}});
    const std::string zed = R"([{"Name":"Zed"}])";
    // Each entry is a condition put behind WHERE, with either rows or a reason expected. A time
    // without seconds counts as 14:30:00, so it is less than the stored 14:30:15, and a timestamp
    // cut to 14:30 does not equal 14:30:05. The entries with a long run of nines check that a
    // number too large for its part is refused and does not wrap round to a valid one.
    const std::pair<const char*, std::string> cases[] = {
        {R"("Day" = DATE '2024-03-10')", zed},
        {R"("Day" = DATE '2024-3-10')", zed},
        {R"("Day" = DATE ' +2024-03-10')", zed},
        {R"("Day" = DATE '2024-03-10 junk')", zed},  // what follows the day is passed over
        {R"("Clock" = TIME '14:30:15')", zed},
        {R"("Clock" > TIME '14:30')", zed},  // no seconds: 14:30:00
        {R"("Clock" = TIME ' 14: 30:15')", zed},
        {R"("Seen" = TIMESTAMP '2024-03-10 14:30:05')", zed},
        {R"("Seen" = TIMESTAMP '2024-03-10   14:30:05')", zed},
        {R"("Seen" > TIMESTAMP '2024-03-10')", zed},           // midnight
        {R"("Seen" > TIMESTAMP '2024-03-10T23:00:00')", zed},  // a "T" ends the timestamp at its day
        {R"("Seen" = TIMESTAMP '2024-03-10 14:30')", "[]"},
        {R"("Day" = DATE '2024-03')", "a date is not valid"},
        {R"("Day" = DATE '2024-02-30')", "a date is not valid"},
        {R"("Day" = DATE '-2024-03-10')", "a date is not valid"},
        {R"("Day" = DATE '2024-03-99999999999')", "a date is not valid"},
        {R"("Clock" = TIME '14')", "a time is not valid"},
        {R"("Clock" = TIME '14.30')", "a time is not valid"},
        {R"("Clock" = TIME '99999999999:30')", "a time is not valid"},
    };
    for (const auto& [condition, rows] : cases) {
        const std::string sql = std::string(R"(SELECT "Name" FROM "Customers" WHERE )") + condition;
        EXPECT_THAT(Run(sql), testing::HasSubstr(rows)) << sql;
    }
}

// The machine's locale is read once in a process, so the test program runs itself again with each.
TEST(ModelSQLLocaleTest, NumbersHaveAPointWhateverTheMachinesLocale) {
    constexpr const char* kSetting = "TF_TEST_MACHINE_LOCALE";
    constexpr std::string_view kAnswer = "rows: ";
    const std::string statements[] = {
        R"(SELECT "Item" FROM "Invoices" WHERE "Amount" < 2.75 AND "Amount" > -2.75)",
        R"(SELECT "Item", "Amount" FROM "Invoices" WHERE "Amount" BETWEEN 2.25 AND 5.5 ORDER BY "Amount")",
        R"(SELECT AVG("Amount") FROM "Invoices" WHERE "Item" = 'Salt' OR "Item" = 'Tea')",
    };
    // The variable is set only in the processes started further down, so it tells the child's part
    // of the test from the parent's.
    if (const char* locale = std::getenv(kSetting)) {
        // This must come before the fixture is made and a locale is asked for, since a later
        // change would no longer be seen.
        setenv("LC_ALL", locale, 1);
        SessionFixture solution;
        solution.AddSampleRecords();
        // The amount is typed with the file's own separator, "2,5" where that is a comma, so it is
        // stored as 2.5 under every locale.
        const unistring fraction = unistring(u"2") + solution.File().GetLocale()->decimalSeparator + u"5";
        AddRecord(solution.File(), {{solution.invoices.customerID, "1"},
                                    {solution.invoices.item, "Salt"},
                                    {solution.invoices.amount, fraction.ToUTF8()}});
        std::cout << "machine's decimal separator " << static_cast<char>(Locale()->decimalSeparator) << '\n';
        for (const std::string& sql : statements) std::cout << kAnswer << RunSQL(solution.File(), sql) << '\n';
        // Without this return the child would go on to start children of its own.
        return;
    }
    // The link names the running program, on Linux, and the filter limits the child to this one
    // test.
    const std::string program = std::filesystem::read_symlink("/proc/self/exe");
    const std::string filter = "--gtest_filter=ModelSQLLocaleTest.NumbersHaveAPointWhateverTheMachinesLocale";
    for (const auto& [locale, separator] :
         {std::pair{"en_US.UTF-8", "."}, {"de_DE.UTF-8", ","}, {"fr_FR.UTF-8", ","}}) {
        const ProgramResult result = RunProgram({"env", std::string(kSetting) + "=" + locale, program, filter});
        ASSERT_EQ(result.status, 0) << locale << "\n" << result.output;
        // This proves that the child really ran under the locale; one that is not installed fails
        // here and does not pass unnoticed.
        EXPECT_THAT(result.output, testing::HasSubstr(std::string("machine's decimal separator ") + separator + "\n"))
            << locale;
        // Salt has 2.5, Tea 5 and Jam 7. The first statement keeps Salt alone, the range drops
        // Jam, and the mean is (2.5 + 5) / 2 = 3.75, written with a point in every locale.
        const std::string rows = std::string(kAnswer) + R"([{"Item":"Salt"}])" + "\n" + std::string(kAnswer) +
                                 R"([{"Amount":2.5,"Item":"Salt"},{"Amount":5,"Item":"Tea"}])" + "\n" +
                                 std::string(kAnswer) + R"j([{"AVG(Amount)":3.75}])j" + "\n";
        EXPECT_THAT(result.output, testing::HasSubstr(rows)) << locale;
    }
}

}  // namespace
}  // namespace Zelto::Test
