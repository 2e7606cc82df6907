#include "engine/theme/AlphaNumericSort.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "basekit/io/UniversalPath.h"

namespace Zelto::AlphaNumericSort {
namespace {

using View = std::u16string_view;

/// Takes the leading digits off `text`, and answers them without their leading zeros.
View TakeNumber(View& text) {
    View digits(text.begin(), std::ranges::find_if_not(text, alphanum_isdigit));
    text.remove_prefix(digits.size());
    while (digits.starts_with(u'0')) digits.remove_prefix(1);
    return digits;
}

/// Numbers stay text, so that they may have any length.
int CompareNumbers(View left, View right) {
    if (left.size() != right.size()) return left.size() < right.size() ? -1 : 1;
    return left.compare(right);
}

/// left - right, for numbers written without leading zeros. A difference beyond 32 bits is held at the nearest end of
/// them, so that it keeps its sign instead of wrapping round to an order that is wrong.
int32_t NumberDifference(View left, View right) {
    const int order = CompareNumbers(left, right);
    if (order == 0) return 0;
    const View larger = order > 0 ? left : right;
    const View smaller = order > 0 ? right : left;
    // Subtracted as written, from the last digit; only a difference of up to ten digits can fit.
    std::u16string digits(larger.size(), u'0');
    int borrow = 0;
    for (size_t place = 0; place < larger.size(); ++place) {
        const size_t at = larger.size() - 1 - place;
        int digit =
            (larger[at] - u'0') - borrow - (place < smaller.size() ? smaller[smaller.size() - 1 - place] - u'0' : 0);
        borrow = digit < 0;
        digits[at] = static_cast<char16_t>(u'0' + digit + 10 * borrow);
    }
    View magnitude = digits;
    while (magnitude.starts_with(u'0')) magnitude.remove_prefix(1);
    constexpr size_t kMostDigits = 10;
    int64_t difference = std::numeric_limits<int64_t>::max();
    if (magnitude.size() <= kMostDigits) {
        difference = 0;
        for (const char16_t unit : magnitude) difference = difference * 10 + (unit - u'0');
    }
    difference = std::min<int64_t>(difference, std::numeric_limits<int32_t>::max());
    return static_cast<int32_t>(order > 0 ? difference : -difference);
}

}  // namespace

int alphanum_comp(View left, View right) {
    while (!left.empty() && !right.empty()) {
        const bool isNumber = alphanum_isdigit(left.front());
        if (isNumber != alphanum_isdigit(right.front())) return isNumber ? -1 : 1;
        if (isNumber) {
            if (const int32_t order = NumberDifference(TakeNumber(left), TakeNumber(right))) return order;
            continue;
        }
        if (left.front() != right.front()) return left.front() - right.front();
        left.remove_prefix(1);
        right.remove_prefix(1);
    }
    return int{right.empty()} - int{left.empty()};
}

bool alphanum_less(const UniversalPath& left, const UniversalPath& right) {
    return alphanum_comp(left.GetName().Lowercased(), right.GetName().Lowercased()) < 0;
}

}  // namespace Zelto::AlphaNumericSort
