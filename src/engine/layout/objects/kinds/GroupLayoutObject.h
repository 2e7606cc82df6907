#pragma once

#include <vector>

#include "engine/layout/objects/ContainerLayoutObject.h"
#include "engine/layout/objects/interfaces/ObjectInterfaces.h"
#include "engine/script/ScriptStep.h"

namespace Zelto {

class TextLayoutObject;

/// Objects that move and resize as one. A group with a step acts as a button.
class GroupLayoutObject : public ContainerLayoutObject, public IScriptedLayoutObj {
public:
    LayoutObjectType GetType() const override { return LayoutObjectType::kGroup; }
    unistring GetTypeName() const override;
    bool IsButton() const override { return mScriptStep.GetSignedID() != 0; }
    std::unique_ptr<LayoutObject> Create() const override;
    bool Serialize(TFLayoutPB::LayoutObject& message) const override;
    bool Deserialize(const TFLayoutPB::LayoutObject& message) override;

    ScriptStep& GetScriptStep() override { return mScriptStep; }
    const ScriptStep& GetScriptStep() const override { return mScriptStep; }
    const HBAbstractKey& MakeDataKey(LayoutObjectStore& store) override;
    /// Makes the step keep its data below the group's key.
    void SetScriptStepDataKey();
    /// Gives a plug-in step the id of its plug-in from the store.
    static void UpdateExtendedData(const LayoutObjectStore& store, ScriptStep& step);
    /// The first member when that is a text, else null.
    TextLayoutObject* GetButtonTextObject() const;

    /// Reaches everything in the group.
    void Lock(bool locked) override;
    /// A group is hit only where a member is.
    bool PtInObject(CoordPoint point, bool expand) const override;
    /// Scales the members along, unless that is suspended.
    void SetBounds(const CoordRect& bounds, bool snap = false) override;
    void SuspendMemberScaling(bool suspend) { mSuspendMemberScaling = suspend; }
    /// Fits this group and those around it to their members, and lists the objects whose bounds that changed.
    void UpdateBoundsBasedOnChildren(std::vector<HBAbstractKey>* changed = nullptr);
    static void ResizeGroups(LayoutObjectStore& store);

    /// Destroys, from this group outward, those that are empty or only wrap another. Tells whether there was one.
    bool DeleteAncestorGroupsIfPossible();
    static void DeleteEmptyGroups(LayoutObjectStore& store, bool updateParts);

protected:
    void CopyImpl(const LayoutObject& source, const CopyContext& context) override;

private:
    ScriptStep mScriptStep;
    bool mSuspendMemberScaling = false;
    Unknowns mUnknownFields;
};

}  // namespace Zelto
