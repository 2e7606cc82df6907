#pragma once

#include <utility>

#include "engine/foundation/fs/TFFSObject.h"

namespace tffs_imp {

/// Holds one reference to an object of the virtual file system, or nothing.
template <typename T>
class Retained {
public:
    Retained() = default;
    /// Takes a reference of its own; `Adopt` takes over the caller's instead.
    explicit Retained(T* object) : mObject(object) {
        if (mObject) mObject->Retain();
    }
    Retained(const Retained& other) : Retained(other.mObject) {}
    Retained(Retained&& other) noexcept : mObject(other.Detach()) {}
    Retained& operator=(Retained other) noexcept {
        std::swap(mObject, other.mObject);
        return *this;
    }
    ~Retained() {
        if (mObject) mObject->Release();
    }

    T* Get() const { return mObject; }
    T* operator->() const { return mObject; }
    T& operator*() const { return *mObject; }
    explicit operator bool() const { return mObject != nullptr; }

    /// Hands the reference to the caller.
    [[nodiscard]] T* Detach() { return std::exchange(mObject, nullptr); }

private:
    template <typename U>
    friend Retained<U> Adopt(U* object);

    T* mObject = nullptr;
};

/// Takes over the reference that comes with a newly made object.
template <typename T>
Retained<T> Adopt(T* object) {
    Retained<T> holder;
    holder.mObject = object;
    return holder;
}

}  // namespace tffs_imp
