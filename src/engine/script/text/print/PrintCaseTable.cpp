#include <array>

#include "engine/script/text/print/StepPrintText.h"

namespace Zelto {

namespace {

// The printed texts of the steps are entered here, by id; an id without one takes the option-driven path.
constexpr auto kPrintCases = [] {
    std::array<PrintCase, kStepIdCount> cases{};
    return cases;
}();

}  // namespace

PrintCase FindPrintCase(StepId id) {
    const auto index = static_cast<size_t>(id);
    return index < kPrintCases.size() ? kPrintCases[index] : nullptr;
}

}  // namespace Zelto
