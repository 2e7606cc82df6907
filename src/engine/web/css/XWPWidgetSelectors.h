#pragma once

// The classes of the browser client's widgets and of a field's markup, as the CSS helper writes them. The selectors
// that the style store shares are in "engine/style/css/XWPSelectors.h".

namespace TFStyle {

inline constexpr char kTextDecoration[] = "text-decoration";
inline constexpr char kUnderline[] = "underline";
inline constexpr char kStrikethrough[] = "line-through";

// Tab controls and slide controls
inline constexpr char TAB_CSS_SELECTOR_PREFIX[] = ".xwps_tab_control";
inline constexpr char TAB_PANEL_CSS_SELECTOR[] = ".xwps_tab_panel";
inline constexpr char TAB_CONTAINER_CSS_SELECTOR[] = ".v-tabsheet-tabcontainer";
inline constexpr char TAB_ITEM_SPACER_CSS_SELECTOR[] = ".v-tabsheet-spacertd";
inline constexpr char TAB_ITEMCELL_CSS_SELECTOR[] = ".v-tabsheet-tabitemcell";
inline constexpr char TAB_ITEM_CSS_SELECTOR[] = ".v-tabsheet-tabitem";
/// Two classes of one element: a tab item that is also selected.
inline constexpr char TAB_ITEM_SELECTED_CSS_SELECTOR[] = ".v-tabsheet-tabitem.v-tabsheet-tabitem-selected";
inline constexpr char CAPTION_CSS_SELECTOR[] = ".v-caption";
inline constexpr char CAPTIONTEXT_CSS_SELECTOR[] = ".v-captiontext";
inline constexpr char TAB_CONTENT_CSS_SELECTOR[] = ".v-tabsheet-content";
inline constexpr char TAB_TABSHEETPANEL_CSS_SELECTOR[] = ".v-tabsheet-tabsheetpanel";
inline constexpr char SCROLLABLE_CSS_SELECTOR[] = ".v-scrollable";

// A field's markup
inline constexpr char INNER_BORDER_SELECTOR[] = ".inner_border";
inline constexpr char FIELD_INPUT_SELECTOR[] = ".text";
inline constexpr char ICON_WRAPPER_SELECTOR[] = ".icon-wrapper";
inline constexpr char ICON_SELECTOR[] = ".icon";
inline constexpr char TF_PLACEHOLDER_TEXT_SELECTOR[] = ".tf-placeholder";
/// Follows an object selector and a blank.
inline constexpr char TF_PLACEHOLDER_CHILD_SELECTOR[] = "> .inner_border > .placeholder";
inline constexpr char TF_CONTAINER_POS_SELECTOR[] = ".tf-cont-pos";

// Buttons
inline constexpr char TF_BUTTON_GLYPH_SELECTOR[] = ".tf-button-glyph";
inline constexpr char TF_BUTTON_CONTAINER_SELECTOR[] = ".tf-button-container";

/// A whole declaration block, written straight after a selector, that hides a field's icon.
inline constexpr char NO_ICON_IMAGE_CSS[] =
    "{visibility:hidden;display:none;background-image: url() !important; border-left-width:0px "
    "!important;border-left-style:none !important;} ";

}  // namespace TFStyle
