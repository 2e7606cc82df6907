/*
 * Runs ODBCConnection and ODBCQuery against a small SQLite database that the fixture sets up for
 * each test. SetUp opens the connection, a test executes a statement, and NextRow has to succeed
 * before Value can read a column. Rest drains the remaining rows into one string and then asks for
 * the fetch error, because the end of the loop alone does not tell a finished result from a broken
 * one.
 */
#include <gmock/gmock.h>

#include "basekit/core/ErrorString.h"
#include "datacore/calc/DBData.h"
#include "datacore/library/DBBinaryData.h"
#include "datacore/odbc/ODBCConnection.h"
#include "datacore/odbc/ODBCQuery.h"
#include "datacore/security/DBAuthenticationInfo.h"
#include "support/datacore/ODBCSource.h"

namespace Zelto::Test {
namespace {

using namespace TFODBC;
using testing::HasSubstr;

class ODBCTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(mConnection.Connect(mSource.Name(), {}, false)); }

    DBData Value(int column) const {
        DBData value;
        EXPECT_FALSE(mQuery.GetColumnData(column, value));
        return value;
    }

    std::string Rest(int column) {
        std::string texts;
        while (mQuery.NextRow()) texts += Value(column).GetAsUTF8() + " ";
        EXPECT_FALSE(mQuery.GetFetchError());
        return texts;
    }

    // Declared before the connection and the query, so it is destroyed last. The second row puts
    // words into the number and date columns, which SQLite stores as text, and these must arrive
    // unconverted.
    const ODBCSource mSource{
        "CREATE TABLE item(name TEXT, price DOUBLE, day DATE, hour TIME, seen TIMESTAMP, photo BLOB);"
        "INSERT INTO item VALUES('Čaj 茶' || char(10), -1.5e3, '2024-02-29', '13:05:09', '2001-12-31 23:59:58.25', "
        "x'00FF00'),"
        "(NULL, 'free', 'soon', NULL, NULL, NULL)"};
    ODBCConnection mConnection;
    ODBCQuery mQuery{&mConnection};
};

TEST_F(ODBCTest, ColumnsArriveAsValuesOfTheirTypes) {
    ASSERT_FALSE(mQuery.ExecuteDirect(u"SELECT * FROM item"));
    ASSERT_EQ(mQuery.GetColumnCount(), 6);
    // Columns 0 to 5 map to type values 1 to 6, so the table's column order has to follow the
    // order of DBDataType.
    for (int column = 0; column < 6; ++column) EXPECT_EQ(mQuery.GetColumnDBDataType(column), DBDataType(column + 1));
    EXPECT_EQ(mQuery.GetColumnName(1), u"price");

    ASSERT_TRUE(mQuery.NextRow());
    EXPECT_EQ(Value(5).GetBinaryData().GetData(0).AsStringView(), std::string("\0\xFF\0", 3));
    EXPECT_EQ(Value(0).GetAsUTF8(), "Čaj 茶\r");
    EXPECT_EQ(Value(1).GetAsNumber(), FixPt(-1500));
    // Day 1 is January 1 of year 1: the 2023 full years hold 738,885 days, and February 29 is day
    // 60 of 2024.
    EXPECT_EQ(Value(2).GetAsDate().GetDaysSinceEpoch(), 738945);
    EXPECT_EQ(Value(3).GetAsTime().GetSecondsSinceMidnight(), FixPt(47109));
    EXPECT_EQ(Value(4).GetAsTimeStamp().GetUSec(), 250000);

    ASSERT_TRUE(mQuery.NextRow());
    EXPECT_TRUE(Value(0).IsEmpty());
    EXPECT_EQ(Value(1).GetAsUTF8() + Value(2).GetAsUTF8(), "freesoon");
    EXPECT_FALSE(mQuery.NextRow());
    DBData value;
    EXPECT_EQ(mQuery.GetColumnData(0, value), Error::kOutOfRange);
}

