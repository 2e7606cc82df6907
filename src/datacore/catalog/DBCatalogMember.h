#pragma once

#include "datacore/catalog/DBCatalog.h"
#include "datacore/file/DBLockMgr.h"

namespace Zelto {

class OverlayTree;

/// A handle to one member of a catalog. It may be made on any key: one that names nothing reads as empty.
///
/// Between Create or Open and Commit, what is written through the handle is seen by that handle alone, and Abort or its
/// destruction drops it. A commit writes only what changed, so several handles of one user may edit the same member.
/// The catalog must outlive the handle.
class DBCatalogMember : public DBCatalogCommon {
public:
    enum MemberFlags : uint64_t {
        kFolderStart = 0x1,
        kFolderEnd = 0x2,
        kCollapsed = 0x4,
        kHidden = 0x8,
        kSeparator = 0x10,
        kFolderMarker = kFolderStart | kFolderEnd,
        kFolderStateMask = 0x1F,
    };

    explicit DBCatalogMember(DBCatalog& catalog, const HBAbstractKey& key = KUnknown);
    /// A copy is closed, and does not see the original's pending changes.
    DBCatalogMember(const DBCatalogMember& other);
    DBCatalogMember& operator=(const DBCatalogMember& other);
    ~DBCatalogMember() override;
    /// A copy of the catalog's member class.
    std::unique_ptr<DBCatalogMember> MakeCopy() const { return mCatalog->MakeMember(mKey); }

    DBCatalog& GetCatalog() const { return *mCatalog; }
    const HBAbstractKey& GetKey() const { return mKey; }
    /// Points the handle at another member, aborting an edit and clearing the cached data. The same key does nothing.
    virtual void SetKey(const HBAbstractKey& key);
    /// The path of its node from the root of the file.
    HBAbstractKey GetKeyPath() const;
    /// True also for one that this handle has created and not committed yet.
    bool Exists() const;
    /// Whether a change notice is about this member or its whole catalog.
    bool IsTouched(const HBAbstractKey& catalogKey, const HBAbstractKey& memberKey) const;

    // Editing. Those that begin an edit fail with kNoPrivilege when the file or the member cannot be changed, and with
    // kLockConflict while another user is editing the member.

    bool IsOpen() const final { return mOpen; }
    /// Between Create and the first Commit.
    bool IsNew() const { return mNew; }
    /// Begins a new member, open and without a name, under `key` or else the catalog's next one. kUnknown when the key
    /// is taken.
    virtual Error Create(const HBAbstractKey& key = KNull);
    /// kDataMissing when there is no such member. Opening again does nothing.
    virtual Error Open(bool ignorePrivileges = false);
    /// Calls DoCommitProcessing, writes the changes and closes. Does nothing when the member is not open, and leaves it
    /// open when it fails. `isLast` tells subclasses that no commit of the catalog follows.
    virtual Error Commit(bool isLast = true, InteractiveErrorHandler* handler = nullptr);
    /// Makes the next commit of this edit write what changed without counting it as a modification of the member or of
    /// its catalog: for what is derived from the member and built when first read, so that reading changes nothing
    /// that a save would show.
    void CommitAsDerived() { mDerivedOnly = true; }
    /// Drops the pending changes and then the cached data. Does nothing when the member is not open.
    virtual void Abort();
    /// Calls DoDeleteProcessing and removes the member as a commit of its own, whether or not it is open. The handle is
    /// closed afterwards and keeps its cached data.
    virtual Error Delete(InteractiveErrorHandler* handler = nullptr);
    /// CreateCopy, and a name of its own. The copy is left open.
    virtual Error Duplicate(const DBCatalogMember& source);
    /// Create, with all that `source` shows; that member's UUID becomes the source UUID.
    Error CreateCopy(const DBCatalogMember& source, const HBAbstractKey& key = KNull);

    // Names

    virtual unistring GetName() const;
    /// Only while open. The name is stored unless ValidateName gives another error than kNameAwkwardInFormulas.
    virtual Error SetName(const unistring& name);
    /// BasicValidateName, and kNameExists when another member has the name, ignoring case, and may not share it.
    /// Folder markers and separators ("-", "--") always may. An override refuses at least what this refuses.
    virtual Error ValidateName(const unistring& name) const;
    /// kInvalidName for one that is blank or too long.
    Error BasicValidateName(const unistring& name) const;
    size_t GetMaxNameLen() const { return mCatalog->GetMaxNameLen(); }
    /// Makes a name from outside acceptable; `forFormulas` also replaces what a formula would read as an operator.
    static void CleanNameForConversion(unistring& name, bool forFormulas);

    // Flags. The private ones mean what the subclass says. They are set only while open.

    uint64_t GetMemberFlags() const;
    void SetMemberFlags(uint64_t flags);
    uint64_t GetPrivateMemberFlags() const;
    void SetPrivateMemberFlags(uint64_t flags);
    uint64_t GetFolderState() const { return GetMemberFlags() & kFolderStateMask; }
    /// The member that ends the folder which this one starts, else null.
    virtual std::unique_ptr<DBCatalogMember> GetFolderEnd() const;

    bool CallSerializeToXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer* transfer) override;

    /// Repairs the member, which is open, and tells whether it changed anything; the catalog then commits it. The base
    /// restores a lost UUID, and a lost name where the catalog needs one.
    virtual bool DoRecover(Task& task, RecoverInfo& info);
    /// Gives the member a name that says it was recovered.
    void RecoverName(RecoverInfo& info);

protected:
    /// The last chance to write. An error fails the commit.
    virtual Error DoCommitProcessing(InteractiveErrorHandler* handler);
    /// Called while the member can still be read. An error keeps it.
    virtual Error DoDeleteProcessing(InteractiveErrorHandler* handler);

    HBPosition GetNode() const final;
    bool HasNode() const final { return Exists(); }
    bool AcceptsData() const final { return mOpen; }

private:
    friend class DBCatalog;

    Error CheckMayChange(const HBAbstractKey& key, bool ignorePrivileges) const;
    Error CheckNameIsFree(const unistring& name) const;
    HBAbstractKey FindFreeKey() const;
    bool IsKeyFree(const HBAbstractKey& key) const;
    Error BeginEdit();
    void EndEdit();

    DBCatalog* mCatalog;
    HBAbstractKey mKey;
    std::shared_ptr<OverlayTree> mTree;
    DBLock mLock;
    bool mOpen = false;
    bool mNew = false;
    bool mRenamed = false;
    bool mDerivedOnly = false;
};

}  // namespace Zelto
