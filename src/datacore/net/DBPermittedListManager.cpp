/*
 * Tells whether a certificate problem is accepted for a server, from the thread's chain of permits
 * first and the shared map second. The chain belongs to one thread and needs no lock; the map is
 * read and written under the mutex.
 */
#include "datacore/net/DBPermittedListManager.h"

#include <utility>

namespace Zelto {

namespace {

thread_local const DBPermittedListManager::ThreadPermit* sInnermostPermit = nullptr;

}  // namespace

// The exchange makes this permit the head of the chain and keeps the former head as its outer one.
DBPermittedListManager::ThreadPermit::ThreadPermit(const unistring& key, const Error& problem)
    : mKey(key), mProblem(problem.GetNumber()), mOuter(std::exchange(sInnermostPermit, this)) {}

DBPermittedListManager::ThreadPermit::ThreadPermit(const unistring& key)
    : mKey(key), mOuter(std::exchange(sInnermostPermit, this)) {}

// Must run on the thread that made the permit, innermost first, or the chain would point to a
// destroyed permit.
DBPermittedListManager::ThreadPermit::~ThreadPermit() { sInnermostPermit = mOuter; }

DBPermittedListManager& DBPermittedListManager::TheManager() {
    static DBPermittedListManager sManager;
    return sManager;
}

bool DBPermittedListManager::GetValue(const unistring& key, unistring& value) const {
    const std::lock_guard lock(mMutex);
    const auto entry = mEntries.find(key);
    if (entry == mEntries.end()) return false;
    value = entry->second;
    return true;
}

void DBPermittedListManager::SetValue(const unistring& key, const unistring& value) {
    const std::lock_guard lock(mMutex);
    mEntries[key] = value;
}

void DBPermittedListManager::DeleteKey(const unistring& key) {
    const std::lock_guard lock(mMutex);
    mEntries.erase(key);
}

bool DBPermittedListManager::IsPermitted(const unistring& key, const Error& problem) const {
    for (const ThreadPermit* permit = sInnermostPermit; permit; permit = permit->mOuter) {
        const bool covers = !permit->mProblem || *permit->mProblem == problem.GetNumber();
        if (covers && permit->mKey.CaseInsensitiveEqual(key)) return true;
    }
    unistring accepted;
    // Compares text with text, as Permit stores the number.
    return GetValue(key, accepted) && accepted == unistring::NumToString(problem.GetNumber());
}

// A server has one entry, so a second problem replaces the first.
void DBPermittedListManager::Permit(const unistring& key, const Error& problem) {
    SetValue(key, unistring::NumToString(problem.GetNumber()));
}

}  // namespace Zelto
