// Going to any record of a window, and laying out a list view from any row, should cost about the same among ten
// thousand records and among a million, sorted or not.

#include <benchmark/benchmark.h>

#include "datacore/records/edit/DBTransaction.h"
#include "engine/dataentry/DataEntryModel.h"
#include "engine/dataentry/display/LVPartInstanceManager.h"
#include "engine/session/TFWindowModel.h"
#include "support/datacore/RecordBuilder.h"
#include "support/datacore/SchemaBuilder.h"
#include "support/engine/SessionFixture.h"
#include "support/engine/SolutionBuilder.h"

namespace Zelto::Test {
namespace {

constexpr int64_t kBatch = 1000;
constexpr int64_t kScatter = 7919;

void AddCustomers(const SessionFixture& solution, int64_t count) {
    DBTransaction transaction(true);
    transaction.SetSyncDeferred(true);
    DBRecordCursor cursor(solution.File(), solution.customers.occurrence);
    for (int64_t record = 1; record <= count; ++record) {
        Must(cursor.Create(transaction));
        Must(PutText(transaction, cursor, solution.customers.name, "c" + std::to_string(record * kScatter % count)));
        if (record % kBatch == 0 || record == count) Must(transaction.Commit(nullptr, false));
    }
}

/// With a field entered, so that each move reads the record.
void GoToRecord(benchmark::State& state) {
    const int64_t count = state.range(0);
    SessionFixture solution;
    AddCustomers(solution, count);
    DataEntryModel& model = solution.Window().GetDataEntryModel();
    const DBSortSpec byName{DBSortSpec::Entry(solution.customers.name)};
    if (state.range(1)) Must(model.SortRecords(false, &byName));
    Must(model.GotoField(solution.File(), solution.customers.name));

    int64_t row = 0;
    for (auto _ : state) {
        row = (row + kScatter) % count;
        Must(model.SelectRow(row + 1));
    }
}
BENCHMARK(GoToRecord)->ArgNames({"records", "sorted"})->ArgsProduct({{10'000, 1'000'000}, {0, 1}})->Iterations(5000);

/// A list with a sub-summary above every name, when sorted by name, laid out a view's height from any row, down or up.
/// Among a hundred thousand records the sets of ids are as dense as among a million.
void RebuildListFromRow(benchmark::State& state) {
    constexpr Coord kViewHeight = 600;
    const int64_t count = state.range(0);
    SessionFixture solution;
    AddCustomers(solution, count);
    LayoutBuilder list(solution.File(), u"List", solution.customers.occurrence);
    list.AddField(solution.customers.name);
    list.AddPart(PartType::kLeadingSubSummary, solution.customers.name);
    list.AddField(solution.customers.name);
    TFWindowModel& window = solution.OpenWindow(list.Commit());
    Must(window.SetViewStyle(TFLayout::ViewStyle::kList, false, false));
    const DBSortSpec byName{DBSortSpec::Entry(solution.customers.name)};
    if (state.range(1)) Must(window.GetDataEntryModel().SortRecords(false, &byName));
    window.ClearTopCursor();
    LVPartInstanceManager manager(window);
    const std::unique_ptr<DBCursor> cursor = window.GetCursor().Clone();

    int64_t row = 0;
    for (auto _ : state) {
        row = (row + kScatter) % count;
        cursor->Get(row + 1);
        manager.RebuildPartInstanceList(cursor->GetRow(), kViewHeight, row % 2 == 0);
        benchmark::DoNotOptimize(manager.GetTotalHeight());
    }
}
BENCHMARK(RebuildListFromRow)
    ->ArgNames({"records", "sorted"})
    ->ArgsProduct({{10'000, 100'000, 1'000'000}, {0, 1}})
    ->Iterations(2000);

}  // namespace
}  // namespace Zelto::Test
