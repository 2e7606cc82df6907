/*
 * Turns the id of a built-in style name into its fixed text with a single switch that keeps no
 * state.
 */
#include "engine/style/vocabulary/StyleNames.h"

namespace TFStyle {

Zelto::unistring GetStyleNameString(StyleNameStringID id) {
    using enum StyleNameStringID;
    switch (id) {
        case kMinimalContainer: return u"minimal_container";
        case kMinimalEditBox: return u"minimal_edit_box";
        case kMinimalDropDownList: return u"minimal_drop-down_list";
        case kMinimalPopUpMenu: return u"minimal_pop-up_menu";
        case kMinimalDropDownCalendar: return u"minimal_drop-down_calendar";
        case kNavigationPart: return u"navigation_part";
        case kTextSuffix: return u"_text";
        case kLeadingSubSummaryAdditionalText: return u"leading_sub_summary_additional_text";
        case kTrailingSubSummaryAdditionalText: return u"trailing_sub_summary_additional_text";
        // Ids 4 and 5, the checkbox and radio button sets, end up here, as does a number outside
        // the enumeration.
        default: return {};
    }
}

}  // namespace TFStyle
