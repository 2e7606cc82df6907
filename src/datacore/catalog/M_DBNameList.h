#pragma once

#include "datacore/catalog/DBMemberOrdering.h"

#include <string>
#include <vector>

namespace Zelto {

/// Finds a catalog's committed members by name, ignoring case. Folder markers are not found. In a catalog with the
/// option kNamesAsSignIn, names that differ only in their Unicode normalization form are the same name too.
class M_DBNameList : public DBMemberOrdering {
public:
    /// Of several members, the first that is written the same way, else the first. `key` is KUnknown when there is
    /// none.
    bool GetKeyByName(const unistring& name, HBAbstractKey& key) const;
    HBAbstractKey GetKeyByName(const unistring& name) const;
    /// Whether a member other than `except` has the name.
    bool IsNameInUse(const unistring& name, const HBAbstractKey& except = KNull) const;
    /// The first member other than `except` that has the name, or KUnknown.
    HBAbstractKey GetKeyHoldingName(const unistring& name, const HBAbstractKey& except) const;
    /// Whether the list gives a name, as sign-in compares it, to a member whose own name is another. The two are
    /// written together, so that is damage. Only for a catalog of sign-in names, and only where a name that can be
    /// written one way alone is listed.
    bool HasStrayEntry(const unistring& name) const;
    /// The name as sign-in compares it: two names give the same exactly when they differ only in case or in how their
    /// letters are composed.
    static std::string SignInForm(const unistring& name);

    HBAbstractKey GetOrderedListKey() const override { return KNameList; }
    bool Update(DBCatalogMember& member, bool deleted, RecoverInfo* info) override;
    void MixInRecover(Task& task, HBPosition& members, RecoverInfo& info) override;

private:
    std::vector<HBAbstractKey> FindAll(const unistring& name) const;
    std::vector<HBAbstractKey> FindAllAsSignIn(const unistring& name) const;
};

using DBNameList = M_DBNameList;

}  // namespace Zelto
