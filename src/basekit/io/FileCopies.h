#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "basekit/core/Error.h"
#include "basekit/io/File.h"
#include "basekit/io/UniversalPath.h"

namespace Zelto {

class Task;

/// Copies of one file to several targets. A target that can share the source's bytes on the disk is made so at once,
/// as a clone or else as a hard link of the source (`File::Share`); the others are copied as `File::Copy` copies, a few
/// at a time on threads of their own and in the order of the targets, while the thread that made this object goes on
/// with other work. Every target is there, shared or empty, once this object is made. Only that thread calls it.
class FileCopies {
public:
    static constexpr size_t kNotATarget = static_cast<size_t>(-1);

    FileCopies(const UniversalPath& source, std::vector<UniversalPath> targets);
    /// Stops the copies still in hand, and waits until they have ended.
    ~FileCopies();
    FileCopies(const FileCopies&) = delete;
    FileCopies& operator=(const FileCopies&) = delete;

    const UniversalPath& GetSource() const { return mSource; }
    /// The source's size when the copies began.
    int64_t GetSourceSize() const { return mSourceSize; }
    /// The source's identity once the shared targets were made, since a link changes when its entry last changed;
    /// while the source's identity is this one, every target holds its bytes once its copy has ended.
    const File::Identity& GetSourceIdentity() const { return mSourceIdentity; }
    /// How many targets share the source's bytes, as clones or as links.
    size_t CountShared() const { return mShared; }
    /// Which target `path` is, as the same file on the disk, and by its name where that file is the source's own;
    /// kNotATarget for none.
    size_t Find(const UniversalPath& path) const;

    /// Waits until the copy to the target `index` has ended. While it waits, the task hears of the blocks copied to
    /// every target, as their length added to its progress, and a task that is stopped stops every copy and gives
    /// kUserCanceled. Otherwise the error is that of the copy or, when it was ended because another failed, that one's.
    Error Wait(size_t index, Task* task);
    /// Waits, as `Wait` does, until every copy has ended. The error is that of the first target, in their order, that
    /// could not be copied, or kUserCanceled when the copies were stopped.
    Error WaitForAll(Task* task);
    /// Ends the copies still in hand soon, each cut short with kUserCanceled.
    void Stop();

private:
    void Work();
    /// With the lock held by `lock`: tells the task what was copied since it last heard, and stops every copy when it
    /// says so.
    void Tell(std::unique_lock<std::mutex>& lock, Task* task);
    /// With the lock held: the first error of a copy that failed of itself, in the order of the targets.
    Error FirstFailure() const;

    const UniversalPath mSource;
    const std::vector<UniversalPath> mTargets;
    int64_t mSourceSize = 0;
    File::Identity mSourceIdentity;
    /// The place on the disk of each target, as made.
    std::vector<File::Identity> mMade;
    /// Which targets are links of the source.
    std::vector<bool> mLinked;
    size_t mShared = 0;
    std::vector<std::thread> mThreads;

    std::mutex mMutex;
    std::condition_variable mChanged;
    size_t mNext = 0;
    size_t mRunning = 0;
    std::vector<bool> mEnded;
    std::vector<Error> mErrors;
    /// Bytes copied that no task has heard of yet.
    int64_t mUntold = 0;
    bool mStop = false;
    bool mCancelled = false;
};

}  // namespace Zelto
