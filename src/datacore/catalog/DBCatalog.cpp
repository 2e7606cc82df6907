/*
 * Reads, edits and commits catalogs and their members in a file's key tree. Reads start at
 * GetNode, which shows the overlay of a commit in progress on this thread, or else the tree of the
 * catalog's stage. A member's commit passes through WriteMember, which gathers the member's rows,
 * the counters and the orderings' rows in one CommitScope and hands them to the stage as one
 * batch. The catalog's own data take another path: Open puts a lock into the stage, Commit stamps
 * and flushes the stage, and Abort closes it without a flush. Catalogs of a schema share the
 * schema's stage.
 */
#include "datacore/catalog/DBCatalog.h"

#include "basekit/stream/SwapOStream.h"
#include "basekit/thread/Task.h"
#include "datacore/catalog/DBMemberIterator.h"
#include "datacore/catalog/DBSchema.h"
#include "datacore/catalog/DBStage.h"
#include "datacore/catalog/M_DBNameList.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/store/HBCharIStream.h"
#include "strings/storage.h"

#include <unordered_set>

namespace Zelto {
namespace {

struct CatalogName {
    HBAbstractKey key;
    ResourceId name;
};

// GetCatalogName takes the first entry whose key begins the catalog's key path, so the order
// matters if one key is ever the beginning of another.
constexpr CatalogName kCatalogNames[] = {
    {KTableDefs, StringId::kCatalogOfTables},
    {KFieldDefs, StringId::kCatalogOfFields},
    {KTableAliasDefs, StringId::kCatalogOfOccurrences},
    {KRelations, StringId::kCatalogOfRelationships},
    {KValueLists, StringId::kCatalogOfValueLists},
    {KFunctionDefs, StringId::kCatalogOfFunctions},
    {KFileReferences, StringId::kCatalogOfDataSources},
    {KBaseDirectories, StringId::kCatalogOfBaseDirectories},
    {KFontDefs, StringId::kCatalogOfFonts},
    {KLibraryDefs, StringId::kCatalogOfLibrary},
    {KPStoreDefs, StringId::kCatalogOfPersistentData},
    {KAccountDefs, StringId::kCatalogOfAccounts},
    {KPrivilegeDefs, StringId::kCatalogOfPrivilegeSets},
    {KPrivilegeExtensionDefs, StringId::kCatalogOfExtendedPrivileges},
    {KAuthFileDefs, StringId::kCatalogOfAuthorizedFiles},
    {KFileDefaults, StringId::kCatalogOfDefaults},
    {KLayoutDefs, StringId::kCatalogOfLayouts},
    {KThemeDefs, StringId::kCatalogOfThemes},
    {KScriptDefs, StringId::kCatalogOfScripts},
    {KCustomMenus, StringId::kCatalogOfMenus},
    {KCustomMenuSets, StringId::kCatalogOfMenuSets},
};

constexpr size_t kMaxNameLength = 100;
constexpr size_t kMaxLongNameLength = 4096;

uint64_t ReadNumber(const HBPosition& node, const HBAbstractKey& key) {
    uint64_t value = 0;
    node.GetSwapped(key, value);
    return value;
}

/// Moves the counter in a catalog's data up to `key`.
void AdvanceCounter(HBPosition data, const HBAbstractKey& key) {
    HBAbstractKey last;
    data.Get(KSerNum, last);
    // The counter only moves forward. With 12 stored, key 7 changes nothing and key 15 stores 15.
    // A key that is no real serial key is ignored, and a counter that is missing or no serial key
    // gives way to the first real one.
    if (key.IsRealSerialKey() && (!last.IsRealSerialKey() || last < key)) data.Put(KSerNum, key);
}

}  // namespace

/// Gathers one commit. While it lives, every object for the catalog reads and writes through it on this thread, so
/// that what the orderings write reaches the file together with the member. It holds the tree's mutex.
class DBCatalog::CommitScope {
public:
    explicit CommitScope(const DBCatalog& catalog)
        : mCatalog(catalog),
          mTree(std::make_shared<OverlayTree>(catalog.mStage->GetBatchTree())),
          mGuard(mTree->Lock()),
          mOuter(std::exchange(sInnermost, this)) {}
    ~CommitScope() { Leave(); }

