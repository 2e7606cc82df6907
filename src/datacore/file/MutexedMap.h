#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace Zelto {

/// A thread-safe set of weak pointers, by address. Code that runs under its lock may call it again.
template <class T>
class MutexedMap {
public:
    bool empty() const {
        const std::scoped_lock guard(mMutex);
        return mEntries.empty();
    }
    /// Null when absent or expired.
    std::shared_ptr<T> find(const T* object) const {
        const std::scoped_lock guard(mMutex);
        const auto entry = mEntries.find(object);
        return entry == mEntries.end() ? nullptr : entry->second.lock();
    }
    /// True when it was inserted.
    bool insert_if_unique(const std::weak_ptr<T>& object) {
        const std::shared_ptr<T> alive = object.lock();
        const std::scoped_lock guard(mMutex);
        if (!alive || !mEntries[alive.get()].expired()) return false;
        mEntries[alive.get()] = object;
        return true;
    }
    /// True when it was there.
    bool remove(const T* object) {
        const std::scoped_lock guard(mMutex);
        return mEntries.erase(object) > 0;
    }
    /// Calls `function` on each weak pointer with the lock held.
    template <class Function>
    void for_each(Function function) const {
        const std::scoped_lock guard(mMutex);
        for_each_fromcopy(function);
    }
    /// Calls `function` on each object with the lock held, without sharing in its ownership. Only for a map that every
    /// object leaves before it is destroyed.
    template <class Function>
    void for_each_address(Function function) const {
        const std::scoped_lock guard(mMutex);
        for (const auto& entry : mEntries) function(const_cast<T&>(*entry.first));
    }
    /// Calls `function` on each weak pointer without the lock.
    template <class Function>
    void for_each_fromcopy(Function function) const {
        for (const std::weak_ptr<T>& object : copy_vector()) function(object);
    }
    std::vector<std::weak_ptr<T>> copy_vector() const {
        const std::scoped_lock guard(mMutex);
        std::vector<std::weak_ptr<T>> objects;
        for (const auto& entry : mEntries) objects.push_back(entry.second);
        return objects;
    }
    /// Those that are still alive.
    std::vector<std::shared_ptr<T>> lock_all() const {
        std::vector<std::shared_ptr<T>> objects;
        for (const std::weak_ptr<T>& object : copy_vector()) {
            if (auto alive = object.lock()) objects.push_back(std::move(alive));
        }
        return objects;
    }

private:
    mutable std::recursive_mutex mMutex;
    std::map<const T*, std::weak_ptr<T>> mEntries;
};

}  // namespace Zelto
