/*
 * Implements groups, whose members hold coordinates relative to the group's origin. Resizing a
 * group scales its members and then takes its bounds from them; a change among the members travels
 * the other way, through UpdateBoundsBasedOnChildren, outward from group to group. Groups that are
 * empty or merely wrap another are flagged first and destroyed together by the store's purge. A
 * script step makes a group a button, and its data is bound to the group's key, so the binding is
 * renewed whenever the key or the step changes here.
 */
#include "engine/layout/objects/kinds/GroupLayoutObject.h"

#include <algorithm>
#include <ranges>

#include "datacore/resource/DBResource.h"
#include "engine/Zelto/TFLayout/ProtoBuf/LayoutObject.pb.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/layout/objects/interfaces/StoredScriptStep.h"
#include "engine/layout/objects/kinds/TextLayoutObject.h"
#include "engine/layout/objects/traversal/LayoutObjectVisitors.h"
#include "strings/objects.h"
#include "strings/style.h"

namespace Zelto {
namespace {

// Gives null for null too, so a missing parent can be passed straight in.
GroupLayoutObject* AsGroup(LayoutObject* object) { return dynamic_cast<GroupLayoutObject*>(object); }

CoordRect GetMemberUnion(const ContainerLayoutObject& group) {
    CoordRect all;
    for (const LayoutObject* member : group) all = all.Union(member->GetBounds());
    return all;
}

/// Gives the group the bounds `all`, which are in the space of its members. These keep their places on the layout.
void FitGroup(ContainerLayoutObject& group, const CoordRect& all) {
    // With the group at 100,50 and `all` starting at 10,5, the group moves to 110,55 and a member
    // at 10,5 moves to 0,0, which is the same place on the layout. Offset changes its rectangle,
    // hence the copy of `all`.
    group.GetBounds() = CoordRect(all).Offset(group.GetBounds().Origin());
    for (LayoutObject* member : group) member->GetBounds().Offset(-all.Origin());
}

/// Moves the only member of `group` to the container around that. False when it is refused there.
bool LiftOnlyMember(ContainerLayoutObject& group) {
    LayoutObject* member = group.At(0);
    // The member's bounds are touched after the move has succeeded, so a refusal leaves everything
    // as it was. A member at 5,5 in a group at 20,10 then gets 25,15.
    if (!group.GetParent() || !group.GetParent()->Add(member)) return false;
    member->GetBounds().Offset(group.GetBounds().Origin());
    return true;
}

/// Empties `group` or its only member when one of them merely wraps the other, and returns the one that is empty.
GroupLayoutObject* Unwrap(GroupLayoutObject& group) {
    if (group.IsEmpty()) return &group;
    GroupLayoutObject* inner = group.Size() == 1 ? AsGroup(group.At(0)) : nullptr;
    if (!inner) return nullptr;
    // The inner group goes first if it is plain and has one member. Otherwise the outer one goes,
    // if it is plain: around a plain group of three, the outer is emptied and the three stay
    // together. A button is not dissolved, since its step would be lost with it.
    if (!inner->IsButton() && inner->Size() == 1) return LiftOnlyMember(*inner) ? inner : nullptr;
    return !group.IsButton() && LiftOnlyMember(group) ? &group : nullptr;
}

}  // namespace

unistring GroupLayoutObject::GetTypeName() const {
    return Localized(IsButton() ? StringId::kObjectGroupedButton : StringId::kStyledGroup);
}

std::unique_ptr<LayoutObject> GroupLayoutObject::Create() const { return std::make_unique<GroupLayoutObject>(); }

bool GroupLayoutObject::Serialize(TFLayoutPB::LayoutObject& message) const {
    if (!ContainerLayoutObject::Serialize(message)) return false;
    TFLayoutPB::GroupLayoutObject& stored = *message.mutable_groupobj();
    WriteScriptStep(mScriptStep, *stored.mutable_scriptstep());
    RestoreUnknowns(stored, mUnknownFields);
    return true;
}

bool GroupLayoutObject::Deserialize(const TFLayoutPB::LayoutObject& message) {
    if (!ContainerLayoutObject::Deserialize(message)) return false;
    const TFLayoutPB::GroupLayoutObject& stored = message.groupobj();
    if (stored.has_scriptstep()) {
        // The step gets its key before its content is read.
        SetScriptStepDataKey();
        ReadScriptStep(stored.scriptstep(), mScriptStep);
    }
    SaveUnknowns(stored, mUnknownFields);
    return true;
}

void GroupLayoutObject::CopyImpl(const LayoutObject& source, const CopyContext& context) {
    ContainerLayoutObject::CopyImpl(source, context);
    const auto* original = source.As<GroupLayoutObject>();
    if (!original) return;
    mScriptStep = original->mScriptStep;
    // The step came from the source, so it is bound anew to this object's key.
    SetScriptStepDataKey();
    CloneUnknowns(original->mUnknownFields, mUnknownFields);
}

const HBAbstractKey& GroupLayoutObject::MakeDataKey(LayoutObjectStore& store) {
    ContainerLayoutObject::MakeDataKey(store);
    // The base call has to come first, as it makes the key that the step is bound to here.
    SetScriptStepDataKey();
    UpdateExtendedData(store, mScriptStep);
    return GetKey();
}

void GroupLayoutObject::SetScriptStepDataKey() { BindScriptStep(mScriptStep, GetKey()); }

void GroupLayoutObject::UpdateExtendedData(const LayoutObjectStore& store, ScriptStep& step) {
    if (step.Id() == StepId::kPlugIn) step.SetPlugInID(step.GetExternalInfo(store).plugInID);
}

TextLayoutObject* GroupLayoutObject::GetButtonTextObject() const {
    return IsEmpty() ? nullptr : At(0)->As<TextLayoutObject>();
}

void GroupLayoutObject::Lock(bool locked) {
    SetFlag(ObjectFlag::kLocked, locked);
    // Sets the flag on the objects directly instead of calling their own Lock.
    TraversePreorder([locked](LayoutObject& object) { object.SetFlag(ObjectFlag::kLocked, locked); });
}

bool GroupLayoutObject::PtInObject(CoordPoint point, bool expand) const {
    // Members are tested in the group's space: for a group at 100,50 the point 120,60 becomes
    // 20,10. An empty group is not hit anywhere.
    const CoordPoint local = point - GetBounds().Origin();
    return std::any_of(begin(), end(), [&](const LayoutObject* member) { return member->PtInObject(local, expand); });
}

void GroupLayoutObject::SetBounds(const CoordRect& bounds, bool snap) {
    // A copy, because a caller may pass a reference to the group's own bounds, which change below
    // before the last use.
    const CoordRect wanted = bounds;
    if (IsEmpty() || mSuspendMemberScaling) return ContainerLayoutObject::SetBounds(wanted, snap);

    // A line may have no width or no height to be scaled from.
    if (Size() == 1 && At(0)->GetType() == LayoutObjectType::kLine) {
        ContainerLayoutObject::SetBounds(wanted, snap);
        // The offset uses the origin the group has just been given, which snapping may have moved
        // away from the wanted one.
        return At(0)->SetBounds(CoordRect(wanted).Offset(-GetBounds().Origin()), snap);
    }

    const CoordSize size = GetBounds().Size();
    // A side of zero counts as 1, so that scaling does not divide by zero.
    const CoordSize from{size.width > 0 ? size.width : 1, size.height > 0 ? size.height : 1};
    for (LayoutObject* member : *this) member->SetBounds(Scaled(member->GetBounds(), from, wanted.Size()), snap);
    const CoordPoint origin = snap ? CoordPoint{wanted.left.Floor(), wanted.top.Floor()} : wanted.Origin();
    // The size is taken from what the members have become, which can differ from the wanted size
    // once they snap. The origin is already rounded, so the base must not snap again.
    ContainerLayoutObject::SetBounds(GetMemberUnion(*this).Offset(origin), false);
}

void GroupLayoutObject::UpdateBoundsBasedOnChildren(std::vector<HBAbstractKey>* changed) {
    const CoordRect all = GetMemberUnion(*this);
    const bool membersMove = all.Origin() != CoordPoint();
    if (all == GetBounds() && !membersMove) return;
    if (changed) {
        changed->push_back(GetKey());
        // Members that shift are listed although they stay in place on the layout, because their
        // coordinates within the group change.
        if (membersMove) {
            for (const LayoutObject* member : *this) changed->push_back(member->GetKey());
        }
    }
    FitGroup(*this, all);
    // Stops at the first container that is not a group.
    if (GroupLayoutObject* outer = AsGroup(GetParent())) outer->UpdateBoundsBasedOnChildren(changed);
}

void GroupLayoutObject::ResizeGroups(LayoutObjectStore& store) {
    const Objects groups = store.GetRoot().GetPreorderFilteredList(TypeLayoutObjectVisitor{LayoutObjectType::kGroup});
    // Preorder puts a group before the groups inside it, so the reverse order fits the inner ones
    // first and the outer ones see their final bounds.
    for (LayoutObject* object : groups | std::views::reverse) {
        GroupLayoutObject& group = *AsGroup(object);
        if (!group.IsEmpty()) FitGroup(group, GetMemberUnion(group));
    }
}

bool GroupLayoutObject::DeleteAncestorGroupsIfPossible() {
    LayoutObjectStore* store = GetLayoutObjectStore();
    if (!store) return false;

    bool removed = false;
    for (GroupLayoutObject* group = this; group;) {
        // Read before Unwrap, since an emptied group is moved to the top level and loses this
        // parent.
        GroupLayoutObject* outer = AsGroup(group->GetParent());
        if (GroupLayoutObject* empty = Unwrap(*group)) {
            // It waits at the top level for the purge, so that the groups around it see it gone.
            GroupLayoutObject* refit = empty == group ? outer : group;
            empty->SetFlag(ObjectFlag::kDeleted, true);
            store->GetRoot().Add(empty);
            // Fits the group that has received the lifted member: this one when its inner group
            // was emptied, else the one around it.
            if (refit) refit->UpdateBoundsBasedOnChildren();
            removed = true;
        }
        group = outer;
    }
    // May destroy this very object, so nothing but local variables is used from here on, and a
    // caller must not touch the group after a true result.
    store->PurgeDeleted(true);
    return removed;
}

void GroupLayoutObject::DeleteEmptyGroups(LayoutObjectStore& store, bool updateParts) {
    store.GetRoot().TraversePreorderFiltered(TypeLayoutObjectVisitor{LayoutObjectType::kGroup},
                                             [](LayoutObject& group) {
                                                 // Groups are flagged during the walk and destroyed
                                                 // after it, so the tree does not change underneath.
                                                 // A group that holds just an empty group is not
                                                 // empty itself when visited and is not flagged.
                                                 if (AsGroup(&group)->IsEmpty())
                                                     group.SetFlag(ObjectFlag::kDeleted, true);
                                             });
    store.PurgeDeleted(updateParts);
}

}  // namespace Zelto
