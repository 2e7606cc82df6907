#pragma once

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace Zelto {
class unistring;
}

namespace TFStyle {

class ObjectType;

/// The sub-objects of one object type that a style editor offers, each with the states that can be chosen for it. The
/// numbers are handed to the host; the engine does not interpret them.
class SubObjectTypes {
public:
    enum SubObjectId : int {
        kEditBox = 0,
        kTextArea = 1,
        kButton = 2,
        kBody = 3,
        kLayoutBackground = 4,
        kTitleHeader = 5,
        kHeader = 6,
        kLeadingGrandSummary = 7,
        kLeadingSubSummary = 8,
        kTrailingGrandSummary = 9,
        kTrailingSubSummary = 10,
        kFooter = 11,
        kTitleFooter = 12,
        kPortal = 13,
        kPortalRow = 14,
        kTabPanel = 15,
        kPopover = 16,
        kPopoverContentArea = 17,
        kSlideControl = 18,
        kSlideControlPanelArea = 19,
        kSlideControlNavigationDot = 20,
        kDropDownList = 21,
        kDropDownCalendar = 22,
        kPopUpMenu = 23,
        kCheckboxSet = 24,
        kRadioButtonSet = 25,
        kOval = 26,
        kLine = 27,
        kRectangle = 28,
        kRoundedRectangle = 29,
        kTextBox = 30,
        kTextObject = 31,
        kContainer = 32,
        kWebViewer = 33,
        kChart = 34,
        kPicture = 35,
        kIcon = 36,
        kFieldText = 37,
        kButtonBar = 38,
        kButtonBarDivider = 39,
        kButtonBarSegment = 40,
        kButtonBarIcon = 41,
        kTopNavigation = 42,
        kBottomNavigation = 43,
        kGroup = 44,
    };

    /// The bits of a state mask, which are also the numbers of the choices.
    enum StateChoice : int {
        kChoiceNormal = 1,
        kChoiceHover = 2,
        kChoicePressed = 4,
        kChoiceFocus = 8,
        kChoicePrimary = 16,
        kChoiceAlternate = 32,
        kChoiceActive = 64,
        kChoiceInactive = 128,
        kChoicePlaceholder = 256,
        kChoiceSeparator = 512,
    };

    struct SubTypeDisplayStringInfo {
        int subObjectId;
        std::uint64_t displayStringId;
        bool inShortList;
        int stateMask;
    };

    using DisplayStrings = std::vector<std::pair<int, Zelto::unistring>>;

    /// The sub-objects of the object type with that CSS name; many types have none.
    explicit SubObjectTypes(std::string_view name);

    /// Appends the sub-objects of the object type with that CSS name.
    void Initialize(std::string_view name);

    /// Replaces `out` with the ids and display texts of all sub-objects, or of those in the short list.
    void GetSubObjectDisplayStrings(DisplayStrings& out, bool onlyFlagged) const;

    /// The state mask of the sub-object at a position (not an id); 0 when there is none.
    int GetSubObjectStates(int position) const;

    /// Replaces `out` with the choices that `mask` offers, in menu order. With `currentOnly`, one choice for the
    /// current item stands in for the inactive and the normal one. `objectType` may be null.
    static void GetSubObjectStatesDisplayStrings(DisplayStrings& out, int mask, bool currentOnly,
                                                 const ObjectType* objectType);

private:
    std::vector<SubTypeDisplayStringInfo> m_entries;
};

}  // namespace TFStyle
