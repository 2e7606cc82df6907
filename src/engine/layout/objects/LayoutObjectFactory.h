#pragma once

#include <memory>

#include "engine/layout/objects/ComponentTreeMapping.h"
#include "engine/layout/objects/LayoutObjectType.h"

namespace Zelto {

class BaseStyle;
class LayoutObject;

/// Makes layout objects by kind, and knows what the styles of each type start from. Thread-safe.
class LayoutObjectFactory {
public:
    /// An empty object; a placeholder for a kind that is not known. Never null.
    static std::unique_ptr<LayoutObject> Create(LayoutObjectType type);

    static ComponentTreeMapping::Components GetComponents(const TFStyle::ObjectType& type);
    static ComponentTreeMapping::States GetStates(const TFStyle::ObjectType& type, const TFStyle::Component& component);
    /// A null state is the normal one. The style is shared, and lives as long as the program.
    static const BaseStyle& GetDefaultStyles(const TFStyle::ObjectType& type, const TFStyle::State* state = nullptr);
};

}  // namespace Zelto
