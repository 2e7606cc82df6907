// Insert Embedding in Found Set against the local stand-in provider, which answers at once: what the batches, the
// workers and the writes cost besides the provider's own time.

#include <benchmark/benchmark.h>

#include "engine/script/StepSlots.h"
#include "support/datacore/LLMPeer.h"
#include "support/datacore/RecordBuilder.h"
#include "support/datacore/SchemaBuilder.h"
#include "support/engine/ScriptRunner.h"

namespace Zelto {
namespace {

// The first argument is the number of records, the second the number of workers, so the two
// registered runs differ only in their workers.
void BulkEmbedding(benchmark::State& state) {
    const int64_t records = state.range(0);
    const int64_t workers = state.range(1);
    Test::LLMPeer peer;
    Test::ScriptRunner runner;
    TFFileUser& file = runner.File();
    // The script step finds the endpoint by the name "AI", so both places must use the same one.
    file.InsertLLMEndpoint(u"AI", LLMEndpointInfo(TFLLM::LLMType::kOpenAI, peer.Endpoint(TFLLM::LLMType::kOpenAI),
                                                  unistring(Test::LLMPeer::kKey), true));
    const DBFieldSpec source = Test::AddField(file, runner.customers.occurrence, u"Source");
    const DBFieldSpec target = Test::AddField(file, runner.customers.occurrence, u"Embedding");
    // Each record has its own text, from "text 0" to "text 999" for a thousand.
    for (int64_t i = 0; i < records; ++i) Test::AddRecord(file, {{source, "text " + std::to_string(i)}});
    // A calculation, not plain JSON: the escaped quotes make a text literal that evaluates to
    // {"MaxWorker": 4} for four workers.
    const unistring options = u"\"{\\\"MaxWorker\\\": " + unistring::NumToString(workers) + u"}\"";
    Test::ScriptWriter script = runner.Script();
    // Overwriting is needed because each round runs over the same records, whose target fields are
    // already filled after the first.
    script.Add(StepId::kLLMBulkEmbedding)
        .Calc(u"\"AI\"", StepSlot::LLM::kAccount)
        .Calc(u"\"embed-1\"", StepSlot::LLM::kModel)
        .Field(target)
        .Flag(StepFlag::LLMFoundSet::kOverwrite | StepFlag::LLMFoundSet::kParameters)
        .Calc(options, StepSlot::LLMFoundSet::kParameters)
        .With([&](ScriptStep& step, ScriptStepList& list) {
            // The step names two fields: Field sets the target, and the source goes into a slot of
            // its own.
            step.SetFieldSpec(list, source, StepSlot::LLMFoundSet::kSourceField);
        })
        .NoteError();
    const HBAbstractKey key = script.Commit();
    runner.Window();
    for (auto _ : state) {
        if (runner.Run(key) != "0") state.SkipWithError("the run failed");
    }
    state.SetItemsProcessed(state.iterations() * records);
}
// Real time counts the waiting for the provider and for the workers, which the main thread's
// processor time would miss.
BENCHMARK(BulkEmbedding)->Args({1000, 1})->Args({1000, 4})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace Zelto
