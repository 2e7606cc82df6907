// The yardstick for Solve/Arithmetic is three times what this reports:
//     python3 -m timeit -s "from decimal import Decimal as D; s, i = D('1234.56'), D(789)" "s + i * 2"

#include <benchmark/benchmark.h>

#include "datacore/calc/DBCalcFormula.h"
#include "datacore/calc/DBVarMap.h"
#include "support/datacore/TempDatabase.h"

namespace Zelto {
namespace {

void Solve(benchmark::State& state, const char16_t* text) {
    Test::TempDatabase database;
    database->GetScopedVars().SetVariableValue(u"$sum", DBData::FromNumber(FixPt::FromScaled(123456, -2)));
    database->GetScopedVars().SetVariableValue(u"$i", DBData::FromNumber(789));
    DBCalcFormula formula(database.File());
    if (formula.Set(text)) return state.SkipWithError("the formula does not parse");
    DBData result;
    for (auto _ : state) benchmark::DoNotOptimize(formula.Solve(result));
}
BENCHMARK_CAPTURE(Solve, Arithmetic, u"$sum + $i * 2");
BENCHMARK_CAPTURE(Solve, Text, u"If ( $i > 100 ; Left ( \"Invoice\" ; 3 ) & \"-\" & $i ; \"\" )");

void ReadNumber(benchmark::State& state) {
    const Locale locale(Locale::Type::kEnglish);
    FixPt number;
    for (auto _ : state) benchmark::DoNotOptimize(number.Set(u"12345.67", locale));
}
BENCHMARK(ReadNumber);

void ReadDate(benchmark::State& state) {
    const Locale locale(Locale::Type::kEnglish);
    DateTime date;
    for (auto _ : state) benchmark::DoNotOptimize(date.SetDateFromText(u"7/3/2025", locale));
}
BENCHMARK(ReadDate);

}  // namespace
}  // namespace Zelto
