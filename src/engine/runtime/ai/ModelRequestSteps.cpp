// Set AI Account, Configure Prompt Template, Perform SQL Query by Natural Language and Set AI Call Logging.

#include <nlohmann/json.hpp>

#include <array>

#include "basekit/core/ErrorString.h"
#include "basekit/io/Directory.h"
#include "basekit/process/ApplicationInfo.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/hosting/DBAnalyticsManager.h"
#include "datacore/llm/TFLLMHelper.h"
#include "datacore/llm/TFLLMKit.h"
#include "datacore/schema/DBField.h"
#include "datacore/schema/DBTableAlias.h"
#include "datacore/schema/DBTableAliasCatalog.h"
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

using json = nlohmann::json;
using TFLLM::LLMType;
using TFLLM::PromptActionType;
using TFLLM::RequestType;

/// Any provider code from this one on stands for the custom provider.
constexpr uint32_t kFirstCustomProviderChoice = 5;
// Used when the step gives no file name or the name solves to an empty text.
constexpr char16_t kDefaultLogName[] = u"LLMDebug.log";
constexpr char16_t kLogExtension[] = u".log";

// One row ties together a step's list value, the word for it in the options JSON and the action
// handed to the kit, so both ways of giving options share this table.
struct ActionEntry {
    int32_t choice;
    const char* jsonText;  ///< Null for an action that the options text cannot name.
    PromptActionType action;
};

// The texts must stay in lower case, because DoLLMRequest lowercases the options before comparing;
// a row with a capital letter would never match.
constexpr ActionEntry kActions[] = {
    {StepChoice::QueryAction::kQuery, "query", PromptActionType::kQuery},
    {StepChoice::QueryAction::kDataOnly, "query for data only", PromptActionType::kQueryDataOnly},
    {StepChoice::QueryAction::kEmail, nullptr, PromptActionType::kEmail},
    {StepChoice::QueryAction::kGetSQL, "get sql", PromptActionType::kGetSQL},
    {StepChoice::QueryAction::kGetFirstSQL, "get first sql only", PromptActionType::kFirstSQL},
    {StepChoice::QueryAction::kGetDDL, "get ddl", PromptActionType::kGetDDL},
    {StepChoice::QueryAction::kNone, nullptr, PromptActionType::kNone},
};

// A choice that no row lists falls back to a plain query instead of failing, unlike an unknown
// text in ActionFromText.
PromptActionType ActionFromChoice(int32_t choice) {
    for (const ActionEntry& entry : kActions) {
        if (entry.choice == choice) return entry.action;
    }
    return PromptActionType::kQuery;
}

// Needs an exact match and writes `action` only when it finds one, so the caller's default
// survives a false return.
bool ActionFromText(const std::string& text, PromptActionType& action) {
    for (const ActionEntry& entry : kActions) {
        if (entry.jsonText && text == entry.jsonText) {
            action = entry.action;
            return true;
        }
    }
    return false;
}

/// The keys of the occurrences that have these names, in order; names of none are passed over.
std::vector<HBAbstractKey> OccurrencesNamed(const DBFileUser& file, const std::vector<unistring>& names) {
    std::vector<HBAbstractKey> keys;
    for (const unistring& name : names) {
        HBAbstractKey key;
        // The result can be shorter than `names` or empty, and a name given twice yields its key
        // twice.
        if (!name.empty() && file.GetTableAliasCatalog().GetKeyByName(name, key)) keys.push_back(key);
    }
    return keys;
}

