#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "datacore/catalog/DBMemberIterator.h"
#include "datacore/catalog/M_DBCustomList.h"
#include "datacore/catalog/M_DBNameList.h"
#include "datacore/security/Privilege.h"
#include "engine/layout/DBByCustomOrderWithFolders.h"
#include "engine/script/M_ScriptIndexList.h"

namespace Zelto {

class DBData;
class DBPrivileges;
class TFScript;

/// The scripts of a file, and who may run and edit them.
class TFScriptCatalog : public DBCatalog, public M_ScriptIndexList, public M_DBNameList, public M_DBCustomList {
public:
    using GroupFilter = FolderGroupFilter<TFScriptCatalog, TFScript>;

    explicit TFScriptCatalog(DBFileUser& file);
    TFScriptCatalog(const TFScriptCatalog& other);

    size_t GetMaxNameLen() const override;
    /// Fails with kScriptListLocked while another user has it open.
    Error Open(bool ignorePrivileges = false) override;
    void ClearCachedData() override;
    std::unique_ptr<DBCatalogMember> MakeMember(const HBAbstractKey& key) override;
    void GetDefaultOrdering(OrderingID& ordering, bool& ascending) const override;
    /// Null unless the ordering is by key, by name or the user's.
    std::unique_ptr<DBMemberTypedIterator<TFScript>> MakeScriptIterator(OrderingID ordering);

    /// A placeholder for a script that is missing or that the account may not use.
    unistring GetMemberName(const HBAbstractKey& key) const override;
    /// False, with `name` cleared, in place of the placeholder.
    bool GetMemberName(const HBAbstractKey& key, DBData& name) const;
    bool IsScriptFolder(const HBAbstractKey& key) const;
    /// Left out of the scripts menu, by its flag or by the account's rights.
    bool IsScriptHidden(const HBAbstractKey& key) const;

    /// The script's place in the user's order, from 1; 0 when it is not there. Hidden scripts count only if `fast`.
    int GetScriptIndex(const HBAbstractKey& key, bool fast);
    /// The script with that number among those that pass. When there are fewer, the answer is false and `key` is the
    /// last of them, or KNull.
    bool GetScriptKey(int number, HBAbstractKey& key, DBTypeFilter::FilterType type, bool includeHidden,
                      bool includeSeparators);

    // The rights of the current account

    /// Only an account with full access can edit a script that runs with it.
    DBAccessLevel GetScriptAccess(const HBAbstractKey& key) const;
    bool AnyScriptEditable() const;
    bool HasAccessControl() const override { return true; }
    bool HasAccessToMember(const HBAbstractKey& key) const override;
    Error CheckChangeAccess(const HBAbstractKey& memberKey) const override;

    // What a privilege set says about scripts

    static DBAccessLevel GetPrivileges(const DBPrivileges& privileges, const HBAbstractKey& key);
    static Error SetPrivileges(DBPrivileges& privileges, const HBAbstractKey& key, DBAccessLevel level);
    static Error ResetPrivileges(DBPrivileges& privileges, const HBAbstractKey& key);
    static DBAccessLevel GetDefaultPrivileges(const DBPrivileges& privileges);
    static Error SetDefaultPrivileges(DBPrivileges& privileges, DBAccessLevel level);
    static Error ResetAllPrivileges(DBPrivileges& privileges);
    static bool AllPrivilegesDefaulted(const DBPrivileges& privileges);

    /// Whether the stored check value matches neither the scripts nor the index list, or vouches for the index list
    /// alone while a script's mark to run with full access is missing from its entry there.
    bool HasBeenTampered() const;
    /// Also clears each mark to run with full access that the check value does not vouch for, and logs it.
    Error Recover(Task& task, RecoverInfo& info) override;
    /// During a recovery: whether the script's mark to run with full access is one that the check value did not vouch
    /// for when the recovery began.
    bool IsMarkUnvouched(const HBAbstractKey& key) const;

    // Passes over every step

    /// Commits script by script, and stops at the first error.
    Error StripAllCalculationText();
    /// The first script that names the field (see ScriptStep::FindFieldReference), else KUnknown.
    HBAbstractKey FindFieldReference(std::span<const HBAbstractKey> tables, const HBAbstractKey& field, Task& task);

protected:
    Error DoCommitProcessing(InteractiveErrorHandler* handler) override;
    void DoPostMemberRecover(Task& task, RecoverInfo& info) override;

private:
    void AddOrderings();
    /// Empty for a script that is missing or that the account may not use.
    unistring GetVisibleName(const HBAbstractKey& key) const;

    mutable std::optional<bool> mAnyScriptEditable;
    /// In key order.
    std::vector<HBAbstractKey> mUnvouchedMarks;
};

}  // namespace Zelto
