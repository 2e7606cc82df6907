/*
 * Gives one user's view of a table: the committed rows of the shared store, overlaid with the rows
 * that transactions have opened, created or deleted and not yet released. Read looks for a pending
 * row first and then in a RowCache filled from the store; PutCell and SetImage alter a pending row
 * and mark it stale in the indexes over such rows. GetPlan makes a new plan when the schema has
 * moved on, bringing stored calculations up to date where it can. The views of a file lock the
 * recursive mutex of its database, so methods can call one another while holding it.
 */
#include "datacore/records/table/TableView.h"

#include <algorithm>

#include "datacore/calc/DBData.h"
#include "datacore/file/DBFile.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/records/cursor/RecordReader.h"
#include "datacore/records/storage/RecordEpoch.h"
#include "datacore/records/storage/RecordStore.h"
#include "datacore/records/table/DBTableMgr.h"
#include "datacore/store/SqlDatabase.h"
#include "datacore/store/SqlTransaction.h"

namespace Zelto {
namespace {

// A plain read-ahead ends at whichever of this and the next limit it reaches first.
constexpr size_t kMaxReadAheadRows = 512;
constexpr size_t kMaxReadAheadBytes = 256 << 10;
/// With longer steps between the wanted ids, seeking each is faster than reading all.
constexpr DBRecordId kMaxSequentialStep = 8;
/// The rows of the ids that a walk wants next are read in passes over the store, each going on for as long as there are
/// no more than this many others before the next: reading a row in turn costs about that share of seeking one.
constexpr uint64_t kRowsPassedPerSeek = 16;
/// How much of them a batch should hold: at least kFewestChosenBytes, and a share of the table, so that a walk through
/// a large table passes over each of its pages about as often as through a small one; but no more than
/// kMostChosenBytes. The pass stops before a row that would take the batch half as far again.
constexpr uint64_t kFewestChosenBytes = 16 << 20;
// With a share of one eighth, the lower bound holds for tables up to 128 MiB and the upper one
// from 2 GiB on; a table of 1 GiB gets 128 MiB.
constexpr uint64_t kTableShareOfChosen = 8;
constexpr uint64_t kMostChosenBytes = 256 << 20;
/// Larger rows are sought one by one, since passing over them costs more than seeking them.
constexpr uint64_t kMostPassedRowBytes = 1024;
// Limits what Create reserves for the image of a new record, however long the images before it
// were.
constexpr size_t kMaxReservedImageSize = 1024;
/// About a batch of new records.
constexpr size_t kMaxSpareRows = 1024;
/// A spare row keeps the memory of its image for the next one up to this; a long record's goes with it.
constexpr size_t kMaxSpareImageBytes = size_t{64} << 10;

/// A field's bit in PendingRow::cellFields; none for those from 64 on.
uint64_t FieldBit(FieldId field) { return field < 64 ? uint64_t{1} << field : 0; }

}  // namespace

// Returns the image of a row, or an empty view if the cache has none. The view points into mBytes
// and is spoilt by the next fetch. A chosen batch is first tried along its walk, where the next id
// is usually at hand; otherwise the rows are searched by id.
std::string_view RowCache::Find(DBRecordId id) {
    constexpr size_t kMostSkipped = 8;
    if (mChosen) {
        // Along the walk, and back on it past a few ids that the reader left out.
        const size_t end = std::min(mWalk.size(), mWalkNext + kMostSkipped);
        // Looks at no more than 8 places from the expected one. An id farther on is still found
        // below, by the binary search.
        const auto place = std::find(mWalk.begin() + std::min(mWalkNext, end), mWalk.begin() + end, id);
        if (place != mWalk.begin() + end) {
            mWalkNext = place - mWalk.begin() + 1;
            // mWalkNext already points past the match, hence the 1 taken off. A place that was
            // marked as without a row, or as not reached, gives an empty view.
            const uint32_t row = mWalkRow[mWalkNext - 1];
            return row < mRows.size() ? std::string_view(mBytes.data() + mRows[row].start, mRows[row].size)
                                      : std::string_view();
        }
    }
    // In a sequential read the wanted row is the one after the last, so the search is needed just
    // when the reader has jumped.
    if (mNext >= mRows.size() || mRows[mNext].id != id) {
        // Needs mRows in ascending order of id, which both ways of fetching keep by reading in the
        // order of the store.
        mNext = std::ranges::lower_bound(mRows, id, {}, &Row::id) - mRows.begin();
        if (mNext == mRows.size() || mRows[mNext].id != id) return {};
    }
    const Row& row = mRows[mNext++];
    return {mBytes.data() + row.start, row.size};
}

TableView::TableView(DBTableProxy& proxy)
    : mProxy(proxy),
      mLocale(proxy.GetFileUser().GetLocale()),
      mMutex(std::make_shared<std::recursive_mutex>()),
      mPlan(std::make_shared<TablePlan>(Error::kTableMissing)) {
    const DBFileUser& user = proxy.GetFileUser();
    // Without a file or a real table key the view stays closed: it has no store, a mutex of its
    // own and a plan that reports the missing table.
    if (!user.GetFile() || !proxy.GetTableKey().IsRealSerialKey()) return;
    // Must come before the first Lock, so that the list of views, which the store shares among
    // users, is changed under the database's mutex.
    mMutex = user.GetFile()->GetDatabase().GetMutex();
    mRecords = &RecordStore::Of(user);
    mStore = mRecords->GetTable(user, proxy.GetTableKey());
    const Guard guard = Lock();
    mStore->GetViews().push_back(this);
    mClosed = false;
}

TableView::~TableView() { Close(Error::kFileClosing); }

// May be called again, as the destructor does: the view is taken off the store's list just once,
// and mStore, which can be null in a view that was closed from the start, is not touched then. The
// new plan hands `status` to whoever asks for one later; holders of the old plan keep it alive.
void TableView::Close(const Error& status) {
    const Guard guard = Lock();
    if (!mClosed) std::erase(mStore->GetViews(), this);
    mClosed = true;
    mPlan = std::make_shared<TablePlan>(status);
    mRights.clear();
    ++mMembershipVersion;
    RecordEpoch::NoteDefinitionChange();
}

DBLibrary& TableView::GetLibrary() const { return mProxy.GetFileUser().GetLibraryCatalog(mProxy.GetTableKey()); }

// The plan

std::shared_ptr<const TablePlan> TableView::GetPlan() {
    const Guard guard = Lock();
    // A closed view keeps the plan that tells why it was closed.
    if (mClosed || (mPlan->GetVersion() == mRecords->GetSchemaVersion() && !mPlanForgotten)) return mPlan;
    DBFileUser& user = mProxy.GetFileUser();
    const auto graph = DBTableMgr::Of(user).GetGraph();
    // Taken from the store once and held here, because the plan may be made twice below.
    const std::shared_ptr<const MadeFields> made = mStore->TakeMadeFields();
    const auto makePlan = [&](const TableStore::Signatures* stored) {
        mPlan = std::make_shared<TablePlan>(user, mProxy.GetTableKey(), *graph, mRecords->GetSchemaVersion(), stored,
                                            made.get());
        // Rights hold their levels by the position of a field in the plan, so they do not outlive
        // it.
        mRights.clear();
    };
    // Cleared before the work, so that a request to forget the plan that arrives during it is not
    // lost.
    mPlanForgotten = false;
    // The first plan assumes that the cells of all storable calculations are good, and so shows
    // which signatures they ought to have. If the store has others, the cells are recalculated.
    // Where that fails, or the user may only read, a second plan is made against the store's
    // signatures, and solves the outdated calculations as they are read.
    makePlan(nullptr);
    if (!mPlan->GetStatus() && mPlan->GetSignatures() != mStore->GetSignatures()) {
        if (user.IsReadOnly() || UpdateCalculations()) makePlan(&mStore->GetSignatures());
    }
    // A plan cut short by a stop is made again when it is next asked for.
    if (mPlan->GetStatus() == Error::kUserCanceled) mPlanForgotten = true;
    return mPlan;
}

Error TableView::UpdateCalculations() {
    // Keeps the plan alive, since `outdated` points to its fields.
    const std::shared_ptr<const TablePlan> plan = mPlan;
    SqlTransaction transaction(mStore->GetDatabase(), SqlTransaction::Durability::kDeferred);
    if (transaction.GetError()) return transaction.GetError();
    TablePlan::Fields outdated;
    for (const FieldPlan* field : plan->GetCalculations()) {
        const auto stored = mStore->GetSignatures().find(field->id);
        const bool known = stored != mStore->GetSignatures().end();
        // A calculation whose signature is unchanged keeps its cells and its indexes.
        if (known && stored->second == plan->GetSignatures().at(field->id)) continue;
        outdated.push_back(field);
        // The indexes were built from the old values and would give wrong records once the cells
        // are rewritten.
        if (Error error = mStore->DropIndexes(field->id)) return error;
    }
    // Nothing is outdated when the difference is just a signature left from a calculation that is
    // no longer stored; then the signatures are replaced without a pass over the rows.
    if (!outdated.empty()) {
        const Error error = mStore->Rewrite(GetLibrary(), [&](DBRecordId id, std::string& image) {
            return RecordReader::Recalculate(mProxy, id, outdated, image);
        });
        if (error) return error;
    }
    // Written in the same transaction as the cells, so that new signatures are not committed
    // without the values they stand for.
    if (Error error = mStore->SetSignatures(plan->GetSignatures())) return error;
    return transaction.Commit();
}

// Writes the present values of calculations that are solved on reading into the cells of the
// records. It begins no transaction itself, so a caller that needs the whole to succeed or fail
// together has to hold one.
Error TableView::StoreCalculated(std::span<const FieldId> fields) {
    // Making the plan brings the cells of stored calculations up to date, where it can.
    const std::shared_ptr<const TablePlan> plan = GetPlan();
    if (Error error = plan->GetStatus()) return error;
    TablePlan::Fields solved;
    for (const FieldId id : fields) {
        const FieldPlan* field = plan->Find(id);
        if (!field || !field->definition.IsCalculated()) continue;
        // A stored calculation is left out, because its cells already hold its values.
        if (!field->IsStoredCalculation() || field->solvedAsStored) solved.push_back(field);
    }
    if (solved.empty()) return {};
    for (const FieldPlan* field : solved) {
        if (Error error = mStore->DropIndexes(field->id)) return error;
    }
    return mStore->Rewrite(GetLibrary(), [&](DBRecordId id, std::string& image) {
        return RecordReader::Recalculate(mProxy, id, solved, image);
    });
}

std::shared_ptr<const TableRights> TableView::GetRights(const TablePlan& plan) {
    if (mClosed) return std::make_shared<TableRights>();
    const DBFileUser& user = mProxy.GetFileUser();
    const HBAbstractKey privileges = user.GetPrivilegesKey();
    {
        const Guard guard = Lock();
        // The cache belongs to mPlan. A caller that still holds an older plan gets rights made for
        // that one, whose fields may stand at other positions.
        if (&plan == mPlan.get() && mRights.contains(privileges)) return mRights.at(privileges);
    }
    auto rights = std::make_shared<const TableRights>(user, mProxy.GetTableKey(), plan);
    // The rights are made without the lock, and the user's privileges may change meanwhile. They
    // are cached under the key read at the start only if it is still the same.
    const bool unchanged = user.GetPrivilegesKey() == privileges;
    const Guard guard = Lock();
    if (&plan == mPlan.get() && unchanged) mRights[privileges] = rights;
    return rights;
}

void TableView::ForgetPlan() {
    const Guard guard = Lock();
    // The old plan stays in place until GetPlan is called next, which then makes a new one even if
    // the schema version is the same.
    mPlanForgotten = true;
    RecordEpoch::NoteDefinitionChange();
}

// Reading

uint64_t TableView::GetMembershipVersion() const {
    // Changes when records come or go on either side: pending ones are counted here, committed
    // ones by the store.
    return mMembershipVersion + (mStore ? mStore->GetMembershipVersion() : 0);
}

DBRidList TableView::GetAllIds() const {
    const Guard guard = Lock();
    if (mClosed) return {};
    DBRidList ids = mStore->GetIds();
    DBRidList created = mPendingIds;
    // Opened records are in the store already, so just the created ones are added. With 1, 2 and 3
    // stored, 2 opened and 9 created, the result is 1, 2, 3 and 9. Records marked as deleted are
    // still among them.
    return ids |= created -= mOpenedIds;
}

DBRidList TableView::GetLiveIds() const {
    const Guard guard = Lock();
    return GetAllIds() -= mDeletedIds;
}

DBRidList TableView::GetDeletedIds() const {
    const Guard guard = Lock();
    return mDeletedIds;
}

bool TableView::Exists(DBRecordId id) const {
    const Guard guard = Lock();
    return !mClosed && !mDeletedIds.IsSet(id) && (mStore->GetIds().IsSet(id) || IsNew(id));
}

bool TableView::IsNew(DBRecordId id) const {
    const Guard guard = Lock();
    // A pending row was either opened or created, and Open is what sets mOpenedIds.
    return mPendingIds.IsSet(id) && !mOpenedIds.IsSet(id);
}

Error TableView::Read(DBRecordId id, RowCache& cache, bool walking, std::string_view& image,
                      const UpcomingIds& upcoming) {
    // Taken before anything is read, so that a change made during the read leaves the cache with
    // an old epoch and the next read looks again.
    const uint64_t epoch = RecordEpoch::GetData();
    image = {};
    // When the epoch stands and the cache covers the id, the row is served without taking the
    // lock.
    if (cache.mEpoch != epoch || !cache.Covers(id)) {
        // Its row set answers under its own lock, which is the database's too.
        std::vector<DBRecordId> walk =
            walking && upcoming ? ChosenWalk(id, cache, upcoming) : std::vector<DBRecordId>();
        const Guard guard = Lock();
        if (mClosed || id == 0) return {};
        cache.mOnlyGrew = false;
        if (const auto pending = mPending.find(id); pending != mPending.end()) {
            // A deleted record reads as an empty image without an error, like one that does not
            // exist.
            if (!pending->second.isDeleted) image = CopyPending(pending->second, cache);
            return {};
        }
        if (Error error = Fetch(id, cache, walking, walk)) return error;
        // While rows are pending the epoch is not kept, so that the next read comes through here
        // again and finds a pending row before a cached one.
        cache.mEpoch = mPending.empty() ? epoch : 0;
    }
    cache.mOnlyGrew = false;
    // Set after the fetch, which compares the new id with the one asked before it to tell a
    // sequential reader.
    cache.mLastAsked = id;
    image = cache.Find(id);
    if (image.empty() && !cache.Holds(id)) {
        // A record in the list of ids has its row; without one, the disk has lost it.
        const Guard guard = Lock();
        if (!mClosed && !mPending.contains(id) && mStore->GetIds().IsSet(id)) return Error::kFileDamaged;
    }
    return {};
}

std::string_view TableView::CopyPending(const PendingRow& row, RowCache& cache) {
    std::string& copy = cache.mPendingImage;
    // A record that is written a cell at a time is read between its cells: only what was added is copied.
    cache.mOnlyGrew = cache.mPendingId == row.id && cache.mPendingVersion == row.prefixVersion &&
                      copy.size() <= row.image.size() && row.prefixVersion != 0;
    // The same row with the same prefix version has had cells appended and nothing else. If the
    // copy holds 100 bytes and the image 140, just the last 40 are copied. Otherwise the whole
    // image is copied and its version noted.
    if (cache.mOnlyGrew) {
        copy.append(row.image, copy.size());
    } else {
        copy = row.image;
        cache.mPendingId = row.id;
        cache.mPendingVersion = row.prefixVersion;
    }
    return copy;
}

uint64_t RowCache::GetRowBytes() const {
    // The average of the rows fetched so far. Both lower bounds are 1: the inner one avoids
    // dividing by zero before the first fetch, the outer one lets callers divide by the result.
    return std::max<uint64_t>(mFetchedBytes / std::max<uint64_t>(mFetchedRows, 1), 1);
}

uint64_t RowCache::GetChosenBytes() const {
    // For 10 million rows of 200 bytes this is 2,000,000,000 / 8 = 250,000,000 bytes, which lies
    // between the bounds.
    return std::clamp(mTableRows * GetRowBytes() / kTableShareOfChosen, kFewestChosenBytes, kMostChosenBytes);
}

// Asks the reader which ids it wants next, when a chosen batch is likely to pay. An empty result
// leaves Fetch to its plain read-ahead.
std::vector<DBRecordId> TableView::ChosenWalk(DBRecordId id, const RowCache& cache, const UpcomingIds& upcoming) {
    // After id 100, the ids 101 to 108 count as sequential and are read in turn; 109, or 99, may
    // start a chosen batch.
    if (id > cache.mLastAsked && id - cache.mLastAsked <= kMaxSequentialStep) return {};
    // The size of the rows is learnt from those fetched before, the first of the walk at least.
    if (cache.mFetchedRows == 0) return {};
    const uint64_t rowBytes = cache.GetRowBytes();
    if (rowBytes > kMostPassedRowBytes) return {};
    // Asks for about as many ids as fill the batch, 250,000,000 / 200 = 1,250,000 in the case
    // above, and for no fewer than the 2 that FetchChosen needs.
    return upcoming(std::max<uint64_t>(cache.GetChosenBytes() / rowBytes, 2));
}

Error TableView::Fetch(DBRecordId id, RowCache& cache, bool walking, std::vector<DBRecordId>& walk) {
    const bool current = cache.mVersion == mStore->GetVersion();
    // The epoch can move without this table's store having changed; rows of the same store version
    // are still good.
    if (current && cache.Covers(id)) return {};
    const bool sequential = id > cache.mLastAsked && id - cache.mLastAsked <= kMaxSequentialStep;
    cache.mTableRows = static_cast<uint64_t>(mStore->GetIds().GetCount());
    // FetchChosen returns true when it has dealt with the request, even if it failed, and then
    // `error` is the answer. On false it has left the cache alone and the plain way below is
    // taken.
    if (Error error; !walk.empty() && FetchChosen(id, cache, walk, error)) return error;
    // A reader whose rows are spoilt by commits as it goes starts afresh each time.
    const bool goesOn = sequential && current;
    // The read-ahead grows while the reader goes on in order: 1, 16, 256 and 512 rows on a walk,
    // and 1, 4, 16, 64, 256 and 512 otherwise. A jump sets it back to 1, so that scattered reads
    // do not fetch rows nobody wants.
    cache.mReadAhead = goesOn ? std::min(cache.mReadAhead * (walking ? 16 : 4), kMaxReadAheadRows) : 1;
    cache.mRows.clear();
    cache.mBytes.clear();
    cache.mChosen = false;
    cache.mFirst = id;
    cache.mNext = 0;
    // The scan starts at `id` and may begin with a later row if that one is missing. A row is
    // added before the limits are tested, so even one larger than kMaxReadAheadBytes is held.
    const Error error = mStore->Scan(id, [&](DBRecordId found, std::string_view image) {
        cache.mRows.push_back({found, cache.mBytes.size(), image.size()});
        cache.mBytes += image;
        return cache.mRows.size() < cache.mReadAhead && cache.mBytes.size() < kMaxReadAheadBytes;
    });
    cache.mFetchedBytes += cache.mBytes.size();
    cache.mFetchedRows += cache.mRows.size();
    cache.mVersion = mStore->GetVersion();
    return error;
}

// Fills the cache with the rows of a walk, read in the order of the store but handed out in the
// order of the walk. It sorts the wanted ids, passes over the store to collect their rows, and
// notes for each place of the walk which row it got.
bool TableView::FetchChosen(DBRecordId id, RowCache& cache, std::vector<DBRecordId>& walk, Error& error) {
    const uint64_t rowBytes = cache.GetRowBytes();
    const uint64_t mostBytes = cache.GetChosenBytes() / 2 * 3;
    // Nothing in the cache or in `walk` has been touched up to the last of these refusals, so the
    // caller can still read in the plain way.
    if (walk.size() < 2 || walk.front() != id) return false;
    // The ids in the order of the store, each with its place in the walk.
    std::vector<std::pair<DBRecordId, uint32_t>> wanted;
    wanted.reserve(walk.size());
    for (uint32_t place = 0; place < walk.size(); ++place) wanted.emplace_back(walk[place], place);
    // Equal ids end up side by side, ordered by their places, so a record that the walk visits
    // twice is stored once and given to both places.
    std::ranges::sort(wanted);
    const DBRecordId first = wanted.front().first;
    if (first == 0) return false;

    cache.mRows.clear();
    cache.mBytes.clear();
    // Room for what the batch is expected to hold and a quarter more, so that the bytes are seldom moved as they grow.
    cache.mBytes.reserve(std::min<uint64_t>(rowBytes * wanted.size() / 4 * 5, mostBytes));
    cache.mChosen = true;
    cache.mWalk = std::move(walk);
    // Places start as not reached, which differs from having no row: a batch that fills up leaves
    // the rest like this, and those records may well exist.
    cache.mWalkRow.assign(cache.mWalk.size(), RowCache::kNotReached);
    cache.mWalkNext = 0;
    cache.mFirst = first;
    cache.mNext = 0;
    size_t next = 0;
    // Settles the next wanted id, with a row or with kNoRow, and moves on to the one after it. It
    // may be called only while `next` is within `wanted`.
    const auto reach = [&](uint32_t row) { cache.mWalkRow[wanted[next++].second] = row; };
    bool full = false;
    // Each pass goes on over the store for as long as the next wanted id lies close enough, and stops to seek it
    // where it does not: ids spread over a large table are sought in their order, each near the last.
    for (bool sought = true; !error && !full && sought && next < wanted.size();) {
        // Set again just when the pass stops to seek. A pass that ends because the store has no
        // more rows leaves it false, which ends the loop.
        sought = false;
        error = mStore->Scan(wanted[next].first, [&](DBRecordId found, std::string_view image) {
            // An id that the pass goes beyond has no row.
            while (wanted[next].first < found) {
                reach(RowCache::kNoRow);
                if (next == wanted.size()) return false;
            }
            // A row that nobody asked for lies between two wanted ones and is passed over.
            if (wanted[next].first != found) return true;
            const size_t needed = cache.mBytes.size() + image.size();
            // The first row is taken whatever its size, so that a batch is not left empty by one
            // very long record.
            if (needed > mostBytes && !cache.mRows.empty()) {
                full = true;
                return false;
            }
            // Doubles the room up to mostBytes, and goes beyond that just when a single row needs
            // more; growing by each row would copy the bytes again and again.
            if (needed > cache.mBytes.capacity()) {
                cache.mBytes.reserve(
                    std::max<uint64_t>(needed, std::min<uint64_t>(2 * cache.mBytes.capacity(), mostBytes)));
            }
            const auto row = static_cast<uint32_t>(cache.mRows.size());
            cache.mRows.push_back({found, cache.mBytes.size(), image.size()});
            cache.mBytes += image;
            while (next < wanted.size() && wanted[next].first == found) reach(row);
            // The distance in ids stands for the number of rows between. After row 100, a next id
            // of 116 is reached by going on, while 117 is sought in a new pass.
            sought = next < wanted.size() && wanted[next].first - found > kRowsPassedPerSeek;
            return next < wanted.size() && !sought;
        });
    }
    // Those beyond the last row have none either.
    while (!error && !full && next < wanted.size()) reach(RowCache::kNoRow);
    cache.mFetchedBytes += cache.mBytes.size();
    cache.mFetchedRows += cache.mRows.size();
    cache.mVersion = mStore->GetVersion();
    return true;
}

uint64_t TableView::GetCommittedModCount(DBRecordId id, std::string_view image) const {
    const Guard guard = Lock();
    const auto pending = mPending.find(id);
    // For a pending row the image at hand may carry the raised count, so the count is taken from
    // the original that Open kept.
    return RowImage::GetModCount(pending == mPending.end() ? image : std::string_view(pending->second.original));
}

// Reads the count afresh rather than from a cached image. A record marked as deleted here counts
// as missing, although the store still has it.
Error TableView::ReadCommittedModCount(DBRecordId id, uint64_t& count) {
    count = 0;
    const Guard guard = Lock();
    if (mClosed || id == 0) return Error::kRecordMissing;
    if (const auto pending = mPending.find(id); pending != mPending.end()) {
        if (pending->second.isDeleted) return Error::kRecordMissing;
        count = RowImage::GetModCount(pending->second.original);
        return {};
    }
    return mStore->ReadModCount(id, count);
}

// Adds the records whose keys lie in the ranges. False means that the index could not be used or
// read, and `records` is then unchanged, so the caller can search in another way.
bool TableView::Collect(const IndexSpec& spec, std::span<const KeyRange> ranges, DBRidList& records) {
    const Guard guard = Lock();
    if (mClosed) return true;
    DBRidList found;
    // An empty table has nothing to find, so no index is asked for.
    if (!mStore->GetIds().IsClear()) {
        const FieldIndex* index = mStore->GetIndex(spec, !mProxy.GetFileUser().IsReadOnly());
        if (!index) return false;
        for (const KeyRange& range : ranges) {
            if (index->Collect(range, found)) return false;
        }
    }
    // The store's index knows the committed values of pending rows, which may have changed. If
    // record 5 was stored with A and now holds B, it is dropped from the results for A here, and
    // found for B through the pending index below.
    records |= found -= mPendingIds;
    if (mPending.empty()) return true;
    const auto& entries = GetPendingIndex(spec).entries;
    for (const KeyRange& range : ranges) {
        // The entries are ordered by key and then by id. Id 0 is not used for a record, so the
        // search starts before the first record with the lowest key.
        auto entry = entries.lower_bound({range.low, 0});
        for (; entry != entries.end() && range.Contains(entry->first); ++entry) records.Set(entry->second);
    }
    return true;
}

TableView::PendingIndex& TableView::GetPendingIndex(const IndexSpec& spec) {
    const auto found = std::ranges::find(mPendingIndexes, spec, &PendingIndex::spec);
    // A new index begins with all pending rows marked stale, so the loop below fills it just as it
    // later refreshes it.
    PendingIndex& index =
        found != mPendingIndexes.end() ? *found : mPendingIndexes.emplace_back(PendingIndex{spec, {}, {}, mPendingIds});
    for (const DBRecordId id : std::exchange(index.stale, {}).ToVector()) {
        // The keys that were entered for the row are kept by id, because its old image, from which
        // they could be worked out, is gone.
        for (std::string& key : index.keys[id]) index.entries.erase({std::move(key), id});
        index.keys.erase(id);
        const auto row = mPending.find(id);
        // A row that was released or deleted loses its entries and gets no new ones.
        if (row == mPending.end() || row->second.isDeleted) continue;
        for (const std::string& key : index.keys[id] = spec.GetKeys(row->second.image, mLocale)) {
            index.entries.emplace(key, id);
        }
    }
    return index;
}

// Pending rows

PendingRow& TableView::AddPending(DBRecordId id) {
    // Reuses the map node of an earlier row where there is one, which saves allocating a node and
    // often an image. The caller makes sure that `id` is not pending yet.
    if (mSpareRows.empty()) return mPending[id];
    PendingRows::node_type node = std::move(mSpareRows.back());
    mSpareRows.pop_back();
    node.key() = id;
    return mPending.insert(std::move(node)).position->second;
}

void TableView::ErasePending(PendingRows::iterator row) {
    PendingRows::node_type node = mPending.extract(row);
    if (mSpareRows.size() >= kMaxSpareRows) return;
    // Only the memory of the image is kept, and only that of an image of a usual size.
    std::string image = std::move(node.mapped().image);
    image.clear();
    if (image.capacity() > kMaxSpareImageBytes) std::string().swap(image);
    // Resets the row, so that nothing of the old record stays with the spare one, its lock and its
    // original included.
    node.mapped() = PendingRow();
    node.mapped().image = std::move(image);
    mSpareRows.push_back(std::move(node));
}

void TableView::NoteChange(DBRecordId id) {
    // The keys are worked out again when an index is next used, so a record written a cell at a
    // time costs one refresh, not one for each cell.
    for (PendingIndex& index : mPendingIndexes) index.stale.Set(id);
    mStore->NoteDataChange();
}

bool TableView::HasPending() const {
    const Guard guard = Lock();
    return !mPending.empty();
}

PendingRow* TableView::FindPending(DBRecordId id, uint32_t transaction) {
    const Guard guard = Lock();
    const auto found = mPending.find(id);
    // A row that another transaction holds is not given out; the caller gets null, as for a row
    // that is not pending.
    return found != mPending.end() && found->second.transaction == transaction ? &found->second : nullptr;
}

// Makes a stored record pending for one transaction, with its original image beside the one to be
// changed. `row` is set on success only. The set of records stays the same, so the membership
// version does not move.
Error TableView::Open(DBRecordId id, uint32_t transaction, PendingRow*& row) {
    if (mClosed || id == 0) return Error::kRecordMissing;
    const DBFileUser& user = mProxy.GetFileUser();
    DBLock lock;
    const HBAbstractKey path = DBLock::MakePath(mProxy.GetTableKey(), HBAbstractKey::FromSerial(id));
    // The record's lock is taken before the image is read, so that what is read is what the lock
    // protects. On an error further down, the local lock goes with the function.
    if (const Error error = lock.Acquire(DBLockUser(user, transaction), path)) {
        return error == Error::kLockConflict ? DBLockError::WithCode(error, Error::kRecordLocked) : error;
    }
    const unistring userName = user.GetUserName();
    const Guard guard = Lock();
    // A row already pending in this view is refused too, with the transaction that has it named in
    // the error.
    if (const auto other = mPending.find(id); other != mPending.end()) {
        return DBLockError(Error::kRecordLocked, userName, true, other->second.transaction);
    }
    std::string image;
    if (Error error = mStore->Read(id, image)) return error;
    if (image.empty()) return Error::kRecordMissing;
    row = &AddPending(id);
    row->id = id;
    row->transaction = transaction;
    row->lock = std::move(lock);
    // Copied before the count is raised: a record stored with count 4 keeps 4 in the original and
    // is edited with 5.
    row->original = image;
    RowImage::SetModCount(image, RowImage::GetModCount(image) + 1);
    row->image = std::move(image);
    row->prefixVersion = ++mPrefixVersions;
    row->planVersion = mPlan->GetVersion();
    mPendingIds.Set(id);
    mOpenedIds.Set(id);
    NoteChange(id);
    return {};
}

Error TableView::Create(DBRecordId id, uint32_t transaction, PendingRow*& row) {
    const Guard guard = Lock();
    if (mClosed) return mPlan->GetStatus();
    if (mStore->GetStatus()) return mStore->GetStatus();
    const auto hasId = [id](const TableView* view) { return view->mPendingIds.IsSet(id); };
    // A record that another user has created is not in the store yet, so the pending rows of all
    // views are looked through as well.
    if (id != 0 && (mStore->GetIds().IsSet(id) || std::ranges::any_of(mStore->GetViews(), hasId)))
        return Error::kIDExists;
    // Id 0 asks for a new one; getting 0 back means that none could be reserved.
    if (id == 0 && (id = mStore->ReserveIds(1)) == 0) return Error::kOutOfRange;
    // Tells the store about an id that the caller chose as well, before any row with it is
    // committed.
    mStore->NoteIdTaken(id);
    row = &AddPending(id);
    row->id = id;
    row->transaction = transaction;
    row->isNew = true;
    row->image.reserve(mTypicalImageSize);
    RowImage::SetModCount(row->image, 1);
    // The image holds the modification count and nothing else, so its cells are fully known. That
    // lets PutCell append new cells without searching the image.
    row->cellFields = FieldBit(RowImage::kModCountField);
    row->greatestCellField = RowImage::kModCountField;
    row->greatestCellRepetition = 1;
    row->knowsCells = true;
    row->prefixVersion = ++mPrefixVersions;
    row->planVersion = mPlan->GetVersion();
    mPendingIds.Set(id);
    // A new record changes which records there are, unlike one that is opened.
    ++mMembershipVersion;
    NoteChange(id);
    return {};
}

bool TableView::PutCell(PendingRow& row, const RowImage::Cell& cell) {
    const Guard guard = Lock();
    return PutCellLocked(row, cell);
}

bool TableView::PutCell(PendingRow& row, FieldId field, uint16_t repetition, const DBData& value,
                        std::string& scratch) {
    // Copying is cheaper than moving the image for all but long values.
    constexpr size_t kTakenBytes = size_t{1} << 20;
    // Shorter values are encoded under the lock, straight into the image if the cell is known to
    // be absent. Longer ones are encoded before the lock is taken, so that others do not wait for
    // it.
    if (value.GetMemoryFootprint() < kTakenBytes) {
        // Taken once for the cell: a record of many fields is written a cell at a time.
        const Guard guard = Lock();
        if (!IsSurelyAbsent(row, field, repetition)) {
            RowImage::Encode(value, scratch);
            return PutCellLocked(row, {field, repetition, scratch});
        }
        // False means that nothing was appended, so there is no change to note.
        if (!RowImage::AppendValue(row.image, field, repetition, value)) return false;
        NoteCell(row, field, repetition);
        return true;
    }
    // Room before the value for what comes before it in a short image, which a long value then need not be copied to.
    constexpr size_t kImageMoved = 4096;
    size_t room = row.image.size() <= kImageMoved ? row.image.size() + RowImage::kMaxCellHead : 0;
    RowImage::Encode(value, scratch, room);
    // Fewer bytes than the room asked for mean that none was left in front; substr with that
    // offset would then throw.
    if (scratch.size() < room) room = 0;
    const Guard guard = Lock();
    // The footprint was an estimate; what counts for taking the buffer over instead of copying it
    // is the encoded size without the room.
    if (scratch.size() - room >= kTakenBytes && IsSurelyAbsent(row, field, repetition)) {
        RowImage::AppendTaking(row.image, field, repetition, scratch, room);
        NoteCell(row, field, repetition);
        return true;
    }
    return PutCellLocked(row, {field, repetition, std::string_view(scratch).substr(room)});
}

// Puts a cell into the image and returns whether that changed it. Must be called with the lock
// held.
bool TableView::PutCellLocked(PendingRow& row, const RowImage::Cell& cell) {
    if (IsSurelyAbsent(row, cell.field, cell.repetition)) {
        // Emptying a cell that is not there changes nothing.
        if (cell.bytes.empty()) return false;
        // Appending leaves the prefix version as it is, so CopyPending copies just the new bytes.
        // Put may alter bytes in the middle, and so gets a new version below.
        RowImage::Append(row.image, cell);
    } else if (RowImage::Put(row.image, cell)) {
        row.prefixVersion = ++mPrefixVersions;
    } else {
        return false;
    }
    NoteCell(row, cell.field, cell.repetition);
    return true;
}

bool TableView::IsSurelyAbsent(const PendingRow& row, FieldId field, uint16_t repetition) {
    const uint64_t bit = FieldBit(field);
    // Suppose the greatest cell is field 80, repetition 2. Field 90 and repetition 3 of field 80
    // are absent, and so is field 5 if its bit is clear. Field 70 has no bit and lies below 80, so
    // it may be there and has to be searched for.
    return row.knowsCells && ((bit && !(row.cellFields & bit)) || field > row.greatestCellField ||
                              (field == row.greatestCellField && repetition > row.greatestCellRepetition));
}

void TableView::NoteCell(PendingRow& row, FieldId field, uint16_t repetition) {
    // The bit stays set when the cell is emptied later. That costs a search, while a bit cleared
    // wrongly would let a second cell for the same field be appended.
    row.cellFields |= FieldBit(field);
    if (field > row.greatestCellField) {
        row.greatestCellField = field;
        row.greatestCellRepetition = repetition;
    } else if (field == row.greatestCellField) {
        row.greatestCellRepetition = std::max(row.greatestCellRepetition, repetition);
    }
    if (row.image.size() > mTypicalImageSize) mTypicalImageSize = std::min(row.image.size(), kMaxReservedImageSize);
    NoteChange(row.id);
}

void TableView::SetImage(PendingRow& row, std::string image) {
    const Guard guard = Lock();
    row.image = std::move(image);
    // The new image may hold any cells, so from here on each cell is put by searching for it. The
    // new prefix version has cached copies made afresh.
    row.knowsCells = false;
    row.prefixVersion = ++mPrefixVersions;
    NoteChange(row.id);
}

void TableView::MarkDeleted(PendingRow& row) {
    const Guard guard = Lock();
    // The row stays pending until Release, which lets Read answer that the record is gone while
    // the store still has it.
    row.isDeleted = true;
    mDeletedIds.Set(row.id);
    ++mMembershipVersion;
    NoteChange(row.id);
}

// Ends the pending state of rows, whether they were committed or given up. The pointers in `rows`
// must not be used afterwards, since the rows are reset or freed.
void TableView::Release(std::span<PendingRow* const> rows) {
    const Guard guard = Lock();
    if (std::ranges::any_of(rows, [](const PendingRow* row) { return row->isNew || row->isDeleted; })) {
        ++mMembershipVersion;
    }
    // When as many rows are released as are pending, they are taken to be all of them, and the
    // sets and indexes are emptied in one go.
    if (rows.size() == mPending.size()) {
        while (!mPending.empty()) ErasePending(mPending.begin());
        mPendingIds = mOpenedIds = mDeletedIds = {};
        mPendingIndexes.clear();
        const auto isIdle = [](const TableView* view) { return view->mPending.empty(); };
        // Waits until no view of the table has a pending row, since the serial numbers are kept by
        // the store for all of them.
        if (!mClosed && std::ranges::all_of(mStore->GetViews(), isIdle)) mStore->ForgetSerials();
        return mStore->NoteDataChange();
    }
    for (const PendingRow* row : rows) {
        // Copied first, because ErasePending resets the row that the pointer leads to.
        const DBRecordId id = row->id;
        for (DBRidList* ids : {&mPendingIds, &mOpenedIds, &mDeletedIds}) ids->Clear(id);
        if (const auto pending = mPending.find(id); pending != mPending.end()) ErasePending(pending);
        NoteChange(id);
    }
}

// Global fields

std::string& TableView::Globals() {
    // Read from the store on first use and then kept for this user, so later changes by others to
    // the stored globals do not show here. Needs the lock.
    if (!mGlobals) mGlobals = mClosed ? std::string() : mStore->ReadGlobals();
    return *mGlobals;
}

std::string TableView::GetGlobal(FieldId field, uint16_t repetition) {
    const Guard guard = Lock();
    // Returned as a copy, since a view into the globals would be spoilt by the next PutGlobal.
    return std::string(RowImage::Find(Globals(), field, repetition));
}

bool TableView::PutGlobal(const RowImage::Cell& cell) {
    const Guard guard = Lock();
    // Changes the user's own copy; the file gets it when StoreGlobals is called.
    if (!RowImage::Put(Globals(), cell)) return false;
    mStore->NoteDataChange();
    return true;
}

std::string TableView::CopyGlobals() {
    const Guard guard = Lock();
    return Globals();
}

void TableView::PutBackGlobals(std::string image) {
    const Guard guard = Lock();
    // Equal globals are left alone, so that cached results are not dropped for nothing.
    if (Globals() == image) return;
    Globals() = std::move(image);
    mStore->NoteDataChange();
}

Error TableView::StoreGlobals() {
    const Guard guard = Lock();
    // Globals that were never read cannot have changed.
    if (mClosed || !mGlobals) return {};
    const auto plan = GetPlan();
    // Cells of fields that the table no longer has are not written back.
    const std::string globals = RowImage::Without(*mGlobals, [&](const auto& cell) { return !plan->Find(cell.field); });
    // A plan with an error has no fields, so all cells would have been left out above; writing
    // that would empty the stored globals. Unchanged globals also end here, before a user who may
    // only read would get an error.
    if (plan->GetStatus() || globals == mStore->ReadGlobals()) return {};
    if (mProxy.GetFileUser().IsReadOnly()) return Error::kFileReadOnly;
    SqlTransaction transaction(mStore->GetDatabase());
    if (transaction.GetError()) return transaction.GetError();
    if (Error error = mStore->WriteGlobals(globals)) return error;
    return transaction.Commit();
}

// Notices, sets and visits

void TableView::Post(const RecordNotices& notices) {
    const Guard guard = Lock();
    if (mClosed || notices.IsEmpty() || !mProxy.GetFileUser().HasOption(DBFileUser::kReceivesNotices)) return;
    // The first notice asks the user to process them; those that follow before TakePosted are
    // merged into it without asking again.
    if (mPosted.IsEmpty()) {
        mProxy.GetFileUser().PostNotice([](DBFileUser& user) { DBTableMgr::Of(user).ProcessNotifications(); });
    }
    mPosted.Merge(notices);
}

void TableView::PostToOtherUsers(const RecordNotices& notices) {
    const Guard guard = Lock();
    if (mClosed) return;
    for (TableView* view : mStore->GetViews()) {
        // Taking the lock again in Post is fine, since the views share one recursive mutex.
        if (view != this) view->Post(notices);
    }
}

RecordNotices TableView::TakePosted() {
    const Guard guard = Lock();
    // Leaves the notices empty, so that the next Post asks for processing again.
    return std::exchange(mPosted, {});
}

void TableView::AddList(const std::shared_ptr<DBRowSet>& set) {
    const Guard guard = Lock();
    // The view does not keep its sets alive. Those that are gone are cleared out whenever one is
    // added, which keeps the list from growing without end.
    std::erase_if(mLists, [](const std::weak_ptr<DBRowSet>& list) { return list.expired(); });
    mLists.push_back(set);
}

std::vector<std::shared_ptr<DBRowSet>> TableView::GetLists() {
    std::vector<std::shared_ptr<DBRowSet>> sets;
    const Guard guard = Lock();
    for (const std::weak_ptr<DBRowSet>& list : mLists) {
        // The sets are handed out with ownership, so they stay alive for the caller after the lock
        // is released.
        if (auto set = list.lock()) sets.push_back(std::move(set));
    }
    return sets;
}

void TableView::Visit(const HBAbstractKey& row) {
    const Guard guard = Lock();
    // Visiting 4, 4 and then 7 leaves 7 as the visited record and 4 as the last one; the repeated
    // visit does not push 4 into both places. A key that is no real record is ignored.
    if (row != mVisited && row.IsRealSerialKey()) mLastVisited = std::exchange(mVisited, row);
}

HBAbstractKey TableView::GetVisited() const {
    const Guard guard = Lock();
    return mVisited;
}

HBAbstractKey TableView::GetLastVisited() const {
    const Guard guard = Lock();
    return mLastVisited;
}

}  // namespace Zelto
