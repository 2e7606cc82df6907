#pragma once

#include "basekit/text/unistring.h"

namespace TFStyle {

/// The built-in names, and pieces of names, of a theme's named styles.
enum class StyleNameStringID : int {
    kMinimalContainer = 0,
    kMinimalEditBox = 1,
    kMinimalDropDownList = 2,
    kMinimalPopUpMenu = 3,
    kMinimalCheckboxSet = 4,     ///< Has no name.
    kMinimalRadioButtonSet = 5,  ///< Has no name.
    kMinimalDropDownCalendar = 6,
    kNavigationPart = 7,
    kTextSuffix = 8,
    kLeadingSubSummaryAdditionalText = 9,
    kTrailingSubSummaryAdditionalText = 10,
};

/// Empty for an id without a name.
Zelto::unistring GetStyleNameString(StyleNameStringID id);

}  // namespace TFStyle
