#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "basekit/number/FixPt.h"

namespace Zelto {

/// What the source files of `FixPt` share about its representation. Not for other callers.
struct FixPtArithmetic {
    /// The decimal digits of a number's magnitude without its exponent; none for zero.
    class DigitText {
    public:
        explicit DigitText(const FixPt& number);
        DigitText(const DigitText&) = delete;

        std::string_view Get() const { return mView; }

    private:
        char mSmall[20];
        std::string mLarge;
        std::string_view mView;
    };

    /// The compilers' 128-bit integer, which strict ISO warnings would refuse in the file of a caller that includes
    /// this.
    __extension__ using Digits = __int128;

    /// Each gives `number` the value digits * 10^exponent in normal form, rounding or overflowing at the limits.
    static void Assign(FixPt& number, Digits digits, int64_t exponent);
    static void AssignDigitText(FixPt& number, std::string_view digits, bool negative, int64_t exponent);

    static void Fail(FixPt& number, FixPt::State state);

    struct Wide;
};

}  // namespace Zelto
