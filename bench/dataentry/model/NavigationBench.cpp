// Going to any record of a window should cost about the same among ten thousand records and among a million, sorted or
// not.

#include <benchmark/benchmark.h>

#include "datacore/records/edit/DBTransaction.h"
#include "engine/dataentry/DataEntryModel.h"
#include "engine/session/TFWindowModel.h"
#include "support/datacore/RecordBuilder.h"
#include "support/datacore/SchemaBuilder.h"
#include "support/engine/SessionFixture.h"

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

}  // namespace
}  // namespace Zelto::Test
