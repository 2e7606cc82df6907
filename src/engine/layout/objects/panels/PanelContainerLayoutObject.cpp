/*
 * Keeps a control and its panels in step: selection, locking and size pass from the control to its
 * panels, and selecting a panel updates the control in return. Both directions set flags directly
 * on the other level, so neither sets off the other. Which panel shows is held as a key on the
 * control, with the default panel standing in while none is chosen. A change of that key is passed
 * on to the layout object store, if there is one.
 */
#include "engine/layout/objects/panels/PanelContainerLayoutObject.h"

#include <algorithm>

#include "datacore/resource/DBResource.h"
#include "engine/layout/conditions/RuntimeCFCondition.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/style/properties/PropertyTable.h"
#include "strings/objects.h"

namespace Zelto {
namespace {

std::string DescribeVisiblePanel(const HBAbstractKey& key) { return "  curVis: " + key.InternalKeyToText().ToUTF8(); }

}  // namespace

unistring PanelContainerLayoutObject::Panel::GetTypeName() const { return Localized(StringId::kObjectPanel); }

// The control's flag is worked out again from its members after this panel has changed. With two
// panels selected, deselecting one leaves the control selected; deselecting the second clears it.
// Calling the control's Select instead would overwrite the flag of the other panels.
void PanelContainerLayoutObject::Panel::Select(bool selected) {
    ContainerLayoutObject::Select(selected);
    if (PanelContainerLayoutObject* control = GetPanelContainer()) {
        control->SetFlag(ObjectFlag::kSelected, std::ranges::any_of(*control, &LayoutObject::IsSelected));
    }
}

void PanelContainerLayoutObject::Panel::SetBounds(const CoordRect& bounds, bool snap) {
    // Must come first, while GetBounds still gives the old size to scale from.
    ScaleSelectedMembers(GetBounds().Size(), bounds.Size(), snap);
    ContainerLayoutObject::SetBounds({CoordPoint(), bounds.Size()}, snap);
}

// A condition's fill is for the panel, so its tab is left transparent.
bool PanelContainerLayoutObject::Panel::GetRuntimeCFConditions(RuntimeConditions& conditions) const {
    using namespace TFStyle;
    // On false the conditions are left as they are and there is nothing to adjust.
    if (!ContainerLayoutObject::GetRuntimeCFConditions(conditions)) return false;
    for (const auto& condition : conditions) {
        // Each state is set separately, so that a fill is overridden in all four of them.
        for (const State* state : {&kNormal, &kHover, &kPressed, &kFocus}) {
            condition->style.SetValue(kTab, *state, kBackgroundImage, PropertyValueList<Image>(Image()));
            condition->style.SetValue(kTab, *state, kBackgroundColor, kNoColor);
        }
    }
    return true;
}

// Also null when there is no parent, since a dynamic_cast of null yields null.
PanelContainerLayoutObject* PanelContainerLayoutObject::Panel::GetPanelContainer() const {
    return dynamic_cast<PanelContainerLayoutObject*>(GetParent());
}

int64_t PanelContainerLayoutObject::Panel::GetPanelIndex() const {
    return GetParent() ? static_cast<int64_t>(GetParent()->IndexOf(this)) : -1;
}

bool PanelContainerLayoutObject::Panel::IsActivePanel() const {
    const PanelContainerLayoutObject* control = GetPanelContainer();
    // The key falls back to the default, so the default panel is active while no panel has been
    // chosen.
    return control && control->GetVisiblePanelKey() == GetKey();
}

void PanelContainerLayoutObject::Panel::MakePanelActive() {
    if (PanelContainerLayoutObject* control = GetPanelContainer()) control->SetVisiblePanel(*this);
}

PanelContainerLayoutObject::Panel* PanelContainerLayoutObject::Panel::FindNeighbour(bool forward) const {
    const PanelContainerLayoutObject* control = GetPanelContainer();
    if (!control) return nullptr;
    const size_t count = control->Size();
    const size_t index = control->IndexOf(this);
    // Stops short of a full circle, so a panel is never its own neighbour and a lone panel gets
    // null.
    for (size_t distance = 1; distance < count; ++distance) {
        // Going back adds `count - distance` because the unsigned index must not drop below zero:
        // from index 0 of 3, the first step back is (0 + 2) % 3 = 2.
        auto* panel = control->At((index + (forward ? distance : count - distance)) % count)->As<Panel>();
        if (panel && !panel->IsDeleted()) return panel;
    }
    return nullptr;
}

void PanelContainerLayoutObject::Select(bool selected) {
    ContainerLayoutObject::Select(selected);
    // Asks IsSelected again because the flag must follow what the base call achieved, not what was
    // requested.
    for (LayoutObject* panel : *this) panel->SetFlag(ObjectFlag::kSelected, selected && IsSelected());
}

void PanelContainerLayoutObject::Lock(bool locked) {
    SetFlag(ObjectFlag::kLocked, locked);
    for (LayoutObject* panel : *this) panel->SetFlag(ObjectFlag::kLocked, locked);
}

void PanelContainerLayoutObject::SetBounds(const CoordRect& bounds, bool snap) {
    const CoordRect inside{CoordPoint(), bounds.Size()};
    ContainerLayoutObject::SetBounds(bounds, snap);
    // Panels lie at the control's origin, so they get its size without its position.
    for (LayoutObject* panel : *this) panel->SetBounds(inside, snap);
}

std::string PanelContainerLayoutObject::DebugStr() const {
    return ContainerLayoutObject::DebugStr() + DescribeVisiblePanel(mVisiblePanelKey);
}

std::string PanelContainerLayoutObject::DebugStrDetailed() const {
    return ContainerLayoutObject::DebugStrDetailed() + DescribeVisiblePanel(mVisiblePanelKey);
}

LayoutObject* PanelContainerLayoutObject::GetDefaultPanel() const {
    // A key that matches no member, such as that of a panel since removed, gives null.
    const auto found = std::ranges::find(*this, GetDefaultPanelKey(), &LayoutObject::GetKey);
    return found == end() ? nullptr : *found;
}

HBAbstractKey PanelContainerLayoutObject::GetVisiblePanelKey() const {
    return mVisiblePanelKey == kNoObjectKey ? GetDefaultPanelKey() : mVisiblePanelKey;
}

void PanelContainerLayoutObject::SetVisiblePanelKey(const HBAbstractKey& key) {
    mVisiblePanelKey = key;
    UpdateVisiblePanelIfNeeded();
}

void PanelContainerLayoutObject::UpdateVisiblePanelIfNeeded() {
    if (LayoutObjectStore* store = GetLayoutObjectStore()) {
        // The flag tells the store whether the visible panel is the default one. It compares the
        // effective keys, so it is true while no panel has been chosen.
        store->UpdateVisiblePanel(*this, GetVisiblePanelKey() == GetDefaultPanelKey());
    }
}

void PanelContainerLayoutObject::CopyImpl(const LayoutObject& source, const CopyContext& context) {
    ContainerLayoutObject::CopyImpl(source, context);
    const auto* original = source.As<PanelContainerLayoutObject>();
    if (!original) return;
    if (context.withChildren) {
        // The original's key names one of its own panels, so the copy needs the key of its
        // counterpart. The effective key is used, which gives the copy an explicit choice even
        // where the original was relying on its default.
        SetVisiblePanelKey(GetCorrespondingKey(*original, original->GetVisiblePanelKey()));
    } else {
        // Without children there are no counterparts to look up, so the key is taken over
        // unchanged.
        mVisiblePanelKey = original->mVisiblePanelKey;
    }
}

}  // namespace Zelto
