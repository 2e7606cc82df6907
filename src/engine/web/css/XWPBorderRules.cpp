// Border images, with their slices in pixels of the picture, and the border offsets of parents.

#include "basekit/media/Image2D.h"
#include "basekit/process/Debug.h"
#include "datacore/library/DBBinaryData.h"
#include "engine/layout/LayoutPart.h"
#include "engine/layout/objects/LayoutObject.h"
#include "engine/style/store/BaseStyle.h"
#include "engine/style/store/ObjectStyle.h"
#include "engine/web/css/XWPHelperSupport.h"
#include "engine/web/css/XWPObjectStyleHelper.h"

namespace TFStyle {

using namespace XWP;
using Zelto::LayoutObjectType;

// Appends the border image declarations of one component and state, with slices converted to whole
// pixels of the picture. Each early return leaves `declarations` as it was, so a picture that
// can't be loaded yields none of the four properties rather than some of them.
void XWPObjectStyleHelper::PostProcessBorderImageCSS(const Zelto::BaseStyle& style, int componentId, int stateId,
                                                     const Properties& properties, const ObjectType* objectType,
                                                     std::string& declarations) const {
    const Component* component = Component::LookupInstance(componentId);
    const State* state = State::LookupInstance(stateId);
    if (!objectType || !component || !state || *objectType == kTabPanel) return;
    const Image& source = style.GetValue(*component, *state, kBorderImageSource);
    if (source.type != ImageType::kPicture) return;
    // A picture in effect is not enough: one of the four properties must be set on this style for
    // this very component and state.
    const bool anySet =
        std::ranges::any_of(std::initializer_list<const Property*>{&kBorderImageSource, &kBorderImageSlice,
                                                                   &kBorderImageWidth, &kBorderImageRepeat},
                            [&](const Property* property) { return style.IsSet(*component, *state, *property); });
    if (!anySet) return;

    // A copy, so the conversion below leaves the style's own percentages alone.
    BorderImageInfo slice = style.GetValue(*component, *state, kBorderImageSlice);
    const Zelto::DBBinaryData picture(mFile, Zelto::KUnknown, source.libraryKey);
    const Zelto::BlobProxy bytes = picture.GetData(picture.GetMasterType());
    if (bytes.empty()) {
        Zelto::Debug::Print(Zelto::Debug::kWarnings)
            << "Border image buffer null - error:" << static_cast<int>(Zelto::Error::kDataMissing);
        return;
    }
    const std::unique_ptr<Zelto::Image2D> image = Zelto::Image2D::LoadImage(bytes);
    if (!image) {
        Zelto::Debug::Print(Zelto::Debug::kWarnings) << "Border image image null!";
        return;
    }

    const Zelto::CoordSize size = image->GetDimensions();
    // Even places are the top and bottom slices, measured against the height; odd ones are right
    // and left, against the width. In a picture 120 wide and 40 high, 10% becomes 4 at an even
    // place and 12 at an odd one, without a unit. Lengths that were not percentages are rounded
    // too.
    for (std::size_t index = 0; index < slice.lengths.size(); ++index) {
        Length& length = slice.lengths[index];
        if (length.unit == UnitValue::kPercent) {
            const Zelto::Coord extent = index % 2 == 0 ? size.height : size.width;
            length = {length.value / 100 * extent.AsDouble(), UnitValue::kNone};
        }
        length.value = Zelto::Coord(length.value).Rounded().AsDouble();
    }

    OutputPropertyToStream(properties, kBorderImageSource, objectType, declarations);
    // The text comes from the converted copy, not from the held value, which may still be in
    // percent.
    if (Held(properties, kBorderImageSlice)) {
        declarations += kBorderImageSlice.GetXWPName() + ':' + slice.GetXWPCSS() + ';';
        if (mParams.clientType == XWPClientType::kOther) {
            for (const BorderStyleProperty* side :
                 {&kBorderLeftStyle, &kBorderTopStyle, &kBorderRightStyle, &kBorderBottomStyle}) {
                UpdateImageSliceBorderStyle(properties, *side, declarations);
            }
        }
    }
    OutputPropertyToStream(properties, kBorderImageWidth, objectType, declarations);
    OutputPropertyToStream(properties, kBorderImageRepeat, objectType, declarations);
}

void XWPObjectStyleHelper::OutputPropertyToStream(const Properties& properties, const Property& property,
                                                  const ObjectType* objectType, std::string& out) const {
    const Zelto::PropertyValue* value = Held(properties, property);
    if (!value) return;
    out += property.SerializeToXWPCSS(*value, &mFile, objectType, mParams.clientType, mParams.relativeLineHeight);
}

// Appends `solid` for a side whose style is not held or is held as none, since CSS draws no border
// image on a side without a border style. A side held as dashed, say, keeps its own style.
void XWPObjectStyleHelper::UpdateImageSliceBorderStyle(const Properties& properties, const Property& property,
                                                       std::string& out) const {
    const Zelto::PropertyValue* value = Held(properties, property);
    const BorderStyleValue* held = value ? value->GetIf<BorderStyleValue>() : nullptr;
    if (!value || (held && *held == BorderStyleValue::kNone)) out += property.GetXWPName() + ":solid;";
}

// The pixels that a component's top or left border takes. A visible border gives its width cut to
// a whole number: 2.7 gives 2, and 0.5 gives 0 without looking at the picture. Only without such a
// border does a border picture count, as 1, or 0 on the Microsoft client.
int XWPObjectStyleHelper::GetBorderOffset(const Zelto::DBFileUser&, XWPClientType client, const Zelto::IStyle& style,
                                          const Component& component, bool top) {
    const BorderStyleProperty& edge = top ? kBorderTopStyle : kBorderLeftStyle;
    const LengthProperty& width = top ? kBorderTopWidth : kBorderLeftWidth;
    const double thickness = style.GetValue(component, kNormal, width).value;
    if (style.GetValue(component, kNormal, edge) != BorderStyleValue::kNone && thickness > 0) {
        return static_cast<int>(thickness);
    }
    const bool picture = style.GetValue(component, kNormal, kBorderImageSource).type == ImageType::kPicture;
    return picture && client != XWPClientType::kMicrosoft ? 1 : 0;
}

// Moves a position from the outer edge of the parent's border to its inner edge. Without a parent
// the part's border counts, and with neither nothing changes.
void XWPObjectStyleHelper::AdjustPositionByParentBorder(const Zelto::DBFileUser& file, XWPClientType client,
                                                        int& position, bool top, const Zelto::LayoutPart* part,
                                                        const Zelto::LayoutObject* parent, bool popover) {
    if (!parent) {
        if (part) position -= GetBorderOffset(file, client, part->GetStyle(), kSelf, top);
        return;
    }
    if (parent->GetType() == LayoutObjectType::kPortal) return;
    int offset = GetBorderOffset(file, client, parent->GetStyle(), kSelf, top);
    // These parents have a second bordered box inside the first. With borders of 2 and 1, position
    // 50 becomes 47; a popover counts the inner one only if the caller asks.
    if (parent->GetType() == LayoutObjectType::kDot || (parent->GetType() == LayoutObjectType::kPopover && popover)) {
        offset += GetBorderOffset(file, client, parent->GetStyle(), kContents, top);
    }
    position -= offset;
}

}  // namespace TFStyle
