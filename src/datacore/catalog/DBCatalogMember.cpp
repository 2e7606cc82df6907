/*
 * Runs the life of a catalog member: create, open, change, commit, abort, delete and copy. A
 * handle reads and writes through its own OverlayTree, which writes through while the handle is
 * closed and buffers between BeginEdit and EndEdit. Commit and Delete describe the change in a
 * DBChangeBatch and pass it to the catalog's WriteMember; Abort ends the edit without that call. A
 * lock accompanies each edit, on the member's path for an existing member and on a reservation
 * path for a new one.
 */
#include "datacore/catalog/DBCatalogMember.h"

#include "datacore/catalog/DBStage.h"
#include "datacore/catalog/DBUniqueName.h"
#include "datacore/catalog/IObjectTransfer.h"
#include "datacore/catalog/M_DBNameList.h"
#include "datacore/file/DBFile.h"
#include "datacore/file/DBFileUser.h"

#include <algorithm>

namespace Zelto {
namespace {

using Mode = OverlayTree::Mode;
using Kind = DBCatalogChange::Kind;

/// The lock that keeps the key of a member which is not committed yet from being given out again.
HBAbstractKey MakeReservationPath(const DBCatalog& catalog, const HBAbstractKey& key) {
    return catalog.GetCatalogKeyPath() + KSerNum + key;
}

// Asks the other users of the same file whether they hold the path as a safe-delete key; the
// asking user's own hold does not count, so it does not block its own deletion.
bool IsInUseByOthers(const DBFileUser& file, const HBAbstractKey& keyPath) {
    bool inUse = false;
    file.GetFile()->GetUsers().for_each_address([&](const DBFileUser& user) {
        if (&user != &file && user.HasSafeDeleteKey(keyPath)) inUse = true;
    });
    return inUse;
}

}  // namespace

DBCatalogMember::DBCatalogMember(DBCatalog& catalog, const HBAbstractKey& key)
    : DBCatalogCommon(catalog.GetFileUser()),
      mCatalog(&catalog),
      mKey(key),
      mTree(std::make_shared<OverlayTree>(catalog.GetMemberStage().GetBatchTree(), Mode::kWriteThrough)) {}

// The new tree is laid over the base of the other's tree, not over that tree itself, so buffered
// rows stay behind. The lock and the edit flags are not copied either and start at their defaults.
DBCatalogMember::DBCatalogMember(const DBCatalogMember& other)
    : DBCatalogCommon(other),
      mCatalog(other.mCatalog),
      mKey(other.mKey),
      mTree(std::make_shared<OverlayTree>(other.mTree->GetBase(), Mode::kWriteThrough)) {}

DBCatalogMember& DBCatalogMember::operator=(const DBCatalogMember& other) {
    if (this == &other) return *this;
    DBCatalogCommon::operator=(other);
    mCatalog = other.mCatalog;
    mKey = other.mKey;
    // The old tree is replaced, not emptied, since positions may still share it. EndEdit must
    // follow: it puts the new tree into write-through mode and releases the lock of an edit that
    // was open here.
    mTree = std::make_shared<OverlayTree>(other.mTree->GetBase());
    EndEdit();
    ClearCachedData();
    return *this;
}

// A position that outlives an open handle goes on writing into the abandoned changes, never into the file.
DBCatalogMember::~DBCatalogMember() = default;

void DBCatalogMember::SetKey(const HBAbstractKey& key) {
    if (key == mKey) return;
    // Abort is virtual and has to run while mKey still names the member being edited.
    if (mOpen) Abort();
    mKey = key;
    ClearCachedData();
}

HBAbstractKey DBCatalogMember::GetKeyPath() const {
    // A key that is not exactly one subkey becomes KUnknown, so the path cannot lead to a node
    // deeper inside some member.
    return mCatalog->GetCatalogKeyPath() + KItems + (mKey.GetSubKeyCount() == 1 ? mKey : KUnknown);
}

HBPosition DBCatalogMember::GetNode() const { return HBPosition(mTree, GetKeyPath()); }

bool DBCatalogMember::Exists() const { return mNew || GetNode().Exists(); }

bool DBCatalogMember::IsTouched(const HBAbstractKey& catalogKey, const HBAbstractKey& memberKey) const {
    return mCatalog->IsTouched(catalogKey) && (memberKey == KNull || memberKey == mKey);
}

Error DBCatalogMember::CheckMayChange(const HBAbstractKey& key, bool ignorePrivileges) const {
    // The test for writability comes first and applies to every caller; ignorePrivileges and
    // kUnchecked skip only the access check after it.
    if (Error error = mCatalog->CheckWritable(GetAccessMode())) return error;
    const bool unchecked =
        GetAccessMode() == AccessMode::kUnchecked || mCatalog->GetAccessMode() == AccessMode::kUnchecked;
    return ignorePrivileges || unchecked ? Error() : mCatalog->CheckChangeAccess(key);
}

Error DBCatalogMember::BeginEdit() {
    // Create has already moved its reservation into mLock, so a new member keeps that one and
    // takes no lock on its key path. If the lock cannot be had, tree and flags are still
    // untouched.
    if (!mLock.IsHeld()) {
        if (Error error = mLock.Acquire(DBLockUser(GetFileUser()), GetKeyPath())) return error;
    }
    const auto guard = mTree->Lock();
    mTree->Restart(Mode::kBuffering);
    mOpen = true;
    SetChanged(false);
    return {};
}

// The common end of commit, abort, deletion and assignment. The restart drops whatever is still
// buffered, so rows worth keeping must have gone to the catalog before. The lock goes last, when
// the handle no longer has an edit.
void DBCatalogMember::EndEdit() {
    const auto guard = mTree->Lock();
    mTree->Restart(Mode::kWriteThrough);
    mOpen = mNew = mRenamed = mDerivedOnly = false;
    SetChanged(false);
    mLock.Release();
}

bool DBCatalogMember::IsKeyFree(const HBAbstractKey& key) const {
    // Two sources are needed: the catalog knows the members it has, the lock manager the keys
    // reserved by a Create that is not committed yet.
    return !mCatalog->MemberExists(key) && !DBLockMgr::IsLocked(GetFileUser(), MakeReservationPath(*mCatalog, key));
}

HBAbstractKey DBCatalogMember::FindFreeKey() const {
    constexpr uint64_t kLastGeneratedSerial = 0x7FFFFFFF;
    // Counts up from the last member key: after 41 it tries 42, and 43 if 42 is reserved. After
    // 0x7FFFFFFF the next serial is over the limit, so the search goes on from the serial base
    // plus one and takes the first gap.
    for (uint64_t serial = mCatalog->GetLastMemberKey().GetSerialKeyValue() + 1;; ++serial) {
        // A caller's key may have pushed the counter beyond what fixed records and documents can hold.
        if (serial > kLastGeneratedSerial) serial = mCatalog->GetSerialBase() + 1;
        if (const HBAbstractKey key(serial); IsKeyFree(key)) return key;
    }
}

// Reserves a key, points the handle at it and opens an edit that already holds an empty node and a
// fresh UUID. An edit that was open is aborted first, even if no key can be had afterwards.
Error DBCatalogMember::Create(const HBAbstractKey& key) {
    if (Error error = CheckMayChange(KUnknown, false)) return error;
    if (mOpen) Abort();
    HBAbstractKey newKey = key;
    DBLock reservation;
    {
        // The guard spans both the search for a key and its reservation. A given key that is a
        // path yields kUnknown, one that is taken kInUse.
        const auto guard = mTree->Lock();
        if (newKey == KNull || newKey == KUnknown) {
            newKey = FindFreeKey();
        } else if (newKey.GetSubKeyCount() != 1) {
            return Error::kUnknown;
        } else if (!IsKeyFree(newKey)) {
            return Error::kInUse;
        }
        const DBLockUser user(GetFileUser());
        if (Error error = reservation.Acquire(user, MakeReservationPath(*mCatalog, newKey))) return error;
    }
    // SetKey returns at once for an equal key, so data cached from an earlier member under this
    // key has to be cleared here.
    if (newKey == mKey) ClearCachedData();
    SetKey(newKey);
    // Must precede BeginEdit, which would otherwise lock the key path instead of keeping the
    // reservation.
    mLock = std::move(reservation);
    if (Error error = BeginEdit()) return error;
    mNew = true;
    // Comes after BeginEdit so that the node lands in the buffer. Even a member that gets no
    // further data thus has rows for Commit to write.
    GetNode().PutNode(KNull);
    DBCatalogCommon::GenerateUUID(true);
    return {};
}

Error DBCatalogMember::Open(bool ignorePrivileges) {
    if (mOpen) return {};
    if (!Exists()) return Error::kDataMissing;
    if (Error error = CheckMayChange(mKey, ignorePrivileges)) return error;
    return BeginEdit();
}

Error DBCatalogMember::Commit(bool, InteractiveErrorHandler* handler) {
    if (!mOpen) return {};
    if (Error error = DoCommitProcessing(handler)) return error;
    // DoCommitProcessing is overridable and may itself have closed the handle; then nothing is
    // left to write.
    if (!mOpen) return {};

    const auto guard = mTree->Lock();
    if (IsChanged() || !mTree->GetChanges().IsEmpty()) {
        DBChangeBatch batch;
        batch.changes.push_back({mCatalog->GetCatalogKeyPath(), mKey, mNew ? Kind::kCreated : Kind::kChanged});
        // The lock travels with the batch during the write. If that fails it is moved back, so the
        // edit stays open, locked and ready for another try.
        batch.locks.push_back(std::move(mLock));
        if (Error error = mCatalog->WriteMember(*this, batch)) {
            mLock = std::move(batch.locks.front());
            return error;
        }
        // The catalog wrote a copy of the rows. They go here, as a commit's own rows do, not on the thread that frees
        // the rows that a stop drops: a commit of a member of very many rows would keep it busy beside this one.
        mTree->TakeChanges();
    }
    EndEdit();
    return {};
}

void DBCatalogMember::Abort() {
    if (!mOpen) return;
    EndEdit();
    // Cleared after the rows are dropped, because cached data may stem from them; what is loaded
    // next comes from the committed state.
    ClearCachedData();
}

Error DBCatalogMember::Delete(InteractiveErrorHandler* handler) {
    if (!Exists()) return Error::kDataMissing;
    DBChangeBatch batch;
    // A new member exists only in this handle's buffer, so the checks, the lock and later the
    // catalog write are skipped, and EndEdit alone makes it vanish.
    if (!mNew) {
        if (Error error = CheckMayChange(mKey, false)) return error;
        if (IsInUseByOthers(GetFileUser(), GetKeyPath())) return Error::kInUse;
        if (Error error = batch.locks.emplace_back().Acquire(DBLockUser(GetFileUser()), GetKeyPath())) return error;
    }
    if (Error error = DoDeleteProcessing(handler)) return error;

    // Read after DoDeleteProcessing, which may have opened or closed the handle. A closed handle
    // gets an edit just for the deletion.
    const bool wasOpen = mOpen;
    Error error = wasOpen ? Error() : BeginEdit();
    if (!error && !mNew) {
        batch.changes.push_back({mCatalog->GetCatalogKeyPath(), mKey, Kind::kDeleted});
        error = mCatalog->WriteMember(*this, batch);
    }
    // If the write fails, an edit that was open before goes on with its changes, while one begun
    // only for the deletion is ended.
    if (!error || !wasOpen) EndEdit();
    return error;
}

Error DBCatalogMember::CreateCopy(const DBCatalogMember& source, const HBAbstractKey& key) {
    if (!source.Exists()) return Error::kDataMissing;
    // The source may be this very handle.
    HBTempPosition copy;
    copy.CopyFrom(source.GetNode());
    if (Error error = DBCatalogMember::Create(key)) return error;
    GetNode().CopyFrom(copy);
    // The copied rows have replaced the UUID made by Create with that of the source. It is stored
    // as the source UUID first and only then replaced by a new one; the other order would lose it.
    SetUUID(GetUUID(true), false);
    DBCatalogCommon::GenerateUUID(true);
    return {};
}

Error DBCatalogMember::Duplicate(const DBCatalogMember& source) {
    if (Error error = CreateCopy(source)) return error;
    unistring name = GetMemberText(KName);
    const M_DBNameList* names = mCatalog->GetNameList();
    // The name just copied stays as it is when the catalog has no name list, when it is empty or
    // when it marks a separator.
    if (!names || name.empty() || name == u"-" || name == u"--") return {};
    DBCatalogUniqueName(*names, mKey, nullptr, KNull, GetMaxNameLen()).MakeName(name, true);
    return DBCatalogMember::SetMemberData(KName, name);
}

Error DBCatalogMember::DoCommitProcessing(InteractiveErrorHandler*) { return {}; }

Error DBCatalogMember::DoDeleteProcessing(InteractiveErrorHandler*) { return {}; }

unistring DBCatalogMember::GetName() const { return GetMemberText(KName); }

Error DBCatalogMember::SetName(const unistring& name) {
    if (!mOpen) return Error::kNoPrivilege;
    const Error verdict = ValidateName(name);
    // kNameAwkwardInFormulas is only a warning: the name is stored and the error still returned,
    // so a caller must not take every error for a refusal.
    if (verdict && verdict != Error::kNameAwkwardInFormulas) return verdict;
    SetMemberData(KName, name);
    // ValidateName found the name free; another session may take it before the commit, which therefore looks again.
    mRenamed = true;
    return verdict;
}

Error DBCatalogMember::ValidateName(const unistring& name) const {
    if (Error error = BasicValidateName(name)) return error;
    return CheckNameIsFree(name);
}

Error DBCatalogMember::BasicValidateName(const unistring& name) const {
    const bool acceptable = name.ContainsNonSpace() && name.size() <= GetMaxNameLen() && !name.contains(u'\0');
    return acceptable ? Error::kNone : Error::kInvalidName;
}

Error DBCatalogMember::CheckNameIsFree(const unistring& name) const {
    const M_DBNameList* names = mCatalog->GetNameList();
    if (!names || mCatalog->HasOption(DBCatalog::kDuplicateNames)) return {};
    if (name == u"-" || name == u"--" || (GetMemberFlags() & kFolderMarker)) return {};
    // Passing mKey leaves this member out of the search, so it may be given the name it already
    // has.
    return names->IsNameInUse(name, mKey) ? Error::kNameExists : Error::kNone;
}

// With forFormulas, "2+3 total" becomes "2_3 total" and then "_2_3 total", as a leading digit or
// period gets an underscore. Control characters turn into spaces before the trim, so a tab at
// either end disappears. Shortening comes last and counts the added underscore. A blank name comes
// out empty.
void DBCatalogMember::CleanNameForConversion(unistring& name, bool forFormulas) {
    constexpr std::u16string_view kOperators = u",+-*/^&=≠><≤≥()[]{}\";:$¶";
    constexpr size_t kMaxLength = DBUniqueName::kDefaultMaxLength;
    for (char16_t& unit : name) {
        if (unit < u' ') unit = u' ';
        if (forFormulas && kOperators.find(unit) != kOperators.npos) unit = u'_';
    }
    name.Trim();
    if (forFormulas && !name.empty() && (name.front() == u'.' || (name.front() >= u'0' && name.front() <= u'9'))) {
        name.insert(0, u"_");
    }
    DBUniqueName::Shorten(name, kMaxLength);
}

uint64_t DBCatalogMember::GetMemberFlags() const { return GetMemberDataSwapped<uint64_t>(KMemberFlags); }

void DBCatalogMember::SetMemberFlags(uint64_t flags) { SetMemberDataSwapped(KMemberFlags, flags); }

uint64_t DBCatalogMember::GetPrivateMemberFlags() const { return GetMemberDataSwapped<uint64_t>(KPrivateMemberFlags); }

void DBCatalogMember::SetPrivateMemberFlags(uint64_t flags) { SetMemberDataSwapped(KPrivateMemberFlags, flags); }

std::unique_ptr<DBCatalogMember> DBCatalogMember::GetFolderEnd() const {
    if (!(GetMemberFlags() & kFolderStart)) return nullptr;
    const std::vector<HBAbstractKey> order = mCatalog->GetCustomList();
    size_t depth = 0;
    for (auto key = std::ranges::find(order, mKey); key != order.end(); ++key) {
        // For its own key the walk relies on the flag tested above, which may still be pending in
        // this handle, and does not ask the catalog.
        const uint64_t state = *key == mKey ? uint64_t{kFolderStart} : mCatalog->GetFolderState(*key);
        if (state & kFolderStart) {
            ++depth;
        } else if ((state & kFolderEnd) && --depth == 0) {
            return mCatalog->MakeMember(*key);
        }
    }
    return nullptr;
}

bool DBCatalogMember::CallSerializeToXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer* transfer) {
    // Set before the common part runs, so the transfer already knows the member while its elements
    // are being written.
    if (transfer) transfer->SetCatalogMemberKey(&mKey);
    return DBCatalogCommon::CallSerializeToXML(xml, element, transfer);
}

}  // namespace Zelto
