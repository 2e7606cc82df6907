/*
 * Stores the settings of a tab control, creates its panels and answers questions about its tabs.
 * The default panel is held as a key, which has to be translated when the control is copied
 * together with its panels. The rule for tab widths shares one flag word with other bits and is
 * read and written through a mask. Tab positions and the tab height come from LayoutPanels, so hit
 * testing reflects the last layout, or the stored values if none has run since loading.
 */
#include "engine/layout/objects/panels/TabLayoutObject.h"

#include <algorithm>
#include <bit>

#include "datacore/resource/DBResource.h"
#include "engine/Zelto/TFLayout/ProtoBuf/LayoutObject.pb.h"
#include "engine/layout/objects/panels/tcLayoutInfo.h"
#include "engine/style/properties/PropertyTable.h"
#include "engine/style/store/ObjectStyle.h"
#include "strings/style.h"

namespace Zelto {
namespace {

// Derived from the mask so that the two cannot drift apart: 0xF0 has four trailing zero bits, so
// the shift is 4.
constexpr int kWidthRuleShift = std::countr_zero(uint16_t{TabLayoutObject::kTabFlagWidthRuleMask});

}  // namespace

TabLayoutObject::TabLayoutObject() : LayoutObjectExtendedAttrs(static_cast<LayoutObject&>(*this)) {}

unistring TabLayoutObject::GetTypeName() const { return Localized(StringId::kSubObjectTabPanel); }

// Placeholders are let in as well, so code that walks the members must expect As<Panel> to give
// null.
bool TabLayoutObject::CanAdd(const LayoutObject* object) const {
    constexpr auto kPanel = LayoutObjectType::kTabPanel;
    return object && (object->GetType() == kPanel || IsPlaceholderFor(*object, {kPanel}));
}

std::unique_ptr<LayoutObject> TabLayoutObject::Create() const { return std::make_unique<TabLayoutObject>(); }

bool TabLayoutObject::Serialize(TFLayoutPB::LayoutObject& message) const {
    if (!PanelContainerLayoutObject::Serialize(message)) return false;
    TFLayoutPB::TabLayoutObject& stored = *message.mutable_tabobj();
    stored.set_flags(mTabFlags);
    stored.set_tabwidth(static_cast<uint32_t>(mTabWidthModifier));
    stored.set_tabheight(mTabHeight);
    stored.set_defaultpanelkey(mDefaultPanelKey.GetSerialKeyValue());
    // Puts back the fields that Deserialize set aside, so that loading and saving does not drop
    // them.
    RestoreUnknowns(stored, mUnknownFields);
    return true;
}

bool TabLayoutObject::Deserialize(const TFLayoutPB::LayoutObject& message) {
    if (!PanelContainerLayoutObject::Deserialize(message)) return false;
    const TFLayoutPB::TabLayoutObject& stored = message.tabobj();
    // Absent fields leave the member at its present value, which is the initial one for a new
    // object.
    if (stored.has_flags()) mTabFlags = static_cast<uint16_t>(stored.flags());
    // A negative modifier survives the trip through the unsigned field: -5 is stored as
    // 0xFFFFFFFB, and narrowing to 16 bits gives -5 again.
    if (stored.has_tabwidth()) mTabWidthModifier = static_cast<int16_t>(stored.tabwidth());
    if (stored.has_tabheight()) mTabHeight = static_cast<int16_t>(stored.tabheight());
    if (stored.has_defaultpanelkey()) mDefaultPanelKey.SetSerialKeyValue(stored.defaultpanelkey());
    SaveUnknowns(stored, mUnknownFields);
    return true;
}

void TabLayoutObject::CopyImpl(const LayoutObject& source, const CopyContext& context) {
    PanelContainerLayoutObject::CopyImpl(source, context);
    const auto* original = source.As<TabLayoutObject>();
    // A source of another type contributes only what the base classes could copy.
    if (!original) return;
    mTabWidthModifier = original->mTabWidthModifier;
    mTabHeight = original->mTabHeight;
    mTabFlags = original->mTabFlags;
    CloneUnknowns(original->mUnknownFields, mUnknownFields);
    mDefaultPanelKey =
        context.withChildren ? GetCorrespondingKey(*original, original->mDefaultPanelKey) : original->mDefaultPanelKey;
}

std::string TabLayoutObject::DescribePanels() const {
    return " default: " + mDefaultPanelKey.InternalKeyToText().ToUTF8() +
           (IsAllPanelTextConstant() ? "" : " variable panel text");
}

std::string TabLayoutObject::DebugStr() const { return PanelContainerLayoutObject::DebugStr() + DescribePanels(); }

std::string TabLayoutObject::DebugStrDetailed() const {
    return PanelContainerLayoutObject::DebugStrDetailed() + DescribePanels();
}

TabLayoutObject::Panel* TabLayoutObject::CreatePanelAfterPanel(const PanelContainerLayoutObject::Panel* after) {
    Panel* panel = InsertNewPanel<Panel>(after);
    if (!panel) return nullptr;
    // Must be read before the default is set. GetVisiblePanelKey falls back to the default, so
    // afterwards it would no longer report that none was visible, and the first panel would never
    // be made visible explicitly.
    const bool noneVisible = GetVisiblePanelKey() == kNoObjectKey;
    if (mDefaultPanelKey == kNoObjectKey) SetDefaultPanel(*panel);
    if (noneVisible) SetVisiblePanel(*panel);
    return panel;
}

// True for a control without panels; placeholders do not count against it.
bool TabLayoutObject::IsAllPanelTextConstant() const {
    return std::ranges::all_of(*this, [](const LayoutObject* member) {
        const auto* panel = member->As<Panel>();
        return !panel || panel->IsPanelTextConstant();
    });
}

TabLayoutObject::TabWidthRule TabLayoutObject::GetTabWidthRule() const {
    // Stored numbers above 4 come through as values without a name, so a switch over the result
    // needs a default case.
    return static_cast<TabWidthRule>((mTabFlags & kTabFlagWidthRuleMask) >> kWidthRuleShift);
}

void TabLayoutObject::SetTabWidthRule(TabWidthRule rule) {
    const int bits = (static_cast<int>(rule) << kWidthRuleShift) & kTabFlagWidthRuleMask;
    // Clears the old rule first and keeps the other bits: 0x120 with kFixed becomes 0x100 | 0x40 =
    // 0x140.
    mTabFlags = static_cast<uint16_t>((mTabFlags & ~kTabFlagWidthRuleMask) | bits);
}

Coord TabLayoutObject::GetTabEffectWidth() const {
    using namespace TFStyle;
    const ObjectStyle& style = GetStyle();
    const Coord line = GetEffectiveLineWidth();
    const bool hasEffect = !style.IsBorderTransparent(kSelf, kNormal) &&
                           !style.IsBackgroundTransparent(kSelf, kNormal) &&
                           style.GetValue(kSelf, kNormal, kFillEffect) != FillEffectValue::kNone;
    // The effect is as wide as the line but at least one point: a line of 3 gives 6, a line of 0.5
    // gives 1.5.
    return hasEffect ? line + std::max(Coord::kOne, line) : line;
}

void TabLayoutObject::LayoutPanels(IPanelTextMetric& metric, Coord height, Coord inset) {
    // The constructor does all the work and writes the results to the control and its panels, so
    // the temporary can be dropped.
    tcLayoutInfo(*this, metric, height, inset);
}

// The body counts whichever panel is passed, but in the tab row only that panel's tab does. With
// tabs 20 high and this one from 40 to 100, (50, 10) is a hit and (120, 10) is not.
bool TabLayoutObject::PtInTabControl(CoordPoint point, const CoordRect& rect, const Panel& panel) const {
    return CoordRect(rect).Inset(0, mTabHeight, 0, 0).Contains(point) ||
           CoordRect(panel.GetTabLeftEdge(), 0, panel.GetTabWidth(), mTabHeight).Contains(point);
}

}  // namespace Zelto
