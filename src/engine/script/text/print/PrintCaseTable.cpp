#include <array>

#include "engine/script/text/print/PrintFamilies.h"

namespace Zelto {

namespace {

using Table = std::array<PrintCase, kStepIdCount>;

/// The printed texts of every family, by id. An id without one takes the option-driven path.
const Table& PrintCases() {
    static const Table cases = [] {
        Table table{};
        for (const auto family : {PrintTexts::ControlSteps, PrintTexts::NavigationSteps, PrintTexts::RecordSteps,
                                  PrintTexts::WindowSteps, PrintTexts::AccountSteps, PrintTexts::FileSteps,
                                  PrintTexts::PrintingSteps, PrintTexts::DeviceSteps, PrintTexts::LanguageModelSteps}) {
            for (const PrintTexts::Entry& entry : family()) table[static_cast<size_t>(entry.id)] = entry.print;
        }
        return table;
    }();
    return cases;
}

}  // namespace

PrintCase FindPrintCase(StepId id) {
    const auto index = static_cast<size_t>(id);
    const Table& cases = PrintCases();
    return index < cases.size() ? cases[index] : nullptr;
}

}  // namespace Zelto
