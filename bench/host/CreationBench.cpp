// A file made from a save with its records, whose seven records each fill every repetition of a field, and whose
// stored calculations of as many repetitions read that field and another one: each repetition should cost the same
// at 2,000, 4,000, 8,000 and 16,000 repetitions, so that k, the growth of the CPU time from one size to the twice as
// large one (t grows as size^k), stays near 1.

#include <benchmark/benchmark.h>

#include <time.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/session/TFFileUser.h"
#include "host/HostEnvironment.h"
#include "host/HostSession.h"
#include "host/commands/ImportCommand.h"
#include "host/commands/TemplateCommands.h"
#include "host/commands/TransferCommands.h"
#include "support/basekit/Sandbox.h"

namespace Zelto::Test {
namespace {

namespace fs = std::filesystem;

constexpr int kRecords = 7;

/// Two stored calculations of as many repetitions as the table's repeating field: one reads the same repetition of
/// it, the other the record's name, in every repetition.
constexpr std::string_view kCalculations =
    R"(<DEVodovizIravPatch version="2.3.0.0"><Structure><AddAction><FieldsForTables><FieldCatalog>)"
    R"(<BaseTableReference name="people"/><ObjectList><Field name="Calc" fieldtype="Calculated" datatype="Text">)"
    R"(<Calculation><Text>people::Value &amp; "!"</Text></Calculation></Field>)"
    R"(<Field name="Shout" fieldtype="Calculated" datatype="Text">)"
    R"(<Calculation><Text>Upper ( people::Name )</Text></Calculation></Field></ObjectList></FieldCatalog>)"
    R"(</FieldsForTables></AddAction></Structure></DEVodovizIravPatch>)";

UniversalPath PathOf(const fs::path& path) { return UniversalPath::FromPosixPath(path.string()); }

void Must(const Error& error, const char* what) {
    if (error) throw std::runtime_error(std::string(what) + ": " + std::to_string(error.GetNumber()));
}

/// The first repetitions="1" of the named field's element, after `name`, made `count`.
void Repeat(std::string& save, std::string_view name, int64_t count) {
    const size_t field = save.find(name);
    const std::string one = R"(maxRepetitions="1")";
    const size_t at = field == std::string::npos ? field : save.find(one, field);
    if (at == std::string::npos) throw std::runtime_error("no repetitions to set");
    save.replace(at, one.size(), R"(maxRepetitions=")" + std::to_string(count) + '"');
}

/// The records document with each cell of the field holding `count` repetitions.
std::string FillRepetitions(const std::string& records, std::string_view field, int64_t count) {
    std::string values;
    for (int64_t k = 1; k <= count; ++k) {
        const std::string number = std::to_string(k);
        values += R"(<repetition index=")" + number + R"("><StyledText><Data>v)" + number + "</Data></StyledText>" +
                  "</repetition>";
    }
    std::string filled;
    size_t from = 0;
    for (size_t cell = records.find("<Cell>"); cell != std::string::npos; cell = records.find("<Cell>", from)) {
        const size_t end = records.find("</Cell>", cell) + std::string_view("</Cell>").size();
        std::string whole = records.substr(cell, end - cell);
        if (whole.find(field) != std::string::npos) {
            whole = whole.substr(0, whole.find("<StyledText>"));
            const size_t one = whole.find(R"(repetition="1")");
            whole.replace(one, std::string_view(R"(repetition="1")").size(),
                          R"(repetition=")" + std::to_string(count) + '"');
            whole += values + "</Cell>";
        }
        filled += records.substr(from, cell - from) + whole;
        from = end;
    }
    return filled + records.substr(from);
}

/// For each size, a save of the table with its records, in a folder of its own.
struct Inputs {
    explicit Inputs(int64_t repetitions) {
        HostSession session;
        const fs::path file = folder / "people.tfp12";
        Must(session.Create(PathOf(file)), "create");
        std::string rows = "Name,Value\n";
        for (int row = 1; row <= kRecords; ++row) rows += "row" + std::to_string(row) + ",x\n";
        WriteFile(folder / "people.csv", rows);
        {
            std::shared_ptr<TFFileUser> opened;
            Must(session.Open(PathOf(file), opened), "open");
            ImportCommand import;
            import.source = PathOf(folder / "people.csv");
            Must(import.Run(session, *opened), "import");
            Must(session.CloseFileUser(opened), "close");
        }
        Must(ApplyDocument(session, PathOf(file), unistring::FromUTF8(kCalculations), u"calculations", {}), "apply");
        fs::create_directory(folder / "saved");
        {
            std::shared_ptr<TFFileUser> opened;
            Must(session.Open(PathOf(file), opened), "open");
            Must(SaveFileAsXML(session, *opened, PathOf(folder / "saved/people.xml"), {.records = true}), "save");
            Must(session.CloseFileUser(opened), "close");
        }
        std::string save = ReadFile(folder / "saved/people.xml");
        Repeat(save, R"(name="Value")", repetitions);
        Repeat(save, R"(name="Calc")", repetitions);
        Repeat(save, R"(name="Shout")", repetitions);
        WriteFile(folder / "saved/people.xml", save);
        const fs::path records = folder / "saved/records_en.xml";
        WriteFile(records, FillRepetitions(ReadFile(records), "people::Value", repetitions));
    }

    TempFolder folder;
};

const Inputs& InputsOf(int64_t repetitions) {
    static std::map<int64_t, std::unique_ptr<Inputs>> made;
    std::unique_ptr<Inputs>& inputs = made[repetitions];
    if (!inputs) inputs = std::make_unique<Inputs>(repetitions);
    return *inputs;
}

double ProcessSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

/// The CPU time at each size, for the growth from one size to the next.
std::map<int64_t, double>& Costs() {
    static std::map<int64_t, double> costs;
    return costs;
}

void CreateWithRepeatedCalculations(benchmark::State& state) {
    const HostEnvironment environment;
    const int64_t repetitions = state.range(0);
    const Inputs& inputs = InputsOf(repetitions);
    const fs::path made = inputs.folder / "made.tfp12";
    double seconds = 0;
    for (auto _ : state) {
        fs::remove(made);
        HostSession session;
        const double start = ProcessSeconds();
        if (const Error error =
                CreateFromDocument(session, PathOf(made), PathOf(inputs.folder / "saved/people.xml"), {})) {
            state.SkipWithError(("the creation failed with " + std::to_string(error.GetNumber())).c_str());
            return;
        }
        seconds += ProcessSeconds() - start;
    }
    const double cost = seconds / static_cast<double>(state.iterations());
    Costs()[repetitions] = cost;
    state.counters["cpu_s"] = cost;
    state.counters["cpu_us_per_repetition"] = cost * 1e6 / static_cast<double>(repetitions * kRecords);
    if (const auto half = Costs().find(repetitions / 2); half != Costs().end() && half->second > 0) {
        state.counters["k"] = std::log2(cost / half->second);
    }
}

BENCHMARK(CreateWithRepeatedCalculations)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(8000)
    ->Arg(16000)
    ->Iterations(3)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
}  // namespace Zelto::Test
