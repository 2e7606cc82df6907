// The rules that depend on the kind of layout object rather than on one entry of its style: rotation, edit boxes,
// field icons, container fields and placeholders. The dispatcher also hands portals, tabs, slide controls, popovers,
// lines and buttons to their own handlers.

#include "engine/layout/objects/LayoutObject.h"
#include "engine/layout/objects/buttons/SegmentedBarLayoutObject.h"
#include "engine/layout/objects/kinds/FieldLayoutObject.h"
#include "engine/layout/objects/kinds/PortalLayoutObject.h"
#include "engine/style/css/XWPSelectors.h"
#include "engine/style/metrics/StyleMetrics.h"
#include "engine/style/store/BaseStyle.h"
#include "engine/style/store/ObjectStyle.h"
#include "engine/web/css/XWPHelperSupport.h"
#include "engine/web/css/XWPObjectStyleHelper.h"
#include "engine/web/css/XWPWidgetSelectors.h"

namespace TFStyle {

using namespace XWP;
using Zelto::Coord;
using Zelto::FieldDisplayType;
using Zelto::FieldLayoutObject;
using Zelto::LayoutObjectType;

namespace {

/// A client's form of a declaration: "-webkit-" or "-ms-" and the prefixed text, or nothing for other clients.
std::string Prefixed(XWPClientType client, std::string_view webKit, std::string_view microsoft) {
    // Clients other than these two get an empty text, so a caller can append the result beside the
    // unprefixed declaration without testing the client itself.
    if (client == XWPClientType::kWebKit) return std::string(webKit);
    if (client == XWPClientType::kMicrosoft) return std::string(microsoft);
    return {};
}

/// The four corner radii of a style's self component, in the order the square-corner rules take them.
constexpr const BorderRadiusProperty* kCorners[] = {&kBorderTopRightRadius, &kBorderTopLeftRadius,
                                                    &kBorderBottomRightRadius, &kBorderBottomLeftRadius};

// Both axes must be zero: a radius of 0 by 4 does not count as a square corner here.
bool IsZero(const Coordinate& radius) { return radius.x.value == 0 && radius.y.value == 0; }

/// The rotation of an object in the browser client's CSS.
std::string RotationBlock(XWPClientType client, double angle) {
    // An angle of -90 gives a WebKit client
    // "{transform:rotate(-90deg);-webkit-transform:rotate(-90deg);} ". The block holds no
    // selector, so the caller must have written one just before it.
    const std::string turn = "rotate(" + Number(angle) + "deg);";
    return "{transform:" + turn + Prefixed(client, "-webkit-transform:" + turn, "-ms-transform:" + turn) + "} ";
}

}  // namespace

// Appends the theme's missing rules first, then either the rules of one layout object or, when
// styles are written per type, the tab panel rule, and last two rules that depend on the client. A
// per-object pass without an object takes neither middle branch but still reaches the last two
// tests.
void XWPObjectStyleHelper::PostProcessObjectTypeCSS(std::string& rules) const {
    AddMissingThemeCSS(rules);

    if (mParams.perObject && mObject) {
        const std::string name = GetObjectSelectorName(mObjectType, mObject);
        // The class name and the id class join without a space, so both must stand on the same
        // element. An object with serial key 17 ends the selector in ".tf_object_17".
        const std::string typed = GetLayoutContainerSelector() + " ." + name + GetObjectIDSelector();
        // Rotation applies whatever the kind of object, so it comes before the switch. It takes
        // the bare class name because it builds the same selector itself.
        PostProcessRotationCSS(name, rules);
        switch (mObject->GetType()) {
            case LayoutObjectType::kField: {
                const auto& field = static_cast<const FieldLayoutObject&>(*mObject);
                const bool icon = field.HasFieldFlag(FieldLayoutObject::kFieldFlagShowIcon);
                const std::string fullWidth = typed + ' ' + FIELD_INPUT_SELECTOR + "{width: 100% !important;}";
                // Tested before the display type because IsContainer also goes by the field's data
                // type. A container field shown as an edit box or a list thus gets only the
                // container rules.
                if (IsContainer()) {
                    PostProcessContainerObjectCSS(field, typed, rules);
                } else {
                    switch (field.GetDisplayType()) {
                        case FieldDisplayType::kEditBox:
                        case FieldDisplayType::kConcealedEditBox:
                            PostProcessEditTextObjectCSS(&field, typed, rules);
                            break;
                        case FieldDisplayType::kDropDownList:
                            // Without the icon nothing shares the row with the input, so the input
                            // takes the full width.
                            if (!icon) rules += fullWidth;
                            PostProcessFieldObjectTypeIconCSS(field, typed, rules);
                            break;
                        case FieldDisplayType::kPopUpMenu:
                            PostProcessFieldObjectTypeIconCSS(field, typed, rules);
                            break;
                        case FieldDisplayType::kDropDownCalendar:
                            // The Microsoft client is left out because the icon step below can
                            // write a width in pixels for the same input, also marked !important,
                            // and the two would compete.
                            if (icon && mParams.clientType != XWPClientType::kMicrosoft) rules += fullWidth;
                            PostProcessFieldObjectTypeIconCSS(field, typed, rules);
                            break;
                        default: break;
                    }
                }
                // Called for fields of every display type; the method itself turns away containers
                // and fields without edit text.
                PostProcessFieldObjectPlaceholderTextAlignmentCSS(rules);
                break;
            }
            case LayoutObjectType::kLine: PostProcessLineObjectCSS(name, rules); break;
            case LayoutObjectType::kPortal:
                PostProcessPortalObjectCSS(mObject->As<Zelto::PortalLayoutObject>(), typed, rules);
                break;
            case LayoutObjectType::kButton:
            case LayoutObjectType::kPopoverButton: PostProcessButtonObjectCSS(typed, rules); break;
            case LayoutObjectType::kTab: PostProcessTabControlObjectCSS(typed, rules); break;
            case LayoutObjectType::kTabPanel: PostProcessTabPanelObjectCSS(typed, rules); break;
            case LayoutObjectType::kPopover: PostProcessPopoverObjectCSS(typed, rules); break;
            case LayoutObjectType::kDot: PostProcessDotControlObjectCSS(typed, rules); break;
            case LayoutObjectType::kSegmentedBar:
                PostProcessButtonBarObjectCSS(mObject->As<Zelto::SegmentedBarLayoutObject>(), typed, rules);
                break;
            default: break;
        }
    } else if (!mParams.perObject) {
        // Leaves the whole method, so a pass per type that has no object type also skips the two
        // client rules at the end.
        if (!mObjectType) return;
        if (!IsClassicTheme() && IsType(kTabPanel)) {
            const std::string prefix = GetTabControlPrefix();
            // A comma starts a new selector in CSS, so the prefix has to be repeated; otherwise
            // the second half would match spacers outside these tab controls.
            rules += ' ' + prefix + ' ' + TAB_ITEMCELL_CSS_SELECTOR + ", " + prefix + ' ' +
                     TAB_ITEM_SPACER_CSS_SELECTOR + "{ vertical-align:top; } ";
        }
    }

    // Depends on the object type and the style alone, so it can be written with or without a
    // layout object.
    if (mParams.clientType != XWPClientType::kMicrosoft && IsType(kLayoutBackground) &&
        mStyle.GetValue(kSelf, kNormal, kBorderImageSource).type == ImageType::kPicture) {
        rules += mSelector + " > .v-expand{margin-top:-3px;margin-left:-3px;}";
    }
    // Needs a real object, since the width comes from its bounds. IsText then answers from that
    // object and not from the object type.
    if (mParams.clientType == XWPClientType::kMicrosoft && mObject && IsText()) {
        // The unrotated bounds are used because the width applies inside the element, before the
        // transform of PostProcessRotationCSS turns it.
        const Zelto::StyleMetrics metrics(mObject->GetStyle(), 1, 0, kNormal);
        const Zelto::CoordRect content = metrics.GetContentRectForObjectBounds(mObject->GetUnrotatedBounds());
        rules += GetObjectIDSelector() + " ." + kText.GetDefaultTFWCName() +
                 " > div {width:" + std::to_string(content.width.AsInt()) + "px !important;}";
    }
}

// Writes nothing for an object that is not turned, so a missing transform means an angle of 0.
void XWPObjectStyleHelper::PostProcessRotationCSS(const std::string& objectClassName, std::string& rules) const {
    if (!mObject) return;
    const float angle = Zelto::LayoutObject::GetRotationDegrees(mObject->GetRotation());
    if (angle == 0) return;
    // CSS turns clockwise for a positive angle, and the sign is flipped to suit: an object angle
    // of 90 is written as rotate(-90deg).
    rules += GetLayoutContainerSelector() + " ." + objectClassName + GetObjectIDSelector() +
             RotationBlock(mParams.clientType, -angle);
}

void XWPObjectStyleHelper::PostProcessEditTextObjectCSS(const FieldLayoutObject* field, const std::string& selector,
                                                        std::string& rules) const {
    if (!field) return;
    const FieldDisplayType display = field->GetDisplayType();
    // Repeats the test of the dispatcher's switch, so a direct call with another kind of field
    // adds nothing.
    if (display != FieldDisplayType::kEditBox && display != FieldDisplayType::kConcealedEditBox) return;
    // This is the text component's own class, not what GetComponentSelector returns for edit
    // boxes, which is the path from the inner border to the input.
    const std::string text = '.' + kText.GetDefaultTFWCName();
    const Zelto::ObjectStyle& style = field->GetStyle();

    // The scroll bar flag counts only for a field shown once. A repeating field takes the other
    // branch even with the flag set, and its overflow is hidden.
    if (field->HasFieldFlag(FieldLayoutObject::kFieldFlagScrollBar) && field->GetRepetitionCount() == 1) {
        rules += selector + ' ' + text + "{overflow-y:visible;} ";
    } else {
        rules += selector + ' ' + text + "{overflow-y:hidden !important;} ";
        if (display == FieldDisplayType::kConcealedEditBox) {
            // The height follows the font size plus one pixel: 12 at rest gives 13px. A hover size
            // of 14 adds a rule with 15px, while a hover size of 0 or 12 adds none and the resting
            // height stays in force.
            const double normal = style.GetValue(kSelf, kNormal, kFontSize).value;
            rules += selector + ' ' + text + "{height:" + Pixels(normal + 1) + ";} ";
            const double hover = style.GetValue(kSelf, kHover, kFontSize).value;
            if (hover > 0 && hover != normal)
                rules += selector + ":hover " + text + "{height:" + Pixels(hover + 1) + ";} ";
            const double focus = style.GetValue(kSelf, kFocus, kFontSize).value;
            // Same test as for hover, against the resting size and not the hover size, because the
            // resting rule is what applies when this one is left out.
            if (focus > 0 && focus != normal) {
                rules += selector + KFOCUS_SELECTOR + ' ' + text + "{height:" + Pixels(focus + 1) + ";} ";
            }
        }
    }

    // The corners belong to one object, so they are skipped when styles are written per type. They
    // are read from mObject and not from the field passed in.
    if (!mParams.perObject || !mObject) return;
    std::string squared;
    for (const BorderRadiusProperty* corner : kCorners) {
        // Only square corners are listed; a rounded one is left to the rules written elsewhere. If
        // none is square, no rule is added at all.
        if (IsZero(mObject->GetStyle().GetValue(kSelf, kNormal, *corner))) {
            squared += corner->GetName() + ": 0px 0px; ";
        }
    }
    if (squared.empty()) return;
    // The inner border and the input directly inside it get the same corners, so that neither
    // shows a rounded corner within the other.
    rules += selector + ' ' + INNER_BORDER_SELECTOR + ", " + selector + ' ' + INNER_BORDER_SELECTOR + " > " +
             FIELD_INPUT_SELECTOR + " { " + squared + " } ";
}

// Decides for the normal, hover and focus states whether the icon shows, writes the rules of the
// theme in use, and ends with one rule for visibility and position. The Microsoft client also gets
// a width for the input beside the icon.
void XWPObjectStyleHelper::PostProcessFieldObjectTypeIconCSS(const FieldLayoutObject& field,
                                                             const std::string& selector, std::string& rules) const {
    const Zelto::ObjectStyle& style = field.GetStyle();
    const std::string component = GetComponentSelector(kIcon.GetId());
    // The icon choice flag makes the icon show in all three states; without it, a state shows the
    // icon when its right border has a style.
    const auto shownIn = [&](const State& state) {
        return field.HasFieldFlag(FieldLayoutObject::kFieldFlagIconChoice) ||
               style.GetValue(kSelf, state, kBorderRightStyle) != BorderStyleValue::kNone;
    };
    const bool normal = shownIn(kNormal);
    const bool hover = shownIn(kHover);
    const bool focus = shownIn(kFocus);
    // One rule without a state is enough to hide the icon everywhere, and the return keeps the
    // later visibility rule from bringing it back.
    if (!field.HasIcon() || !(normal || hover || focus)) {
        rules += selector + ' ' + component + NO_ICON_IMAGE_CSS;
        return;
    }

    const std::string atNormal = selector + ' ' + component;
    const std::string atHover = selector + ":hover " + component;
    const std::string atFocus = selector + KFOCUS_SELECTOR + ' ' + component;
    // The icon type is read from the normal state only and used for hover and focus too; in the
    // classic branch the states differ by colour.
    const IconType icon = style.GetValue(kIcon, kNormal, kIconType);
    const auto borderColor = [&style](const State& state, const ColorProperty& property) {
        return style.GetValue(kSelf, state, property).GetXWPCSS();
    };
    // Names the selector of the closing visibility rule. The classic branch changes it to the
    // stateless selector only when the icon shows at rest; the other branch does so in every case.
    std::string visible = atHover;

    // A style can ask for the classic treatment on its own, so this branch also runs under other
    // themes.
    if (IsClassicTheme() || style.GetValue(kSelf, kNormal, kOverrideWithClassicTheme)) {
        if (hover) AddIconImageCSS(kHover, icon, borderColor(kHover, kBorderRightColor), atHover, rules);
        if (focus) {
            AddIconImageCSS(kFocus, icon, borderColor(kFocus, kBorderRightColor), atFocus, rules);
            // An icon that is absent at rest gets its own left edge on focus, in the colour of the
            // focused top border.
            if (!normal) {
                rules += atFocus +
                         "{border-left-style:solid !important;border-left-width:1px "
                         "!important;border-left-color:" +
                         borderColor(kFocus, kBorderTopColor) + " !important;}";
            }
        }
        if (normal) {
            AddIconImageCSS(kNormal, icon, borderColor(kNormal, kBorderRightColor), atNormal, rules);
            visible = atNormal;
            // The icon draws its own one-pixel edge where the field has no top border; the bottom
            // is handled alike below.
            if (style.GetValue(kSelf, kNormal, kBorderTopStyle) == BorderStyleValue::kNone) {
                rules += atNormal + "{border-top-style:solid !important;border-top-width:1px !important;} ";
            }
            if (style.GetValue(kSelf, kNormal, kBorderBottomStyle) == BorderStyleValue::kNone) {
                rules += atNormal + "{border-bottom-style:solid !important;border-bottom-width:1px !important;} ";
            }
            // The stateless rule matches during hover and focus as well, so a state without an
            // icon needs a rule that hides it again.
            if (!hover) rules += atHover + NO_ICON_IMAGE_CSS;
            if (!focus) rules += atFocus + NO_ICON_IMAGE_CSS;
        } else {
            rules += atNormal + ' ' + GetIconSelector() + NO_ICON_IMAGE_CSS;
        }
        if (IsPopup()) rules += selector + ' ' + FIELD_INPUT_SELECTOR + "{width:100%;}";
    } else {
        if (!normal && !focus) rules += atNormal + NO_ICON_IMAGE_CSS;
        // Each shown state is written separately, because the padding is worked out from that
        // state's own values.
        if (normal) ProcessIconPadding(field, kNormal, icon, atNormal, rules);
        if (hover) ProcessIconPadding(field, kHover, icon, atHover, rules);
        if (focus) ProcessIconPadding(field, kFocus, icon, atFocus, rules);
        visible = atNormal;
    }

    const Zelto::IStyle& own = mObject ? static_cast<const Zelto::IStyle&>(mObject->GetStyle()) : style;
    Coord width = field.GetUnrotatedBounds().width;
    rules += visible + "{visibility:visible;";
    const int repetitions = field.GetRepetitionCount();
    // A single field or one repeating downwards fills the whole width, so its side borders come
    // off: 200 with borders of 1 and 1 leaves 198.
    if (repetitions < 2 || field.HasVerticalReps()) {
        rules += "right:0px;";
        width = width - own.GetValue(kSelf, kNormal, kBorderLeftWidth).value -
                own.GetValue(kSelf, kNormal, kBorderRightWidth).value;
    } else {
        // Repetitions side by side share the width: 200 over 4 repetitions gives 50 each.
        width = width / repetitions;
    }
    rules += "} ";

    if (mParams.clientType != XWPClientType::kMicrosoft) return;
    // What remains beside the icon is for the input: 198 less an icon 20 wide gives 178px.
    width -= own.GetValue(kIcon, kNormal, kWidth).value;
    if (IsFieldWithIcon()) {
        rules += selector + ' ' + FIELD_INPUT_SELECTOR + "{width:" + Pixels(width.AsDouble()) + " !important;}";
    }
}

void XWPObjectStyleHelper::PostProcessContainerObjectCSS(const FieldLayoutObject& field, const std::string& selector,
                                                         std::string& rules) const {
    if (!IsContainer()) return;
    // Two bits choose the vertical place and two the horizontal one, independently of each other.
    // A format of 0x30 means end in both directions.
    enum PictureBits : std::uint16_t { kStart = 0x08, kHorizontalEnd = 0x10, kEnd = 0x20, kHorizontalStart = 0x80 };
    const std::uint16_t format = field.GetPictFormat();
    std::string vertical;
    // Start wins if both vertical bits are set; with neither, no vertical declaration is written.
    // The horizontal pair below works the same way, but there end wins.
    if (format & kStart) {
        vertical = "start;";
    } else if (format & kEnd) {
        vertical = "end;";
    }
    std::string horizontal;
    if (format & kHorizontalEnd) {
        horizontal = "end;";
    } else if (format & kHorizontalStart) {
        horizontal = "start;";
    }

    std::string declarations;
    if (!vertical.empty()) {
        // The Microsoft syntax uses the bare keyword and the others put "flex-" before it: "end;"
        // becomes "-ms-flex-align:end;" or "-webkit-align-items:flex-end;". This is why the
        // keyword is kept without its prefix.
        declarations +=
            Prefixed(mParams.clientType, "-webkit-align-items:flex-" + vertical, "-ms-flex-align:" + vertical);
        declarations += "align-items:flex-" + vertical;
    }
    if (!horizontal.empty()) {
        declarations +=
            Prefixed(mParams.clientType, "-webkit-justify-content:flex-" + horizontal, "-ms-flex-pack:" + horizontal);
        declarations += "justify-content:flex-" + horizontal;
    }
    if (!declarations.empty()) AppendRule(rules, selector + ' ' + TF_CONTAINER_POS_SELECTOR, declarations, true);
}

void XWPObjectStyleHelper::PostProcessFieldObjectPlaceholderTextAlignmentCSS(std::string& rules) const {
    // Container placeholders are left out here, although ConstructPlaceholderTextSelector has a
    // selector for them.
    if (!mObject || IsContainer() || !IsFieldWithEditText()) return;
    const Zelto::ObjectStyle& style = mObject->GetStyle();
    std::string declarations;
    switch (style.GetValue(kSelf, kPlaceholder, kTextVerticalAlign)) {
        case TextVerticalAlignValue::kBottom: declarations += "top:auto;bottom:0;"; break;
        case TextVerticalAlignValue::kCenter:
            // Moves the top edge to the middle, then lifts the text by half its own height.
            // Without the second step the text would hang below the centre.
            declarations += "top:50%;";
            declarations += mParams.clientType == XWPClientType::kWebKit ? "-webkit-transform:translateY(-50%);"
                                                                         : "transform:translateY(-50%);";
            break;
        default: break;
    }
    switch (style.GetValue(kSelf, kPlaceholder, kTextAlign)) {
        case TextAlignValue::kRight: declarations += "text-align:right;"; break;
        case TextAlignValue::kCenter: declarations += "text-align:center;"; break;
        // Left and other alignments add nothing, so with a default vertical alignment as well the
        // method ends without a rule.
        default: break;
    }
    if (declarations.empty()) return;
    rules += GetLayoutContainerSelector() + " ." + GetObjectSelectorName(mObjectType, mObject) + GetObjectIDSelector() +
             ConstructPlaceholderTextSelector() + " {" + declarations + "} ";
}

}  // namespace TFStyle
