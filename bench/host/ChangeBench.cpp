// A paste of thousands of scripts into a new file, and the apply of a patch that replaces every one of them in a file
// that has them, through the commands' own path (a copy of the file that takes its place): each should cost the same
// for each script at 1,500, 3,000 and 6,000 scripts, so that k, the growth of the CPU time from one size to the twice
// as large one (t grows as size^k), stays near 1. And a stop halfway through either: once the stop is asked, the
// command should end within a fraction of what its work took, since the copy that it changed is dropped whole.

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "basekit/thread/TaskHandler.h"
#include "basekit/thread/Thread.h"
#include "engine/session/TFFileUser.h"
#include "host/HostEnvironment.h"
#include "host/HostSession.h"
#include "host/commands/TemplateCommands.h"
#include "host/commands/TransferCommands.h"
#include "support/basekit/Sandbox.h"

namespace Zelto::Test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int64_t kStepsPerScript = 4;

/// A classic snippet of `count` scripts whose steps set variables, test them and comment on them.
std::string Scripts(int64_t count) {
    std::string snippet = R"(<tfxmlsnippet type="TFObjectList">)";
    for (int64_t script = 0; script < count; ++script) {
        const std::string number = std::to_string(script);
        snippet += R"(<Script includeInMenu="True" runFullAccess="False" id=")" + number + R"(" name="Script )" +
                   number + R"(">)";
        for (int64_t step = 0; step < kStepsPerScript; ++step) {
            const std::string variable = "$a" + std::to_string(step);
            switch (step % 4) {
                case 0:
                    snippet += R"(<Step enable="True" id="141" name="Set Variable"><Value><Calculation><![CDATA[)" +
                               variable + " + " + number + R"( & "x"]]></Calculation></Value><Name>)" + variable +
                               "</Name></Step>";
                    break;
                case 1:
                    snippet += R"(<Step enable="True" id="68" name="If"><Calculation><![CDATA[)" + variable + " > " +
                               number + "]]></Calculation></Step>";
                    break;
                case 2:
                    snippet += R"x(<Step enable="True" id="89" name="# (comment)"><Text>Note )x" +
                               std::to_string(step) + " of script " + number + "</Text></Step>";
                    break;
                default: snippet += R"(<Step enable="True" id="70" name="End If"></Step>)";
            }
        }
        snippet += "</Script>";
    }
    return snippet + "</tfxmlsnippet>";
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

UniversalPath PathOf(const fs::path& path) { return UniversalPath::FromPosixPath(path.string()); }

void Must(const Error& error, const char* what) {
    if (error) throw std::runtime_error(std::string(what) + ": " + std::to_string(error.GetNumber()));
}

/// For each size: an empty file, a file with the scripts, the snippet that pastes them and a patch that rewrites the
/// comment of every one of them.
struct Inputs {
    explicit Inputs(int64_t count) {
        HostSession session;
        Must(session.Create(PathOf(folder / "empty.tfp12")), "create");
        fs::copy_file(folder / "empty.tfp12", folder / "scripts.tfp12");
        snippet = unistring::FromUTF8(Scripts(count));
        Must(PasteDocument(session, PathOf(folder / "scripts.tfp12"), snippet, u"scripts"), "paste");
        {
            std::shared_ptr<TFFileUser> file;
            Must(session.Open(PathOf(folder / "scripts.tfp12"), file), "open");
            Must(SaveFileAsXML(session, *file, PathOf(folder / "old.xml"), {}), "save");
            Must(session.CloseFileUser(file), "close");
        }
        std::string saved = ReadFile(folder / "old.xml");
        ReplaceAll(saved, " of script ", " of the script ");
        WriteFile(folder / "new.xml", saved);
        Must(MakePatch(session, PathOf(folder / "old.xml"), PathOf(folder / "new.xml"), PathOf(folder / "patch.xml")),
             "patch");
        patch = unistring::FromUTF8(ReadFile(folder / "patch.xml"));
    }

    TempFolder folder;
    unistring snippet;
    unistring patch;
};

const Inputs& InputsOf(int64_t count) {
    static std::map<int64_t, std::unique_ptr<Inputs>> made;
    std::unique_ptr<Inputs>& inputs = made[count];
    if (!inputs) inputs = std::make_unique<Inputs>(count);
    return *inputs;
}

enum class Command { kPaste, kApply };

