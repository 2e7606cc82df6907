#pragma once

// The fixed texts of the layout clipboard document as its writer emits them. The attribute pieces end with the
// opening double quote of their value.

namespace Zelto::LayoutPiece {

// Punctuation
inline constexpr const char* beginTag = "<";
inline constexpr const char* endTag = ">";
inline constexpr const char* bEndTag = "</";
inline constexpr const char* endTagWSlash = "/>";
inline constexpr const char* endTagWLineFeed = "/>\n";
inline constexpr const char* quote = "\"";
inline constexpr const char* quoteWEndTag = "\">";
inline constexpr const char* equals = "=";
inline constexpr const char* lineFeed = "\n";

// The object and its bounds
inline constexpr const char* objectTag = "<Object type=\"";
inline constexpr const char* objectKeyAttr = " key=\"";
inline constexpr const char* labelKeyAttr = " LabelKey=\"";
inline constexpr const char* nameAttr = " name=\"";
inline constexpr const char* flagsAttr = " flags=\"";
inline constexpr const char* rotationAttr = " rotation=\"";
inline constexpr const char* bTop = "<Bounds top=\"";
inline constexpr const char* left = " left=\"";
inline constexpr const char* bottom = " bottom=\"";
inline constexpr const char* right = " right=\"";
inline constexpr const char* endObject = "</Object>";

// The type values of the kinds
inline constexpr const char* fieldType = "Field";
inline constexpr const char* textType = "Text";
inline constexpr const char* graphicType = "Graphic";
inline constexpr const char* lineType = "Line";
inline constexpr const char* rectType = "Rect";
inline constexpr const char* rrectType = "RRect";
inline constexpr const char* ovalType = "Oval";
inline constexpr const char* groupButtonType = "GroupButton";
inline constexpr const char* portalType = "Portal";
inline constexpr const char* buttonType = "Button";
inline constexpr const char* tabControlType = "TabControl";
inline constexpr const char* tabPanelType = "TabPanel";
inline constexpr const char* externalType = "ExternalObject";
inline constexpr const char* popoverButtonType = "PopoverButton";
inline constexpr const char* popoverType = "Popover";
inline constexpr const char* slideControlType = "SlideControl";
inline constexpr const char* slidePanelType = "SlidePanel";
inline constexpr const char* segmentedBarType = "ButtonBar";

}  // namespace Zelto::LayoutPiece