    // Compares the file user and the key path, not the object, because an ordering may work
    // through another DBCatalog object for the same stored catalog. The walk goes outwards, so a
    // nested commit of a different catalog does not hide the overlay of an outer one.
    static std::shared_ptr<KeyTree> FindTree(const DBCatalog& catalog) {
        for (const CommitScope* scope = sInnermost; scope; scope = scope->mOuter) {
            const DBCatalog& other = scope->mCatalog;
            if (&other.GetFileUser() == &catalog.GetFileUser() && other.mKeyPath == catalog.mKeyPath) {
                return scope->mTree;
            }
        }
        return nullptr;
    }

    void Add(const ChangeSet& rows) { mTree->Apply(rows); }
    Error Commit(DBChangeBatch& batch) {
        // The scope leaves the chain first, so that whatever is read through a catalog on this
        // thread during Accept no longer goes to this overlay, whose changes are being taken away.
        Leave();
        batch.rows = mTree->TakeChanges();
        // Without rows the stage is not called at all, and the commit counts as a success.
        return batch.rows.IsEmpty() ? Error() : mCatalog.mStage->Accept(batch);
    }

private:
    // Runs twice when a commit was made, from Commit and from the destructor. The test makes the
    // second run do nothing.
    void Leave() {
        if (sInnermost == this) sInnermost = mOuter;
    }

    // One chain for each thread: other threads keep reading the stage's tree and do not see a
    // half-made commit.
    static inline thread_local const CommitScope* sInnermost = nullptr;

