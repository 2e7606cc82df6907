#pragma once

// The filters with which the layout transfer chooses the objects that each level of a document holds: a layout writes
// the objects that no container writes, a tab control its panels, a panel what stands on it, and so on. Each adds a
// rule on the object's kind or on its parent's kind to the flag test of its base.

#include "engine/layout/objects/traversal/LayoutObjectVisitors.h"

namespace Zelto {

/// Objects at the top level, and those whose parent is no container that writes its members.
class DynamicTemplatesLayoutObjectVisitor : public FlagLayoutObjectVisitor {
public:
    bool ShouldIncludeObject(const LayoutObject& object) const override;
};

/// As above, but also the members of tab panels and button bars.
class TabPanelChildrenLayoutObjectVisitor : public FlagLayoutObjectVisitor {
public:
    bool ShouldIncludeObject(const LayoutObject& object) const override;
};

/// As above, but also the members of popovers and slide panels.
class PanelChildrenLayoutObjectVisitor : public FlagLayoutObjectVisitor {
public:
    bool ShouldIncludeObject(const LayoutObject& object) const override;
};

/// Objects at the top level, and members of groups.
class GroupButtonLayoutObjectVisitor : public FlagLayoutObjectVisitor {
public:
    bool ShouldIncludeObject(const LayoutObject& object) const override;
};

class TabPanelLayoutObjectVisitor : public FlagLayoutObjectVisitor {
public:
    bool ShouldIncludeObject(const LayoutObject& object) const override;
};

/// Buttons and popover buttons: the segments of a button bar.
class ButtonBarLayoutObjectVisitor : public FlagLayoutObjectVisitor {
public:
    bool ShouldIncludeObject(const LayoutObject& object) const override;
};

class SlidePanelLayoutObjectVisitor : public FlagLayoutObjectVisitor {
public:
    bool ShouldIncludeObject(const LayoutObject& object) const override;
};

}  // namespace Zelto
