// JSON lines training files from a found set, and Fine-Tune Model.

#include <nlohmann/json.hpp>

#include <string>
#include <utility>
#include <vector>

#include "basekit/io/Directory.h"
#include "basekit/io/File.h"
#include "basekit/thread/Task.h"
#include "datacore/calc/DBData.h"
#include "datacore/catalog/DBMemberIterator.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/llm/TFLLMHelper.h"
#include "datacore/llm/TFLLMKit.h"
#include "datacore/records/cursor/DBRecordCursor.h"
#include "datacore/records/sets/DBResultSet.h"
#include "datacore/schema/DBField.h"
#include "datacore/schema/DBFieldCatalog.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "datacore/schema/DBTableCatalog.h"
#include "engine/runtime/ScriptRuntimeBase.h"
#include "engine/runtime/ai/AIStepOptions.h"
#include "engine/runtime/ai/JSONLines.h"
#include "engine/runtime/ai/LLMResultCallback.h"
#include "engine/runtime/ai/ModelStepHelpers.h"
#include "engine/runtime/ai/ScriptStepDispatchQueues.h"
#include "engine/script/StepChoices.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "engine/session/TFFileUser.h"
#include "engine/session/TFWindowModel.h"
#include "strings/transfer.h"

namespace Zelto {
namespace {

using json = nlohmann::json;
using TFLLM::LLMType;
using TFLLM::TFLLMKit;

/// The export right: taking records out of the file.
constexpr uint32_t kExportPrivilege = 0x200;
// Placed in the temporary directory by DoFineTuneLLM, which deletes the file once the upload and
// the request are over.
constexpr const char16_t* kTrainingFileName = u"tf_fine_tune.jsonl";

// The fixed pieces of a line in field mode.
constexpr std::string_view kUserPrefix =
    R"({"messages": [{"role": "system","content": "Given the following values of an item (if applicable): provide the )"
    R"(item description."},{"role": "user","content": ")";
constexpr std::string_view kPairSeparator = ", ";
constexpr std::string_view kNameValueSeparator = "=";
// The first quote closes the user text that kUserPrefix left open, just as kLineEnd closes the
// assistant text. Whatever goes between the pieces must already be escaped, because an unescaped
// quote in a value would end the string early.
constexpr std::string_view kAssistantPrefix = R"("},{"role": "assistant","content": ")";
constexpr std::string_view kLineEnd = R"("}]})";

void Log(const DBFileUser& file, const unistring& text) { TFLLM::TFLLMHelper::LLMLogMessage(file, text, false); }

/// Writes the lines of a file one at a time, a line feed between two of them.
class LineWriter {
public:
    // Keeps a reference, so the file must be open and must outlive the writer.
    explicit LineWriter(File& file) : mFile(file) {}
    DBError Write(const std::string& line) {
        // The line feed goes in front of each line but the first, so three lines give two line
        // feeds and the file does not end in one.
        if (mLines++ > 0) {
            if (DBError error = mFile.BufferedWrite("\n")) return error;
        }
        return mFile.BufferedWrite(line);
    }

private:
    File& mFile;
    int64_t mLines = 0;
};

/// The line of a record in field mode, or empty when the record gives none. `entries` are cleaned names and values.
std::string FieldModeLine(const std::vector<std::pair<unistring, unistring>>& entries) {
    // CreateJSONLFile gives the complete field's column this same localized name, which is how the
    // answer is told apart from the ordinary values.
    const unistring& answerName = Localized(StringId::kCompleteFieldEntryName);
    std::string pairs;
    const unistring* answer = nullptr;
    for (const auto& [name, value] : entries) {
        if (name.CaseInsensitiveEqual(answerName)) {
            // Points into `entries`, which the caller keeps alive during the call. If several
            // names match, the last one counts.
            answer = &value;
        } else if (!value.empty()) {
            // Empty values are dropped with their names: Color "Red", Size "" and Shape "Round"
            // give "Color=Red, Shape=Round".
            if (!pairs.empty()) pairs += kPairSeparator;
            pairs += name.ToUTF8();
            pairs += kNameValueSeparator;
            pairs += value.ToUTF8();
        }
    }
    // A training line needs both a question and an answer. A record with no filled field besides
    // the answer, or with an empty answer, gives an empty string, which the caller skips.
    if (pairs.empty() || !answer || answer->empty()) return {};
    std::string line(kUserPrefix);
    line += pairs;
    line += kAssistantPrefix;
    line += answer->ToUTF8();
    line += kLineEnd;
    return line;
}

}  // namespace

