#pragma once

#include <memory>
#include <vector>

#include "basekit/core/Error.h"

namespace Zelto {

/// What owes the disk a sync of what it has written, and can give it at any later time.
class OwedSync {
public:
    virtual ~OwedSync() = default;
    /// Puts what was written so far on the disk.
    virtual Error Sync() = 0;
};

/// Groups the syncs that the commits of one thread would wait for, as the storage engines of databases group them:
/// while a group lives on the thread, a store whose commit would wait for the disk leaves that to the group (Defer),
/// which has each such store sync once, when the group is flushed or ends. For work that holds its files for a while
/// and tells nobody outside it of its commits meanwhile, as a run of a script's steps does: whatever reports to the
/// world flushes first (FlushThread), and so does every sync of another file on the thread, so that no file that the
/// work writes for others reaches the disk ahead of the commits before it. A crash loses no commit that was reported;
/// one that was not may be lost to a power cut, never to a killed process. Groups of one thread nest, and the
/// outermost one holds what they defer. For the thread that made it, which it must not outlive.
class SyncGroup {
public:
    SyncGroup();
    SyncGroup(const SyncGroup&) = delete;
    SyncGroup& operator=(const SyncGroup&) = delete;
    /// Flushes, where it is the outermost; a sync that fails is also kept by its store, which fails its next sync.
    ~SyncGroup();

    /// Has every store that deferred a sync to the thread's groups sync now, each once; the first error.
    [[nodiscard]] Error Flush();

    /// Where the thread has a group, it takes on the sync that `owed` owes, and answers true; otherwise false, and
    /// the caller syncs. The group holds it weakly: a store that closes syncs itself.
    static bool Defer(const std::weak_ptr<OwedSync>& owed);
    /// Flushes the thread's groups, where it has any.
    [[nodiscard]] static Error FlushThread();

private:
    SyncGroup* mOuter;
    std::vector<std::weak_ptr<OwedSync>> mOwed;
};

}  // namespace Zelto
