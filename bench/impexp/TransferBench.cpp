// Text and dBase files are written and read record by record, so what an export or an import holds at its peak should
// not grow with the number of records; and updating the records that match a source should cost the same for each row.

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <fstream>

#include "datacore/records/edit/DBTransaction.h"
#include "engine/impexp/export/TFExportManager.h"
#include "engine/impexp/import/TFImportCOMMA.h"
#include "engine/impexp/import/TFImportDBase.h"
#include "engine/impexp/import/TFImportManager.h"
#include "support/basekit/Sandbox.h"
#include "support/datacore/RecordBuilder.h"
#include "support/datacore/SchemaBuilder.h"
#include "support/engine/SessionFixture.h"

namespace Zelto::Test {
namespace {

using namespace TFTranslationData;
using MappingOption = TFImportOptions::MappingOption;

// Records per commit: at most this many wait in the transaction while a file is filled, however
// large the count is.
constexpr int64_t kBatch = 1000;

// Uses one transaction for the whole fill and commits it again and again. The test for the last
// record commits a rest that is not a full batch: a count of 2,500 commits at 1,000, 2,000 and
// 2,500, while 10,000 ends on a full batch and commits it once. The number in each name makes it
// unique in the file, which UpdateMatching needs to tell the records apart.
void AddCustomers(const SessionFixture& solution, int64_t count) {
    DBTransaction transaction(true);
    transaction.SetSyncDeferred(true);
    DBRecordCursor cursor(solution.File(), solution.customers.occurrence);
    for (int64_t record = 1; record <= count; ++record) {
        Must(cursor.Create(transaction));
        Must(PutText(transaction, cursor, solution.customers.name, "customer " + std::to_string(record)));
        Must(PutText(transaction, cursor, solution.customers.city, "Long Street " + std::to_string(record * 7)));
        if (record % kBatch == 0 || record == count) Must(transaction.Commit(nullptr, false));
    }
}

/// How far the resident size rose above what it was at the start, and how much of the heap is still in use.
class PeakMemory {
public:
    PeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }
    int64_t Growth() const { return Read() - mStart; }
    // The cast to a signed type comes before the subtraction, so that a run that frees more than
    // it allocates gives a negative number and not a huge one. The callers start their maximum at
    // 0, so such a run reports 0.
    int64_t Retained() const { return static_cast<int64_t>(mallinfo2().uordblks) - mHeapStart; }

private:
    // Takes the peak resident size from the kernel's status text, in bytes. The prefix "VmHWM:" is
    // six characters long; stoll then skips the blanks and stops at the unit, so "VmHWM: 5120 kB"
    // gives 5120 * 1024 = 5,242,880. Without such a line the result is 0.
    static int64_t Read() {
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);) {
            if (line.starts_with("VmHWM:")) return std::stoll(line.substr(6)) * 1024;
        }
        return 0;
    }
    int64_t mStart = Read();
    int64_t mHeapStart = static_cast<int64_t>(mallinfo2().uordblks);
};

// Answers the manager's questions about file and order from what the constructor was given, so
// that PerformExport runs without a user. Both overrides return true, as if the user had
// confirmed.
class BenchExport : public TFExportManager {
public:
    BenchExport(std::filesystem::path target, QuadChar type, std::vector<DBFieldSpec> fields)
        : mTarget(std::move(target)), mType(type), mFields(std::move(fields)) {}

protected:
    bool AskForExportFile(UniversalPath& path, DataExportInfo& info, TFExportOptions&) override {
        path = UniversalPath::FromPosixPath(mTarget);
        info.fileType = mType;
        return true;
    }
    bool ShowExportOrderDialog(TFWindowModel&, TFExportOptions& options) override {
        // UTF-8 can hold the names beyond ASCII that AddForeignCustomers writes.
        options.options.characterSet = ExportCharSet::kUTF8;
        // Entries that the options already hold are dropped, so that the columns are exactly the
        // given fields in the given order. The imports below map their columns by that order.
        options.entries.clear();
        for (const DBFieldSpec& field : mFields) options.entries.push_back({field, {}});
        return true;
    }

private:
    std::filesystem::path mTarget;
    QuadChar mType;
    std::vector<DBFieldSpec> mFields;
};

