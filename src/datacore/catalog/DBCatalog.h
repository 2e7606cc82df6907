#pragma once

#include "datacore/catalog/DBCatalogCommon.h"

#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace Zelto {

class DBCatalogMember;
class DBMemberFilter;
class DBMemberIterator;
class DBMemberOrdering;
class DBSchema;
class DBStage;
class M_DBNameList;
struct DBChangeBatch;

/// The members of one kind in a file, and data of its own. Cheap to make and to copy; any number of objects may stand
/// for one stored catalog.
///
/// A catalog of a file user: each member commits to the file by itself, whether or not the catalog is open. Only the
/// catalog's own data wait for Commit while it is open, and are written at once while it is not.
/// A catalog of a DBSchema: all of that is staged in the schema instead, and Abort also drops the members that were
/// committed since Open.
class DBCatalog : public DBCatalogCommon {
public:
    using DBMemberIterator = Zelto::DBMemberIterator;
    using DBMemberFilter = Zelto::DBMemberFilter;

    enum Options : uint32_t {
        kPlain = 0,
        kNameOptional = 0x2,    ///< Recovery leaves a member without a name as it is.
        kDuplicateNames = 0x8,  ///< Members may share a name.
        kLongNames = 0x10,      ///< Names are identifiers or paths of up to 4096 characters.
        /// Names are the same whatever their case and however their letters are composed, as sign-in compares the
        /// names of accounts.
        kNamesAsSignIn = 0x20,
    };
    enum class OrderingID : uint8_t { kNone = 0, kKey = 1, kName = 2, kType = 3, kCustom = 4, kTitle = 5 };

    DBCatalog(DBFileUser& file, const HBAbstractKey& keyPath, uint32_t options = kPlain);
    /// The schema must outlive the catalog.
    DBCatalog(DBSchema& schema, const HBAbstractKey& keyPath, uint32_t options = kPlain);
    /// The copy has no orderings until its constructor adds them. It is closed, unless it is a schema's.
    DBCatalog(const DBCatalog& other);
    DBCatalog& operator=(const DBCatalog&) = delete;
    /// Drops the pending data of a catalog that is not a schema's.
    ~DBCatalog() override;

    /// Null for a catalog of a file user.
    DBSchema* GetSchema() const { return mSchema; }
    /// False when the schema's commit saves it.
    bool CanOpenAlone() const { return !mSchema; }
    const HBAbstractKey& GetCatalogKeyPath() const { return mKeyPath; }
    /// For logs.
    virtual unistring GetCatalogName() const;
    bool HasOption(Options option) const { return (mOptions & option) != 0; }
    virtual size_t GetMaxNameLen() const;
    HBAbstractKey GetItemPosKey() const final { return KItems; }
    HBAbstractKey GetDataPosKey() const final { return KIndex; }
    /// Whether a change notice is about this catalog.
    bool IsTouched(const HBAbstractKey& catalogKey) const { return catalogKey == mKeyPath; }

    // Editing

    /// False until the first Open and Commit.
    bool Exists() const;
    bool IsOpen() const final;
    /// Takes the catalog's lock: kLockConflict while another user has it, kNoPrivilege when it cannot be changed.
    /// Opening again does nothing, and one Commit or Abort closes.
    virtual Error Open(bool ignorePrivileges = false);
    /// The part of Open that a subclass guards with its rights.
    virtual Error OpenIndex();
    /// Does nothing when the catalog is not open, and leaves it open when it fails. `isLast` tells subclasses that no
    /// enclosing commit follows.
    virtual Error Commit(bool isLast = true, InteractiveErrorHandler* handler = nullptr);
    virtual void Abort();
    /// Checks the catalog before a commit.
    virtual Error Validate(InteractiveErrorHandler* handler);
    /// Opens a catalog that lacks its default contents and writes them. True asks the caller to commit.
    virtual bool WriteDefaults();
    /// Gives the catalog and its members UUIDs, as GenerateUUID does, adds those that changed to `count` and stores the
    /// result; a catalog that is not a schema's is closed. False when that fails or is cancelled.
    bool GenerateUUIDs(Task* task, uint64_t& count, bool regenerate);

    // Members, by key

