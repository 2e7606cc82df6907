#include "datacore/store/FileTree.h"
#include "datacore/store/HBAbstractKey.h"
#include "datacore/store/SqlDatabase.h"
#include "datacore/store/SqlTransaction.h"
#include "support/basekit/Sandbox.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>

namespace Zelto::Test {
namespace {

constexpr int kRowCount = 300;
const std::string kLarge(5000, 'L');

std::string RowPath(int row) {
    char path[16];
    std::snprintf(path, sizeof path, "row%04d", row);
    return path;
}

std::string RowValue(int row) { return "value " + std::to_string(row); }

/// A key tree of many small rows after one large value, opened afresh, so that its cache knows only the ends that
/// opening reads: the large value's path, but not its bytes, and neither the middle rows nor the walks among them.
class FileTreeTest : public testing::Test {
protected:
    FileTreeTest() {
        std::ofstream(mPath).close();
        mDatabase = std::make_shared<SqlDatabase>();
        EXPECT_FALSE(mDatabase->Open(mPath, SqlDatabase::Access::kReadWrite));
        mTree = std::make_shared<FileTree>(mDatabase);
        EXPECT_FALSE(mTree->CreateTable());
        ChangeSet rows;
        rows.Put("big", std::make_shared<const std::string>(kLarge));
        for (int row = 0; row < kRowCount; ++row) rows.Put(RowPath(row), std::make_shared<std::string>(RowValue(row)));
        EXPECT_FALSE(mTree->Apply(rows));
        Open();
    }

    void Open() {
        mTree = nullptr;
        mDatabase = std::make_shared<SqlDatabase>();
        ASSERT_FALSE(mDatabase->Open(mPath, SqlDatabase::Access::kReadWrite));
        mTree = std::make_shared<FileTree>(mDatabase);
        ASSERT_FALSE(mTree->Check());
    }

    /// Runs `read` with the connection interrupted, as a stop of the thread's task interrupts it while a statement is
    /// under way: each statement that starts before that one ends fails.
    void ReadInterrupted(const std::function<void()>& read) {
        SqlStatement underWay = mDatabase->Prepare("SELECT path FROM tree");
        ASSERT_TRUE(underWay.Step());
        sqlite3_interrupt(mDatabase->GetHandle());
        read();
    }

    static std::string Text(const TreeValue& value) { return value ? *value : "(none)"; }

