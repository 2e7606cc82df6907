/*
 * Maps a step id to the function that builds its parameter list, using a table filled from the
 * step families on the first call and only read afterwards.
 */
#include <array>
#include <cassert>

#include "engine/script/text/lists/steps/StepFamilies.h"

namespace Zelto {

ParameterListFactory::StepList ParameterListFactory::FindStepList(StepId id) {
    // The last id, which cancels a PDF, has nothing to set, and no family names it.
    static const auto sLists = [] {
        std::array<StepList, kStepIdCount - 1> lists{};
        for (const auto family : {StepLists::ControlSteps, StepLists::NavigationSteps, StepLists::RecordSteps,
                                  StepLists::WindowSteps, StepLists::AccountSteps, StepLists::FileSteps,
                                  StepLists::PDFSteps, StepLists::DeviceSteps, StepLists::LanguageModelSteps}) {
            for (const auto& entry : family()) {
                const auto index = static_cast<size_t>(entry.id);
                // Index 0 is not a valid entry, and two families must not claim the same id.
                assert(index > 0 && index < lists.size() && lists[index] == nullptr);
                lists[index] = entry.build;
            }
        }
        return lists;
    }();
    const auto index = static_cast<size_t>(id);
    // Ids without an entry give null, as does the last id, whose index equals the table's size.
    // Callers have to test for it.
    return index < sLists.size() ? sLists[index] : nullptr;
}

}  // namespace Zelto