TEST_F(ODBCTest, DatesAndTimesAreValuesOnlyInTheirStandardForms) {
    // The text of a value that was read, and "text" for content that stays a text.
    const auto read = [this](DBDataType type, const std::string& content) {
        const char* column = type == DBDataType::kDate ? "day" : type == DBDataType::kTime ? "hour" : "seen";
        EXPECT_FALSE(mQuery.ExecuteDirect(u"DELETE FROM item"));
        EXPECT_FALSE(mQuery.PrepareAndExecute(unistring("INSERT INTO item(" + std::string(column) + ") VALUES(?)"),
                                              {unistring(content)}));
        EXPECT_FALSE(mQuery.ExecuteDirect(unistring("SELECT " + std::string(column) + " FROM item")));
        EXPECT_TRUE(mQuery.NextRow());
        const DBData value = Value(0);
        return value.GetDataType() == type ? value.GetAsUTF8() : "text " + value.GetAsUTF8();
    };
    using enum DBDataType;
    // A date accepts a time part only when it is midnight, so that no time of day is lost. A time
    // may be negative or have four digits of hours and then keeps that form; five digits, missing
    // seconds or a trailing space leave it a text.
    const std::tuple<DBDataType, const char*, const char*> cases[] = {
        {kDate, "2024-02-29", "2/29/2024"},
        {kDate, " 2024-2-9", "2/9/2024"},
        {kDate, "2024-02-29 00:00:00", "2/29/2024"},
        {kDate, "2024-02-29T00:00:00.000", "2/29/2024"},
        {kDate, "2024-02-29 13:05:09", "text 2024-02-29 13:05:09"},
        {kDate, "2024-02-29x", "text 2024-02-29x"},
        {kDate, "+2024-02-29", "text +2024-02-29"},
        {kDate, "20240-02-29", "text 20240-02-29"},
        {kDate, "2023-02-29", "text 2023-02-29"},
        {kTime, "13:05:09", "1:05:09 PM"},
        {kTime, " 13:05:09.25", "1:05:09.25 PM"},
        {kTime, "1234:05:09", "1234:05:09"},
        {kTime, "-1:30:00", "-1:30:00"},
        {kTime, " -1:30:00", "-1:30:00"},
        {kTime, "-0:30:15.5", "-0:30:15.5"},
        {kTime, "13:05", "text 13:05"},
        {kTime, "13:05:09 ", "text 13:05:09 "},
        {kTime, "12345:05:09", "text 12345:05:09"},
        {kTime, "2024-02-29 13:05:09", "text 2024-02-29 13:05:09"},
        {kTimeStamp, "2001-12-31 23:59:58.25", "12/31/2001 11:59:58.25 PM"},
        {kTimeStamp, "2001-12-31", "12/31/2001 12:00:00 AM"},
        {kTimeStamp, "2001-12-31T23:59:58", "12/31/2001 11:59:58 PM"},
        {kTimeStamp, "2001-12-31   23:59:58", "12/31/2001 11:59:58 PM"},
        {kTimeStamp, "2001-12-31 23:59", "text 2001-12-31 23:59"},
    };
    for (const auto& [type, content, expected] : cases) EXPECT_EQ(read(type, content), expected) << content;
}

TEST_F(ODBCTest, ALongParameterIsDataBothWays) {
    unistring text = u"'); DROP TABLE item; --";
    for (int i = 0; i < 9000; ++i) text += u"é茶";
    ASSERT_FALSE(mQuery.PrepareAndExecute(u"UPDATE item SET name = ? WHERE price = ?", {text, u"free"}));
    EXPECT_EQ(mQuery.GetNumberOfRows(), 1);
    EXPECT_EQ(mSource.Run("SELECT name FROM item WHERE price = 'free'"), text.ToUTF8() + "\n");
    ASSERT_FALSE(mQuery.ExecuteDirect(u"SELECT name FROM item WHERE price = 'free'"));
    EXPECT_EQ(Rest(0), text.ToUTF8() + " ");
}

TEST_F(ODBCTest, RestartRunsAgainOnlyWhatWasRead) {
    const unistring insert = u"INSERT INTO item(name) VALUES('once')", select = u"SELECT count(*) FROM item";
    ASSERT_FALSE(mQuery.ExecuteDirect(insert));
    ASSERT_FALSE(mQuery.Restart(insert));
    // The table holds two rows plus the inserted one; a count of 4 would mean that Restart had
    // repeated the INSERT. The second pass shows that a SELECT does run again after its rows were
    // used up.
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_FALSE(mQuery.Restart(select));
        EXPECT_EQ(Rest(0), "3 ");
    }
}

TEST_F(ODBCTest, ListsSourcesTablesAndColumns) {
    DSNList sources;
    ASSERT_FALSE(GetDSNList(sources));
    EXPECT_THAT(sources, testing::Contains(testing::Field(&DSNEntry::name, mSource.Name())));

    // The password contains a semicolon and a Database entry. It has to stay one value, or the
    // connection would open another file and the table below would not be found.
    ASSERT_FALSE(mConnection.Connect(unistring("Driver=SQLite3;Database=" + mSource.File().string()),
                                     {u"ann", u"x;Database=/nowhere/y"}, true));
    ASSERT_FALSE(mQuery.Tables({}, {}, {}, u"TABLE"));
    EXPECT_EQ(Rest(2), "item ");
    ASSERT_FALSE(mQuery.Columns({}, {}, u"item", {}));
    // Disconnecting before the rows are read shows that the result of Columns does not depend on
    // the open connection.
    mConnection.Disconnect();
    EXPECT_EQ(Rest(3), "name price day hour seen photo ");
}

TEST_F(ODBCTest, FailuresCarryTheDriversReasonWithoutThePassword) {
    EXPECT_EQ(mConnection.Connect(u"no such source", {}, false), Error::kODBCExtendedError);
    EXPECT_EQ(mQuery.ExecuteDirect(u"SELECT 1"), Error::kODBCLinkFailed);

    ASSERT_FALSE(mConnection.Connect(mSource.Name(), {u"ann", u"hunter2"}, false));
    // Naming the table after the password makes the driver's own message repeat it, so the mask is
    // put to the test.
    EXPECT_THAT(ErrorString(mQuery.ExecuteDirect(u"SELECT * FROM hunter2")).GetText().ToUTF8(),
                HasSubstr("no such table: ***"));
    EXPECT_FALSE(mQuery.NextRow());
    // The explicit length of 25 keeps the NUL inside the statement. Cut at that point, it would
    // become a DELETE of all rows, so the query has to be refused.
    EXPECT_EQ(mQuery.ExecuteDirect(unistring(u"DELETE FROM item\0 WHERE 0", 25)), Error::kODBCError);
}

}  // namespace
}  // namespace Zelto::Test
