/*
 * Runs a find as set operations on lists of record ids. A run turns each row that asks for
 * something into a request, grouping its finders by the occurrence whose field they name, and
 * applies the requests in the order of the rows. Within a request, each group narrows the same
 * list. A group on a related occurrence first narrows that occurrence's records, and the
 * relationship then carries the result back to the table that is searched.
 */
#include "datacore/records/find/DBFind.h"

#include <algorithm>
#include <list>
#include <utility>

#include "basekit/text/Unicode.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/records/find/DBFindCriterion.h"
#include "datacore/records/find/RecordJoin.h"
#include "datacore/records/find/TableSearch.h"
#include "datacore/records/sets/DBRequestSet.h"
#include "datacore/records/table/DBTableMgr.h"

namespace Zelto {
namespace {

/// What one request asks of the records of one occurrence.
struct Conditions {
    TableSearch search;
    /// Empty for the occurrence that is searched.
    RelationPath path;
    // All must hold: each term narrows what the ones before it have left, so their order changes
    // the work and not the matches.
    std::vector<std::pair<const FieldPlan*, FindTerm>> terms;

    Error Narrow(DBRidList& records) {
        // Those that an index can answer go first, and leave the others less to read.
        std::ranges::stable_partition(
            terms, [](auto& term) { return term.first->IsIndexable() && !term.second.ranges.empty(); });
        for (const auto& [field, term] : terms) {
            if (Error error = search.Narrow(*field, term, records)) return error;
        }
        // Comes last, when the fewest records are left to check. On a related occurrence, it stops
        // a record that the account may not view from counting as a match.
        return search.KeepViewable(records);
    }
};

// One row made ready for a single run. It refers to the file, the table key and the graph without
// owning them, and Narrow reorders its terms in place, which leaves the finders of the row
// untouched.
class Request {
public:
    Request(const DBFileUser& file, const HBAbstractKey& table, const RelationGraph& graph, bool withoutIndexes,
            bool omit)
        : mFile(file), mTable(table), mGraph(graph), mWithoutIndexes(withoutIndexes), mOmit(omit) {}

    bool IsOmit() const { return mOmit; }
    bool IsEmpty() const { return mConditions.empty(); }

    Error Add(const DBFinder& finder) {
        const auto isSpace = [](char16_t unit) { return Unicode::IsSpace(unit); };
        // An empty text counts as blank too. An empty value from SetValue is no criterion, so it
        // goes on and asks for an empty field.
        const bool isBlank = finder.IsCriterion() && std::ranges::all_of(finder.GetValue().GetAsView(), isSpace);
        if (isBlank) return {};
        const HBAbstractKey& named = finder.GetFieldSpec().GetTableKey();
        // Two aliases of one table are separate occurrences although they share a proxy, so
        // between aliases only equal keys count as own. If either key is not an alias, the same
        // proxy is enough.
        const bool namesBaseTable = !named.IsTableAliasKey() || !mTable.IsTableAliasKey();
        const bool isOwn =
            named == mTable || (namesBaseTable && &mFile.GetTableProxy(named) == &mFile.GetTableProxy(mTable));
        // The own occurrence has the empty key, so that it is searched first.
        const HBAbstractKey key = isOwn ? KNull : named;
        // Finders on one occurrence share an entry, so a single related record must meet them all:
        // one record that meets the first and another that meets the second are no match.
        if (!mConditions.contains(key)) {
            const TableSearch search(mFile, isOwn ? mTable : named, RecordReader::Sight::kAccount, mWithoutIndexes);
            mConditions.emplace(key, Conditions{search, isOwn ? RelationPath() : mGraph.FindPath(mTable, named), {}});
        }
        Conditions& conditions = mConditions.at(key);
        const FieldPlan* field = nullptr;
        if (Error error = conditions.search.GetField(finder.GetFieldSpec().GetFieldKey(), field)) return error;

        std::vector<FindTerm> terms;
        // Tested before the path, so that a global field of an unrelated occurrence adds no term
        // instead of failing the find.
        if (field->definition.IsGlobal()) {
            // It is the same for all records, and so tells none from another.
        } else if (!isOwn && conditions.path.empty()) {
            return Error::kRelationshipMissing;
        } else if (!finder.IsCriterion()) {
            terms.push_back(DBFindCriterion::MatchValue(finder.GetValue(), field->tree));
        } else if (Error error =
                       DBFindCriterion::Parse(finder.GetValue().GetAsView(), field->tree, mFile.GetLocale(), terms)) {
            return error;
        }
        for (FindTerm& term : terms) conditions.terms.emplace_back(field, std::move(term));
        // An entry without terms would still drop the records that have no related record. Terms
        // from an earlier finder keep the entry.
        if (conditions.terms.empty()) mConditions.erase(key);
        return {};
    }

