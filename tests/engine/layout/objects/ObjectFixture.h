/*
 * Gives layout object tests a fresh database with one open layout, and short helpers to fill it
 * and describe it. AddObject and Place put objects into a container, SetLength and SetBorder style
 * them, and Outline and Kinds turn the result into text that can be compared in one line.
 * OpenLayoutTest owns the database and the layout, and its CommitAndReopen replaces the layout
 * object, which ends the life of references taken from it before.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "basekit/text/Text.h"
#include "datacore/calc/DBData.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/TFLayoutCatalog.h"
#include "engine/layout/objects/LayoutObjectFactory.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/layout/objects/buttons/PopoverButtonLayoutObject.h"
#include "engine/layout/objects/buttons/PopoverLayoutObject.h"
#include "engine/layout/objects/buttons/ScriptStepButtonLayoutObject.h"
#include "engine/layout/objects/buttons/SegmentedBarLayoutObject.h"
#include "engine/layout/objects/kinds/ExternalLayoutObject.h"
#include "engine/layout/objects/kinds/FieldLayoutObject.h"
#include "engine/layout/objects/kinds/GraphicLayoutObject.h"
#include "engine/layout/objects/kinds/GroupLayoutObject.h"
#include "engine/layout/objects/kinds/PortalLayoutObject.h"
#include "engine/layout/objects/kinds/ShapeLayoutObject.h"
#include "engine/layout/objects/kinds/TextLayoutObject.h"
#include "engine/layout/objects/panels/DotLayoutObject.h"
#include "engine/layout/objects/panels/TabLayoutObject.h"
#include "engine/style/properties/PropertyTable.h"
#include "support/datacore/SchemaBuilder.h"
#include "support/engine/EngineDatabase.h"

namespace Zelto::Test {

using Type = LayoutObjectType;

// For a type known only at run time. If the container does not take the object, the result is null
// and no bounds are set.
inline LayoutObject* AddObject(ContainerLayoutObject& container, Type type, const CoordRect& bounds = {}) {
    LayoutObject* object = container.Add(LayoutObjectFactory::Create(type));
    if (object) object->GetBounds() = bounds;
    return object;
}

// For a type known at compile time. The result is dereferenced unchecked, so use it only where the
// container accepts the kind.
template <class T>
T& Place(ContainerLayoutObject& container, const CoordRect& bounds = {}) {
    T& object = *container.AddNew<T>();
    object.GetBounds() = bounds;
    return object;
}

/// "Group(Text Field) Oval"
inline std::string Outline(const ILayoutObjectList& list) {
    std::string outline;
    for (const LayoutObject* object : list) {
        outline += (outline.empty() ? "" : " ") + object->GetTypeAsString();
        const auto* container = object->As<ContainerLayoutObject>();
        // An empty container is written without brackets, so an empty group is just "Group".
        if (container && !container->IsEmpty()) outline += '(' + Outline(*container) + ')';
    }
    return outline;
}

// Lists the given objects in order without going into containers, unlike Outline.
inline std::string Kinds(const ILayoutObjectList::Objects& objects) {
    std::string kinds;
    for (const LayoutObject* object : objects) kinds += (kinds.empty() ? "" : " ") + object->GetTypeAsString();
    return kinds;
}

inline void SetLength(LayoutObject& object, const TFStyle::Component& component,
                      const TFStyle::LengthProperty& property, double points) {
    object.GetStyle().SetValue(component, TFStyle::kNormal, property, TFStyle::Length::Points(points));
}

// Sets line style, color and width together, for the normal state only.
inline void SetBorder(LayoutObject& object, double points, const TFStyle::Component& component = TFStyle::kSelf) {
    ObjectStyle& style = object.GetStyle();
    style.SetLineStyle(component, TFStyle::kNormal, TFStyle::BorderStyleValue::kSolid);
    style.SetLineColor(component, TFStyle::kNormal, TFStyle::kBlackColor);
    style.SetLineWidth(component, TFStyle::kNormal, TFStyle::Length::Points(points));
}

/// A new file with one open layout.
class OpenLayoutTest : public testing::Test {
protected:
    // The layout is committed once before it is opened for editing, so an abort in a test falls
    // back to a layout that exists in the file. The default parts are added after that and are not
    // yet saved.
    OpenLayoutTest() : layout(std::make_unique<TFLayout>(db->GetLayoutCatalog())) {
        Must(layout->Create(u"Objects", kFirstOccurrence));
        Must(layout->Commit());
        Must(layout->Open());
        layout->AddDefaultParts(600);
    }

    // Looked up through the layout each time, so both accessors follow when a test swaps in
    // another layout.
    LayoutObjectStore& Store() const { return layout->GetObjectStore(); }
    ContainerLayoutObject& Root() const { return Store().GetRoot(); }

    /// Leaves the layout closed, in a file that was closed in between.
    void CommitAndReopen() {
        layout->SetChanged();
        Must(layout->Commit());
        // The key is read before the layout is released, and the layout is released before the
        // database reopens, because it was built on a catalog of the old session.
        const HBAbstractKey key = layout->GetKey();
        layout.reset();
        layout = std::make_unique<TFLayout>(db.Reopen().GetLayoutCatalog(), key);
    }

    // Must stay ahead of layout: it is constructed first, as the layout needs its catalog, and
    // destroyed last.
    EngineDatabase db;
    std::unique_ptr<TFLayout> layout;
};

}  // namespace Zelto::Test
