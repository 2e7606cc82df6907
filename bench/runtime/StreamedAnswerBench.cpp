// A streamed model answer into a variable, from the local stand-in provider, which sends events as fast as they are
// taken: how long a stop takes to be heard once the answer has streamed for a while, and how much has streamed by then.
// The answer reaches its limit of 64 MB in about two seconds, so the stops come before that.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "basekit/thread/TaskHandler.h"
#include "basekit/thread/Thread.h"
#include "engine/script/StepSlots.h"
#include "support/datacore/LLMPeer.h"
#include "support/engine/ScriptRunner.h"

namespace Zelto {
namespace {

using Clock = std::chrono::steady_clock;

void StopDuringStream(benchmark::State& state) {
    const std::chrono::milliseconds streaming(state.range(0));
    Test::LLMPeer peer;
    Test::ScriptRunner runner;
    runner.File().InsertLLMEndpoint(u"AI",
                                    LLMEndpointInfo(TFLLM::LLMType::kOpenAI, peer.Endpoint(TFLLM::LLMType::kOpenAI),
                                                    unistring(Test::LLMPeer::kKey), true));
    Test::ScriptWriter script = runner.Script();
    script.Add(StepId::kLLMRequest)
        .Calc(u"\"AI\"", StepSlot::LLM::kAccount)
        .Calc(u"\"model-1\"", StepSlot::LLM::kModel)
        .Calc(u"\"[endless-stream]\"", StepSlot::LLMRequest::kPrompt)
        .Variable(u"$answer")
        .Flag(StepFlag::LLMRequest::kStream)
        .Note(u"Length($answer)");
    const HBAbstractKey key = script.Commit();
    runner.Window();
    double stopSeconds = 0;
    double streamedCharacters = 0;
    for (auto _ : state) {
        TaskHandler tasks;
        const ScopedTaskHandler scope(&tasks);
        std::atomic<Clock::time_point> stoppedAt{};
        std::thread stopper([&] {
            std::this_thread::sleep_for(streaming);
            stoppedAt = Clock::now();
            tasks.SetCancelled(true);
        });
        const std::string noted = runner.Run(key);
        const Clock::time_point ended = Clock::now();
        stopper.join();
        if (ended < stoppedAt.load()) state.SkipWithError("the answer ended before the stop");
        stopSeconds += std::chrono::duration<double>(ended - stoppedAt.load()).count();
        streamedCharacters += std::stod(noted.substr(noted.rfind(' ') + 1));
    }
    state.counters["stop_s"] = stopSeconds / static_cast<double>(state.iterations());
    state.counters["streamed_chars"] = streamedCharacters / static_cast<double>(state.iterations());
}
BENCHMARK(StopDuringStream)->Arg(250)->Arg(500)->Arg(1500)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
}  // namespace Zelto
