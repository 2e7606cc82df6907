// The driver of Insert Embedding in Found Set and Insert Image Caption in Found Set: it plans the batches of a
// snapshot of the found set, keeps a number of workers in flight, judges the failed batches and sums up the run.

#include <nlohmann/json.hpp>

#include <atomic>
#include <mutex>
#include <string>

#include "basekit/core/ErrorString.h"
#include "basekit/process/ApplicationInfo.h"
#include "basekit/thread/Task.h"
#include "basekit/thread/TaskHandler.h"
#include "basekit/thread/Thread.h"
#include "datacore/calc/DBData.h"
#include "datacore/llm/TFLLMHelper.h"
#include "datacore/records/cursor/DBRecordCursor.h"
#include "datacore/records/cursor/DBRequestCursor.h"
#include "datacore/records/edit/DBTransaction.h"
#include "datacore/records/sets/DBRelatedSet.h"
#include "datacore/records/sets/DBRequestSet.h"
#include "datacore/records/sets/DBResultSet.h"
#include "datacore/schema/DBField.h"
#include "engine/runtime/ScriptRuntimeBase.h"
#include "engine/runtime/ai/AIStepOptions.h"
#include "engine/runtime/ai/ScriptStepBulkDispatchQueueWorker.h"
#include "engine/runtime/ai/ScriptStepDispatchQueues.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "engine/session/TFFileUser.h"
#include "engine/session/TFWindowModel.h"

namespace Zelto {
namespace {

using TFLLM::LLMType;
using json = nlohmann::json;
namespace Flag = StepFlag::LLMFoundSet;

constexpr int kEmbeddingProgressMessage = 189;
constexpr int kCaptionProgressMessage = 192;
constexpr uint32_t kThrottleMilliseconds = 50;
constexpr uint32_t kFinalWaitMilliseconds = 200;
/// The one refusal of OpenAI's, among those of status 400 to 499, that a run may pass over.
constexpr std::u16string_view kPromptTooLong = u"Please reduce your prompt; or completion length.";

/// What steers a run, after the options text has had its say.
struct RunOptions {
    explicit RunOptions(LLMType type)
        : maxRecordsPerCall(type == LLMType::kAFM ? 8 : 20),
          tokenLimit(type == LLMType::kOpenAI ? 8185 : 0),
          truncate(type == LLMType::kOpenAI),
          retryOnError(type == LLMType::kOther) {}