/// Where Set AI Call Logging puts its file.
UniversalPath LogPath(const unistring& name) {
    UniversalPath path;
    switch (ApplicationInfo::GetApplicationType()) {
        case ApplicationType::kServerTool:
        case ApplicationType::kWebClient:
        case ApplicationType::kServer:
        case ApplicationType::kDataAPI: {
            // The log folder lies beside the parent of the program folder: from a program folder
            // a/b/c, two steps up lead to a, and the result is a/Logs.
            Directory folder = Directory::GetDirectory(DirectoryType::kProgram);
            folder.SetToParent();
            folder.SetToParent();
            folder.SetToChild(u"Logs");
            path = folder;
            break;
        }
        case ApplicationType::kDesktop:
        case ApplicationType::kMobile: path = Directory::GetDirectory(DirectoryType::kDocuments); break;
        // For the remaining application types the path starts out default-constructed and only
        // gets its name below.
        default: break;
    }
    path.SetName(name);
    return path;
}

}  // namespace

// Stores the account under its name in the window's file, where DoLLMRequest later finds it
// through ModelStep::FindAccount. A script therefore has to run this step before a request that
// names the account.
DBError ScriptRuntimeBase::DoSetLLMAccount() {
    namespace Slot = StepSlot::LLMAccount;
    const unistring name = SolveText(Slot::kName);
    if (name.empty()) return Error::kCommandInvalid;
    TFWindowModel* window = GetWindow(true);
    if (!window) return Error::kWindowMissing;
    const TFFileUser& file = window->GetFileUser();

    TFLLM::TFLLMHelper::LLMLogMessage(file, u"Setting up account.", false);
    const auto type = static_cast<LLMType>(static_cast<uint16_t>(mStep->GetExternalID()));
    const unistring key = SolveText(Slot::kAPIKey);
    // A built-in provider keeps its default endpoint and always verifies certificates; the
    // endpoint slot and the verification option count only for kOther.
    unistring endpoint = unistring::FromUTF8(TFLLM::TFLLMHelper::GetDefaultEndpoint(type));
    bool verify = true;
    if (type == LLMType::kOther) {
        endpoint = SolveText(Slot::kEndpoint);
        if (endpoint.empty()) return Error::kEndpointEmpty;
        // The slash has to be added first, because the next test looks for "v1/" with its slash.
        // So "host/v1" becomes "host/v1/" and is left at that, while "host/api" becomes
        // "host/api/" and then "host/api/v1/". Without this order, "host/v1" would end up as
        // "host/v1v1/".
        if (!endpoint.ends_with(u'/')) endpoint += u'/';
        if (!endpoint.ends_with(u"v1/")) endpoint += u"v1/";
        verify = mStep->Has(StepFlag::kVerifySSLCertificates);
    }
    file.InsertLLMEndpoint(name, LLMEndpointInfo(type, endpoint, key, verify));
    return {};
}

// Stores the prompts for one request type under the template's name. The provider and request type
// saved with them matter later, since ModelStep::CheckAnswerTemplate compares the provider with
// the account's and turns away find request templates.
DBError ScriptRuntimeBase::DoConfigureLLMTemplate(TFWindowModel* /*window*/) {
    namespace Slot = StepSlot::LLMTemplate;
    namespace Flag = StepFlag::LLMTemplate;
    const unistring name = SolveText(Slot::kName);
    if (name.empty()) return Error::kCommandInvalid;
    TFWindowModel* target = GetWindow(true);
    if (!target) return Error::kWindowMissing;
    const TFFileUser& file = target->GetFileUser();
    TFLLM::TFLLMHelper::LLMLogMessage(file, u"Creating LLM Prompt.", false);

    const DBCatalogItemList& list = GetStepList();
    const auto provider = static_cast<uint32_t>(mStep->GetListValueOr(list, Slot::kProvider, 0));
    // Choices 0 to 4 are cast directly, so the step's list must keep the numbering of LLMType. A
    // negative list value has become a very large unsigned number by now and also ends up as
    // kOther.
    const LLMType type = provider < kFirstCustomProviderChoice ? static_cast<LLMType>(provider) : LLMType::kOther;
    const int32_t requestChoice = mStep->GetListValueOr(list, Slot::kRequestType, 0);
    // The range test relies on kSQLQuery and kRAGPrompt being the lowest and highest template
    // choices. An unlisted choice is stored as an SQL query template, but `text` then returns
    // nothing, so both of its prompts are empty.
    const bool knownRequest =
        requestChoice >= StepChoice::TemplateType::kSQLQuery && requestChoice <= StepChoice::TemplateType::kRAGPrompt;
    const auto requestType = knownRequest ? static_cast<RequestType>(requestChoice) : RequestType::kSQLQuery;

    // A slot is solved only if its option is on, so the expression of a switched-off prompt is not
    // evaluated.
    const auto text = [&](uint32_t flag, int16_t slot) {
        return knownRequest && mStep->Has(flag) ? SolveText(slot).Trim() : unistring();
    };
    unistring prompt, naturalLanguagePrompt;
    switch (requestType) {
        case RequestType::kSQLQuery:
            prompt = text(Flag::kQueryPrompt, Slot::kQueryPrompt);
            naturalLanguagePrompt = text(Flag::kNaturalLanguagePrompt, Slot::kNaturalLanguagePrompt);
            break;
        case RequestType::kFindRequest: prompt = text(Flag::kFindPrompt, Slot::kFindPrompt); break;
        case RequestType::kRetrieval: prompt = text(Flag::kRAGPrompt, Slot::kRAGPrompt); break;
    }
    file.InsertLLMTemplate(name, LLMPromptInfo(type, name, requestType, prompt, naturalLanguagePrompt));
    return {};
}

