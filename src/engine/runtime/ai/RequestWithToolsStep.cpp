// Perform AI Request with Tools, and the sliding window of its conversation.

#include <nlohmann/json.hpp>

#include <map>

#include "basekit/core/ErrorString.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/hosting/DBAnalyticsManager.h"
#include "datacore/llm/TFLLMKit.h"
#include "datacore/schema/DBField.h"
#include "engine/runtime/ScriptRuntimeBase.h"
#include "engine/runtime/ai/LLMResultCallback.h"
#include "engine/runtime/ai/ModelStepHelpers.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "engine/session/TFFileUser.h"
#include "engine/session/TFWindowModel.h"

namespace Zelto {
namespace {

using json = nlohmann::json;
namespace Slot = StepSlot::LLMRequestWithTools;
namespace Flag = StepFlag::LLMRequestWithTools;

constexpr int kConversationIndent = 2;

/// Parses a JSON array; anything else, an empty or damaged text included, is an empty array.
json ArrayOf(const unistring& text) {
    if (text.empty()) return json::array();
    json value = json::parse(text.ToUTF8(), nullptr, false);
    return value.is_array() ? value : json::array();
}

// Only the first block decides. A message with the user's role whose content starts with a
// "tool_result" block carries a tool's output; counted as a turn, it would let a window begin
// there, cut off from the question that led to it. Content that is plain text is never a tool
// result.
bool IsToolResult(const json& message) {
    const auto content = message.find("content");
    if (content == message.end() || !content->is_array() || content->empty()) return false;
    const json& first = content->front();
    if (!first.is_object()) return false;
    const auto type = first.find("type");
    return type != first.end() && type->is_string() && *type == "tool_result";
}

/// Where the conversation's user turns start, as positions in the history.
class TurnTable {
public:
    explicit TurnTable(std::string userRole) : mUserRole(std::move(userRole)) {}

    void Visit(const json& message, size_t position) {
        // What is not counted as a turn still stays in the history and is kept or dropped with the
        // turn before it.
        if (!message.is_object()) return;
        const auto role = message.find("role");
        if (role == message.end() || !role->is_string() || *role != mUserRole || IsToolResult(message)) return;
        // Turns are numbered from 0 in the order of the calls, so messages must be visited in the
        // order of their positions.
        mStarts[mCount++] = position;
    }
    /// For a history that is taken as one turn.
    void StartAtZero() { mStarts[mCount++] = 0; }