// The import's counterpart to BenchExport: the source, its type, the action and the mapping are
// fixed at construction. The mapping goes by position, so its first entry belongs to the first
// column of the source, and it has to list the fields in the order in which the source was
// written.
class BenchImport : public TFImportManager {
public:
    BenchImport(TFWindowModel& window, std::filesystem::path source, QuadChar type, TImportAction action,
                std::vector<std::pair<DBFieldSpec, MappingOption>> mapping)
        : TFImportManager(window),
          mSource(std::move(source)),
          mType(type),
          mAction(action),
          mMapping(std::move(mapping)) {}

protected:
    Error SpecifyImportFile(UniversalPath& path, QuadChar& type, bool& chosen, TFImportLinkToInfo*) override {
        path = UniversalPath::FromPosixPath(mSource);
        type = mType;
        chosen = true;
        return {};
    }
    Error SpecifyMapping() override {
        GetOptions().SetAction(mAction);
        // The mapping set below goes by column position, so matching by field names is turned off.
        GetOptions().SetFlag(TImportFlags::kMatchFieldNames, false);
        TFImportOptions::FieldMap& map = GetOptions().GetFieldMap();
        // Only ever grows the map: an empty one gets a place for each given entry, and one that
        // already has more columns keeps them.
        map.resize(std::max(map.size(), mMapping.size()));
        for (size_t column = 0; column < map.size(); ++column) {
            // Each column is first set to be left out, so that one beyond the given mapping does
            // not keep an earlier setting. With five columns and two entries, columns 0 and 1 get
            // their fields and columns 2 to 4 are not imported.
            map[column].mapping = MappingOption::kDoNotImport;
            if (column >= mMapping.size()) continue;
            map[column].field = mMapping[column].first.GetFieldKey();
            map[column].mapping = mMapping[column].second;
        }
        return {};
    }

private:
    std::filesystem::path mSource;
    QuadChar mType;
    TImportAction mAction;
    std::vector<std::pair<DBFieldSpec, MappingOption>> mMapping;
};

/// What is retained is what the window's found set and the file's caches hold afterwards.
void Report(benchmark::State& state, int64_t peakGrowth, int64_t retained) {
    state.counters["peak_growth_MB"] = static_cast<double>(peakGrowth) / (1024 * 1024);
    state.counters["retained_MB"] = static_cast<double>(retained) / (1024 * 1024);
    // Relies on the record count being the second argument of each benchmark that reports here.
    // Three runs over 10,000 records count as 30,000 items, which makes the rates of different
    // sizes comparable.
    state.SetItemsProcessed(state.iterations() * state.range(1));
}

// Reads the first argument as a yes or no for dBase, with tab-separated text for 0. ExportForeign
// must not use it, since its first argument is an index into its own list of types.
QuadChar TypeOf(const benchmark::State& state) { return state.range(0) ? FTDBase : FTTabSep; }

