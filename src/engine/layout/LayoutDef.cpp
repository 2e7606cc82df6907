/*
 * Sets up the defaults of a layout's settings and carries them to and from a protobuf message in
 * the store. Read parses a message and passes it to Deserialize, which lays the fields that are
 * present over the current values; Write has Serialize fill a message and then streams it out. Old
 * layout type numbers are replaced while reading. The background and box styles share one layout
 * pointer, set through BindStyles and kept across Reset.
 */
#include "engine/layout/LayoutDef.h"

#include "datacore/store/HBCharIStream.h"
#include "datacore/store/HBCharOStream.h"
#include "engine/Zelto/TFLayout/ProtoBuf/TFLayout.pb.h"
#include "engine/layout/objects/LayoutObject.h"
#include "engine/style/properties/PropertyTable.h"

namespace Zelto {
namespace {

using LayoutType = LayoutDef::LayoutType;

constexpr LayoutType kOldTablet{1};
constexpr LayoutType kOldPhone{2};
constexpr LayoutType kOldTallPhone{3};

// Turns 1 into kSmallTablet (7), and 2 and 3 into kSmallPhone (8); other values, unknown ones
// included, pass unchanged.
LayoutType Modernize(LayoutType type) {
    if (type == kOldTablet) return LayoutType::kSmallTablet;
    return type == kOldPhone || type == kOldTallPhone ? LayoutType::kSmallPhone : type;
}

/// A grey hairline above and to the right of each cell.
void SetGridDefaults(BaseStyle& grid) {
    using namespace TFStyle;
    // Hidden sides get explicit values too, width 0, kNone and kNoColor, rather than being left
    // unset.
    const auto setSide = [&](const auto& width, const auto& style, const auto& color, bool visible) {
        grid.SetValue(kSelf, kNormal, width, Length::Points(visible ? LayoutObject::kHairlineWidth : 0));
        grid.SetValue(kSelf, kNormal, style, visible ? BorderStyleValue::kSolid : BorderStyleValue::kNone);
        grid.SetValue(kSelf, kNormal, color, visible ? Color(0.5f, 0.5f, 0.5f, 1) : kNoColor);
    };
    setSide(kBorderTopWidth, kBorderTopStyle, kBorderTopColor, true);
    setSide(kBorderRightWidth, kBorderRightStyle, kBorderRightColor, true);
    setSide(kBorderBottomWidth, kBorderBottomStyle, kBorderBottomColor, false);
    setSide(kBorderLeftWidth, kBorderLeftStyle, kBorderLeftColor, false);
}

}  // namespace

LayoutDef::LayoutDef() : backgroundStyle(nullptr, TFStyle::kLayoutBackground), boxStyle(nullptr, TFStyle::kLayoutBox) {
    SetGridDefaults(tableGridStyle);
}

void LayoutDef::Reset() {
    // The assignment below replaces both styles with unbound ones, so the layout is fetched first.
    // The background's layout stands for both, since BindStyles gives them the same one.
    const TFLayout* layout = backgroundStyle.GetLayout();
    *this = LayoutDef();
    BindStyles(layout);
}

void LayoutDef::BindStyles(const TFLayout* layout) {
    backgroundStyle.SetLayout(layout);
    boxStyle.SetLayout(layout);
}

bool LayoutDef::Read(const HBPosition& position, const HBAbstractKey& key) {
    TFLayoutPB::LayoutDef message;
    return HBCharIStream(position, key).ReadMessage(message) && Deserialize(message);
}

bool LayoutDef::Deserialize(const TFLayoutPB::LayoutDef& message) {
    if (message.has_tablealiaskey()) tableAliasKey.SetSerialKeyValue(message.tablealiaskey());
    if (message.has_menusetkey()) menuSetKey.SetSerialKeyValue(message.menusetkey());
    if (message.has_printcolumnwidth()) printColumnWidth = message.printcolumnwidth();
    if (message.has_printcolumncount()) printColumnCount = static_cast<int32_t>(message.printcolumncount());
    if (message.has_custommargins()) {
        const TFLayoutPB::Rect& margins = message.custommargins();
        customMargins = CoordRect::FromEdges(margins.left(), margins.top(), margins.right(), margins.bottom());
    }
    if (message.has_tblcustomrowheight()) tblCustomRowHeight = message.tblcustomrowheight();
    if (message.has_tblheadersize()) tblHeaderSize = message.tblheadersize();
    if (message.has_backgroundstyle()) backgroundStyle.Deserialize(message.backgroundstyle());
    if (message.has_boxstyle()) boxStyle.Deserialize(message.boxstyle());
    if (message.has_tablegridstyle()) tableGridStyle.Deserialize(message.tablegridstyle());
    if (message.has_basewidth()) baseWidth = message.basewidth();
    if (message.has_maxwidth()) maxWidth = message.maxwidth();
    // Runs even when the message has no type, so an old number already held in layoutType is
    // replaced as well: a held 2 becomes 8.
    layoutType = Modernize(message.has_layouttype() ? LayoutType{message.layouttype()} : layoutType);
    if (message.has_orientation()) orientation = Orientation{message.orientation()};
    if (message.has_layoutclienttype()) layoutClientType = LayoutClientType{message.layoutclienttype()};
    return message.IsInitialized();
}

bool LayoutDef::Write(HBPosition& position, const HBAbstractKey& key, bool full) const {
    TFLayoutPB::LayoutDef message;
    // The message is complete before the stream is opened, so a style that cannot be serialized
    // stops the write before it reaches the store.
    if (!Serialize(&message, full)) return false;
    HBCharOStream out(position, key);
    // Closing can fail too, and then the whole write counts as failed.
    return out.WriteMessage(message) && out.Close().IsOK();
}

bool LayoutDef::Serialize(TFLayoutPB::LayoutDef* message, bool full) const {
    message->set_tablealiaskey(tableAliasKey.GetSerialKeyValue());
    message->set_menusetkey(menuSetKey.GetSerialKeyValue());
    // Must come before the mutable_ calls below: they mark the margins and styles as present, and
    // Deserialize would then apply them over the reader's own values.
    if (!full) return true;

    message->set_printcolumnwidth(printColumnWidth.AsDouble());
    // A negative count survives the unsigned conversion: -1 goes out as 4294967295 and the cast in
    // Deserialize makes it -1 again.
    message->set_printcolumncount(static_cast<uint32_t>(printColumnCount));
    TFLayoutPB::Rect& margins = *message->mutable_custommargins();
    margins.set_top(customMargins.top.AsDouble());
    margins.set_left(customMargins.left.AsDouble());
    margins.set_bottom(customMargins.Bottom().AsDouble());
    margins.set_right(customMargins.Right().AsDouble());
    message->set_tblcustomrowheight(tblCustomRowHeight.AsDouble());
    message->set_tblheadersize(tblHeaderSize.AsDouble());
    message->set_basewidth(baseWidth.AsDouble());
    message->set_maxwidth(maxWidth.AsDouble());
    message->set_layouttype(static_cast<uint32_t>(layoutType));
    message->set_orientation(static_cast<uint32_t>(orientation));
    message->set_layoutclienttype(static_cast<uint32_t>(layoutClientType));
    return backgroundStyle.Serialize(message->mutable_backgroundstyle()) &&
           boxStyle.Serialize(message->mutable_boxstyle()) &&
           tableGridStyle.Serialize(message->mutable_tablegridstyle());
}

}  // namespace Zelto
