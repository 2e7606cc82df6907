// Where an object stands: its store, the containers around it and its part.

#include <algorithm>

#include "engine/layout/LayoutPartListIter.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/layout/objects/buttons/PopoverLayoutObject.h"
#include "engine/layout/objects/kinds/GroupLayoutObject.h"
#include "engine/layout/objects/kinds/PortalLayoutObject.h"
#include "engine/layout/objects/panels/PanelContainerLayoutObject.h"
#include "engine/layout/objects/traversal/LayoutObjectVisitors.h"

namespace Zelto {
namespace {

using Type = LayoutObjectType;

// Climbs from the parent, so an object is never its own ancestor. Gives null when the chain ends
// without a match.
template <class Predicate>
ContainerLayoutObject* FindAncestor(const LayoutObject& object, const Predicate& passes) {
    ContainerLayoutObject* ancestor = object.GetParent();
    while (ancestor && !passes(*ancestor)) ancestor = ancestor->GetParent();
    return ancestor;
}

// Deleted containers are passed over, but the climb goes on beyond them. The list is captured as a
// view of the caller's array, which is enough because the search ends before the call returns.
ContainerLayoutObject* FindOwner(const LayoutObject& object, std::initializer_list<Type> types) {
    return FindAncestor(object, [types](const LayoutObject& ancestor) {
        return !ancestor.IsDeleted() && std::ranges::find(types, ancestor.GetType()) != types.end();
    });
}

}  // namespace

// The question is handed up the chain of parents. An object that reaches no store gets null, and
// callers take that to mean it is not on a layout.
LayoutObjectStore* LayoutObject::GetLayoutObjectStore() const {
    return mParent ? mParent->GetLayoutObjectStore() : nullptr;
}

TFLayout* LayoutObject::GetLayout() const {
    const LayoutObjectStore* store = GetLayoutObjectStore();
    return store ? store->GetLayout() : nullptr;
}

ContainerLayoutObject* LayoutObject::GetRoot() const {
    const LayoutObjectStore* store = GetLayoutObjectStore();
    return store ? &store->GetRoot() : nullptr;
}

// True just below the root; the root itself has no parent and is not top-level.
bool LayoutObject::IsTopLevelObject() const { return mParent && !mParent->GetParent(); }

// Compares addresses only, so deleted containers count, and a null candidate is never an ancestor.
bool LayoutObject::IsAncestor(const LayoutObject* candidate) const {
    return FindAncestor(*this, [candidate](const LayoutObject& ancestor) { return &ancestor == candidate; });
}

// Unlike the search by type, this one offers deleted containers to the visitor, which must reject
// them itself if they are unwanted.
ContainerLayoutObject* LayoutObject::GetOwningObject(const ILayoutObjectVisitor& visitor) const {
    return FindAncestor(*this, visitor);
}

ContainerLayoutObject* LayoutObject::GetOwningObject(LayoutObjectType type) const { return FindOwner(*this, {type}); }

ContainerLayoutObject* LayoutObject::GetGreatestOwningObject(LayoutObjectType type) const {
    ContainerLayoutObject* greatest = nullptr;
    // Each round starts from the last match, so for groups nested three deep the outermost one is
    // returned.
    for (auto* owner = GetOwningObject(type); owner; owner = owner->GetOwningObject(type)) greatest = owner;
    return greatest;
}

GroupLayoutObject* LayoutObject::GetOwningGroup() const {
    // The cast relies on the type and the class agreeing, as they do for objects made by
    // LayoutObjectFactory::Create.
    return static_cast<GroupLayoutObject*>(GetOwningObject(Type::kGroup));
}

// A plain group inside a button group is stepped over, so the nearest group that is a button is
// found.
GroupLayoutObject* LayoutObject::GetOwningGroupButton() const {
    GroupLayoutObject* group = GetOwningGroup();
    while (group && !group->IsButton()) group = group->GetOwningGroup();
    return group;
}

PopoverLayoutObject* LayoutObject::GetOwningPopover() const {
    return static_cast<PopoverLayoutObject*>(GetOwningObject(Type::kPopover));
}

ContainerLayoutObject* LayoutObject::GetOwningPanel() const {
    return FindOwner(*this, {Type::kTabPanel, Type::kDotPanel});
}

ContainerLayoutObject* LayoutObject::GetOwningPanelOrPopover() const {
    return FindOwner(*this, {Type::kTabPanel, Type::kDotPanel, Type::kPopover});
}

ContainerLayoutObject* LayoutObject::GetOwningContainer() const {
    return FindOwner(*this, {Type::kTab, Type::kTabPanel, Type::kDot, Type::kDotPanel, Type::kPopover, Type::kPortal});
}

PortalLayoutObject* LayoutObject::GetOwningPortal() const {
    ContainerLayoutObject* owner = FindOwner(*this, {Type::kPopover, Type::kPortal});
    // When a popover is nearer than any portal, the popover itself is asked for its portal, so its
    // own answer decides.
    if (owner && owner->GetType() == Type::kPopover) return owner->GetOwningPortal();
    return static_cast<PortalLayoutObject*>(owner);
}

// Selection of an outer group counts too, since unselected groups in between do not end the climb.
bool LayoutObject::IsInSelectedGroup() const {
    return FindAncestor(*this, [](const LayoutObject& ancestor) {
        return ancestor.GetType() == Type::kGroup && ancestor.IsSelected() && !ancestor.IsDeleted();
    });
}

// True only for a text that is the sole member of the button group nearest to it.
bool LayoutObject::IsPelagorStyleButton() const {
    const GroupLayoutObject* group = GetType() == Type::kText ? GetOwningGroup() : nullptr;
    return group && group->IsButton() && group->Size() == 1;
}

bool LayoutObject::IsHiddenByNonActivePanelOrPopover() const {
    return FindAncestor(*this, [](const LayoutObject& ancestor) {
        // A visible popover or an active panel does not settle the matter; the climb goes on,
        // since a container further out may still be hidden. The object's own state is not looked
        // at.
        if (const auto* popover = ancestor.As<PopoverLayoutObject>()) return !popover->IsVisible();
        const auto* panel = ancestor.As<PanelContainerLayoutObject::Panel>();
        return panel && !panel->IsActivePanel();
    });
}

bool LayoutObject::IsOffLayout() const {
    const PopoverLayoutObject* popover = As<PopoverLayoutObject>();
    if (!popover) popover = GetOwningPopover();
    // A popover stands where its button does, so the button decides for the popover and for
    // everything inside it.
    if (const LayoutObject* button = popover ? popover->GetButtonObject() : nullptr) return button->IsOffLayout();

    const LayoutObject& deciding = popover ? *popover : *this;
    const TFLayout* layout = deciding.GetLayout();
    // Without a layout an object counts as off it. Otherwise only the left edge matters: with a
    // base width of 400, an object starting at 400 is on the layout and one at 401 is off, however
    // far either extends.
    return !layout || deciding.GetGlobalStoredOrigin().x > layout->GetLayoutDef().baseWidth;
}

int16_t LayoutObject::FindPart(LayoutPartListIter& parts, LayoutPart*& part) const {
    // Climbs to the top-level ancestor, so everything nested shares that ancestor's part. A group
    // that starts in one part and reaches into the next gives its members the first.
    return mParent && !IsTopLevelObject() ? mParent->FindPart(parts, part) : FindPartIgnoringParent(parts, part);
}

int16_t LayoutObject::FindPart(LayoutPartListIter& parts) const {
    LayoutPart* part = nullptr;
    return FindPart(parts, part);
}

// Uses the object's own position, so members of one group may fall into different parts. Contents
// of panels and popovers still follow their owner, and a segment follows its bar. A segment must
// therefore have a parent.
int16_t LayoutObject::FindPartIgnoringParent(LayoutPartListIter& parts, LayoutPart*& part) const {
    if (const ContainerLayoutObject* owner = GetOwningPanelOrPopover()) return owner->FindPart(parts, part);
    if (IsSegment()) return mParent->FindPartIgnoringParent(parts, part);
    return parts.FindPart(GetGlobalStoredOrigin(), part);
}

int16_t LayoutObject::FindPartIgnoringParent(LayoutPartListIter& parts) const {
    LayoutPart* part = nullptr;
    return FindPartIgnoringParent(parts, part);
}

}  // namespace Zelto
