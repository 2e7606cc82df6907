/*
 * Gives a session its own view of an open database file, or of no file at all. Reads and writes go
 * through mTree, which is the file's shared tree, an overlay on it for a read-only user, or an
 * empty overlay when there is no file. Changes enter through CommitChanges, which writes them in
 * one transaction and then queues them on the users of the file; a user acts on its queue when its
 * own thread calls ProcessNotifications. Users come from Create, whose deleter closes them, and
 * mMutex guards the state that other threads may touch, such as the queues.
 */
#include "datacore/file/DBFileUser.h"

#include "datacore/catalog/DBCatalog.h"
#include "datacore/file/DBFile.h"
#include "datacore/file/DBSession.h"
#include "datacore/file/LockTable.h"
#include "datacore/library/DBBinaryData.h"
#include "datacore/store/DBFileError.h"
#include "datacore/store/HBFile.h"
#include "datacore/store/OverlayTree.h"
#include "datacore/store/SqlTransaction.h"

namespace Zelto {
namespace {

// Counts up before returning, so the first user gets 1.
uint32_t NextUserID() {
    static std::atomic<uint32_t> last = 0;
    return ++last;
}

/// Staged edits of a member that somebody else has deleted meanwhile must not bring a fragment of it back.
ChangeSet FindOrphanedEdits(KeyTree& tree, std::span<const DBCatalogChange> changes) {
    // Members created by this same change have no rows in the tree yet and must not be mistaken
    // for deleted ones.
    std::set<HBAbstractKey> created;
    for (const DBCatalogChange& change : changes) {
        if (change.kind == DBCatalogChange::Kind::kCreated) created.insert(change.catalog + KItems + change.member);
    }
    ChangeSet orphans;
    for (const DBCatalogChange& change : changes) {
        const HBAbstractKey path = change.catalog + KItems + change.member;
        // An empty member is passed over, as its path would be that of the whole item list.
        if (!change.member.empty() && !created.contains(path) && !tree.HasSubtree(path.GetBytes())) {
            orphans.Erase(std::string(path.GetBytes()));
        }
    }
    return orphans;
}

}  // namespace

// Registers nothing yet, as no shared pointer to this object exists until the constructor returns;
// Initialize does that.
DBFileUser::DBFileUser(DBSession& session, DBFile* file, HBFile* temporary) : mSession(&session), mID(NextUserID()) {
    if (temporary) mTempFile = temporary->shared_from_this();
    if (!file) {
        mTree = std::make_shared<OverlayTree>();
        mLocks = std::make_shared<LockTable>();
        return;
    }
    mFile = file->shared_from_this();
    mTree = file->GetTree();
    mLocks = file->mLocks;
    mPath = file->GetPath();
    // Must be false before MakeReadOnly, which lays the overlay only when the flag changes from
    // false to true.
    mReadOnly = false;
    if (file->IsReadOnly()) MakeReadOnly();
    if (std::string stored; GetMainFilePos().Get(KLocale, stored)) mLocale.Deserialize(stored);
}

DBFileUser::~DBFileUser() {
    mParts.Clear();
    mCatalogs.Clear();
}

// The last reference runs Destroy rather than a plain delete, so a user that nobody closed is
// still closed.
std::shared_ptr<DBFileUser> DBFileUser::Create(DBSession& session, DBFile* file, HBFile* temporary) {
    const std::shared_ptr<DBFileUser> user(new DBFileUser(session, file, temporary), Destroy);
    user->Initialize(user);
    return user;
}

// A user without a file joins only the session: it is not marked open here and takes no part in
// locks.
void DBFileUser::Initialize(const std::shared_ptr<DBFileUser>& self) {
    mSession->mLivingUsers.insert_if_unique(self);
    if (!mFile) return;
    mFile->mUsers.insert_if_unique(self);
    mLocks->AddUser(mID, *mSession);
    ResyncTempFile();
    mOpen = true;
}

// The error of Close is lost here, so a caller that needs it closes the user first; the second
// Close then finds no file and does nothing more. GetSharedPtr gives null by now, also to close
// actions that run from here.
void DBFileUser::Destroy(DBFileUser* user) {
    if (!user) return;
    user->Close();
    if (user->mSession) user->mSession->mLivingUsers.remove(user);
    delete user;
}

// Later writes land in the overlay and leave the file alone. The exchange keeps a second call from
// stacking another overlay.
void DBFileUser::MakeReadOnly() {
    if (!mReadOnly.exchange(true)) mTree = std::make_shared<OverlayTree>(mTree);
}

// Actions run last in, first out, and without the lock, so an action may itself call AtClose. With
// A and B registered, B runs first; if B adds C, C runs before A.
Error DBFileUser::Close() {
    for (;;) {
        std::function<void()> action;
        {
            const std::scoped_lock guard(mMutex);
            if (mCloseActions.empty()) break;
            action = std::move(mCloseActions.back());
            mCloseActions.pop_back();
        }
        action();
    }
    if (!mFile) return {};
    mOpen = false;
    mReadOnly = true;
    mLocks->RemoveUser(mID);
    mFile->mUsers.remove(this);
    // After a read of the file failed, what this user was shown may have lacked rows: its work fails with that read.
    const Error failure = mFile->GetFailure();
    Error error = failure ? DBFileError(failure.GetCode(), mFile->GetPath()) : Error();
    // Each step runs even after a failure, and the earliest error is the one returned.
    error.KeepFirst(mFile->Flush());
    // Lets go of the file's tree before the file itself, which may close in Release.
    mTree = std::make_shared<OverlayTree>();
    mTempFile = nullptr;
    error.KeepFirst(DBFile::Release(mFile));
    return error;
}

void DBFileUser::AtClose(std::function<void()> action) const {
    const std::scoped_lock guard(mMutex);
    mCloseActions.push_back(std::move(action));
}

// The session may drop its reference in DisconnectFileUser, so a local one keeps this object alive
// until the return.
void DBFileUser::Disconnect(const unistring&, bool) {
    const std::shared_ptr<DBFileUser> keepAlive = GetSharedPtr();
    mOpen = false;
    mLocks->RemoveUser(mID);
    if (mSession) mSession->DisconnectFileUser(*this);
}

void DBFileUser::DisconnectFromNotify() { Disconnect({}, false); }

void DBFileUser::OnCloseRequest(uint32_t) {}

void DBFileUser::OnDisconnect(uint32_t) { DisconnectFromNotify(); }

std::shared_ptr<DBFileUser> DBFileUser::GetSharedPtr() const {
    return std::const_pointer_cast<DBFileUser>(weak_from_this().lock());
}

uint32_t DBFileUser::GetFileID() const { return mFile ? mFile->GetID() : 0; }

unistring DBFileUser::GetDisplayName() const { return mPath.GetBasename(); }

unistring DBFileUser::GetUserName() const {
    {
        const std::scoped_lock guard(mMutex);
        if (!mUserNameOverride.empty()) return mUserNameOverride;
    }
    return mSession ? mSession->GetShortSessionName() : unistring();
}

void DBFileUser::SetUserNameOverride(const unistring& name) {
    const std::scoped_lock guard(mMutex);
    mUserNameOverride = name;
}

unistring DBFileUser::GetSessionIdentifier() const {
    const std::scoped_lock guard(mMutex);
    return mSessionIdentifier;
}

void DBFileUser::SetSessionIdentifier(const unistring& identifier) {
    const std::scoped_lock guard(mMutex);
    mSessionIdentifier = identifier;
}

// Counts the users besides this one: 3 give 2. The floor of 1 keeps an empty map from wrapping
// around to a huge number.
size_t DBFileUser::GuestCount() const {
    return mFile ? std::max<size_t>(mFile->GetUsers().copy_vector().size(), 1) - 1 : 0;
}

HBPosition DBFileUser::GetTempFilePos() const { return mTempFile ? mTempFile->GetRoot() : HBPosition(); }

Error DBFileUser::Upload(const HBAbstractKey& key) {
    if (!mFile) return Error::kFileNotOpen;
    if (mReadOnly) return Error::kFileReadOnly;
    if (Error error = GetMainFilePos().CopyFrom(GetTempFilePos(), key)) return error;
    return mFile->Flush();
}

Error DBFileUser::Download(const HBAbstractKey& key) { return GetTempFilePos().CopyFrom(GetMainFilePos(), key); }

void DBFileUser::ResyncTempFile() { Download(KStatus); }

Error DBFileUser::GetDocumentThumbnail(ThumbnailSize size, DBBinaryData& thumbnail) const {
    static const HBAbstractKey kKeys[] = {KLargeIcon, KSmallIcon, KMiniIcon};
    // Sizes count from 1: size 1 is index 0, the large icon, while 0 and 4 fall outside the three
    // keys.
    const int index = static_cast<int>(size) - 1;
    if (index < 0 || index >= static_cast<int>(std::size(kKeys))) return Error::kOutOfRange;
    return thumbnail.LoadFromPosition(GetMainFilePos().At(KStatus + KThumbNails), kKeys[index]);
}

Error DBFileUser::ApplyDocumentThumbnails() {
    if (!GetTempFilePos().Exists(KStatus + KThumbNails)) return Error::kDataMissing;
    return Upload(KStatus + KThumbNails);
}

void DBFileUser::FlushCachedMembers() {
    for (DBCatalog* catalog : mCatalogs.GetAll()) catalog->ClearCachedData();
}

void DBFileUser::GatherModCounts(HBPosition& position) {
    for (const HBAbstractKey& path : {KTableDefs, KTableAliasDefs, KRelations, KValueLists, KFunctionDefs,
                                      KFileReferences, KBaseDirectories, KAccountDefs, KPrivilegeDefs}) {
        DBCatalog(*this, path).GatherModCounts(position);
    }
    // Fields have a catalog for each table, so the tables are walked.
    for (HBPosition tables = GetMainFilePos().At(KFieldDefs); tables.GetNext();) {
        DBCatalog(*this, KFieldDefs + tables.GetKey()).GatherModCounts(position);
    }
}

void DBFileUser::Recover(Task& task, RecoverInfo& info) {
    RecoverSchema(task, info);
    RecoverRecords(task, info);
}

void DBFileUser::AddSafeDeleteKey(const HBAbstractKey& keyPath) {
    const std::scoped_lock guard(mMutex);
    mSafeDeleteKeys.insert(keyPath);
}

void DBFileUser::RemoveSafeDeleteKey(const HBAbstractKey& keyPath) {
    const std::scoped_lock guard(mMutex);
    mSafeDeleteKeys.extract(keyPath);
}

bool DBFileUser::HasSafeDeleteKey(const HBAbstractKey& keyPath) const {
    const std::scoped_lock guard(mMutex);
    return mSafeDeleteKeys.contains(keyPath);
}

Error DBFileUser::CommitChanges(const ChangeSet& rows, std::span<const DBCatalogChange> changes) {
    if (!mOpen) return Error::kFileNotOpen;
    if (mReadOnly) {
        // A read-only user's rows stay in its own overlay, so nobody else is notified.
        const auto guard = mTree->Lock();
        PostCatalogChanges(changes);
        return mTree->Apply(rows);
    }
    {
        SqlTransaction transaction(mFile->GetDatabase());
        if (Error error = transaction.GetError()) return error;
        // Must look at the tree before the rows go in, since the staged rows would make a deleted
        // member seem to exist.
        ChangeSet orphans = FindOrphanedEdits(*mTree, changes);
        EraseDataOfDeletedTables(changes, orphans);
        if (Error error = KeepValuesOfCalculations(rows, changes)) return error;
        if (Error error = mTree->Apply(rows)) return error;
        // Comes after the rows, so that the erasure wins over staged edits of the same member.
        if (Error error = mTree->Apply(orphans)) return error;
        if (Error error = ApplyChangesToRecords(changes)) return error;
        if (Error error = transaction.Commit()) return error;
    }
    // A user leaves the map before it is destroyed, and none is kept alive from here, on a thread that is not its own.
    mFile->mUsers.for_each_address([&](DBFileUser& user) { user.PostCatalogChanges(changes); });
    return {};
}

// Only queues, as the caller may be on another user's thread.
void DBFileUser::PostCatalogChanges(std::span<const DBCatalogChange> changes) {
    if (!HasOption(kReceivesNotices)) return;
    const std::scoped_lock guard(mMutex);
    for (const DBCatalogChange& change : changes) mChangedMembers.emplace(change.catalog, change.member);
}

void DBFileUser::PostNotice(std::function<void(DBFileUser&)> notice) {
    const std::scoped_lock guard(mMutex);
    mNotices.push_back(std::move(notice));
}

void DBFileUser::ProcessNotifications() {
    const std::shared_ptr<DBFileUser> keepAlive = GetSharedPtr();
    std::unique_lock guard(mMutex);
    // Both queues are taken whole and handled without the lock, so a handler may post again; what
    // it posts waits for the next call. Catalog changes go before notices, whichever was posted
    // first.
    const auto changedMembers = std::exchange(mChangedMembers, {});
    const auto notices = std::exchange(mNotices, {});
    guard.unlock();
    for (const auto& [catalog, member] : changedMembers) {
        // Checked anew each time, since an earlier handler may have closed the user.
        if (mOpen) OnCatalogChange(catalog, member);
    }
    for (const auto& notice : notices) {
        if (mOpen) notice(*this);
    }
}

void DBFileUser::OnCatalogChange(const HBAbstractKey& catalogKey, const HBAbstractKey&) {
    // Every catalog may have cached what the account is allowed to do.
    if (catalogKey == KPrivilegeDefs || catalogKey == KAccountDefs) {
        FlushCachedMembers();
    } else if (DBCatalog* catalog = mCatalogs.Find(catalogKey)) {
        catalog->ClearCachedData();
    }
}

}  // namespace Zelto
