#pragma once

#include <map>
#include <mutex>
#include <vector>

#include "datacore/schema/DBJoinPred.h"
#include "datacore/schema/DBSortSpec.h"

namespace Zelto {

class DBFileUser;

/// One relationship, followed from one of its occurrences to the other.
struct RelationHop {
    HBAbstractKey from;
    HBAbstractKey to;
    /// The left fields are those of `from`. Equalities come first.
    std::vector<DBJoinPred> predicates;
    bool createsRecords = false;
    bool deletesRecords = false;
    /// Empty when the related records are not sorted.
    DBSortSpec sort;
};

using RelationPath = std::vector<const RelationHop*>;

/// The occurrences and relationships of a file, as they were when it was made. Thread-safe.
class RelationGraph {
public:
    struct Occurrence {
        HBAbstractKey baseTable;
        bool isLocal = true;
        std::vector<RelationHop> hops;
    };

    using Entry = std::map<HBAbstractKey, Occurrence>::value_type;

    explicit RelationGraph(const DBFileUser& file);

    const std::map<HBAbstractKey, Occurrence>& GetOccurrences() const { return mOccurrences; }
    /// The occurrences of the base table `baseTable`, of this file's or of another's, in the order of their keys.
    const std::vector<const Entry*>& GetOccurrencesOf(const HBAbstractKey& baseTable) const;
    /// Whether `table` is the file's own base table `baseTable`, or an occurrence of it.
    bool StandsFor(const HBAbstractKey& table, const HBAbstractKey& baseTable) const;

    /// The shortest way; empty when there is none or both are the same. From a base table, that from the first of its
    /// occurrences that has one.
    const RelationPath& FindPath(const HBAbstractKey& from, const HBAbstractKey& to) const;

private:
    RelationPath Search(const HBAbstractKey& from, const HBAbstractKey& to) const;

    std::map<HBAbstractKey, Occurrence> mOccurrences;
    std::map<HBAbstractKey, std::vector<const Entry*>> mByBaseTable;
    mutable std::mutex mMutex;
    mutable std::map<std::pair<HBAbstractKey, HBAbstractKey>, RelationPath> mPaths;
};

}  // namespace Zelto
