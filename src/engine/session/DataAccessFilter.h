#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace Zelto {

class TFSession;
class TFWindowModel;

/// A session's data-access filters, innermost last: the one added last of those not removed. They nest, and may be
/// removed in any order, each on the thread that added it. Thread-safe.
///
/// Nearly every filter is one that a window puts around a formula, on the session's thread, so the first thread that
/// adds one keeps its filters in a short stack that it alone changes, without a lock; adding and removing there are
/// inline. Filters of other threads, and those of that thread beyond the stack's depth, are kept in a list under the
/// mutex. Readers take the mutex and read the top of the stack through a sequence count; forgetting a window takes it
/// too, so that no reader meets a window that is being destroyed.
class DataAccessFilterList {
public:
    struct Filter {
        TFWindowModel* window = nullptr;
        bool showEdits = false;
    };

    /// An id for Remove.
    uint64_t Add(TFWindowModel* window, bool showEdits) {
        const size_t depth = mDepth.load(std::memory_order_relaxed);
        if (depth == kStackDepth || !OwnsStack()) return AddListed(window, showEdits);
        const uint64_t order = mStackOrder.load(std::memory_order_relaxed) + 1;
        BeginStackChange();
        Slot& slot = mStack[depth];
        slot.window.store(window, std::memory_order_release);
        slot.order.store(order, std::memory_order_release);
        slot.showEdits.store(showEdits, std::memory_order_release);
        slot.removed = false;
        mDepth.store(depth + 1, std::memory_order_release);
        mStackOrder.store(order, std::memory_order_relaxed);
        EndStackChange();
        return order;
    }
    void Remove(uint64_t id) {
        // The stack's innermost filter, with none beneath it that waits to go, is simply dropped.
        const size_t depth = mDepth.load(std::memory_order_relaxed);
        if (depth == 0 || mStack[depth - 1].order.load(std::memory_order_relaxed) != id ||
            (depth > 1 && mStack[depth - 2].removed)) {
            return RemoveOther(id);
        }
        BeginStackChange();
        mDepth.store(depth - 1, std::memory_order_release);
        EndStackChange();
    }
    /// The innermost filter's window, or null.
    TFWindowModel* GetWindow() const;
    /// Calls `read` with the innermost filter's window, if it has one and shows edits, and answers what it answers;
    /// the window is not destroyed meanwhile.
    template <class Read>
    bool ReadEditedWindow(Read&& read) const {
        if (!MayShowEdits()) return false;
        const std::lock_guard lock(mMutex);
        const Filter innermost = ReadInnermost().filter;
        return innermost.showEdits && innermost.window && read(*innermost.window);
    }
    /// The filters of a window that is being destroyed go on without one.
    void ForgetWindow(const TFWindowModel& window);

private:
    /// A filter of the stack, published to other threads field by field. `order` counts the stack's additions.
    struct Slot {
        std::atomic<TFWindowModel*> window = nullptr;
        std::atomic<uint64_t> order = 0;
        std::atomic<bool> showEdits = false;
        bool removed = false;
    };
    /// A filter of the list. `afterOrder` is the count of the stack's additions when it came, so that it is newer
    /// than the stack's filters up to that one.
    struct Entry {
        uint64_t id;
        TFWindowModel* window;
        bool showEdits;
        uint64_t afterOrder;
        bool removed = false;
    };
    struct Top {
        Filter filter;
        uint64_t order = 0;
        bool present = false;
    };

    static constexpr size_t kStackDepth = 8;
    /// Set on the ids of the list's filters; the stack's are their order.
    static constexpr uint64_t kListedID = uint64_t{1} << 63;

    /// The calling thread's control block, which no other live thread shares; read without a call.
    static const void* ThisThread() { return __builtin_thread_pointer(); }
    /// Whether the calling thread owns the stack, claiming it if no thread has.
    bool OwnsStack() {
        const void* owner = mStackOwner.load(std::memory_order_relaxed);
        if (owner == ThisThread()) return true;
        return !owner && mStackOwner.compare_exchange_strong(owner, ThisThread(), std::memory_order_relaxed);
    }
    // The stack is read by others as a sequence lock: its version is odd while its owner changes it, and a read that
    // saw it odd or changed is made again. The owner's stores of what is read release, and the reader's loads acquire,
    // so a reader that meets any store of a change also meets the version that began it.
    void BeginStackChange() {
        mStackVersion.store(mStackVersion.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    }
    void EndStackChange() {
        mStackVersion.store(mStackVersion.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    }

    uint64_t AddListed(TFWindowModel* window, bool showEdits);
    /// A listed filter, or one of the stack out of turn.
    void RemoveOther(uint64_t id);
    /// False only when no filter shows edits.
    bool MayShowEdits() const;
    /// Under the mutex.
    Top ReadStackTop() const;
    Top ReadInnermost() const;

    std::atomic<const void*> mStackOwner = nullptr;
    std::array<Slot, kStackDepth> mStack;
    std::atomic<size_t> mDepth = 0;
    std::atomic<uint64_t> mStackOrder = 0;
    std::atomic<uint64_t> mStackVersion = 0;

    /// Guards the list, and readers' use of a window against ForgetWindow.
    mutable std::mutex mMutex;
    std::vector<Entry> mList;
    std::atomic<size_t> mListed = 0;
    uint64_t mNextListedID = kListedID;
};

/// For a scope, makes a window the context of the session's formulas. With `showEdits` they also see the value that is
/// being typed there. It ends on the thread that began it.
class DataAccessFilter {
public:
    DataAccessFilter(TFSession& session, const TFWindowModel* window, bool showEdits);
    DataAccessFilter(const TFWindowModel& window, bool showEdits);
    DataAccessFilter(const DataAccessFilter&) = delete;
    DataAccessFilter& operator=(const DataAccessFilter&) = delete;
    ~DataAccessFilter() { mFilters.Remove(mID); }

private:
    DataAccessFilterList& mFilters;
    const uint64_t mID;
};

}  // namespace Zelto