/// Runs the command once on a fresh copy of its file.
Error RunOnce(HostSession& session, const Inputs& inputs, Command command) {
    const fs::path target = inputs.folder / "target.tfp12";
    fs::copy_file(inputs.folder / (command == Command::kPaste ? "empty.tfp12" : "scripts.tfp12"), target,
                  fs::copy_options::overwrite_existing);
    if (command == Command::kPaste) return PasteDocument(session, PathOf(target), inputs.snippet, u"scripts");
    return ApplyDocument(session, PathOf(target), inputs.patch, u"patch", PathOf(inputs.folder / "patch.xml"));
}

double ProcessSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

/// The CPU time of each command at each size, for the growth from one size to the next.
std::map<std::pair<Command, int64_t>, double>& Costs() {
    static std::map<std::pair<Command, int64_t>, double> costs;
    return costs;
}

void Change(benchmark::State& state, Command command) {
    const HostEnvironment environment;
    const int64_t count = state.range(0);
    const Inputs& inputs = InputsOf(count);
    double seconds = 0;
    for (auto _ : state) {
        HostSession session;
        const double start = ProcessSeconds();
        if (const Error error = RunOnce(session, inputs, command)) {
            state.SkipWithError(("the command failed with " + std::to_string(error.GetNumber())).c_str());
            return;
        }
        seconds += ProcessSeconds() - start;
    }
    const double cost = seconds / static_cast<double>(state.iterations());
    Costs()[{command, count}] = cost;
    state.counters["cpu_s"] = cost;
    state.counters["cpu_us_per_script"] = cost * 1e6 / static_cast<double>(count);
    if (const auto half = Costs().find({command, count / 2}); half != Costs().end() && half->second > 0) {
        state.counters["k"] = std::log2(cost / half->second);
    }
}

/// Stops the command halfway through the time that a whole run of it takes, as Ctrl-C does: through the session and
/// the thread's task handler.
void StopInTheMiddle(benchmark::State& state, Command command) {
    // As the program does, so that the trees of a document that a stop drops are freed as they go.
    mallopt(M_MXFAST, 0);
    const HostEnvironment environment;
    const Inputs& inputs = InputsOf(state.range(0));
    Clock::duration whole{};
    {
        HostSession session;
        const Clock::time_point started = Clock::now();
        if (RunOnce(session, inputs, command)) return state.SkipWithError("the command failed");
        whole = Clock::now() - started;
    }
    double workSeconds = 0;
    double stopSeconds = 0;
    for (auto _ : state) {
        TaskHandler tasks;
        const ScopedTaskHandler scope(&tasks);
        HostSession session;
        const Clock::time_point started = Clock::now();
        std::atomic<Clock::time_point> stoppedAt{};
        std::thread stopper([&] {
            std::this_thread::sleep_for(whole / 2);
            stoppedAt = Clock::now();
            session.RequestAbort();
            tasks.SetCancelled(true);
        });
        const Error error = RunOnce(session, inputs, command);
        const Clock::time_point end = Clock::now();
        stopper.join();
        if (error != Error::kUserCanceled) return state.SkipWithError("the command was not stopped");
        workSeconds += std::chrono::duration<double>(stoppedAt.load() - started).count();
        stopSeconds += std::chrono::duration<double>(end - stoppedAt.load()).count();
    }
    state.counters["whole_s"] = std::chrono::duration<double>(whole).count();
    state.counters["work_s"] = workSeconds / static_cast<double>(state.iterations());
    state.counters["stop_s"] = stopSeconds / static_cast<double>(state.iterations());
}

void Paste(benchmark::State& state) { Change(state, Command::kPaste); }
void Apply(benchmark::State& state) { Change(state, Command::kApply); }
void StopPaste(benchmark::State& state) { StopInTheMiddle(state, Command::kPaste); }
void StopApply(benchmark::State& state) { StopInTheMiddle(state, Command::kApply); }

void Sizes(benchmark::internal::Benchmark* benchmark) {
    benchmark->Arg(1500)->Arg(3000)->Arg(6000)->Iterations(2)->Unit(benchmark::kSecond)->UseRealTime();
}

BENCHMARK(Paste)->Apply(Sizes);
BENCHMARK(Apply)->Apply(Sizes);
BENCHMARK(StopPaste)->Arg(6000)->Iterations(3)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(StopApply)->Arg(6000)->Iterations(3)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
}  // namespace Zelto::Test
