#pragma once

#include "engine/layout/index/LayoutReferenceList.h"
#include "engine/layout/objects/traversal/LayoutObjectVisitors.h"

// Filters that choose among a layout's objects by what a window shows of them.

namespace Zelto {

class TFWindowModel;

/// The fields and texts that a quick find searches.
class QuickFindComparer : public TypeLayoutObjectVisitor {
public:
    explicit QuickFindComparer(const TFWindowModel& window)
        : TypeLayoutObjectVisitor{LayoutObjectType::kField, LayoutObjectType::kText}, mWindow(window) {}
    bool ShouldIncludeObject(const LayoutObject& object) const override;

private:
    const TFWindowModel& mWindow;
};

/// The fields, and the texts with merge fields, that are in sight in a record's own parts.
class ViewComparer : public ActivePanelLayoutObjectVisitor {
public:
    ViewComparer(const TFLayout& layout, const TFWindowModel& window) : mLayout(layout), mWindow(window) {}
    bool ShouldIncludeObject(const LayoutObject& object) const override;

private:
    const TFLayout& mLayout;
    const TFWindowModel& mWindow;
};

/// Admits the objects of a field that the view shows for the current record.
class FieldsInViewComparer : public LayoutReferenceList::IFindFieldComparer {
public:
    FieldsInViewComparer(const TFLayout& layout, const TFWindowModel& window, bool hasRecords,
                         const PortalLayoutObject* portal)
        : IFindFieldComparer(portal), mLayout(layout), mWindow(window), mHasRecords(hasRecords) {}
    bool ObjectInView(const LayoutObject& object) const override;

private:
    const TFLayout& mLayout;
    const TFWindowModel& mWindow;
    bool mHasRecords;
};

}  // namespace Zelto
