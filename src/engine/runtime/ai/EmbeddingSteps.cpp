// Insert Embedding, Insert Embedding in Found Set, Insert Image Caption, Insert Image Caption in Found Set and
// Configure Machine Learning Model.

#include "datacore/calc/DBData.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/hosting/DBAnalyticsManager.h"
#include "datacore/library/DBBinaryData.h"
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

using ModelStep::Account;
using ModelStep::FindAccount;

/// The input of an embedding or a caption: a prepared picture, or the text with line feeds for its line breaks.
struct ModelInput {
    // ChooseInput puts exactly one entry here; it is a list because the kit call takes one.
    std::vector<unistring> inputs;
    bool isImage = false;
};

// A prepared picture is used only if preparing it gave something other than the value's own text,
// ignoring case. If the result is empty or merely repeats that text, the value is treated as plain
// text.
ModelInput ChooseInput(const unistring& imageText, const unistring& text) {
    if (!imageText.empty() && !imageText.CaseInsensitiveEqual(text)) return {{imageText}, true};
    unistring lines = text;
    lines.ReplaceAllNewLines(u'\n');
    return {{lines}, false};
}

/// Removes the temporary files of a prepared picture however the step ends.
class TempFiles {
public:
    TempFiles() = default;
    // A copy would hold the same paths, and its destructor would clean up the same files a second
    // time.
    TempFiles(const TempFiles&) = delete;
    TempFiles& operator=(const TempFiles&) = delete;
    ~TempFiles() { TFLLMKit::CleanUpTempFiles(files); }

    // Filled through PrepareImage. It stays empty for Cohere, whose picture travels inside the
    // input text and needs no file.
    std::vector<UniversalPath> files;
};

void Trace(const DBFileUser& file, const unistring& text) { TFLLM::TFLLMHelper::LLMLogMessage(file, text, true); }

/// The picture of a value as the provider takes it: a data URL for Cohere, else a file.
DBError PrepareImage(const DBFileUser& file, LLMType type, const DBData& value, const unistring& text,
                     unistring& imageText, TempFiles& temp) {
    // Both branches write their result to `imageText`, but only the second receives the list of
    // temporary files. The caller's TempFiles object therefore has to outlive the model call that
    // reads them.
    const DBError error =
        type == LLMType::kCohere
            ? TFLLMKit::ProcessCohereImageEmbedding(file, value.GetBinaryData(), imageText)
            : TFLLMKit::ProcessImageTempEmbedding(file, value.GetBinaryData(), text, imageText, temp.files);
    // The failure is traced with its number and also returned. Both callers stop on it, so nothing
    // is sent for a picture that could not be prepared.
    if (error) {
        Trace(file, unistring::FromUTF8("DoLLMEmbedding(): Error while attempting to load/process image " +
                                        std::to_string(static_cast<int>(error.GetCode())) + "\n"));
    }
    return error;
}

// Turns the kit's two general failures into a service error that keeps the most detailed message
// at hand: the extended text if there is one, else the standard text. Success and other errors
// pass through unchanged, so callers can hand over any result.
DBError ReplaceKitFailure(const DBFileUser& file, const DBError& error) {
    if (error != Error::kAIRequestFailed && error != Error::kAIResponseInvalid) return error;
    const unistring message = error.GetExtendedError() ? error.GetExtendedError()->GetText() : error.GetErrorString();
    return TFLLM::TFLLMHelper::TFLLMExtendError(file, message, Error::kAIServiceError);
}

}  // namespace

