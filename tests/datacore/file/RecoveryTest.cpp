/*
 * Damages database files on purpose and checks what DBSession::RecoverFile saves from them. The
 * fixture fills a file with plain SQL rows or catalog members; Recover then closes it, changes its
 * raw bytes, runs the recovery into a second file and opens the result for the test to query. Most
 * tests compare three things: the data in the new file, the lines in the log and the counters of
 * RecoverInfo. The last test instead runs a catalog's own Recover on an open file.
 */
#include "basekit/thread/Task.h"
#include "datacore/file/DBFile.h"
#include "datacore/file/RecoverInfo.h"
#include "datacore/resource/DBLogger.h"
#include "datacore/security/DBUserAccountCatalog.h"
#include "datacore/store/SqlTransaction.h"
#include "support/datacore/NoteCatalog.h"
#include "support/datacore/TempDatabase.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace Zelto::Test {
namespace {

// The tests turn a byte offset into the start of its page with offset / kPageSize * kPageSize;
// offset 10000, for example, gives 8192. This holds only while the files use this page size.
constexpr size_t kPageSize = 4096;

class RecoveryTest : public testing::Test {
protected:
    // Collects the log as one text with a line break after each entry, whatever the level, so that
    // tests can search it for a message.
    struct Lines : DBLogger {
        void LogString(const unistring& line, int) override { text += line.ToUTF8() + '\n'; }
        std::string text;
    };

    /// Closes the file, damages it and recovers it.
    Error Recover(const std::function<void(std::string&)>& damage) {
        // The file must be closed before its bytes are read, or an open connection could still
        // hold or write content that the damaged copy lacks.
        mDatabase.Close();
        const std::string path = mDatabase.Path().GetPosixPath();
        std::string bytes = ReadFile(path);
        damage(bytes);
        WriteFile(path, bytes);
        const Error error = mDatabase.Session().RecoverFile(mDatabase.Path(), mTarget, mTask, mInfo);
        // Recovery may only read its source, so the damaged file has to be the same byte for byte
        // afterwards.
        EXPECT_TRUE(ReadFile(path) == bytes);
        // Success leaves the source and the target in the folder, failure the source alone. Any
        // leftover working file would raise the count.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(mDatabase.Folder().Path()), {}), error ? 1 : 2);
        if (!error) {
            // mRecovered is set only after a success, so a test must assert the result before it
            // uses CountRows.
            EXPECT_EQ(mDatabase.Session().OpenFileUser(mTarget, mRecovered), Error::kNone);
        }
        return error;
    }

    /// Rows of about 100 bytes, so that a page holds fewer than 40.
    void AddRows(int count, int64_t first = 1) {
        SqlDatabase& sql = mDatabase->GetFile()->GetDatabase();
        SqlTransaction transaction(sql);
        ASSERT_EQ(sql.Execute("CREATE TABLE IF NOT EXISTS sample (id INTEGER PRIMARY KEY, body BLOB)"), Error::kNone);
        for (int row = 0; row < count; ++row) {
            const int64_t id = first + row;
            // The dot after the number ends it, so a search for "row1000." in the raw bytes cannot
            // stop at row 10000. Negative ids give texts such as "row-1000.".
            const std::string body = "row" + std::to_string(id) + std::string(100, '.');
            ASSERT_EQ(sql.Prepare("INSERT INTO sample VALUES (?, ?)").Bind(1, id).Bind(2, body).Run(), Error::kNone);
        }
        ASSERT_EQ(transaction.Commit(), Error::kNone);
    }
    /// As a destroyed page would, but for the list of names, which keeps its entries.
    void RemoveRows(const HBAbstractKey& below) {
        // Deletes straight from the table, by the leading bytes of the path, so that no catalog
        // code runs that would also tidy the list of names.
        SqlDatabase& sql = mDatabase->GetFile()->GetDatabase();
        SqlTransaction transaction(sql);
        const std::string path(below.GetBytes());
        ASSERT_EQ(sql.Prepare("DELETE FROM tree WHERE substr(path, 1, ?) = ?")
                      .Bind(1, static_cast<int64_t>(path.size()))
                      .Bind(2, BlobProxy(path))
                      .Run(),
                  Error::kNone);
        ASSERT_EQ(transaction.Commit(), Error::kNone);
    }
    int64_t CountRows(const std::string& condition) {
        SqlStatement count =
            mRecovered->GetFile()->GetDatabase().Prepare("SELECT count(*) FROM sample WHERE " + condition);
        // A query that yields no row gives -1, which no real count can be mistaken for.
        return count.Step() ? count.GetInteger(0) : -1;
    }