// Escapes text for direct insertion between the quotes of a JSON string. Field mode needs this
// because it joins its lines by hand, while prompt mode leaves the escaping to the JSON library.
unistring CleanUpForJSONL(unistring text) {
    if (text.empty()) return text;
    // Backslashes must come first. Run later, this step would double the backslashes brought in by
    // the other replacements, and a quote escaped as \" would turn into \\" and close the string.
    text.ReplaceAll(u"\\", u"\\\\");
    for (const AIStepOptions::JSONEscape& escape : AIStepOptions::kJSONLinesEscapes) {
        text.ReplaceAll(std::u16string_view(&escape.character, 1), escape.replacement);
    }
    return text;
}

// Writes one JSON line per usable record of the current window's found set, which is not taken
// from the window passed in. The step's fine-tune flag selects prompt mode; without it, field mode
// builds the lines from field names and values. `task` may be null.
DBError ScriptRuntimeBase::CreateJSONLFile(TFWindowModel& /*window*/, TFFileUser& file,
                                           const HBAbstractKey& tableOccurrence, const DBFieldSpec& completeField,
                                           const UniversalPath& path, Task* task) {
    const HBAbstractKey stepTable = mStep->GetTableAliasKey(GetStepList(), 0);
    TFWindowModel* current = GetWindow(true);
    if (!current || !current->GetFoundSet()) return Error::kWindowMissing;
    // The lines carry record contents out of the file, so the export right is required before
    // anything is created on disk.
    if (IsPaused() || !file.HasAccess(kExportPrivilege)) return Error::kCommandUnavailable;
    const HBAbstractKey baseTable = file.GetTableAliasCatalog().GetBaseTableKey(tableOccurrence);
    if (baseTable.empty() || !file.GetTableCatalog().TableExists(baseTable)) return Error::kTableMissing;
    const std::shared_ptr<DBResultSet>& found = current->GetFoundSet();
    if (task) task->Reset(0, found->GetRowCount());

    File output(path);
    // Both calls return an error that tests true on failure, so the file is opened only after it
    // has been created.
    if (output.PlatformCreate() || output.Open(File::Permission::kReadWrite)) return Error::kFileNotOpen;
    LineWriter writer(output);
    DBRecordCursor cursor(found, KBegin);
    cursor.BeginIteration();
    // Each call also moves the progress on by one, so it must be called once per record to match
    // the range set from the row count. Without a task it reports no cancellation.
    const auto cancelled = [task] { return task && !task->Step(); };
    DBError result;

    if (!mStep->Has(StepFlag::SaveRecordsAsJSONL::kFineTuneFormat)) {
        // Field mode: every field but containers gives a pair, and the complete field the answer.
        struct Column {
            DBFieldSpec spec;
            unistring name;
        };
        std::vector<Column> columns;
        DBFieldCatalog& catalog = file.GetFieldCatalog(stepTable);
        for (const auto iterator = catalog.MakeFieldIterator(DBCatalog::OrderingID::kKey);
             iterator && iterator->Next();) {
            const DBField& field = iterator->Current();
            if (field.GetDataType() == DBDataType::kContainer) continue;
            // The answer column trades its field name for the localized one that FieldModeLine
            // looks for. The others keep their own names, which the model sees in the pairs.
            const bool isAnswer = field.GetKey() == completeField.GetFieldKey();
            // The 1 is the repetition, so further repetitions of a repeating field are not
            // exported.
            columns.push_back({DBFieldSpec(stepTable, field.GetKey(), 1),
                               isAnswer ? Localized(StringId::kCompleteFieldEntryName) : field.GetName()});
        }
        std::vector<std::pair<unistring, unistring>> entries;
        DBData value;
        for (bool more = cursor.Get(1); more; more = cursor.GetNext()) {
            if (cancelled()) {
                result = Error::kUserCanceled;
                break;
            }
            entries.clear();
            DBError pending;
            for (const Column& column : columns) {
                pending = cursor.GetData(value, column.spec);
                entries.emplace_back(CleanUpForJSONL(column.name), CleanUpForJSONL(value.GetAsUnistring()));
            }
            const std::string line = FieldModeLine(entries);
            // The hand-built line is checked as JSON before it is written, because one malformed
            // line would spoil the training file. A record that fails the check is left out
            // without an error, as is one that gave no line.
            if (!line.empty() && json::accept(line)) pending = writer.Write(line);
            if (pending) {
                result = pending;
                break;
            }
        }
        // Closed before the size is read, so that buffered lines have reached the disk. An error
        // from the walk is kept over one from closing.
        const DBError closed = output.Close();
        if (!result) result = closed;
        // A file that a cancelled or failed walk left behind keeps that error; only a finished one must hold a line.
        if (!result) {
            int64_t size = 0;
            // A size of 0 means that no record gave a line, for instance because the complete
            // field was empty throughout. That counts as missing data, not as a finished file.
            if (File::GetFileSize(path, size) || size < 1) result = Error::kDataMissing;
        }
        return result;
    }

    // Prompt mode: three calculations give the system, user and assistant texts of each record.
    namespace Slot = StepSlot::SaveRecordsAsJSONL;
    // The user and assistant calculations are required; the system one is optional. The output is
    // already open at this point, so it is closed before leaving.
    if (!GetStepCalculation(Slot::kUserPrompt) || !GetStepCalculation(Slot::kAssistantPrompt)) {
        output.Close();
        return Error::kDataMissing;
    }
    const bool hasSystem = GetStepCalculation(Slot::kSystemPrompt) != nullptr;
    DBError pending;
    const auto solve = [&](int16_t slot, const char16_t* failure) {
        DBData value;
        // Passing the cursor makes the calculation see the record the walk has reached, not the
        // one the window shows.
        pending = SolveCalculation(value, slot, 1, false, &cursor);
        if (pending) {
            Log(file, failure);
            return std::string();
        }
        return value.GetAsUnistring().ToUTF8();
    };
    for (bool more = cursor.Get(1); more; more = cursor.GetNext()) {
        if (cancelled()) {
            pending = Error::kUserCanceled;
            break;
        }
        const std::string system =
            hasSystem ? solve(Slot::kSystemPrompt, u"[Save Records as JSONL] Could not get system prompt") : "";
        const std::string user = solve(Slot::kUserPrompt, u"[Save Records as JSONL] Could not get user prompt");
        const std::string assistant =
            solve(Slot::kAssistantPrompt, u"[Save Records as JSONL] Could not get assistant prompt");
        if (pending) continue;
        json messages = json::array();
        // Lists made up of name and value pairs become JSON objects in this library. Without
        // system text the message is left out entirely, not sent empty.
        if (!system.empty()) messages.push_back({{"content", system}, {"role", "system"}});
        messages.push_back({{"content", user}, {"role", "user"}});
        messages.push_back({{"content", assistant}, {"role", "assistant"}});
        const json line = {{"messages", std::move(messages)}};
        // An indent of -1 keeps the object on one line, as the format demands. Invalid UTF-8 is
        // replaced, since the library's default handler would throw an exception on it.
        pending = writer.Write(line.dump(-1, ' ', false, json::error_handler_t::replace));
        if (pending) break;
    }
    // The file is closed after a break as well, and an error from the walk takes precedence over
    // one from closing.
    const DBError closed = output.Close();
    return pending ? pending : closed;
}