void Export(benchmark::State& state) {
    SessionFixture solution;
    AddCustomers(solution, state.range(1));
    const std::filesystem::path target = solution.Folder() / "target";
    int64_t peak = 0, retained = 0;
    for (auto _ : state) {
        // Made anew in each run, and before the manager, so that the manager's own memory counts.
        // The manager still lives when both figures are read, so what it holds then is part of the
        // retained figure.
        const PeakMemory memory;
        BenchExport manager(target, TypeOf(state), {solution.customers.name, solution.customers.city});
        // SkipWithError marks the benchmark as failed but does not leave the function; the rest of
        // this pass and the report still run.
        if (manager.PerformExport(solution.Window())) state.SkipWithError("the export failed");
        peak = std::max(peak, memory.Growth());
        retained = std::max(retained, memory.Retained());
    }
    Report(state, peak, retained);
}
// With a fixed number of iterations the library does not call the function again with growing
// counts to find one, which would fill a new database each time.
BENCHMARK(Export)
    ->ArgNames({"dbase", "records"})
    ->ArgsProduct({{0, 1}, {10'000, 100'000}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

/// Values that take the slow roads of the formats: texts beyond ASCII, and numbers of 16 to 20 digits, of which a
/// workbook has those that a double does not hold as text.
void AddForeignCustomers(const SessionFixture& solution, int64_t count) {
    DBTransaction transaction(true);
    transaction.SetSyncDeferred(true);
    DBRecordCursor cursor(solution.File(), solution.customers.occurrence);
    for (int64_t record = 1; record <= count; ++record) {
        Must(cursor.Create(transaction));
        // Record 12345 gets 12345000000000000.25. Doubles lie 0.25 apart just below 2^51, about
        // 2.2518e15, and further apart above it, so the fraction is exact up to record 2251 and
        // lost from 2252 on. A large count thus has numbers of both kinds.
        Must(PutText(transaction, cursor, solution.customers.id, std::to_string(record) + "000000000000.25"));
        Must(PutText(transaction, cursor, solution.customers.name, "Müller Straße " + std::to_string(record)));
        Must(PutText(transaction, cursor, solution.customers.city, "Zürich " + std::to_string(record * 7)));
        if (record % kBatch == 0 || record == count) Must(transaction.Commit(nullptr, false));
    }
}

/// Comma-separated text, XML and a workbook of such values.
void ExportForeign(benchmark::State& state) {
    // Indexed by the first argument, so the order here must fit the values 0 to 2 in the
    // registration below.
    constexpr QuadChar kTypes[] = {FTCommaSep, FTXMLExport, FTExcel2007Export};
    SessionFixture solution;
    AddForeignCustomers(solution, state.range(1));
    const std::filesystem::path target = solution.Folder() / "target";
    const std::vector<DBFieldSpec> fields = {solution.customers.id, solution.customers.name, solution.customers.city};
    for (auto _ : state) {
        BenchExport manager(target, kTypes[state.range(0)], fields);
        const Error error = manager.PerformExport(solution.Window());
        // A warning still counts as a finished export here; other errors fail the benchmark.
        if (error && !TFExportManager::IsWarning(error)) state.SkipWithError("the export failed");
    }
    state.SetItemsProcessed(state.iterations() * state.range(1));
}
BENCHMARK(ExportForeign)
    ->ArgNames({"type", "records"})
    ->ArgsProduct({{0, 1, 2}, {100'000}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

/// Each run adds its records to the file, so the file's page cache (32 MiB) fills further and the peak rises with the
/// count until the cache is full; from about a million records on, an import adds half a megabyte.
void Import(benchmark::State& state) {
    const int64_t count = state.range(1);
    SessionFixture solution;
    AddCustomers(solution, count);
    const std::filesystem::path source = solution.Folder() / "source";
    // The source comes from the same fixture and is written before the timed loop, so it has the
    // customers' names in its first column and their cities in its second.
    BenchExport writer(source, TypeOf(state), {solution.customers.name, solution.customers.city});
    Must(writer.PerformExport(solution.Window()));
    int64_t peak = 0, retained = 0;
    for (auto _ : state) {
        const PeakMemory memory;
        BenchImport manager(
            solution.Window(), source, TypeOf(state), TImportAction::kAdd,
            {{solution.customers.name, MappingOption::kImport}, {solution.customers.city, MappingOption::kImport}});
        if (manager.PerformImport()) state.SkipWithError("the import failed");
        peak = std::max(peak, memory.Growth());
        retained = std::max(retained, memory.Retained());
    }
    Report(state, peak, retained);
}
// The fixed count also bounds the file's growth, since the runs share one database: at the largest
// size, three imports take it from 300,000 records to 1,200,000.
BENCHMARK(Import)
    ->ArgNames({"dbase", "records"})
    ->ArgsProduct({{0, 1}, {10'000, 100'000, 300'000}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

/// The readers alone, over a file that an export wrote: what they hold should not depend on its length.
void ReadFile(benchmark::State& state) {
    SessionFixture solution;
    AddCustomers(solution, state.range(1));
    const std::filesystem::path source = solution.Folder() / "source";
    BenchExport writer(source, TypeOf(state), {solution.customers.name, solution.customers.city});
    Must(writer.PerformExport(solution.Window()));
    // Declared outside the loop because each run's reader is given a pointer to it.
    TFTranslationProfile profile(TypeOf(state));
    int64_t peak = 0, retained = 0;
    for (auto _ : state) {
        const PeakMemory memory;
        std::unique_ptr<TFImportTranslator> reader;
        if (state.range(0)) {
            reader = std::make_unique<TFImportDBase>(&profile);
        } else {
            reader = std::make_unique<TFImportTAB>(&profile);
        }
        UniversalPath path = UniversalPath::FromPosixPath(source);
        if (!reader->OpenTranslator(path, nullptr, nullptr) || !reader->RestartFile(true)) {
            state.SkipWithError("the file cannot be read");
        }
        reader->RestartData();
        // One value is reused for all fields of all records, so the loop itself gathers nothing
        // and a growing peak would come from the reader.
        DBData value;
        int64_t records = 0;
        for (; reader->GetNextRecord(); ++records) {
            while (reader->GetNextField(&value)) benchmark::DoNotOptimize(value);
        }
        // Guards the figures: a reader that stopped early would otherwise look fast and small.
        if (records != state.range(1)) state.SkipWithError("records are missing");
        peak = std::max(peak, memory.Growth());
        retained = std::max(retained, memory.Retained());
    }
    Report(state, peak, retained);
}
BENCHMARK(ReadFile)
    ->ArgNames({"dbase", "records"})
    ->ArgsProduct({{0, 1}, {10'000, 300'000}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

/// As many records as the source has rows, each matched by its name.
void UpdateMatching(benchmark::State& state) {
    const int64_t count = state.range(1);
    SessionFixture solution;
    AddCustomers(solution, count);
    const std::filesystem::path source = solution.Folder() / "source";
    BenchExport writer(source, FTTabSep, {solution.customers.name, solution.customers.city});
    Must(writer.PerformExport(solution.Window()));
    int64_t peak = 0, retained = 0;
    for (auto _ : state) {
        const PeakMemory memory;
        BenchImport manager(
            solution.Window(), source, FTTabSep, TImportAction::kUpdateOnMatch,
            {{solution.customers.name, MappingOption::kMatch}, {solution.customers.city, MappingOption::kImport}});
        if (manager.PerformImport()) state.SkipWithError("the import failed");
        peak = std::max(peak, memory.Growth());
        retained = std::max(retained, memory.Retained());
    }
    Report(state, peak, retained);
}
// The first argument is not read by the function; it keeps the record count in second place, where
// Report looks for it. The sizes grow tenfold, so a steady rate of items means a steady cost for
// each row.
BENCHMARK(UpdateMatching)
    ->ArgNames({"dbase", "records"})
    ->ArgsProduct({{0}, {1'000, 10'000, 100'000}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

}  // namespace
}  // namespace Zelto::Test
