#pragma once

#include <span>

#include "datacore/store/HBPosition.h"

namespace Zelto {

class DBCatalog;
class DBCatalogMember;
class Task;
struct RecoverInfo;

/// A list that a catalog keeps about its members, in its own data. A catalog class derives from its orderings and
/// registers each in every constructor: `AddMemberOrdering(static_cast<M_DBNameList&>(*this));`
class DBMemberOrdering {
public:
    virtual ~DBMemberOrdering() = default;

    virtual HBAbstractKey GetOrderedListKey() const = 0;
    /// Called for each member that is created, changed or deleted, while it is still open and readable. The catalog
    /// shows the change already, and what is written to its data is part of the same commit. Tells whether it wrote.
    virtual bool Update(DBCatalogMember& member, bool deleted, RecoverInfo* info) = 0;
    /// Rebuilds the list from the catalog's members, which lie below `members`.
    virtual void MixInRecover(Task& task, HBPosition& members, RecoverInfo& info) = 0;

protected:
    DBMemberOrdering() = default;
    /// The copy belongs to no catalog until it is registered.
    DBMemberOrdering(const DBMemberOrdering&) {}

    DBCatalog& GetOrderedCatalog() const { return *mOrderedCatalog; }
    /// The node of the list.
    HBPosition GetOrderedListPos() const;
    /// For a list that keeps some of each member's values under its key: logs that the list is rebuilt, empties it
    /// and copies `properties` of each member below `members` into it, for as long as the task goes on.
    void RebuildIndexEntries(Task& task, HBPosition& members, RecoverInfo& info,
                             std::span<const HBAbstractKey> properties);

private:
    friend class DBCatalog;

    DBCatalog* mOrderedCatalog = nullptr;
};

}  // namespace Zelto
