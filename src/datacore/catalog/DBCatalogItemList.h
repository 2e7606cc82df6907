#pragma once

#include "basekit/core/RefCountedObj.h"
#include "datacore/catalog/DBCatalogCommon.h"

#include <optional>

namespace Zelto {

class DBCalc;
class DBCalcFormula;
class DBCatalog;
class DBCatalogMember;
class Text;
enum class DBDataType : uint8_t;

/// Keeps data for the items of a member or a catalog (steps, menu items, layout objects, notes), each under a data key.
/// Writes are part of the owner's edit while it is open, and are made at once while it is not. The owner must outlive
/// the list; a list that is a field of its owner calls SetEmbedded.
class DBCatalogItemList : public RefCountedObj {
public:
    explicit DBCatalogItemList(DBCatalogCommon& owner) : mOwner(&owner) {}
    ~DBCatalogItemList() override = default;

    DBCatalogCommon& GetOwner() const { return *mOwner; }
    /// Null when the owner is a catalog.
    DBCatalogMember* GetMember() const;
    DBFileUser& GetFileUser() const { return mOwner->GetFileUser(); }
    const Locale& GetLocale() const { return mOwner->GetLocale(); }
    /// While this is off, the owner keeps the loaded items when it clears its cached data.
    bool GetAllowNotifications() const { return mAllowNotifications; }
    void SetAllowNotifications(bool allow) { mAllowNotifications = allow; }

    /// The node below which the list lives: by default the owner's data. False when that does not exist.
    virtual bool GrabOwnerPos(HBPosition& position) const;
    /// The node whose children are KSerNum and the data keys. Null when the owner does not exist.
    HBPosition GetDataPos() const;
    /// While one lives, GetDataPos gives the node that it found first, rather than finding the owner's node again: for
    /// a stretch of work on many items in which the owner is neither opened, committed, aborted nor deleted.
    class DataPosScope {
    public:
        explicit DataPosScope(const DBCatalogItemList& list) : mList(list) { ++list.mScoped.scopes; }
        DataPosScope(const DataPosScope&) = delete;
        DataPosScope& operator=(const DataPosScope&) = delete;
        ~DataPosScope() {
            if (--mList.mScoped.scopes == 0) mList.mScoped.node.reset();
        }

    private:
        const DBCatalogItemList& mList;
    };
    /// Gives a KNull key a serial key that is new in the list, and leaves any other alone.
    void MakeDataKey(HBAbstractKey& key);
    /// Removes all that an item has.
    void DeleteExtendedData(const HBAbstractKey& key);

    // Identity, as in DBCatalogCommon. The setters do nothing for KNull and KUnknown.

    bool HasUUID(const HBAbstractKey& key, bool own = true) const { return !GetUUID(key, own).IsNull(); }
    UUniqueID GetUUID(const HBAbstractKey& key, bool own = true) const;
    void SetUUID(const HBAbstractKey& key, const UUniqueID& uuid, bool own = true);
    bool SetUUID(const HBAbstractKey& key, const unistring& hex, bool own = true);
    bool IsSameUUID(const HBAbstractKey& key, const UUniqueID& uuid, bool own = true) const;
    bool GenerateUUID(const HBAbstractKey& key, bool regenerate);
    unistring GetOwnerID(const HBAbstractKey& key) const;
    void SetOwnerID(const HBAbstractKey& key, const unistring& owner);
    bool HasTag(const HBAbstractKey& key, const unistring& tag) const;
    void AddTag(const HBAbstractKey& key, const unistring& tag);
    void RemoveTag(const HBAbstractKey& key, const unistring& tag);
    unistring GetTagListString(const HBAbstractKey& key) const;
    void SetTagListString(const HBAbstractKey& key, const unistring& tags);

    // Formulas lie at `key` + HBInt16Key(index) + KFormula; `key` may be a path.

    Error SetCalculation(const HBAbstractKey& key, const HBAbstractKey& tableContext, const Text& formula,
                         DBDataType resultType, int16_t index, uint32_t options = 0);
    Error GetCalculationText(const HBAbstractKey& key, HBAbstractKey& tableContext, Text& formula, int16_t index) const;
    /// Null when there is none.
    RefCountedObjPtr<DBCalcFormula> GetCalculation(const HBAbstractKey& key, int16_t index) const;
    RefCountedObjPtr<const DBCalc> GetCalculationTree(const HBAbstractKey& key, int16_t index) const;

private:
    /// Null for KNull and KUnknown.
    HBPosition GetItemPos(const HBAbstractKey& key) const;

    DBCatalogCommon* mOwner;
    bool mAllowNotifications = true;
    /// Within a DataPosScope, the node that GetDataPos found. A copy of the list starts outside any scope.
    struct ScopedDataPos {
        ScopedDataPos() = default;
        ScopedDataPos(const ScopedDataPos&) {}
        ScopedDataPos& operator=(const ScopedDataPos&) { return *this; }

        int scopes = 0;
        std::optional<HBPosition> node;
    };
    mutable ScopedDataPos mScoped;
};

}  // namespace Zelto
