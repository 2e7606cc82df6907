#include "engine/web/data/ExecuteDAPI.h"

#include "basekit/core/ScopedSetter.h"
#include "basekit/text/Unicode.h"
#include "datacore/calc/DBData.h"
#include "datacore/catalog/DBMemberIterator.h"
#include "datacore/file/DBFile.h"
#include "datacore/net/SizeText.h"
#include "datacore/records/cursor/DBRecordCursor.h"
#include "datacore/records/edit/DBTransaction.h"
#include "datacore/records/sets/DBResultSet.h"
#include "datacore/records/table/DBRidList.h"
#include "datacore/records/table/DBTableProxy.h"
#include "datacore/schema/DBTable.h"
#include "datacore/schema/DBTableAlias.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "datacore/schema/sources/DBFileReference.h"
#include "engine/layout/TFLayout.h"
#include "engine/runtime/ScriptRuntimeBase.h"
#include "engine/session/TFFileUser.h"
#include "engine/session/TFSession.h"
#include "engine/session/TFWindowModel.h"
#include "engine/web/data/DummySession.h"
#include "engine/web/data/HLResultSetSpec.h"
#include "engine/web/data/HLTransactionMgr.h"
#include "engine/web/data/HLUtils.h"
#include "engine/web/data/client/HLClient.h"
#include "engine/web/data/json/DataAPIVocabulary.h"
#include "engine/web/data/json/XWBJSON.h"
#include "engine/web/data/json/XWBServiceImpl.h"
#include "engine/web/data/json/XWBSession.h"

#include <rapidjson/document.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <charconv>
#include <limits>
#include <string_view>
#include <vector>