    const TempFolder mFolder;
    const std::string mPath = (mFolder / "tree.db").string();
    std::shared_ptr<SqlDatabase> mDatabase;
    std::shared_ptr<FileTree> mTree;
};

// The reads find nothing, as they must without an error to give; but nothing is written after them, and the rows
// are found as soon as reading works again.
TEST_F(FileTreeTest, AReadThatFailsLetsNothingBeWrittenAfterIt) {
    const std::string middle = RowPath(kRowCount / 2);
    const struct {
        const char* read;
        std::string path;
        std::string value;
        std::function<bool(FileTree&)> findsNothing;
    } kReads[] = {
        {"a row that the cache does not know", middle, RowValue(kRowCount / 2),
         [&](FileTree& tree) { return !tree.Read(middle); }},
        {"a large value left on the disk", "big", kLarge, [](FileTree& tree) { return !tree.Read("big"); }},
        {"a walk forward", middle, RowValue(kRowCount / 2), [&](FileTree& tree) { return !tree.FindFirst(middle); }},
        {"a walk backward", middle, RowValue(kRowCount / 2),
         [&](FileTree& tree) { return !tree.FindLast(RowPath(kRowCount / 2 + 1)); }},
    };
    for (const auto& [read, path, value, findsNothing] : kReads) {
        SCOPED_TRACE(read);
        Open();
        ReadInterrupted([&] { EXPECT_TRUE(findsNothing(*mTree)); });
        EXPECT_FALSE(mDatabase->IsHealthy());
        EXPECT_EQ(mDatabase->GetFailure(), Error::kUserCanceled);
        EXPECT_EQ(mTree->Put(path, std::make_shared<std::string>("written after a failed read")), Error::kUserCanceled);
        EXPECT_EQ(Text(mTree->Read(path)), value);
        Open();
        EXPECT_EQ(Text(mTree->Read(path)), value);
        EXPECT_TRUE(mDatabase->IsHealthy());
    }
}

// A write that finds the disk full keeps none of its rows, however many go to a statement, and takes the transaction
// around it with it, since SQLite rolls back all that it holds after such a failure: an outer transaction that goes
// on cannot keep what came before the write and lose the write alone.
TEST_F(FileTreeTest, AWriteThatFindsTheDiskFullFailsTheTransactionAroundItWhateverItsSize) {
    for (const int size : {1, 200}) {
        SCOPED_TRACE(size);
        Open();
        {
            SqlStatement count = mDatabase->Prepare("PRAGMA page_count");
            ASSERT_TRUE(count.Step());
            const int64_t pages = count.GetInteger(0);
            SqlTransaction outer(*mDatabase);
            ASSERT_FALSE(outer.GetError());
            ASSERT_FALSE(mTree->Put(RowPath(0), std::make_shared<std::string>("before the full disk")));
            ASSERT_FALSE(mDatabase->Execute("PRAGMA max_page_count = " + std::to_string(pages)));
            // Each row needs a page of its own.
            ChangeSet rows;
            for (int row = 0; row < size; ++row) rows.Put("new" + RowPath(row), std::make_shared<std::string>(kLarge));
            EXPECT_EQ(mTree->Apply(rows), Error::kDiskFull);
            // What follows fails for the full disk, which took it all back.
            EXPECT_EQ(mTree->Put(RowPath(1), std::make_shared<std::string>("after the full disk")), Error::kDiskFull);
            EXPECT_EQ(outer.Commit(), Error::kDiskFull);
            EXPECT_FALSE(mTree->Read("new" + RowPath(0)));
            EXPECT_EQ(Text(mTree->Read(RowPath(0))), RowValue(0));
        }
        Open();
        EXPECT_FALSE(mTree->Read("new" + RowPath(0)));
        EXPECT_EQ(Text(mTree->Read(RowPath(0))), RowValue(0));
    }
}

// A write whose statement fails part way through its rows, for a reason after which SQLite keeps the transaction,
// keeps none of them, alone or inside another transaction, which then commits what it held before it whole.
TEST_F(FileTreeTest, AWriteRefusedPartWayKeepsNoneOfItsRowsAndLeavesTheTransactionAroundItWhole) {
    // The 101st row of the first statement of 64 rows is refused: the first 100 have been written by then.
    const std::string refused = "new" + RowPath(100);
    for (const bool nested : {false, true}) {
        SCOPED_TRACE(nested ? "inside another transaction" : "alone");
        Open();
        ASSERT_FALSE(
            mDatabase->Execute("CREATE TEMP TRIGGER refuse BEFORE INSERT ON main.tree WHEN CAST(NEW.path AS TEXT) = '" +
                               refused + "' BEGIN SELECT RAISE(FAIL, 'refused'); END"));
        {
            std::optional<SqlTransaction> outer;
            if (nested) outer.emplace(*mDatabase);
            ASSERT_FALSE(mTree->Put(RowPath(0), std::make_shared<std::string>("before the refused write")));
            ChangeSet rows;
            for (int row = 0; row < 200; ++row) rows.Put("new" + RowPath(row), std::make_shared<std::string>("new"));
            rows.Put(RowPath(1), std::make_shared<std::string>("changed by the refused write"));
            EXPECT_TRUE(mTree->Apply(rows));
            if (outer) {
                EXPECT_FALSE(outer->Commit());
            }
        }
        for (const bool afresh : {false, true}) {
            if (afresh) Open();
            EXPECT_FALSE(mTree->Read("new" + RowPath(0)));
            EXPECT_FALSE(mTree->Read("new" + RowPath(99)));
            EXPECT_EQ(Text(mTree->Read(RowPath(1))), RowValue(1));
            EXPECT_EQ(Text(mTree->Read(RowPath(0))), "before the refused write");
        }
    }
}

// After a write that found the disk full took the transactions around it back, nothing more is written until they
// end: no other write, no transaction inside them, nor one that a held one waits for to be kept with it.
TEST_F(FileTreeTest, AfterAFullDiskTookTheTransactionsBackNothingIsWrittenUntilTheyEnd) {
    {
        SqlStatement count = mDatabase->Prepare("PRAGMA page_count");
        ASSERT_TRUE(count.Step());
        const int64_t pages = count.GetInteger(0);
        SqlTransaction held(*mDatabase, SqlTransaction::Durability::kDeferred);
        ASSERT_FALSE(held.GetError());
        held.SetDroppedWholeByStop(true);
        ASSERT_FALSE(mTree->Put(RowPath(0), std::make_shared<std::string>("held")));
        held.SetStoppable(true);
        held.SetDroppedWholeByStop(false);
        held.CommitWithNextInner();
        ASSERT_FALSE(mDatabase->Execute("PRAGMA max_page_count = " + std::to_string(pages)));
        ChangeSet rows;
        for (int row = 0; row < 200; ++row) rows.Put("new" + RowPath(row), std::make_shared<std::string>(kLarge));
        EXPECT_EQ(mTree->Apply(rows), Error::kDiskFull);
        ASSERT_FALSE(mDatabase->Execute("PRAGMA max_page_count = " + std::to_string(pages * 4)));
        EXPECT_TRUE(mTree->Put(RowPath(1), std::make_shared<std::string>("after the full disk")));
        EXPECT_TRUE(mDatabase->Execute("DELETE FROM tree WHERE path = 'big'"));
        {
            SqlTransaction batch(*mDatabase);
            batch.SetStoppable(true);
            EXPECT_TRUE(batch.GetError());
            EXPECT_TRUE(batch.Commit());
        }
        EXPECT_FALSE(held.IsCommitted());
        EXPECT_TRUE(held.Commit());
    }
    Open();
    EXPECT_EQ(Text(mTree->Read(RowPath(0))), RowValue(0));
    EXPECT_EQ(Text(mTree->Read(RowPath(1))), RowValue(1));
    EXPECT_EQ(Text(mTree->Read("big")), kLarge);
}

/// A key tree of many rows behind a cache of room for a few of them, so that one walk through them all overfills it
/// many times.
class FileTreeCacheTest : public FileTreeTest {
protected:
    static constexpr size_t kCacheBytes = 128 << 10;
    static constexpr int kHotStep = 10;

