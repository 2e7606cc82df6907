/*
 * Keeps track of which data access filter is innermost, using two stores. A stack of atomic slots
 * belongs to one thread, which changes it without the mutex, while a mutex guards a list for the
 * listed filters. Order numbers tell which store holds the newer filter. Readers on other threads
 * detect a changing stack by its version and try again.
 */
#include "engine/session/DataAccessFilter.h"

#include "engine/session/TFSession.h"
#include "engine/session/TFWindowModel.h"

#include <algorithm>
#include <cassert>
#include <ranges>
#include <span>
#include <thread>

namespace Zelto {

DataAccessFilter::DataAccessFilter(TFSession& session, const TFWindowModel* window, bool showEdits)
    : mFilters(session.GetDataAccessFilters()), mID(mFilters.Add(const_cast<TFWindowModel*>(window), showEdits)) {}

DataAccessFilter::DataAccessFilter(const TFWindowModel& window, bool showEdits)
    : DataAccessFilter(window.GetSession(), &window, showEdits) {}

// The list

void DataAccessFilterList::RemoveOther(uint64_t id) {
    // This bit in the ID tells which store the filter is in.
    if (id & kListedID) {
        const std::lock_guard lock(mMutex);
        const auto newestFirst = mList | std::views::reverse;
        const auto entry = std::ranges::find(newestFirst, id, &Entry::id);
        if (entry == newestFirst.end()) return;
        // A filter below the end is only marked, and goes once those after it have gone. With A, B
        // and C listed, removing B leaves three entries; removing C then drops both.
        entry->removed = true;
        while (!mList.empty() && mList.back().removed) mList.pop_back();
        mListed.store(mList.size(), std::memory_order_relaxed);
        return;
    }
    assert(mStackOwner.load(std::memory_order_relaxed) == ThisThread());
    size_t depth = mDepth.load(std::memory_order_relaxed);
    const auto stacked = std::span(mStack).first(depth) | std::views::reverse;
    const auto slot = std::ranges::find_if(
        stacked, [id](const Slot& filter) { return filter.order.load(std::memory_order_relaxed) == id; });
    if (slot == stacked.end()) return;
    slot->removed = true;
    // While the top filter is still in use the depth stays the same, so readers need no new
    // version.
    if (!mStack[depth - 1].removed) return;
    BeginStackChange();
    while (depth > 0 && mStack[depth - 1].removed) --depth;
    mDepth.store(depth, std::memory_order_release);
    EndStackChange();
}

uint64_t DataAccessFilterList::AddListed(TFWindowModel* window, bool showEdits) {
    const std::lock_guard lock(mMutex);
    const uint64_t id = mNextListedID++;
    // Notes the stack's order number at this moment, which later shows whether a stacked filter
    // came before or after this entry.
    mList.push_back({id, window, showEdits, mStackOrder.load(std::memory_order_relaxed)});
    mListed.store(mList.size(), std::memory_order_relaxed);
    return id;
}

// Answers true whenever it cannot tell cheaply, so true means only maybe. False comes only on the
// owner's thread, with nothing listed and a stack that is empty or has a top filter without edits.
bool DataAccessFilterList::MayShowEdits() const {
    // Only the owner sees the stack's top whole without the mutex.
    if (mListed.load(std::memory_order_relaxed) > 0) return true;
    if (mStackOwner.load(std::memory_order_relaxed) != ThisThread()) return true;
    const size_t depth = mDepth.load(std::memory_order_relaxed);
    return depth > 0 && mStack[depth - 1].showEdits.load(std::memory_order_relaxed);
}

TFWindowModel* DataAccessFilterList::GetWindow() const {
    const std::lock_guard lock(mMutex);
    return ReadInnermost().filter.window;
}

void DataAccessFilterList::ForgetWindow(const TFWindowModel& window) {
    const std::lock_guard lock(mMutex);
    // No filter is added for a window that is being destroyed, so a slot that still holds it is emptied, and one that
    // its owner has given to another filter meanwhile stays as it is.
    for (Slot& slot : mStack) {
        // Set afresh for each slot, because a failed exchange overwrites held with the slot's own
        // value.
        TFWindowModel* held = const_cast<TFWindowModel*>(&window);
        slot.window.compare_exchange_strong(held, nullptr, std::memory_order_relaxed);
    }
    for (Entry& entry : mList) {
        if (entry.window == &window) entry.window = nullptr;
    }
}

DataAccessFilterList::Top DataAccessFilterList::ReadStackTop() const {
    for (;;) {
        // An odd version means a change is under way. The values read count only if the version
        // was even and is the same afterwards; otherwise they may mix two filters, and the loop
        // starts over.
        const uint64_t version = mStackVersion.load(std::memory_order_acquire);
        if (version % 2 == 0) {
            Top top;
            if (const size_t depth = mDepth.load(std::memory_order_acquire); depth > 0) {
                const Slot& slot = mStack[depth - 1];
                top.filter = {slot.window.load(std::memory_order_acquire),
                              slot.showEdits.load(std::memory_order_acquire)};
                top.order = slot.order.load(std::memory_order_acquire);
                top.present = true;
            }
            if (mStackVersion.load(std::memory_order_relaxed) == version) return top;
        }
        std::this_thread::yield();
    }
}

// Call with mMutex held, since it reads the list. The last entry is always a live one, because
// removal drops marked entries from the end.
DataAccessFilterList::Top DataAccessFilterList::ReadInnermost() const {
    Top top = ReadStackTop();
    if (mList.empty()) return top;
    const Entry& last = mList.back();
    // With an entry noted at order 7, a stack top of order 8 is newer and wins, while one of order
    // 7 or less gives way to the entry.
    if (top.present && top.order > last.afterOrder) return top;
    return {{last.window, last.showEdits}, 0, true};
}

}  // namespace Zelto
