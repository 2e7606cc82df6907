// Configure RAG Account and Perform RAG Action.

#include "basekit/core/ErrorString.h"
#include "basekit/io/File.h"
#include "basekit/process/ApplicationInfo.h"
#include "datacore/calc/DBData.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/llm/TFLLMHelper.h"
#include "datacore/llm/TFLLMKit.h"
#include "datacore/schema/DBField.h"
#include "engine/dataentry/ActiveObjectBase.h"
#include "engine/runtime/ScriptRuntimeBase.h"
#include "engine/runtime/ai/LLMResultCallback.h"
#include "engine/runtime/ai/ModelStepHelpers.h"
#include "engine/script/StepChoices.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "engine/session/TFFileUser.h"
#include "engine/session/TFWindowModel.h"

namespace Zelto {
namespace {

using TFLLM::LLMType;
using TFLLM::TFLLMKit;

/// Where the answer of a retrieval service to an addition goes.
struct ResponseTarget {
    // Stays false when a response target was asked for but does not solve, names no field or does
    // not exist; the addition then runs without collecting an answer.
    bool on = false;
    DBFieldSpec field{KUnknown, KUnknown, 1};
    // Empty for a field, which is how DoRAGSpace chooses between setting a variable and setting a
    // field.
    unistring variableName;
};

}  // namespace

// Files the account under its name, where DoRAGSpace finds it. The name and the endpoint must not
// be empty, while an empty key is accepted.
DBError ScriptRuntimeBase::DoCfgRAGAccount(TFWindowModel& window) {
    namespace Slot = StepSlot::LLMAccount;
    const unistring name = SolveText(Slot::kName);
    unistring endpoint = SolveText(Slot::kEndpoint);
    const unistring key = SolveText(Slot::kAPIKey);
    if (name.empty() || endpoint.empty()) return Error::kCommandInvalid;
    const TFFileUser& file = window.GetFileUser();
    TFLLM::TFLLMHelper::LLMLogMessage(file, u"Setting up RAG account.", false);
    // The slash has to come first, so that the next test sees one form only: "host/api" becomes
    // "host/api/v1/" and "host/v1" becomes "host/v1/". Without it the latter would end as
    // "host/v1v1/".
    if (!endpoint.ends_with(u'/')) endpoint += u'/';
    if (!endpoint.ends_with(u"v1/")) endpoint += u"v1/";
    file.InsertRAGInfo(name, RAGInfo(endpoint, key, mStep->Has(StepFlag::kVerifySSLCertificates)));
    return {};
}

// Adding and removing finish inside the switch; only the prompt action breaks out to the code
// after it, where it also needs an AI account. All three need the retrieval account's name and a
// space ID.
DBError ScriptRuntimeBase::DoRAGSpace(TFWindowModel& window) {
    namespace Slot = StepSlot::RAGSpace;
    namespace Flag = StepFlag::RAGSpace;
    namespace Source = StepChoice::RAGSource;
    const unistring accountName = SolveText(StepSlot::LLMAccount::kName);
    const unistring spaceId = SolveText(Slot::kSpaceID);
    if (accountName.empty() || spaceId.empty()) return Error::kCommandInvalid;
    const TFFileUser& file = window.GetFileUser();
    RAGInfo* rag = nullptr;
    if (!file.FindRAGInfo(accountName, rag)) return ErrorString(Error::kRAGAccountMissing, accountName);
    // Copied because `rag` points to an entry that the file keeps, and more texts and fields are
    // solved before these values are used.
    const unistring ragEndpoint = rag->endpoint, ragKey = rag->key;
    const bool ragVerify = rag->verify;
    const DBCatalogItemList& list = GetStepList();
    const TFFileUser* scriptFile = GetFileUser();
    // Fields are looked up in the script's file, and without one no field counts as existing.
    // Variables do not pass through this test.
    const auto exists = [&](const DBFieldSpec& field) {
        return field.GetRepetition() >= 1 && scriptFile && DBField(*scriptFile, field).Exists();
    };

    switch (mStep->GetListValueOr(list, Slot::kAction, StepChoice::RAGAction::kAdd)) {
        case StepChoice::RAGAction::kAdd: {
            const int32_t source = mStep->GetListValueOr(list, Slot::kDataSource, Source::kText);
            ResponseTarget response;
            if (mStep->Has(Flag::kResponseTarget)) {
                DBFieldSpec field(KUnknown, KUnknown, 1);
                // A response target that cannot be used is dropped and the addition goes ahead,
                // unlike the container source and the prompt's answer target, which end the step.
                if (!SolveFieldSpec(list, field, Slot::kResponseTarget, &window.GetCursor()) &&
                    field.GetFieldKey() != KUnknown) {
                    if (ScriptStep::IsVariable(field)) {
                        response = {true, field, GetActiveVariableName(Slot::kResponseVariable)};
                    } else if (exists(field)) {
                        response = {true, field, {}};
                    }
                }
            }
            const int64_t tokens =
                mStep->Has(Flag::kTokensPerTextChunk) ? SolveNumber(Slot::kTokensPerTextChunk).AsLongLong() : 0;
            unistring answer;
            // Null when no answer is to be stored; otherwise the service's answer is collected in
            // the local text and written to the target after the switch.
            unistring* answerPtr = response.on ? &answer : nullptr;
            DBError error;
            switch (source) {
                case Source::kFile:
                // Both file sources share one path and differ only in the async argument; the
                // container sources below do the same.
                case Source::kFileAsync:
                    error = DoRAGSpaceAddFile(file, accountName, ragEndpoint, ragKey, ragVerify, spaceId,
                                              source == Source::kFileAsync, mStep->Has(Flag::kDetectVertical), tokens,
                                              answerPtr);
                    break;
                case Source::kText: {
                    const unistring text = SolveText(Slot::kInputText);
                    // Each call of AddRAG gets exactly one source and null for the other two: a
                    // path, a text or, as here below, binary data. Text is added with the async
                    // and vertical arguments off.
                    error = TFLLMKit::AddRAG(file, accountName, ragEndpoint, ragKey, ragVerify, spaceId, nullptr, &text,
                                             nullptr, false, false, tokens, answerPtr);
                    break;
                }
                case Source::kContainer:
                case Source::kContainerAsync: {
                    if (!mStep->Has(StepFlag::kField)) return Error::kFieldMissing;
                    DBFieldSpec field(KUnknown, KUnknown, 1);
                    if (SolveFieldSpec(field, &window.GetCursor()) || field.GetFieldKey() == KUnknown ||
                        !exists(field)) {
                        return Error::kFieldMissing;
                    }
                    // Has to live until AddRAG returns, since its binary data is handed over by
                    // address.
                    DBData value;
                    if (DBError read = window.GetActive().GetCursor(field.GetTableKey()).GetData(value, field)) {
                        return read;
                    }
                    error = TFLLMKit::AddRAG(file, accountName, ragEndpoint, ragKey, ragVerify, spaceId, nullptr,
                                             nullptr, &value.GetBinaryData(), source == Source::kContainerAsync,
                                             mStep->Has(Flag::kDetectVertical), tokens, answerPtr);
                    break;
                }
                default: return {};
            }
            // A failed addition leaves the response target as it was, and without a target the
            // success is returned at once.
            if (error || !response.on) return error;
            DBData value;
            value.SetAsText(answer, file);
            if (!response.variableName.empty()) {
                return SetVariable(response.variableName, FixPt(response.field.GetRepetition()), value, true);
            }
            return InternalSetField(window, response.field, value, true);
        }
        case StepChoice::RAGAction::kRemove: {
            const unistring parameters = mStep->Has(Flag::kParameters) ? SolveText(Slot::kParameters) : unistring();
            return TFLLMKit::RemoveRAG(file, accountName, ragEndpoint, ragKey, ragVerify, spaceId, parameters);
        }
        case StepChoice::RAGAction::kPrompt: break;
        default: return {};
    }

    const unistring prompt = SolveText(Slot::kPrompt);
    const unistring aiAccountName = SolveText(Slot::kAIAccount);
    LLMEndpointInfo* account = nullptr;
    DBError error;
    unistring text;
    if (!file.FindLLMEndpoint(aiAccountName, account)) {
        // The step returns whatever this call leaves in `error`; `text` is not used further on
        // this path.
        TFLLMKit::ProcessRAGException(file, u"[RAG Space] error. Reason: LLM provider not found", error, text);
        return error;
    }
    // Checked before the model, template and answer target are solved, so an account of these
    // providers ends the step early.
    if (account->type == LLMType::kAnthropic || account->type == LLMType::kCohere) {
        TFLLMKit::ProcessRAGException(file, u"[RAG Space] error. Reason: LLM provider is not supported", error, text);
        return error;
    }
    const LLMType type = account->type;
    // Copied like the retrieval account's values, since the model, template, parameters and target
    // are still to be solved.
    const unistring endpoint = account->endpoint, key = account->key;
    const unistring model = SolveText(Slot::kModel);
    const bool stream = ModelStep::ModesFor(mStep->Has(Flag::kStream), false).stream;
    unistring templateName;
    if (mStep->Has(Flag::kTemplate)) {
        templateName = SolveText(Slot::kTemplate);
        // Whether a template fits depends on the provider, so the AI account has to be found
        // first.
        if (DBError error = ModelStep::CheckAnswerTemplate(file, templateName, type)) return error;
    }
    const unistring parameters = mStep->Has(Flag::kParameters) ? SolveText(Slot::kParameters) : unistring();

    // Without an answer target there is nothing to ask for.
    if (!mStep->Has(StepFlag::kField)) return Error::kFieldMissing;
    DBFieldSpec field(KUnknown, KUnknown, 1);
    if (DBError solved = SolveFieldSpec(field, &window.GetCursor())) return solved;
    // A target that solves but names no field ends the step without an error, and no request is
    // made.
    if (field.GetFieldKey() == KUnknown) return {};
    unistring variableName;
    if (ScriptStep::IsVariable(field)) {
        variableName = GetActiveVariableName(ScriptStep::kTargetVariableSlot);
        const int64_t repetition = GetActiveVariableRepetition().AsLongLong();
        // The repetition has to fit the 16 bits of the field spec. Anything outside 1 to 32767
        // becomes 1, so 40000 gives 1 and does not wrap to a negative number.
        field.SetRepetition(repetition >= 1 && repetition <= INT16_MAX ? static_cast<int16_t>(repetition) : 1);
    } else {
        if (!exists(field)) return Error::kFieldMissing;
        // A streamed answer needs its field to be entered first; if that fails, nothing is sent.
        // Without streaming the field is left alone here.
        if (stream) {
            if (DBError moved = DoGoToField(window)) return moved;
        }
    }
    DBRecordCursor cursor;
    unistring message;
    return TFLLMKit::PromptRAG(file, ragKey, ragEndpoint, ragVerify, spaceId, type, endpoint, key, model, prompt,
                               static_cast<int>(window.GetWindowID()), variableName, parameters, field, cursor,
                               templateName, stream, false, static_cast<short>(StepId::kRAGSpace), message,
                               &gSyncLLMCallback);
}

// Makes the checks that only a file source needs, then adds the file by its path. DoRAGSpace calls
// it for both file sources and stores the response itself.
DBError ScriptRuntimeBase::DoRAGSpaceAddFile(const DBFileUser& file, const unistring& accountName,
                                             const unistring& endpoint, const unistring& key, bool verify,
                                             const unistring& spaceId, bool async, bool detectVertical,
                                             int64_t tokensPerChunk, unistring* response) {
    using enum ApplicationType;
    const ApplicationType application = ApplicationInfo::GetApplicationType();
    // In the web applications a file source is refused before the path is even looked at.
    if (application == kWebPublishing || application == kWebClient) return Error::kCommandInvalid;
    if (!mStep->Has(StepFlag::kPath)) return Error::kDataMissing;
    const UniversalPath path = DoUserFileScriptStep_ExtractPath(StepId::kRAGSpace);
    // An empty path and a path without a file give the same error, while a step that has no path
    // option at all gives kDataMissing above.
    if (path.IsEmpty() || !File::Exists(path)) return Error::kFileMissing;
    return TFLLMKit::AddRAG(file, accountName, endpoint, key, verify, spaceId, &path, nullptr, nullptr, async,
                            detectVertical, tokensPerChunk, response);
}

}  // namespace Zelto
