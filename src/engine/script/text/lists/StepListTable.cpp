#include <array>

#include "engine/script/text/lists/ParameterListFactory.h"

namespace Zelto {

namespace {

// The lists of the steps are entered here, by id; an id without one has no parameters.
constexpr auto kStepLists = [] {
    std::array<ParameterListFactory::StepList, kStepIdCount - 1> lists{};
    return lists;
}();

}  // namespace

ParameterListFactory::StepList ParameterListFactory::FindStepList(StepId id) {
    const auto index = static_cast<size_t>(id);
    return index < kStepLists.size() ? kStepLists[index] : nullptr;
}

}  // namespace Zelto