// Gathers and checks the inputs in stages: texts, options and schema, account, template, then
// target. The kit call comes last, so every early return leaves before the request is made.
DBError ScriptRuntimeBase::DoLLMRequest(TFWindowModel& window) {
    namespace Slot = StepSlot::LLMRequest;
    namespace Flag = StepFlag::LLMRequest;
    if (TFFileUser* runtimeFile = GetFileUser()) runtimeFile->AnalyticsManager().RecordTag(u"GFC_LLM_PSQL");
    unistring prompt = SolveText(Slot::kPrompt);
    const unistring accountName = SolveText(StepSlot::LLM::kAccount);
    unistring model = SolveText(StepSlot::LLM::kModel);
    if (prompt.empty() || accountName.empty() || model.empty()) return Error::kCommandInvalid;
    // Handed on with the kit call so that gSyncLLMCallback can tell which step the answer belongs
    // to.
    const auto stepId = static_cast<short>(mStep->Id());
    TFFileUser& file = window.GetFileUser();
    const DBCatalogItemList& list = GetStepList();

    unistring parameters;
    bool stream = false;
    if (mStep->Has(Flag::kParameters)) {
        parameters = SolveText(Slot::kParameters);
        // `stream` changes only if the parameters contain a boolean of that name; otherwise it
        // stays false.
        if (DBError error = ModelStep::ReadStreamParameter(parameters, stream)) return error;
    }

    PromptActionType action = PromptActionType::kQuery;
    unistring schema;
    // Filled by whichever branch generates a schema and tested once after both, so a later fault
    // in the options text is reported ahead of a schema error.
    DBError schemaError;
    if (!mStep->Has(Flag::kOptionsByName)) {
        action = ActionFromChoice(mStep->GetListValueOr(list, Slot::kAction, 0));
        switch (mStep->GetListValueOr(list, Slot::kTablesSelector, 0)) {
            // The solved text is used as the schema as it stands; the other two choices have the
            // kit generate one from occurrences.
            case StepChoice::QueryTables::kDDL: schema = SolveText(Slot::kDDL); break;
            case StepChoice::QueryTables::kByName: {
                const std::vector<HBAbstractKey> keys =
                    OccurrencesNamed(file, SolveText(Slot::kTableNames).Split(u'\r'));
                schemaError = TFLLM::TFLLMKit::generateDBSchema(file, keys, &schema);
                break;
            }
            case StepChoice::QueryTables::kFromList:
                if (mStep->Has(Flag::kTableList)) {
                    std::vector<HBAbstractKey> keys;
                    for (const HBAbstractKey& key : mStep->GetTableAliasesKey(list, Slot::kTableList)) {
                        // The step's stored list can name occurrences that are not in this file,
                        // and these are dropped before the schema is generated.
                        if (DBTableAlias(file, key).Exists()) keys.push_back(key);
                    }
                    schemaError = TFLLM::TFLLMKit::generateDBSchema(file, keys, &schema);
                }
                break;
            default: break;
        }
        // Here the step's own option decides about streaming and replaces a value read from the
        // parameters. With options by name, the parameters' value holds unless the options have a
        // "stream" member.
        stream = mStep->Has(Flag::kStream);
    } else if (const unistring options = SolveText(Slot::kOptions).Lowercased(); !options.empty()) {
        // With the last argument false, the parser returns a discarded value for malformed text
        // instead of throwing.
        const json parsed = json::parse(options.ToUTF8(), nullptr, false);
        if (parsed.is_discarded()) return Error::kAIOptionsInvalid;
        // Valid JSON that is not an object, such as 5 or [1], counts as having no members and
        // keeps the defaults; only malformed text is an error.
        const json members = parsed.is_object() ? parsed : json::object();
        if (const auto found = members.find("action"); found != members.end()) {
            // The type is tested first because get<std::string>() throws on a value that is not a
            // string.
            if (!found->is_string() || !ActionFromText(found->get<std::string>(), action)) {
                return Error::kAIOptionsInvalid;
            }
        }
        if (const auto found = members.find("data tables"); found != members.end()) {
            if (!found->is_array()) return Error::kAIOptionsInvalid;
            std::vector<unistring> names;
            for (const json& name : *found) {
                if (!name.is_string()) return Error::kAIOptionsInvalid;
                names.push_back(unistring::FromUTF8(name.get<std::string>()));
            }
            schemaError = TFLLM::TFLLMKit::generateDBSchema(file, OccurrencesNamed(file, names), &schema);
        }
        if (const auto found = members.find("stream"); found != members.end()) {
            // Only the strings "on" and "off" pass here, so true is an error, whereas
            // ModelStep::ReadStreamParameter accepts only booleans for the same key.
            if (*found != "on" && *found != "off") return Error::kAIOptionsInvalid;
            stream = *found == "on";
        }
    }
    if (schemaError) return schemaError;

    ModelStep::Account account;
    if (DBError error = ModelStep::FindAccount(file, accountName, account)) return error;
    // The names bind by position, so they must follow the member order of Account, which
    // FindAccount also relies on when it fills one.
    auto& [type, endpoint, key, verify] = account;

    unistring templateName;
    if (mStep->Has(Flag::kTemplate)) {
        templateName = SolveText(Slot::kTemplate);
        if (DBError error = ModelStep::CheckAnswerTemplate(file, templateName, type)) return error;
    }

    ModelStep::Target target;
    // Done after the account and template checks because it may go to the target field; a request
    // that fails those checks leaves the user's place alone.
    if (DBError error = ResolveModelTarget(window, target, stream)) return error;
    // A target without a known field ends the step quietly: no error and no request.
    if (target.unresolved) return {};

    // Streaming and the web viewer callback are what the step wishes for; the application type can
    // still turn either off.
    const ModelStep::Modes modes = ModelStep::ModesFor(stream, mStep->Has(Flag::kWebViewerCallback));
    DBRecordCursor cursor;
    unistring answer;
    // The window ID, target and step ID go along because the answer is delivered by
    // gSyncLLMCallback, which has to find its way back to them.
    const DBError error = TFLLM::TFLLMKit::PerformLLM(
        file, type, model, key, endpoint, verify, prompt, parameters, schema, static_cast<int>(window.GetWindowID()),
        target.variableName, target.field, cursor, templateName, 0, action, TFLLM::PromptRangeType::kDefault,
        TFLLM::PromptReturnType::kDefault, modes.stream, modes.performWebScript, stepId, &answer, &gSyncLLMCallback);
    return ModelStep::KitError(error);
}