    Error Narrow(DBRidList& records) {
        for (auto& [key, conditions] : mConditions) {
            // Nothing later can add a record again, so the remaining relationships need not be
            // followed.
            if (records.IsClear()) break;
            DBRidList related = conditions.search.GetRecords();
            if (Error error = conditions.Narrow(key.empty() ? records : related)) return error;
            if (Error error =
                    key.empty() ? Error() : RecordJoin::KeepRelatedTo(mFile, conditions.path, related, records)) {
                return error;
            }
        }
        return {};
    }

private:
    const DBFileUser& mFile;
    const HBAbstractKey& mTable;
    const RelationGraph& mGraph;
    bool mWithoutIndexes;
    bool mOmit;
    std::map<HBAbstractKey, Conditions> mConditions;
};

}  // namespace

// Setting a value after a criterion takes the mark away again, so operators in its text are plain
// characters.
void DBFinder::SetValue(const DBData& value) {
    mValue = value;
    mIsCriterion = false;
}

void DBFinder::SetCriterion(std::u16string_view criterion) {
    mValue.SetAsText(criterion, mValue.GetLocale());
    mIsCriterion = true;
}

void DBFinder::SetCriterion(unistring&& criterion) {
    (void)mValue.AdoptText(std::move(criterion), mValue.GetLocale());
    mIsCriterion = true;
}

DBFind::DBFind(const DBFileUser& file, const HBAbstractKey& table, const DBRequestSet& requests) : DBFind(file, table) {
    // The requests come as a copy of their own, whose criteria move on: a long one is held once more, not twice.
    for (DBRequest& request : requests.GetRequests()) {
        DBFindRow& row = AddRow(request.omit);
        for (auto& [field, criterion] : request.criteria) row.OnlyAdd(field).SetCriterion(std::move(criterion));
    }
}

Error DBFind::Run(DBRidList& found, const DBRidList* within, bool withoutIndexes) const {
    TableSearch table(mFile, mTable, RecordReader::Sight::kAccount);
    if (Error error = table.GetTable().GetStatus()) return error;
    // The requests refer to the graph, so it is declared before them and outlives them.
    const auto graph = DBTableMgr::Of(mFile).GetGraph();
    std::list<Request> requests;
    for (const DBFindRow& row : mRows) {
        Request& request = requests.emplace_back(mFile, mTable, *graph, withoutIndexes, row.IsOmit());
        for (const DBFinder& finder : row.GetFinders()) {
            if (Error error = request.Add(finder)) return error;
        }
        if (request.IsEmpty()) requests.pop_back();
    }
    // Rows that are blank or name only global fields have been dropped by now. Up to here `found`
    // is untouched, so these errors leave the caller's list as it was.
    if (requests.empty()) return Error::kFindCriteriaEmpty;

    // Ids in `within` that the table does not hold fall out here.
    const DBRidList all = within ? *within & table.GetRecords() : table.GetRecords();
    // A first request that omits needs records to take from, so the find then starts full instead
    // of empty.
    found = requests.front().IsOmit() ? all : DBRidList();
    if (Error error = table.KeepViewable(found)) return error;
    for (Request& request : requests) {
        // Omitting looks only at what has been found so far. If the first request finds 1, 2 and
        // 3, and an omitting one fits 2 and 4, only 2 matches and 1 and 3 stay. A later request
        // that matches 2 adds it again.
        DBRidList matching = request.IsOmit() ? found : all;
        if (Error error = request.Narrow(matching)) return error;
        request.IsOmit() ? found -= matching : found |= matching;
    }
    return {};
}

}  // namespace Zelto
