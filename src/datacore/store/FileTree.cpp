#include "datacore/store/FileTree.h"

#include "basekit/thread/BackgroundRelease.h"

#include "datacore/store/HBAbstractKey.h"
#include "datacore/store/SqlTransaction.h"
#include "datacore/store/StoppableCommits.h"

namespace Zelto {
namespace {

constexpr std::string_view kAboveAllPaths = "\xFF\xFF\xFF";
// Each read from the table takes a batch of rows from where it starts. The batch halves while the rows that it brings
// go mostly unused, as in a walk that reads a few rows of each of many large subtrees, and doubles again while they are
// used, as in a walk through a whole subtree. Reading one row in eight counts as using them: a walk that reads two rows
// of each of many small subtrees, as of many fields, is served by a few large batches rather than one small one each.
// Once the cache is half full, unused rows would soon fill it and push out those that are used: from there on, a batch
// counts as used only when one row in two of it is read.
constexpr size_t kRowsPerLoad = 64;
constexpr size_t kFewestRowsPerLoad = 4;
constexpr size_t kRowsForEachUsedRow = 8;
constexpr size_t kRowsForEachUsedRowOfFullerCache = 2;
constexpr size_t kLargestCachedValue = size_t{2} << 20;
constexpr size_t kCacheLimit = size_t{32} << 20;
// A full cache lets go of its least used rows until it holds this share of its bound, so that the rows that are read
// again and again stay, and letting go, which looks at every row, comes seldom.
constexpr size_t kKeptQuarters = 2;
/// How many spans of ranks each pass that finds the rows to let go of counts.
constexpr size_t kEvictionSpans = 4096;
/// Above the uses of any row, for those read more than once.
constexpr uint64_t kRereadRank = uint64_t{1} << 63;
constexpr size_t kRowOverhead = 160;
constexpr size_t kRowsPerPut = 64;
// A change of hundreds of thousands of rows takes seconds, and hears a stop every so many of them.
constexpr size_t kRowsBetweenAsks = 1024;
// A watch that would keep more children than this is lost: its holder reads them all again as readily.
constexpr size_t kWatchedChildrenLimit = 4096;

// Values above 1 KB are left on the disk until they are asked for.
constexpr std::string_view kLoadForward =
    "SELECT path, length(value), iif(length(value) <= 1024, value, NULL) FROM tree "
    "WHERE path >= ? AND path < x'FFFFFF' ORDER BY path";
constexpr std::string_view kLoadBackward =
    "SELECT path, length(value), iif(length(value) <= 1024, value, NULL) FROM tree "
    "WHERE path < ? AND path >= x'' ORDER BY path DESC";

TreeValue MakeValue(BlobProxy bytes) { return std::make_shared<const std::string>(bytes.AsStringView()); }

}  // namespace

FileTree::FileTree(std::shared_ptr<SqlDatabase> database, size_t cacheBytes)
    : KeyTree(database->GetMutex()),
      mDatabase(std::move(database)),
      mCacheLimit(cacheBytes ? cacheBytes : kCacheLimit),
      mBatch(kRowsPerLoad) {}

Error FileTree::CreateTable() {
    return mDatabase->Execute("CREATE TABLE tree (path BLOB NOT NULL UNIQUE, value BLOB)");
}

Error FileTree::Check() {
    if (Error error = Load({}, Direction::kForward, kRowsPerLoad)) return error;
    return Load(kAboveAllPaths, Direction::kBackward, kRowsPerLoad);
}

Error FileTree::FitWholeTree(size_t most) {
    const std::scoped_lock guard(*GetMutex());
    // A value that a load leaves on the disk counts for nothing until it is read; SQLite tells a length without
    // reading the value.
    SqlStatement measure = mDatabase->Prepare(
        "SELECT count(*), total(length(path)) + total(iif(length(value) <= 1024, length(value), 0)) FROM tree");
    if (!measure.Step()) {
        const Error error = measure.GetError();
        if (error) mDatabase->NoteFailedRead(error);
        return error;
    }
    const auto rows = static_cast<size_t>(measure.GetInteger(0));
    const auto bytes = static_cast<size_t>(measure.GetDouble(1));
    const size_t whole = rows * kRowOverhead + bytes;
    if (whole < most) mCacheLimit = std::max(mCacheLimit, whole + whole / 8);
    return {};
}

size_t FileTree::NextBatch() {
    if (mRowsOfLastLoad > 0) {
        const bool fuller = mCachedBytes * 2 > mCacheLimit;
        const size_t rowsForEachUsedRow = fuller ? kRowsForEachUsedRowOfFullerCache : kRowsForEachUsedRow;
        const bool used = mHitsSinceLoad * rowsForEachUsedRow >= mRowsOfLastLoad;
        mBatch = used ? std::min(mBatch * 2, kRowsPerLoad) : std::max(mBatch / 2, kFewestRowsPerLoad);
    }
    mHitsSinceLoad = 0;
    return mBatch;
}

void FileTree::DropCacheIfNeeded() {
    if (mSeenRollbacks != mDatabase->GetRollbackCount()) {
        LoseWatches();
        return DropCache();
    }
    if (mCachedBytes > mCacheLimit) Evict();
}

void FileTree::Evict() {
    // The rows that were read at most once go first, the least lately used of them first; then those read again,
    // so that a walk that reads each of many rows once does not push out the rows that are read again and again.
    const size_t kept = mCacheLimit / 4 * kKeptQuarters;
    const std::optional<uint64_t> found = FindLastEvictedRank(mCachedBytes - std::min(mCachedBytes, kept));
    if (!found) return DropCache();
    const uint64_t last = *found;
    const auto goes = [last](const Row& row) { return GetEvictionRank(row) <= last; };

    // What is known of a range holds up to the first row that goes; after it, from the next row that stays. The rows
    // and the ranges are both in the order of their paths, so one pass goes through both.
    Ranges known;
    const auto keep = [&](std::string_view start, std::string_view end) {
        if (start < end) known.emplace_hint(known.end(), start, end);
    };
    auto row = mRows.begin();
    // Rows outside the known ranges are those that commits put there.
    const auto passRows = [&](const std::string* limit) {
        while (row != mRows.end() && (!limit || row->first < *limit)) {
            row = goes(row->second) ? mRows.erase(row) : std::next(row);
        }
    };
    for (const auto& [start, end] : mKnown) {
        passRows(&start);
        std::string from = start;
        while (row != mRows.end() && row->first < end) {
            if (!goes(row->second)) {
                ++row;
                continue;
            }
            keep(from, row->first);
            while (row != mRows.end() && row->first < end && goes(row->second)) row = mRows.erase(row);
            from = row != mRows.end() && row->first < end ? row->first : end;
        }
        keep(from, end);
    }
    passRows(nullptr);
    mKnown = std::move(known);
    mCachedBytes = mKnown.size() * kRowOverhead;
    for (const auto& [path, kept] : mRows) mCachedBytes += CountedSize(kept);
}

std::optional<uint64_t> FileTree::FindLastEvictedRank(size_t bytes) const {
    // Ranks are the clock's values, those of the rows read again above all others. Each pass counts the bytes of the
    // rows in each of some spans of ranks and finds the span in which the rows that go end; the next counts within that
    // span, down to a single rank. So letting go needs no list of the rows, which would hold megabytes when the cache
    // is at its fullest.
    const uint64_t ranksOfClass = mClock + 1;
    const auto positionOf = [ranksOfClass](const Row& row) {
        const uint64_t rank = GetEvictionRank(row);
        return (rank & kRereadRank ? ranksOfClass : 0) + (rank & ~kRereadRank);
    };
    std::vector<size_t> spans(kEvictionSpans);
    uint64_t from = 0;
    uint64_t width = (ranksOfClass * 2 + kEvictionSpans - 1) / kEvictionSpans;
    for (;;) {
        std::ranges::fill(spans, 0);
        for (const auto& [path, row] : mRows) {
            const uint64_t position = positionOf(row);
            if (position >= from && (position - from) / width < kEvictionSpans) {
                spans[(position - from) / width] += CountedSize(row);
            }
        }
        size_t span = 0;
        while (span < kEvictionSpans && spans[span] < bytes) bytes -= spans[span++];
        if (span == kEvictionSpans) return std::nullopt;
        from += span * width;
        if (width == 1) break;
        width = (width + kEvictionSpans - 1) / kEvictionSpans;
    }
    return from < ranksOfClass ? from : (from - ranksOfClass) | kRereadRank;
}

void FileTree::DropCache() {
    // A full cache holds hundreds of thousands of rows. After a rollback a stopped commit may be waiting, so they go on
    // a thread of their own; otherwise they are freed here, since the cache passes its bound many times in a large
    // write, and a thread that freed them meanwhile would keep the allocator busy under this one.
    if (mSeenRollbacks != mDatabase->GetRollbackCount()) {
        BackgroundRelease::Clear(mRows);
    } else {
        mRows.clear();
    }
    mKnown.clear();
    mCachedBytes = 0;
    mBatch = kRowsPerLoad;
    mRowsOfLastLoad = 0;
    mSeenRollbacks = mDatabase->GetRollbackCount();
}

void FileTree::Touch(Row& row) {
    row.isReread = row.isReread || row.used != 0;
    row.used = ++mClock;
}

uint64_t FileTree::GetEvictionRank(const Row& row) { return row.used | (row.isReread ? kRereadRank : 0); }

FileTree::Ranges::const_iterator FileTree::FindRange(std::string_view path, Direction direction) const {
    const bool forward = direction == Direction::kForward;
    auto range = forward ? mKnown.upper_bound(path) : mKnown.lower_bound(path);
    if (range == mKnown.begin()) return mKnown.end();
    --range;
    return (forward ? path < range->second : path <= range->second) ? range : mKnown.end();
}

FileTree::Ranges::const_iterator FileTree::GetRange(std::string_view path, Direction direction) {
    const auto range = FindRange(path, direction);
    if (range != mKnown.end()) {
        ++mHitsSinceLoad;
        return range;
    }
    if (Load(path, direction, NextBatch())) return range;
    return FindRange(path, direction);
}

Error FileTree::Load(std::string_view path, Direction direction, size_t rows) {
    const bool forward = direction == Direction::kForward;
    SqlStatement select = mDatabase->Prepare(forward ? kLoadForward : kLoadBackward);
    select.Bind(1, path);
    std::string reached(path);
    size_t count = 0;
    // The rows come in order, so each goes in beside the one before it without a search of the cache.
    auto next = mRows.end();
    for (; count < rows && select.Step(); ++count) {
        const std::string rowPath(select.GetBlob(0).AsStringView());
        if (forward ? rowPath < reached : rowPath >= reached) {
            mDatabase->NoteDamage();
            return Error::kFileDamaged;
        }
        reached = forward ? rowPath + '\0' : rowPath;
        if (count == 0) next = mRows.lower_bound(rowPath);
        const size_t before = mRows.size();
        const auto entry = mRows.try_emplace(next, rowPath);
        next = forward ? std::next(entry) : entry;
        if (mRows.size() == before) continue;
        entry->second.isLoaded = select.IsNull(1) || !select.IsNull(2);
        if (!select.IsNull(2)) entry->second.value = MakeValue(select.GetBlob(2));
        mCachedBytes += CountedSize(entry->second);
    }
    mRowsOfLastLoad = count;
    ++mLoads;
    if (Error error = select.GetError()) {
        mDatabase->NoteFailedRead(error);
        return error;
    }
    if (count < rows) reached = forward ? kAboveAllPaths : "";
    AddRange(std::string(forward ? path : reached), std::string(forward ? reached : path));
    return {};
}

void FileTree::AddRange(std::string start, std::string end) {
    auto range = mKnown.lower_bound(start);
    if (range != mKnown.begin() && std::prev(range)->second >= start) --range;
    while (range != mKnown.end() && range->first <= end) {
        start = std::min(start, range->first);
        end = std::max(end, range->second);
        range = mKnown.erase(range);
    }
    mKnown.emplace(std::move(start), std::move(end));
    mCachedBytes += kRowOverhead;
}

TreeValue FileTree::Read(std::string_view path) {
    DropCacheIfNeeded();
    auto row = mRows.find(path);
    if (row != mRows.end()) {
        ++mHitsSinceLoad;
    } else {
        if (GetRange(path, Direction::kForward) == mKnown.end()) return nullptr;
        row = mRows.find(path);
        if (row == mRows.end()) return nullptr;
    }
    Touch(row->second);
    if (row->second.isLoaded) return row->second.value;

    SqlStatement select = mDatabase->Prepare("SELECT value FROM tree WHERE path = ?");
    if (!select.Bind(1, path).Step()) {
        if (Error error = select.GetError()) mDatabase->NoteFailedRead(error);
        return nullptr;
    }
    TreeValue value = MakeValue(select.GetBlob(0));
    if (value->size() <= kLargestCachedValue) {
        row->second.value = value;
        row->second.isLoaded = true;
        mCachedBytes += value->size();
    }
    return value;
}

std::optional<std::string> FileTree::FindFirst(std::string_view from) {
    DropCacheIfNeeded();
    for (std::string next; from < kAboveAllPaths; from = next) {
        const auto range = GetRange(from, Direction::kForward);
        if (range == mKnown.end()) break;
        const auto row = mRows.lower_bound(from);
        if (row != mRows.end() && row->first < range->second) {
            Touch(row->second);
            return row->first;
        }
        next = range->second;
    }
    return std::nullopt;
}

bool FileTree::HasSubtree(std::string_view path) {
    // As FindFirst, without making the path that it finds: the first row from `path` on tells.
    DropCacheIfNeeded();
    std::string next;
    for (std::string_view from = path; from < kAboveAllPaths; from = next) {
        const auto range = GetRange(from, Direction::kForward);
        if (range == mKnown.end()) return false;
        const auto row = mRows.lower_bound(from);
        if (row != mRows.end() && row->first < range->second) {
            Touch(row->second);
            return row->first.starts_with(path);
        }
        // A range known to be empty that ends past the subtree leaves nothing in it.
        if (!range->second.starts_with(path)) return false;
        next = range->second;
    }
    return false;
}

std::optional<std::string> FileTree::FindLast(std::string_view limit) {
    DropCacheIfNeeded();
    for (std::string next; !limit.empty(); limit = next) {
        const auto range = GetRange(limit, Direction::kBackward);
        if (range == mKnown.end()) break;
        const auto after = mRows.lower_bound(limit);
        if (after != mRows.begin() && std::prev(after)->first >= range->first) {
            const auto row = std::prev(after);
            Touch(row->second);
            return row->first;
        }
        next = range->first;
    }
    return std::nullopt;
}

Error FileTree::Apply(const ChangeSet& changes) {
    if (changes.IsEmpty()) return {};
    SqlTransaction transaction(*mDatabase, SqlTransaction::Durability::kDeferred);
    if (Error error = transaction.GetError()) return error;
    if (Error error = Write(changes)) return error;
    // Should the commit fail, its rollback drops the cache.
    NoteChanges(changes);
    if (StoppableCommits::IsStopAsked()) return Error::kUserCanceled;
    return transaction.Commit();
}

bool FileTree::IsKnownEmpty(std::string_view start, std::string_view end) const {
    const auto range = FindRange(start, Direction::kForward);
    if (range == mKnown.end() || range->second < end) return false;
    const auto row = mRows.lower_bound(start);
    return row == mRows.end() || row->first >= end;
}

/// The statement that writes `count` rows, each a path and its value, and each in place of any row of its path. A
/// statement that fails fails the transaction that it is part of, which is rolled back whole, so it keeps no journal of
/// its own to undo just its own rows: SQLite would otherwise copy each page that it first changes to a file of
/// temporary pages, once for each statement of a transaction that writes many.
std::string FileTree::PutStatement(size_t count) {
    std::string sql = "INSERT OR FAIL INTO tree (path, value) VALUES (?, ?)";
    for (size_t row = 1; row < count; ++row) sql += ", (?, ?)";
    return sql + " ON CONFLICT (path) DO UPDATE SET value = excluded.value";
}

Error FileTree::Write(const ChangeSet& changes) {
    DropCacheIfNeeded();
    size_t sinceAsked = 0;
    const auto mustStop = [&sinceAsked](size_t rows) {
        if ((sinceAsked += rows) < kRowsBetweenAsks) return false;
        sinceAsked = 0;
        return StoppableCommits::IsStopAsked();
    };
    SqlStatement erase = mDatabase->Prepare("DELETE FROM tree WHERE path >= ? AND path < ?");
    for (const std::string& path : changes.GetErased()) {
        if (mustStop(1)) return Error::kUserCanceled;
        // A subtree that is made afresh most often had nothing in it.
        const std::string end = SubtreeEnd(path);
        if (IsKnownEmpty(path, end)) continue;
        if (Error error = erase.Bind(1, path).Bind(2, end).Run()) return error;
    }
    // Rows go many to a statement, since each run of one has a cost of its own. The texts are never destroyed, since a
    // file may still be closed, and its state written, while the program's statics go.
    static const std::string& kPutMany = *new std::string(PutStatement(kRowsPerPut));
    static const std::string& kPutOne = *new std::string(PutStatement(1));
    auto row = changes.GetRows().begin();
    const auto put = [&](SqlStatement& statement, size_t count) {
        if (mustStop(count)) return Error(Error::kUserCanceled);
        for (int parameter = 1; count > 0; --count, ++row, parameter += 2) {
            const auto& [path, value] = *row;
            statement.Bind(parameter, path);
            value ? statement.Bind(parameter + 1, *value) : statement.BindNull(parameter + 1);
        }
        return statement.Run();
    };
    size_t left = changes.GetRows().size();
    if (left >= kRowsPerPut) {
        SqlStatement many = mDatabase->Prepare(kPutMany);
        for (; left >= kRowsPerPut; left -= kRowsPerPut) {
            if (Error error = put(many, kRowsPerPut)) return error;
        }
    }
    if (left > 0) {
        SqlStatement one = mDatabase->Prepare(kPutOne);
        for (; left > 0; --left) {
            if (Error error = put(one, 1)) return error;
        }
    }
    return {};
}

std::shared_ptr<FileTree::Watch> FileTree::WatchChildren(std::string node) {
    DropCacheIfNeeded();
    std::erase_if(mWatches, [](const std::weak_ptr<Watch>& watch) { return watch.expired(); });
    auto watch = std::make_shared<Watch>();
    watch->node = std::move(node);
    mWatches.push_back(watch);
    return watch;
}

bool FileTree::IsKept(const Watch& watch) {
    DropCacheIfNeeded();
    return !watch.isLost;
}

std::shared_ptr<void>& FileTree::GetAttachment(std::string_view name) {
    auto attachment = mAttachments.find(name);
    if (attachment == mAttachments.end()) attachment = mAttachments.emplace(std::string(name), nullptr).first;
    return attachment->second;
}

void FileTree::LoseWatches() {
    for (const std::weak_ptr<Watch>& held : mWatches) {
        if (const std::shared_ptr<Watch> watch = held.lock()) {
            watch->isLost = true;
            watch->touched.clear();
        }
    }
}

void FileTree::NoteWatched(const ChangeSet& changes) {
    for (const std::weak_ptr<Watch>& held : mWatches) {
        const std::shared_ptr<Watch> watch = held.lock();
        if (!watch || watch->isLost) continue;
        const auto note = [&watch](std::string_view path, bool erased) {
            if (!path.starts_with(watch->node) || path.size() == watch->node.size()) {
                // A subtree erased at the node or above it takes all of its children with it.
                if (erased && watch->node.starts_with(path)) watch->isLost = true;
                return;
            }
            const size_t size = HBAbstractKey::MeasureSubKey(path.substr(watch->node.size()));
            if (size == 0) return;
            watch->touched.emplace(path.substr(0, watch->node.size() + size));
            if (watch->touched.size() > kWatchedChildrenLimit) watch->isLost = true;
        };
        for (const std::string& path : changes.GetErased()) note(path, true);
        // The rows come in the order of their paths, so those of one child come together.
        std::string_view child;
        for (const auto& [path, value] : changes.GetRows()) {
            if (watch->isLost) break;
            if (!child.empty() && path.starts_with(child)) continue;
            note(path, false);
            const auto last = watch->touched.upper_bound(path);
            child = last != watch->touched.begin() && path.starts_with(*std::prev(last))
                        ? std::string_view(*std::prev(last))
                        : std::string_view();
        }
        if (watch->isLost) watch->touched.clear();
    }
}

void FileTree::NoteChanges(const ChangeSet& changes) {
    DropCacheIfNeeded();
    if (!mWatches.empty()) NoteWatched(changes);
    // Rows that would overfill the cache on their own would only push out all that it holds and then each other, so it
    // goes at once.
    const bool cached = changes.GetRows().size() * kRowOverhead <= mCacheLimit / 4 * kKeptQuarters;
    if (!cached) DropCache();
    for (const std::string& path : changes.GetErased()) {
        ++mVersions[GetVersionSlot(path)];
        if (path.empty()) {
            for (auto& version : mVersions) ++version;
        }
        if (!cached) continue;
        const auto first = mRows.lower_bound(path);
        const auto end = mRows.lower_bound(SubtreeEnd(path));
        for (auto row = first; row != end; ++row) mCachedBytes -= CountedSize(row->second);
        mRows.erase(first, end);
    }
    for (const auto& [path, value] : changes.GetRows()) {
        ++mVersions[GetVersionSlot(path)];
        if (!cached) continue;
        const bool keep = !value || value->size() <= kLargestCachedValue;
        const auto [row, isNew] = mRows.try_emplace(path);
        if (!isNew) mCachedBytes -= CountedSize(row->second);
        row->second.value = keep ? value : nullptr;
        row->second.isLoaded = keep;
        row->second.used = ++mClock;
        mCachedBytes += CountedSize(row->second);
    }
    if (mCachedBytes > mCacheLimit) Evict();
}

size_t FileTree::CountedSize(const Row& row) {
    return kRowOverhead + (row.isLoaded && row.value ? row.value->size() : 0);
}

size_t FileTree::GetVersionSlot(std::string_view path) {
    const BlobProxy bytes = path;
    if (bytes.empty()) return 0;
    return bytes[0] == 0xFF && bytes.size() > 1 ? 0x80 | bytes[1] : bytes[0];
}

uint64_t FileTree::GetVersion(std::string_view path) const {
    return mVersions[GetVersionSlot(path)] + mDatabase->GetRollbackCount();
}

}  // namespace Zelto
