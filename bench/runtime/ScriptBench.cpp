// The yardstick for CountingLoop/1000000 is ten times what this reports:
//     python3 -m timeit -s "from decimal import Decimal as D" "i, s, one, n = D(0), D(0), D(1), D(1000000)"
//         "while True:" "    i += one" "    if i > n: break" "    s += i"

#include <benchmark/benchmark.h>
#include <linux/magic.h>
#include <sys/resource.h>
#include <sys/vfs.h>

#include "basekit/text/Text.h"
#include "datacore/calc/DBData.h"
#include "datacore/records/cursor/DBRecordCursor.h"
#include "datacore/records/edit/DBTransaction.h"
#include "engine/dataentry/ReplaceSettings.h"
#include "support/datacore/SchemaBuilder.h"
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

// A walk of a script over the records that commits each as it goes, beside Replace Field Contents over the same
// records, on the disk that the file lies on: the walk's time should stay within a small factor of the replace's.
// Both write every record in each round. Measured in real time, since waits for the disk take no processor time.

/// The customers 1 to `count`, committed in batches, each with its city.
void AddCustomers(Test::ScriptRunner& runner, int64_t count) {
    constexpr int64_t kBatch = 1000;
    DBTransaction transaction(true);
    transaction.SetSyncDeferred(true);
    DBRecordCursor cursor(runner.File(), runner.customers.occurrence);
    DBData city(runner.File());
    city.SetAsUTF8("Oslo", city.GetLocale());
    for (int64_t record = 1; record <= count; ++record) {
        Test::Must(cursor.Create(transaction));
        Test::Must(cursor.PutData(transaction, city, runner.customers.city));
        if (record % kBatch == 0 || record == count) Test::Must(transaction.Commit(nullptr, false));
    }
    Test::Must(transaction.Sync());
}

/// Whether the file lies on a file system that holds its writes in memory, as a tmpfs does: the measure would then
/// be of no disk.
bool LiesInMemory(const Test::ScriptRunner& runner) {
    struct statfs system {};
    return statfs(runner.Path().GetPosixPath().c_str(), &system) == 0 &&
           (system.f_type == TMPFS_MAGIC || system.f_type == RAMFS_MAGIC);
}

/// What each round writes: the round and the record's number.
constexpr const char16_t* kCity = u"$$round & \"-\" & Get(RecordNumber)";

/// Each round writes "ROUND-NUMBER" into the city of every customer, as `write` does.
void WriteEveryCity(benchmark::State& state,
                    const std::function<void(Test::ScriptRunner&, Test::ScriptWriter&)>& write) {
    const int64_t count = state.range(0);
    Test::ScriptRunner runner;
    if (LiesInMemory(runner)) return state.SkipWithError("the file lies on a file system in memory: set TMPDIR");
    AddCustomers(runner, count);
    Test::ScriptWriter script = runner.Script();
    script.Set(u"$$round", u"$$round + 1").Add(StepId::kGoToLayout).Layout(runner.customers.layout);
    script.Add(StepId::kShowAllRecords);
    write(runner, script);
    const HBAbstractKey written = script.Exit(u"Get(FoundCount)").Commit();
    runner.Window();
    for (auto _ : state) runner.Run(written);
    if (runner.lastResult.StringToNum() != count || runner.Evaluate(u"Customers::city = " + unistring(kCity)) != "1") {
        state.SkipWithError("a city is not written");
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void LoopOfSetField(benchmark::State& state) {
    WriteEveryCity(state, [](Test::ScriptRunner& runner, Test::ScriptWriter& script) {
        script.Add(StepId::kGoToRecord).Choice(StepChoice::Record::kFirst).Add(StepId::kLoop);
        script.SetField(runner.customers.city, kCity);
        script.Add(StepId::kGoToRecord).Choice(StepChoice::Record::kNext).Flag(StepFlag::kExitAfterLast);
        script.Add(StepId::kEndLoop);
    });
}
BENCHMARK(LoopOfSetField)->Arg(10'000)->Unit(benchmark::kMillisecond)->UseRealTime();

void ReplaceFieldContents(benchmark::State& state) {
    WriteEveryCity(state, [](Test::ScriptRunner& runner, Test::ScriptWriter& script) {
        ReplaceSettings settings;
        settings.kind = ReplaceSettings::Kind::kCalculation;
        settings.table = runner.customers.occurrence;
        settings.SetCalcFormulaText(Text(unistring(kCity)));
        script.Add(StepId::kReplaceFieldContents).Field(runner.customers.city).Flag(StepFlag::kNoInteract);
        script.With([&](ScriptStep& step, ScriptStepList& list) { settings.SaveSettings(list, step); });
    });
}
BENCHMARK(ReplaceFieldContents)->Arg(10'000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace Zelto
