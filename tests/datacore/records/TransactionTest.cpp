/*
 * Tests transactions on records: what other users see before a commit, how ids are given out, how
 * locks conflict, and how pending rows survive a hibernation. Most tests change rows through a
 * cursor and a transaction, commit or abort, and then read the rows back, often after reopening
 * the file so that the values come from storage. An Error converts to true when something failed,
 * so ASSERT_FALSE around a call means that it must succeed. The last test runs several
 * transactions at once on threads that share two sets.
 */
#include <malloc.h>

#include <thread>

#include "RecordsTest.h"
#include "basekit/stream/SwapIStream.h"
#include "basekit/stream/SwapOStream.h"
#include "datacore/file/DBFile.h"
#include "datacore/file/DBLockMgr.h"
#include "datacore/records/table/DBQueryProgramRunner.h"
#include "datacore/store/SqlDatabase.h"

namespace Zelto::Test {
namespace {

using TransactionTest = RecordsTest;
using RowState = DBTransaction::RowState;

TEST_F(TransactionTest, PendingRowsShowOnlyToTheirUserUntilTheyAreCommitted) {
    AddNames({"Ann", "Bob"});
    DBFileUser& other = db.OpenInNewSession();
    const auto mine = All();
    const auto theirs = DBResultSet::Create(other, people);
    const auto theirFound = DBResultSet::Create(other, people);
    ASSERT_FALSE(theirFound->SetRecords({1, 2}));
    // A pending deletion takes its record out of its user's sets at once, and an abort gives it back.
    const auto myFound = DBResultSet::Create(File(), people);
    ASSERT_FALSE(myFound->SetRecords({1, 2}));
    // Run twice, once to be aborted and once to be committed. The second run can only succeed if
    // the abort has given up the rows and undone the edit, the deletion and the new record.
    const auto change = [&] {
        DBRecordCursor cursor(mine, Key(1));
        ASSERT_FALSE(PutText(transaction, cursor, name, "Anna"));
        // The count still is the stored one while the edit is pending; the commit raises it to 2,
        // as the end of the test checks.
        EXPECT_EQ(cursor.GetModCount(), Key(1));
        ASSERT_FALSE(On(2).Delete(transaction));
        ASSERT_FALSE(cursor.Create(transaction));
        ASSERT_FALSE(PutText(transaction, cursor, name, "Cy"));
        EXPECT_EQ(transaction.GetRowState(On(1)), RowState::kOpen);
        EXPECT_EQ(transaction.GetRowState(On(2)), RowState::kDeleted);
        EXPECT_EQ(transaction.GetRowState(cursor), RowState::kNew);
        EXPECT_EQ(GetColumn(mine, name), (Texts{"Anna", "Cy"}));
        // The new record does not join a set whose records were given one by one, unlike the set
        // of the whole table.
        EXPECT_EQ(GetColumn(myFound, name), Texts{"Anna"});
        EXPECT_EQ(GetColumn(theirs, name), (Texts{"Ann", "Bob"}));
    };
    change();
    transaction.Abort();
    EXPECT_EQ(GetColumn(mine, name), (Texts{"Ann", "Bob"}));
    EXPECT_EQ(GetColumn(myFound, name), (Texts{"Ann", "Bob"}));
    change();
    std::vector<DBFieldSpec> modified;
    transaction.ModifiedFields(On(1), modified);
    EXPECT_EQ(modified, std::vector{name});
    ASSERT_FALSE(transaction.Commit());

    EXPECT_FALSE(transaction.IsOpen());
    EXPECT_EQ(GetColumn(theirs, name), (Texts{"Anna", "Cy"}));
    EXPECT_EQ(GetColumn(theirFound, name), Texts{"Anna"});
    EXPECT_EQ(GetColumn(myFound, name), Texts{"Anna"});
    db.Reopen();
    EXPECT_EQ(GetColumn(File(), name), (Texts{"Anna", "Cy"}));
    EXPECT_EQ(On(1).GetModCount(), Key(2));
}

/// What the heap holds, of which a sanitizer's allocator tells nothing.
size_t HeapInUse() {
    const struct mallinfo2 heap = mallinfo2();
    return heap.uordblks + heap.hblkhd;
}

TEST_F(TransactionTest, ALongRecordIsNotHeldOnceCommittedNorReadWholeForItsCount) {
    AddNames({"Ann"});
    // SQLite's own cache of pages aside.
    File().GetFile()->GetDatabase().LimitPageCache(size_t{1} << 20);
    // Longer than a row that is read whole.
    const std::string value(size_t{17} << 20, 'x');
    // The slack is far below the 17 MiB of the value, so one copy left behind fails the test,
    // while SQLite's cache, limited to 1 MiB, fits in. The first measure is taken with value
    // already allocated, so the test's own copy does not count.
    constexpr size_t kSlack = size_t{4} << 20;
    const size_t before = HeapInUse();
    {
        DBRecordCursor cursor(All());
        ASSERT_FALSE(cursor.Create(transaction));
        ASSERT_FALSE(PutText(transaction, cursor, name, value));
        ASSERT_FALSE(transaction.Commit());
    }
    EXPECT_LT(HeapInUse(), before + kSlack);
    DBRecordCursor cursor(File(), people, Key(2));
    EXPECT_EQ(cursor.GetModCount(), Key(1));
    EXPECT_LT(HeapInUse(), before + kSlack);
    // The count of a long row that is changed, of one that is open, and of none.
    ASSERT_FALSE(PutText(transaction, cursor, amount, "4"));
    EXPECT_EQ(cursor.GetModCount(), Key(1));
    ASSERT_FALSE(transaction.Commit());
    EXPECT_EQ(DBRecordCursor(File(), people, Key(2)).GetModCount(), Key(2));
    EXPECT_EQ(On(1).GetModCount(), Key(1));
    EXPECT_EQ(On(3).GetModCount(), KUnknown);
}

TEST_F(TransactionTest, IdsAreNeverUsedTwice) {
    AddNames({"a", "b"});
    ASSERT_FALSE(On(2).Delete(transaction));
    ASSERT_FALSE(transaction.Commit());
    DBRecordCursor cursor(db.Reopen(), people);
    HBAbstractKey first;
    ASSERT_FALSE(cursor.CreateKeys(transaction, first, 25));
    // Record 2 was the last one and is deleted, yet its id is not given out again, not even after
    // reopening. The 25 reserved ids are 3 to 27, so the next record gets 28 although none of them
    // has a row yet.
    EXPECT_EQ(first, Key(3));
    EXPECT_EQ(AddRecord(File(), {{name, "after"}}), Key(28));
    EXPECT_FALSE(cursor.CreateWithKey(transaction, first));
    // The id is taken by a row that is only pending; Key(1) below is taken by a stored one.
    EXPECT_EQ(cursor.CreateWithKey(transaction, first), Error::kIDExists);
    EXPECT_EQ(cursor.CreateWithKey(transaction, Key(1)), Error::kIDExists);
}

TEST_F(TransactionTest, RecordsKeepTheirIdsWhetherOrNotTheyFollowTheLastStoredOne) {
    AddNames({"a", "b", "c"});
    DBRecordCursor cursor(All());
    ASSERT_FALSE(On(3).Delete(transaction));
    DBRecordCursor first = On(1);
    ASSERT_FALSE(PutText(transaction, first, name, "A"));
    HBAbstractKey reserved;
    ASSERT_FALSE(cursor.CreateKeys(transaction, reserved, 25));
    const uint64_t from = reserved.GetSerialKeyValue();
    // Before the next free id, past it, and then each following the one before.
    std::vector<uint64_t> ids;
    // If from is 4, the ids are 6, 4, 5, 7, 8, 14 and 15.
    for (const uint64_t offset : {2, 0, 1, 3, 4, 10, 11}) {
        ASSERT_FALSE(cursor.CreateWithKey(transaction, Key(from + offset)));
        ASSERT_FALSE(PutText(transaction, cursor, name, "n" + std::to_string(from + offset)));
        ids.push_back(from + offset);
    }
    // The record created without a given id must not take one of the reserved ids, used or not;
    // otherwise one of the rows written above would be overwritten.
    ASSERT_FALSE(cursor.Create(transaction));
    ASSERT_FALSE(PutText(transaction, cursor, name, "last"));
    const uint64_t last = cursor.GetRecordId();
    ASSERT_FALSE(transaction.Commit());

    db.Reopen();
    EXPECT_EQ(GetText(On(1), name), "A");
    EXPECT_EQ(GetText(On(2), name), "b");
    EXPECT_FALSE(On(3).RowExists());
    for (const uint64_t id : ids) EXPECT_EQ(GetText(On(id), name), "n" + std::to_string(id)) << id;
    EXPECT_EQ(GetText(On(last), name), "last");
    // The 3 are records 1 and 2 and the last one; record 3 is deleted.
    EXPECT_EQ(GetColumn(File(), name).size(), 3 + ids.size());
}

TEST_F(TransactionTest, TwoTransactionsConflict) {
    AddNames({"Ann"});
    DBRecordCursor created(All());
    ASSERT_FALSE(transaction.Add(On(1)));
    ASSERT_FALSE(created.Create(transaction));
    DBRecordCursor theirs(db.OpenInNewSession(), people, Key(1));
    DBTransaction second;
    // A second transaction is refused even in the same session, so the lock belongs to the
    // transaction and not to the user. The error tells which of the two it was.
    for (const auto& [cursor, sameSession] : {std::pair(On(1), true), {created, true}, {theirs, false}}) {
        const Error error = second.Add(cursor);
        ASSERT_EQ(error, Error::kRecordLocked);
        EXPECT_EQ(DBLockError::Retrieve(error)->IsSameSession(), sameSession);
    }
    EXPECT_EQ(theirs.Delete(second), Error::kRecordLocked);
    EXPECT_EQ(DBQueryProgramRunner(File()).DeleteTable(kFirstTable), Error::kRecordLocked);

    ASSERT_FALSE(transaction.Commit());
    // Record 1 was added to the transaction but not changed, so the commit leaves its count alone.
    EXPECT_EQ(theirs.GetModCount(), Key(1));
    {
        // A transaction that goes out of scope without a commit loses its changes and frees its
        // locks, so second can then add the record.
        DBTransaction dropped;
        ASSERT_FALSE(PutText(dropped, theirs, name, "lost"));
    }
    EXPECT_FALSE(second.Add(theirs));
    EXPECT_EQ(GetText(theirs, name), "Ann");
}

TEST_F(TransactionTest, DeletingATableEmptiesEverySetAndFreesTheLock) {
    AddNames({"a", "b"});
    const auto found = DBResultSet::Create(db.OpenInNewSession(), people);
    ASSERT_FALSE(found->SetRecords({2}));
    // The table is locked first under an id that is then handed to DeleteTable, which has to pass
    // its own caller's lock.
    const uint32_t lock = DBLockMgr::NextTransactionId();
    ASSERT_FALSE(DBLockMgr::Lock(DBLockUser(File(), lock), DBLock::MakePath(kFirstTable)));
    ASSERT_FALSE(DBQueryProgramRunner(File()).DeleteTable(kFirstTable, true, lock));
    EXPECT_TRUE(found->IsEmpty());
    // Adding and editing a record succeeds only if the lock is gone. The table itself remains, and
    // its ids go on at 3 instead of starting over.
    EditRecord(File(), AddRecord(File(), {{name, "c"}}), {{name, "d"}});
    EXPECT_EQ(db.Reopen().GetTableProxy(people).GetMasterRecList(), DBRidList{3});
}

TEST_F(TransactionTest, CarriesPendingRowsOverAHibernation) {
    AddNames({"kept", "deleted", "overtaken"});
    DBRecordCursor cursor = On(1);
    ASSERT_FALSE(PutText(transaction, cursor, name, "edited"));
    ASSERT_FALSE(On(2).Delete(transaction));
    cursor.Set(Key(3));
    ASSERT_FALSE(PutText(transaction, cursor, name, "stale"));
    ASSERT_FALSE(cursor.Create(transaction));
    ASSERT_FALSE(PutText(transaction, cursor, name, "new"));
    ASSERT_FALSE(transaction.SaveForReconnect(File()));
    EXPECT_FALSE(transaction.IsOpen());
    // Saving for a reconnect leaves the transaction not open, so its records are locked again
    // before it is written out.
    ASSERT_FALSE(transaction.RelockRecords());
    SwapOStream out;
    ASSERT_FALSE(transaction.SaveForHibernation(File(), out));

    // Record 3 is changed after the transaction was saved, so its pending "stale" rests on an old
    // row and must not win.
    EditRecord(db.Reopen(), Key(3), {{name, "theirs"}});
    DBTransaction restored;
    SwapIStream in(out.TakeBytes());
    // The error reports the record that was overtaken, but the others are restored all the same:
    // the commit still stores the edit, the deletion and the new record.
    EXPECT_EQ(restored.RestoreFromHibernation(File(), in), Error::kRecordAlreadyModified);
    ASSERT_FALSE(restored.Commit());
    EXPECT_EQ(GetColumn(File(), name), (Texts{"edited", "theirs", "new"}));
    // The first transaction still belongs to the file user from before the reopening, so it can no
    // longer commit.
    EXPECT_EQ(transaction.Commit(), Error::kFileClosing);
}

TEST_F(TransactionTest, ReportsACommitToItsCallback) {
    AddNames({"gone", "{\"a\":1}"});
    std::string report;
    transaction.SetNameCallback([&](const unistring& text) {
        // The callback is used in two ways: with empty text it is asked for the expression that
        // names a record, and with other text it is handed the report.
        if (!text.empty()) report = text.ToUTF8();
        return u"Name";
    });
    DBRecordCursor cursor = On(2);
    ASSERT_FALSE(On(1).Delete(transaction));
    ASSERT_FALSE(PutText(transaction, cursor, amount, "1"));
    ASSERT_FALSE(cursor.Create(transaction));
    ASSERT_FALSE(transaction.Commit());
    // The deleted record is reported under the name it had. A name that is itself JSON goes in as
    // JSON and not as a quoted string, and a new record without a name gives an empty one.
    EXPECT_EQ(report, R"({"Test":{"Test":[["Deleted",1,"gone"],["Modified",2,{"a":1}],["New",3,""]]}})");
}

TEST_F(TransactionTest, ThreadsWithATransactionEachLoseNothing) {
    constexpr int kThreads = 6, kRounds = 25;
    const DBFieldSpec serial = AddField(File(), people, u"Serial", Type::kNumber, [](DBField& field) {
        field.SetOption(DBField::kEnterSerial);
        field.SetValidationOptions(DBField::kUnique);
    });
    AddCalculatedField(File(), people, u"Label", Type::kText, u"Name & Amount");
    AddRecord(File(), {{name, "counter"}, {amount, "0"}});
    // Even threads share the first set and odd ones the second, which belongs to another session,
    // so conflicts arise within a session and between the two.
    const std::shared_ptr<DBResultSet> sets[] = {All(), DBResultSet::Create(db.OpenInNewSession(), people)};
    std::vector<std::jthread> threads;
    for (int thread = 0; thread < kThreads; ++thread) {
        threads.emplace_back([&, thread] {
            DBTransaction own(true);
            own.SetSyncDeferred(true);
            DBRecordCursor cursor(sets[thread % 2]);
            const DBFileUser& file = cursor.GetFileUser();
            for (int round = 0; round < kRounds; ++round) {
                EXPECT_FALSE(cursor.Create(own));
                EXPECT_FALSE(PutText(own, cursor, name, "worker"));
                // The thread's own new "worker" is still pending, so the search has to cope with
                // uncommitted rows while other threads commit theirs.
                EXPECT_FALSE(DBResultSet::Create(file, people)
                                 ->Find(MakeRequests(file, people, {MakeRequest({{name, "work"}})})));
                EXPECT_TRUE(cursor.Get(1));
                while (own.Add(cursor) == Error::kRecordLocked) std::this_thread::yield();
                // The amount is read only once the record is locked, and the lock is held until
                // the commit. If it were read earlier, two threads could add 1 to the same number
                // and one step would be lost.
                EXPECT_FALSE(PutText(own, cursor, amount, std::to_string(std::stoi(GetText(cursor, amount)) + 1)));
                EXPECT_FALSE(own.Commit());
            }
        });
    }
    // Destroying a jthread joins it, and that has to happen before the file under the cursors is
    // reopened.
    threads.clear();
    db.Reopen();
    EXPECT_EQ(GetText(On(1), amount), std::to_string(kThreads * kRounds));
    const Texts serials = GetColumn(File(), serial);
    // Six threads of 25 rounds make 150 records, and the counter is one more. The 151 serials must
    // differ, which leaves 152 as the next value.
    EXPECT_EQ(std::set(serials.begin(), serials.end()).size(), kThreads * kRounds + 1u);
    EXPECT_EQ(DBField(File(), serial).GetNextSerialValue(), unistring::NumToString(kThreads * kRounds + 2));
}

}  // namespace
}  // namespace Zelto::Test