DBError ScriptRuntimeBase::DoSaveAsJSONL(TFWindowModel& /*window*/) { return Error::kCommandInvalid; }

// Takes an existing training file or builds one from the found set, uploads it where the provider
// calls for that, then starts the fine-tuning with the returned file id. A file built here is
// deleted at the end.
DBError ScriptRuntimeBase::DoFineTuneLLM(TFWindowModel& window, Task* task) {
    namespace Slot = StepSlot::FineTuneLLM;
    namespace Flag = StepFlag::FineTuneLLM;
    TFFileUser& file = window.GetFileUser();
    const int windowId = static_cast<int>(window.GetWindowID());
    const unistring accountName = SolveText(StepSlot::LLM::kAccount);
    unistring model = SolveText(StepSlot::LLM::kModel);
    if (accountName.empty() || model.empty()) return Error::kCommandInvalid;
    ModelStep::Account account;
    if (DBError error = ModelStep::FindAccount(file, accountName, account)) return error;
    auto& [type, endpoint, key, verify] = account;
    unistring parameters = mStep->Has(Flag::kParameters) ? SolveText(Slot::kParameters) : unistring();
    const int32_t source = mStep->GetListValueOr(GetStepList(), Slot::kDataSource, StepChoice::FineTuneSource::kTable);

    UniversalPath path;
    bool written = false;
    if (source == StepChoice::FineTuneSource::kFile) {
        if (!mStep->Has(StepFlag::kPath)) return Error::kDataMissing;
        path = DoUserFileScriptStep_ExtractPath(StepId::kFineTuneLLM);
        // The path must be usable and the file must exist now, so a wrong path fails before any
        // request is sent.
        if (path.IsEmpty() || !path.IsValid() || !File::Exists(path)) return Error::kFileMissing;
    } else {
        if (!mStep->Has(Flag::kTable) || !mStep->Has(Flag::kTrainingField)) return Error::kAITrainingFailed;
        const HBAbstractKey table = mStep->GetTableAliasKey(GetStepList(), 0);
        const DBFieldSpec complete = mStep->GetFieldSpec(GetStepList(), Slot::kTrainingField);
        path = Directory::GetTemporaryDirectory().MakeUniversalPath(kTrainingFileName);
        // The null task means that building the file shows no progress and cannot be cancelled;
        // `task` goes to the upload alone. Whatever error comes back, the script sees
        // kAITrainingFailed.
        if (CreateJSONLFile(window, file, table, complete, path, nullptr)) {
            Log(file, u"\n\n***Failed to create training file!***\nfile: " + unistring::FromUTF8(path.GetPosixPath()));
            return Error::kAITrainingFailed;
        }
        Log(file, u"\n\n***Training file created successfully!***\nfile: " + unistring::FromUTF8(path.GetPosixPath()));
        // Marks the file as made by this step. A file chosen by the user leaves this false and is
        // not deleted below.
        written = true;
    }

    // From here on, failures are collected in `result` instead of being returned. An early return
    // would skip the deletion at the end and leave the training file, with its record contents, in
    // the temporary directory.
    DBError result;
    DBFieldSpec target(KUnknown, KUnknown, 1);
    unistring variableName;
    // Stays null if the step names no target, so the callback is passed on only when there is a
    // variable or field to receive the result.
    TFLLM::LLMResultCallback callback = nullptr;
    if (mStep->Has(StepFlag::kField)) {
        result = SolveFieldSpec(target, &window.GetCursor());
        if (!result && target.GetFieldKey() != KUnknown) {
            if (ScriptStep::IsVariable(target)) {
                variableName = GetActiveVariableName(ScriptStep::kTargetVariableSlot);
            } else if (target.GetRepetition() < 1 || !DBField(file, target).Exists()) {
                result = Error::kFieldMissing;
            }
            if (!result) callback = &gSyncLLMCallback;
        }
    }
    unistring fileId;
    // Two provider types upload the file first and receive its id. For other types nothing is
    // uploaded, and the request goes out with an empty `fileId`.
    if (!result && type == LLMType::kOpenAI) {
        result = TFLLMKit::TFOpenAIUploadFineTuneFile(file, type, endpoint, key, verify, path, fileId, task);
    } else if (!result && type == LLMType::kOther) {
        result = TFLLMKit::TFOpenSourceUploadFineTuneFile(file, type, endpoint, key, verify, path, fileId, task);
    }
    if (!result) {
        unistring suffix;
        DBRecordCursor cursor;
        result = TFLLMKit::PerformLLMFineTune(file, type, model, key, endpoint, verify, parameters, fileId, suffix,
                                              windowId, variableName, target, cursor, 0, callback);
    }
    if (written) {
        File training(path);
        const unistring name = unistring::FromUTF8(path.GetPosixPath());
        // Delete returns an error that tests true on failure, hence the failure text in the first
        // branch. A failed deletion is logged but does not change the step's result.
        Log(file, training.Delete() ? u"\n\n***Failed to delete file!***\nfilename: " + name
                                    : u"\n\n***File deleted successfully!***\nfilename: " + name);
    }
    return result;
}

