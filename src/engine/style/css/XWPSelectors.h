/*
 * Holds fixed strings that must match the class names in the browser client's markup and style
 * sheets character for character. Some are complete selectors, with dots and combinators, and
 * others are bare class names to be put on an element.
 */
#pragma once

// The names by which the browser client's CSS finds its elements.

namespace TFStyle {

// Selectors
inline constexpr char XWP_LAYOUT_CONTAINER_CSS_SELECTOR[] = ".xwp-layout-container";
inline constexpr char CARD_WINDOW_CSS_SELECTOR[] = ".xwp-card-window";
inline constexpr char XWP_GLASS_PANE_CSS_SELECTOR[] = ".xwp-glass-pane";
inline constexpr char XWP_PORTAL_SELECTED_ROW_CSS_SELECTOR[] = ".xwp-portal-selected-row";
// The ">" asks for a cell content directly inside the row, while the portal row may lie at any
// depth below that.
inline constexpr char PORTAL_ROW_SELECTOR[] = ".v-table-row > .v-table-cell-content .xwp-portal-row";
// Matches odd table rows only, and only below an element that has the alternating style class.
inline constexpr char PORTAL_ROW_ALT_SELECTOR[] =
    ".xwp-portal-alt-style .v-table-row-odd > .v-table-cell-content .xwp-portal-row";
// Differs from the selector above in its outermost class alone, so changes to the row structure
// belong in both.
inline constexpr char PORTAL_ROW_ALT_CUSTOM_SELECTOR[] =
    ".xwp-portal-alt-style-custom .v-table-row-odd > .v-table-cell-content .xwp-portal-row";
inline constexpr char WC_ICON_SELECTOR[] = ".xwps_icon";
inline constexpr char XWP_BODY_ACTIVE[] = ".xwps_body_active";
inline constexpr char XWP_POPOVER_ANCHOR_LEFT_SELECTOR[] = ".xwp-popover-anchor-left";
inline constexpr char XWP_POPOVER_ANCHOR_RIGHT_SELECTOR[] = ".xwp-popover-anchor-right";
inline constexpr char XWP_POPOVER_ANCHOR_TOP_SELECTOR[] = ".xwp-popover-anchor-top";
inline constexpr char XWP_POPOVER_ANCHOR_BOTTOM_SELECTOR[] = ".xwp-popover-anchor-bottom";

// Selectors of states
inline constexpr char KINACTIVE_STYLE[] = ".tf-inactive";
// These states carry their dot, so they can be appended to another selector as they stand:
// ".xwp-card-window" and ".tf-focus" make ".xwp-card-window.tf-focus".
inline constexpr char KFOCUS_SELECTOR[] = ".tf-focus";
inline constexpr char KHOVER_SELECTOR[] = ".tf-hover";
inline constexpr char KPRESSED_SELECTOR[] = ".tf-pressed";
inline constexpr char KSELECTED_SELECTOR[] = ".tf-selected";

// Class names, without their dot
inline constexpr char KTEXT_CHARACTER_STYLE[] = "tf-text-character";
// A name ending in STYLE does not tell whether the dot is there: KINACTIVE_STYLE has one, this has
// none.
inline constexpr char KTEXT_PARAGRAPH_STYLE[] = "tf-text-paragraph";
inline constexpr char KBUTTON_LABEL_STYLE[] = "tf-button-label";
inline constexpr char KBUTTON_BAR_SEGMENT_LABEL_STYLE[] = "tf-button-bar-segment-label";
inline constexpr char KVERTREP_FIRST_STYLE[] = "tf-vertrep-first";
inline constexpr char KVERTREP_LAST_STYLE[] = "tf-vertrep-last";
inline constexpr char KVERTREP_MIDDLE_STYLE[] = "tf-vertrep-middle";
inline constexpr char KHORIZREP_FIRST_STYLE[] = "tf-horizrep-first";
inline constexpr char KHORIZREP_LAST_STYLE[] = "tf-horizrep-last";
inline constexpr char KHORIZREP_MIDDLE_STYLE[] = "tf-horizrep-middle";

/// Appended to a class name.
inline constexpr char KBUTTON_BAR_SELECTOR_POSTFIX[] = "-button-bar";

}  // namespace TFStyle