// The account has to be found before the input is prepared, because its provider decides whether a
// picture becomes a data URL or a file. The target is resolved last, just before the request.
DBError ScriptRuntimeBase::DoLLMEmbedding(TFWindowModel& window) {
    namespace Slot = StepSlot::LLMEmbedding;
    const TFFileUser& file = window.GetFileUser();
    const unistring accountName = SolveText(StepSlot::LLM::kAccount);
    unistring model = SolveText(StepSlot::LLM::kModel);
    if (accountName.empty() || model.empty()) return Error::kCommandInvalid;
    Account account;
    if (DBError error = FindAccount(file, accountName, account)) return error;
    unistring parameters = mStep->Has(StepFlag::LLMEmbedding::kParameters) ? SolveText(Slot::kParameters) : unistring();

    DBData input;
    SolveCalculation(input, Slot::kInput);
    const unistring text = input.GetAsUnistring();
    Trace(file, u"DoLLMEmbedding(): about to perform embedding");
    // Declared ahead of the early returns and of the kit call, so its destructor runs after the
    // model has read the files, and also when the target turns out to be unusable.
    TempFiles temp;
    unistring imageText;
    if (DBError error = PrepareImage(file, account.type, input, text, imageText, temp)) return error;
    const ModelInput chosen = ChooseInput(imageText, text);

    ModelStep::Target target;
    if (DBError error = ResolveModelTarget(window, target, false)) return error;
    // An unresolved target ends the step without an error and without a request, since the result
    // would have nowhere to go.
    if (target.unresolved) return {};
    DBRecordCursor cursor;
    // The default cursor names no record. The result reaches the variable or field through the
    // synchronous callback. The last two flags are the reverse of those in DoInsertImageCaption.
    const DBError error = TFLLMKit::PerformLLMEmbedding(
        file, static_cast<int>(window.GetWindowID()), account.type, account.key, account.endpoint, account.verify,
        target.variableName, target.field, cursor, model, chosen.inputs, parameters,
        static_cast<short>(StepId::kLLMEmbedding), &gSyncLLMCallback, chosen.isImage, true, false);
    return ReplaceKitFailure(file, error);
}

// Works like DoLLMEmbedding and shares its input slot, but prepares the picture before it looks at
// the account. An unreadable picture is thus reported ahead of an empty model name or a missing
// account.
DBError ScriptRuntimeBase::DoInsertImageCaption(TFWindowModel& window) {
    namespace Slot = StepSlot::LLMEmbedding;
    const TFFileUser& file = window.GetFileUser();
    const unistring accountName = SolveText(StepSlot::LLM::kAccount);
    DBData input;
    SolveCalculation(input, Slot::kInput);
    const unistring text = input.GetAsUnistring();
    Trace(file, u"DoLLMEmbedding(): about to perform embedding");

    // The picture is prepared as a file for every provider, since each takes one for a caption.
    TempFiles temp;
    unistring imagePath;
    // kOpenAI stands here for "not Cohere": it selects the branch of PrepareImage that writes a
    // file. The account's real provider is used later, in the kit call.
    if (DBError error = PrepareImage(file, LLMType::kOpenAI, input, text, imagePath, temp)) return error;
    const ModelInput chosen = ChooseInput(imagePath, text);

    unistring model = SolveText(StepSlot::LLM::kModel);
    if (accountName.empty() || model.empty()) return Error::kCommandInvalid;
    Account account;
    if (DBError error = FindAccount(file, accountName, account)) return error;
    ModelStep::Target target;
    if (DBError error = ResolveModelTarget(window, target, false)) return error;
    if (target.unresolved) return {};
    DBRecordCursor cursor;
    // Left empty, because this step solves no parameters while the kit call still takes them.
    unistring parameters;
    const DBError error = TFLLMKit::PerformLLMEmbedding(
        file, static_cast<int>(window.GetWindowID()), account.type, account.key, account.endpoint, account.verify,
        target.variableName, target.field, cursor, model, chosen.inputs, parameters,
        static_cast<short>(StepId::kInsertImageCaption), &gSyncLLMCallback, chosen.isImage, false, true);
    return ReplaceKitFailure(file, error);
}