    void SetUp() override {
        ChangeSet rows;
        for (int row = kRowCount; row < kManyRows; ++row) {
            rows.Put(RowPath(row), std::make_shared<std::string>(RowValue(row)));
        }
        ASSERT_FALSE(mTree->Apply(rows));
        Open();
        mSmall = std::make_shared<FileTree>(mDatabase, kCacheBytes);
    }

    /// Reads the rows that are used again and again, and tells whether each has the value that it should.
    bool ReadHotRows() {
        bool right = true;
        for (int row = 0; row < kManyRows; row += kManyRows / kHotStep) {
            right = right && Text(mSmall->Read(RowPath(row))) == RowValue(row);
        }
        return right;
    }
    /// Reads every row once, and tells whether each has the value that it should.
    bool ReadAllRows() {
        bool right = true;
        for (int row = 0; row < kManyRows; ++row) right = right && Text(mSmall->Read(RowPath(row))) == RowValue(row);
        return right;
    }

    static constexpr int kManyRows = 3000;
    std::shared_ptr<FileTree> mSmall;
};

TEST_F(FileTreeCacheTest, KeepsTheRowsThatAreReadAgainAcrossWalksThatOverfillIt) {
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(ReadHotRows());
        ASSERT_TRUE(ReadHotRows());
        ASSERT_TRUE(ReadAllRows());
    }
    const uint64_t loads = mSmall->GetLoadCount();
    EXPECT_TRUE(ReadHotRows());
    EXPECT_EQ(mSmall->GetLoadCount(), loads);
}

TEST_F(FileTreeCacheTest, AWalkOfTheWholeTreeFindsItAllInTheCacheOnceItIsFitted) {
    // Each walk through more rows than the cache holds lets go of those that the next one reads first.
    ASSERT_TRUE(ReadAllRows());
    uint64_t loads = mSmall->GetLoadCount();
    ASSERT_TRUE(ReadAllRows());
    EXPECT_GT(mSmall->GetLoadCount(), loads + 10);
    // A bound that the tree does not fit under leaves the cache as it was.
    ASSERT_FALSE(mSmall->FitWholeTree(kCacheBytes * 2));
    loads = mSmall->GetLoadCount();
    ASSERT_TRUE(ReadAllRows());
    EXPECT_GT(mSmall->GetLoadCount(), loads + 10);

    ASSERT_FALSE(mSmall->FitWholeTree(size_t{64} << 20));
    ASSERT_TRUE(ReadAllRows());
    loads = mSmall->GetLoadCount();
    EXPECT_TRUE(ReadAllRows());
    EXPECT_TRUE(ReadHotRows());
    EXPECT_EQ(mSmall->GetLoadCount(), loads);
}

TEST_F(FileTreeCacheTest, AnswersAsTheTableDoesAfterLettingGoOfRows) {
    ASSERT_TRUE(ReadHotRows());
    ASSERT_TRUE(ReadHotRows());
    ASSERT_TRUE(ReadAllRows());
    // Walks over ranges of which the cache has let go in part, and through the rows that it kept.
    EXPECT_EQ(mSmall->FindFirst(RowPath(17) + '\0'), RowPath(18));
    EXPECT_EQ(mSmall->FindLast(RowPath(1500)), RowPath(1499));
    EXPECT_EQ(mSmall->FindLast(RowPath(0)), "big");
    EXPECT_TRUE(mSmall->HasSubtree("row29"));
    EXPECT_FALSE(mSmall->HasSubtree("row30"));
    EXPECT_EQ(mSmall->FindFirst("row9999"), std::nullopt);
    int walked = 0;
    for (std::optional<std::string> path = mSmall->FindFirst("row"); path && path->starts_with("row");
         path = mSmall->FindFirst(*path + '\0')) {
        ASSERT_EQ(*path, RowPath(walked));
        ++walked;
    }
    EXPECT_EQ(walked, kManyRows);

    // A commit changes rows that are kept, rows that were let go of and a subtree, and adds rows.
    ChangeSet changes;
    changes.Put(RowPath(0), std::make_shared<std::string>("changed 0"));
    changes.Put(RowPath(5), std::make_shared<std::string>("changed 5"));
    changes.Erase("row01");
    changes.Put("row01x", std::make_shared<std::string>("new"));
    ASSERT_FALSE(mSmall->Apply(changes));
    ReadAllRows();
    EXPECT_EQ(Text(mSmall->Read(RowPath(0))), "changed 0");
    EXPECT_EQ(Text(mSmall->Read(RowPath(5))), "changed 5");
    EXPECT_EQ(Text(mSmall->Read(RowPath(150))), "(none)");
    EXPECT_EQ(mSmall->FindFirst("row01"), "row01x");
    EXPECT_EQ(mSmall->FindFirst(std::string("row01x") + '\0'), RowPath(200));
    EXPECT_EQ(Text(mSmall->Read("big")), kLarge);
}

TEST_F(FileTreeCacheTest, ARollbackLeavesNoRowOfItsWritesInTheCache) {
    ASSERT_TRUE(ReadHotRows());
    ASSERT_TRUE(ReadHotRows());
    {
        SqlTransaction transaction(*mDatabase, SqlTransaction::Durability::kDeferred);
        ChangeSet changes;
        for (int row = 0; row < kManyRows; row += 7) changes.Put(RowPath(row), std::make_shared<std::string>("undone"));
        changes.Erase("row02");
        ASSERT_FALSE(mSmall->Apply(changes));
        EXPECT_EQ(Text(mSmall->Read(RowPath(0))), "undone");
        ReadAllRows();
    }
    EXPECT_TRUE(ReadAllRows());
    EXPECT_TRUE(ReadHotRows());
    EXPECT_EQ(mSmall->FindFirst("row02"), RowPath(200));
}

// A watch names each child of its node that a commit touched, a row below it, the child's own row or a subtree in it,
// once however many of its rows changed; and it is lost where it could no longer tell.
TEST_F(FileTreeTest, AWatchTellsWhichChildrenCommitsTouched) {
    const std::string node = "W";
    const auto child = [&](uint64_t serial) { return node + std::string(HBAbstractKey(serial).GetBytes()); };
    const auto value = std::make_shared<const std::string>("v");
    const std::shared_ptr<FileTree::Watch> watch = mTree->WatchChildren(node);
    ChangeSet changes;
    changes.Put(child(1) + "a", value);
    changes.Put(child(1) + "b", value);
    changes.Put(child(300), value);
    changes.Erase(child(2) + "x");
    changes.Put(node, value);
    changes.Put("V", value);
    changes.Put("X", value);
    ASSERT_FALSE(mTree->Apply(changes));
    ASSERT_TRUE(mTree->IsKept(*watch));
    EXPECT_EQ(watch->touched, (std::set<std::string, std::less<>>{child(1), child(2), child(300)}));

    const auto lost = [&](const std::function<void(FileTree&)>& change) {
        const std::shared_ptr<FileTree::Watch> watch = mTree->WatchChildren(node);
        change(*mTree);
        return !mTree->IsKept(*watch) && watch->touched.empty();
    };
    EXPECT_TRUE(lost([&](FileTree& tree) {
        SqlTransaction undone(*mDatabase, SqlTransaction::Durability::kDeferred);
        ASSERT_FALSE(tree.Put(child(1), value));
    }));
    EXPECT_TRUE(lost([&](FileTree& tree) {
        ChangeSet erased;
        erased.Erase(node);
        ASSERT_FALSE(tree.Apply(erased));
    }));
    EXPECT_TRUE(lost([&](FileTree& tree) {
        ChangeSet many;
        for (uint64_t serial = 1; serial <= 5000; ++serial) many.Put(child(serial), value);
        ASSERT_FALSE(tree.Apply(many));
    }));
    // The first watch was not lost to the changes after it but for the rollback.
    EXPECT_FALSE(mTree->IsKept(*watch));
}

// The connection holds the file to itself from its opening on, so no other can make its reads wait or fail: they
// need no retry.
TEST_F(FileTreeTest, AnotherConnectionCannotMakeAReadFail) {
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(mPath.c_str(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_BUSY);
    EXPECT_NE(sqlite3_exec(other, "SELECT count(*) FROM tree", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(Text(mTree->Read(RowPath(kRowCount / 2))), RowValue(kRowCount / 2));
    EXPECT_EQ(Text(mTree->Read("big")), kLarge);
    EXPECT_TRUE(mDatabase->IsHealthy());
    sqlite3_close_v2(other);
}

}  // namespace
}  // namespace Zelto::Test
