#pragma once

// The filters of walks over layout objects. They are plain values, whose fields their makers set.

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "basekit/text/unistring.h"
#include "engine/layout/objects/LayoutObjectType.h"

namespace Zelto {

class ContainerLayoutObject;
class LayoutObject;

/// Passes every object that is not deleted.
class ILayoutObjectVisitor {
public:
    virtual ~ILayoutObjectVisitor() = default;

    bool operator()(const LayoutObject& object) const { return ShouldIncludeObject(object); }
    virtual bool ShouldIncludeObject(const LayoutObject& object) const;
    virtual bool ShouldVisitChildren(const ContainerLayoutObject& container, bool included) const;

    /// Whether a preorder walk enters a container that did not pass. A visitor may change it as it goes.
    mutable bool mVisitChildren = true;
    bool mIncludeDeleted = false;
    /// Ends a preorder walk at the first object that passes.
    bool mStopAtFirst = false;
};

/// Also asks that some ObjectFlag bits are set or clear.
class FlagLayoutObjectVisitor : public ILayoutObjectVisitor {
public:
    FlagLayoutObjectVisitor() = default;
    FlagLayoutObjectVisitor(uint32_t flag, bool on) { SetFlag(flag, on); }

    void SetFlag(uint32_t flag, bool on);
    bool ShouldIncludeObject(const LayoutObject& object) const override;

    uint32_t mFlagMask = 0;
    uint32_t mFlagValues = 0;
};

/// Also asks for one of some kinds, unless none is given.
class TypeLayoutObjectVisitor : public FlagLayoutObjectVisitor {
public:
    TypeLayoutObjectVisitor() = default;
    TypeLayoutObjectVisitor(std::initializer_list<LayoutObjectType> types) : mTypes(types) {}

    bool ShouldIncludeObject(const LayoutObject& object) const override;

    std::vector<LayoutObjectType> mTypes;
    /// Asks for any kind but those.
    bool mExcludeTypes = false;
};

/// Also asks for a named style, unless the name is empty.
class NamedStyleLayoutObjectVisitor : public TypeLayoutObjectVisitor {
public:
    using TypeLayoutObjectVisitor::TypeLayoutObjectVisitor;
    bool ShouldIncludeObject(const LayoutObject& object) const override;

    unistring mStyleName;
};

/// Leaves out the panels that are not showing, with their members, provided that panels are among its kinds.
class ActivePanelLayoutObjectVisitor : public TypeLayoutObjectVisitor {
public:
    using TypeLayoutObjectVisitor::TypeLayoutObjectVisitor;
    bool ShouldIncludeObject(const LayoutObject& object) const override;
};

/// Passes the buttons and groups that perform a step.
class ActiveButtonLayoutObjectVisitor : public ILayoutObjectVisitor {
public:
    bool ShouldIncludeObject(const LayoutObject& object) const override;
};

/// Passes the selected objects.
class SelectedLayoutObjectVisitor : public ILayoutObjectVisitor {
public:
    bool ShouldIncludeObject(const LayoutObject& object) const override;

    /// Also passes whatever is in a selected group.
    bool mIncludeGroupMembers = false;
};

}  // namespace Zelto
