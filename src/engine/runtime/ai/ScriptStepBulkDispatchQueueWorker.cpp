/*
 * Embeds or captions a run of consecutive records in three phases: it reads the source values into
 * a list of inputs, sends that list to the model, repeating the call after some failures, and
 * writes the answers back by position. Records can be left out while reading, so the writing phase
 * starts again at the same offset and uses the set of left-out positions to find the record each
 * result belongs to. A failing phase stores its error in the shared state and returns early, and
 * the worker is counted out after that return. `SetOverwrite` and `SetStop` have to be called
 * before the worker is queued, because the batch reads both values without a lock.
 */
#include "engine/runtime/ai/ScriptStepBulkDispatchQueueWorker.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <set>
#include <vector>

#include "basekit/process/Debug.h"
#include "basekit/text/TokenEncoding.h"
#include "basekit/thread/Task.h"
#include "basekit/thread/Thread.h"
#include "datacore/calc/DBData.h"
#include "datacore/library/DBBinaryData.h"
#include "datacore/llm/TFLLMKit.h"
#include "datacore/records/edit/DBTransaction.h"
#include "datacore/records/sets/DBRelatedSet.h"
#include "datacore/resource/DBResource.h"
#include "datacore/schema/DBField.h"
#include "engine/session/TFFileUser.h"
#include "strings/transfer.h"

namespace Zelto {
namespace {

using TFLLM::TFLLMKit;

// Milliseconds. This is only the seed for `NextPause` and is not slept itself: without a
// suggestion from the provider the first pause is 20 + 50 = 70.
constexpr int64_t kFirstWait = 20;
constexpr int64_t kWaitStep = 50;
/// A pause looks this often whether the run was stopped.
constexpr int64_t kPauseSlice = 50;

/// Sleeps for `milliseconds`, or until the thread's task is stopped; false then.
bool PauseUnlessStopped(int64_t milliseconds) {
    const Task stop;
    // Sleeping in slices bounds how late a stop is noticed. For 120 ms the sleeps are 50, 50 and
    // 20; for zero or less there is no sleep and only the stop is tested.
    for (int64_t left = milliseconds; left > 0; left -= kPauseSlice) {
        if (stop.IsAborted()) return false;
        Thread::Sleep(static_cast<uint32_t>(std::min(left, kPauseSlice)));
    }
    return !stop.IsAborted();
}

/// What an error says: the text it carries, else the message of its code.
unistring MessageOf(const DBError& error) {
    const auto* detail = error.GetExtendedError();
    return detail ? detail->GetText() : error.GetErrorString();
}

/// Removes the temporary files of prepared pictures however the batch ends.
struct TempFiles {
    TempFiles() = default;
    TempFiles(const TempFiles&) = delete;
    TempFiles& operator=(const TempFiles&) = delete;
    ~TempFiles() { Clean(); }
    void Clean() {
        // The list is emptied before the files are removed, so the destructor's call after an
        // explicit `Clean` passes on an empty list.
        std::vector<UniversalPath> copy = files;
        files.clear();
        TFLLMKit::CleanUpTempFiles(copy);
    }