// Success has two forms: a usable target, or one with `unresolved` set, so callers must test that
// flag even when no error is returned. A filled `variableName` marks a variable; otherwise `field`
// is the destination.
DBError ScriptRuntimeBase::ResolveModelTarget(TFWindowModel& window, ModelStep::Target& target, bool goToField) {
    if (!mStep->Has(StepFlag::kField)) return Error::kFieldMissing;
    if (DBError error = SolveFieldSpec(target.field, &window.GetCursor())) return error;
    if (target.field.GetFieldKey() == KUnknown) {
        target.unresolved = true;
        return {};
    }
    if (ScriptStep::IsVariable(target.field)) {
        target.variableName = GetActiveVariableName(ScriptStep::kTargetVariableSlot);
        const int64_t repetition = GetActiveVariableRepetition().AsLongLong();
        // A repetition outside 1 to 32767 becomes 1, so 12 stays 12 while 0 and 40000 both give 1.
        // The test runs on the 64-bit number, because 40000 cast to 16 bits first would turn into
        // -25536.
        target.field.SetRepetition(repetition >= 1 && repetition <= INT16_MAX ? static_cast<int16_t>(repetition) : 1);
        return {};
    }
    const TFFileUser* file = GetFileUser();
    // A field is treated more strictly than a variable: a repetition below 1 is an error here and
    // is not replaced by 1.
    if (target.field.GetRepetition() < 1 || !file || !DBField(*file, target.field).Exists()) {
        return Error::kFieldMissing;
    }
    // Variables have returned by now, so `goToField` has an effect only for fields.
    return goToField ? DoGoToField(window) : DBError();
}

