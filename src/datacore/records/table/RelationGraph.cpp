/*
 * Builds a graph of a file's table occurrences, with a hop in each direction for a relationship,
 * and answers questions about paths through it. The constructor reads the occurrences first, since
 * a hop is kept only where both its ends are among them. After that the occurrences stay as they
 * are, so pointers to entries and hops remain good; what still changes is the cache of paths,
 * which FindPath fills through Search under mMutex.
 */
#include "datacore/records/table/RelationGraph.h"

#include <algorithm>
#include <deque>

#include "datacore/file/DBFileUser.h"
#include "datacore/schema/DBRelation.h"
#include "datacore/schema/DBTableAlias.h"

namespace Zelto {
namespace {

RelationHop MakeHop(const DBRelation& relation, DBRelation::Side from) {
    const DBRelation::Side to = DBRelation::Opposite(from);
    RelationHop hop{
        relation.GetRelatedTable(from),   relation.GetRelatedTable(to),
        relation.GetJoinPredicates(from), relation.CreatesRecordsIn(to),
        relation.DeletesRecordsIn(to),    relation.GetSortRelated(to) ? relation.GetSortSpec(to) : DBSortSpec()};
    std::ranges::stable_partition(hop.predicates,
                                  [](const DBJoinPred& p) { return p.type == DBJoinPred::Type::kEqual; });
    return hop;
}

}  // namespace

RelationGraph::RelationGraph(const DBFileUser& file) {
    for (const HBAbstractKey& key : file.GetTableAliasCatalog().GetMemberKeys()) {
        const DBTableAlias::Definition definition = DBTableAlias(file, key).GetDefinition();
        mOccurrences[key] = {definition.baseTable, definition.dataSource == KLocalToFile, {}};
    }
    for (const HBAbstractKey& key : file.GetRelationCatalog().GetMemberKeys()) {
        const DBRelation relation(file, key);
        for (const DBRelation::Side side : {DBRelation::Side::kLeft, DBRelation::Side::kRight}) {
            RelationHop hop = MakeHop(relation, side);
            const auto from = mOccurrences.find(hop.from);
            // Search looks up the target of a hop with at(), which throws for a key that is not in
            // the map, so a hop to a missing occurrence must not get in.
            if (from != mOccurrences.end() && mOccurrences.contains(hop.to))
                from->second.hops.push_back(std::move(hop));
        }
    }
    for (const Entry& entry : mOccurrences) mByBaseTable[entry.second.baseTable].push_back(&entry);
}

const std::vector<const RelationGraph::Entry*>& RelationGraph::GetOccurrencesOf(const HBAbstractKey& baseTable) const {
    static const std::vector<const Entry*> kNone;
    const auto found = mByBaseTable.find(baseTable);
    return found == mByBaseTable.end() ? kNone : found->second;
}

bool RelationGraph::StandsFor(const HBAbstractKey& table, const HBAbstractKey& baseTable) const {
    const auto found = mOccurrences.find(table);
    // A key that names no occurrence is taken for that of a base table and compared directly.
    return found == mOccurrences.end() ? table == baseTable
                                       : found->second.isLocal && found->second.baseTable == baseTable;
}

const RelationPath& RelationGraph::FindPath(const HBAbstractKey& from, const HBAbstractKey& to) const {
    const std::scoped_lock guard(mMutex);
    // A new entry starts as an empty path, which is also the answer that stays cached when there
    // is no way. References into a std::map outlive later insertions, so the result can be used
    // after the lock is gone.
    const auto [entry, isNew] = mPaths.try_emplace({from, to});
    if (!isNew) return entry->second;
    if (mOccurrences.contains(from)) return entry->second = Search(from, to);
    for (const Entry* occurrence : GetOccurrencesOf(from)) {
        if (entry->second.empty() && occurrence->second.isLocal) entry->second = Search(occurrence->first, to);
    }
    return entry->second;
}

RelationPath RelationGraph::Search(const HBAbstractKey& from, const HBAbstractKey& to) const {
    std::map<HBAbstractKey, const RelationHop*> reachedBy{{from, nullptr}};
    for (std::deque<HBAbstractKey> queue{from}; !queue.empty() && !reachedBy.contains(to); queue.pop_front()) {
        for (const RelationHop& hop : mOccurrences.at(queue.front()).hops) {
            if (reachedBy.emplace(hop.to, &hop).second) queue.push_back(hop.to);
        }
    }
    RelationPath path;
    // Walks back from `to`: with hops A-B and B-C, the one to C goes in first, then the one to B
    // before it. If `to` was not reached, operator[] adds a null for it and the path stays empty.
    for (const RelationHop* hop = reachedBy[to]; hop; hop = reachedBy[hop->from]) path.insert(path.begin(), hop);
    return path;
}

}  // namespace Zelto
