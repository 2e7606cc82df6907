#pragma once

#include <cstdint>

namespace Zelto {

/// A moment, in milliseconds of uptime that wrap around at 32 bits. Zero means "not set". Fits a `std::atomic`.
class Tick {
public:
    constexpr Tick() = default;
    constexpr explicit Tick(uint32_t milliseconds) : mValue(milliseconds) {}

    /// Never zero.
    static Tick Now();

    /// The time from `earlier` to `later`, also across a wrap.
    static constexpr uint32_t DiffMillis(Tick later, Tick earlier) { return later.mValue - earlier.mValue; }
    static constexpr uint32_t DiffSecs(Tick later, Tick earlier) { return DiffMillis(later, earlier) / 1000; }

    uint32_t ElapsedMillis() const { return DiffMillis(Now(), *this); }
    uint32_t ElapsedSecs() const { return DiffSecs(Now(), *this); }

    constexpr uint32_t GetValue() const { return mValue; }
    constexpr bool IsSet() const { return mValue != 0; }
    constexpr bool operator==(const Tick&) const = default;

private:
    uint32_t mValue = 0;
};

}  // namespace Zelto
