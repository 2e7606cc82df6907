/*
 * Decides object by object whether a layout object belongs to the level being written. Every
 * override first asks the flag test of the base class, so an object that fails it is refused
 * whatever its kind. The parent rules look at the direct parent only, not at containers further
 * out, while the last three visitors look at the object's own type.
 */
#include "engine/xml/transfer/layouts/LayoutTransferVisitors.h"

#include <algorithm>
#include <initializer_list>

#include "engine/layout/objects/ContainerLayoutObject.h"

namespace Zelto {

namespace {

using enum LayoutObjectType;

bool IsOneOf(LayoutObjectType type, std::initializer_list<LayoutObjectType> types) {
    return std::ranges::find(types, type) != types.end();
}

/// Whether the object stands at the top level or in a container of none of those kinds.
bool ParentIsNoneOf(const LayoutObject& object, std::initializer_list<LayoutObjectType> types) {
    const ContainerLayoutObject* parent = object.GetParent();
    // An object without a parent stands at the top level and passes whatever kinds are listed.
    return !parent || !IsOneOf(parent->GetType(), types);
}

}  // namespace

bool DynamicTemplatesLayoutObjectVisitor::ShouldIncludeObject(const LayoutObject& object) const {
    return FlagLayoutObjectVisitor::ShouldIncludeObject(object) &&
           ParentIsNoneOf(object, {kGroup, kPortal, kButton, kTab, kTabPanel, kPopoverButton, kPopover, kDot, kDotPanel,
                                   kSegmentedBar});
}

// An object in a tab panel passes here but not in the visitor above; one in a popover is refused
// by both.
bool TabPanelChildrenLayoutObjectVisitor::ShouldIncludeObject(const LayoutObject& object) const {
    return FlagLayoutObjectVisitor::ShouldIncludeObject(object) &&
           ParentIsNoneOf(object, {kGroup, kPortal, kButton, kTab, kPopoverButton, kPopover, kDot, kDotPanel});
}

bool PanelChildrenLayoutObjectVisitor::ShouldIncludeObject(const LayoutObject& object) const {
    return FlagLayoutObjectVisitor::ShouldIncludeObject(object) &&
           ParentIsNoneOf(object, {kGroup, kPortal, kButton, kTab, kPopoverButton, kDot});
}

// This rule names the one parent kind it allows, so members of portals or buttons are refused.
bool GroupButtonLayoutObjectVisitor::ShouldIncludeObject(const LayoutObject& object) const {
    if (!FlagLayoutObjectVisitor::ShouldIncludeObject(object)) return false;
    const ContainerLayoutObject* parent = object.GetParent();
    return !parent || parent->GetType() == kGroup;
}

bool TabPanelLayoutObjectVisitor::ShouldIncludeObject(const LayoutObject& object) const {
    return FlagLayoutObjectVisitor::ShouldIncludeObject(object) && object.GetType() == kTabPanel;
}

bool ButtonBarLayoutObjectVisitor::ShouldIncludeObject(const LayoutObject& object) const {
    return FlagLayoutObjectVisitor::ShouldIncludeObject(object) && IsOneOf(object.GetType(), {kButton, kPopoverButton});
}

bool SlidePanelLayoutObjectVisitor::ShouldIncludeObject(const LayoutObject& object) const {
    return FlagLayoutObjectVisitor::ShouldIncludeObject(object) && object.GetType() == kDotPanel;
}

}  // namespace Zelto
