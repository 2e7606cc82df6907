#pragma once

#include "datacore/store/KeyTree.h"

#include <array>
#include <atomic>
#include <set>
#include <vector>

namespace Zelto {

class SqlDatabase;

/// The key tree of a database file: one SQL table behind a cache. The cache knows some ranges of paths completely, so
/// it also answers walks and questions about rows that do not exist. Past its bound it lets go of the rows that were
/// used least lately, and of what it knew of the ranges around them; after a rollback it starts afresh.
///
/// A read that fails finds nothing; the database then refuses all writes with the read's error, and the file's users
/// close with it, so nothing is built on the wrong answer and whoever read it learns of the failure.
class FileTree final : public KeyTree {
public:
    /// `cacheBytes` bounds the cache; 0 for the usual bound.
    explicit FileTree(std::shared_ptr<SqlDatabase> database, size_t cacheBytes = 0);

    Error CreateTable();
    /// Reads both ends of the table, to tell whether it can be used at all.
    Error Check();

    TreeValue Read(std::string_view path) override;
    std::optional<std::string> FindFirst(std::string_view from) override;
    std::optional<std::string> FindLast(std::string_view limit) override;
    bool HasSubtree(std::string_view path) override;
    /// Joins the transaction that is under way, or makes one that does not wait for the disk.
    Error Apply(const ChangeSet& changes) override;

    /// Goes up with every change below the first sub-key of `path`. Needs no lock.
    uint64_t GetVersion(std::string_view path) const;
    /// How many reads from the table the cache has made, to tell what it kept.
    uint64_t GetLoadCount() const { return mLoads; }
    /// For work that walks the whole tree several times over, as a save of the file as a document does: the cache may
    /// hold as much as all the rows of the tree, where it holds less than `most`, so that each walk after the first
    /// finds them there rather than letting go of the rows that it reads next. The bound stays as it was for a larger
    /// tree, whose walks would not fit anyway; it never falls below the usual one.
    Error FitWholeTree(size_t most);

    /// The children of a node that commits have touched since the watch began: for each row written and each subtree
    /// erased below `node`, the path of the child of `node` that holds it. Lost when that can no longer be told: after
    /// a rollback, when the node itself or a subtree that holds it is erased, or when more children were touched than
    /// the watch keeps.
    struct Watch {
        std::string node;
        std::set<std::string, std::less<>> touched;
        bool isLost = false;
    };
    /// A watch from now on, for as long as its holder keeps it.
    std::shared_ptr<Watch> WatchChildren(std::string node);
    /// Whether the watch still tells all that was touched, after whatever rollback came since.
    bool IsKept(const Watch& watch);
    /// What readers of the file keep beside it while it is open, by name: indexes that watches keep true.
    std::shared_ptr<void>& GetAttachment(std::string_view name);
    const KeyTree* FindStoredBelow(std::string_view /*prefix*/) const override { return this; }

private:
    struct Row {
        TreeValue value;
        bool isLoaded = true;  ///< False for a large value that is still on the disk.
        /// When it was last read or written, by mClock; 0 for a row loaded beside others and not read since.
        uint64_t used = 0;
        /// Read again after it was first read or written.
        bool isReread = false;
    };
    /// From the start of each range to its end, which is not part of it. No two touch.
    using Ranges = std::map<std::string, std::string, std::less<>>;
    enum class Direction { kForward, kBackward };

    static size_t GetVersionSlot(std::string_view path);
    /// What the row counts for in the size of the cache.
    static size_t CountedSize(const Row& row);
    void DropCacheIfNeeded();
    void DropCache();
    /// Lets go of the least used rows, down to some share of the bound.
    void Evict();
    /// The highest rank of the rows that go so that at least `bytes` of them do; none where all of them are fewer.
    std::optional<uint64_t> FindLastEvictedRank(size_t bytes) const;
    /// Notes a read of the row.
    void Touch(Row& row);
    /// Rows of lower ranks are let go of first.
    static uint64_t GetEvictionRank(const Row& row);
    /// How many rows the next read from the table takes, from how many reads the cache answered since the last one.
    size_t NextBatch();
    Ranges::const_iterator FindRange(std::string_view path, Direction direction) const;
    /// The known range that holds `path`, or with kBackward what lies just before it. The end after a failure.
    Ranges::const_iterator GetRange(std::string_view path, Direction direction);
    /// Reads up to `rows` rows from `path` on into the cache.
    Error Load(std::string_view path, Direction direction, size_t rows);
    void AddRange(std::string start, std::string end);
    /// Whether the cache knows that no row lies from `start` up to `end`.
    bool IsKnownEmpty(std::string_view start, std::string_view end) const;
    static std::string PutStatement(size_t count);
    Error Write(const ChangeSet& changes);
    void NoteChanges(const ChangeSet& changes);
    /// Tells the watches of the paths of `changes`.
    void NoteWatched(const ChangeSet& changes);
    void LoseWatches();

    std::shared_ptr<SqlDatabase> mDatabase;
    std::map<std::string, Row, std::less<>> mRows;
    Ranges mKnown;
    size_t mCachedBytes = 0;
    size_t mCacheLimit;
    uint64_t mClock = 0;
    uint64_t mLoads = 0;
    size_t mBatch;
    size_t mRowsOfLastLoad = 0;
    /// Reads that the cache answered since the last read from the table.
    size_t mHitsSinceLoad = 0;
    uint64_t mSeenRollbacks = 0;
    std::array<std::atomic<uint64_t>, 256> mVersions{};
    std::vector<std::weak_ptr<Watch>> mWatches;
    std::map<std::string, std::shared_ptr<void>, std::less<>> mAttachments;
};

}  // namespace Zelto
