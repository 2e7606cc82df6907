/*
 * Links the groups of a thread through `mOuter`, innermost first, and sends both deferrals and
 * flushes up to the outermost one, whose list holds the stores.
 */
#include "basekit/io/SyncGroup.h"

#include <algorithm>

namespace Zelto {
namespace {

thread_local SyncGroup* tInnermost = nullptr;

}  // namespace

SyncGroup::SyncGroup() : mOuter(tInnermost) { tInnermost = this; }

SyncGroup::~SyncGroup() {
    if (!mOuter) (void)Flush();
    tInnermost = mOuter;
}

Error SyncGroup::Flush() {
    if (mOuter) return mOuter->Flush();
    Error error;
    // The list is emptied before the syncs run, so a store deferred meanwhile joins a new list. An
    // error does not stop the remaining stores.
    for (const std::weak_ptr<OwedSync>& owed : std::exchange(mOwed, {})) {
        if (const std::shared_ptr<OwedSync> store = owed.lock()) error.KeepFirst(store->Sync());
    }
    return error;
}

bool SyncGroup::Defer(const std::weak_ptr<OwedSync>& owed) {
    SyncGroup* group = tInnermost;
    if (!group || owed.expired()) return false;
    while (group->mOuter) group = group->mOuter;
    // Compares ownership, not pointers, so expired entries can be compared too.
    const auto same = [&](const std::weak_ptr<OwedSync>& held) {
        return !held.owner_before(owed) && !owed.owner_before(held);
    };
    if (std::ranges::none_of(group->mOwed, same)) group->mOwed.push_back(owed);
    return true;
}

Error SyncGroup::FlushThread() { return tInnermost ? tInnermost->Flush() : Error(); }

}  // namespace Zelto
