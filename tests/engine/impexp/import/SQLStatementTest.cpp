/*
 * Checks the rewriting of SQL text, where long literals leave the statement for a list of
 * parameters, and then the running of statements on a data source. The first test compares the
 * rewritten text and parameters without any connection. The second needs its statements in order,
 * since the update looks for the row the insert made.
 */
#include <gtest/gtest.h>

#include "engine/impexp/odbc/ExecuteSQL.h"
#include "engine/impexp/odbc/TFSimpleODBC.h"
#include "engine/impexp/spec/TFODBCConnProfile.h"
#include "support/datacore/ODBCSource.h"

namespace Zelto::Test {
namespace {

using Bound = TFSimpleODBC::BoundStatement;

TEST(SQLStatementTest, LongLiteralsOfInsertsAndUpdatesBecomeParameters) {
    // The written length counts, doubled quotes included: long63 holds 62 characters once its
    // quotes are undoubled, yet it moves out of the insert while long62 stays. An update keeps
    // long63 in place and moves long64.
    const unistring long62(62, u'x'), long63 = unistring(61, u'y') + u"''", long64(64, u'z');
    Bound insert;
    ASSERT_TRUE(TFSimpleODBC::ProcessInsert(u"INSERT INTO t (a, b, c) VALUES ('" + long62 + u"', '" + long63 + u"', 7)",
                                            6, insert));
    EXPECT_EQ(insert.sql, u"INSERT INTO t (a, b, c) VALUES ('" + long62 + u"', ?, 7)");
    EXPECT_EQ(insert.parameters, std::vector<unistring>{unistring(61, u'y') + u"'"});
    Bound shortInsert;
    EXPECT_FALSE(TFSimpleODBC::ProcessInsert(u"INSERT INTO t (a) VALUES ('" + long62 + u"')", 6, shortInsert));

    Bound update;
    ASSERT_TRUE(TFSimpleODBC::ProcessUpdate(
        u"UPDATE t SET a = '" + long64 + u"', b = '" + long63 + u"' WHERE c = 'it''s'", 6, update));
    // The blanks after each "=" are dropped.
    EXPECT_EQ(update.sql, u"UPDATE t SET a =?, b ='" + long63 + u"' WHERE c ='it''s'");
    EXPECT_EQ(update.parameters, std::vector<unistring>{long64});
    // A literal that never closes makes the call fail, although it is long enough to move.
    Bound unclosed;
    EXPECT_FALSE(TFSimpleODBC::ProcessUpdate(u"UPDATE t SET a = '" + long64, 6, unclosed));
}

TEST(SQLStatementTest, StatementsRunOnTheDataSource) {
    const ODBCSource source("CREATE TABLE t(a TEXT, b INTEGER)");
    TFODBCConnProfile profile;
    profile.SetDsn(source.Name());
    // The doubled quote is stored as one, so the length read back is 2000 + 1 = 2001.
    const unistring longText = unistring(2000, u'é') + u"''";
    EXPECT_EQ(ExecuteSQL(profile, u"INSERT INTO t VALUES ('" + longText + u"', 1)", {}, {}), Error::kNone);
    EXPECT_EQ(ExecuteSQL(profile, u"UPDATE t SET b = 2 WHERE b = 1", {}, {}), Error::kNone);
    EXPECT_EQ(source.Run("SELECT length(a), b FROM t"), "2001|2\n");
    EXPECT_TRUE(ExecuteSQL(profile, u"SELECT * FROM missing", {}, {}));
    EXPECT_EQ(ExecuteSQL(profile, {}, {}, {}), Error::kCommandInvalid);
    EXPECT_EQ(ExecuteSQL(TFODBCConnProfile(), u"SELECT 1", {}, {}), Error::kCommandInvalid);
    // Case and leading blanks make no difference, while a table name that merely starts with
    // "update" is allowed.
    for (const char16_t* statement : {u"insert into t values (1, 2)", u"  UPDATE t SET b = 3", u"Delete FROM t"}) {
        EXPECT_TRUE(ProhibitedSQL(statement)) << unistring(statement).ToUTF8();
    }
    EXPECT_FALSE(ProhibitedSQL(u"SELECT * FROM updates"));
}

}  // namespace
}  // namespace Zelto::Test
