#pragma once

#include <set>
#include <string_view>

namespace Zelto {

// The ids of the built-in themes. The default and the classic theme come with the library; the others are only
// recognised, in files and in the user's theme folder.

inline constexpr char16_t kTFLAYOUT_DESKTOP_THEME_ID[] = u"com.tessaform.theme.harbor";
inline constexpr auto& kTFLAYOUT_TOUCH_THEME_ID = kTFLAYOUT_DESKTOP_THEME_ID;
inline constexpr auto& kTFLAYOUT_PRINT_THEME_ID = kTFLAYOUT_DESKTOP_THEME_ID;
inline constexpr char16_t kTFLAYOUT_LEGACY_PRINT_THEME_ID[] = u"com.tessaform.theme.plain_print";
inline constexpr char16_t kTFLAYOUT_CLASSIC_THEME_ID[] = u"com.tessaform.theme.classic";
inline constexpr char16_t kTFLAYOUT_COOL_THEME_ID[] = u"com.tessaform.theme.classic_cool";
inline constexpr char16_t kTFLAYOUT_WARM_THEME_ID[] = u"com.tessaform.theme.classic_warm";
inline constexpr char16_t kTFLAYOUT_MINIMALIST_THEME_ID[] = u"com.tessaform.theme.minimalist";
inline constexpr char16_t kTFLAYOUT_MINIMTOUCH_THEME_ID[] = u"com.tessaform.theme.minimalist_touch";
inline constexpr char16_t kTFLAYOUT_UNITOUCH_THEME_ID[] = u"com.tessaform.theme.unified_touch";

/// The built-in themes that are no longer offered for new layouts.
extern const std::set<std::u16string_view> kTFLayoutDeprecatedThemes;

}  // namespace Zelto
