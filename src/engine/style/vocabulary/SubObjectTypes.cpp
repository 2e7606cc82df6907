/*
 * Answers which parts of an object a style editor can offer, and which states each part can take,
 * from one constant table. Building a `SubObjectTypes` copies the table rows of one object type
 * into its entries, in table order. That order is the contract between the methods: the display
 * strings come out in it, and the state mask is then asked for by position in it. The mask goes on
 * to the static method that turns its bits into menu choices. Texts are fetched from the resources
 * at each call, so the entries hold only ids and masks.
 */
#include "engine/style/vocabulary/SubObjectTypes.h"

#include "datacore/resource/DBResource.h"
#include "engine/style/vocabulary/ObjectType.h"
#include "strings/style.h"

namespace TFStyle {
namespace {

namespace StringId = Zelto::StringId;
using Sub = SubObjectTypes;

// The masks build on one another. This one is 1 + 2 + 4 + 8 = 15, and the fields below add the
// placeholder's 256 for 271.
constexpr int kControlStates = Sub::kChoiceNormal | Sub::kChoiceHover | Sub::kChoicePressed | Sub::kChoiceFocus;
constexpr int kFieldStates = kControlStates | Sub::kChoicePlaceholder;
// 16 + 32 + 64 = 112. The rows of a portal add hover and pressed, 2 + 4, for 118.
constexpr int kRowStates = Sub::kChoicePrimary | Sub::kChoiceAlternate | Sub::kChoiceActive;
constexpr int kPortalRowStates = kRowStates | Sub::kChoiceHover | Sub::kChoicePressed;
// 64 + 128 + 2 + 8 = 202, without the normal bit: a tab is either active or inactive. Segments add
// pressed for 206.
constexpr int kTabStates = Sub::kChoiceActive | Sub::kChoiceInactive | Sub::kChoiceHover | Sub::kChoiceFocus;
constexpr int kSegmentStates = kTabStates | Sub::kChoicePressed;

// Gives the `false` in the last column of the table a readable name. Rows that leave the column
// out are in the short list.
constexpr bool kFullListOnly = false;

// `objectType` is compared with the CSS name as a whole. The text is kept as a resource id, so the
// table can be a compile-time constant.
struct Row {
    std::string_view objectType;
    Sub::SubObjectId id;
    Zelto::ResourceId text;
    int states;
    bool inShortList = true;
};

// Several rows may share an object type, and their order here becomes the order of the entries.
// "drop_down" gives three: the list at position 0 with mask 271, then its text and its icon with
// 15 each. Within a type, the rows for the full list come after the one for the short list, so
// leaving them out does not shift the positions of the others.
constexpr Row kRows[] = {
    {"edit_box", Sub::kEditBox, StringId::kSubObjectEditBox, kFieldStates},
    {"secure_text", Sub::kEditBox, StringId::kSubObjectEditBox, kFieldStates},
    {"text_area", Sub::kTextArea, StringId::kSubObjectTextArea, kFieldStates},
    {"button", Sub::kButton, StringId::kSubObjectButton, kControlStates},
    {"button", Sub::kIcon, StringId::kSubObjectButtonIcon, kControlStates},
    {"popover_button", Sub::kButton, StringId::kSubObjectPopoverButton, kControlStates},
    {"body", Sub::kBody, StringId::kSubObjectBody, kRowStates},
    {"layout_background", Sub::kLayoutBackground, StringId::kSubObjectLayoutBackground, Sub::kChoiceNormal},
    {"title_header", Sub::kTitleHeader, StringId::kSubObjectTitleHeader, Sub::kChoiceNormal},
    {"header", Sub::kHeader, StringId::kSubObjectHeader, Sub::kChoiceNormal},
    {"leading_grand_summary", Sub::kLeadingGrandSummary, StringId::kSubObjectLeadingGrandSummary, Sub::kChoiceNormal},
    {"leading_sub_summary", Sub::kLeadingSubSummary, StringId::kSubObjectLeadingSubSummary, Sub::kChoiceNormal},
    {"trailing_grand_summary", Sub::kTrailingGrandSummary, StringId::kSubObjectTrailingGrandSummary,
     Sub::kChoiceNormal},
    {"trailing_sub_summary", Sub::kTrailingSubSummary, StringId::kSubObjectTrailingSubSummary, Sub::kChoiceNormal},
    {"footer", Sub::kFooter, StringId::kSubObjectFooter, Sub::kChoiceNormal},
    {"title_footer", Sub::kTitleFooter, StringId::kSubObjectTitleFooter, Sub::kChoiceNormal},
    {"top_nav_part", Sub::kTopNavigation, StringId::kSubObjectTopNavigation, Sub::kChoiceNormal},
    {"bottom_nav_part", Sub::kBottomNavigation, StringId::kSubObjectBottomNavigation, Sub::kChoiceNormal},
    {"portal", Sub::kPortal, StringId::kSubObjectPortal, kControlStates},
    {"portal", Sub::kPortalRow, StringId::kSubObjectPortalRow, kPortalRowStates},
    {"tab_panel", Sub::kTabPanel, StringId::kSubObjectTabPanel, kTabStates},
    {"tab_control", Sub::kTabPanel, StringId::kSubObjectTabPanel, kTabStates},
    {"popover", Sub::kPopover, StringId::kSubObjectPopover, Sub::kChoiceNormal},
    {"popover", Sub::kPopoverContentArea, StringId::kSubObjectPopoverContentArea, Sub::kChoiceNormal},
    {"dot_control", Sub::kSlideControl, StringId::kSubObjectSlideControl, Sub::kChoiceNormal},
    {"dot_control", Sub::kSlideControlPanelArea, StringId::kSubObjectSlideControlPanelArea, Sub::kChoiceNormal},
    {"dot_control", Sub::kSlideControlNavigationDot, StringId::kSubObjectSlideControlNavigationDot, kSegmentStates},
    {"drop_down", Sub::kDropDownList, StringId::kSubObjectDropDownList, kFieldStates},
    {"drop_down", Sub::kFieldText, StringId::kSubObjectDropDownListText, kControlStates, kFullListOnly},
    {"drop_down", Sub::kIcon, StringId::kSubObjectDropDownListIcon, kControlStates, kFullListOnly},
    {"calendar", Sub::kDropDownCalendar, StringId::kSubObjectDropDownCalendar, kFieldStates},
    {"calendar", Sub::kFieldText, StringId::kSubObjectDropDownCalendarText, kControlStates, kFullListOnly},
    {"calendar", Sub::kIcon, StringId::kSubObjectDropDownCalendarIcon, kControlStates, kFullListOnly},
    {"pop_up", Sub::kPopUpMenu, StringId::kSubObjectPopUpMenu, kFieldStates},
    {"pop_up", Sub::kFieldText, StringId::kSubObjectPopUpMenuText, kControlStates, kFullListOnly},
    {"pop_up", Sub::kIcon, StringId::kSubObjectPopUpMenuIcon, kControlStates, kFullListOnly},
    {"checkbox_set", Sub::kCheckboxSet, StringId::kSubObjectCheckboxSet, kControlStates},
    {"checkbox_set", Sub::kFieldText, StringId::kSubObjectCheckboxSetText, kControlStates, kFullListOnly},
    {"checkbox_set", Sub::kIcon, StringId::kSubObjectCheckboxSetIcon, Sub::kChoiceActive, kFullListOnly},
    {"radio_set", Sub::kRadioButtonSet, StringId::kSubObjectRadioButtonSet, kControlStates},
    {"radio_set", Sub::kFieldText, StringId::kSubObjectRadioButtonSetText, kControlStates, kFullListOnly},
    {"radio_set", Sub::kIcon, StringId::kSubObjectRadioButtonSetIcon, Sub::kChoiceActive, kFullListOnly},
    {"oval", Sub::kOval, StringId::kSubObjectOval, kControlStates},
    {"line", Sub::kLine, StringId::kSubObjectLine, kControlStates},
    {"rectangle", Sub::kRectangle, StringId::kSubObjectRectangle, kControlStates},
    {"rounded", Sub::kRoundedRectangle, StringId::kSubObjectRoundedRectangle, kControlStates},
    {"text_box", Sub::kTextBox, StringId::kSubObjectText, kControlStates},
    {"text_object", Sub::kTextObject, StringId::kSubObjectText, Sub::kChoiceNormal},
    {"container", Sub::kContainer, StringId::kSubObjectContainer, kFieldStates},
    {"web_viewer", Sub::kWebViewer, StringId::kSubObjectWebViewer, kControlStates},
    {"chart", Sub::kChart, StringId::kSubObjectChart, kControlStates},
    {"graphics", Sub::kPicture, StringId::kSubObjectPicture, Sub::kChoiceNormal},
    {"button_bar", Sub::kButtonBar, StringId::kSubObjectButtonBar, Sub::kChoiceNormal},
    {"button_bar", Sub::kButtonBarDivider, StringId::kSubObjectButtonBarDivider, Sub::kChoiceNormal},
    {"button_bar", Sub::kButtonBarSegment, StringId::kSubObjectButtonBarSegment, kSegmentStates},
    {"button_bar", Sub::kButtonBarIcon, StringId::kSubObjectButtonBarIcon, kSegmentStates},
    {"group", Sub::kGroup, StringId::kSubObjectGroup, Sub::kChoiceNormal},
};

}  // namespace

// An unknown name is no error: it leaves the entries empty, and the methods then answer an empty
// list or 0.
SubObjectTypes::SubObjectTypes(std::string_view name) { Initialize(name); }

// Adds to what is there without clearing it, so a second call with "button" makes four entries out
// of two.
void SubObjectTypes::Initialize(std::string_view name) {
    for (const Row& row : kRows) {
        if (row.objectType == name) m_entries.push_back({row.id, row.text.id, row.inShortList, row.states});
    }
}

// The number in each pair is the sub-object's id, while `GetSubObjectStates` wants the position
// among all entries. The two differ: the icon of a "button" has id 36 but position 1. A caller
// that filters must also allow for the entries skipped here.
void SubObjectTypes::GetSubObjectDisplayStrings(DisplayStrings& out, bool onlyFlagged) const {
    out.clear();
    for (const SubTypeDisplayStringInfo& entry : m_entries) {
        if (onlyFlagged && !entry.inShortList) continue;
        out.emplace_back(entry.subObjectId,
                         Zelto::DBResource::GetResourceString(Zelto::StringTable::kGeneral, entry.displayStringId));
    }
}

// `std::ssize` is signed, so a negative position is compared as it is and answers 0 like one past
// the end. For "button", positions 0 and 1 give 15 and position 2 gives 0.
int SubObjectTypes::GetSubObjectStates(int position) const {
    return position >= 0 && position < std::ssize(m_entries) ? m_entries[position].stateMask : 0;
}

// The order of the calls below is the order of the menu, not that of the bits. A tab's mask of 202
// without `currentOnly` gives active 64, inactive 128, hover 2 and focus 8.
void SubObjectTypes::GetSubObjectStatesDisplayStrings(DisplayStrings& out, int mask, bool currentOnly,
                                                      const ObjectType* objectType) {
    out.clear();
    // Adds a choice only where the mask has its bit, so a mask of 0 offers nothing through it.
    const auto offer = [&](StateChoice choice, Zelto::ResourceId text) {
        if (mask & choice) out.emplace_back(choice, Zelto::Localized(text));
    };
    // The mark of a checkbox or radio button is only ever drawn active, so that is its normal look.
    const bool isMark = objectType && (objectType->GetId() == kFieldCheckboxSet.GetId() ||
                                       objectType->GetId() == kFieldRadioButtonSet.GetId());

    offer(kChoicePrimary, StringId::kStateChoicePrimary);
    offer(kChoiceAlternate, StringId::kStateChoiceAlternate);
    // Only the wording changes for a mark. The number handed out stays that of the active choice,
    // 64.
    offer(kChoiceActive, isMark ? StringId::kStateChoiceNormal : StringId::kStateChoiceActive);
    if (currentOnly) {
        // Added without looking at the mask, under the number of the active choice.
        out.emplace_back(kChoiceActive, Zelto::Localized(StringId::kStateChoiceCurrent));
    } else {
        offer(kChoiceInactive, StringId::kStateChoiceInactive);
        offer(kChoiceNormal, StringId::kStateChoiceNormal);
    }
    offer(kChoiceHover, StringId::kStateChoiceHover);
    offer(kChoicePressed, StringId::kStateChoicePressed);
    offer(kChoiceFocus, StringId::kStateChoiceInFocus);
    // The separator depends on the placeholder's bit and goes in just before it, so that it does
    // not end a menu. A field's mask of 271 gives 1, 2, 4, 8, 512, 256.
    if (mask & kChoicePlaceholder) out.emplace_back(kChoiceSeparator, u"-");
    offer(kChoicePlaceholder, StringId::kStateChoicePlaceholderText);
}

}  // namespace TFStyle
