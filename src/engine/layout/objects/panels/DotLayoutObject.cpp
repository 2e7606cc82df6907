/*
 * Implements a slide control and its panels, each with its own flags and unknown stored fields on
 * top of what the container classes keep. The control takes in panels, and a panel takes in the
 * objects that lie on it but no further panel directly. The navigation methods narrow the general
 * panel types to the ones used here. Dot size and bottom padding aren't members but are read from
 * and written to the style.
 */
#include "engine/layout/objects/panels/DotLayoutObject.h"

#include "datacore/resource/DBResource.h"
#include "engine/Zelto/TFLayout/ProtoBuf/LayoutObject.pb.h"
#include "engine/style/metrics/BaseStyleConverter.h"
#include "engine/style/properties/PropertyTable.h"
#include "engine/style/store/ObjectStyle.h"
#include "strings/style.h"

namespace Zelto {

// Refuses null and other dot panels; a whole slide control has a different type and isn't ruled
// out here.
bool DotLayoutObject::Panel::CanAdd(const LayoutObject* object) const {
    return object && object->GetType() != LayoutObjectType::kDotPanel;
}

std::unique_ptr<LayoutObject> DotLayoutObject::Panel::Create() const { return std::make_unique<Panel>(); }

bool DotLayoutObject::Panel::Serialize(TFLayoutPB::LayoutObject& message) const {
    if (!ContainerLayoutObject::Serialize(message)) return false;
    TFLayoutPB::DotPanelLayoutObject& stored = *message.mutable_dotpanelobj();
    stored.set_flags(mPanelFlags);
    RestoreUnknowns(stored, mUnknownFields);
    return true;
}

bool DotLayoutObject::Panel::Deserialize(const TFLayoutPB::LayoutObject& message) {
    if (!ContainerLayoutObject::Deserialize(message)) return false;
    const TFLayoutPB::DotPanelLayoutObject& stored = message.dotpanelobj();
    // Flags that are absent from the message leave the current ones as they are.
    if (stored.has_flags()) mPanelFlags = static_cast<uint16_t>(stored.flags());
    SaveUnknowns(stored, mUnknownFields);
    return true;
}

void DotLayoutObject::Panel::CopyImpl(const LayoutObject& source, const CopyContext& context) {
    ContainerLayoutObject::CopyImpl(source, context);
    const auto* original = source.As<Panel>();
    // The container part has been copied by now even if the source is no dot panel; just the
    // panel's own settings are left out.
    if (!original) return;
    mPanelFlags = original->mPanelFlags;
    CloneUnknowns(original->mUnknownFields, mUnknownFields);
}

DotLayoutObject::Panel* DotLayoutObject::Panel::GetNextPanel() const {
    // The cast gives null both when there is no next panel and when the neighbor is of another
    // class, so callers must check the result.
    return dynamic_cast<Panel*>(PanelContainerLayoutObject::Panel::GetNextPanel());
}

DotLayoutObject::Panel* DotLayoutObject::Panel::GetPreviousPanel() const {
    return dynamic_cast<Panel*>(PanelContainerLayoutObject::Panel::GetPreviousPanel());
}

unistring DotLayoutObject::GetTypeName() const { return Localized(StringId::kSubObjectSlideControl); }

// Besides real panels, a placeholder for one is let in, so that a panel which couldn't be read as
// such can keep its place.
bool DotLayoutObject::CanAdd(const LayoutObject* object) const {
    constexpr auto kPanel = LayoutObjectType::kDotPanel;
    return object && (object->GetType() == kPanel || IsPlaceholderFor(*object, {kPanel}));
}

std::unique_ptr<LayoutObject> DotLayoutObject::Create() const { return std::make_unique<DotLayoutObject>(); }

bool DotLayoutObject::Serialize(TFLayoutPB::LayoutObject& message) const {
    if (!PanelContainerLayoutObject::Serialize(message)) return false;
    TFLayoutPB::DotLayoutObject& stored = *message.mutable_dotobj();
    stored.set_flags(mDotFlags);
    RestoreUnknowns(stored, mUnknownFields);
    return true;
}

bool DotLayoutObject::Deserialize(const TFLayoutPB::LayoutObject& message) {
    if (!PanelContainerLayoutObject::Deserialize(message)) return false;
    const TFLayoutPB::DotLayoutObject& stored = message.dotobj();
    if (stored.has_flags()) mDotFlags = static_cast<uint16_t>(stored.flags());
    SaveUnknowns(stored, mUnknownFields);
    return true;
}

void DotLayoutObject::CopyImpl(const LayoutObject& source, const CopyContext& context) {
    PanelContainerLayoutObject::CopyImpl(source, context);
    const auto* original = source.As<DotLayoutObject>();
    if (!original) return;
    mDotFlags = original->mDotFlags;
    CloneUnknowns(original->mUnknownFields, mUnknownFields);
}

// Names the panel class for the shared insertion code, so that the new panel is a dot panel and
// not the base kind.
DotLayoutObject::Panel* DotLayoutObject::CreatePanelAfterPanel(const PanelContainerLayoutObject::Panel* after) {
    return InsertNewPanel<Panel>(after);
}

// The first panel is the default. The check for emptiness comes first because At(0) needs a panel
// to exist.
HBAbstractKey DotLayoutObject::GetDefaultPanelKey() const { return IsEmpty() ? kNoObjectKey : At(0)->GetKey(); }

// Takes the width in the normal state as the size, whatever state is being drawn.
Coord DotLayoutObject::GetDotSize() const {
    return BaseStyleConverter(GetStyle(), TFStyle::kDot, TFStyle::kNormal).GetValue(TFStyle::kWidth);
}

// Sets the space below the dots and makes the contents end the same distance above them. With a
// padding of 10 and a dot container 8 high, the contents end 28 points from the bottom: 10 below
// the dots, 8 for the dots and 10 above. The values are written for the given state.
void DotLayoutObject::SetPaddingBottom(double padding, const TFStyle::State& state) {
    using namespace TFStyle;
    ObjectStyle& style = GetStyle();
    // The height is converted before it is added, since the sum is stored in points and the style
    // may hold another unit. A later change of the container's height needs a new call, as the sum
    // isn't kept up to date.
    const Coord dots =
        BaseStyleConverter(style, kSelf, state).Convert(style.GetValue(kDotContainer, state, kHeight), kHeight);
    style.SetValue(kContents, state, kBottom, Length::Points(2 * padding + dots.AsDouble()));
    style.SetValue(kDotContainer, state, kBottom, Length::Points(padding));
}

}  // namespace Zelto