    const DBCatalog& mCatalog;
    std::shared_ptr<OverlayTree> mTree;
    // Declared after mTree, so that it is made once the tree exists and is released before the
    // tree can go.
    KeyTree::Guard mGuard;
    const CommitScope* mOuter;
};

DBCatalog::DBCatalog(DBFileUser& file, const HBAbstractKey& keyPath, uint32_t options)
    : DBCatalogCommon(file),
      mKeyPath(keyPath),
      mOptions(options),
      mStage(std::make_shared<DBStage>(file, DBStage::Holds::kOwnWrites)) {}

DBCatalog::DBCatalog(DBSchema& schema, const HBAbstractKey& keyPath, uint32_t options)
    : DBCatalogCommon(schema.GetFileUser()),
      mKeyPath(keyPath),
      mOptions(options),
      mSchema(&schema),
      mStage(schema.GetCatalogStage(keyPath)) {}

// A schema's catalog shares the stage with its copy, while any other copy gets a stage of its own
// and so neither the lock nor the pending data. The orderings are not copied, since those pointers
// usually lead to base classes of the other object. The choice of stage reads mSchema, which must
// stay declared before mStage.
DBCatalog::DBCatalog(const DBCatalog& other)
    : DBCatalogCommon(other),
      mKeyPath(other.mKeyPath),
      mOptions(other.mOptions),
      mSchema(other.mSchema),
      mStage(mSchema ? other.mStage : std::make_shared<DBStage>(GetFileUser(), DBStage::Holds::kOwnWrites)) {}

DBCatalog::~DBCatalog() {
    if (!mSchema && IsOpen()) mStage->Close();
}

// Keeps a bare pointer, so the ordering must live as long as the catalog uses it. WriteMember
// updates the orderings in the order in which they were added.
void DBCatalog::AddMemberOrdering(DBMemberOrdering& ordering) {
    ordering.mOrderedCatalog = this;
    mOrderings.push_back(&ordering);
    if (ordering.GetOrderedListKey() == KNameList) mNameList = dynamic_cast<M_DBNameList*>(&ordering);
}

HBPosition DBCatalog::GetNode() const {
    std::shared_ptr<KeyTree> tree = CommitScope::FindTree(*this);
    return HBPosition(tree ? std::move(tree) : mStage->GetTree(), mKeyPath);
}

DBStage& DBCatalog::GetMemberStage() const { return *mStage; }

unistring DBCatalog::GetCatalogName() const {
    for (const CatalogName& entry : kCatalogNames) {
        if (mKeyPath.StartsWith(entry.key)) return Localized(entry.name);
    }
    return mKeyPath.InternalKeyToText();
}

size_t DBCatalog::GetMaxNameLen() const { return HasOption(kLongNames) ? kMaxLongNameLength : kMaxNameLength; }

// Commit gives the catalog a UUID, but WriteMember does not. A catalog that has members but was
// never committed itself can therefore still answer false.
bool DBCatalog::Exists() const { return HasUUID(); }

bool DBCatalog::IsOpen() const { return mStage->IsOpen(); }

// A closed file is refused in every mode. After that kUnchecked wins, whether it comes from the
// argument or from the catalog: an unchecked member of an inspecting catalog passes. Otherwise
// kInspecting on either side, or a read-only file, gives kNoPrivilege.
Error DBCatalog::CheckWritable(AccessMode mode) const {
    if (!GetFileUser().IsOpen()) return Error::kFileNotOpen;
    if (mode == AccessMode::kUnchecked || GetAccessMode() == AccessMode::kUnchecked) return {};
    const bool inspecting = mode == AccessMode::kInspecting || GetAccessMode() == AccessMode::kInspecting;
    return inspecting || GetFileUser().IsReadOnly() ? Error::kNoPrivilege : Error::kNone;
}

Error DBCatalog::CheckChangeAccess(const HBAbstractKey&) const { return {}; }

Error DBCatalog::Open(bool ignorePrivileges) {
    if (IsOpen()) return {};
    // The qualified call goes past a subclass's OpenIndex on purpose, since that is where a
    // subclass puts its checks of rights. CheckWritable still runs.
    if (ignorePrivileges || GetAccessMode() == AccessMode::kUnchecked) return DBCatalog::OpenIndex();
    if (Error error = CheckChangeAccess(KNull)) return error;
    return OpenIndex();
}

Error DBCatalog::OpenIndex() {
    if (Error error = CheckWritable(GetAccessMode())) return error;
    DBLock lock;
    if (Error error = lock.Acquire(DBLockUser(GetFileUser()), mKeyPath + KIndex)) return error;
    // The lock moves into the stage; left in the local variable it would end with this method.
    mStage->Open(std::move(lock));
    return {};
}

Error DBCatalog::Commit(bool, InteractiveErrorHandler* handler) {
    if (!IsOpen()) return {};
    if (Error error = DoCommitProcessing(handler)) return error;
    // Validation is done before the mutex is taken. From here the count is read, raised and
    // flushed under one guard, so no other holder of the mutex can come between.
    const auto guard = mStage->GetTree()->Lock();
    DBCatalogCommon::GenerateUUID(false);
    // Comes after GenerateUUID, so that a UUID made just now is among the stage's changes and the
    // first commit is counted too.
    if (IsChanged() || mStage->HasChanges()) StampModification(ReadData(), ReadData());
    const DBCatalogChange change{mKeyPath, KNull};
    // KNull in place of a member key says that the change is about the catalog itself. On failure
    // the stage stays open with its data, and Commit can be tried again.
    if (Error error = mStage->Flush({&change, 1})) return error;
    mStage->Close();
    SetChanged(false);
    return {};
}

void DBCatalog::Abort() {
    if (!IsOpen()) return;
    mStage->Close();
    SetChanged(false);
    // What a subclass has cached may stem from the pending data, so it is dropped once the stage
    // is closed.
    ClearCachedData();
}

Error DBCatalog::DoCommitProcessing(InteractiveErrorHandler* handler) { return Validate(handler); }

Error DBCatalog::Validate(InteractiveErrorHandler*) {
    return GetFileUser().IsOpen() ? Error::kNone : Error::kFileNotOpen;
}

// Opens only when there is no UUID yet. The caller's Commit adds one, so a second call answers
// false.
bool DBCatalog::WriteDefaults() { return !Exists() && Open(true).IsOK(); }

bool DBCatalog::GenerateUUIDs(Task* task, uint64_t& count, bool regenerate) {
    if (Open()) return false;
    bool succeeded = true;
    // The keys are collected beforehand, so the commits made in the loop do not disturb the walk.
    for (const HBAbstractKey& key : GetMemberKeys()) {
        succeeded = !task || task->Continue();
        if (!succeeded) break;
        const std::unique_ptr<DBCatalogMember> member = MakeMember(key);
        // A member that somebody else is editing, or that the account may not change, keeps what it has.
        if (member->Open()) continue;
        if (!member->GenerateUUID(regenerate)) {
            member->Abort();
            continue;
        }
        succeeded = member->Commit(false).IsOK();
        if (!succeeded) break;
        ++count;
    }
    if (succeeded && GenerateUUID(regenerate)) ++count;
    // A schema's catalog is only flushed to its stage and stays open. On failure only a catalog
    // with its own stage is aborted, because Abort on a schema's would also drop members committed
    // earlier.
    if (succeeded) succeeded = (mSchema ? mStage->Flush() : Commit()).IsOK();
    if (!succeeded && !mSchema) Abort();
    return succeeded;
}

// Writes one member with all that depends on it. The batch must hold at least one change, whose
// kind decides the path. An error before the final commit discards the overlay, so nothing of the
// member is stored.
Error DBCatalog::WriteMember(DBCatalogMember& member, DBChangeBatch& batch) {
    using Kind = DBCatalogChange::Kind;
    const Kind kind = batch.changes.front().kind;
    CommitScope scope(*this);
    // Asked while the scope holds the mutex, since the member may have been deleted after its
    // handle was opened.
    if (kind != Kind::kCreated && !MemberExists(member.GetKey())) return Error::kDataMissing;
    if (kind == Kind::kDeleted) {
        GetMemberPos(member.GetKey()).Delete(KNull);
    } else {
        if (member.mRenamed) {
            if (Error error = member.CheckNameIsFree(member.GetMemberText(KName))) return error;
        }
        // A member that is made has no count to go on from: its key was free, and has been reserved since.
        const HBPosition committed = kind == Kind::kCreated ? HBPosition() : GetMemberPos(member.GetKey());
        // The count goes on from the committed member, whatever the handle's own tree shows: 4
        // committed becomes 5. The stamp precedes Add so that it travels with the member's
        // changes.
        if (!member.mDerivedOnly) StampModification(member.ReadData(), committed);
        scope.Add(member.mTree->GetChanges());
    }
    if (kind == Kind::kCreated) AdvanceCounter(ReadData(), member.GetKey());
    // A change of derived data alone leaves both counts as they are, but making or deleting a
    // member always counts for the catalog.
    if (!member.mDerivedOnly || kind != Kind::kChanged) StampModification(ReadData(), ReadData());
    // Runs last, so the orderings find the member's new rows, or its absence, when they read
    // through the catalog.
    for (DBMemberOrdering* ordering : mOrderings) ordering->Update(member, kind == Kind::kDeleted, nullptr);
    return scope.Commit(batch);
}

std::unique_ptr<DBCatalogMember> DBCatalog::MakeMember(const HBAbstractKey& key) {
    return std::make_unique<DBCatalogMember>(*this, key);
}

HBPosition DBCatalog::GetMemberPos(const HBAbstractKey& key) const {
    HBPosition position = GetNode();
    position.SetAnchor(KItems);
    // An empty key or one of several parts leads to KUnknown. Otherwise an empty key would name
    // the node of all members, and a delete there would remove them all.
    position.SetAnchor(key.GetSubKeyCount() == 1 ? key : KUnknown);
    return position;
}

bool DBCatalog::MemberExists(const HBAbstractKey& key) const { return GetMemberPos(key).Exists(); }

std::vector<HBAbstractKey> DBCatalog::GetMemberKeys() const {
    std::vector<HBAbstractKey> keys;
    ForEachMemberKey([&keys](const HBAbstractKey& key) {
        keys.push_back(key);
        return true;
    });
    return keys;
}

bool DBCatalog::ForEachMemberKey(const std::function<bool(const HBAbstractKey&)>& visit) const {
    for (HBPosition members = GetNode().At(KItems); members.GetNext();) {
        if (!visit(members.GetKey())) return false;
    }
    return true;
}

size_t DBCatalog::GetMemberCount(bool accessibleOnly) const {
    return std::ranges::count_if(GetMemberKeys(),
                                 [&](const HBAbstractKey& key) { return !accessibleOnly || HasAccessToMember(key); });
}

size_t DBCatalog::CountMembers(Task& task) const {
    size_t count = 0;
    for (HBPosition members = GetNode().At(KItems); task.Continue() && members.GetNext();) ++count;
    return count;
}

bool DBCatalog::HasMembers() const {
    HBPosition members = GetNode().At(KItems);
    return members.GetNext();
}

bool DBCatalog::GetMemberKeyBounds(HBAbstractKey& first, HBAbstractKey& last) const {
    HBPosition members = GetNode().At(KItems);
    if (!members.GetNext(first)) return false;
    // GetEnd moves behind the last member, so that GetPrev lands on it. With a single member both
    // bounds are the same key.
    members.GetEnd();
    return members.GetPrev(last);
}

unistring DBCatalog::GetMemberName(const HBAbstractKey& key) const {
    unistring name;
    GetMemberPos(key).Get(KName, name);
    return name;
}

uint64_t DBCatalog::GetMemberFlags(const HBAbstractKey& key) const {
    return ReadNumber(GetMemberPos(key), KMemberFlags);
}

uint64_t DBCatalog::GetPrivateMemberFlags(const HBAbstractKey& key) const {
    return ReadNumber(GetMemberPos(key), KPrivateMemberFlags);
}

uint64_t DBCatalog::GetFolderState(const HBAbstractKey& key) const {
    // Flags of 0x23 give 0x03, as the mask keeps the low five bits.
    return GetMemberFlags(key) & DBCatalogMember::kFolderStateMask;
}

HBAbstractKey DBCatalog::GetLastMemberKey() const {
    HBAbstractKey last;
    ReadData().Get(KSerNum, last);
    // The larger of counter and base wins: with a counter of 5 and a base of 100 the next member
    // follows 100.
    return HBAbstractKey(std::max(last.IsRealSerialKey() ? last.GetSerialKeyValue() : 0, GetSerialBase()));
}

Error DBCatalog::GenerateMemberKey(const HBAbstractKey& key) {
    if (Error error = CheckWritable(GetAccessMode())) return error;
    CommitScope scope(*this);
    AdvanceCounter(ReadData(), key);
    DBChangeBatch batch;
    // The batch names no change. When the counter was already far enough there are no rows either,
    // and the stage is left alone.
    return scope.Commit(batch);
}

std::unique_ptr<DBMemberIterator> DBCatalog::MakeIterator(OrderingID ordering) {
    // A subclass that offers kType or kTitle must override this, as the base answers null for
    // them.
    if (ordering != OrderingID::kKey && ordering != OrderingID::kName && ordering != OrderingID::kCustom) return {};
    return std::make_unique<DBMemberIterator>(*this, ordering);
}

void DBCatalog::GetDefaultOrdering(OrderingID& ordering, bool& ascending) const {
    ordering = GetMemberDataSwapped<OrderingID>(KLastViewOrdering);
    if (ordering == OrderingID::kNone) ordering = OrderingID::kKey;
    ascending = true;
}

std::vector<HBAbstractKey> DBCatalog::GetCustomList() const {
    const std::vector<HBAbstractKey> members = GetMemberKeys();
    std::unordered_set<HBAbstractKey> unplaced(members.begin(), members.end());
    std::vector<HBAbstractKey> order;
    HBCharIStream stored(ReadData(), KCustomList);
    for (HBAbstractKey key; !stored.AtEnd() && (stored >> key).IsGood();) {
        // Erasing succeeds once for each existing member, which skips deleted members and repeated
        // keys. Members 1, 2, 3, 4 with 3, 9, 1, 3 stored give 3, 1, and the loop below adds 2, 4.
        if (unplaced.erase(key)) order.push_back(key);
    }
    for (const HBAbstractKey& key : members) {
        if (unplaced.contains(key)) order.push_back(key);
    }
    return order;
}

Error DBCatalog::SetCustomList(std::span<const HBAbstractKey> keys, size_t keepCount) {
    if (Error error = CheckWritable(GetAccessMode())) return error;
    // An open catalog had its rights settled by Open, so they are asked for only when it is
    // closed.
    if (!IsOpen() && GetAccessMode() != AccessMode::kUnchecked) {
        if (Error error = CheckChangeAccess(KNull)) return error;
    }
    CommitScope scope(*this);
    // Read inside the scope, so the order cannot change between reading and writing. From 3, 1, 2,
    // 4 with keepCount 2 and keys 4, 2 comes 3, 1, 4, 2. A key that is also among the kept ones is
    // stored twice, and GetCustomList goes by its first place.
    std::vector<HBAbstractKey> order = GetCustomList();
    order.resize(std::min(keepCount, order.size()));
    order.insert(order.end(), keys.begin(), keys.end());
    SwapOStream stored;
    for (const HBAbstractKey& key : order) stored << key;
    ReadData().Put(KCustomList, stored.GetBytes());
    DBChangeBatch batch;
    batch.changes.push_back({mKeyPath, KNull});
    return scope.Commit(batch);
}

void DBCatalog::GatherModCounts(HBPosition& position) const { position.Put(mKeyPath, GetModCount()); }

}  // namespace Zelto
