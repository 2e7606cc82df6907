#pragma once

#include <functional>
#include <type_traits>
#include <utility>

namespace Zelto {

/// Gives something a value until the end of the scope.
template <class T>
class ScopedSetter {
public:
    /// Restores the value that the variable has now.
    ScopedSetter(T& variable, std::type_identity_t<T> value)
        : mVariable(&variable), mOldValue(std::exchange(variable, std::move(value))) {}
    /// Calls `setter` with the new value at once, and with the old one at the end.
    ScopedSetter(T newValue, std::type_identity_t<T> oldValue, std::type_identity_t<std::function<void(T)>> setter)
        : mOldValue(std::move(oldValue)), mSetter(std::move(setter)) {
        mSetter(std::move(newValue));
    }
    ScopedSetter(const ScopedSetter&) = delete;
    ScopedSetter& operator=(const ScopedSetter&) = delete;

    ~ScopedSetter() {
        if (mVariable) {
            *mVariable = std::move(mOldValue);
        } else {
            mSetter(std::move(mOldValue));
        }
    }

private:
    T* mVariable = nullptr;
    T mOldValue;
    std::function<void(T)> mSetter;
};

}  // namespace Zelto
