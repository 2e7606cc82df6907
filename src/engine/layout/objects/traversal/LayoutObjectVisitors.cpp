/*
 * Decides which objects a walk hands out and which containers it enters. Each richer filter first
 * asks the one it derives from and then adds its own test, so an object has to satisfy the whole
 * chain. The walk calls ShouldIncludeObject first and gives the result to ShouldVisitChildren, and
 * ActivePanelLayoutObjectVisitor uses that order to steer the walk through mVisitChildren.
 */
#include "engine/layout/objects/traversal/LayoutObjectVisitors.h"

#include <algorithm>

#include "engine/layout/objects/interfaces/ObjectInterfaces.h"
#include "engine/layout/objects/panels/PanelContainerLayoutObject.h"
#include "engine/script/ScriptStep.h"
#include "engine/style/store/ObjectStyle.h"

namespace Zelto {

bool ILayoutObjectVisitor::ShouldIncludeObject(const LayoutObject& object) const {
    return mIncludeDeleted || !object.IsDeleted();
}

bool ILayoutObjectVisitor::ShouldVisitChildren(const ContainerLayoutObject& container, bool included) const {
    // mVisitChildren matters only for a container that did not pass; one that passed is entered
    // unless it is deleted.
    return (mIncludeDeleted || !container.IsDeleted()) && (included || mVisitChildren);
}

void FlagLayoutObjectVisitor::SetFlag(uint32_t flag, bool on) {
    mFlagMask |= flag;
    mFlagValues = WithBits(mFlagValues, flag, on);
}

bool FlagLayoutObjectVisitor::ShouldIncludeObject(const LayoutObject& object) const {
    // The XOR leaves the bits that differ from the wanted values, and the mask drops those nobody
    // asked about. With mask 5 and values 4, flags 6 pass (6 ^ 4 = 2, 2 & 5 = 0) and flags 5 do
    // not (5 ^ 4 = 1).
    return ILayoutObjectVisitor::ShouldIncludeObject(object) && ((object.GetFlags() ^ mFlagValues) & mFlagMask) == 0;
}

bool TypeLayoutObjectVisitor::ShouldIncludeObject(const LayoutObject& object) const {
    return FlagLayoutObjectVisitor::ShouldIncludeObject(object) &&
           (mTypes.empty() || (std::ranges::find(mTypes, object.GetType()) == mTypes.end()) == mExcludeTypes);
}

bool NamedStyleLayoutObjectVisitor::ShouldIncludeObject(const LayoutObject& object) const {
    return TypeLayoutObjectVisitor::ShouldIncludeObject(object) &&
           (mStyleName.empty() || object.GetStyle().HasCustomStyleName(mStyleName));
}

bool ActivePanelLayoutObjectVisitor::ShouldIncludeObject(const LayoutObject& object) const {
    if (!TypeLayoutObjectVisitor::ShouldIncludeObject(object)) return false;
    if (const auto* panel = object.As<PanelContainerLayoutObject::Panel>()) {
        // One value serves as both answer and switch: a hidden panel does not pass, and its
        // members are not entered.
        return mVisitChildren = panel->IsActivePanel();
    }
    // Undoes the false that a hidden panel may have left behind.
    if (LayoutObject::IsComplex(object)) mVisitChildren = true;
    return !object.IsDeleted();
}

bool ActiveButtonLayoutObjectVisitor::ShouldIncludeObject(const LayoutObject& object) const {
    // Null for an object without a script step, hence the test before the step is read.
    const auto* scripted = object.As<IScriptedLayoutObj>();
    return ILayoutObjectVisitor::ShouldIncludeObject(object) && scripted &&
           scripted->GetScriptStep().GetSignedID() != 0;
}

bool SelectedLayoutObjectVisitor::ShouldIncludeObject(const LayoutObject& object) const {
    return (object.IsSelected() && ILayoutObjectVisitor::ShouldIncludeObject(object)) ||
           (mIncludeGroupMembers && object.IsInSelectedGroup());
}

}  // namespace Zelto
