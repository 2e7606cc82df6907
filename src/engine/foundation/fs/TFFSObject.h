#pragma once

#include <cstddef>
#include <cstdint>

namespace tffs_imp {

/// The base of every object of the virtual file system: a retain count, which starts at 1, and a last error.
/// An operation that returns a newly made object hands that one reference to its caller.
class TFFSObject {
public:
    TFFSObject() = default;
    /// A copy is a new object, with its own count and no error.
    TFFSObject(const TFFSObject&) {}
    TFFSObject& operator=(const TFFSObject&) = delete;
    virtual ~TFFSObject() = default;

    virtual TFFSObject* Retain();
    /// Destroys the object when this was the last reference.
    virtual void Release();
    virtual uint32_t GetRetainCount() const { return mRetainCount; }

    /// The errno value of the last operation that recorded one.
    int32_t GetLastError() const { return mLastError; }
    void SetLastError(int32_t error) { mLastError = error; }

    /// Objects live in memory of the installed allocator. Throws std::bad_alloc when it has none.
    static void* operator new(size_t size);
    static void operator delete(void* block);

protected:
    /// Records the error and passes on the result with which the operation fails.
    template <typename Result>
    Result Fail(int32_t error, Result result) {
        mLastError = error;
        return result;
    }

private:
    uint32_t mRetainCount = 1;
    int32_t mLastError = 0;
};

}  // namespace tffs_imp
