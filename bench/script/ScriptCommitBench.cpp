// Making many scripts: each script of 20 steps is committed into a file that holds every script made before it, so the
// time of a script should not grow with their number (compare items_per_second at both sizes, and the fitted order).

#include <benchmark/benchmark.h>

#include <optional>

#include "support/engine/ScriptRunner.h"

namespace Zelto {
namespace {

constexpr int kRoundsOfSteps = 5;  // four steps a round

void CommitScripts(benchmark::State& state) {
    const int64_t count = state.range(0);
    std::optional<Test::ScriptRunner> runner;
    for (auto _ : state) {
        state.PauseTiming();
        runner.emplace();
        state.ResumeTiming();
        for (int64_t made = 0; made < count; ++made) {
            Test::ScriptWriter script = runner->Script();
            for (int round = 0; round < kRoundsOfSteps; ++round) {
                script.Set(u"$a", u"$a + " + unistring::NumToString(made)).If(u"$a > 3");
                script.Add(StepId::kComment).Add(StepId::kEndIf);
            }
            script.Commit();
        }
        state.PauseTiming();
        runner.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(count);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(CommitScripts)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
}  // namespace Zelto