// Switches logging for the window's file, which holds the path, the logger and the flags. Running
// the step again while logging is on updates the path and the options without a restart.
void ScriptRuntimeBase::DoLLMDebugLog(TFWindowModel& window) {
    namespace Flag = StepFlag::LLMDebugLog;
    const TFFileUser& file = window.GetFileUser();
    const bool server = ApplicationInfo::GetApplicationType() == ApplicationType::kServer;
    if (!mStep->Has(StepFlag::kSwitchOn)) {
        if (file.IsLLMLogOn()) {
            // Written before the flag is cleared, while logging is still on. If it was already
            // off, the step does nothing.
            file.LLMLogMessage(u"Turned off AI call logging.", false);
            file.SetLLMLogOn(false);
        }
        return;
    }

    unistring name = mStep->Has(Flag::kFileName) ? SolveText(StepSlot::LLMDebugLog::kFileName) : unistring();
    if (name.empty()) {
        name = kDefaultLogName;
    } else if (!name.CaseInsensitiveEndsWith(kLogExtension)) {
        // The test ignores case, so "Trace.LOG" is kept, while "trace.txt" becomes
        // "trace.txt.log".
        name += kLogExtension;
    }
    const UniversalPath path = LogPath(name);
    file.SetLLMDebugLogPath(path);
    if (file.IsLLMLogOn()) {
        // On the server this step touches no logger in either branch; it only sets the path and
        // the flags.
        if (!server) file.CheckLLMLogFileName(path);
    } else {
        if (!server) {
            // A logger can remain from an earlier run, because switching off only clears the flag.
            // It is deleted so that the new one is made for the current path.
            if (file.HasLLMLogger()) file.DeleteLLMLogger();
            file.CreateLLMLogger(path);
        }
        file.SetLLMLogOn(true);
        file.LLMLogMessage(u"Turned on AI call logging to file: " + name + u".", false);
    }
    file.LLMLogMessage(u"Starting to log AI calls.", false);
    // Both options are set on every run with logging on, so leaving one out switches it off again.
    file.SetLLMLogVerbose(mStep->Has(Flag::kVerbose));
    file.SetLLMLogTruncatingEmbeddings(mStep->Has(Flag::kTruncateMessages));
}

}  // namespace Zelto
