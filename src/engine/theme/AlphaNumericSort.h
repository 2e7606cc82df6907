#pragma once

#include <string_view>

namespace Zelto {
class UniversalPath;
}

/// The natural order of texts, in which runs of digits compare by value and come before other characters.
namespace Zelto::AlphaNumericSort {

constexpr bool alphanum_isdigit(char16_t unit) { return unit >= u'0' && unit <= u'9'; }

/// Below, equal to or above 0 as `left` sorts before, with or after `right`. Where the texts first differ, the value
/// is: the difference of two numbers (held to 32 bits), of two other code units, or -1 or 1 where only one of them is a
/// digit or only one text has ended.
int alphanum_comp(std::u16string_view left, std::u16string_view right);

/// The same for zero-terminated texts.
inline int alphanum_impl(const char16_t* left, const char16_t* right) { return alphanum_comp(left, right); }

/// By file name, ignoring case.
bool alphanum_less(const UniversalPath& left, const UniversalPath& right);

}  // namespace Zelto::AlphaNumericSort
