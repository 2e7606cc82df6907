#pragma once

#include <memory>
#include <optional>

#include "basekit/core/Error.h"
#include "datacore/records/sets/SortedRows.h"
#include "datacore/records/table/RelationGraph.h"

namespace Zelto {

class DBRecordCursor;
class DBTableProxy;

/// The records at the end of a path.
struct RelatedRecords {
    DBRidList ids;
    /// Set when they are not in the order of their ids; `sort` is then empty unless the last relationship sorts them.
    std::optional<SortedRows> order;
    DBSortSpec sort;

    DBRecordId GetFirst() const { return order && !order->ids.empty() ? order->ids.front() : ids.GetFirst(); }
    std::vector<DBRecordId> ToVector() const { return order ? order->ids : ids.ToVector(); }
};

/// Follows relationships, pending changes included. An empty match field relates nothing; each line of a text and each
/// repetition is a value of its own. Match fields are read whatever the account's rights.
class RecordJoin {
public:
    enum class Order { kOfIds, kOfRelationship };

    /// From the record of `parent`, taken as one of the occurrence `from`. What is found is what that cursor may view.
    /// Fails with kRelationshipMissing, with kRecordAccessDenied when that cursor may not view its own record, or with
    /// the status of a table on the way.
    static Error Follow(const DBRecordCursor& parent, const HBAbstractKey& from, const HBAbstractKey& to, Order order,
                        RelatedRecords& related);
    static Error Follow(const DBRecordCursor& parent, const RelationPath& path, Order order, RelatedRecords& related);
    /// One step, from one record or from any of several, whatever the rights.
    static Error Follow(const DBRecordCursor& parent, const RelationHop& hop, DBRidList& related);
    static Error FollowAll(const DBFileUser& file, const RelationHop& hop, const DBRidList& parents,
                           DBRidList& related);

    /// Leaves those of `records`, at the start of the path, that are related to one of `targets` at its end.
    static Error KeepRelatedTo(const DBFileUser& file, const RelationPath& path, const DBRidList& targets,
                               DBRidList& records);

    /// A relationship of some open file that deletes records along with those of a table.
    struct Cascade {
        std::shared_ptr<DBFileUser> file;
        std::shared_ptr<const RelationGraph> graph;
        const RelationHop* hop;
    };
    static std::vector<Cascade> GetCascades(const DBTableProxy& table);
};

}  // namespace Zelto
