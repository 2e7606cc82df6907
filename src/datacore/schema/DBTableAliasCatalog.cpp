#include "datacore/schema/DBTableAliasCatalog.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <unordered_map>

#include "datacore/catalog/DBStage.h"
#include "datacore/file/DBFile.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/schema/DBRelation.h"
#include "datacore/schema/DBTableAlias.h"
#include "datacore/schema/sources/DBFileRefCatalog.h"

namespace Zelto {
namespace {

/// The steps that lead away from each occurrence.
using Graph = std::unordered_map<HBAbstractKey, std::vector<DBRelationStep>>;

struct GraphCache {
    std::mutex mutex;
    uint64_t version = 0;
    std::shared_ptr<const Graph> graph;
};

std::shared_ptr<const Graph> ReadGraph(const DBTableAliasCatalog& occurrences) {
    auto graph = std::make_shared<Graph>();
    DBRelationCatalog& relations = occurrences.GetRelationCatalog();
    for (const HBAbstractKey& key : relations.GetMemberKeys()) {
        const DBRelation relation(relations, key);
        const HBAbstractKey left = relation.GetLeftTable();
        const HBAbstractKey right = relation.GetRightTable();
        if (left == right || !occurrences.MemberExists(left) || !occurrences.MemberExists(right)) continue;
        (*graph)[left].push_back({key, left, right, true});
        (*graph)[right].push_back({key, right, left, false});
    }
    return graph;
}

std::shared_ptr<const Graph> GetGraph(const DBTableAliasCatalog& occurrences) {
    const DBFile* file = occurrences.GetFileUser().GetFile();
    if (occurrences.GetSchema() || !file) return ReadGraph(occurrences);

    const uint64_t version = file->GetVersion(KRelations) + file->GetVersion(KTableAliasDefs);
    auto& cache = occurrences.GetFileUser().GetPart<GraphCache>();
    if (const std::scoped_lock lock(cache.mutex); cache.graph && cache.version == version) return cache.graph;
    auto graph = ReadGraph(occurrences);
    const std::scoped_lock lock(cache.mutex);
    cache.version = version;
    return cache.graph = std::move(graph);
}

}  // namespace

HBAbstractKey DBTableAliasCatalog::GetBaseTableKey(const HBAbstractKey& table) const {
    return DBTableAlias(GetTableAliasCatalog(), table).GetBaseTableKey();
}

bool DBTableAliasCatalog::LocalState::operator==(const LocalState& other) const {
    return !fileTree.owner_before(other.fileTree) && !other.fileTree.owner_before(fileTree) && !fileTree.expired() &&
           modCount == other.modCount && fileModCount == other.fileModCount &&
           referencesModCount == other.referencesModCount && fileVersion == other.fileVersion &&
           uncounted == other.uncounted;
}

DBTableAliasCatalog::LocalState DBTableAliasCatalog::ReadLocalState() const {
    DBFileUser& user = GetFileUser();
    const DBFile* file = user.GetFile();
    const HBAbstractKey modCount = GetModCount();
    return {
        .fileTree = user.GetTree(),
        .modCount = modCount,
        // A schema's count hides the file's, which another user's commit moves on.
        .fileModCount = GetSchema() ? user.GetTableAliasCatalog().GetModCount() : modCount,
        .referencesModCount = user.GetFileRefCatalog().GetModCount(),
        .fileVersion = file ? file->GetVersion(KTableAliasDefs) + file->GetVersion(KFileReferences) : 0,
        .uncounted = DBStage::GetUncountedChanges(),
    };
}

std::shared_ptr<const DBTableAliasCatalog::LocalOccurrences> DBTableAliasCatalog::ReadLocalOccurrences() const {
    auto local = std::make_shared<LocalOccurrences>();
    for (const HBAbstractKey& key : GetMemberKeys()) {
        const DBTableAlias occurrence(GetTableAliasCatalog(), key);
        const DBTableAlias::Definition definition = occurrence.GetDefinition();
        if (definition.dataSource == KLocalToFile || occurrence.IsForeignTable())
            (*local)[definition.baseTable].push_back(key);
    }
    return local;
}

std::shared_ptr<const DBTableAliasCatalog::LocalOccurrences> DBTableAliasCatalog::GetLocalOccurrences() const {
    LocalState state = ReadLocalState();
    // The cache's lock is not held while the tree is read, whose own lock a reader may hold already.
    if (const std::scoped_lock lock(mLocalCache.mutex); mLocalCache.occurrences && mLocalCache.state == state)
        return mLocalCache.occurrences;
    auto occurrences = ReadLocalOccurrences();
    const std::scoped_lock lock(mLocalCache.mutex);
    mLocalCache.state = std::move(state);
    return mLocalCache.occurrences = std::move(occurrences);
}

std::vector<HBAbstractKey> DBTableAliasCatalog::GetAllLocalTableAliases(const HBAbstractKey& baseTable) const {
    const auto local = GetLocalOccurrences();
    const auto found = local->find(baseTable);
    return found == local->end() ? std::vector<HBAbstractKey>() : found->second;
}

HBAbstractKey DBTableAliasCatalog::GetFirstTableAliasKey(const HBAbstractKey& baseTable) const {
    const std::vector<HBAbstractKey> keys = GetAllLocalTableAliases(baseTable);
    return keys.empty() ? KUnknown : keys.front();
}

DBTableAlias DBTableAliasCatalog::GetFirstTableAlias(const HBAbstractKey& baseTable) const {
    return DBTableAlias(GetTableAliasCatalog(), GetFirstTableAliasKey(baseTable));
}

std::vector<DBRelationStep> DBTableAliasCatalog::GetRelations(const HBAbstractKey& occurrence) const {
    const auto graph = GetGraph(*this);
    const auto steps = graph->find(occurrence);
    return steps == graph->end() ? std::vector<DBRelationStep>() : steps->second;
}

std::vector<DBRelationStep> DBTableAliasCatalog::FindPath(const HBAbstractKey& from, const HBAbstractKey& to) const {
    const auto graph = GetGraph(*this);
    if (from == to || !graph->contains(from)) return {};

    std::unordered_map<HBAbstractKey, const DBRelationStep*> reachedBy{{from, nullptr}};
    for (std::deque<HBAbstractKey> queue{from}; !queue.empty() && !reachedBy.contains(to); queue.pop_front()) {
        for (const DBRelationStep& step : graph->at(queue.front())) {
            if (reachedBy.emplace(step.to, &step).second) queue.push_back(step.to);
        }
    }

    std::vector<DBRelationStep> path;
    for (const DBRelationStep* step = reachedBy[to]; step; step = reachedBy[step->from]) path.push_back(*step);
    std::ranges::reverse(path);
    return path;
}

std::optional<DBRelationStep> DBTableAliasCatalog::GetNextRelation(const HBAbstractKey& from,
                                                                   const HBAbstractKey& to) const {
    const std::vector<DBRelationStep> path = FindPath(from, to);
    return path.empty() ? std::nullopt : std::optional(path.front());
}

std::unique_ptr<DBCatalogMember> DBTableAliasCatalog::MakeMember(const HBAbstractKey& key) {
    return std::make_unique<DBTableAlias>(*this, key);
}

}  // namespace Zelto