    int32_t maxWorkers = 1;
    int32_t maxRecordsPerCall;
    int32_t maxCallsPerWorker = 5;
    int32_t maxWaitPerRetry = 60000;
    int32_t tokenLimit;
    bool truncate;
    bool retryOnError;
};

/// Takes the run's keys out of a JSON object of options, each value that is an integer within its range. What is left
/// goes on to the workers as compact JSON; a text that is not a JSON object goes on as it is.
void ReadRunOptions(unistring& text, LLMType type, RunOptions& options) {
    if (text.empty()) return;
    json object = json::parse(text.ToUTF8(), nullptr, false);
    if (!object.is_object()) return;
    const auto take = [&](const char* key, int64_t low, int64_t high, const auto& apply) {
        const auto member = object.find(key);
        if (member == object.end()) return;
        if (member->is_number_integer()) {
            const bool isUnsigned = member->is_number_unsigned();
            const int64_t value = isUnsigned
                                      ? static_cast<int64_t>(std::min<uint64_t>(member->get<uint64_t>(), INT64_MAX))
                                      : member->get<int64_t>();
            if (value >= low && value <= high) apply(value);
        }
        object.erase(member);
    };
    using namespace AIStepOptions;
    take(sMAX_WORKER, 1, 50, [&](int64_t v) { options.maxWorkers = static_cast<int32_t>(v); });
    take(sMAX_REC_PER_CALL, 1, 500, [&](int64_t v) { options.maxRecordsPerCall = static_cast<int32_t>(v); });
    take(sMAX_RETRY_PER_WORKER, 1, 100, [&](int64_t v) { options.maxCallsPerWorker = static_cast<int32_t>(v); });
    take(sMAX_WAIT_PER_RETRY_IN_MS, 20, 3600000, [&](int64_t v) { options.maxWaitPerRetry = static_cast<int32_t>(v); });
    take(sTRUNCATE_TOKEN_LIMIT, 0, 100000, [&](int64_t v) { options.tokenLimit = static_cast<int32_t>(v); });
    take(sTRUNCATE_ENABLED, 0, 1, [&](int64_t v) { options.truncate = v == 1 && type == LLMType::kOpenAI; });
    take(sRETRY_ON_ERROR, 0, 1, [&](int64_t v) { options.retryOnError = v == 1 || type == LLMType::kOther; });
    text = unistring::FromUTF8(object.dump());
}

/// Whether the target is reached through a relationship from the snapshot's first record.
bool IsRelatedTarget(const DBField& target, const DBFieldSpec& spec, const std::shared_ptr<DBResultSet>& snapshot) {
    if (target.GetDataType() != DBDataType::kText) return false;
    DBRecordCursor cursor(snapshot);
    cursor.Get(1);
    Error error;
    DBRelatedSet::Create(cursor, spec.GetTableKey(), nullptr, nullptr, 0, &error);
    return !error;
}

std::string UsageSummary(const unistring& model, int32_t errors, int32_t embedded, int32_t skipped, uint64_t tokens) {
    const json summary = {
        {"model", model.ToUTF8()},
        {"summary", {{"errors", errors}, {"records_embedded", embedded}, {"records_skipped", skipped}}},
        {"usage", {{"prompt_tokens", tokens}, {"total_tokens", tokens}}},
    };
    return summary.dump(2, ' ', false, json::error_handler_t::replace);
}

}  // namespace

DBError ScriptRuntimeBase::DoInsertEmbeddingInFoundSetSummaryUI(int32_t& /*embedded*/, int32_t& /*skipped*/,
                                                                int32_t& /*errors*/) {
    return Error::kCommandUnavailable;
}

DBError ScriptRuntimeBase::DoBulkProcessing(LLMType type, const unistring& model, const unistring& endpoint,
                                            const unistring& key, bool verify, const DBFieldSpec& source,
                                            const DBFieldSpec& target, bool captionMode) {
    TFWindowModel* window = GetWindow(true);
    TFFileUser* file = GetFileUser();
    if (!window || !file || !window->GetFoundSet()) return Error::kWindowMissing;
    const auto log = [file](const std::string& line) {
        TFLLM::TFLLMHelper::LLMLogMessage(*file, unistring::FromUTF8(line), false);
    };

    // The run's shared state, which every worker refers to until the final wait.
    DBError result;
    std::atomic<int32_t> errorCode = 0;
    unistring errorText;
    int32_t httpStatus = 0;
    std::atomic<int32_t> activeWorkers = 0;
    std::atomic<uint64_t> tokens = 0;
    int32_t embedded = 0;
    int32_t skipped = 0;
    int32_t errors = 0;
    const auto readShared = [&](auto& item) {
        const std::lock_guard lock(ScriptStepBulkDispatchQueueWorker::RunMutex());
        return item;
    };

    const std::shared_ptr<DBResultSet>& found = window->GetFoundSet();
    const std::shared_ptr<DBResultSet> snapshot = DBResultSet::Create(found->GetFileUser(), found->GetTableKey());
    snapshot->Copy(found);
    const DBField targetField(*file, target);
    const DBField sourceField(*file, source);
    const bool targetIsText = targetField.GetDataType() == DBDataType::kText;
    const bool overwrite = mStep->Has(Flag::kOverwrite);

    RunOptions options(type);
    unistring optionsText;
    if (mStep->Has(Flag::kParameters)) {
        DBData value;
        SolveCalculation(value, StepSlot::LLMFoundSet::kParameters, 1, false, nullptr, nullptr);
        optionsText = value.GetAsUnistring();
        ReadRunOptions(optionsText, type, options);
    }

    // Records whose text target holds a value are left out, unless they are to be overwritten. A container or related
    // target is tested record by record in the workers.
    const std::shared_ptr<DBRequestSet> requests =
        DBRequestSet::Create(snapshot->GetFileUser(), snapshot->GetTableKey());
    {
        DBRequestCursor request(requests);
        DBTransaction transaction;
        request.Create(transaction);
        if (!overwrite) {
            if (targetIsText && !IsRelatedTarget(targetField, target, snapshot)) {
                DBData empty;
                empty.SetAsText(u"=", *file);
                request.PutData(transaction, empty, target);
            }
            transaction.Commit();
            snapshot->Constrain(requests);
        }
    }
    DBRecordCursor cursor(snapshot);
    cursor.Get(1);
    const int64_t count = snapshot->GetRowCount();

    std::unique_ptr<Task> task;
    const bool isServer = ApplicationInfo::GetApplicationType() == ApplicationType::kServer;
    if (!isServer) {
        task = std::make_unique<Task>(captionMode ? kCaptionProgressMessage : kEmbeddingProgressMessage,
                                      Task::kCancellable, 0, count);
        task->Begin();
    }

    // The workers' threads answer to this handler, which is cancelled once the run hears of a stop, so that the calls
    // and pauses in hand end too. A stop is heard while the driver waits for its workers as well as between batches.
    TaskHandler stop;
    const auto stopAsked = [&] {
        if (stop.IsCancelled()) return true;
        if ((task && !task->Continue()) || (isServer && !mKeepLooping)) stop.SetCancelled(true);
        return stop.IsCancelled();
    };
    const auto waitWhileActive = [&](int32_t limit) {
        while (activeWorkers.load() >= limit) {
            if (stopAsked()) result = Error::kUserCanceled;
            Thread::Sleep(kThrottleMilliseconds);
        }
    };

    ScriptStepDispatchQueueGroup& queue = ScriptStepDispatchQueueGroup::GetInstance();
    int64_t offset = 1;
    bool singleRecords = false;
    int64_t resetOffset = 0;
    int64_t lastOffset = 0;
    int32_t lastSize = 0;
    // The judgement of a failure that is charged to the batch at `at` of `size` records: true when the run may go on.
    const auto judge = [&](int64_t at, int32_t size) {
        const int32_t failed = errorCode.load();
        result = Error(failed);
        if (!singleRecords && targetField.GetDataType() == DBDataType::kContainer) {
            log("DoBulkProcessing(): Batch ran into error {" + std::to_string(failed) +
                "}. BatchOffset: " + std::to_string(at));
        }
        const int32_t status = readShared(httpStatus);
        const unistring text = readShared(errorText);
        if (status == 0) {
            errors = static_cast<int32_t>(count);
            result = ErrorString(static_cast<Error::Code>(failed), text);
            return false;
        }
        bool passable = true;
        if (status >= 400 && status <= 499) {
            passable = type == LLMType::kOpenAI && text.CaseInsensitiveContains(kPromptTooLong);
        }
        if (!passable || !(mStep->Has(Flag::kContinueOnError) || options.retryOnError)) {
            errors += size;
            result = ErrorString(static_cast<Error::Code>(failed), text);
            return false;
        }
        errorCode.exchange(0);
        result = {};
        return true;
    };

    while (count > 0 && offset <= count) {
        int32_t size = static_cast<int32_t>(std::min<int64_t>(count - offset + 1, options.maxRecordsPerCall));
        if (singleRecords) {
            if (offset >= resetOffset) {
                log("DoBulkProcessing(): Reset chunk size to " + std::to_string(size));
                singleRecords = false;
            } else {
                size = 1;
            }
        }
        auto* worker = new ScriptStepBulkDispatchQueueWorker(
            file, target, source, cursor, errorCode, errorText, model, key, endpoint, type, verify, offset,
            activeWorkers, size, options.maxCallsPerWorker, options.maxWaitPerRetry, tokens, options.tokenLimit,
            options.truncate, embedded, skipped, httpStatus, offset + size > count, optionsText, captionMode);
        worker->SetOverwrite(overwrite);
        worker->SetStop(&stop);
        queue.DispatchTaskAsync(worker);
        lastOffset = offset;
        lastSize = size;
        waitWhileActive(options.maxWorkers);
        if (stop.IsCancelled()) break;

        int64_t next = offset + size;
        if (errorCode.load() != 0) {
            if (!judge(offset, size)) break;
            if (!options.retryOnError) {
                errors += size;
                log("DoBulkProcessing(): Batch ran into error at batch starting at " + std::to_string(offset));
                offset = next;
                continue;
            }
            if (size >= 2) {
                if (!singleRecords) {
                    singleRecords = true;
                    resetOffset = offset + size;
                    log("DoBulkProcessing(): Reduced chunk size to 1");
                }
                continue;
            }
            ++errors;
            log("DoBulkProcessing(): Found culprit row at offset " + std::to_string(offset));
        }
        offset = next;
        // The progress check
        if (offset > count) break;
        if (task && !task->Continue(offset)) {
            result = Error::kUserCanceled;
            break;
        }
        if (isServer && !mKeepLooping) {
            result = Error::kUserCanceled;
            break;
        }
    }
    if (result == Error::kUserCanceled) stop.SetCancelled(true);

    while (activeWorkers.load() > 0) {
        waitWhileActive(1);
        queue.WaitAll();
        Thread::Sleep(kFinalWaitMilliseconds);
    }
    // A batch that failed after the last check is judged too, charged to the last batch dispatched.
    if (!result && errorCode.load() != 0 && judge(lastOffset, lastSize)) errors += lastSize;

    if (targetIsText && !overwrite && readShared(embedded) == 0) {
        skipped = static_cast<int32_t>(found->GetRowCount() - count);
    }
    const std::string summary = UsageSummary(model, errors, readShared(embedded), readShared(skipped), tokens.load());
    file->SetLLMTokensUsed(unistring::FromUTF8(summary));
    log("Embedding Token Usage:\n" + summary);
    if (task) task->End();
    if (const unistring text = readShared(errorText); !text.empty()) {
        result = ErrorString(Error::kAIRequestFailed, text);
    }
    if (mStep->Has(Flag::kShowSummary)) {
        int32_t shownEmbedded = readShared(embedded);
        int32_t shownSkipped = readShared(skipped);
        DoInsertEmbeddingInFoundSetSummaryUI(shownEmbedded, shownSkipped, errors);
    }
    return result;
}

}  // namespace Zelto
