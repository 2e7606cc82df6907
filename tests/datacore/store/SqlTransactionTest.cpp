#include "datacore/store/SqlTransaction.h"
#include "support/basekit/Sandbox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace Zelto::Test {
namespace {

TEST(SqlTransactionTest, ARolledBackTransactionLeavesTheLogAsItWas) {
    const TempFolder folder;
    const std::filesystem::path path = folder / "db";
    std::ofstream(path).close();
    const auto logSize = [&] { return std::filesystem::file_size(path.string() + "-wal"); };
    {
        SqlDatabase database;
        ASSERT_FALSE(database.Open(path.string(), SqlDatabase::Access::kReadWrite));
        ASSERT_FALSE(database.Execute("CREATE TABLE t (v BLOB)"));
        ASSERT_FALSE(database.Execute("INSERT INTO t VALUES (x'01')"));
        const auto before = logSize();
        {
            // More than the cache holds, so that its pages go to the log before the commit.
            SqlTransaction transaction(database);
            ASSERT_FALSE(transaction.GetError());
            ASSERT_FALSE(database.Execute("INSERT INTO t VALUES (zeroblob(64 << 20))"));
            ASSERT_GT(logSize(), before + (16 << 20));
        }
        EXPECT_EQ(logSize(), before);
        SqlTransaction transaction(database);
        ASSERT_FALSE(database.Execute("INSERT INTO t VALUES (x'02')"));
        ASSERT_FALSE(transaction.Commit());
    }
    SqlDatabase database;
    ASSERT_FALSE(database.Open(path.string(), SqlDatabase::Access::kReadWrite));
    SqlStatement rows = database.Prepare("SELECT group_concat(hex(v), ' ') FROM t");
    ASSERT_TRUE(rows.Step());
    EXPECT_EQ(rows.GetBlob(0).AsStringView(), "01 02");
}

}  // namespace
}  // namespace Zelto::Test
