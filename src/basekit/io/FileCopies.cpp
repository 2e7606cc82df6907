/*
 * Worker threads take targets off a shared counter and copy them, while the owning thread waits on
 * a condition variable and passes progress to its task. The constructor settles every target that
 * can be shared before any thread starts, so those never reach a copy. One mutex guards the
 * counters, errors and flags, and is let go during the copying and the calls to the task. A stop,
 * whether asked for or caused by a failed copy, is one flag that workers see at their next block
 * or next target.
 */
#include "basekit/io/FileCopies.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "basekit/thread/LaunchThread.h"
#include "basekit/thread/Task.h"

namespace Zelto {
namespace {

/// The copies made at once: the kernel fills the page cache for each on a thread of its own.
constexpr size_t kCopyThreads = 3;

/// Whether the two paths name one entry of one folder.
bool IsSameEntry(const UniversalPath& first, const UniversalPath& second) {
    namespace fs = std::filesystem;
    // Links of one file share an inode, so names must tell them apart: `a/x` and `a/y` differ by
    // filename, `a/x` and `b/x` by folder. A folder that cannot be looked at gives false, not an
    // exception.
    const fs::path one(first.GetPosixPath());
    const fs::path other(second.GetPosixPath());
    if (one.filename() != other.filename()) return false;
    std::error_code failure;
    const auto folder = [](const fs::path& path) { return path.has_parent_path() ? path.parent_path() : "."; };
    return fs::equivalent(folder(one), folder(other), failure);
}

}  // namespace

FileCopies::FileCopies(const UniversalPath& source, std::vector<UniversalPath> targets)
    : mSource(source),
      mTargets(std::move(targets)),
      mLinked(mTargets.size(), false),
      mEnded(mTargets.size(), false),
      mErrors(mTargets.size()) {
    (void)File::GetFileSize(mSource, mSourceSize);
    // Made now, so that whoever lists the folder meanwhile finds every one; a target that cannot be made fails its
    // copy.
    size_t copied = 0;
    for (size_t index = 0; index < mTargets.size(); ++index) {
        const UniversalPath& target = mTargets[index];
        File::Sharing sharing = File::Sharing::kClone;
        // The source named as its own target must not reach `WriteAll`, which would empty it.
        if (mSource.SameFile(target)) {
            ++copied;
        } else if (!File::Share(mSource, target, sharing)) {
            mLinked[index] = sharing == File::Sharing::kLink;
            mEnded[index] = true;
            // The task hears of a shared target's bytes as of those of a copy.
            mUntold += mSourceSize;
            ++mShared;
        } else {
            (void)File::WriteAll(target, {});
            ++copied;
        }
        // Added on every pass, known or not, so that its indices stay those of `mTargets`.
        mMade.push_back(File::GetIdentity(target));
    }
    mSourceIdentity = File::GetIdentity(mSource);
    // Set before any thread starts, since a waiter takes 0 to mean that all is done. With five
    // targets of which two are shared, three threads start; with all shared, none.
    mRunning = std::min(kCopyThreads, copied);
    for (size_t count = mRunning; count > 0; --count) mThreads.push_back(LaunchThread([this] { Work(); }));
}

FileCopies::~FileCopies() {
    Stop();
    for (std::thread& thread : mThreads) {
        if (thread.joinable()) thread.join();
    }
}

size_t FileCopies::Find(const UniversalPath& path) const {
    const File::Identity identity = File::GetIdentity(path);
    if (!identity.known) return kNotATarget;
    for (size_t index = 0; index < mMade.size(); ++index) {
        // Only device and inode are compared, as size and times change while a target is filled.
        if (!mMade[index].known || mMade[index].device != identity.device || mMade[index].inode != identity.inode) {
            continue;
        }
        // The source and its links are one file on the disk.
        if (!mLinked[index] || IsSameEntry(path, mTargets[index])) return index;
    }
    return kNotATarget;
}

void FileCopies::Work() {
    const auto told = [](void* context, size_t count) {
        FileCopies& copies = *static_cast<FileCopies*>(context);
        const std::lock_guard lock(copies.mMutex);
        copies.mUntold += static_cast<int64_t>(count);
        copies.mChanged.notify_one();
        return !copies.mStop;
    };
    std::unique_lock lock(mMutex);
    while (!mStop && mNext < mTargets.size()) {
        // Taken under the lock, so no two workers copy the same target.
        const size_t index = mNext++;
        if (mEnded[index]) continue;
        // `told` locks the same mutex during the copy, so holding it here would deadlock.
        lock.unlock();
        Error error = File::CopyTelling(mSource, mTargets[index], told, this);
        lock.lock();
        // The copies still in hand end soon after one fails, since together they fail.
        if (error) mStop = true;
        // Stored under the same lock as the stop, so whoever sees a copy cancelled by a failure
        // also finds that failure.
        mErrors[index] = std::move(error);
        mEnded[index] = true;
        mChanged.notify_one();
    }
    // Those that were never begun end with the stop.
    if (mStop) {
        for (size_t index = mNext; index < mTargets.size(); ++index) {
            if (!mEnded[index]) mErrors[index] = Error::kUserCanceled;
            mEnded[index] = true;
        }
        mNext = mTargets.size();
    }
    --mRunning;
    mChanged.notify_one();
}

void FileCopies::Tell(std::unique_lock<std::mutex>& lock, Task* task) {
    // Reset even without a task, or the waiting loops would spin on a count that stays above zero.
    const int64_t fresh = std::exchange(mUntold, 0);
    if (!task) return;
    lock.unlock();
    const bool go = task->Continue(task->GetCurrent() + fresh);
    lock.lock();
    if (!go) mStop = mCancelled = true;
}

Error FileCopies::FirstFailure() const {
    for (const Error& error : mErrors) {
        if (error && error != Error::kUserCanceled) return error;
    }
    return {};
}

Error FileCopies::Wait(size_t index, Task* task) {
    // An index out of range, `kNotATarget` included, counts as success.
    if (index >= mTargets.size()) return {};
    std::unique_lock lock(mMutex);
    if (task && task->IsAborted()) mStop = mCancelled = true;
    for (;;) {
        mChanged.wait(lock, [&] { return mUntold > 0 || mEnded[index] || mRunning == 0; });
        Tell(lock, task);
        if (mEnded[index] || mRunning == 0) break;
    }
    // A cancel by the task outranks the target's own result, even a finished copy's; `WaitForAll`
    // puts a real failure first.
    if (mCancelled) return Error::kUserCanceled;
    if (mErrors[index] == Error::kUserCanceled) {
        if (Error failure = FirstFailure()) return failure;
    }
    return mErrors[index];
}

Error FileCopies::WaitForAll(Task* task) {
    std::unique_lock lock(mMutex);
    if (task && task->IsAborted()) mStop = mCancelled = true;
    for (;;) {
        mChanged.wait(lock, [&] { return mUntold > 0 || mRunning == 0; });
        Tell(lock, task);
        if (mRunning == 0) break;
    }
    if (Error failure = FirstFailure()) return failure;
    // After a plain `Stop`, `mCancelled` is still false, and only the targets cut short show it.
    const bool cut = std::find(mErrors.begin(), mErrors.end(), Error(Error::kUserCanceled)) != mErrors.end();
    return mCancelled || cut ? Error(Error::kUserCanceled) : Error();
}

void FileCopies::Stop() {
    const std::lock_guard lock(mMutex);
    mStop = true;
}

}  // namespace Zelto
