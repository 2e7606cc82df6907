#include "engine/theme/AlphaNumericSort.h"

#include <algorithm>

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

}  // namespace

int alphanum_comp(View left, View right) {
    while (!left.empty() && !right.empty()) {
        const bool isNumber = alphanum_isdigit(left.front());
        if (isNumber != alphanum_isdigit(right.front())) return isNumber ? -1 : 1;
        if (isNumber) {
            if (const int order = CompareNumbers(TakeNumber(left), TakeNumber(right))) return order;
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