    std::vector<UniversalPath> files;
};

/// Whether the target is reached through a relationship from the record, and so was not restricted by the driver.
bool IsRelatedTarget(const DBField& target, const DBFieldSpec& spec, const DBRecordCursor& cursor) {
    if (target.GetDataType() != DBDataType::kText) return false;
    Error error;
    // The set itself is not used. Creating it succeeds only if the target's table can be reached
    // from the record, so the error alone answers the question.
    DBRelatedSet::Create(cursor, spec.GetTableKey(), nullptr, nullptr, 0, &error);
    return !error;
}

}  // namespace

ScriptStepBulkDispatchQueueWorker::ScriptStepBulkDispatchQueueWorker(
    const TFFileUser* file, const DBFieldSpec& target, const DBFieldSpec& source, const DBRecordCursor& cursor,
    std::atomic<int32_t>& errorCode, unistring& errorText, const unistring& model, const unistring& key,
    const unistring& endpoint, TFLLM::LLMType type, bool verify, int64_t offset, std::atomic<int32_t>& activeWorkers,
    int32_t batchSize, int32_t maxCalls, int32_t maxWait, std::atomic<uint64_t>& tokens, int32_t tokenLimit,
    bool truncate, int32_t& recordsEmbedded, int32_t& recordsSkipped, int32_t& httpStatus, bool lastBatch,
    const unistring& options, bool captionMode)
    : mFile(file),
      mTarget(target),
      mSource(source),
      mCursor(cursor),
      mErrorCode(errorCode),
      mErrorText(errorText),
      mModel(model),
      mKey(key),
      mEndpoint(endpoint),
      mVerify(verify),
      mType(type),
      mOffset(offset),
      mActiveWorkers(activeWorkers),
      mBatchSize(batchSize),
      mMaxCalls(maxCalls),
      mMaxWait(maxWait),
      mTokens(tokens),
      mTokenLimit(tokenLimit),
      mTruncate(truncate),
      mRecordsEmbedded(recordsEmbedded),
      mRecordsSkipped(recordsSkipped),
      mHttpStatus(httpStatus),
      mLastBatch(lastBatch),
      mOptions(options),
      mCaptionMode(captionMode) {
    // Counting starts at construction, not when a thread picks the worker up, so a worker still
    // waiting in the queue is already seen as active. Each worker must therefore run
    // `DoPerformBatchUpdate` exactly once, or the count never returns to its former value.
    mActiveWorkers.fetch_add(1);
}

std::mutex& ScriptStepBulkDispatchQueueWorker::RunMutex() {
    static std::mutex mutex;
    return mutex;
}

// A positive suggestion up to `maxWait` is taken as it is; a longer one is ignored in favour of
// the computed pause. Without suggestions, a start of 20 gives 70, then 140, then 280: one step is
// added up to 50 and the value doubles beyond that. The cap at the largest 32-bit value also keeps
// the doubling far from overflowing 64 bits.
int64_t ScriptStepBulkDispatchQueueWorker::NextPause(int64_t previous, int64_t suggested, int64_t maxWait) {
    if (suggested > 0 && suggested <= maxWait) return suggested;
    constexpr int64_t kLongest = std::numeric_limits<int32_t>::max();
    return std::min(kLongest, previous <= kWaitStep ? previous + kWaitStep : previous * 2);
}

// The worker must come from `new` and must not be touched once this has run. Calling
// `DoPerformBatchUpdate` directly leaves the deletion to the caller.
void ScriptStepBulkDispatchQueueWorker::dispatchCallBack() {
    DoPerformBatchUpdate();
    delete this;
}

void ScriptStepBulkDispatchQueueWorker::Fail(int32_t code) { mErrorCode.exchange(code); }

void ScriptStepBulkDispatchQueueWorker::Fail(int32_t code, const unistring& text) {
    {
        // The text is stored before the code, so a thread that sees the error code finds a text
        // already in place. The lock is released first because the code is atomic and needs none.
        const std::lock_guard lock(RunMutex());
        mErrorText = text;
    }
    mErrorCode.exchange(code);
}

void ScriptStepBulkDispatchQueueWorker::AddSkipped() {
    const std::lock_guard lock(RunMutex());
    ++mRecordsSkipped;
}

void ScriptStepBulkDispatchQueueWorker::DoPerformBatchUpdate() {
    {
        // A thread of the queue answers to the run's stop; the script's own thread, which does the batch itself where
        // the queue has no thread, to its own handler, which hears of a stop first.
        TaskHandler* own = Thread::CurrentThread().GetTaskHandler();
        const ScopedTaskHandler stop(own ? own : mStop);
        PerformBatch();
    }
    // Only once all of the batch is let go of: the driver keeps what the worker refers to until no worker counts.
    CountOut();
}

void ScriptStepBulkDispatchQueueWorker::PerformBatch() {
    const DBField target(*mFile, mTarget);
    const DBField source(*mFile, mSource);
    const TokenEncoding* encoding = nullptr;
    // The encoding is looked up only if a limit is set and truncation is wanted. If the lookup
    // fails, texts are sent uncut; `encoding` is used only where this flag is true.
    const bool truncating = mTokenLimit != 0 && mTruncate && !TokenEncoding::GetEncoding(encoding);

    // A copy is moved through the batch, once for reading and once more from `mOffset` for
    // writing.
    DBRecordCursor cursor = mCursor;
    if (!cursor.Get(mOffset)) {
        Fail(Error::kRecordMissing);
        return;
    }
    DBTransaction transaction(true);
    // A negative size would turn into a huge `size_t` and make the reserves below fail. With 0 the
    // reading loop does not run and the batch ends without a call.
    const auto size = static_cast<size_t>(std::max(mBatchSize, 0));
    std::vector<unistring> inputs;
    std::vector<unistring> results;
    TempFiles temp;
    inputs.reserve(size);
    results.reserve(size);
    temp.files.reserve(size);
    // Positions within the batch, counted from 0, of the records that gave no input. The writing
    // loop needs them to skip the same records.
    std::set<int32_t> leftOut;
    int32_t visited = 0;
    bool holdsImages = false;

    // Tested once per batch, as it depends on the field and not on the single record.
    // `IsRelatedTarget` is asked only when overwriting is off and the target is no container.
    const bool testTarget =
        !mOverwrite && (target.GetDataType() == DBDataType::kContainer || IsRelatedTarget(target, mTarget, cursor));
    const auto leaveOut = [&](int32_t position) {
        leftOut.insert(position);
        AddSkipped();
    };

    // Reading
    DBData value;
    for (int32_t i = 0; i < mBatchSize; ++i) {
        visited = i + 1;
        if (!cursor.IsValidRowKey()) break;
        bool take = true;
        if (testTarget) {
            DBData current;
            // Only a target that was read without error and holds something protects its record.
            // If reading the target fails, the record is still processed.
            if (!cursor.GetData(current, mTarget) && !current.IsEmpty()) {
                leaveOut(i);
                take = false;
            }
        }
        if (take) {
            if (const DBError error = cursor.GetData(value, mSource)) {
                // A missing file ends the whole batch, while other read errors cost just this
                // record.
                if (error == Error::kFileMissing) {
                    Fail(Error::kFileMissing, MessageOf(error));
                    return;
                }
                leaveOut(i);
                take = false;
            }
        }
        unistring text;
        if (take) {
            text = value.GetAsUnistring();
            // Line ends are unified before the tokens are counted, so that the limit applies to
            // the text as it is sent.
            text.ReplaceAll(u'\r', u'\n');
            if (truncating && !text.empty()) {
                const std::vector<TokenEncoding::Token> tokens = encoding->Encode(text.ToUTF8());
                // With a limit of 8, a text of 10 tokens is decoded again from 8 of them, and one
                // of 8 tokens stays untouched. A negative limit becomes a huge `size_t` here and
                // so cuts nothing.
                if (tokens.size() > static_cast<size_t>(mTokenLimit)) {
                    text = unistring::FromUTF8(encoding->Decode(tokens, static_cast<size_t>(mTokenLimit)));
                }
            }
            // This also catches a text that became empty by the cut, so no empty input reaches the
            // model.
            if (text.empty()) {
                leaveOut(i);
                take = false;
            }
        }
        if (take) {
            // A record that is taken must add exactly one input or end the batch. The matching of
            // results to records rests on this.
            switch (source.GetDataType()) {
                case DBDataType::kContainer: {
                    const DBBinaryData binary = value.GetBinaryData();
                    unistring imageText;
                    // The picture's stand-in is compared with the text as it is sent, so that a value without a
                    // picture goes as its text.
                    const DBError error =
                        mType == TFLLM::LLMType::kCohere
                            ? TFLLMKit::ProcessCohereImageEmbedding(*mFile, binary, imageText)
                            : TFLLMKit::ProcessImageTempEmbedding(*mFile, binary, text, imageText, temp.files);
                    if (error) {
                        Debug::Print(Debug::kScriptErrors)
                            << "DoPerformBatchUpdate(): Error while attempting to load/process image "
                            << error.GetNumber() << "\n";
                        leftOut.insert(i);
                        {
                            const std::lock_guard lock(RunMutex());
                            // No call has been made for this batch at this point; -1 cannot be
                            // mistaken for a real HTTP status.
                            mHttpStatus = -1;
                        }
                        Fail(Error::kAIResponseInvalid, MessageOf(error));
                        return;
                    }
                    if (imageText.empty() || imageText.CaseInsensitiveEqual(text)) {
                        inputs.push_back(text);
                    } else {
                        inputs.push_back(imageText);
                        // One picture is enough to mark the whole call as holding images, even if
                        // the other inputs are plain text.
                        holdsImages = true;
                    }
                    break;
                }
                case DBDataType::kText: inputs.push_back(text); break;
                default: Fail(Error::kAIResponseInvalid, Localized(StringId::kSourceFieldNotTextOrContainer)); return;
            }
        }
        // The last batch may be short: with a batch size of 20 and 7 records left, the loop ends
        // here with `visited` at 7.
        if (!cursor.GetNext()) break;
    }
    // Every record was left out, so there is nothing to ask. This is no error, and the skipped
    // records are already counted.
    if (inputs.empty()) {
        return;
    }

    // The model call, tried again after a pause while the provider may still answer
    int tokens = 0;
    int suggested = 0;
    DBError error;
    int64_t wait = kFirstWait;
    // `calls` counts failed calls. With `mMaxCalls` at 3, status 500 each time and no suggestion,
    // three calls are made with pauses of 70 and 140 ms between them. At least one call is made
    // even if the maximum is 0.
    for (int32_t calls = 0;;) {
        long status = 0;
        error =
            TFLLMKit::PerformLLMEmbeddingSync(*mFile, mType, mKey, mEndpoint, mVerify, mModel, inputs, results, tokens,
                                              suggested, holdsImages, mLastBatch, mOptions, &status, mCaptionMode);
        {
            const std::lock_guard lock(RunMutex());
            mHttpStatus = static_cast<int32_t>(status);
        }
        if (!error) break;
        const int64_t pause = NextPause(wait, suggested, mMaxWait);
        if (error == Error::kUserCanceled || !PauseUnlessStopped(pause)) {
            error = Error::kUserCanceled;
            break;
        }
        // Status 0 means that the call reported no HTTP status. That and the 400 to 499 range end
        // the attempts; a 500 or 503 is tried again.
        if (status == 0 || (status >= 400 && status <= 499)) break;
        wait = pause;
        if (++calls >= mMaxCalls) break;
    }
    // The files have to last through all attempts, since each one sends the same inputs.
    temp.Clean();
    // A stopped run tells of its stop alone, not of the call that the stop ended.
    if (error == Error::kUserCanceled) {
        Fail(Error::kUserCanceled);
        return;
    }
    if (error) {
        Fail(error.GetNumber(), MessageOf(error));
        return;
    }

    // The answer
    cursor.Get(mOffset);
    if (results.empty()) {
        Debug::Print(Debug::kModelProgress)
            << "ScriptRuntimeBase::DoPerformBatchUpdate() embeddingResult is ZERO " << results.size() << "\n";
        transaction.Abort();
        return;
    }
    if (results.size() != inputs.size()) {
        Debug::Print(Debug::kModelProgress)
            << "ScriptRuntimeBase::DoPerformBatchUpdate() request vector size is different than result vector size. "
               "request size: "
            << inputs.size() << " result size: " << results.size() << "\n";
    }
    // An embedding arrives as text that begins with a bracket, such as "[0.1, 0.2]", so a single
    // result without one is taken for a message. Captions are free text and are exempt.
    if (!mCaptionMode && results.size() == 1 && !results.front().empty() && !results.front().starts_with(u"[")) {
        Debug::Print(Debug::kModelProgress)
            << "ScriptRuntimeBase::DoPerformBatchUpdate() potentially recieved an error: " << results.front().ToUTF8()
            << "\n";
        Fail(Error::kAIResponseInvalid);
        return;
    }
    const auto resultCount = static_cast<int32_t>(results.size());
    if (resultCount != visited) {
        Debug::Print(Debug::kModelProgress)
            << "ScriptRuntimeBase::DoPerformBatchUpdate() embeddingResult is NOT MATCHED with processed record size "
            << resultCount << " " << visited << "\n";
    }

    // Writing: result j belongs to the j-th record that was not left out
    int32_t written = 0;
    try {
        const bool intoContainer = target.Exists() && target.GetDataType() == DBDataType::kContainer;
        // `j` walks the results and `k` the record positions, and the cursor must always stand on
        // record `k`. With 5 records visited, positions 1 and 3 left out and 3 results, the
        // results go to positions 0, 2 and 4.
        for (int32_t j = 0, k = 0; j < resultCount && k < visited; ++j) {
            if (resultCount != visited && !leftOut.empty()) {
                bool moved = true;
                while (k < visited && leftOut.contains(k) && (moved = cursor.GetNext())) ++k;
                if (!moved || k >= visited) break;
            }
            // An empty result still uses up its record: `k` and the cursor move on below, so the
            // results after it stay aligned.
            if (results[j].empty()) {
                Debug::Print(Debug::kModelProgress)
                    << "ScriptRuntimeBase::DoPerformBatchUpdate() recieved an empty embedding result " << j << "\n";
            } else {
                DBData result;
                if (!result.SetAsText(results[j], *mFile)) {
                    if (intoContainer) TFLLMKit::ConvertTextEmbeddingsToBinary(result, {});
                    // A failed write counts its record as skipped and the loop goes on with the
                    // next one.
                    if (cursor.PutData(transaction, result, mTarget)) {
                        AddSkipped();
                    } else {
                        ++written;
                    }
                }
            }
            ++k;
            if (!cursor.GetNext()) break;
        }
    } catch (const std::exception&) {
        // What was written so far is kept.
    }

    // A negative count would wrap to a huge unsigned value, hence the lower bound of 0. The tokens
    // are added before the commit because the call used them whether or not the writes are stored.
    mTokens.fetch_add(static_cast<uint64_t>(std::max(tokens, 0)));
    // Writes count as embedded only once they are stored.
    if (const DBError committed = transaction.Commit(nullptr, false, false)) {
        transaction.Abort();
        Fail(committed.GetNumber(), MessageOf(committed));
    } else {
        const std::lock_guard lock(RunMutex());
        mRecordsEmbedded += written;
    }
}

}  // namespace Zelto
