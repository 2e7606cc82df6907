/*
 * Walks a list of layout objects and what lies beneath it, in two orders. The unfiltered forms
 * hand a default visitor to the filtered ones, and the forms that return a list collect pointers
 * through a callback, so the work is done in WalkPreorder, which recurses, and
 * TraverseCanonicalFiltered, which loops. Both ask the visitor about an object before the callback
 * gets it. Both dereference the entries they reach, so a list must hold no nulls when it is
 * walked.
 */
#include "engine/layout/objects/traversal/ILayoutObjectList.h"

#include <algorithm>
#include <unordered_set>

#include "engine/layout/objects/buttons/PopoverButtonLayoutObject.h"
#include "engine/layout/objects/buttons/PopoverLayoutObject.h"
#include "engine/layout/objects/traversal/LayoutObjectVisitors.h"

namespace Zelto {
namespace {

const ContainerLayoutObject* AsContainer(const LayoutObject& object) {
    return LayoutObject::IsComplex(object) ? object.As<ContainerLayoutObject>() : nullptr;
}

/// False once the walk is to stop.
bool WalkPreorder(const ILayoutObjectList& list, const ILayoutObjectVisitor& visitor,
                  const ILayoutObjectList::Function& function) {
    for (LayoutObject* object : list) {
        const bool included = visitor(*object);
        // Has to come before ShouldVisitChildren, since a visitor may change mVisitChildren while
        // it judges this very object.
        if (included) {
            function(*object);
            // The false travels up through each level of the recursion, so the siblings of the
            // ancestors are not looked at either.
            if (visitor.mStopAtFirst) return false;
        }
        const ContainerLayoutObject* container = AsContainer(*object);
        if (container && visitor.ShouldVisitChildren(*container, included) &&
            !WalkPreorder(*container, visitor, function)) {
            return false;
        }
    }
    return true;
}

}  // namespace

size_t ILayoutObjectList::IndexOf(const LayoutObject* object) const {
    // A miss leaves find at end(), whose distance from begin() is Size(); IsMember relies on that.
    return std::find(begin(), end(), object) - begin();
}

bool ILayoutObjectList::IsBefore(const LayoutObject* a, const LayoutObject* b) const {
    for (const LayoutObject* object : GetPreorderList()) {
        // Whichever turns up first settles it. The same object given twice yields true if the walk
        // meets it.
        if (object == a || object == b) return object == a;
    }
    return false;
}

ILayoutObjectList::Objects ILayoutObjectList::GetPreorderList() const {
    return GetPreorderFilteredList(ILayoutObjectVisitor());
}

ILayoutObjectList::Objects ILayoutObjectList::GetPreorderFilteredList(const ILayoutObjectVisitor& visitor) const {
    Objects found;
    TraversePreorderFiltered(visitor, [&](LayoutObject& object) { found.push_back(&object); });
    return found;
}

void ILayoutObjectList::TraversePreorder(const Function& function) const {
    TraversePreorderFiltered(ILayoutObjectVisitor(), function);
}

void ILayoutObjectList::TraversePreorderFiltered(const ILayoutObjectVisitor& visitor, const Function& function) const {
    WalkPreorder(*this, visitor, function);
}

ILayoutObjectList::Objects ILayoutObjectList::GetCanonicalList() const {
    return GetCanonicalFilteredList(ILayoutObjectVisitor());
}

ILayoutObjectList::Objects ILayoutObjectList::GetCanonicalFilteredList(const ILayoutObjectVisitor& visitor) const {
    Objects found;
    TraverseCanonicalFiltered(visitor, [&](LayoutObject& object) { found.push_back(&object); });
    return found;
}

void ILayoutObjectList::TraverseCanonical(const Function& function) const {
    TraverseCanonicalFiltered(ILayoutObjectVisitor(), function);
}

// Buttons may lead from popover to popover without limit, and in a damaged layout in a circle. Hence the walk keeps its
// own stack, and enters each popover once.
void ILayoutObjectList::TraverseCanonicalFiltered(const ILayoutObjectVisitor& visitor, const Function& function) const {
    std::unordered_set<const ILayoutObjectList*> enteredPopovers{this};
    // The next object is taken from the back, so members go in reversed: A, B, C are stored as C,
    // B, A and come out as A, B, C.
    Objects pending(GetContainer().rbegin(), GetContainer().rend());
    while (!pending.empty()) {
        LayoutObject& object = *pending.back();
        pending.pop_back();
        // Skipped before the visitor is asked, because the members of a popover are reached
        // through its button instead.
        if (object.GetType() == LayoutObjectType::kPopover) continue;
        if (visitor(object)) {
            function(object);
            continue;
        }
        const ILayoutObjectList* members = AsContainer(object);
        if (const auto* button = object.As<PopoverButtonLayoutObject>()) {
            members = button->GetPopoverObject();
            // The set starts with this list, so a walk that begins in a popover does not enter it
            // again through a button inside.
            if (!enteredPopovers.insert(members).second) continue;
        }
        if (members) pending.insert(pending.end(), members->GetContainer().rbegin(), members->GetContainer().rend());
    }
}

}  // namespace Zelto
