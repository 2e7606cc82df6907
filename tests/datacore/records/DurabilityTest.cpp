#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "RecordsTest.h"
#include "basekit/thread/Task.h"
#include "basekit/thread/TaskHandler.h"
#include "basekit/thread/Thread.h"
#include "datacore/file/DBFile.h"
#include "datacore/file/DBSession.h"
#include "datacore/file/RecoverInfo.h"
#include "datacore/resource/DBLogger.h"
#include "datacore/store/SqlDatabase.h"

namespace Zelto::Test {
namespace {

/// Two tables that are written together, the first with an index.
class DurabilityTest : public RecordsTest {
protected:
    DurabilityTest() {
        AddNames(Texts(10, "seed"));
        CountFound("seed");
    }

    Error WritePair(DBTransaction& writer, const std::string& text) {
        for (const DBFieldSpec& field : {name, note}) {
            DBRecordCursor cursor(File(), field.GetTableKey());
            Must(cursor.Create(writer));
            Must(PutText(writer, cursor, field, text));
        }
        return writer.Commit();
    }

    /// By the index, which must agree with a scan.
    int64_t CountFound(const std::string& word) {
        const auto indexed = All(), scanned = All();
        indexed->Constrain(MakeRequests(File(), people, {MakeRequest({{name, word}})}));
        scanned->Constrain(MakeRequests(File(), people, {MakeRequest({{name, word}})}), true);
        EXPECT_EQ(indexed->GetRidList(), scanned->GetRidList());
        return indexed->GetRowCount();
    }

    int64_t CountNotes() { return std::ssize(GetColumn(File(), note)); }
    SqlDatabase& Database() { return File().GetFile()->GetDatabase(); }

    const DBFieldSpec note = AddField(File(), AddTable(File(), u"Notes"), u"Note");
};

TEST_F(DurabilityTest, AFullDiskStoresNothingAndKeepsThePendingRows) {
    ASSERT_FALSE(WritePair(transaction, "pair"));
    ASSERT_FALSE(Database().Execute("PRAGMA max_page_count = 1"));
    DBRecordCursor edited = On(1), longNote(File(), note.GetTableKey(), Key(1));
    ASSERT_FALSE(PutText(transaction, edited, name, "pair"));
    ASSERT_FALSE(PutText(transaction, longNote, note, std::string(500'000, 'x')));
    EXPECT_EQ(WritePair(transaction, "pair"), Error::kDiskFull);
    EXPECT_EQ(transaction.GetRecordCount(), 4);
    EXPECT_EQ(CountFound("pair"), 3);
    DBFileUser& other = db.OpenInNewSession();
    EXPECT_EQ(other.GetTableProxy(people).GetRowCount(), 11);
    EXPECT_EQ(GetText(DBRecordCursor(other, people, Key(1)), name), "seed");

    ASSERT_FALSE(Database().Execute("PRAGMA max_page_count = 100000"));
    ASSERT_FALSE(transaction.Commit());
    db.Reopen();
    EXPECT_EQ(CountFound("pair"), 3);
    EXPECT_EQ(CountNotes(), 2);
}

TEST_F(DurabilityTest, AStoppableCommitAskedToStopStoresNothingAndKeepsThePendingRows) {
    TaskHandler stopped;
    stopped.SetCancelled(true);
    {
        const ScopedTaskHandler scope(&stopped);
        // Only a transaction that asks for it hears the stop.
        ASSERT_FALSE(WritePair(transaction, "plain"));
        transaction.SetStoppable(true);
        EXPECT_EQ(WritePair(transaction, "pair"), Error::kUserCanceled);
        EXPECT_EQ(transaction.GetRecordCount(), 2);
        EXPECT_EQ(db.OpenInNewSession().GetTableProxy(people).GetRowCount(), 11);
    }
    ASSERT_FALSE(transaction.Commit());
    db.Reopen();
    EXPECT_EQ(CountFound("plain"), 1);
    EXPECT_EQ(CountFound("pair"), 1);
    EXPECT_EQ(CountNotes(), 2);
}

TEST_F(DurabilityTest, AKilledProcessLosesNoReportedCommit) {
    constexpr int kReported = 40;
    db.Close();
    int reports[2];
    ASSERT_EQ(pipe(reports), 0);
    const pid_t child = fork();
    if (child == 0) {
        db.Reopen();
        DBTransaction writer;
        writer.SetSyncDeferred(true);
        while (!WritePair(writer, "pair") && write(reports[1], "+", 1) == 1) {
        }
        _exit(1);
    }
    close(reports[1]);
    int reported = 0;
    for (char mark; read(reports[0], &mark, 1) == 1;) {
        if (++reported == kReported) kill(child, SIGKILL);
    }
    close(reports[0]);
    waitpid(child, nullptr, 0);

    db.Reopen();
    EXPECT_GE(reported, kReported);
    EXPECT_GE(CountNotes(), reported);
    EXPECT_EQ(CountFound("pair"), CountNotes());
}

TEST_F(DurabilityTest, RecoveryRebuildsWhatIsDerivedFromTheRows) {
    for (const char* damage : {"UPDATE record_ids SET runs = x'FF'", "DELETE FROM words_129_1",
                               "UPDATE records_129 SET cells = CAST(cells || x'047F' AS BLOB) WHERE id = 2",
                               "DELETE FROM records_129 WHERE id = 3"}) {
        ASSERT_FALSE(Database().Execute(damage));
    }
    EXPECT_EQ(db.Reopen().GetTableProxy(people).GetStatus(), Error::kFileDamaged);
    EXPECT_EQ(DBRecordCursor(All()).Create(transaction), Error::kFileDamaged);
    db.Close();

    const UniversalPath target = UniversalPath::FromPosixPath(db.Folder() / "Recovered.tfp12");
    DBLogger log;
    RecoverInfo info(log);
    Task task;
    ASSERT_FALSE(db.Session().RecoverFile(db.Path(), target, task, info));
    std::filesystem::rename(db.Folder() / "Recovered.tfp12", db.Folder() / "Test.tfp12");
    db.Reopen();
    EXPECT_EQ(info.repairedCount, 1u);
    EXPECT_EQ(CountFound("seed"), 9);
    EXPECT_EQ(AddRecord(File(), {{name, "next"}}), Key(11));
}

TEST_F(DurabilityTest, OpeningAndIndexedWorkReadFewRows) {
    AddNames(Texts(3000, "many"));
    db.Reopen();
    // With the other rows out of reach, only what needs none of them can succeed.
    ASSERT_FALSE(Database().Execute("DELETE FROM records_129 WHERE id > 10"));
    const auto set = All();
    EXPECT_EQ(set->GetRowCount(), 3010);
    ASSERT_FALSE(set->Find(MakeRequests(File(), people, {MakeRequest({{name, "many"}})})));
    EXPECT_EQ(set->GetRowCount(), 3000);
}

}  // namespace
}  // namespace Zelto::Test
