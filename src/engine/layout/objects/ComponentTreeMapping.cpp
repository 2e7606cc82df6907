#include "engine/layout/objects/ComponentTreeMapping.h"

#include <algorithm>

#include "engine/style/vocabulary/Component.h"
#include "engine/style/vocabulary/ObjectType.h"
#include "engine/style/vocabulary/State.h"

namespace Zelto {

using namespace TFStyle;

ComponentTreeMapping::ComponentTreeMapping()
    : mComponents{
          {&kFieldEditBox, {&kSelf, &kInnerBorder, &kText}},
          {&kFieldDropDownList, {&kSelf, &kInnerBorder, &kText, &kIcon}},
          {&kFieldCheckboxSet, {&kSelf, &kInnerBorder, &kText, &kIcon}},
      } {}

ComponentTreeMapping::Components ComponentTreeMapping::GetComponents(const ObjectType& type) const {
    const auto found = mComponents.find(&type);
    return found == mComponents.end() ? Components() : found->second;
}

ComponentTreeMapping::States ComponentTreeMapping::GetStates(const ObjectType& type, const Component& component) const {
    if (std::ranges::count(GetComponents(type), &component) == 0) return {};
    return {&kNormal, &kHover, &kFocus, &kPressed};
}

}  // namespace Zelto
