/*
 * Builds the tree of object types and answers questions about it. A type has two independent
 * links, either of which may be null: the parent, which HasBaseType climbs, and the type whose
 * styles it uses, which GetDisplayName follows to find the text for users. The constants refer to
 * one another by address, so construction stores the links without reading through them. The
 * sub-summary parts also keep to a naming scheme, on which GetObjectTypeByLevel depends.
 */
#include "engine/style/vocabulary/ObjectType.h"

#include <utility>

#include "datacore/resource/DBResource.h"
#include "engine/style/vocabulary/TermRegistry.h"
#include "strings/style.h"

namespace TFStyle {

namespace StringId = Zelto::StringId;

template class Term<ObjectType>;

// As the default argument of the constructor, this is read while the constants below are being
// built. constinit makes the compiler insist on a constant initializer, so the value is in place
// before any dynamic initialization, in whatever order the files are initialized.
constinit const std::uint64_t ObjectType::kDefaultLocalizedStrId = StringId::kStyledObject.id;

// Id, CSS name, parent, the type whose styles it uses, display name.
TF_TERM ObjectType kUnknown(0, "unknown");
TF_TERM ObjectType kLayoutObject(1, "layout_object");
TF_TERM ObjectType kCurrentRecord(10, "current_record");
TF_TERM ObjectType kActiveRecord(11, "active_record");
TF_TERM ObjectType kLayoutBackground(20, "layout_background", nullptr, nullptr, StringId::kStyledLayoutBackground.id);
TF_TERM ObjectType kLayoutBox(21, "layout_box");
// A root of its own, not below kLayoutObject, so HasBaseType(kLayoutObject) is false for the
// parts.
TF_TERM ObjectType kPart(30, "part", nullptr, nullptr, StringId::kStyledPart.id);
TF_TERM ObjectType kTitleHeaderPart(31, "title_header", &kPart, &kPart);
TF_TERM ObjectType kHeaderPart(32, "header", &kPart, &kPart);
TF_TERM ObjectType kLeadingGrandSummaryPart(33, "leading_grand_summary", &kPart, &kPart);
TF_TERM ObjectType kBodyPart(34, "body", &kPart, &kPart);
// Has a parent but no style link, unlike its neighbours: it counts as a body and as a part in
// HasBaseType, yet uses its own styles and shows the default display name.
TF_TERM ObjectType kBodyPartAlt(35, "body_alt", &kBodyPart);
TF_TERM ObjectType kTrailingGrandSummaryPart(37, "trailing_grand_summary", &kPart, &kPart);
TF_TERM ObjectType kFooterPart(38, "footer", &kPart, &kPart);
TF_TERM ObjectType kTitleFooterPart(39, "title_footer", &kPart, &kPart);
TF_TERM ObjectType kTopNavPart(40, "top_nav_part", &kPart, &kPart);
TF_TERM ObjectType kBottomNavPart(41, "bottom_nav_part", &kPart, &kPart);
// kShape is defined further down and is not yet constructed here. Taking its address is fine, but
// the constructor must not read its name or id.
TF_TERM ObjectType kLine(50, "line", &kShape, nullptr, StringId::kStyledLine.id);
TF_TERM ObjectType kShapeRectangle(51, "rectangle", &kShape, &kShape);
TF_TERM ObjectType kShapeRoundedRectangle(52, "rounded", &kShape, &kShape);
TF_TERM ObjectType kShapeOval(53, "oval", &kShape, &kShape);
TF_TERM ObjectType kShape(54, "shape", &kLayoutObject, nullptr, StringId::kStyledShape.id);
TF_TERM ObjectType kField(60, "field", &kLayoutObject);
TF_TERM ObjectType kFieldEditBox(61, "edit_box", &kField, nullptr, StringId::kStyledEditBox.id);
TF_TERM ObjectType kFieldDropDownList(62, "drop_down", &kField, nullptr, StringId::kStyledDropDownList.id);
TF_TERM ObjectType kFieldPopUpMenu(63, "pop_up", &kField, nullptr, StringId::kStyledPopUpMenu.id);
TF_TERM ObjectType kFieldCheckboxSet(64, "checkbox_set", &kField, nullptr, StringId::kStyledCheckboxSet.id);
TF_TERM ObjectType kFieldRadioButtonSet(65, "radio_set", &kField, nullptr, StringId::kStyledRadioButtonSet.id);
TF_TERM ObjectType kFieldDropDownCalendar(66, "calendar", &kField, nullptr, StringId::kStyledDropDownCalendar.id);
TF_TERM ObjectType kFieldContainer(67, "container", &kField, nullptr, StringId::kStyledContainer.id);
// The two links differ: the parent is kField, while styles and display name come from
// kFieldEditBox.
TF_TERM ObjectType kFieldTextArea(68, "text_area", &kField, &kFieldEditBox);
TF_TERM ObjectType kTextBox(70, "text_box", &kLayoutObject, nullptr, StringId::kStyledText.id);
TF_TERM ObjectType kLabel(71, "label", &kTextBox, &kTextBox);
TF_TERM ObjectType kTextObject(72, "text_object", &kTextBox, &kTextBox);
TF_TERM ObjectType kButtonBar(78, "button_bar", &kLayoutObject, nullptr, StringId::kStyledButtonBar.id);
// A sibling of kButtonBar rather than its child, so HasBaseType(kButtonBar) is false for a
// segment.
TF_TERM ObjectType kButtonBarSegment(79, "button_bar_segment", &kLayoutObject);
TF_TERM ObjectType kButton(80, "button", &kLayoutObject, nullptr, StringId::kStyledButton.id);
TF_TERM ObjectType kTabControl(81, "tab_control", &kLayoutObject);
TF_TERM ObjectType kTabPanel(82, "tab_panel", &kLayoutObject, nullptr, StringId::kStyledTabPanel.id);
TF_TERM ObjectType kPortal(83, "portal", &kLayoutObject, nullptr, StringId::kStyledPortal.id);
TF_TERM ObjectType kGraphics(84, "graphics", &kLayoutObject, nullptr, StringId::kStyledPicture.id);
TF_TERM ObjectType kChart(85, "chart", &kLayoutObject, nullptr, StringId::kStyledChart.id);
TF_TERM ObjectType kWebViewer(86, "web_viewer", &kLayoutObject, nullptr, StringId::kStyledWebViewer.id);
// Has no parent, so a test for kLayoutObject fails for a group, although it passes for a button or
// a portal.
TF_TERM ObjectType kGroup(87, "group", nullptr, nullptr, StringId::kStyledGroup.id);
TF_TERM ObjectType kPopover(89, "popover", &kLayoutObject, nullptr, StringId::kStyledPopover.id);
TF_TERM ObjectType kScrollbar(90, "scrollbar");
TF_TERM ObjectType kDotControl(91, "dot_control", &kLayoutObject, nullptr, StringId::kStyledSlideControl.id);
TF_TERM ObjectType kDotPanel(92, "dot_panel", &kLayoutObject);
TF_TERM ObjectType kListViewFiller(93, "tf-list-view-filler");
TF_TERM ObjectType kFieldSecureText(94, "secure_text", &kField);
TF_TERM ObjectType kLeadingSubSummaryPart(100, "leading_sub_summary", &kPart, &kPart);
// The name must stay the parent's name, an underscore and the level without leading zeros, since
// GetObjectTypeByLevel builds exactly that text. The style link goes straight to kPart, not
// through the unnumbered type.
TF_TERM ObjectType kLeadingSubSummaryPart1(101, "leading_sub_summary_1", &kLeadingSubSummaryPart, &kPart);
TF_TERM ObjectType kLeadingSubSummaryPart2(102, "leading_sub_summary_2", &kLeadingSubSummaryPart, &kPart);
TF_TERM ObjectType kLeadingSubSummaryPart3(103, "leading_sub_summary_3", &kLeadingSubSummaryPart, &kPart);
TF_TERM ObjectType kLeadingSubSummaryPart4(104, "leading_sub_summary_4", &kLeadingSubSummaryPart, &kPart);
TF_TERM ObjectType kLeadingSubSummaryPart5(105, "leading_sub_summary_5", &kLeadingSubSummaryPart, &kPart);
TF_TERM ObjectType kLeadingSubSummaryPart6(106, "leading_sub_summary_6", &kLeadingSubSummaryPart, &kPart);
TF_TERM ObjectType kLeadingSubSummaryPart7(107, "leading_sub_summary_7", &kLeadingSubSummaryPart, &kPart);
TF_TERM ObjectType kLeadingSubSummaryPart8(108, "leading_sub_summary_8", &kLeadingSubSummaryPart, &kPart);
TF_TERM ObjectType kLeadingSubSummaryPart9(109, "leading_sub_summary_9", &kLeadingSubSummaryPart, &kPart);
TF_TERM ObjectType kLeadingSubSummaryPart10(110, "leading_sub_summary_10", &kLeadingSubSummaryPart, &kPart);
TF_TERM ObjectType kLeadingSubSummaryPart11(111, "leading_sub_summary_11", &kLeadingSubSummaryPart, &kPart);
TF_TERM ObjectType kLeadingSubSummaryPart12(112, "leading_sub_summary_12", &kLeadingSubSummaryPart, &kPart);
TF_TERM ObjectType kLeadingSubSummaryPart13(113, "leading_sub_summary_13", &kLeadingSubSummaryPart, &kPart);
TF_TERM ObjectType kLeadingSubSummaryPart14(114, "leading_sub_summary_14", &kLeadingSubSummaryPart, &kPart);
TF_TERM ObjectType kLeadingSubSummaryPart15(115, "leading_sub_summary_15", &kLeadingSubSummaryPart, &kPart);
TF_TERM ObjectType kLeadingSubSummaryPart16(116, "leading_sub_summary_16", &kLeadingSubSummaryPart, &kPart);
TF_TERM ObjectType kTrailingSubSummaryPart(200, "trailing_sub_summary", &kPart, &kPart);
TF_TERM ObjectType kTrailingSubSummaryPart1(201, "trailing_sub_summary_1", &kTrailingSubSummaryPart, &kPart);
TF_TERM ObjectType kTrailingSubSummaryPart2(202, "trailing_sub_summary_2", &kTrailingSubSummaryPart, &kPart);
TF_TERM ObjectType kTrailingSubSummaryPart3(203, "trailing_sub_summary_3", &kTrailingSubSummaryPart, &kPart);
TF_TERM ObjectType kTrailingSubSummaryPart4(204, "trailing_sub_summary_4", &kTrailingSubSummaryPart, &kPart);
TF_TERM ObjectType kTrailingSubSummaryPart5(205, "trailing_sub_summary_5", &kTrailingSubSummaryPart, &kPart);
TF_TERM ObjectType kTrailingSubSummaryPart6(206, "trailing_sub_summary_6", &kTrailingSubSummaryPart, &kPart);
TF_TERM ObjectType kTrailingSubSummaryPart7(207, "trailing_sub_summary_7", &kTrailingSubSummaryPart, &kPart);
TF_TERM ObjectType kTrailingSubSummaryPart8(208, "trailing_sub_summary_8", &kTrailingSubSummaryPart, &kPart);
TF_TERM ObjectType kTrailingSubSummaryPart9(209, "trailing_sub_summary_9", &kTrailingSubSummaryPart, &kPart);
TF_TERM ObjectType kTrailingSubSummaryPart10(210, "trailing_sub_summary_10", &kTrailingSubSummaryPart, &kPart);
TF_TERM ObjectType kTrailingSubSummaryPart11(211, "trailing_sub_summary_11", &kTrailingSubSummaryPart, &kPart);
TF_TERM ObjectType kTrailingSubSummaryPart12(212, "trailing_sub_summary_12", &kTrailingSubSummaryPart, &kPart);
TF_TERM ObjectType kTrailingSubSummaryPart13(213, "trailing_sub_summary_13", &kTrailingSubSummaryPart, &kPart);
TF_TERM ObjectType kTrailingSubSummaryPart14(214, "trailing_sub_summary_14", &kTrailingSubSummaryPart, &kPart);
TF_TERM ObjectType kTrailingSubSummaryPart15(215, "trailing_sub_summary_15", &kTrailingSubSummaryPart, &kPart);
TF_TERM ObjectType kTrailingSubSummaryPart16(216, "trailing_sub_summary_16", &kTrailingSubSummaryPart, &kPart);

// The base class is initialized first and has taken over `name` by the time the members are set,
// so the last member reads GetName() instead of the moved-from parameter. The two pointers are not
// owned and must outlive this object, as the constants do.
ObjectType::ObjectType(int id, std::string name, const ObjectType* parent, const ObjectType* stylableType,
                       std::uint64_t localizedStrId, std::string xwpName)
    : Term(id, std::move(name)),
      m_parent(parent),
      m_stylableType(stylableType),
      m_xwpName(std::move(xwpName)),
      m_localizedStrId(localizedStrId),
      m_subObjectTypes(GetName()) {}

// Climbs from this type itself, so a type is its own base. For kLeadingSubSummaryPart3 and kPart
// the ids compared are 103, 100 and 30, and the third matches. The loop ends at a null parent, so
// the links must never form a cycle.
bool ObjectType::HasBaseType(const ObjectType& base) const {
    for (const ObjectType* type = this; type; type = type->m_parent) {
        if (type->GetId() == base.GetId()) return true;
    }
    return false;
}

// The prefix is added to the CSS name only: kPart gives "xwps_part", while a name passed to the
// constructor is returned unchanged.
std::string ObjectType::GetXWPName() const { return m_xwpName.empty() ? "xwps_" + GetName() : m_xwpName; }

std::string ObjectType::LookupXWPName(int id) {
    const ObjectType* type = LookupInstance(id);
    return type ? type->GetXWPName() : std::string();
}

// Follows the style links until a type has none, then loads that type's string; the string ids of
// the types before it are ignored. kLabel thus shows the text of kTextBox. A type that uses its
// own styles must pass null for the link, because a link to itself would recurse without end.
Zelto::unistring ObjectType::GetDisplayName() const {
    if (m_stylableType) return m_stylableType->GetDisplayName();
    return Zelto::DBResource::GetResourceString(Zelto::StringTable::kGeneral, m_localizedStrId);
}

// Numbered types pass through unchanged: kLeadingSubSummaryPart3 with level 5 stays as it is,
// because its id is 103 and not 100. The result may point to the argument, so do not pass a
// temporary.
const ObjectType* ObjectType::GetObjectTypeByLevel(const ObjectType& type, int level) {
    if (type.GetId() != kLeadingSubSummaryPart.GetId() && type.GetId() != kTrailingSubSummaryPart.GetId()) return &type;
    // Looks up by name, not by adding the level to the id: level 3 of kTrailingSubSummaryPart asks
    // for "trailing_sub_summary_3". Levels such as 0 or 17 have no entry and fall back to the
    // unnumbered type.
    const ObjectType* numbered = LookupInstance(type.GetName() + '_' + std::to_string(level));
    return numbered ? numbered : &type;
}

// Order counts, as it must for a path: {30, 34} gives (17 * 31 + 30) * 31 + 34 = 17301, while {34,
// 30} gives 17421. An empty path gives 17. Long paths wrap around, which is well defined for an
// unsigned type.
std::size_t ObjectIDSelectorHasher::operator()(const std::vector<int>& path) const {
    std::size_t hash = 17;
    for (int id : path) hash = hash * 31 + static_cast<std::size_t>(id);
    return hash;
}

}  // namespace TFStyle
