/*
 * Keeps find requests in a map by id beside the row sequence of the base class, which holds the
 * same ids, so that cursors can treat requests as rows. MakeId hands out rising ids, which is why
 * the order of the map is the order of creation. SetRequest puts one request into both places or
 * takes it out of both, and ClearSet empties both, under a lock that may be taken again by the
 * same thread. Write and Read turn the map into the value of one node, and a kept set goes through
 * them when its list is flushed or opened.
 */
#include "datacore/records/sets/DBRequestSet.h"

#include <algorithm>

#include "datacore/calc/DBCalcScan.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/records/cursor/DBRequestCursor.h"
#include "datacore/records/edit/DBTransaction.h"
#include "datacore/records/find/DBFindCriterion.h"
#include "datacore/records/sets/RowSequence.h"
#include "datacore/records/table/TableView.h"
#include "datacore/store/HBCharIStream.h"
#include "datacore/store/HBCharOStream.h"

namespace Zelto {
namespace {

/// Far more than anybody makes, and far from where ids would wrap.
constexpr uint64_t kMaxStoredId = 1u << 30;

}  // namespace

std::shared_ptr<DBRequestSet> DBRequestSet::Create(const DBFileUser& file, const HBAbstractKey& table,
                                                   const HBAbstractKey& listKey, Error* error) {
    // The cast also gives null when the list is open as another kind of set, and then a new object
    // is made.
    auto set = std::dynamic_pointer_cast<DBRequestSet>(FindOpenList(file, table, listKey));
    if (!set) {
        set.reset(new DBRequestSet(const_cast<DBFileUser&>(file), table));
        // OpenList calls shared_from_this, so the shared pointer has to own the set before this.
        if (!listKey.empty()) set->OpenList(listKey);
    }
    if (error) *error = set->GetStatus();
    return set;
}

// Flushing has to happen here: in the base destructor the virtual WriteList would no longer reach
// this class, and the requests would not be written.
DBRequestSet::~DBRequestSet() { Flush(); }

// Requests can be collected before a table is chosen, so an unknown table is no error here.
Error DBRequestSet::GetStatus() const { return GetTableKey() == KUnknown ? Error() : DBRowSet::GetStatus(); }

std::unique_ptr<DBCursor> DBRequestSet::MakeCursor() {
    return std::make_unique<DBRequestCursor>(std::static_pointer_cast<DBRequestSet>(shared_from_this()));
}

std::vector<DBRequest> DBRequestSet::GetRequests() const {
    const Guard guard(mMutex);
    std::vector<DBRequest> requests;
    for (const auto& [id, request] : mRequests) requests.push_back(request);
    return requests;
}

std::optional<DBRequest> DBRequestSet::GetRequest(DBRecordId id) const {
    const Guard guard(mMutex);
    const auto found = mRequests.find(id);
    return found != mRequests.end() ? std::optional(found->second) : std::nullopt;
}

// Replaces the request if the id is in use. Raising mLastId covers ids that come from a stored
// list or another set: after ids 3 and 7 are read, MakeId answers 8, not an id that is taken.
void DBRequestSet::SetRequest(DBRecordId id, std::optional<DBRequest> request) {
    const Guard guard(mMutex);
    if (request) {
        mRequests[id] = std::move(*request);
        mLastId = std::max(mLastId, id);
        Rows().Add(id);
    } else {
        mRequests.erase(id);
        Rows().EditIds().Clear(id);
    }
}

// Ids start at 1, and ClearSet does not set the counter back, so a new row does not get the id of
// one that was cleared.
DBRecordId DBRequestSet::MakeId() {
    const Guard guard(mMutex);
    return ++mLastId;
}

void DBRequestSet::Notify(uint32_t change, DBRecordId id, const DBField* field) const {
    if (GetTableProxy().GetView().IsClosed()) return;
    const HBAbstractKey key = HBAbstractKey::FromSerial(id);
    GetFileUser().OnFindRequestChange(change, GetTableProxy(), *this, &key, field);
}

HBAbstractKey DBRequestSet::AddRequest(DBRequest request) {
    const DBRecordId id = MakeId();
    // Keeps the rule that criteria are never empty. A request that has none left is still added as
    // a row.
    std::erase_if(request.criteria, [](const auto& criterion) { return criterion.second.empty(); });
    SetRequest(id, std::move(request));
    return HBAbstractKey::FromSerial(id);
}

void DBRequestSet::ClearSet() {
    const Guard guard(mMutex);
    mRequests.clear();
    Rows().Assign({});
    ++mGeneration;
}

void DBRequestSet::Copy(const std::shared_ptr<DBRequestSet>& source) {
    // Without the second test, copying a set onto itself would clear the source before it is read.
    if (!source || source.get() == this) return;
    const std::scoped_lock guard(mMutex, source->mMutex);
    ClearSet();
    for (const auto& [id, request] : source->mRequests) SetRequest(id, request);
}

bool DBRequestSet::ContainsVariables() const {
    return std::ranges::any_of(GetRequests(), [](const DBRequest& request) {
        return std::ranges::any_of(request.criteria,
                                   [](const auto& c) { return DBCalcScan::ContainsVariables(c.second); });
    });
}

Error DBRequestSet::ExpandVariables(DBTransaction& transaction) {
    // The loop walks a copy of the ids, since SetRequest edits the rows on the way. A request that
    // has gone meanwhile compares as empty before and after, and is skipped.
    for (const DBRecordId id : GetRidList().ToVector()) {
        const DBRequest before = GetRequest(id).value_or(DBRequest());
        DBRequest after = before;
        for (auto& [field, criterion] : after.criteria)
            criterion = DBFindCriterion::ExpandVariables(criterion, GetFileUser());
        if (after == before) continue;
        std::erase_if(after.criteria, [](const auto& criterion) { return criterion.second.empty(); });
        // The transaction is told while the set still holds the old criteria, so this has to stay
        // before SetRequest.
        transaction.HoldRequest(std::static_pointer_cast<DBRequestSet>(shared_from_this()), id);
        SetRequest(id, std::move(after));
        Notify(kDBAttnModify, id);
    }
    return {};
}

Error DBRequestSet::Write(HBPosition& position, const HBAbstractKey& key) const {
    const Guard guard(mMutex);
    HBCharOStream out(position, key);
    for (const auto& [id, request] : mRequests) {
        // No number of requests is written in front; Read goes on to the end of the value instead.
        out.WriteVarInt(id).WriteVarInt(request.criteria.size()) << request.omit;
        for (const auto& [field, criterion] : request.criteria) {
            field.Write(out);
            out << criterion;
        }
    }
    return out.Close();
}

Error DBRequestSet::Read(const HBPosition& position, const HBAbstractKey& key) {
    const Guard guard(mMutex);
    ClearSet();
    HBCharIStream in(position, key);
    if (!in.IsGood()) return Error::kDataMissing;
    while (!in.AtEnd()) {
        const uint64_t id = in.ReadVarInt();
        uint64_t count = in.ReadVarInt();
        DBRequest request{{}, in.Read<bool>()};
        // The stream is tested on each turn, so a damaged, huge count ends at the first failed
        // read.
        for (DBFieldSpec field; count > 0 && in.IsGood(); --count) {
            field.Read(in);
            in >> request.criteria[field];
        }
        if (id == 0 || id > kMaxStoredId) in.SetFailed();
        if (in.IsGood()) SetRequest(id, std::move(request));
    }
    if (in.IsGood()) return {};
    // Drops the requests that were read before the damage, so that no partial set remains.
    ClearSet();
    return Error::kFileDamaged;
}

void DBRequestSet::WriteList(HBPosition& list) const {
    DBRowSet::WriteList(list);
    Write(list, KRequests);
}

void DBRequestSet::ReadList(const HBPosition& list) {
    DBRowSet::ReadList(list);
    // The result may be ignored, because a missing or damaged value leaves the set empty.
    Read(list, KRequests);
}

}  // namespace Zelto