// Serves both found set steps; `captionMode` selects captions instead of embeddings. It checks
// rights, account, source and target up front, so DoBulkProcessing does not start on records with
// a setup that cannot work.
DBError ScriptRuntimeBase::DoLLMFoundSetStep(TFWindowModel& window, bool captionMode) {
    TFFileUser& file = window.GetFileUser();
    if (!captionMode) {
        if (TFFileUser* runtimeFile = GetFileUser()) runtimeFile->AnalyticsManager().RecordTag(u"GFC_LLM_IEMB");
    }
    const unistring accountName = SolveText(StepSlot::LLM::kAccount);
    const unistring model = SolveText(StepSlot::LLM::kModel);
    if (accountName.empty() || model.empty()) return Error::kCommandInvalid;
    if (!file.HasGlobalAccess()) return Error::kRecordAccessDenied;
    Account account;
    if (DBError error = FindAccount(file, accountName, account)) return error;

    const TFFileUser* scriptFile = GetFileUser();
    const DBFieldSpec source = mStep->GetFieldSpec(GetStepList(), StepSlot::LLMFoundSet::kSourceField);
    // The source field must exist in the script's own file. This test also guarantees that
    // `scriptFile` is not null where the target is checked below.
    if (!scriptFile || !DBField(*scriptFile, source).Exists()) {
        Trace(file, u"Performing LLM Bulk Embedding, fail to find data field.\n");
        return Error::kFieldMissing;
    }
    // Stays unknown if the step names no target, and is passed on to DoBulkProcessing that way.
    DBFieldSpec target(KUnknown, KUnknown, 1);
    if (mStep->Has(StepFlag::kField)) {
        if (DBError error = SolveFieldSpec(target, &window.GetCursor())) return error;
        if (target.GetFieldKey() != KUnknown) {
            if (target.GetRepetition() < 1) return Error::kFieldMissing;
            const DBField field(*scriptFile, target);
            if (!field.Exists()) return Error::kFieldMissing;
            // The field's definition counts, not the repetition chosen: a field with 3 repetitions
            // is refused even if the step names the first.
            if (field.GetMaxRepetitions() != 1) return Error::kAIRepeatingFieldUnsupported;
        }
    }
    const DBError error = DoBulkProcessing(account.type, model, account.endpoint, account.key, account.verify, source,
                                           target, captionMode);
    return ReplaceKitFailure(file, error);
}

// Uninstalling needs a model name alone, while loading also needs a container field that holds the
// model. The name is therefore checked first and the field only after the switch.
DBError ScriptRuntimeBase::DoConfigureCoreMLModel(TFWindowModel& window) {
    namespace Slot = StepSlot::CoreML;
    const int32_t operation = mStep->GetListValueOr(GetStepList(), Slot::kOperation, 0);
    DBData name;
    if (DBError error = SolveCalculation(name, Slot::kName)) return error;
    const unistring modelName = name.GetAsUnistring();
    const TFFileUser& file = window.GetFileUser();
    // A name of "?" is refused just like an empty one.
    if (modelName.empty() || modelName == u"?") return Error::kInvalidName;

    using ModelType = ICoreMLModel::ModelType;
    // The starting value is not relied on: each case either sets the type or returns, and an
    // operation outside the three ends with an error.
    ModelType type = ModelType::kVision;
    switch (operation) {
        case StepChoice::CoreML::kUninstall: return file.UnloadCoreMLModel(modelName);
        case StepChoice::CoreML::kVision: type = ModelType::kVision; break;
        case StepChoice::CoreML::kGeneral: type = ModelType::kGeneral; break;
        default: return Error::kUnknown;
    }
    if (!mStep->Has(StepFlag::kField)) return Error::kFieldMissing;
    DBFieldSpec field(KUnknown, KUnknown, 1);
    if (DBError error = SolveFieldSpec(field, &window.GetCursor())) return error;
    const DBField definition(file, field);
    // The type is checked before any data is read, because loading takes the binary data of a
    // container.
    if (!definition.Exists() || definition.GetDataType() != DBDataType::kContainer) return Error::kWrongDataType;
    // mScratch is a member and not a local, so the loaded value is passed on in the very next
    // statement, before other code can overwrite it.
    if (DBError error = window.GetActive().GetCursor(field.GetTableKey()).GetData(mScratch, field)) return error;
    return file.LoadCoreMLModel(modelName, static_cast<int32_t>(type), mScratch.GetBinaryData());
}

}  // namespace Zelto
