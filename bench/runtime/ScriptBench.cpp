// The yardstick for CountingLoop/1000000 is ten times what this reports:
//     python3 -m timeit -s "from decimal import Decimal as D" "i, s, one, n = D(0), D(0), D(1), D(1000000)"
//         "while True:" "    i += one" "    if i > n: break" "    s += i"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include "support/engine/ScriptRunner.h"

namespace Zelto {
namespace {

double PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024;
}

/// Runs a loop whose rounds add `$i` to `$sum`, in the way that `add` writes.
void RunLoop(benchmark::State& state, Test::ScriptRunner& runner, const std::function<void(Test::ScriptWriter&)>& add) {
    const int64_t rounds = state.range(0);
    Test::ScriptWriter loop = runner.Script();
    loop.Add(StepId::kLoop).Set(u"$i", u"$i + 1").ExitLoopIf(u"$i > " + unistring::NumToString(rounds));
    add(loop);
    const HBAbstractKey script = loop.Add(StepId::kEndLoop).Exit(u"$sum").Commit();

    runner.Window();
    const double before = PeakMegabytes();
    for (auto _ : state) runner.Run(script);
    if (runner.lastResult.StringToNum() != rounds * (rounds + 1) / 2) state.SkipWithError("the sum is wrong");
    state.SetItemsProcessed(state.iterations() * rounds);
    state.counters["grown_MB"] = PeakMegabytes() - before;
}

void CountingLoop(benchmark::State& state) {
    Test::ScriptRunner runner;
    RunLoop(state, runner, [](Test::ScriptWriter& loop) { loop.Set(u"$sum", u"$sum + $i"); });
}
BENCHMARK(CountingLoop)->Arg(10'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void CallingLoop(benchmark::State& state) {
    Test::ScriptRunner runner;
    const HBAbstractKey echo = runner.Script().Exit(u"Get(ScriptParameter)").Commit();
    RunLoop(state, runner,
            [&](Test::ScriptWriter& loop) { loop.Perform(echo, u"$i").Set(u"$sum", u"$sum + Get(ScriptResult)"); });
}
BENCHMARK(CallingLoop)->Arg(10'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace Zelto
