// A read of 100 records through the data API should cost about the same from ten thousand records as from a million:
// the request opens a window, positions in the found set and reads one page, whatever the size of the table. Threads
// that make requests through one session take turns: together they answer as many as one thread alone does.

#include <benchmark/benchmark.h>

#include "datacore/calc/DBData.h"
#include "datacore/records/cursor/DBRecordCursor.h"
#include "datacore/records/edit/DBTransaction.h"
#include "engine/web/data/ExecuteDAPI.h"
#include "support/engine/SessionFixture.h"

#include <json/json.h>

#include <memory>

namespace Zelto::Test {
namespace {

constexpr int64_t kBatch = 1000;
constexpr int kPage = 100;

/// Customers 1 to `count`, named after their number and living in one of ten cities.
void AddCustomers(SessionFixture& solution, int64_t count) {
    DBTransaction transaction(true);
    transaction.SetSyncDeferred(true);
    DBRecordCursor cursor(solution.File(), solution.customers.occurrence);
    DBData value(solution.File());
    for (int64_t record = 1; record <= count; ++record) {
        Error error = cursor.Create(transaction);
        value.SetAsUTF8("Customer " + std::to_string(record), value.GetLocale());
        error.KeepFirst(cursor.PutData(transaction, value, solution.customers.name));
        value.SetAsUTF8("City " + std::to_string(record % 10), value.GetLocale());
        error.KeepFirst(cursor.PutData(transaction, value, solution.customers.city));
        Must(error);
        if (record % kBatch == 0 || record == count) Must(transaction.Commit(nullptr, false));
    }
    Must(transaction.Sync());
}

/// A page from the middle of the table.
void ReadPage(benchmark::State& state) {
    const int64_t count = state.range(0);
    SessionFixture solution;
    AddCustomers(solution, count);
    const std::string request = R"({"layouts": "Customers", "offset": )" + std::to_string(count / 2) +
                                R"(, "limit": )" + std::to_string(kPage) + "}";
    const DBData text = DBData::FromText(unistring(request));
    DBData answer;
    for (auto _ : state) {
        ExecuteDAPIInternal(&solution.File(), text, answer);
        benchmark::DoNotOptimize(answer);
    }
    Json::Value root;
    Json::Reader().parse(answer.GetAsUTF8(), root);
    if (root["messages"][0]["code"].asString() != "0" || root["response"]["data"].size() != kPage) {
        state.SkipWithError("the page was not read");
    }
    state.SetItemsProcessed(state.iterations() * kPage);
}
BENCHMARK(ReadPage)->Arg(10'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

/// A record by its id, from each of the benchmark's threads through the one session's user of the file.
void ReadRecordFromThreads(benchmark::State& state) {
    static std::unique_ptr<SessionFixture> solution;
    if (state.thread_index() == 0) {
        solution = std::make_unique<SessionFixture>();
        AddCustomers(*solution, 10'000);
    }
    const DBData request = DBData::FromText(u"{\"layouts\": \"Customers\", \"recordId\": 5000}");
    DBData answer;
    for (auto _ : state) {
        ExecuteDAPIInternal(&solution->File(), request, answer);
        benchmark::DoNotOptimize(answer);
    }
    if (answer.GetAsUTF8().find(R"("code":"0")") == std::string::npos) state.SkipWithError("the record was not read");
    state.SetItemsProcessed(state.iterations());
    if (state.thread_index() == 0) solution.reset();
}
BENCHMARK(ReadRecordFromThreads)->Threads(1)->Threads(4)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Zelto::Test
