// Perform Find by Natural Language: the model writes a find request or a data request, which the step performs.

#include <nlohmann/json.hpp>

#include <cstdlib>

#include "basekit/core/ErrorString.h"
#include "basekit/core/ScopedSetter.h"
#include "datacore/calc/DBData.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/hosting/DBAnalyticsManager.h"
#include "datacore/llm/LLMProtocol.h"
#include "datacore/llm/TFLLMHelper.h"
#include "datacore/llm/TFLLMKit.h"
#include "datacore/schema/DBField.h"
#include "datacore/schema/DBSortSpec.h"
#include "engine/dataentry/DataEntryModel.h"
#include "engine/layout/TFLayout.h"
#include "engine/runtime/ScriptRuntimeBase.h"
#include "engine/runtime/TargetHelper.h"
#include "engine/runtime/ai/ModelStepHelpers.h"
#include "engine/script/StepChoices.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "engine/session/TFFileUser.h"
#include "engine/session/TFWindowModel.h"
#include "engine/web/data/ExecuteDAPI.h"

namespace Zelto {
namespace {

using json = nlohmann::json;
using TFLLM::PromptActionType;
using TFLLM::RequestType;

// Null, [] and {} count as empty here. An empty string does not, so the criterion loop tests for
// "" on its own, and values such as 0 or false go on to the type check there.
bool IsEmptyValue(const json& value) { return value.is_null() || (value.is_structured() && value.empty()); }

// The key has to be exactly "omit" in lower case, and the mark is accepted as the text "true" or
// as the JSON value true, since a model may write either.
bool MarksOmit(const std::string& key, const json& value) {
    return key == "omit" &&
           ((value.is_string() && value.get<std::string>() == "true") || (value.is_boolean() && value.get<bool>()));
}

// `what` opens the sentence the user reads: "A find criterion" becomes "A find criterion is not a
// string."
DBError NotText(const char* what) {
    return ErrorString(Error::kAIServiceError, unistring::FromUTF8(std::string(what) + " is not a string."));
}

}  // namespace

// Checks the options, the account, the target and the template before it sends anything, so a
// badly set up step costs no model request. The answer then goes to one of two helpers, or
// straight into the target, depending on the action.
DBError ScriptRuntimeBase::DoLLMCreateFind(TFWindowModel& window) {
    namespace Slot = StepSlot::LLMCreateFind;
    namespace Flag = StepFlag::LLMCreateFind;
    if (TFFileUser* runtimeFile = GetFileUser()) runtimeFile->AnalyticsManager().RecordTag(u"GFC_LLM_PFIND");
    unistring prompt = SolveText(Slot::kPrompt);
    const unistring accountName = SolveText(StepSlot::LLM::kAccount);
    unistring model = SolveText(StepSlot::LLM::kModel);
    if (prompt.empty() || accountName.empty() || model.empty()) return Error::kCommandInvalid;
    unistring parameters = mStep->Has(Flag::kParameters) ? SolveText(Slot::kParameters) : unistring();
    const int32_t action = mStep->GetListValueOr(GetStepList(), Slot::kAction, StepChoice::FindAction::kFoundSet);
    // The request-as-JSON action sends kNone because its output is stored as text. The other
    // actions send kQuery, since their output is performed afterwards.
    const PromptActionType promptAction =
        action == StepChoice::FindAction::kRequestAsJSON ? PromptActionType::kNone : PromptActionType::kQuery;

    TFFileUser& file = window.GetFileUser();
    ModelStep::Account account;
    if (DBError error = ModelStep::FindAccount(file, accountName, account)) return error;
    // These names are references into `account`, not copies, so `account` has to stay in scope
    // until the kit call below has used them.
    auto& [type, endpoint, key, verify] = account;

    // An error found while checking the target is held here and not returned at once, so that a
    // template error found next is reported in its place.
    DBError error;
    if (mStep->Has(StepFlag::kField)) {
        DBFieldSpec target(KUnknown, KUnknown, 1);
        error = SolveFieldSpec(target, &window.GetCursor());
        // Variables skip the field check because they have no definition to look up. A real field
        // needs a repetition of 1 or more and must exist in the script's own file, which can
        // differ from the window's file.
        if (!error && target.GetFieldKey() != KUnknown && !ScriptStep::IsVariable(target)) {
            const TFFileUser* scriptFile = GetFileUser();
            if (target.GetRepetition() < 1 || !scriptFile || !DBField(*scriptFile, target).Exists()) {
                error = Error::kFieldMissing;
            }
        }
    }
    unistring templateName;
    if (mStep->Has(Flag::kTemplate)) {
        templateName = SolveText(Slot::kTemplate);
        LLMPromptInfo* promptTemplate = nullptr;
        if (!file.FindLLMTemplate(templateName, promptTemplate)) return Error::kPromptTemplateMissing;
        // A template serves one provider and one kind of request, so both must fit. One written
        // for another provider, or for something other than find requests, ends the step before
        // the model is called.
        if (promptTemplate->type != type || promptTemplate->requestType != RequestType::kFindRequest) {
            return Error::kPromptTemplateMismatch;
        }
    }
    if (error) return error;

    TFLLM::TFLLMHelper::LLMLogMessage(file, u"Performing LLM Create Find Request.", false);
    unistring output;
    error =
        TFLLM::TFLLMKit::PerformLLMLayoutQuery(file, type, model, key, endpoint, verify, prompt, parameters,
                                               templateName, promptAction, TFLLM::PromptRangeType::kDefault, &output);

    // What the step stores replaces the whole content of the field being edited.
    ScriptStep replacing = *mStep;
    // mStep points to a const step, so the flag is set on a copy and mStep is pointed at that copy
    // while the output is stored. `replacing` must stay declared before `running`, because mStep
    // refers to it for as long as the setter lives.
    if (!replacing.Has(StepFlag::kSelectAll)) replacing.SetFlag(StepFlag::kSelectAll, true);
    const ScopedSetter<const ScriptStep*> running(mStep, &replacing);
    // An empty output without an error ends the step successfully and leaves the found set and the
    // target as they were.
    if (error || output.empty()) return error;
    TFLLM::TFLLMHelper::LLMLogMessage(file, u"LLM Create Find output.\n" + output, false);
    switch (action) {
        case StepChoice::FindAction::kFoundSet: return PerformLayoutQueryFromLLMOuput(window, output);
        case StepChoice::FindAction::kFoundSetAsJSON: return PerformExecuteDAPIFromLLMOuput(window, output);
        case StepChoice::FindAction::kRequestAsJSON: {
            DBData value;
            value.SetAsText(output, file);
            return TargetHelper(*this, window).Set(value);
        }
        default: return {};
    }
}

// Expects an object such as {"query": [{"City": "Rome"}], "sort": [{"fieldName": "City",
// "sortOrder": "descend"}]}. Both members are optional. An answer with no usable criterion, or one
// that is JSON but no object, shows all records.
DBError ScriptRuntimeBase::PerformLayoutQueryFromLLMOuput(TFWindowModel& window, const unistring& output) {
    // Read before find mode is entered, so that a criterion that cannot be set can put the window
    // back into the mode it came from.
    const UserMode mode = window.GetUserMode();
    // The model's text is held to the limits of an answer, and quoted by its start where it is no JSON.
    namespace Protocol = TFLLM::Protocol;
    json answer;
    size_t budget = Protocol::kMaxAnswerValues;
    const Protocol::Parsed parsed = Protocol::ParseBounded(output.ToUTF8(), answer, budget);
    if (parsed == Protocol::Parsed::kNotJSON) {
        return ErrorString(Error::kAIServiceError, unistring::FromUTF8(Protocol::Quoted(output.ToUTF8())));
    }
    if (parsed != Protocol::Parsed::kValue) {
        const Error tooLarge = Protocol::TooLarge(parsed);
        return TFLLM::TFLLMHelper::TFLLMExtendError(tooLarge, tooLarge.GetExtendedError()->GetText());
    }
    DataEntryModel& model = window.GetDataEntryModel();
    const TFFileUser& file = window.GetFileUser();
    const HBAbstractKey occurrence = window.GetLayout().GetTableAliasKey();
    // Names are resolved from the table occurrence of the window's layout. `field` is overwritten
    // even when the result is false, so callers must use it only after true.
    const auto resolve = [&](const std::string& name, DBFieldSpec& field) {
        field = DBFieldSpec(file, unistring::FromUTF8(name), occurrence);
        return field.GetFieldKey() != KUnknown && DBField(file, field).Exists();
    };

    // Counts the requests that received at least one criterion. It decides whether the next
    // request needs a new row, and at the end whether a find is performed at all.
    int filled = 0;
    DBSortSpec sort;
    if (answer.is_object()) {
        if (const auto query = answer.find("query"); query != answer.end()) {
            if (!query->is_array()) return Error::kAIParametersInvalid;
            if (DBError error = window.EnterFindMode(true)) return error;
            for (const json& request : *query) {
                // The first request with criteria uses the row that find mode starts with. For
                // [{"City": "Rome"}, {"City": "Oslo"}] a row is created once, before Oslo, and
                // `filled` ends at 2. For [{}, {"City": "Rome"}] none is created, because `filled`
                // is still 0 when Rome comes.
                if (filled > 0 && !IsEmptyValue(request)) {
                    if (DBError error = model.CreateRow(false, false, false, true)) return error;
                }
                if (!request.is_object()) continue;
                bool setOne = false;
                for (const auto& [name, value] : request.items()) {
                    if (name.empty() || IsEmptyValue(value)) continue;
                    // Tested before the name is resolved, so an omit mark is not looked up as a
                    // field. It changes the current request and leaves `setOne` alone.
                    if (MarksOmit(name, value)) {
                        model.SetOmitRequest(true, true);
                        continue;
                    }
                    if (!value.is_string()) return NotText("A find criterion");
                    const std::string criterion = value.get<std::string>();
                    if (criterion.empty()) continue;
                    DBFieldSpec field;
                    if (!resolve(name, field)) {
                        // Puts the former mode back, so the user is not left in find mode with
                        // half of the requests filled in.
                        window.SetUserMode(mode, true, false);
                        return Error::kFieldMissing;
                    }
                    DBData data;
                    data.SetAsText(unistring::FromUTF8(criterion), window.GetLocale());
                    if (DBError error = InternalSetField(window, field, data, true)) {
                        window.SetUserMode(mode, true, false);
                        return error;
                    }
                    setOne = true;
                }
                if (setOne) ++filled;
            }
        }
        if (const auto order = answer.find("sort"); order != answer.end()) {
            if (!order->is_array()) return Error::kAIParametersInvalid;
            for (const json& entry : *order) {
                // An entry lacking either member is passed over, so {"fieldName": "City"} adds no
                // sort and raises no error. A member that is present but not a string does raise
                // one.
                if (!entry.is_object() || !entry.contains("fieldName") || !entry.contains("sortOrder")) continue;
                const json& name = entry["fieldName"];
                const json& direction = entry["sortOrder"];
                if (!name.is_string()) return NotText("\"fieldName\"");
                if (!direction.is_string()) return NotText("\"sortOrder\"");
                if (name.get<std::string>().empty() || direction.get<std::string>().empty()) continue;
                DBFieldSpec field;
                if (!resolve(name.get<std::string>(), field)) return Error::kFieldMissing;
                // Only the exact word "descend" sorts downward. Any other non-empty text, "ascend"
                // included, sorts upward.
                DBSortSpec::Entry sortEntry(field, direction.get<std::string>() == "descend"
                                                       ? DBSortSpec::Entry::SortOrder::kDescending
                                                       : DBSortSpec::Entry::SortOrder::kAscending);
                sortEntry.valueList = KNull;
                sortEntry.summaryField = DBFieldSpec(KUnknown, KUnknown, 1);
                sort.AddEntry(sortEntry);
            }
        }
    }

    // Error capture is on from here to the end of the method, so it covers the find, the sort and
    // the row selection but not the setting of criteria above.
    const ScopedSetter<bool> capturing(mErrorCapture, true);
    DBError error = filled > 0 ? model.FindRecords(false, false) : model.FindAllRecords();
    // Sorting comes before the row selection, so that row 1 is the first record in the sorted
    // order. An empty found set has no row to select.
    if (!error && !sort.empty()) error = model.SortRecords(false, &sort);
    if (!error && window.GetCursor().GetRowCount() > 0) error = model.SelectRow(1, false);
    return error;
}

// Runs the model's text as a data request and stores the response in the target even if it reports
// an error, so the script can read the details.
DBError ScriptRuntimeBase::PerformExecuteDAPIFromLLMOuput(TFWindowModel& window, const unistring& output) {
    TargetHelper target(*this, window);
    DBData request;
    request.SetAsText(output, window.GetLocale());
    DBData answer;
    ExecuteDAPIInternal(&window.GetFileUser(), request, answer);

    DBError reported;
    // With exceptions turned off, text that is no JSON yields a discarded value, which is not an
    // object. Such a response is stored without a reported error.
    const json parsed = json::parse(answer.GetAsUnistring().ToUTF8(), nullptr, false);
    if (parsed.is_object()) {
        const auto messages = parsed.find("messages");
        if (messages != parsed.end() && messages->is_array() && !messages->empty() && messages->front().is_object()) {
            const json& first = messages->front();
            const auto text = [&](const char* name) {
                const auto found = first.find(name);
                return found != first.end() && found->is_string() ? found->get<std::string>() : std::string();
            };
            const std::string code = text("code");
            // The code is read as text: "401" becomes error 401 with the message beside it, while
            // "0", a missing code or text without a leading number reports nothing.
            if (!code.empty() && std::atoi(code.c_str()) != 0) {
                reported = ErrorString(static_cast<Error::Code>(std::atoi(code.c_str())),
                                       unistring::FromUTF8(text("message")));
            }
        }
    }
    // A failure to store the response outranks the error reported inside it.
    if (DBError stored = target.Set(answer)) return stored;
    return reported;
}

}  // namespace Zelto
