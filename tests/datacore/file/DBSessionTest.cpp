/*
 * Drives DBSession through its public calls and its overridable hooks, using real files in
 * temporary folders. TempDatabase supplies an open file with its session, and HookedSession
 * replaces the session where a test must force an error or record what a file user is told. The
 * tests follow a file from opening and lookup through notices, uploads and hibernation to its
 * close, and mostly check both the returned error and the state left behind. The last test turns
 * to DBLockMgr, whose conflicts depend on the path, the transaction and the session.
 */
#include "basekit/stream/SwapIStream.h"
#include "basekit/stream/SwapOStream.h"
#include "datacore/calc/DBData.h"
#include "datacore/calc/DBVarMap.h"
#include "datacore/file/DBFile.h"
#include "datacore/library/DBBinaryData.h"
#include "datacore/store/SqlDatabase.h"
#include "support/datacore/NoteCatalog.h"
#include "support/datacore/TempDatabase.h"

#include <gtest/gtest.h>

#include <thread>

namespace Zelto::Test {
namespace {

// Keeps the member keys of the changes it is told of, in order of arrival, and drops notices about
// catalogs other than the one at NoteCatalog::kPath. Repeated keys are kept, so a test that
// compares the whole vector also notices a notice sent twice.
class WatchingUser : public DBFileUser {
public:
    WatchingUser(DBSession& session, DBFile* file, HBFile* temporary) : DBFileUser(session, file, temporary) {}
    void OnCatalogChange(const HBAbstractKey& catalogKey, const HBAbstractKey& memberKey) override {
        if (catalogKey == NoteCatalog::kPath) changed.push_back(memberKey);
    }

