/*
 * Defines the vocabulary of stylable parts as constants that pair an id and a CSS name with the
 * class name used in the browser client. A part given no class name stores an empty text, which is
 * resolved to the CSS name on reading. Code that holds just an id goes through the static lookup,
 * which ends in the same getter.
 */
#include "engine/style/vocabulary/Component.h"

#include <utility>

#include "engine/style/vocabulary/TermRegistry.h"

namespace TFStyle {

// Matches the extern declaration in the header, which keeps other files from instantiating the
// template themselves.
template class Term<Component>;

// Id, CSS name, class name in the browser client.
TF_TERM Component kSelf(1, "self");
TF_TERM Component kInnerBorder(2, "inner_border", "inner_border");
TF_TERM Component kText(3, "text");
TF_TERM Component kIcon(4, "icon");
TF_TERM Component kBaseline(5, "baseline");
TF_TERM Component kRepeatBorder(6, "repeat_border");
TF_TERM Component kOptionItem(7, "option_item");
TF_TERM Component kContents(8, "contents");
TF_TERM Component kTab(9, "tab");
TF_TERM Component kTabInnerBorder(10, "tab_inner_border");
TF_TERM Component kPortalRow(12, "row", "v-table-cell-content");
TF_TERM Component kAltPortalRow(13, "row_alt", "v-table-row-odd");
TF_TERM Component kStatusBar(15, "status_bar");
TF_TERM Component kProgressBar(16, "progress_bar");
TF_TERM Component kProgressBarCompleted(17, "completed");
TF_TERM Component kPanel(18, "panel");
TF_TERM Component kPanelInnerBorder(19, "panel_inner_border");
TF_TERM Component kScrollbarTopButton(20, "scrollbar_top_button");
TF_TERM Component kScrollbarBottomButton(21, "scrollbar_bottom_button");
TF_TERM Component kScrollbarTrack(22, "scrollbar_track");
TF_TERM Component kScrollbarThumb(23, "scrollbar_thumb");
TF_TERM Component kTabHeader(24, "tab_header", "v-tabsheet-tabcontainer");
TF_TERM Component kUnscrollableContents(25, "unscrollable_contents");
TF_TERM Component kDot(26, "dot");
// Shares its class name with kTabHeader, so a class name does not always lead back to one part.
TF_TERM Component kDotContainer(27, "dot_container", "v-tabsheet-tabcontainer");
TF_TERM Component kActivePortalRow(28, "row_active", "xwp-portal-selected-row");
TF_TERM Component kButtonBarDividers(29, "button_bar_divider");

Component::Component(int id, std::string name, std::string defaultTFWCName)
    : Term(id, std::move(name)), m_defaultTFWCName(std::move(defaultTFWCName)) {}

// kSelf gives "self", kPortalRow "v-table-cell-content". The reference is valid as long as the
// component lives.
const std::string& Component::GetDefaultTFWCName() const {
    return m_defaultTFWCName.empty() ? GetName() : m_defaultTFWCName;
}

std::string Component::LookupDefaultTFWCName(int id) {
    const Component* component = LookupInstance(id);
    return component ? component->GetDefaultTFWCName() : std::string();
}

}  // namespace TFStyle
