// The script editor builds the line of every step that it shows, and listings print every step of a script.

#include <benchmark/benchmark.h>

#include <thread>

#include "basekit/text/Text.h"
#include "engine/script/TFScript.h"
#include "engine/script/TFScriptCatalog.h"
#include "engine/script/text/lists/ScriptStepParameterStringBuilder.h"
#include "support/engine/EngineDatabase.h"

namespace Zelto {
namespace {

/// A script of every step with its defaults, once over.
class EveryStep {
public:
    EveryStep() : mScript(mDatabase->GetScriptCatalog()) {
        (void)mScript.Create();
        mSteps = mScript.GetStepList();
        // Ids run from 1 to kStepIdCount - 1, so 0 never becomes a step.
        for (int number = 1; number < kStepIdCount; ++number) mSteps->Add(static_cast<StepId>(number), true);
    }

    ScriptStepList& Steps() { return *mSteps; }

private:
    // Must stay above the script: members are built in this order, and the script's constructor
    // takes its catalog from the database. They are destroyed in reverse, so the script also goes
    // first.
    Test::EngineDatabase mDatabase;
    TFScript mScript;
    ScriptStepListIter mSteps;
};

void EditorLines(benchmark::State& state) {
    EveryStep script;
    ScriptStepList& steps = script.Steps();
    size_t length = 0;
    for (auto _ : state) {
        for (int16_t index = 0; index < steps.GetCount(); ++index) {
            length += ScriptStepParameterStringBuilder::GetStepString(&steps[index], &steps, 1, false).size();
        }
    }
    // The summed lengths are used here, so the compiler cannot drop the building of the lines as
    // work without a result.
    benchmark::DoNotOptimize(length);
    state.SetItemsProcessed(state.iterations() * steps.GetCount());
}
BENCHMARK(EditorLines)->Unit(benchmark::kMillisecond);

void EditorLinesOnFourThreads(benchmark::State& state) {
    EveryStep script;
    ScriptStepList& steps = script.Steps();
    for (auto _ : state) {
        std::vector<std::thread> threads;
        // Thread t takes the indexes t, t + 4, t + 8 and so on, so each line is built once a pass:
        // of ten steps, thread 1 builds 1, 5 and 9. The four read the one list at the same time
        // with no lock here, and starting them is part of the measured time.
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&steps, t] {
                for (int16_t index = static_cast<int16_t>(t); index < steps.GetCount(); index += 4) {
                    benchmark::DoNotOptimize(
                        ScriptStepParameterStringBuilder::GetStepString(&steps[index], &steps, 1, false));
                }
            });
        }
        for (auto& thread : threads) thread.join();
    }
    state.SetItemsProcessed(state.iterations() * steps.GetCount());
}
// Real time, because the measuring thread mostly waits in join and its own CPU time would leave
// out the work of the four.
BENCHMARK(EditorLinesOnFourThreads)->Unit(benchmark::kMillisecond)->UseRealTime();

void PrintedTexts(benchmark::State& state) {
    EveryStep script;
    ScriptStepList& steps = script.Steps();
    Text text;
    for (auto _ : state) {
        for (int16_t index = 0; index < steps.GetCount(); ++index) {
            steps[index].GetPrintText(steps, text);
            benchmark::DoNotOptimize(text.size());
        }
    }
    state.SetItemsProcessed(state.iterations() * steps.GetCount());
}
BENCHMARK(PrintedTexts)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace Zelto