    std::vector<HBAbstractKey> changed;
};

// Lets a test choose the result of two hooks. While an answer holds no error, the call goes on to
// DBSession, so a cleared answer brings back the normal behaviour.
class HookedSession : public DBSession {
public:
    Error finishAnswer;
    Error destroyAnswer;

protected:
    DBError CreateFileUserObject(DBFile* file, HBFile* temporary, FileUserPtr& user) override {
        // The pointer must own the object before Initialize runs, because Initialize is given that
        // same shared pointer. DBFileUser::Destroy takes the place of a plain delete when the last
        // owner lets go.
        user.reset(new WatchingUser(*this, file, temporary), DBFileUser::Destroy);
        user->Initialize(user);
        return {};
    }
    DBError FinishFileUserObject(DBFileUser& user, bool isNewFile) override {
        return finishAnswer ? DBError(finishAnswer) : DBSession::FinishFileUserObject(user, isNewFile);
    }
    DBError DestroyFileUser(DBFileUser& user) override {
        return destroyAnswer ? DBError(destroyAnswer) : DBSession::DestroyFileUser(user);
    }
};

TEST(DBSessionTest, HooksCanFailAnOpenAndRefuseAClose) {
    TempDatabase database;
    HookedSession session;
    std::shared_ptr<DBFileUser> file;
    session.finishAnswer = Error::kPrivilegesDamaged;
    EXPECT_EQ(session.OpenFileUser(database.Path(), file), Error::kPrivilegesDamaged);
    // An open that fails in its last hook must leave nothing behind: no pointer for the caller, no
    // entry that a lookup would find, and no guest counted.
    EXPECT_FALSE(file || session.FindFileUser(database.Path()));
    EXPECT_EQ(database->GuestCount(), 0u);

    session.finishAnswer.Clear();
    ASSERT_EQ(session.OpenFileUser(database.Path(), file), Error::kNone);
    session.destroyAnswer = Error::kInUse;
    // Here the refusal comes from the destroy hook, so the error must reach the caller while the
    // file stays usable. The note opened next relies on that.
    EXPECT_EQ(session.CloseAllFileUsers(), Error::kInUse);
    EXPECT_TRUE(file->IsOpen());

    NoteCatalog notes(*file);
    DBCatalogMember note(notes, notes.Add(u"Locked"));
    ASSERT_EQ(note.Open(), Error::kNone);
    note.SetName(u"Too late");
    session.destroyAnswer.Clear();
    // The note still has an uncommitted name when its file closes. Its later commit must fail with
    // kFileNotOpen and not touch a closed file, while the note as first added can still be opened
    // through the other file user.
    EXPECT_EQ(session.CloseFileUser(file), Error::kNone);
    EXPECT_EQ(note.Commit(), Error::kFileNotOpen);
    NoteCatalog theirs(database.File());
    EXPECT_EQ(DBCatalogMember(theirs, note.GetKey()).Open(), Error::kNone);
}

TEST(DBSessionTest, ClosingAllGoesOnPastAFileWhoseCloseFailsAndTellsThatFailure) {
    TempDatabase first;
    TempDatabase second;
    second.Close();
    std::shared_ptr<DBFileUser> failing;
    // This session now has two open files: the one that TempDatabase opened and this one, whose
    // own TempDatabase was closed beforehand.
    ASSERT_EQ(first.Session().OpenFileUser(second.Path(), failing), Error::kNone);
    // Closed first, as the latest.
    failing->GetFile()->GetDatabase().NoteFailedRead(Error::kOutOfMemory);

    // The error of the first close is kept and returned, but the loop must not stop there: both
    // files end up closed and the session's list is empty.
    EXPECT_EQ(first.Session().CloseAllFileUsers(), Error::kOutOfMemory);
    EXPECT_TRUE(first.Session().GetOpenFileUsers().empty());
    EXPECT_FALSE(first->IsOpen());
    EXPECT_FALSE(failing->IsOpen());
}

TEST(DBSessionTest, AFileIsOpenedOnceUnderAllItsNames) {
    TempDatabase database;
    std::filesystem::create_symlink(database.Path().GetPosixPath(), database.Folder() / "Link.tfp12");
    // The first path leads to no file, so the search has to go on to the second. That one is
    // relative and lacks the extension, and is resolved with the help of the referrer to the link
    // made above.
    const UniversalPathList paths{UniversalPath::FromUserEntryFormat(u"file:Missing"),
                                  UniversalPath::FromUserEntryFormat(u"file:Link")};
    std::shared_ptr<DBFileUser> file;
    ASSERT_EQ(database.Session().OpenFileUser(paths, file, {}, {.referrer = &database.File()}), Error::kNone);
    // The link must lead to the file user that is already open, not to a second one for the same
    // file.
    EXPECT_EQ(file, database.SharedFile());
    EXPECT_EQ(database.Session().FindFileUser(unistring(u"TEST")), file);
    EXPECT_EQ(database.Session().FindFileUser(unistring(u"Other")), nullptr);
}

TEST(DBSessionTest, NoticesWaitForEachSessionAndOnlyTellOfCommits) {
    // Both sessions have to be HookedSession, since the casts to WatchingUser below are valid only
    // for file users that its hook created.
    TempDatabase database(Locale(), [] { return std::make_unique<HookedSession>(); });
    auto& other = static_cast<WatchingUser&>(database.OpenInNewSession());
    NoteCatalog notes(database.File());
    const HBAbstractKey key = notes.Add(u"Told");
    DBCatalogMember aborted(notes);
    // This member is created but never committed, so its key must not turn up in either list.
    ASSERT_EQ(aborted.Create(), Error::kNone);
    aborted.Abort();

    // Delivery is per session: this call tells the session's own file users, even of a change made
    // through them, and the other session hears nothing until it processes its notices too.
    database.Session().ProcessNotifications();
    EXPECT_EQ(static_cast<WatchingUser&>(database.File()).changed, std::vector{key});
    EXPECT_TRUE(other.changed.empty());
    other.GetSession()->ProcessNotifications();
    EXPECT_EQ(other.changed, std::vector{key});
}

TEST(DBSessionTest, AFileKeepsItsLocaleAndWhatWasUploaded) {
    const Locale swiss = Locale::FromIdentifier(u"de_CH");
    TempDatabase database(swiss);
    database->GetTempFilePos().Put(KStatus + KPageFormat, "kept");
    database->GetTempFilePos().Put(KStatus + KProfile, "dropped");
    // Uploading names one branch of the temporary tree. After reopening, that branch is filled
    // again from the file, while its sibling, which was never uploaded, is gone.
    ASSERT_EQ(database->Upload(KStatus + KPageFormat), Error::kNone);

    EXPECT_TRUE(database.Reopen().GetLocale().IsEquivalent(swiss));
    EXPECT_TRUE(database->GetTempFilePos().HasValue(KStatus + KPageFormat));
    EXPECT_FALSE(database->GetTempFilePos().HasValue(KStatus + KProfile));
}

TEST(DBSessionTest, TheIconPicturesBecomeTheFilesOwnWhenApplied) {
    TempDatabase database;
    using Size = DBFileUser::ThumbnailSize;
    DBBinaryData picture;
    EXPECT_EQ(database->GetDocumentThumbnail(Size::kLarge, picture), Error::kDataMissing);
    // A size outside the known ones is told apart from a known size that merely has no picture.
    EXPECT_EQ(database->GetDocumentThumbnail(static_cast<Size>(4), picture), Error::kOutOfRange);
    EXPECT_EQ(database->ApplyDocumentThumbnails(), Error::kDataMissing);

    DBBinaryData large;
    ASSERT_FALSE(large.InsertStream(QuadChar::kType_PNG, BlobProxy(std::string_view("large picture"))));
    HBPosition pictures = database->GetTempFilePos().At(KStatus + KThumbNails);
    // The picture goes only into the temporary tree here; ApplyDocumentThumbnails is what moves it
    // into the file, and the reopening proves that it was stored.
    ASSERT_FALSE(large.SaveToPosition(pictures, KLargeIcon));
    // Only what was applied is the file's.
    EXPECT_EQ(database->GetDocumentThumbnail(Size::kLarge, picture), Error::kDataMissing);
    ASSERT_FALSE(database->ApplyDocumentThumbnails());
    EXPECT_FALSE(database.Reopen().GetDocumentThumbnail(Size::kLarge, picture));
    EXPECT_EQ(picture, large);
    EXPECT_EQ(database->GetDocumentThumbnail(Size::kMini, picture), Error::kDataMissing);
    EXPECT_EQ(database->GetEncryptionKind(), 0);
}

TEST(DBSessionTest, HibernationRestoresTheFilesAndTheirTemporaryTrees) {
    TempDatabase database;
    database->GetTempFilePos().Put(KHibernation + HBInt16Key(3), "state");
    SwapOStream out;
    ASSERT_EQ(database.Session().SaveForHibernation(out), Error::kNone);
    database.Close();

    // One byte is missing at the end, so the restore must report kShortRead. The full stream is
    // tried afterwards in the same session, which shows that a failed attempt does not stand in
    // the way of a good one.
    SwapIStream cut(BlobProxy(out.GetBytes()).Slice(0, out.GetBytes().size() - 1));
    EXPECT_EQ(database.Session().RestoreFromHibernation(cut), Error::kShortRead);
    SwapIStream in(out.TakeBytes());
    ASSERT_EQ(database.Session().RestoreFromHibernation(in), Error::kNone);
    EXPECT_TRUE(
        database.Session().FindFileUser(database.Path())->GetTempFilePos().HasValue(KHibernation + HBInt16Key(3)));
}

TEST(DBSessionTest, VariablesInPathsAreExpanded) {
    TempDatabase database;
    const auto set = [](DBVarMap& variables, const char16_t* name, const char16_t* text) {
        DBData value;
        value.SetAsText(unistring(text), Locale());
        variables.SetVariableValue(name, value);
    };
    set(database->GetGlobalVars(), u"$$list", u"file:/a\rfile:/b");
    set(database->GetScopedVars(), u"$name", u"report");
    UniversalPathList paths;
    // Traced through: $$list holds two lines and becomes two paths, $unset has no value and drops
    // out, $name inside a path turns into report, and the dollar sign before a slash names no
    // variable and stays. Four entries go in and four come out.
    for (const char16_t* text : {u"$$list", u"$unset", u"file:/out/$name.txt", u"file:/cost$/x"}) {
        paths.push_back(UniversalPath::FromUserEntryFormat(text));
    }
    database->ExpandVariables(paths);
    unistring joined;
    for (const UniversalPath& path : paths) joined += path.GetUserEntryFormat() + u" ";
    EXPECT_EQ(joined, u"file:/a file:/b file:/out/report.txt file:/cost$/x ");
}

TEST(DBLockMgrTest, ALockCoversThePathsAboveAndBelowIt) {
    TempDatabase database;
    const DBLockUser first(database.File(), DBLockMgr::NextTransactionId());
    const DBLockUser second(database.File(), DBLockMgr::NextTransactionId());
    // Has the same transaction id as first but belongs to another session, so the conflict at the
    // end shows that an equal id alone does not make two users one.
    const DBLockUser stranger(database.OpenInNewSession(), first.GetTransactionId());
    const HBAbstractKey table(129);

    ASSERT_EQ(DBLockMgr::Lock(first, DBLock::MakePath(table, HBAbstractKey(1))), Error::kNone);
    EXPECT_EQ(DBLockMgr::Lock(second, DBLock::MakePath(table, HBAbstractKey(2))), Error::kNone);
    // The siblings 1 and 2 do not meet, but the table lies above both. The second user therefore
    // collides with the first one's lock on member 1, and its own lock on member 2 does not count
    // against it.
    const Error sameSession = DBLockMgr::Lock(second, DBLock::MakePath(table));
    ASSERT_EQ(sameSession, Error::kLockConflict);
    EXPECT_TRUE(DBLockError::Retrieve(sameSession)->IsSameSession());

    // Frees member 2, the only lock that keeps first from the whole table. The test passes
    // whichever thread gets there first, and the jthread joins before the lock users it refers to
    // are destroyed.
    std::jthread releaser([&] { DBLockMgr::KillAllLocks(second); });
    ASSERT_EQ(DBLockMgr::Lock(first, DBLock::MakePath(table), DBLockMgr::kWaitForever), Error::kNone);
    // First now holds the table, so member 3 is covered from above although nobody locked it by
    // itself.
    const Error otherSession = DBLockMgr::Lock(stranger, DBLock::MakePath(table, HBAbstractKey(3)));
    ASSERT_EQ(otherSession, Error::kLockConflict);
    EXPECT_FALSE(DBLockError::Retrieve(otherSession)->IsSameSession());
}

}  // namespace
}  // namespace Zelto::Test