    TempDatabase mDatabase;
    // Needs the folder of mDatabase, as mInfo needs mLog, so the order of these members matters:
    // they are initialized from top to bottom.
    const UniversalPath mTarget = UniversalPath::FromPosixPath(mDatabase.Folder() / "Recovered.tfp12");
    Task mTask;
    Lines mLog;
    RecoverInfo mInfo{mLog};
    std::shared_ptr<DBFileUser> mRecovered;
};

TEST_F(RecoveryTest, OnlyTheRowsOfDestroyedPagesAreLost) {
    AddRows(3000);
    NoteCatalog(mDatabase.File()).Add(u"Kept");
    int64_t destroyed = 0;
    const auto destroyPages = [&](std::string& bytes) {
        // Rows 1000 and 1100 are far enough apart, at fewer than 40 rows a page, to lie on
        // separate pages with intact ones between them. Row 3000 is the last, so its gap has no
        // readable row after it. That makes three separate ranges.
        for (const char* row : {"row1000.", "row1100.", "row3000."}) {
            const size_t page = bytes.rfind(row) / kPageSize * kPageSize;
            // A leaf page of SQLite keeps its cell count in bytes 3 and 4, high byte first. With
            // fewer than 40 rows the low byte is the whole count, and it has to be read before the
            // page is overwritten.
            destroyed += bytes[page + 4];  // The number of cells.
            // 0xEE is no page type that SQLite knows, so reading the page fails instead of
            // yielding wrong rows.
            bytes.replace(page, kPageSize, kPageSize, '\xEE');
        }
    };
    ASSERT_EQ(Recover(destroyPages), Error::kNone);
    EXPECT_EQ(CountRows("1"), 3000 - destroyed);
    EXPECT_EQ(mInfo.lostRanges, 3u);
    EXPECT_THAT(mLog.text, testing::HasSubstr("Some rows of 'sample' could not be read"));
    EXPECT_EQ(NoteCatalog(*mRecovered).Names(), "Kept");
}

TEST_F(RecoveryTest, RowsAreSoughtFromTheLeastIdToTheGreatest) {
    AddRows(2000, -2000);
    // This id and the next are the ends of the 64-bit range. The gaps beside them are far too wide
    // to try id by id, and counting one past the greatest would overflow.
    AddRows(1, INT64_MIN);
    AddRows(1, INT64_MAX);
    int64_t destroyed = 0;
    ASSERT_EQ(Recover([&](std::string& bytes) {
                  const size_t page = bytes.rfind("row-1000.") / kPageSize * kPageSize;
                  destroyed = bytes[page + 4];
                  bytes.replace(page, kPageSize, kPageSize, '\xEE');
              }),
              Error::kNone);
    // The 2000 rows from -2000 to -1 and the two at the ends make 2002.
    EXPECT_EQ(CountRows("1"), 2002 - destroyed);
    EXPECT_EQ(CountRows("id IN (-9223372036854775808, -2000, -1, 9223372036854775807)"), 4);
    EXPECT_EQ(mInfo.lostRanges, 1u);
}

TEST_F(RecoveryTest, AFileWithoutItsEndGivesUpTheRest) {
    AddRows(3000);
    ASSERT_EQ(Recover([](std::string& bytes) { bytes.resize(bytes.rfind("row2000.")); }), Error::kNone);
    // The cut falls inside the page of row 2000. That page holds fewer than 40 rows, so it cannot
    // start before row 1961, and 1950 is safely on an earlier page.
    EXPECT_EQ(CountRows("id <= 1950"), 1950);
    EXPECT_GT(mInfo.lostRanges, 0u);
}

TEST_F(RecoveryTest, ADestroyedHeaderCostsNothing) {
    AddRows(100);
    // The first 100 bytes of an SQLite file are its header; the list of tables begins right after
    // it on the same page and stays whole here.
    ASSERT_EQ(Recover([](std::string& bytes) { bytes.replace(0, 100, 100, '\0'); }), Error::kNone);
    EXPECT_EQ(CountRows("1"), 100);
    EXPECT_EQ(mInfo.lostRanges, 0u);
}

TEST_F(RecoveryTest, AFileWithoutItsListOfTablesMakesNoFileWithoutItsCatalogs) {
    AddRows(100);
    NoteCatalog(mDatabase.File()).Add(u"Lost");
    // The reverse of the test above: the header survives, but the rest of the first page, where
    // SQLite's list of tables starts, is lost. The recovery must fail, and Recover checks that no
    // target file remains.
    ASSERT_EQ(Recover([](std::string& bytes) { bytes.replace(100, kPageSize - 100, kPageSize - 100, '\xEE'); }),
              Error::kFileDamaged);
    EXPECT_THAT(mLog.text, testing::HasSubstr("none of its catalogs could be found, and no new file was made"));
}

TEST_F(RecoveryTest, AMemberThatTheListOfNamesStillShowsIsNamed) {
    NoteCatalog notes(mDatabase.File());
    notes.Add(u"Kept");
    // The member is added inside the expression, and its key completes the path whose rows are
    // then removed. Its entry in the list of names remains, which is why the log can still call it
    // 'gone', in lower case.
    RemoveRows(NoteCatalog::kPath + KItems + notes.Add(u"Gone"));
    ASSERT_EQ(Recover([](std::string&) {}), Error::kNone);
    EXPECT_THAT(mLog.text, testing::HasSubstr("The item 'gone' of '78' could not be read, and was left out."));
    EXPECT_EQ(NoteCatalog(*mRecovered).Names(), "Kept");
}

TEST_F(RecoveryTest, ACatalogOfWhichNothingIsKeptIsNamedAndTheRestRecovered) {
    AddRows(100);
    NoteCatalog notes(mDatabase.File());
    notes.Add(u"Gone");
    notes.Add(u"Gone too");
    RemoveRows(NoteCatalog::kPath + KItems);
    ASSERT_EQ(Recover([](std::string&) {}), Error::kNone);
    EXPECT_THAT(mLog.text, testing::HasSubstr("Nothing of the file's '78' could be kept, and the new file has none."));
    // The whole catalog counts as one lost part, not one for each of its two members, and the
    // plain table beside it is not affected.
    EXPECT_EQ(mInfo.lostParts, 1u);
    EXPECT_EQ(NoteCatalog(*mRecovered).Names(), "");
    EXPECT_EQ(CountRows("1"), 100);
}

TEST_F(RecoveryTest, TheMembersOfADestroyedPageThatTheIndexOfPathsStillShowsAreNamed) {
    NoteCatalog notes(mDatabase.File());
    std::vector<std::string> names;
    for (int note = 0; note < 120; ++note) {
        // The 80 dots make the members fill several pages, so that one page can be lost while
        // others remain. They also keep "Note 6." from being found inside "Note 60.".
        names.push_back("Note " + std::to_string(note) + std::string(80, '.'));
        notes.Add(unistring::FromUTF8(names.back()));
    }
    ASSERT_EQ(Recover([](std::string& bytes) {
                  // The name as the member keeps it, in big-endian UTF-16, lies in the table alone.
                  std::string name;
                  // Each character becomes a zero byte and its ASCII byte. The braces append
                  // exactly two characters, where a C string would end at the zero.
                  for (const char c : std::string_view("Note 60.")) name += {'\0', c};
                  const size_t page = bytes.rfind(name) / kPageSize * kPageSize;
                  bytes.replace(page, kPageSize, kPageSize, '\xEE');
              }),
              Error::kNone);
    EXPECT_EQ(mInfo.lostRanges, 1u);
    const std::string kept = NoteCatalog(*mRecovered).Names();
    size_t lost = 0;
    for (size_t note = 0; note < names.size(); ++note) {
        if (kept.find(names[note]) != std::string::npos) continue;
        ++lost;
        // Named by its number where its entry in the list of names went with the page too.
        const std::string folded = "note " + std::to_string(note) + ".";
        // Keys count from 1 but the loop from 0, so note 60 appears as item '61' when only its
        // number is known.
        const std::string numbered = "The item '" + std::to_string(note + 1) + "' of '78'";
        EXPECT_TRUE(mLog.text.find("The item '" + folded) != std::string::npos ||
                    mLog.text.find(numbered) != std::string::npos)
            << names[note] << '\n'
            << mLog.text;
    }
    // At least one member must be missing, or the checks in the loop would never have run; not all
    // may be, since only one page was destroyed.
    EXPECT_GT(lost, 0u);
    EXPECT_LT(lost, names.size());
}

TEST_F(RecoveryTest, ALongValueThatCannotGoInPiecesLeavesItsRowOutAndIsNamed) {
    // 17 MiB, or 17825792 bytes.
    constexpr size_t kLong = size_t{17} << 20;
    SqlDatabase& sql = mDatabase->GetFile()->GetDatabase();
    {
        SqlTransaction transaction(sql);
        // A table without row ids has no blob to write into a piece at a time, and a text has no length in bytes.
        for (const char* definition : {"CREATE TABLE keyed (id INTEGER PRIMARY KEY, body) WITHOUT ROWID",
                                       "CREATE TABLE texts (id INTEGER PRIMARY KEY, body)"}) {
            ASSERT_EQ(sql.Execute(definition), Error::kNone);
        }
        const std::string body(kLong, 'x');
        ASSERT_EQ(sql.Prepare("INSERT INTO keyed VALUES (1, ?), (2, 'short')").Bind(1, BlobProxy(body)).Run(),
                  Error::kNone);
        // Both rows carry the same bytes, one as text and one as a blob. Only the blob, in a table
        // with row ids, can be copied piece by piece, so row 2 must survive and row 1 must not.
        ASSERT_EQ(
            sql.Prepare("INSERT INTO texts VALUES (1, ?), (2, ?)").BindText(1, body).Bind(2, BlobProxy(body)).Run(),
            Error::kNone);
        ASSERT_EQ(transaction.Commit(), Error::kNone);
    }
    ASSERT_EQ(Recover([](std::string&) {}), Error::kNone);
    for (const char* table : {"keyed", "texts"}) {
        EXPECT_THAT(mLog.text, testing::HasSubstr("Stored table '" + std::string(table) +
                                                  "': 1 row left out, with values too large to copy."));
    }
    SqlStatement rows = mRecovered->GetFile()->GetDatabase().Prepare(
        "SELECT (SELECT group_concat(id) FROM keyed), (SELECT group_concat(id || typeof(body) || length(body)) FROM "
        "texts)");
    ASSERT_TRUE(rows.Step());
    // Of keyed only the short row is left. The texts query joins id, type and length, so its
    // single surviving row reads 2blob17825792. One row lost in each table accounts for the two
    // ranges.
    EXPECT_EQ(rows.GetText(0), "2");
    EXPECT_EQ(rows.GetText(1), "2blob" + std::to_string(kLong));
    EXPECT_EQ(mInfo.lostRanges, 2u);
}

TEST_F(RecoveryTest, AForeignFileIsRefusedAndLeavesNoResult) {
    EXPECT_EQ(Recover([](std::string& bytes) { bytes.assign(20'000, 't'); }), Error::kNotADatabaseFile);
}

TEST_F(RecoveryTest, ACatalogGetsBackItsNamesItsCounterAndItsFolders) {
    NoteCatalog notes(mDatabase.File());
    notes.Add(u"stray end", DBCatalogMember::kFolderEnd);
    notes.Add(u"Folder", DBCatalogMember::kFolderStart);
    const HBAbstractKey nameless = notes.Add(u"Lost");
    const HBAbstractKey listed = notes.Add(u"Listed");
    // The four members have the keys 1 to 4. This one, key 3, loses just its name, and the next
    // line removes the catalog's own data, so that the lookup by name and the last key have to be
    // rebuilt from the members.
    notes.GetMemberPos(nameless).Delete(KName);
    notes.GetDataPos().DeleteBelow();

    ASSERT_EQ(notes.Recover(mTask, mInfo), Error::kNone);
    // The folder end without a start is gone, the nameless member is called after its key 3, and
    // the open folder gets an end, shown as "--". That new member takes key 5, hence the last key
    // below.
    EXPECT_EQ(notes.Names(), "Folder,Recovered 3,Listed,--");
    EXPECT_EQ(notes.GetKeyByName(u"listed"), listed);
    EXPECT_EQ(notes.GetLastMemberKey(), HBAbstractKey(5));
    EXPECT_EQ(mInfo.repairedCount, 3u);
}

}  // namespace
}  // namespace Zelto::Test
