// Perform Semantic Find.

#include <nlohmann/json.hpp>

#include <cmath>

#include "basekit/core/ErrorString.h"
#include "datacore/calc/DBData.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/llm/TFLLMHelper.h"
#include "datacore/llm/TFLLMKit.h"
#include "datacore/records/find/DBEmbeddingConverter.h"
#include "datacore/records/find/DBSemanticFind.h"
#include "datacore/records/sets/DBResultSet.h"
#include "engine/dataentry/ActiveObjectBase.h"
#include "engine/dataentry/DataEntryModel.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/triggers/TriggerEvent.h"
#include "engine/runtime/ScriptRuntimeBase.h"
#include "engine/script/StepChoices.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "engine/session/TFFileUser.h"
#include "engine/session/TFWindowModel.h"
#include "engine/session/TriggerFlags.h"

namespace Zelto {
namespace {

using TFLLM::LLMType;
using TFLLM::TFLLMKit;

/// The condition list offers "greater" first, which is also the find's own rule; the others follow in its order.
DBSemanticFind::Condition ConditionFromChoice(int32_t choice) {
    using namespace StepChoice::SearchCondition;
    // Choice n becomes the find's enumerator n - 1, so both lists must keep the same order: a
    // condition added to one needs its counterpart at the matching place in the other. A choice
    // outside the range falls back to kGreater.
    if (choice >= kLess && choice <= kLessOrEqual) return static_cast<DBSemanticFind::Condition>(choice - 1);
    return DBSemanticFind::Condition::kGreater;
}

// Rewraps two kit failures as kAIServiceError, with the error's detailed text if it carries one
// and its general wording if not. Success and other errors pass through unchanged, so the caller
// can apply this without checking first.
DBError ReplaceKitFailure(const DBFileUser& file, const DBError& error) {
    if (error != Error::kAIRequestFailed && error != Error::kAIResponseInvalid) return error;
    const unistring message = error.GetExtendedError() ? error.GetExtendedError()->GetText() : error.GetErrorString();
    return TFLLM::TFLLMHelper::TFLLMExtendError(file, message, Error::kAIServiceError);
}

}  // namespace

// Works in stages: gather the inputs, turn the query into a vector, run the find on the window's
// found set, then store the JSON result. Most failures are put in `result`, which switches off the
// later stages instead of returning, so control still reaches the clean-up of temporary files. A
// new early return between the image processing and that clean-up has to call CleanUpTempFiles
// itself.
DBError ScriptRuntimeBase::DoLLMSemanticSearch(TFWindowModel& window) {
    namespace Slot = StepSlot::LLMSemanticSearch;
    namespace Flag = StepFlag::LLMSemanticSearch;
    namespace Source = StepChoice::SearchSource;
    // The active object is left before any calculation is solved; if it cannot be left, the step
    // ends with nothing changed by the find.
    if (Error error = window.GetActive().Exit(false)) return error;
    const TFFileUser& file = window.GetFileUser();
    const TFFileUser* scriptFile = GetFileUser();
    // Image processing uses the file of the running script and falls back to the window's file
    // when there is none. The endpoint lookup and the find itself use the window's file.
    const DBFileUser& imageFile = scriptFile ? *scriptFile : file;
    const DBCatalogItemList& list = GetStepList();
    const int32_t source = mStep->GetListValueOr(list, Slot::kSource, Source::kText);

    DBError result;
    LLMEndpointInfo* account = nullptr;
    unistring model, query, parameters;
    bool isImage = false;
    std::vector<UniversalPath> tempFiles;
    DBData queryValue;
    // Only text and image queries need a model, so a step that supplies a vector is not asked for
    // an account or model name. The returns in this block up to the account lookup come before the
    // first temporary file can exist.
    if (source == Source::kText || source == Source::kImage) {
        DBData value;
        if (SolveCalculation(value, StepSlot::LLM::kAccount) || value.GetAsUnistring().empty()) {
            return Error::kCommandInvalid;
        }
        const unistring accountName = value.GetAsUnistring();
        if (!file.FindLLMEndpoint(accountName, account)) {
            file.LLMLogMessage(u"Perform Semantic Find cannot find endpointinfo by given account: " + accountName,
                               false);
            return ErrorString(Error::kAIAccountMissing, accountName);
        }
        // Returns true on failure: a calculation error, an empty value or a value whose text is
        // empty. Callers therefore read it as "could not solve".
        const auto solve = [&](int16_t slot, DBData& into) {
            return SolveCalculation(into, slot) || into.IsEmpty() || into.GetAsUnistring().empty();
        };
        DBData modelValue;
        if (solve(Slot::kModel, modelValue)) {
            result = Error::kCommandInvalid;
        } else {
            model = modelValue.GetAsUnistring();
        }
        if (!result && source == Source::kText) {
            DBData text;
            if (solve(Slot::kText, text)) {
                result = Error::kCommandInvalid;
            } else {
                query = text.GetAsUnistring();
            }
        } else if (!result) {
            DBData image;
            if (SolveCalculation(image, Slot::kImage) || image.IsEmpty()) {
                result = Error::kCommandInvalid;
            } else {
                const unistring text = image.GetAsUnistring();
                unistring imageText;
                // Cohere's variant takes no list of temporary files, while the other one can add
                // to `tempFiles`, which is why the clean-up further down matters for images.
                result = account->type == LLMType::kCohere
                             ? TFLLMKit::ProcessCohereImageEmbedding(imageFile, image.GetBinaryData(), imageText)
                             : TFLLMKit::ProcessImageTempEmbedding(imageFile, image.GetBinaryData(), text, imageText,
                                                                   tempFiles);
                // The processed image counts only if it yields text that differs, ignoring case,
                // from the plain text of the container value. Getting that same text back, or
                // nothing, is treated as an invalid command.
                if (!result && !imageText.empty() && !imageText.CaseInsensitiveEqual(text)) {
                    query = imageText;
                    isImage = true;
                } else if (!result) {
                    result = Error::kCommandInvalid;
                }
            }
        }
    } else if (source == Source::kVector) {
        result = SolveCalculation(queryValue, Slot::kVector);
    }
    if (mStep->Has(Flag::kParameters)) parameters = SolveText(Slot::kParameters);

    DBFieldSpec field(KUnknown, KUnknown, 1);
    if (!result) {
        // Solved after the account and query, so an earlier failure is the one reported and
        // kFieldMissing appears only when those inputs were good.
        result = mStep->Has(StepFlag::kField) ? SolveFieldSpec(field, &window.GetCursor()) : Error::kFieldMissing;
    }

    int64_t count = 0;
    double threshold = DBSemanticFind::kNoThreshold;
    auto condition = DBSemanticFind::Condition::kGreater;
    if (!result) {
        DBData number;
        // An error in this calculation, or in the threshold's below, is returned under its own
        // code rather than as kCommandInvalid. Both returns bypass the common clean-up and so do
        // it themselves.
        if (DBError error = SolveCalculation(number, Slot::kCount)) {
            TFLLMKit::CleanUpTempFiles(tempFiles);
            return error;
        }
        if (mStep->Has(Flag::kCount) && !number.IsEmpty())
            count = std::max<int64_t>(number.GetAsNumber().AsLongLong(), 0);
        if (mStep->Has(Flag::kThreshold)) {
            condition = ConditionFromChoice(mStep->GetListValueOr(list, Slot::kCondition, 0));
            DBData bound;
            if (DBError error = SolveCalculation(bound, Slot::kThreshold)) {
                TFLLMKit::CleanUpTempFiles(tempFiles);
                return error;
            }
            // Only a bound that was given is checked; without one every record passes.
            if (!bound.IsEmpty()) {
                threshold = bound.GetAsNumber().AsFloat();
                // The limits themselves are allowed: 1 and -1 pass, while 1.2 or -1.5 is logged
                // and refused as an invalid command.
                if (std::abs(threshold) > 1.0) {
                    file.LLMLogMessage(u"Perform Semantic Find expects cosine similarity condition in [-1,1] but " +
                                           bound.GetAsNumber().AsUnistring(window.GetLocale()),
                                       false);
                    result = Error::kCommandInvalid;
                }
            }
        }
    }

    std::vector<double> vector;
    if (!result) {
        int tokens = 0;
        unistring answer;
        // Images are embedded through a call specific to the account type, and just kOther and
        // kCohere have one here; an image with another type is an invalid command. Text goes
        // through one shared call for all account types.
        if (source == Source::kImage) {
            if (account->type == LLMType::kOther) {
                result = TFLLMKit::TFOpenSourceLLMEmbedding(file, account->type, account->endpoint, account->key,
                                                            account->verify, model, query, parameters, answer, tokens,
                                                            isImage, true, false);
            } else if (account->type == LLMType::kCohere) {
                result =
                    TFLLMKit::TFCohereLLMEmbedding(file, account->type, account->endpoint, account->key,
                                                   account->verify, model, query, parameters, answer, tokens, isImage);
            } else {
                result = Error::kCommandInvalid;
            }
        } else if (source == Source::kText) {
            std::vector<unistring> results;
            int wait = 0;
            long status = 0;
            result = TFLLMKit::PerformLLMEmbeddingSync(file, account->type, account->key, account->endpoint,
                                                       account->verify, model, {query}, results, tokens, wait, false,
                                                       true, parameters, &status, false);
            // One query was sent, so the first result is the answer. A call that succeeds but
            // returns no results must fail here, because front() on an empty vector is undefined.
            if (!result && results.empty()) result = Error::kCommandInvalid;
            if (!result) answer = results.front();
        }
        if (source == Source::kText || source == Source::kImage) {
            result = ReplaceKitFailure(file, result);
            if (!result) {
                // The model's answer takes the place of a supplied vector, so all sources share
                // the conversion and the empty check below.
                queryValue.SetAsText(answer, window.GetLocale());
                // Usage is recorded only if the model reported some. The same number fills both
                // entries: 12 tokens give prompt_tokens 12 and total_tokens 12.
                if (tokens != 0) {
                    const nlohmann::json usage = {{"model", model.ToUTF8()},
                                                  {"usage", {{"prompt_tokens", tokens}, {"total_tokens", tokens}}}};
                    const unistring usageText = unistring::FromUTF8(usage.dump(2));
                    file.SetLLMTokensUsed(usageText);
                    imageFile.LLMLogMessage(u"Semantic Search Token Usage: " + usageText, false);
                }
            }
        }
        if (!result && (DBEmbeddingConverter::GetEmbeddings(queryValue, vector) || vector.empty())) {
            result = Error::kCommandInvalid;
        }
    }
    // Not guarded by `result`, so the files go after a failed request as well. By now the query is
    // held in `vector`, and the find does not need them.
    TFLLMKit::CleanUpTempFiles(tempFiles);

    if (!result) {
        const int32_t records = mStep->GetListValueOr(list, Slot::kRecords, StepChoice::SearchRecords::kAll);
        const bool saveResult = mStep->Has(Flag::kResultTarget);
        const auto type = records == StepChoice::SearchRecords::kFoundSet ? DBSemanticFind::Type::kFoundSet
                                                                          : DBSemanticFind::Type::kAllRecords;
        DBSemanticFind find(file, window.GetLocale(), window.GetLayout().GetTableAliasKey(), field, std::move(vector),
                            count, threshold, condition, type, saveResult);
        const std::shared_ptr<DBResultSet> found = window.GetFoundSet();
        if (!found) {
            result = Error::kCommandUnavailable;
        } else {
            // SemanticFind works directly on the window's found set, so a copy is taken first to
            // put back if the find fails.
            const std::shared_ptr<DBResultSet> backup = DBResultSet::Create(found->GetFileUser(), found->GetTableKey());
            backup->Copy(found);
            result = found->SemanticFind(find);
            if (!result) {
                DBCursor& cursor = window.GetCursor();
                // A cursor that no longer stands on a row of the new set moves to the first
                // record, and the record load trigger is queued for it. A cursor still on a valid
                // row stays there and queues nothing.
                if (!cursor.IsValidRowKey() || cursor.GetRowOffset() == 0) {
                    cursor.Get(1);
                    window.QueueScriptTrigger(TriggerEvent::kOnRecordLoad, TriggerFlag::kRecordLoad);
                }
                DBData json;
                if (saveResult && find.GetResultJson(json)) {
                    DBFieldSpec resultField(KUnknown, KUnknown, 1);
                    // The target is resolved after the cursor has settled, so it is solved against
                    // the record the find leaves current. If this or the storing fails, the step
                    // returns the error but the new found set stays.
                    result = SolveFieldSpec(list, resultField, Slot::kResultTarget, &window.GetCursor());
                    if (!result) {
                        result = ScriptStep::IsVariable(resultField)
                                     ? SetRuntimesVariable(json, true)
                                     : InternalSetField(window, resultField, json, true);
                    }
                }
            } else {
                // A cancel also ends the script where aborting is allowed. The old found set comes
                // back for every error from the find, so a search without a match does not leave
                // the user with an empty set.
                if (result == Error::kUserCanceled && AllowsAbort()) AbortScript();
                found->Copy(backup);
                window.GetDataEntryModel().GotoNearestRow(false);
            }
            // Needed after success and failure alike, since the found set was rewritten in both
            // cases.
            window.OnRowSetChange(found, true, true);
            OnSemanticFindDisplayUpdate(window);
        }
    }
    // MapError turns this code back into kNoRecordsMatch, so that is what a script sees as its
    // last error once the result goes through SetLastError.
    if (result == Error::kNoRecordsMatch) return Error::kMatchingFindNoMatch;
    return result;
}

}  // namespace Zelto