namespace Zelto {

namespace {

using Document = TFXWB::XWBJSON::Document;
using Value = TFXWB::XWBJSON::Value;
using TFXWB::XWBJSON;

struct RequestErrorEntry {
    ExecuteDAPIError kind;
    const char* text;
    Error::Code code;
};

constexpr RequestErrorEntry kRequestErrors[] = {
    {ExecuteDAPIError::kMissingRootObject, "Missing root json object", Error::kAPIInvalidJSON},
    {ExecuteDAPIError::kRecordIdRequired, "Record ID required", Error::kAPIInvalidValue},
    {ExecuteDAPIError::kUnknownAction, "Unknown action", Error::kAPIInvalidValue},
    {ExecuteDAPIError::kLayoutRequired, "Layout name required", Error::kAPIInvalidValue},
    {ExecuteDAPIError::kInvalidNumber, "Value must be an integer with a value of 1 through 72624976668147839",
     Error::kAPIInvalidValue},
    {ExecuteDAPIError::kUnsupportedKey, "Unsupported key", Error::kCommandUnavailable},
    {ExecuteDAPIError::kUnknownKey, "Unknown key", Error::kAPIInvalidValue},
    {ExecuteDAPIError::kInvalidDateFormats, "The dateformats must be an integer with value 0, 1 or 2",
     Error::kAPIInvalidValue},
    {ExecuteDAPIError::kTooManyFindRequests, "A query may have no more than 1000 find requests",
     Error::kAPIInvalidValue},
    {ExecuteDAPIError::kInvalidPortalRange, "The offset and limit of a portal must be whole numbers",
     Error::kAPIInvalidValue},
    {ExecuteDAPIError::kRequestTooLarge, "The request is larger than its limit", Error::kAPIRequestTooLarge},
    {ExecuteDAPIError::kRepeatedKey, "Repeated key", Error::kAPIInvalidJSON},
};

constexpr const char* kParseErrorTexts[] = {
    "No error",
    "The document is empty",
    "The document root must not be followed by other values",
    "Invalid value",
    "Missing a name for object member",
    "Missing a colon after a name of object member",
    "Missing a comma or '}' after an object member",
    "Missing a comma or ']' after an array element",
    "Incorrect hex digit after \\u escape in string",
    "The surrogate pair in string is invalid",
    "Invalid escape character in string",
    "Missing a closing quotation mark in string",
    "Invalid encoding in string",
    "Number too big to be stored in double",
    "Miss fraction part in number",
    "Miss exponent in number",
    "Terminate parsing due to Handler error",
    "Unspecific syntax error",
};

struct ActionEntry {
    const char* name;
    HLResultSetSpec::Action action;
};

constexpr ActionEntry kActions[] = {
    {TFXWB::EVENT_ACTION_READ, HLResultSetSpec::kRead},
    {TFXWB::EVENT_ACTION_ADD, HLResultSetSpec::kCreate},
    {TFXWB::EVENT_ACTION_MODIFY, HLResultSetSpec::kUpdate},
    {TFXWB::EVENT_ACTION_DELETE, HLResultSetSpec::kDelete},
    {TFXWB::EVENT_ACTION_DUPLICATE, HLResultSetSpec::kDuplicate},
    {TFXWB::META_DATA_PROPERTY, HLResultSetSpec::kMetaData},
};

/// The highest value of "dateformats".
constexpr uint32_t kLastDateFormat = 2;

/// The style of the hidden window in which a request runs; what its bits select lies with the host.
constexpr DocWndAdvancedStyle kRequestWindowStyle = WindowStyle::kDefault;

thread_local size_t tMaxRequestBytes = kMaxRequestBytes;

const RequestErrorEntry& EntryOf(ExecuteDAPIError kind) {
    for (const RequestErrorEntry& entry : kRequestErrors) {
        if (entry.kind == kind) return entry;
    }
    return kRequestErrors[0];
}

/// A request error as it is thrown while the request is read.
[[noreturn]] void Fail(HLResultSetSpec& spec, ExecuteDAPIError kind, const std::string& detail = {}) {
    spec.errorMessage = GetExecuteDAPIError(kind, detail);
    throw DBError(EntryOf(kind).code);
}

/// Refuses a request longer than the bound.
DBError RefuseAsTooLarge(HLResultSetSpec& spec) {
    spec.errorMessage =
        GetExecuteDAPIError(ExecuteDAPIError::kRequestTooLarge, SizeText(GetMaxRequestBytes()).ToUTF8());
    return Error::kAPIRequestTooLarge;
}

/// Where the text holds half a surrogate pair, which no UTF-8 can carry; npos where it holds none.
size_t FindLoneSurrogate(std::u16string_view text) {
    for (size_t at = 0; at < text.size(); ++at) {
        if (Unicode::IsLeadSurrogate(text[at]) && at + 1 < text.size() && Unicode::IsTrailSurrogate(text[at + 1])) {
            ++at;
        } else if (Unicode::IsLeadSurrogate(text[at]) || Unicode::IsTrailSurrogate(text[at])) {
            return at;
        }
    }
    return std::u16string_view::npos;
}

/// Refuses a request whose text is not UTF-8 from the byte at `offset` on, as the reader of its text refuses bytes.
DBError RefuseAsNotUTF8(HLResultSetSpec& spec, size_t offset) {
    spec.errorMessage = GetRapidJsonParseError(rapidjson::kParseErrorStringInvalidEncoding, offset);
    return Error::kAPIInvalidJSON;
}

bool StartsWith(const std::string& text, std::string_view prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

/// The output of the JSON writer: without a text, it only counts the characters.
struct TextOutput {
    using Ch = char;
    void Put(char c) { text ? text->push_back(c) : void(++size); }
    void Flush() {}
    std::string* text = nullptr;
    size_t size = 0;
};

/// A member's value as text: strings and numbers as they are, anything else as compact JSON. The JSON is measured
/// before it is written, so that a long one takes no more than its size.
std::string ValueText(const Value& value) {
    if (value.IsString()) return std::string(value.GetString(), value.GetStringLength());
    TextOutput output;
    rapidjson::Writer<TextOutput> counter(output);
    value.Accept(counter);
    std::string text;
    text.reserve(output.size);
    output.text = &text;
    rapidjson::Writer<TextOutput> writer(output);
    value.Accept(writer);
    return text;
}

/// Which of the two metadata targets the request named.
struct NamedTargets {
    bool layouts = false;
    bool tables = false;
};

int32_t ModeOf(const Value& options, const char* name) {
    const auto member = options.FindMember(name);
    if (member == options.MemberEnd() || !member->value.IsString()) return -1;
    return ValueText(member->value) == TFXWB::MODE_SCRIPT_CHOICE ? HLResultSetSpec::kScriptMode
                                                                 : HLResultSetSpec::kUserMode;
}

void ReadMember(const std::string& key, const Value& value, HLResultSetSpec& spec, NamedTargets& targets) {
    using namespace TFXWB;
    std::string text = ValueText(value);
    if (key == EVENT_ACTION) {
        for (const ActionEntry& entry : kActions) {
            if (text == entry.name) {
                spec.action = entry.action;
                return;
            }
        }
        Fail(spec, ExecuteDAPIError::kUnknownAction, text);
    }
    if (key == API_VERSION_PROPERTY) {
        spec.version = text;
    } else if (key == DATABASE_LIST_PROPERTY) {
        spec.databaseName = text;
    } else if (key == LAYOUT_LIST_PROPERTY) {
        spec.layoutName = text;
        targets.layouts = true;
    } else if (key == TABLE_LIST_PROPERTY) {
        spec.layoutName = text;
        targets.tables = true;
    } else if (key == QUERY_PROPERTY) {
        if (value.IsArray() && value.Size() > XWBJSON::kMaxFindRequests)
            Fail(spec, ExecuteDAPIError::kTooManyFindRequests);
        spec.queryText = std::move(text);
    } else if (key == RECORD_ID_PROPERTY) {
        spec.recordId = text;
        ValidateNumber(spec, text);
    } else if (key == SORT_PROPERTY) {
        spec.sortText = std::move(text);
    } else if (key == OFFSET_PROPERTY) {
        spec.offset = ValidateNumber(spec, text);
    } else if (key == LIMIT_PROPERTY) {
        spec.limit = ValidateNumber(spec, text);
    } else if (key == LAYOUT_RESPONSE_PROPERTY) {
        spec.layoutResponse = text;
    } else if (key == PORTAL_NAME_PROPERTY) {
        spec.portalNames = text;
    } else if (key == FIELD_DATA_PROPERTY) {
        spec.fieldDataText = std::move(text);
    } else if (key == OPTIONS_PROPERTY) {
        if (!value.IsObject()) return;
        if (const int32_t mode = ModeOf(value, PROHIBITMODE_PROPERTY); mode >= 0) spec.prohibitMode = mode;
        if (const int32_t mode = ModeOf(value, ENTRYMODE_PROPERTY); mode >= 0) spec.entryMode = mode;
    } else if (key == PORTAL_DATA_PROPERTY) {
        spec.portalDataText = std::move(text);
    } else if (key == MOD_ID_PROPERTY) {
        spec.modId = ValidateNumber(spec, text);
        spec.hasModId = true;
    } else if (StartsWith(key, POST_SCRIPT_PROPERTY)) {
        Fail(spec, ExecuteDAPIError::kUnsupportedKey, key);
    } else if (key == "Authorization" || key == "Content-Type") {
        // Headers of the network form of the request, which mean nothing here.
    } else if (StartsWith(key, PORTAL_OFFSET_PROPERTY_PREFIX) || StartsWith(key, PORTAL_LIMIT_PROPERTY_PREFIX)) {
        // Read as the portal list reads it; 0 or less stands for a range not given.
        if (int64_t range = 0; !HLUtils::ReadWholeSigned(text, range)) {
            Fail(spec, ExecuteDAPIError::kInvalidPortalRange, key);
        }
        spec.requestParams.emplace(HLUtils::LowerCaseASCII(key), text);
    } else if (key == DATE_FORMATS_PROPERTY) {
        spec.dateFormats = ConvertDateFormatsParam(spec, text);
        if (spec.dateFormats > kLastDateFormat) Fail(spec, ExecuteDAPIError::kInvalidDateFormats);
    } else {
        Fail(spec, ExecuteDAPIError::kUnknownKey, key);
    }
}

/// A key that an object of the document names twice, anywhere in it; null when there is none. Such a request
/// could be taken for either of what it says ("action":"read" and then "action":"delete").
const Value* FindRepeatedKey(const Value& root) {
    std::vector<const Value*> pending{&root};
    std::vector<std::string_view> names;
    while (!pending.empty()) {
        const Value& value = *pending.back();
        pending.pop_back();
        if (value.IsArray()) {
            for (const Value& element : value.GetArray()) {
                if (element.IsObject() || element.IsArray()) pending.push_back(&element);
            }
            continue;
        }
        if (!value.IsObject()) continue;
        names.clear();
        for (const auto& member : value.GetObject()) {
            names.emplace_back(member.name.GetString(), member.name.GetStringLength());
            if (member.value.IsObject() || member.value.IsArray()) pending.push_back(&member.value);
        }
        std::ranges::sort(names);
        if (const auto twice = std::ranges::adjacent_find(names); twice != names.end()) {
            for (const auto& member : value.GetObject()) {
                if (std::string_view(member.name.GetString(), member.name.GetStringLength()) == *twice)
                    return &member.name;
            }
        }
    }
    return nullptr;
}

/// Reads the request's members into `spec`. Nothing has been run when it fails.
/// The text is parsed where it stands and let go once it is read: the request holds what it needs of it.
DBError ReadRequest(std::string text, HLResultSetSpec& spec, NamedTargets& targets) {
    try {
        if (text.size() > GetMaxRequestBytes()) return RefuseAsTooLarge(spec);
        Document document;
        int code = 0;
        size_t offset = 0;
        if (!XWBJSON::ParseRequestTextInPlace(text, document, &code, &offset)) {
            spec.errorMessage = GetRapidJsonParseError(code, offset);
            return Error::kAPIInvalidJSON;
        }
        if (!document.IsObject()) Fail(spec, ExecuteDAPIError::kMissingRootObject);
        if (const Value* key = FindRepeatedKey(document)) {
            Fail(spec, ExecuteDAPIError::kRepeatedKey, std::string(key->GetString(), key->GetStringLength()));
        }
        for (auto member = document.MemberBegin(); member != document.MemberEnd(); ++member) {
            ReadMember(std::string(member->name.GetString(), member->name.GetStringLength()), member->value, spec,
                       targets);
        }
    } catch (const DBError& error) {
        return error;
    } catch (const std::bad_alloc&) {
        return Error::kOutOfMemory;
    } catch (const std::exception&) {
        return Error::kAPIInvalidValue;
    }
    return {};
}

DBError CheckRequest(HLResultSetSpec& spec, const NamedTargets& targets) {
    auto refuse = [&](ExecuteDAPIError kind) {
        spec.errorMessage = GetExecuteDAPIError(kind);
        return DBError(Error::kAPIInvalidValue);
    };
    if (spec.action == HLResultSetSpec::kMetaData) {
        if (!targets.layouts && !targets.tables) return refuse(ExecuteDAPIError::kLayoutRequired);
        return {};
    }
    const bool needsRecord = spec.action == HLResultSetSpec::kUpdate || spec.action == HLResultSetSpec::kDelete ||
                             spec.action == HLResultSetSpec::kDuplicate;
    if (needsRecord && spec.recordId.empty()) return refuse(ExecuteDAPIError::kRecordIdRequired);
    if (spec.layoutName.empty()) return refuse(ExecuteDAPIError::kLayoutRequired);
    if (spec.action == HLResultSetSpec::kRead && !spec.queryText.empty()) spec.action = HLResultSetSpec::kFind;
    return {};
}

/// Closes the request's window through its session; what the closing answers is of no use any more.
struct WindowCloser {
    void operator()(TFWindowModel* window) const { (void)window->GetSession().CloseWindow(*window, false); }
};
using WindowHolder = std::unique_ptr<TFWindowModel, WindowCloser>;

/// The records of the layout's table.
int64_t TableRecordCount(const DBRecordCursor& cursor) {
    return cursor.HasTable() ? cursor.GetTableProxy().GetRowCount() : 0;
}

std::string NameOfBaseTable(const DBTableAlias& occurrence) {
    DBFileUser* file = occurrence.GetBaseTableFile();
    if (!file) return {};
    return DBTable(*file, occurrence.GetBaseTableKey()).GetName().ConvertToStdString();
}

/// "tables": each occurrence of the file, its base table and, for a table of another file, that file's reference.
void AddTableList(TFFileUser& file, Document& document) {
    Value tables(rapidjson::kArrayType);
    auto& allocator = document.GetAllocator();
    auto text = [&](const std::string& value) {
        return Value(value.data(), static_cast<rapidjson::SizeType>(value.size()), allocator);
    };
    for (DBKeyIterator<DBTableAliasCatalog, DBTableAlias> occurrences(file.GetTableAliasCatalog());
         occurrences.Next();) {
        DBTableAlias& occurrence = occurrences.Current();
        Value entry(rapidjson::kObjectType);
        entry.AddMember(rapidjson::StringRef(TFXWB::NAME_PROPERTY), text(occurrence.GetName().ConvertToStdString()),
                        allocator);
        entry.AddMember(rapidjson::StringRef(TFXWB::BASETABLE_PROPERTY), text(NameOfBaseTable(occurrence)), allocator);
        const HBAbstractKey source = occurrence.GetDefinition().dataSource;
        if (source != KLocalToFile) {
            const std::string name = DBFileReference(file, source).GetName().ConvertToStdString();
            entry.AddMember(rapidjson::StringRef(TFXWB::DATASOURCE_PROPERTY), text(name), allocator);
        }
        tables.PushBack(entry, allocator);
    }
    document[TFXWB::RESPONSE_PROPERTY].AddMember(rapidjson::StringRef(TFXWB::TABLE_LIST_PROPERTY), tables, allocator);
}

void AddResponseText(Document& document, const char* name, const std::string& value) {
    document[TFXWB::RESPONSE_PROPERTY].AddMember(
        rapidjson::StringRef(name),
        Value(value.data(), static_cast<rapidjson::SizeType>(value.size()), document.GetAllocator()),
        document.GetAllocator());
}

DBError RunMetadata(TFFileUser& file, HLResultSetSpec& spec, const NamedTargets& targets,
                    std::shared_ptr<HLSession> session, Document& document) {
    if (spec.layoutName.empty()) {
        if (targets.layouts) {
            std::list<HLLayoutInfo> layouts;
            if (DBError error = XWBSession::getLayoutList(&file, layouts)) return error;
            XWBJSON::addLayoutList(layouts, document);
        } else {
            AddTableList(file, document);
        }
        return {};
    }
    // A layout or a table is read through the request's window.
    if (!session) return Error::kUnknown;
    spec.session = std::move(session);
    std::vector<HLFieldMetaData> fields;
    std::map<std::string, std::vector<HLFieldMetaData>> portals;
    std::vector<HLValueListInfo> valueLists;
    std::string tableName;
    std::string dataSource;
    DBError error;
    if (targets.layouts) {
        error = HLClient::GetLayoutMetadata(spec, fields, portals, valueLists, tableName);
    } else {
        error = HLClient::GetTableMetadata(spec, fields, portals, valueLists, tableName, dataSource);
    }
    if (error) return error;
    XWBServiceImpl::addCompleteLayoutMetaData(fields, portals, valueLists, document);
    AddResponseText(document, targets.layouts ? TFXWB::TABLE_PROPERTY : TFXWB::BASETABLE_PROPERTY, tableName);
    if (!dataSource.empty()) AddResponseText(document, TFXWB::DATASOURCE_PROPERTY, dataSource);
    return {};
}

/// Reads the rows of a read or a find into the answer, on the answer's layout and in form view.
DBError AnswerRows(TFFileUser& file, TFWindowModel& window, HLResultSetSpec& spec, uint64_t recordId, uint64_t count,
                   Document& document) {
    DBRecordCursor& cursor = window.GetRecordCursor();
    DBError error;
    // A read by id finds that record alone, so that summaries total it and nothing else; an id of no record leaves
    // the set empty, and the read answers that the record is missing.
    if (recordId != 0 && spec.action == HLResultSetSpec::kRead) {
        HBAbstractKey key;
        key.SetSerialKeyValue(recordId);
        DBRidList found;
        if (const DBRecordId id = ToRecordId(key)) found.Set(id);
        error = window.GetFoundSet()->SetRecords(found);
    }
    if (!error && !spec.sortText.empty()) error = HLClient::ApplySort(file, &cursor, spec.sortText);
    // A failed sort is answered as it is: the records are not read unsorted under another layout.
    if (!error && !spec.layoutResponse.empty() && spec.layoutResponse != spec.layoutName) {
        error = HLClient::GotoLayoutByName(&window, file, spec.layoutResponse);
    }
    const TFLayout::ViewStyle style = window.GetViewStyle();
    const bool formView = spec.version != "v1" && style != TFLayout::ViewStyle::kForm;
    if (!error && formView) error = window.SetViewStyle(TFLayout::ViewStyle::kForm, false, false);
    if (!error) {
        const bool find = spec.action == HLResultSetSpec::kFind;
        const int64_t foundCount = recordId != 0 ? 1 : find ? cursor.GetRowCount() : TableRecordCount(cursor);
        HLClient::FillInDataSourceSpec(spec.dataSource, &window);
        spec.dataSource.totalRecordCount = TableRecordCount(cursor);
        std::vector<RecordData> rows;
        error = HLClient::GetFieldNameValuesForLayout(file, window.GetLayout(), &cursor, spec.requestParams,
                                                      spec.queryText, spec.portalNames, rows, recordId, spec.offset,
                                                      count, spec.nextWhenNotOnRecord, true, spec.dateFormats);
        if (!error) {
            XWBJSON::addResultSetToDocument(spec.dataSource, foundCount, rows.size(), document);
            XWBJSON::addRowResultsToDocument(rows, document);
        }
    }
    if (formView) (void)window.SetViewStyle(style, false, false);
    return error;
}

DBError RunAction(TFFileUser& file, TFWindowModel& window, HLResultSetSpec& spec, HLTransactionMgr& manager,
                  Document& document) {
    DBError error = Error::kUnknown;
    uint64_t recordId = 0;
    uint64_t count = spec.limit;
    std::string newRecordId;
    switch (spec.action) {
        case HLResultSetSpec::kRead:
            error = HLClient::GotoLayoutByName(&window, file, spec.layoutName);
            HLUtils::ReadLeadingUnsigned(spec.recordId, recordId);
            if (recordId != 0) count = 1;
            break;
        case HLResultSetSpec::kFind: error = HLClient::PerformFindUsingQueryParams(spec); break;
        case HLResultSetSpec::kUpdate: error = HLClient::EditRecord(spec, &manager); break;
        case HLResultSetSpec::kCreate: error = HLClient::CreateNewRecord(spec, &manager, newRecordId); break;
        case HLResultSetSpec::kDelete: error = HLClient::DeleteRecord(spec, &manager); break;
        case HLResultSetSpec::kDuplicate: error = HLClient::DuplicateRecord(spec, &manager, newRecordId); break;
        default: break;
    }
    if (error) return error;
    switch (spec.action) {
        case HLResultSetSpec::kRead:
        case HLResultSetSpec::kFind: return AnswerRows(file, window, spec, recordId, count, document);
        case HLResultSetSpec::kCreate:
        case HLResultSetSpec::kDuplicate:
            spec.recordId = newRecordId;
            XWBJSON::addRecordId(spec.recordId, document);
            XWBJSON::addModId(std::to_string(spec.modId), document);
            break;
        case HLResultSetSpec::kUpdate: XWBJSON::addModId(std::to_string(spec.modId), document); break;
        default: break;
    }
    return {};
}

/// Runs a checked request in a hidden window of the file's session, with triggers off and errors captured.
DBError RunRequest(TFFileUser& file, HLResultSetSpec& spec, const NamedTargets& targets, Document& document) {
    auto* session = dynamic_cast<TFSession*>(file.GetSession());
    if (!session) return Error::kUnknown;
    // The runtime's switches and the windows are the session's: the requests of other threads wait their turn.
    Error refused;
    const auto work = session->HoldWork(&refused);
    if (!work.owns_lock()) return refused;
    ScriptRuntimeBase& runtime = session->GetScriptRuntime();
    const ScopedSetter<bool> capture(true, runtime.GetErrorCapture(),
                                     [&runtime](bool on) { runtime.SetErrorCapture(on); });
    const ScopedSetter<bool> triggers(false, runtime.GetMasterTriggerSwitch(),
                                      [&runtime](bool on) { runtime.SetMasterTriggerSwitch(on); });
    WindowHolder window(
        session->OpenWindow(file, nullptr, nullptr, nullptr, true, false, nullptr, kRequestWindowStyle));
    std::shared_ptr<HLSession> requestSession;
    if (window) requestSession = std::make_shared<DummySession>(&file, window.get());
    // The runtime's last error belongs to the caller's script, not to this request.
    struct LastErrorReset {
        ScriptRuntimeBase& runtime;
        ~LastErrorReset() { runtime.SetLastError({}, false, false); }
    } reset{runtime};

    if (spec.action == HLResultSetSpec::kMetaData) {
        const bool hasRecordCursor = window && !window->GetCursor().IsRequestCursor();
        return RunMetadata(file, spec, targets, hasRecordCursor ? requestSession : nullptr, document);
    }
    if (!requestSession || window->GetCursor().IsRequestCursor()) return Error::kUnknown;
    DBTransaction& transaction = window->GetTransaction(false);
    // Notices wait for the commit, and with them the serial numbers that new records take: a refused create leaves
    // each field's next value as it was.
    const ScopedSetter<bool> held(true, transaction.GetDeferLocalNotifications(),
                                  [&transaction](bool on) { transaction.DeferLocalNotifications(on); });
    HLTransactionMgr manager(&transaction);
    spec.session = std::move(requestSession);
    // A request that fails changes nothing: global values, which no abort takes back, are put back too, also when
    // the request ends in an exception.
    struct GlobalsKept {
        DBTransaction& transaction;
        bool succeeded = false;
        ~GlobalsKept() { succeeded ? transaction.ForgetGlobals() : transaction.RestoreGlobals(); }
    } globals{transaction};
    transaction.KeepGlobals();
    const DBError error = RunAction(file, *window, spec, manager, document);
    globals.succeeded = !error;
    return error;
}

/// What a record operation throws reaches no caller: the window is closed and the flags are restored by then, and the
/// answer tells the failure. Whatever the request wrote was not committed.
DBError RunGuarded(TFFileUser& file, HLResultSetSpec& spec, const NamedTargets& targets, Document& document) {
    try {
        return RunRequest(file, spec, targets, document);
    } catch (const DBError& error) {
        return error ? error : DBError(Error::kUnknown);
    } catch (const std::bad_alloc&) {
        return Error::kOutOfMemory;
    } catch (const std::exception&) {
        return Error::kUnknown;
    }
}

void WriteAnswer(const DBError& error, const std::string& message, Document& document, const Locale& locale,
                 DBData& answer) {
    XWBJSON::setResultErrorString(error, document, message);
    std::string text;
    XWBJSON::outputJSONString(text, document);
    (void)answer.SetAsUTF8(text, locale, DBDataType::kText);
}

/// The layouts that a read request names, decoded as their names are.
void NameLayouts(const HLResultSetSpec& spec, const NamedTargets& targets, std::vector<unistring>& layouts) {
    if (!targets.layouts) return;
    for (const std::string* name : {&spec.layoutName, &spec.layoutResponse}) {
        if (name->empty()) continue;
        unistring text(*name);
        HLUtils::DecodeFromHTML(text);
        layouts.push_back(std::move(text));
    }
}

}  // namespace

struct DAPIRequest::State {
    HLResultSetSpec spec;
    NamedTargets targets;
    DBError error;
    Locale locale;
};

DAPIRequest::DAPIRequest(std::string text) : DAPIRequest(std::move(text), Locale()) {}

DAPIRequest::DAPIRequest(std::string text, const Locale& locale) : mState(std::make_unique<State>()) {
    mState->spec.action = HLResultSetSpec::kRead;
    mState->spec.version = "v1";
    mState->locale = locale;
    mState->error = ReadRequest(std::move(text), mState->spec, mState->targets);
}

DAPIRequest DAPIRequest::FromValue(const DBData& request) {
    // Each character takes at least a byte of UTF-8.
    const std::u16string_view text = request.GetAsView();
    const size_t lone = text.size() <= GetMaxRequestBytes() ? FindLoneSurrogate(text) : 0;
    if (lone == std::u16string_view::npos) return DAPIRequest(request.GetAsUTF8(), request.GetLocale());
    DAPIRequest refused({}, request.GetLocale());
    // Half a pair would become U+FFFD on its way to UTF-8: it is refused where it stands, as its bytes would be.
    refused.mState->error = text.size() > GetMaxRequestBytes()
                                ? RefuseAsTooLarge(refused.mState->spec)
                                : RefuseAsNotUTF8(refused.mState->spec, Unicode::ToUTF8(text.substr(0, lone)).size());
    return refused;
}

DAPIRequest::DAPIRequest(DAPIRequest&& other) noexcept = default;

DAPIRequest& DAPIRequest::operator=(DAPIRequest&& other) noexcept = default;

DAPIRequest::~DAPIRequest() = default;

bool DAPIRequest::OnlyReads() const {
    if (!mState) return true;
    const int32_t action = mState->spec.action;
    return mState->error || action == HLResultSetSpec::kRead || action == HLResultSetSpec::kMetaData;
}

size_t GetMaxRequestBytes() { return tMaxRequestBytes; }

RequestLimit::RequestLimit(size_t bytes) : mOuter(std::exchange(tMaxRequestBytes, bytes)) {}

RequestLimit::~RequestLimit() { tMaxRequestBytes = mOuter; }

DummySession::DummySession(TFFileUser* file, TFWindowModel* window)
    : HLSession(false, file->GetAuthenticationInfo()), mFile(file), mWindow(window) {}

DummySession::~DummySession() = default;

void ExecuteDAPIInternal(TFFileUser* file, const DBData& request, DBData& answer) {
    ExecuteDAPIInternal(file, DAPIRequest::FromValue(request), answer);
}

void ExecuteDAPIInternal(TFFileUser* file, DBData&& request, DBData& answer, DAPIRequestNames* names) {
    DAPIRequest read = DAPIRequest::FromValue(request);
    request.Release();
    ExecuteDAPIInternal(file, std::move(read), answer, names);
}

void ExecuteDAPIInternal(TFFileUser* file, DAPIRequest&& request, DBData& answer, DAPIRequestNames* names) {
    const std::unique_ptr<DAPIRequest::State> state = std::move(request.mState);
    Document document;
    XWBJSON::InitAnswerDocument(document);
    if (!file || !state) return WriteAnswer(Error::kUnknown, {}, document, state ? state->locale : Locale(), answer);
    HLResultSetSpec& spec = state->spec;
    // A closed file has no layouts to list and no records to read: an answer from it would tell a failure as success.
    // Its refusal comes ahead of what is wrong with the request, in its own words.
    DBError error = state->error;
    if (!file->IsOpen()) {
        error = DBError(Error::kFileNotOpen);
        spec.errorMessage.clear();
    }
    if (names) NameLayouts(spec, state->targets, names->layouts);
    if (!error) error = CheckRequest(spec, state->targets);
    if (!error) error = RunGuarded(*file, spec, state->targets, document);
    // The answer may show what another thread committed and left to its SyncGroup: that is on the disk before it is
    // told to anybody.
    if (!error && file->GetFile()) error = file->GetFile()->Flush();
    if (names) names->missingField = HLUtils::GetMissingFieldName(error);
    const std::string message = spec.errorMessage.empty() ? HLUtils::GetAnswerMessage(error) : spec.errorMessage;
    WriteAnswer(error, message, document, state->locale, answer);
}

std::string GetExecuteDAPIError(ExecuteDAPIError kind, const std::string& detail) {
    std::string text = EntryOf(kind).text;
    if (detail.empty()) return text;
    // Enough of a long detail for the characters quoted and the one after them, ending where a character starts.
    constexpr size_t kLongestCharacter = 4;
    size_t end = std::min(detail.size(), kLongestCharacter * (Unicode::kMostQuotedCharacters + 2));
    while (end < detail.size() && (static_cast<unsigned char>(detail[end]) & 0xC0) == 0x80) --end;
    const unistring quoted = Unicode::QuotedInPart(unistring::FromUTF8(std::string_view(detail).substr(0, end)));
    return text + " (" + quoted.ToUTF8() + ")";
}

std::string GetRapidJsonParseError(int code, size_t offset) {
    const bool known = code >= 0 && code < static_cast<int>(std::size(kParseErrorTexts));
    return std::string(known ? kParseErrorTexts[code] : "Unknown parsing error") + " at offset " +
           std::to_string(offset);
}

bool IsReadingRequest(std::string text) { return DAPIRequest(std::move(text)).OnlyReads(); }

bool ReadRequestNumber(std::string_view text, uint64_t& value) {
    uint64_t number = 0;
    if (!HLUtils::ReadWholeUnsigned(text, number) || number < 1 || number > kMaxRequestNumber) return false;
    value = number;
    return true;
}

uint64_t ValidateNumber(HLResultSetSpec& spec, const std::string& text) {
    uint64_t value = 0;
    if (!ReadRequestNumber(text, value)) Fail(spec, ExecuteDAPIError::kInvalidNumber);
    return value;
}

uint32_t ConvertDateFormatsParam(HLResultSetSpec& spec, const std::string& text) {
    uint64_t value = 0;
    if (!HLUtils::ReadWholeUnsigned(text, value) || value > std::numeric_limits<uint32_t>::max()) {
        Fail(spec, ExecuteDAPIError::kInvalidDateFormats);
    }
    return static_cast<uint32_t>(value);
}

}  // namespace Zelto
