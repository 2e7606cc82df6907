/*
 * Finds the records that a relationship links to a record, by turning the parent's match values
 * into index keys and cutting the related table's records down with them, one predicate after
 * another. FollowWith does this for a single parent; the functions that take many parents call it
 * in a loop, sharing one TableSearch and one parent cursor that is moved from record to record. A
 * path is walked hop by hop, each hop taking the records of the one before as its parents, and
 * KeepRelatedTo walks it from the far end. Match keys are read with internal sight, while the
 * results of a path are cut down to what may be viewed after every hop.
 */
#include "datacore/records/find/RecordJoin.h"

#include "datacore/file/DBFileUser.h"
#include "datacore/file/DBSession.h"
#include "datacore/records/find/RecordProgress.h"
#include "datacore/records/find/TableSearch.h"
#include "datacore/records/sets/RecordSorter.h"
#include "datacore/records/table/DBTableMgr.h"

namespace Zelto {
namespace {

using Sight = RecordReader::Sight;
using Type = DBJoinPred::Type;

/// Joins nest through calculated match fields and sorts; a schema can make them do so without end.
class JoinDepth {
public:
    JoinDepth() { ++sDepth; }
    ~JoinDepth() { --sDepth; }
    // Eight nested joins pass and the ninth is refused, since the object has already counted
    // itself when this is asked.
    bool IsTooDeep() const { return sDepth > kMaxDepth; }

private:
    static constexpr int kMaxDepth = 8;
    // Each thread counts its own nesting, so joins that run side by side do not use up each
    // other's depth.
    static inline thread_local int sDepth = 0;
};

/// The keys, in ascending order, that the parent's field would have in the related one.
std::vector<std::string> GetMatchKeys(const DBRecordCursor& parent, const FieldPlan& field, const FieldPlan& related) {
    RecordReader& reader = RecordReader::Of(parent);
    // The reader at hand will do only for a stored field and an account that reads everything.
    // Otherwise the work starts over with an internal reader, so that rights, whether on the field
    // or on what a calculation reads, cannot change which records match.
    if (reader.GetSight() != Sight::kInternal &&
        (field.source != FieldPlan::Source::kCell || !reader.Rights().ReadsAll())) {
        return GetMatchKeys(RecordReader::MakeInternal(parent), field, related);
    }
    std::vector<std::string> keys;
    const DBData::Temp value = DBData::GetTempDBData();
    const auto addKeys = [&](DBData& part) {
        // The value takes the type of the related field before its keys are made, because they are
        // compared with keys from that field's tree.
        part.ConvertData(related.type);
        related.tree.ForEachKey(IndexKind::kValues, part, [&](std::string_view key) { keys.emplace_back(key); });
    };
    for (int16_t repetition = 1; field.HasRepetition(repetition); ++repetition) {
        // A repetition that cannot be read, or holds a failure, adds no key; the others still
        // count.
        if (reader.ReadField(*value, field, repetition) || value->IsFailure()) continue;
        if (field.type != DBDataType::kText || related.type == DBDataType::kText) {
            addKeys(*value);
            continue;
        }
        for (const unistring& line : value->GetAsUnistring().Tokenize(u"\r\n")) {
            DBData part = DBData::FromText(line, value->GetLocale());
            addKeys(part);
        }
    }
    // NarrowByPredicate takes the first key as the least and the last as the greatest. Duplicates
    // may remain; they only repeat a range.
    std::ranges::sort(keys);
    return keys;
}

/// `keys` are those of the left side, and not empty.
Error NarrowByPredicate(TableSearch& search, const FieldPlan& field, Type type, const std::vector<std::string>& keys,
                        DBRidList& records) {
    // The left value stands before the operator, and one matching left value is enough, so an
    // inequality needs only the extreme key. With the keys 3 and 7, kLess wants related values
    // above 3, and kGreater wants values below 7. The upper end of a range is exclusive, which is
    // why kGreaterOrEqual goes to just after 7.
    FindTerm term;
    switch (type) {
        case Type::kLess: term.ranges = {{KeyRange::After(keys.front()), {}}}; break;
        case Type::kLessOrEqual: term.ranges = {{keys.front(), {}}}; break;
        case Type::kGreater: term.ranges = {{{}, keys.back()}}; break;
        case Type::kGreaterOrEqual: term.ranges = {{{}, KeyRange::After(keys.back())}}; break;
        case Type::kNotEqual:
            // The full range first drops records whose field has no key, because the negated term
            // below would let empty fields through. With the keys 3 and 7, a record with 5 stays,
            // while one with 3 and one with an empty field go.
            if (Error error = search.Narrow(field, {IndexKind::kValues, {KeyRange()}, {}, false}, records))
                return error;
            term.negated = true;
            [[fallthrough]];
        case Type::kEqual:
            for (const std::string& key : keys) term.ranges.push_back(KeyRange::Exactly(key));
            break;
        default: records.ClearAll(); return {};
    }
    return search.Narrow(field, term, records);
}

// `search` must be on the table at the hop's end and `parent` on the one at its start. All
// predicates must hold, so each narrows what the previous ones left. On an early error `related`
// may be untouched or only partly narrowed, and callers must not use it.
Error FollowWith(TableSearch& search, const DBRecordCursor& parent, const RelationHop& hop, DBRidList& related) {
    const JoinDepth depth;
    if (depth.IsTooDeep()) return Error::kCalcCircularReference;
    if (const Error& status = search.GetPlan().GetStatus()) return status;
    // A hop without predicates relates nothing, whereas one with only kCartesian predicates keeps
    // every live record.
    related = hop.predicates.empty() ? DBRidList() : search.GetRecords();
    for (const DBJoinPred& predicate : hop.predicates) {
        if (predicate.type == Type::kCartesian || related.IsClear()) continue;
        const FieldPlan* left = RecordReader::Of(parent).Plan().Find(predicate.leftField);
        const FieldPlan* right = search.GetPlan().Find(predicate.rightField);
        // A match field that is missing on either side gives no keys, and so relates nothing
        // instead of failing.
        const auto keys = left && right ? GetMatchKeys(parent, *left, *right) : std::vector<std::string>();
        if (keys.empty()) {
            related.ClearAll();
        } else if (Error error = NarrowByPredicate(search, *right, predicate.type, keys, related)) {
            return error;
        }
    }
    return {};
}

DBRecordCursor MakeInternalCursor(const DBFileUser& file, const HBAbstractKey& table) {
    return RecordReader::MakeCursor(file, table, file.GetTableProxy(table), Sight::kInternal);
}

/// Whether following the hop backwards finds the same pairs, and can use indexes.
bool IsReversible(const DBFileUser& file, const RelationHop& hop) {
    const auto from = file.GetTableProxy(hop.from).GetView().GetPlan();
    const auto to = file.GetTableProxy(hop.to).GetView().GetPlan();
    return std::ranges::all_of(hop.predicates, [&](const DBJoinPred& predicate) {
        const FieldPlan* left = from->Find(predicate.leftField);
        const FieldPlan* right = to->Find(predicate.rightField);
        // Walking back searches the left field, so that is the one that needs an index. Equal
        // trees make the keys comparable in both directions; with different types, the conversion
        // in GetMatchKeys works only from left to right.
        return predicate.type == Type::kCartesian ||
               (left && right && left->IsIndexable() && left->tree == right->tree);
    });
}

/// Orders the records of a hop that does not sort them by the first of the ordered parents to which each is related.
Error OrderByParents(const DBFileUser& file, const RelationHop& hop, const SortedRows& parents,
                     RelatedRecords& related) {
    TableSearch search(file, hop.to, Sight::kInternal);
    DBRecordCursor parent = MakeInternalCursor(file, hop.from);
    related.order.emplace();
    for (const DBRecordId id : parents.ids) {
        RecordReader::MoveTo(parent, id);
        DBRidList found;
        if (Error error = FollowWith(search, parent, hop, found)) return error;
        // Taking away the ids already placed leaves a child with its first parent. If parent 7
        // relates to 4 and 9, and the next parent, 2, to 1 and 4, the order is 4, 9, 1.
        for (const DBRecordId child : found -= related.ids) related.order->Append(child, 0);
        related.ids |= found;
    }
    return {};
}

}  // namespace

Error RecordJoin::Follow(const DBRecordCursor& parent, const RelationHop& hop, DBRidList& related) {
    TableSearch search(parent.GetFileUser(), hop.to, Sight::kInternal);
    return FollowWith(search, parent, hop, related);
}

Error RecordJoin::FollowAll(const DBFileUser& file, const RelationHop& hop, const DBRidList& parents,
                            DBRidList& related) {
    TableSearch search(file, hop.to, Sight::kInternal);
    DBRecordCursor parent = MakeInternalCursor(file, hop.from);
    RecordProgress progress(parents.GetCount());
    // Ids are gathered before they are added, because each union costs as much as the whole list is long.
    std::vector<DBRecordId> few;
    related.ClearAll();
    for (const DBRecordId id : parents) {
        if (!progress.Step()) return Error::kUserCanceled;
        RecordReader::MoveTo(parent, id);
        DBRidList found;
        if (Error error = FollowWith(search, parent, hop, found)) return error;
        constexpr int64_t kFew = 16;
        // Large results are merged at once and small ones pooled. A thousand parents with three
        // children each cost one union at the end instead of a thousand; a child that is pooled
        // twice still counts once.
        if (found.GetCount() > kFew) {
            related |= found;
        } else {
            for (const DBRecordId child : found) few.push_back(child);
        }
    }
    related |= DBRidList(few);
    // Without parents FollowWith never ran, so the status of the related table is reported here.
    return search.GetPlan().GetStatus();
}

Error RecordJoin::Follow(const DBRecordCursor& parent, const HBAbstractKey& from, const HBAbstractKey& to, Order order,
                         RelatedRecords& related) {
    // The graph is held for the whole call, because the path and its hops belong to it.
    const auto graph = DBTableMgr::Of(parent.GetFileUser()).GetGraph();
    return Follow(parent, graph->FindPath(from, to), order, related);
}

Error RecordJoin::Follow(const DBRecordCursor& parent, const RelationPath& path, Order order, RelatedRecords& related) {
    related = {};
    if (path.empty()) return Error::kRelationshipMissing;
    const DBFileUser& file = parent.GetFileUser();
    const Sight sight = RecordReader::Of(parent).GetSight();
    // Whoever may not view a record sees nothing through it, lest its related records tell what it holds.
    if (RecordReader::Of(parent).HidesRecord()) return Error::kRecordAccessDenied;
    for (const RelationHop* hop : path) {
        // The last hop's result becomes the parents, and `related` starts empty, so an order or
        // sort from an earlier hop does not linger in it.
        const RelatedRecords parents = std::exchange(related, {});
        const bool sorts = order == Order::kOfRelationship && !hop->sort.empty();
        TableSearch search(file, hop->to, sight);
        Error error;
        // The first hop starts from the one record. Later hops start from many, and the slower
        // walk in parent order is taken only when an earlier hop was sorted and this one brings no
        // sort of its own.
        if (hop == path.front()) {
            error = Follow(parent, *hop, related.ids);
        } else if (parents.order && !sorts) {
            error = OrderByParents(file, *hop, *parents.order, related);
        } else {
            error = FollowAll(file, *hop, parents.ids, related.ids);
        }
        // Checking after every hop, not just the last, keeps a record that may not be viewed from
        // leading on to others.
        if (!error) error = search.KeepViewable(related.ids);
        // The order has to lose the same records as the ids, or ToVector would still return them.
        if (related.order) related.order->RemoveIf([&](DBRecordId id) { return !related.ids.IsSet(id); });
        if (!error && sorts) {
            // Sorting may read calculated fields that follow relationships in turn, so it counts
            // as a level of nesting too.
            const JoinDepth depth;
            related.sort = hop->sort;
            error = RecordSorter(file, hop->to, hop->sort, Sight::kInternal).Sort(related.ids, related.order.emplace());
        }
        if (!error) continue;
        related = {};
        return error;
    }
    return {};
}

Error RecordJoin::KeepRelatedTo(const DBFileUser& file, const RelationPath& path, const DBRidList& targets,
                                DBRidList& records) {
    // After each step `reached` holds the records at the hop's start that lead to some target.
    // `records` changes only at the very end, so an error leaves it as it was.
    DBRidList reached = targets;
    for (auto step = path.rbegin(); step != path.rend(); ++step) {
        const RelationHop& hop = **step;
        TableSearch parents(file, hop.from, Sight::kAccount);
        DBRidList candidates = &hop == path.front() ? records : parents.GetRecords();
        DBRidList found;
        // The cost is one search per record walked, so the smaller side is walked if the hop can
        // be reversed: 5 targets against 10,000 candidates take 5 searches.
        if (reached.GetCount() <= candidates.GetCount() && IsReversible(file, hop)) {
            RelationHop back{hop.to, hop.from, {}, false, false, {}};
            for (const DBJoinPred& predicate : hop.predicates) back.predicates.push_back(predicate.Transposed());
            if (Error error = FollowAll(file, back, reached, found)) return error;
            // Walking back may come upon records that were not among the candidates.
            found &= candidates;
        } else if (!reached.IsClear()) {
            TableSearch search(file, hop.to, Sight::kInternal);
            DBRecordCursor parent = MakeInternalCursor(file, hop.from);
            RecordProgress progress(candidates.GetCount());
            for (const DBRecordId id : candidates) {
                if (!progress.Step()) return Error::kUserCanceled;
                RecordReader::MoveTo(parent, id);
                DBRidList related;
                if (Error error = FollowWith(search, parent, hop, related)) return error;
                if (related.Intersects(reached)) found.Set(id);
            }
        }
        if (Error error = parents.KeepViewable(found)) return error;
        reached = std::move(found);
    }
    // An empty path skips the loop, and then only those records stay that are targets themselves.
    records &= reached;
    return {};
}

std::vector<RecordJoin::Cascade> RecordJoin::GetCascades(const DBTableProxy& table) {
    std::vector<Cascade> cascades;
    if (table.GetView().IsClosed() || !table.GetFileUser().GetSession()) return cascades;
    auto files = table.GetFileUser().GetSession()->GetOpenFileUsers();
    // The table's own file user takes part even if the session does not list it as open.
    if (const auto own = table.GetFileUser().GetSharedPtr(); own && std::ranges::find(files, own) == files.end()) {
        files.push_back(own);
    }
    for (const std::shared_ptr<DBFileUser>& file : files) {
        const auto graph = DBTableMgr::Of(*file).GetGraph();
        for (const RelationGraph::Entry* entry : graph->GetOccurrencesOf(table.GetTableKey())) {
            for (const RelationHop& hop : entry->second.hops) {
                // Occurrences are found by key, so the proxy's address is compared as well, to
                // make sure that this occurrence stands for the very same table.
                if (hop.deletesRecords && &file->GetTableProxy(entry->first) == &table) {
                    // The hop points into the graph, so the graph travels with it to keep it
                    // alive.
                    cascades.push_back({file, graph, &hop});
                }
            }
        }
    }
    return cascades;
}

}  // namespace Zelto
