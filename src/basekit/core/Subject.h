#pragma once

#include "basekit/core/NotificationSubject.h"

#include <utility>

namespace Zelto {

/// A value that tells its observers when it changes.
template <class T>
class Subject : public NotificationSubject {
public:
    Subject() = default;
    explicit Subject(T value) : mValue(std::move(value)) {}

    const T& Get() const { return mValue; }
    void Set(T value) {
        if (value == mValue) return;
        mValue = std::move(value);
        Notify();
    }

private:
    T mValue{};
};

}  // namespace Zelto
