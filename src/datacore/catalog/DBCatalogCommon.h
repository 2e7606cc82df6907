#pragma once

#include "basekit/crypto/UUniqueID.h"
#include "datacore/store/DBError.h"
#include "datacore/store/HBPosition.h"

namespace Zelto {

class DBFileUser;
class IObjectTransfer;
class InteractiveErrorHandler;
class Locale;
class Task;
class TF_XML_Result;
class TF_XML_Results;
struct RecoverInfo;

/// Who made the last change, and when.
struct DBModInfo {
    unistring userName;
    unistring accountName;
    unistring timestamp;  ///< "2024-01-31T17:05:00", in local time.
};

/// What catalogs and their members share: a node in the file's tree, data by key, and an identity. Reading needs no
/// Open, and is safe from several threads. Positions keep themselves valid, so nothing is released after use.
class DBCatalogCommon {
public:
    enum class AccessMode : uint8_t {
        kNormal = 0,
        kUnchecked = 1,   ///< No rights are checked; on a read-only file, commits go into memory.
        kInspecting = 2,  ///< Nothing can be opened for change.
    };

    virtual ~DBCatalogCommon() = default;

    /// It must outlive this object.
    DBFileUser& GetFileUser() const { return *mFileUser; }
    const Locale& GetLocale() const;

    virtual bool IsOpen() const = 0;
    /// The changed mark makes a commit count as a modification even when nothing was written.
    bool IsChanged() const { return mChanged; }
    void SetChanged(bool changed = true) { mChanged = changed; }
    AccessMode GetAccessMode() const { return mAccessMode; }
    void SetAccessMode(AccessMode mode) { mAccessMode = mode; }
    /// Drops whatever a subclass has read and kept.
    virtual void ClearCachedData() {}

    // Positions. They show the pending changes, and follow the object through Open, Commit and Abort.

    /// Where the members and where the data lie below the node; for a member, both are the node itself.
    virtual HBAbstractKey GetItemPosKey() const { return KNull; }
    virtual HBAbstractKey GetDataPosKey() const { return KNull; }
    /// Anchors `position` at `key` below the node. False for a member that does not exist.
    bool SetupNodePos(HBPosition& position, const HBAbstractKey& key = KNull) const;
    /// Anchors `position` at `key` within the data. When that is missing the answer is false, unless `create` is set
    /// and this is a catalog or an open member.
    bool GetDataPos(HBPosition& position, const HBAbstractKey& key, bool create = true) const;
    /// The root of the data; null for a member that does not exist.
    HBPosition GetDataPos() const;

    // Data by key. A getter answers false, and empties its target, when nothing is stored. The setters of a member
    // that is not open store nothing and answer kNoPrivilege.

    bool HasMemberData(const HBAbstractKey& key) const;
    bool GetMemberData(const HBAbstractKey& key, unistring& text) const;
    bool GetMemberData(const HBAbstractKey& key, ByteBuffer& bytes) const;
    /// Leaves `value` alone when nothing is stored.
    bool GetMemberData(const HBAbstractKey& key, HBAbstractKey& value) const;
    unistring GetMemberText(const HBAbstractKey& key) const;
    /// 0 when nothing is stored.
    template <StorableNumber T>
    T GetMemberDataSwapped(const HBAbstractKey& key) const {
        T value{};
        ReadData().GetSwapped(key, value);
        return value;
    }
    Error SetMemberData(const HBAbstractKey& key, const unistring& text);
    Error SetMemberData(const HBAbstractKey& key, BlobProxy bytes);
    Error SetMemberData(const HBAbstractKey& key, const HBAbstractKey& value);
    /// Big-endian in the size of its type; 0 deletes the entry.
    template <StorableNumber T>
    Error SetMemberDataSwapped(const HBAbstractKey& key, T value) {
        return SetNumber(key, static_cast<uint64_t>(value), sizeof(T));
    }
    /// Removes the entry with all below it.
    Error DeleteMemberData(const HBAbstractKey& key);

    // Identity. `own` tells the object's own UUID from that of what it was copied from. These setters also write to a
    // member that is not open.

    bool HasUUID(bool own = true) const { return !GetUUID(own).IsNull(); }
    UUniqueID GetUUID(bool own = true) const;
    void SetUUID(const UUniqueID& uuid, bool own = true);
    /// False for a text that is no UUID.
    bool SetUUID(const unistring& hex, bool own = true);
    bool IsSameUUID(const UUniqueID& uuid, bool own = true) const { return !uuid.IsNull() && GetUUID(own) == uuid; }
    /// Makes an own UUID when there is none, or always with `regenerate`. Tells whether anything changed.
    virtual bool GenerateUUID(bool regenerate);
    unistring GetOwnerID() const;
    void SetOwnerID(const unistring& owner);
    bool HasTag(const unistring& tag) const;
    virtual void AddTag(const unistring& tag);
    virtual void RemoveTag(const unistring& tag);
    unistring GetTagListString() const;
    void SetTagListString(const unistring& tags);

    /// The number of commits that changed it, as a serial key. A catalog counts those of its members too.
    HBAbstractKey GetModCount() const;
    DBModInfo GetModInfo() const;
    /// Gives the object the count of its changes and the stamp of its last one as a document that it was saved in gives
    /// them, as a file made from a save keeps them, so that a save of the file gives them again. Writes to an object
    /// that is not open too, as the identity setters do.
    void KeepModification(uint64_t count, const DBModInfo& info);

    /// False without a transfer object; otherwise its answer. A member names itself to it before it is written.
    virtual bool CallSerializeToXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer* transfer);
    virtual bool CallDeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer* transfer);

protected:
    explicit DBCatalogCommon(DBFileUser& file) : mFileUser(&file) {}
    DBCatalogCommon(const DBCatalogCommon& other) : mFileUser(other.mFileUser), mAccessMode(other.mAccessMode) {}
    DBCatalogCommon& operator=(const DBCatalogCommon&) = default;

    /// The object's node, whether or not it exists.
    virtual HBPosition GetNode() const = 0;
    virtual bool HasNode() const = 0;
    virtual bool AcceptsData() const = 0;
    /// The data, whether or not the node exists.
    HBPosition ReadData() const { return GetNode().At(GetDataPosKey()); }
    /// Notes a modification in `data`, counting on from `committed`.
    void StampModification(HBPosition data, const HBPosition& committed) const;

private:
    HBPosition WriteData();
    Error SetNumber(const HBAbstractKey& key, uint64_t value, size_t size);

    DBFileUser* mFileUser;
    AccessMode mAccessMode = AccessMode::kNormal;
    bool mChanged = false;
};

}  // namespace Zelto