    /// A handle for any key, of the subclass's member class.
    virtual std::unique_ptr<DBCatalogMember> MakeMember(const HBAbstractKey& key);
    bool MemberExists(const HBAbstractKey& key) const;
    /// Walks every member; HasMembers asks only whether there is one.
    size_t GetMemberCount(bool accessibleOnly = false) const;
    /// As GetMemberCount(false), asking the task to go on at each member; when it says stop, what was counted by then.
    size_t CountMembers(Task& task) const;
    bool HasMembers() const;
    /// The keys of the first and the last member; false when there is none.
    bool GetMemberKeyBounds(HBAbstractKey& first, HBAbstractKey& last) const;
    /// In key order.
    std::vector<HBAbstractKey> GetMemberKeys() const;
    /// Gives each member's key, in key order, as the walk reaches it: what is read of the member there comes from what
    /// the walk has just read, where after a walk of many thousands it would have to be read again. The walk ends
    /// where `visit` answers false; so does the answer.
    bool ForEachMemberKey(const std::function<bool(const HBAbstractKey&)>& visit) const;
    virtual unistring GetMemberName(const HBAbstractKey& key) const;
    uint64_t GetMemberFlags(const HBAbstractKey& key) const;
    uint64_t GetPrivateMemberFlags(const HBAbstractKey& key) const;
    /// The low five member flags.
    uint64_t GetFolderState(const HBAbstractKey& key) const;
    /// A member's committed node, for reading without a handle.
    HBPosition GetMemberPos(const HBAbstractKey& key) const;

    /// New members count up from here.
    virtual uint64_t GetSerialBase() const { return 0; }
    /// The key that the next new one follows; KBegin when that is the first of all.
    HBAbstractKey GetLastMemberKey() const;
    /// Makes new keys follow `key`, unless they do already.
    Error GenerateMemberKey(const HBAbstractKey& key);

    // Rights

    virtual bool HasAccessControl() const { return false; }
    virtual bool HasAccessToMember(const HBAbstractKey&) const { return true; }
    /// Asked before a member is opened or deleted, with KUnknown before one is created, and with KNull before the
    /// catalog is opened. Not asked when privileges are ignored.
    virtual Error CheckChangeAccess(const HBAbstractKey& memberKey) const;

    // Orders

    /// Null for an ordering that the catalog lacks. The base knows kKey, kName and kCustom.
    virtual std::unique_ptr<DBMemberIterator> MakeIterator(OrderingID ordering);
    virtual void GetDefaultOrdering(OrderingID& ordering, bool& ascending) const;
    /// Null when the catalog has none.
    const M_DBNameList* GetNameList() const { return mNameList; }
    /// Every member in the user's order. Those that were never placed come last, in key order.
    std::vector<HBAbstractKey> GetCustomList() const;
    /// Makes the user's order the first `keepCount` members of the present one, then `keys`, which need not exist yet.
    /// It needs no Open and no Commit.
    Error SetCustomList(std::span<const HBAbstractKey> keys, size_t keepCount = 0);

    /// Notes the catalog's modification count under its key path.
    void GatherModCounts(HBPosition& position) const;
    /// Opens each member and has it recover, rebuilds the orderings, calls DoPostMemberRecover and commits.
    virtual Error Recover(Task& task, RecoverInfo& info);

protected:
    /// Every constructor of a subclass registers its orderings, which are usually its own base classes.
    void AddMemberOrdering(DBMemberOrdering& ordering);
    /// Called by Commit before anything is written; by default Validate.
    virtual Error DoCommitProcessing(InteractiveErrorHandler* handler);
    virtual void DoPostMemberRecover(Task& task, RecoverInfo& info);
    /// Deletes folder ends that close nothing, and ends folders that are left open.
    void RecoverBalancedFolders(Task& task, RecoverInfo& info);

    HBPosition GetNode() const final;
    bool HasNode() const final { return true; }
    bool AcceptsData() const final { return true; }

private:
    friend class DBCatalogMember;
    friend class DBSchema;
    class CommitScope;

    Error CheckWritable(AccessMode mode) const;
    /// Where members are committed to.
    DBStage& GetMemberStage() const;
    Error WriteMember(DBCatalogMember& member, DBChangeBatch& batch);
    void RecoverMember(const HBAbstractKey& key, Task& task, RecoverInfo& info);

    HBAbstractKey mKeyPath;
    uint32_t mOptions;
    DBSchema* mSchema = nullptr;
    std::shared_ptr<DBStage> mStage;
    std::vector<DBMemberOrdering*> mOrderings;
    M_DBNameList* mNameList = nullptr;
};

}  // namespace Zelto
