#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "datacore/catalog/DBMemberIterator.h"
#include "datacore/catalog/M_DBCustomList.h"
#include "datacore/catalog/M_DBNameList.h"
#include "datacore/security/Privilege.h"
#include "engine/layout/DBByCustomOrderWithFolders.h"
#include "engine/layout/M_LayoutIndexList.h"

namespace Zelto {

class DBData;
class DBPrivileges;
class DBTableProxy;
class TFLayout;
struct LayoutDef;

/// The layouts of a file, and who may see and edit them. It answers from its index, without reading the layouts.
class TFLayoutCatalog : public DBCatalog, public M_LayoutIndexList, public M_DBNameList, public M_DBCustomList {
public:
    using GroupFilter = FolderGroupFilter<TFLayoutCatalog, TFLayout>;

    explicit TFLayoutCatalog(DBFileUser& file);
    TFLayoutCatalog(const TFLayoutCatalog& other);

    size_t GetMaxNameLen() const override;
    /// Fails with kLayoutLocked while another user has it open.
    Error Open(bool ignorePrivileges = false) override;
    void ClearCachedData() override;
    std::unique_ptr<DBCatalogMember> MakeMember(const HBAbstractKey& key) override;
    void GetDefaultOrdering(OrderingID& ordering, bool& ascending) const override;
    /// Null unless the ordering is by key or the user's.
    std::unique_ptr<DBMemberTypedIterator<TFLayout>> MakeLayoutIterator(OrderingID ordering);
    std::unique_ptr<DBMemberIterator> MakeIterator(OrderingID ordering) override;

    /// Empty for a layout that is missing or that the account may not see.
    unistring GetMemberName(const HBAbstractKey& key) const override;
    bool GetMemberName(const HBAbstractKey& key, DBData& name) const;
    /// Only its two keys are sure to be the layout's.
    LayoutDef GetLayoutDef(const HBAbstractKey& key) const;
    /// KUnknown for a layout that is missing.
    HBAbstractKey GetMemberTableAliasKey(const HBAbstractKey& key) const;
    HBAbstractKey GetMemberMenuSetKey(const HBAbstractKey& key) const;
    /// 0 for a layout that the account may not see.
    uint32_t GetMemberScriptTriggerCount(const HBAbstractKey& key);
    bool IsLayoutFolder(const HBAbstractKey& key) const;
    /// Left out of the layout menu, by its flag or by the account's rights.
    bool IsLayoutHidden(const HBAbstractKey& key) const;

    // Layouts are numbered from 1 in the user's order, without the folders, and with `table` only those of that table.
    // The ones that the account may not see count only with `includeHidden` and no table.

    /// 0 for a layout that does not count.
    uint16_t GetLayoutIndex(const HBAbstractKey& key, bool includeHidden, const DBTableProxy* table = nullptr) const;
    /// When there are fewer, the answer is false and `key` is the last of them, or KUnknown.
    bool GetLayoutKey(uint16_t number, HBAbstractKey& key, bool includeHidden,
                      const DBTableProxy* table = nullptr) const;
    /// The oldest layout of a table occurrence.
    bool GetFirstLayout(const HBAbstractKey& tableAlias, HBAbstractKey& key) const;
    /// Names the first layout in the user's order that has the theme.
    bool IsThemeInUse(const HBAbstractKey& theme, unistring& layoutName) const;

    // The rights of the current account

    DBAccessLevel GetLayoutAccess(const HBAbstractKey& key) const;
    /// To the records that the layout shows.
    DBAccessLevel GetLayoutDataAccess(const HBAbstractKey& key) const;
    bool AnyLayoutEditable() const;
    bool HasAccessControl() const override { return true; }
    bool HasAccessToMember(const HBAbstractKey& key) const override;
    Error CheckChangeAccess(const HBAbstractKey& memberKey) const override;

    // What a privilege set says about layouts

    static void GetPrivileges(const DBPrivileges& privileges, const HBAbstractKey& key, DBAccessLevel& layout,
                              DBAccessLevel& records);
    static Error SetPrivileges(DBPrivileges& privileges, const HBAbstractKey& key, DBAccessLevel layout,
                               DBAccessLevel records);
    static Error ResetPrivileges(DBPrivileges& privileges, const HBAbstractKey& key);
    static void GetDefaultPrivileges(const DBPrivileges& privileges, DBAccessLevel& layout, DBAccessLevel& records);
    static Error SetDefaultPrivileges(DBPrivileges& privileges, DBAccessLevel layout, DBAccessLevel records);
    static Error ResetAllPrivileges(DBPrivileges& privileges);
    static bool AllPrivilegesDefaulted(const DBPrivileges& privileges);

protected:
    Error DoCommitProcessing(InteractiveErrorHandler* handler) override;
    void DoPostMemberRecover(Task& task, RecoverInfo& info) override;

private:
    void AddOrderings();
    bool IsNumbered(const HBAbstractKey& key, bool includeHidden, const DBTableProxy* table) const;

    mutable std::optional<bool> mAnyLayoutEditable;
};

}  // namespace Zelto
