#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "basekit/thread/DispatchQueueGroup.h"
#include "datacore/llm/TFLLMTypes.h"
#include "datacore/records/cursor/DBRecordCursor.h"

namespace Zelto {

class TaskHandler;
class TFFileUser;

/// One batch of a bulk embedding or captioning run: consecutive records of the run's snapshot, whose source values go
/// to the model in one call and whose results are written into the target in one transaction of the worker's own. It
/// reports through the run's shared state, which the driver owns and keeps until no worker is active: the error code
/// (the last failing worker's wins), the error text, the HTTP status of the last call, the tokens and the counters.
/// The texts and plain counters are changed under `RunMutex`.
class ScriptStepBulkDispatchQueueWorker : public DispatchQueueObject {
public:
    /// Counts itself among the active workers.
    ScriptStepBulkDispatchQueueWorker(const TFFileUser* file, const DBFieldSpec& target, const DBFieldSpec& source,
                                      const DBRecordCursor& cursor, std::atomic<int32_t>& errorCode,
                                      unistring& errorText, const unistring& model, const unistring& key,
                                      const unistring& endpoint, TFLLM::LLMType type, bool verify, int64_t offset,
                                      std::atomic<int32_t>& activeWorkers, int32_t batchSize, int32_t maxCalls,
                                      int32_t maxWait, std::atomic<uint64_t>& tokens, int32_t tokenLimit, bool truncate,
                                      int32_t& recordsEmbedded, int32_t& recordsSkipped, int32_t& httpStatus,
                                      bool lastBatch, const unistring& options, bool captionMode);
    ~ScriptStepBulkDispatchQueueWorker() override = default;

    void dispatchCallBack() override;
    void DoPerformBatchUpdate();

    void SetOverwrite(bool overwrite) { mOverwrite = overwrite; }
    /// The handler of the run's stop, which the batch's thread answers to while it runs: once the driver cancels it,
    /// the model call in hand ends, and so does a pause before the next, and the batch fails with 1 (user canceled).
    /// The driver keeps it until no worker of the run is active.
    void SetStop(TaskHandler* stop) { mStop = stop; }

    /// Guards the error texts, HTTP statuses and counters of every bulk run.
    static std::mutex& RunMutex();
    /// The pause before the next call, after one that failed with `suggested` as the provider's wait.
    static int64_t NextPause(int64_t previous, int64_t suggested, int64_t maxWait);

private:
    /// The batch, all but the counting out.
    void PerformBatch();
    void Fail(int32_t code);
    void Fail(int32_t code, const unistring& text);
    void CountOut() { mActiveWorkers.fetch_sub(1); }
    void AddSkipped();

    const TFFileUser* mFile;
    const DBFieldSpec& mTarget;
    const DBFieldSpec& mSource;
    DBRecordCursor mCursor;
    std::atomic<int32_t>& mErrorCode;
    unistring& mErrorText;
    unistring mModel;
    unistring mKey;
    unistring mEndpoint;
    bool mVerify;
    TFLLM::LLMType mType;
    int64_t mOffset;
    std::atomic<int32_t>& mActiveWorkers;
    int32_t mBatchSize;
    int32_t mMaxCalls;
    int32_t mMaxWait;
    std::atomic<uint64_t>& mTokens;
    int32_t mTokenLimit;
    bool mTruncate;
    bool mOverwrite = false;
    TaskHandler* mStop = nullptr;
    int32_t& mRecordsEmbedded;
    int32_t& mRecordsSkipped;
    int32_t& mHttpStatus;
    bool mLastBatch;
    unistring mOptions;
    bool mCaptionMode;
};

}  // namespace Zelto