    /// The position from which the window of `count` turns keeps the history.
    size_t WindowStart(int64_t count) const {
        // With turns starting at 0, 4 and 6, a count of 2 looks up entry 3 - 2 = 1 and keeps the
        // history from 4, while a count of 5 keeps all of it. A count of 0 finds no entry and
        // keeps all of it too.
        if (mCount < count) return 0;
        const auto found = mStarts.find(mCount - count);
        return found == mStarts.end() ? 0 : found->second;
    }

private:
    std::string mUserRole;
    std::map<int64_t, size_t> mStarts;
    int64_t mCount = 0;
};

// An empty value means one turn. Text that is no number and a number below zero are errors; 0 is
// accepted.
DBError ReadCount(const DBData& value, int64_t& count) {
    if (value.IsEmpty()) {
        count = 1;
        return {};
    }
    if (!value.GetHeldNumber() && !value.GetAsUnistring().Trimmed().ToDouble()) return Error::kNumberInvalid;
    count = value.GetAsNumber().AsLongLong();
    return count < 0 ? DBError(Error::kNumberInvalid) : DBError();
}

}  // namespace

// Solves the field or variable of the message history or of the tool calls. After success a filled
// variableName marks a variable, and that is what the caller tests to choose where to read.
DBError ScriptRuntimeBase::ResolveToolStepField(TFWindowModel& window, int16_t fieldSlot, int16_t nameSlot,
                                                ModelStep::Target& target) {
    if (DBError error = SolveFieldSpec(GetStepList(), target.field, fieldSlot, &window.GetCursor())) return error;
    if (target.field.GetFieldKey() == KUnknown) return Error::kFieldMissing;
    if (ScriptStep::IsVariable(target.field)) {
        target.variableName = GetActiveVariableName(nameSlot);
        // A variable's repetition below 1 is raised to 1, whereas the same repetition of a field
        // is an error below.
        if (target.field.GetRepetition() < 1) target.field.SetRepetition(1);
        return {};
    }
    const TFFileUser* file = GetFileUser();
    if (target.field.GetRepetition() < 1 || !file || !DBField(*file, target.field).Exists()) {
        return Error::kFieldMissing;
    }
    return {};
}

// Solves and checks what the request needs before making it, so that a bad option ends the step
// without a call to the provider. `messages` goes in as the earlier history and is afterwards
// handed to KeepSlidingWindow as the exchange.
DBError ScriptRuntimeBase::DoLLMRequestWithTools(TFWindowModel& window) {
    TFFileUser& file = window.GetFileUser();
    file.AnalyticsManager().RecordTag(u"GFC_LLM_GENRESP");
    unistring prompt = SolveText(Slot::kPrompt);
    const unistring accountName = SolveText(StepSlot::LLM::kAccount);
    const unistring model = SolveText(StepSlot::LLM::kModel);
    if (prompt.empty() || accountName.empty() || model.empty()) return Error::kCommandInvalid;
    const auto stepId = static_cast<short>(mStep->Id());

    LLMEndpointInfo* account = nullptr;
    if (!file.FindLLMEndpoint(accountName, account)) return ErrorString(Error::kAIAccountMissing, accountName);

    unistring instructions = mStep->Has(Flag::kInstructions) ? SolveText(Slot::kInstructions) : unistring();
    unistring tools = mStep->Has(Flag::kToolDefinitions) ? SolveText(Slot::kToolDefinitions) : unistring();
    double temperature = 0;
    if (mStep->Has(Flag::kTemperature)) temperature = SolveNumber(Slot::kTemperature).AsFloat();
    unistring parameters = mStep->Has(Flag::kParameters) ? SolveText(Slot::kParameters) : unistring();

    const bool streamOption = mStep->Has(Flag::kStream);
    ModelStep::Target target;
    if (DBError error = ResolveModelTarget(window, target, streamOption)) return error;
    // A reference to a field that no longer exists is marked in the target and not reported as an
    // error, so it needs this check of its own.
    if (target.unresolved) return Error::kFieldMissing;

    unistring messages;
    if (mStep->Has(Flag::kMessages)) {
        ModelStep::Target history;
        if (DBError error = ResolveToolStepField(window, Slot::kMessages, Slot::kMessagesVariable, history)) {
            return error;
        }
        DBData value;
        const DBError read = history.variableName.empty()
                                 ? window.GetData(value, history.field, false)
                                 : GetVariable(history.variableName, history.field.GetRepetition(), value);
        if (read) return read;
        messages = value.GetAsUnistring();
    }

    int64_t count = 1;
    bool includeToolCalls = false;
    const DBCatalogItemList& list = GetStepList();
    if (mStep->Has(Flag::kSlidingWindow)) {
        DBData value;
        // Read here, though it is used only after the answer, so that an invalid count fails
        // before the request is sent.
        if (DBError error = SolveCalculation(value, Slot::kSlidingWindowCount)) return error;
        if (DBError error = ReadCount(value, count)) return error;
        includeToolCalls = mStep->GetNumericData<int16_t>(list, Slot::kIncludeToolCalls) != 0;
    }

    ModelStep::Target toolCalls;
    const bool hasToolCallTarget = mStep->Has(Flag::kToolCallTarget);
    if (hasToolCallTarget) {
        if (DBError error = ResolveToolStepField(window, Slot::kToolCallTarget, Slot::kToolCallVariable, toolCalls)) {
            return error;
        }
    }

    // The flags say what the step asks for; the modes are what the application lets it have.
    const ModelStep::Modes modes = ModelStep::ModesFor(streamOption, mStep->Has(Flag::kWebViewerCallback));
    const auto action =
        mStep->Has(Flag::kAgenticMode) ? TFLLM::PromptActionType::kQuery : TFLLM::PromptActionType::kTools;
    TFLLM::LLMPerformContext context{.file = &file,
                                     .windowId = static_cast<int>(window.GetWindowID()),
                                     .stepId = stepId,
                                     .type = account->type,
                                     .model = model,
                                     .key = account->key,
                                     .endpoint = account->endpoint,
                                     .verify = account->verify,
                                     .field = target.field,
                                     .variableName = target.variableName};
    // The temperature goes as a null pointer without its flag, which tells a requested temperature
    // of 0 from none at all.
    const DBError error = TFLLM::TFLLMKit::PerformLLMRequestWithTools(
        context, prompt, instructions, messages, includeToolCalls,
        mStep->Has(Flag::kTemperature) ? &temperature : nullptr, tools, hasToolCallTarget, toolCalls.variableName,
        toolCalls.field, parameters, modes.stream, action, modes.performWebScript, &gSyncLLMCallback);
    // A failed request returns here, so the sliding window's variable keeps its earlier
    // conversation.
    if (error) return ModelStep::KitError(error);
    if (!mStep->Has(Flag::kSlidingWindow)) return {};
    return KeepSlidingWindow(file, account->type == TFLLM::LLMType::kAFM, messages, count);
}

// Appends the exchange to the conversation in the variable and cuts the front off, so that the
// last `count` user turns stay with all that followed them. With four stored messages, turns at 0
// and 2, and a new question and answer at 4 and 5, a count of 2 keeps messages 2 to 5.
DBError ScriptRuntimeBase::KeepSlidingWindow(const TFFileUser& file, bool onDevice, const unistring& exchange,
                                             int64_t count) {
    const DBCatalogItemList& list = GetStepList();
    const unistring name = mStep->GetTextData(list, Slot::kSlidingWindowVariable);
    FixPt repetition = 1;
    DBData repetitionValue;
    SolveCalculation(repetitionValue, Slot::kSlidingWindowRepetition);
    if (!repetitionValue.IsEmpty()) repetition = repetitionValue.GetAsNumber();

    // The on-device model names its user role in capitals.
    TurnTable turns(onDevice ? "ROLE_USER" : "user");
    json history;
    DBData current;
    const bool readable = !GetVariable(name, repetition, current);
    const json kept = readable ? json::parse(current.GetAsUnistring().ToUTF8(), nullptr, false) : json();
    // A variable that cannot be read, is empty or holds anything but a JSON array starts a new
    // conversation. The exchange then counts as a single turn, however many user messages it has,
    // and is kept whole.
    if (!readable || current.GetAsUnistring().empty() || kept.is_discarded() || !kept.is_array()) {
        history = ArrayOf(exchange);
        turns.StartAtZero();
    } else {
        history = kept;
        // Turn positions are not stored between steps, so the kept messages are counted afresh
        // before the new ones.
        for (size_t i = 0; i < history.size(); ++i) turns.Visit(history[i], i);
        for (const json& message : ArrayOf(exchange)) {
            // The size before push_back is the position that the message is about to get, so the
            // visit has to come first.
            turns.Visit(message, history.size());
            history.push_back(message);
        }
    }

    json window = json::array();
    for (size_t i = turns.WindowStart(count); i < history.size(); ++i) window.push_back(history[i]);
    // An empty window is written as empty text and not as "[]". Invalid UTF-8 is replaced, because
    // dump would otherwise throw on it.
    const std::string text =
        window.empty() ? std::string() : window.dump(kConversationIndent, ' ', false, json::error_handler_t::replace);
    DBData value;
    value.SetAsText(unistring::FromUTF8(text), file);
    return SetVariable(name, repetition, value, true);
}

}  // namespace Zelto
