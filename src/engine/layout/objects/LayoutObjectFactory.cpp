/*
 * Turns a layout object type into a concrete object, and answers which components, states and
 * default styles a style type has. Create is a plain switch that shares nothing between calls. The
 * component and state questions go to one constant mapping, built on the first call. Default
 * styles are built lazily, one mapping for each state asked for, and that growing table is what
 * the mutex protects.
 */
#include "engine/layout/objects/LayoutObjectFactory.h"

#include <mutex>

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
#include "engine/layout/objects/kinds/UnknownLayoutObject.h"
#include "engine/layout/objects/panels/DotLayoutObject.h"
#include "engine/layout/objects/panels/TabLayoutObject.h"
#include "engine/style/store/DefaultStylesMapping.h"

namespace Zelto {
namespace {

/// Guards the default styles; nothing else in the factory changes.
constinit std::mutex sLayoutObjectFactoryMutex;

// A function-local static is built on first use, and the language makes that initialization
// thread-safe, so readers need no lock.
const ComponentTreeMapping& GetMapping() {
    static const ComponentTreeMapping kMapping;
    return kMapping;
}

}  // namespace

std::unique_ptr<LayoutObject> LayoutObjectFactory::Create(LayoutObjectType type) {
    using enum LayoutObjectType;
    switch (type) {
        case kField: return std::make_unique<FieldLayoutObject>();
        case kText: return std::make_unique<TextLayoutObject>();
        case kGraphic: return std::make_unique<GraphicLayoutObject>();
        // The four drawn shapes share one class, which needs the type passed on to tell them
        // apart.
        case kLine:
        case kRect:
        case kRoundedRect:
        case kOval: return ShapeLayoutObject::Create(type);
        case kGroup: return std::make_unique<GroupLayoutObject>();
        case kPortal: return std::make_unique<PortalLayoutObject>();
        case kButton: return std::make_unique<ScriptStepButtonLayoutObject>();
        case kTab: return std::make_unique<TabLayoutObject>();
        case kTabPanel: return std::make_unique<TabLayoutObject::Panel>();
        case kExternal: return std::make_unique<ExternalLayoutObject>();
        case kPopoverButton: return std::make_unique<PopoverButtonLayoutObject>();
        case kPopover: return std::make_unique<PopoverLayoutObject>();
        case kDot: return std::make_unique<DotLayoutObject>();
        case kDotPanel: return std::make_unique<DotLayoutObject::Panel>();
        case kSegmentedBar: return std::make_unique<SegmentedBarLayoutObject>();
        default: return std::make_unique<UnknownLayoutObject>();
    }
}

ComponentTreeMapping::Components LayoutObjectFactory::GetComponents(const TFStyle::ObjectType& type) {
    return GetMapping().GetComponents(type);
}

ComponentTreeMapping::States LayoutObjectFactory::GetStates(const TFStyle::ObjectType& type,
                                                            const TFStyle::Component& component) {
    return GetMapping().GetStates(type, component);
}

const BaseStyle& LayoutObjectFactory::GetDefaultStyles(const TFStyle::ObjectType& type, const TFStyle::State* state) {
    // The key is the address of the state, not its content, so a state passed here must outlive
    // the table.
    static std::map<const TFStyle::State*, DefaultStylesMapping> sStateDefaultsMap;
    if (!state) state = &TFStyle::kNormal;
    const std::lock_guard lock(sLayoutObjectFactoryMutex);
    // try_emplace builds a mapping only when the state is new. Map nodes do not move when others
    // are added, so the returned reference stays usable after the lock is released.
    return sStateDefaultsMap.try_emplace(state, state).first->second.GetDefaultStyles(type);
}

}  // namespace Zelto