// Takes its arguments by value and moves them in, so the queued object owns its copies and does
// not depend on the caller's variables when it runs later. The base holds the target and
// connection data, this class the fine-tuning data.
FineTuneLLMDispatchQueueObject::FineTuneLLMDispatchQueueObject(TFFileUser* file, int windowId, unistring variableName,
                                                               DBFieldSpec field, DBRecordCursor cursor, unistring key,
                                                               unistring endpoint, bool verify, TFLLM::LLMType type,
                                                               unistring model, unistring parameters,
                                                               unistring trainingFileId, unistring suffix)
    : LLMScriptStepDispatchQueueObject(file, windowId, std::move(variableName), std::move(field), std::move(cursor),
                                       std::move(key), std::move(endpoint), verify, type),
      model(std::move(model)),
      parameters(std::move(parameters)),
      trainingFileId(std::move(trainingFileId)),
      suffix(std::move(suffix)) {}

// The object deletes itself after its one run. It must therefore be created with new, and nothing
// may touch it once this has been called.
void FineTuneLLMDispatchQueueObject::dispatchCallBack() {
    DoFineTuneLLMAsync();
    delete this;
}

void FineTuneLLMDispatchQueueObject::DoFineTuneLLMAsync() {
    // Without a file there is nothing to run against, so the job ends silently and
    // dispatchCallBack still deletes the object.
    if (!file) return;
    // Makes the same kit call as the direct step but uploads nothing, so `trainingFileId` must
    // come from an upload made before the job was queued. The callback here is the one held by the
    // object.
    TFLLMKit::PerformLLMFineTune(*file, type, model, key, endpoint, verify, parameters, trainingFileId, suffix,
                                 windowId, variableName, field, cursor, 0, callback);
}

}  // namespace Zelto
