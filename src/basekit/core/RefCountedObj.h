#pragma once

#include <atomic>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>

namespace Zelto {

/// Base of objects that are shared through RefCountedObjPtr. An object starts with no reference; the first pointer
/// takes one and the last one to go destroys it. The count may be changed from any thread.
class RefCountedObj {
public:
    void AddReference() const noexcept { mReferences.fetch_add(1, std::memory_order_relaxed); }
    void RemoveReference() const noexcept {
        if (mReferences.fetch_sub(1, std::memory_order_acq_rel) == 1 && !mEmbedded) {
            const_cast<RefCountedObj*>(this)->DestroyObject();
        }
    }
    uint32_t GetReferenceCount() const noexcept { return mReferences.load(std::memory_order_acquire); }

    /// Declares that the object is a member of another one or lives on the stack: references to it are still counted,
    /// but dropping the last one destroys nothing.
    void SetEmbedded() noexcept { mEmbedded = true; }

protected:
    RefCountedObj() = default;
    /// References belong to an object, not to its value, so neither copying nor assigning carries them over.
    RefCountedObj(const RefCountedObj&) noexcept {}
    RefCountedObj& operator=(const RefCountedObj&) noexcept { return *this; }
    virtual ~RefCountedObj() = default;

    /// Called when the last reference goes. Deletes the object.
    virtual void DestroyObject();

private:
    mutable std::atomic<uint32_t> mReferences = 0;
    bool mEmbedded = false;
};

/// Holds one reference to a RefCountedObj, or nothing. A raw pointer converts to it at any time, `this` included.
template <class T>
class RefCountedObjPtr {
public:
    RefCountedObjPtr() = default;
    RefCountedObjPtr(std::nullptr_t) noexcept {}
    RefCountedObjPtr(T* object) noexcept : mObject(object) {
        if (mObject) mObject->AddReference();
    }
    RefCountedObjPtr(const RefCountedObjPtr& other) noexcept : RefCountedObjPtr(other.mObject) {}
    RefCountedObjPtr(RefCountedObjPtr&& other) noexcept : mObject(std::exchange(other.mObject, nullptr)) {}
    template <class U>
    requires std::convertible_to<U*, T*> RefCountedObjPtr(const RefCountedObjPtr<U>& other)
    noexcept : RefCountedObjPtr(other.get()) {}
    ~RefCountedObjPtr() {
        if (mObject) mObject->RemoveReference();
    }

    RefCountedObjPtr& operator=(RefCountedObjPtr other) noexcept {
        swap(other);
        return *this;
    }

    T* get() const noexcept { return mObject; }
    T* operator->() const noexcept { return mObject; }
    T& operator*() const noexcept { return *mObject; }
    explicit operator bool() const noexcept { return mObject != nullptr; }
    void reset(T* object = nullptr) noexcept { *this = object; }
    void swap(RefCountedObjPtr& other) noexcept { std::swap(mObject, other.mObject); }

    friend bool operator==(const RefCountedObjPtr& a, const RefCountedObjPtr& b) noexcept {
        return a.mObject == b.mObject;
    }
    friend bool operator==(const RefCountedObjPtr& a, const T* b) noexcept { return a.mObject == b; }
    friend bool operator==(const RefCountedObjPtr& a, std::nullptr_t) noexcept { return !a.mObject; }
    friend bool operator<(const RefCountedObjPtr& a, const RefCountedObjPtr& b) noexcept {
        return std::less<T*>()(a.mObject, b.mObject);
    }

private:
    T* mObject = nullptr;
};

template <class T, class... Args>
RefCountedObjPtr<T> MakeRefCounted(Args&&... args) {
    return RefCountedObjPtr<T>(new T(std::forward<Args>(args)...));
}

}  // namespace Zelto
