// Popovers with their anchors, drawn as inline SVG, and the rotation of sloping lines.

#include <cmath>
#include <numbers>

#include "basekit/crypto/ConversionUtils.h"
#include "engine/layout/objects/LayoutObject.h"
#include "engine/layout/objects/buttons/PopoverLayoutObject.h"
#include "engine/style/css/XWPSelectors.h"
#include "engine/style/metrics/BaseStyleConverter.h"
#include "engine/style/store/ObjectStyle.h"
#include "engine/web/css/XWPHelperSupport.h"
#include "engine/web/css/XWPObjectStyleHelper.h"
#include "engine/web/css/XWPWidgetSelectors.h"

namespace TFStyle {

using namespace XWP;

namespace {

/// The picture of one anchor: a triangle that points away from the popover.
struct Anchor {
    // Both the key that AddPopoverAnchorCSS looks up and the text it puts straight after the
    // object's selector.
    std::string_view anchorClass;
    std::string_view size;
    std::string_view points;
};

// The text ends with the '>' that closes the svg start tag, so it has to be the last piece of
// attributes; what is appended after it becomes content of the picture.
constexpr std::string_view kWide =
    "width='24px' height='12px' viewBox='0 0 24 12' enable-background='new 0 0 24 12' xml:space='preserve'>";
constexpr std::string_view kTall =
    "width='12px' height='24px' viewBox='0 0 12 24' enable-background='new 0 0 12 24' xml:space='preserve'>";

// The points bring their own quotes, because the polygon is written with a bare "points=". For the
// top anchor, 0,12 12,0 24,12 lays the base along the lower edge of the 24 by 12 box and puts the
// tip in the middle of the upper edge.
constexpr Anchor kAnchors[] = {
    {XWP_POPOVER_ANCHOR_TOP_SELECTOR, kWide, "'0,12 12,0 24,12'"},
    {XWP_POPOVER_ANCHOR_BOTTOM_SELECTOR, kWide, "'0,0 12,12 24,0'"},
    {XWP_POPOVER_ANCHOR_LEFT_SELECTOR, kTall, "'12,24 0,12 12,0'"},
    {XWP_POPOVER_ANCHOR_RIGHT_SELECTOR, kTall, "'0,24 12,12 0,0'"},
};

constexpr std::string_view kSVGNamespace = "http://www.w3.org/2000/svg";
constexpr std::string_view kXLinkNamespace = "http://www.w3.org/1999/xlink";

}  // namespace

// Adds nothing unless the helper holds a popover object. Otherwise it places the title and
// contents, then settles one fill that all four anchor pictures share.
void XWPObjectStyleHelper::PostProcessPopoverObjectCSS(const std::string& selector, std::string& rules) const {
    const auto* popover = mObject ? mObject->As<Zelto::PopoverLayoutObject>() : nullptr;
    if (!popover) return;
    const Zelto::ObjectStyle& style = popover->GetStyle();
    const Zelto::BaseStyleConverter converter(style, kSelf, kNormal);
    const auto points = [&](const Component& component, const LengthProperty& property) {
        return converter.Convert(style.GetValue(component, kNormal, property), property).AsInt();
    };

    // With this flag the popover shows no title bar.
    constexpr std::uint32_t kNoTitle = 0x02;
    // Without a title the contents move up to where the title part would begin, and the title's
    // height becomes 0. With a title at top 0 and height 30 and contents at top 30, the rules say
    // height 30 and top 30 when titled, but height 0 and top 0 when not.
    const bool titled = !popover->HasPopoverFlag(kNoTitle);
    const int top = titled ? points(kContents, kTop) : points(kText, kTop);
    const int titleHeight = titled ? points(kText, kHeight) : 0;
    rules += selector + " > ." + kText.GetDefaultTFWCName() + "{height:" + std::to_string(titleHeight) + "px;} ";
    rules += selector + " ." + kContents.GetName() + "{top:" + std::to_string(top) + "px;} ";

    // Grey stays in use when the background is neither a colour nor a gradient, for example when
    // its first image is of another type.
    std::string fill = "#C0C0C0";
    std::string picture;
    // A colour wins over an image, and only the first image is looked at. The picture stays empty
    // for a colour, as the polygon then needs no definition.
    if (const Color& background = style.GetValue(kSelf, kNormal, kBackgroundColor); background.HasColorFill()) {
        fill = background.GetXWPCSS();
    } else if (const auto& images = style.GetValue(kSelf, kNormal, kBackgroundImage);
               !images.empty() && images.front().type == ImageType::kGradient) {
        // The fill refers to the gradient by this id, so the same text must reach GetGradientSVG.
        // The object's key keeps the ids of different popovers apart.
        const std::string id = "popoveranchor" + std::to_string(ObjectKey());
        fill = "url(#" + id + ')';
        picture = GetGradientSVG(images.front().gradient, id);
    }
    for (const char* anchor : {XWP_POPOVER_ANCHOR_LEFT_SELECTOR, XWP_POPOVER_ANCHOR_RIGHT_SELECTOR,
                               XWP_POPOVER_ANCHOR_TOP_SELECTOR, XWP_POPOVER_ANCHOR_BOTTOM_SELECTOR}) {
        AddPopoverAnchorCSS(fill, picture, anchor, selector, rules);
    }
}

// Returns a definition to be placed inside an svg element, or an empty string for no gradient. A
// type that is neither none nor linear is drawn as a circle around the centre, without using the
// start and end positions.
std::string XWPObjectStyleHelper::GetGradientSVG(const Gradient& gradient, const std::string& id) const {
    if (gradient.type == GradientType::kNone) return {};
    std::string stops;
    for (const Gradient::ColorStop& stop : gradient.colorStops) {
        stops += "<stop stop-color='" + stop.color.GetXWPCSS() + "' offset='" + Number(stop.position) + "'/>";
    }
    if (gradient.type == GradientType::kLinear) {
        const Coordinate start = gradient.startPos;
        const Coordinate end = gradient.endPos;
        return "<linearGradient id='" + id + "' gradientUnits='userSpaceOnUse' x1='" + start.x.GetXWPCSS() + "' y1='" +
               start.y.GetXWPCSS() + "' x2='" + end.x.GetXWPCSS() + "' y2='" + end.y.GetXWPCSS() + "'>" + stops +
               "</linearGradient>";
    }
    return "<radialGradient id='" + id + "' gradientUnits='userSpaceOnUse' cx='50%' cy='50%' r='50%'>" + stops +
           "</radialGradient>";
}

// The class is joined to the prefix without a space, so both must match the same element. A class
// that is not in kAnchors adds no rule.
void XWPObjectStyleHelper::AddPopoverAnchorCSS(const std::string& fill, const std::string& definitions,
                                               const std::string& anchorClass, const std::string& prefix,
                                               std::string& rules) const {
    const auto anchor = std::ranges::find(kAnchors, anchorClass, &Anchor::anchorClass);
    if (anchor == std::end(kAnchors)) return;
    std::string svg = "<svg version='1.1' id='Layer_1' xmlns='";
    svg.append(kSVGNamespace).append("' xmlns:xlink='").append(kXLinkNamespace).append("' x='0px' y='0px' ");
    // The order matters: attributes first, then the size that closes the tag, then the gradient
    // definition and the polygon that uses it.
    svg.append(anchor->size).append(definitions).append("<polygon fill='").append(fill).append("' points=");
    svg.append(anchor->points).append("/></svg>");
    // Base64 keeps the quotes of the markup from ending the url early, and the '#' in a gradient
    // fill from being read as the start of a fragment.
    rules += prefix + anchorClass + "{background:transparent url('data:image/svg+xml;base64," +
             Zelto::ConversionUtils::ConvertToBase64(svg) + "'); border-width:0px;border-radius:0px 0px;} ";
}

void XWPObjectStyleHelper::PostProcessLineObjectCSS(const std::string& objectClassName, std::string& rules) const {
    if (!mObject) return;
    const Zelto::CoordRect& bounds = mObject->GetBounds();
    const double width = bounds.width.AsDouble();
    const double height = bounds.height.AsDouble();
    // A flat or upright line needs no turning, and leaving here also keeps the diagonal below
    // above zero.
    if (width <= 0 || height <= 0) return;
    // The sine of the slope is the height over the diagonal. A box of 30 by 40 has a diagonal of
    // 50, so asin(0.8) gives about 53.13 degrees; the result lies between 0 and 90.
    double angle = std::asin(height / std::sqrt(width * width + height * height)) * 180 / std::numbers::pi;
    // CSS turns clockwise for positive angles, so a line that rises to the right needs the
    // negative one.
    if (Zelto::LayoutObject::IsLineSlopePositive(mObject->GetFlags())) angle = -angle;

    const std::string turn = "rotate(" + Number(angle) + "deg);";
    std::string block = "{transform:" + turn;
    if (mParams.clientType == XWPClientType::kWebKit) block += "-webkit-transform:" + turn;
    if (mParams.clientType == XWPClientType::kMicrosoft) block += "-ms-transform:" + turn;
    block += "} ";
    const std::string id = GetObjectIDSelector();
    // The line and its glass pane get the same block; turning just one would leave the two at
    // different angles.
    rules += GetLayoutContainerSelector() + " ." + objectClassName + id + block;
    rules += GetLayoutContainerSelector() + ' ' + XWP_GLASS_PANE_CSS_SELECTOR + id + block;
}

}  // namespace TFStyle
