#pragma once

#include <map>
#include <vector>

namespace TFStyle {
class Component;
class ObjectType;
class State;
}  // namespace TFStyle

namespace Zelto {

/// The components of the style object types that have a fixed set of them, and the states of each. The lists are empty
/// for any other type or component.
class ComponentTreeMapping {
public:
    using Components = std::vector<const TFStyle::Component*>;
    using States = std::vector<const TFStyle::State*>;

    ComponentTreeMapping();

    Components GetComponents(const TFStyle::ObjectType& type) const;
    States GetStates(const TFStyle::ObjectType& type, const TFStyle::Component& component) const;

private:
    std::map<const TFStyle::ObjectType*, Components> mComponents;
};

}  // namespace Zelto
