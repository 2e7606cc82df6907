#pragma once

#include <cstdint>
#include <functional>

namespace Zelto::Test {

/// A file system under every database connection of the test program, for tests that act at a chosen point of a
/// commit: it passes everything on to the platform's own, and runs what a test asks for as a log is written or cut at
/// that point. Installed before the first database opens, as by a static object of the test file, since the storage
/// engine puts its own file system over the default once.
class LogWriteWatch {
public:
    /// Makes it the default file system, once; false when it could not be.
    static bool Install();
    /// Runs `then` once, on the thread that writes, right after a log takes the header of a frame that ends a commit
    /// at `from` bytes or further in: the commit's other frames are in the log, its last page is not, and it does not
    /// show yet.
    static void AtCommitFrame(int64_t from, std::function<void()> then);
    /// Runs `then` once, on the thread that writes, right after the `count`th write to a log from now on.
    static void AtLogWrite(int64_t count, std::function<void()> then);
    /// Fails the next write to a log at `from` bytes or further in, once, as a disk fails with EIO.
    static void FailLogWriteFrom(int64_t from);
    /// The syncs of logs so far.
    static int64_t GetLogSyncCount();
    /// Fails the next sync of a log, once, as a disk fails it with EIO.
    static void FailNextLogSync();
    /// Runs `then` once, right before a log is next cut short, as after a rollback.
    static void AtNextCut(std::function<void()> then);
    /// Forgets what was asked for and has not run.
    static void Clear();
};

}  // namespace Zelto::Test
