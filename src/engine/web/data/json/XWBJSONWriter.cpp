#include "engine/web/data/HLUtils.h"
#include "engine/web/data/WPError.h"
#include "engine/web/data/json/DataAPIVocabulary.h"
#include "engine/web/data/json/XWBJSON.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cmath>
#include <cstring>
#include <ostream>

namespace TFXWB {

namespace {

using Document = TFXWB::XWBJSON::Document;
using Value = TFXWB::XWBJSON::Value;

// A value text is always copied into the document. A string that is not copied is numeric text: its characters live
// in the document's allocator, and the answer writer writes them as a bare number token.
Value Text(const std::string& text, Document& document) {
    return Value(text.data(), static_cast<rapidjson::SizeType>(text.size()), document.GetAllocator());
}

Value NumericText(const std::string& text, Document& document) {
    auto* copy = static_cast<char*>(document.GetAllocator().Malloc(text.size() + 1));
    std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = '\0';
    return Value(rapidjson::StringRef(copy, text.size()));
}

Value Name(const char* name) { return Value(rapidjson::StringRef(name)); }

Value& Response(Document& document) { return document[RESPONSE_PROPERTY]; }
Value& Messages(Document& document) { return document[MESSAGES_PROPERTY]; }

void AddMember(Value& object, const char* name, Value value, Document& document) {
    object.AddMember(Name(name), value, document.GetAllocator());
}

Value Number(const Zelto::FieldValue& value) {
    if (!value.isDouble) return Value(static_cast<int64_t>(value.intValue));
    // A JSON number cannot hold what is not finite.
    if (!std::isfinite(value.doubleValue)) return Value();
    return Value(value.doubleValue);
}

/// The value of one field repetition; null for a kind that has no JSON form.
Value Scalar(const Zelto::FieldValue& value, Document& document) {
    switch (value.kind) {
        case Zelto::FieldValue::kText: return Text(value.text, document);
        case Zelto::FieldValue::kNumber: return Number(value);
        case Zelto::FieldValue::kNumericText: return NumericText(value.text, document);
        default: return Value();
    }
}

/// The stock writer, except that a string that is not a copy is numeric text: its characters, escaped as in a
/// string, without quotation marks.
class AnswerWriter : public rapidjson::Writer<XWBJSON::StringBuffer> {
public:
    using Base = rapidjson::Writer<XWBJSON::StringBuffer>;
    using Base::Base;

    bool String(const Ch* text, rapidjson::SizeType length, bool copy = false) {
        if (copy) return Base::String(text, length, copy);
        XWBJSON::StringBuffer escaped;
        Base quoted(escaped);
        quoted.String(text, length);
        return RawValue(escaped.GetString() + 1, escaped.GetSize() - 2, rapidjson::kNumberType);
    }
};

void AddFolderEntries(const std::list<Zelto::HLLayoutInfo>& layouts, Document& document, Value& array) {
    for (const Zelto::HLLayoutInfo& layout : layouts) {
        Value entry(rapidjson::kObjectType);
        AddMember(entry, NAME_PROPERTY, Text(layout.name, document), document);
        if (layout.isFolder) {
            AddMember(entry, IS_FOLDER_PROPERTY, Value(true), document);
            Value children(rapidjson::kArrayType);
            AddFolderEntries(layout.children, document, children);
            AddMember(entry, FOLDER_LAYOUT_NAMES_PROPERTY, std::move(children), document);
        } else {
            AddMember(entry, TABLE_PROPERTY, Text(layout.tableOccurrenceName, document), document);
        }
        array.PushBack(entry, document.GetAllocator());
    }
}

void AddScriptEntries(const std::list<Zelto::HLHierarchicalScriptListItem>& scripts, Document& document, Value& array) {
    for (const Zelto::HLHierarchicalScriptListItem& script : scripts) {
        Value entry(rapidjson::kObjectType);
        AddMember(entry, NAME_PROPERTY, Text(script.name, document), document);
        if (script.isFolder == 1) {
            Value children(rapidjson::kArrayType);
            AddScriptEntries(script.children, document, children);
            AddMember(entry, FOLDER_SCRIPT_NAMES_PROPERTY, std::move(children), document);
            AddMember(entry, IS_FOLDER_PROPERTY, Value(true), document);
        } else {
            AddMember(entry, IS_FOLDER_PROPERTY, Value(false), document);
        }
        array.PushBack(entry, document.GetAllocator());
    }
}

void AddFieldEntries(const Zelto::HLFieldEntries& fields, Value& object, Document& document) {
    for (const auto& [name, values] : fields) {
        Value value;
        XWBJSON::createFieldValue(values, value, document);
        object.AddMember(Text(name, document), value, document.GetAllocator());
    }
}

void AddRelatedSet(const Zelto::HLRelatedSetSpec& set, Value& record, Document& document) {
    Value info(rapidjson::kObjectType);
    if (!set.portalObjectName.empty()) {
        AddMember(info, PORTAL_OBJECT_NAME_PROPERTY, Text(set.portalObjectName, document), document);
    }
    AddMember(info, DATABASE_PROPERTY, Text(set.databaseName, document), document);
    AddMember(info, TABLE_PROPERTY, Text(set.tableOccurrenceName, document), document);
    AddMember(info, COUNT_PROPERTY, Value(static_cast<uint64_t>(set.foundCount)), document);
    AddMember(info, FETCH_COUNT_PROPERTY, Value(static_cast<uint64_t>(set.returnedCount)), document);
    auto existing = record.FindMember(RELATED_SET_PROPERTY);
    if (existing != record.MemberEnd()) {
        existing->value.PushBack(info, document.GetAllocator());
        return;
    }
    Value sets(rapidjson::kArrayType);
    sets.PushBack(info, document.GetAllocator());
    AddMember(record, RELATED_SET_PROPERTY, std::move(sets), document);
}

}  // namespace

void XWBJSON::InitAnswerDocument(Document& document) {
    document.SetObject();
    AddMember(document, RESPONSE_PROPERTY, Value(rapidjson::kObjectType), document);
    AddMember(document, MESSAGES_PROPERTY, Value(rapidjson::kArrayType), document);
}

void XWBJSON::addResultSetToDocument(const Zelto::HLDataSourceSpec& dataSource, int64_t foundCount,
                                     uint64_t returnedCount, Document& document) {
    Value info(rapidjson::kObjectType);
    AddMember(info, DATABASE_PROPERTY, Text(dataSource.databaseName, document), document);
    AddMember(info, LAYOUT_PROPERTY, Text(dataSource.layoutName, document), document);
    AddMember(info, TABLE_PROPERTY, Text(dataSource.tableName, document), document);
    AddMember(info, TOTAL_COUNT_PROPERTY, Value(static_cast<int64_t>(dataSource.totalRecordCount)), document);
    AddMember(info, COUNT_PROPERTY, Value(static_cast<int64_t>(foundCount)), document);
    AddMember(info, FETCH_COUNT_PROPERTY, Value(static_cast<uint64_t>(returnedCount)), document);
    AddMember(Response(document), RESULT_SET_PROPERTY, std::move(info), document);
}

void XWBJSON::addRowResultsToDocument(const std::vector<Zelto::RecordData>& records, Document& document) {
    Value data(rapidjson::kArrayType);
    data.Reserve(static_cast<rapidjson::SizeType>(records.size()), document.GetAllocator());
    for (const Zelto::RecordData& record : records) {
        Value object(rapidjson::kObjectType);
        Value fields(rapidjson::kObjectType);
        AddFieldEntries(record.fieldData, fields, document);
        AddMember(object, FIELD_DATA_PROPERTY, std::move(fields), document);
        Value portals(rapidjson::kObjectType);
        createPortalResults(record.portalData, portals, document);
        AddMember(object, PORTAL_DATA_PROPERTY, std::move(portals), document);
        addMetadata(record, object, document);
        if (!record.foreignResourceKey.empty()) {
            AddMember(object, FOREIGN_RESOURCE_KEY_PROPERTY, Text(record.foreignResourceKey, document), document);
        }
        for (const Zelto::HLRelatedSetSpec& set : record.relatedSets) AddRelatedSet(set, object, document);
        data.PushBack(object, document.GetAllocator());
    }
    AddMember(Response(document), DATA_PROPERTY, std::move(data), document);
}

void XWBJSON::createFieldValue(const std::vector<Zelto::FieldValue>& values, Value& target, Document& document) {
    if (values.size() < 2) {
        target = values.empty() ? Value() : Scalar(values.front(), document);
        return;
    }
    target.SetArray();
    for (const Zelto::FieldValue& value : values) {
        switch (value.kind) {
            case Zelto::FieldValue::kText: target.PushBack(Text(value.text, document), document.GetAllocator()); break;
            case Zelto::FieldValue::kNumber:
            case Zelto::FieldValue::kNumericText:
                target.PushBack(value.empty ? Value() : Scalar(value, document), document.GetAllocator());
                break;
            default: break;
        }
    }
}

void XWBJSON::createPortalResults(const std::vector<Zelto::HLPortalEntry>& portals, Value& target, Document& document) {
    for (const auto& [name, rows] : portals) {
        Value array(rapidjson::kArrayType);
        array.Reserve(static_cast<rapidjson::SizeType>(rows.size()), document.GetAllocator());
        for (const auto& [recordId, fields] : rows) {
            Value row(rapidjson::kObjectType);
            AddMember(row, RECORD_ID_PROPERTY, Text(recordId, document), document);
            AddFieldEntries(fields, row, document);
            array.PushBack(row, document.GetAllocator());
        }
        target.AddMember(Text(name, document), array, document.GetAllocator());
    }
}

void XWBJSON::addMetadata(const Zelto::RecordData& data, Value& record, Document& document) {
    for (const auto& [type, text] : data.recordMetaData) {
        const char* name = GetRecordMetaDataPropertyName(type);
        if (*name) AddMember(record, name, Text(text, document), document);
    }
}

const char* XWBJSON::GetRecordMetaDataPropertyName(Zelto::RecordMetaDataType type) {
    switch (type) {
        case Zelto::kRecordMetaDataRecordId: return RECORD_ID_PROPERTY;
        case Zelto::kRecordMetaDataModId: return MOD_ID_PROPERTY;
        default: return "";
    }
}

void XWBJSON::outputJSONString(std::string& text, const Document& document) {
    StringBuffer buffer(nullptr, 256);
    AnswerWriter writer(buffer);
    document.Accept(writer);
    text.assign(buffer.GetString(), buffer.GetSize());
}

void XWBJSON::addSessionTokenToObject(const std::string& token, Value& object, Document& document) {
    AddMember(object, TOKEN_PROPERTY, Text(token, document), document);
}

void XWBJSON::addErrorCode(const DBError& error, Value& object, Document& document) {
    const int code = static_cast<int16_t>(error.GetCode());
    AddMember(object, CODE_PROPERTY, Text(std::to_string(code), document), document);
}

void XWBJSON::addResultValue(const std::string& text, Value& object, Document& document) {
    AddMember(object, MESSAGE_PROPERTY, Text(text, document), document);
}

void XWBJSON::setResultErrorString(const DBError& error, Document& document) {
    setResultErrorString(error, document, {});
}

void XWBJSON::setResultErrorString(const DBError& error, Document& document, const std::string& message) {
    Value object(rapidjson::kObjectType);
    addErrorCode(error, object, document);
    if (!error) {
        addResultValue(OK, object, document);
    } else if (!message.empty()) {
        addResultValue(message, object, document);
    } else {
        addResultValue(Zelto::HLUtils::GetZeltoErrorStringFromError(error).ConvertToStdString(), object, document);
    }
    Messages(document).PushBack(object, document.GetAllocator());
}

void XWBJSON::addMessage(const char* name, const std::string& text, Document& document) {
    Value object(rapidjson::kObjectType);
    AddMember(object, name, Text(text, document), document);
    Messages(document).PushBack(object, document.GetAllocator());
}

void XWBJSON::addTokenValue(const std::string& token, Document& document) {
    AddMember(Response(document), TOKEN_PROPERTY, Text(token, document), document);
}

void XWBJSON::addModId(const std::string& modId, Document& document) {
    AddMember(Response(document), MOD_ID_PROPERTY, Text(modId, document), document);
}

void XWBJSON::addRecordId(const std::string& recordId, Document& document) {
    AddMember(Response(document), RECORD_ID_PROPERTY, Text(recordId, document), document);
}

void XWBJSON::addScriptResult(const std::string& result, const char* name, Document& document) {
    AddMember(Response(document), name, Text(result, document), document);
}

void XWBJSON::addScriptError(const std::string& error, const char* name, Document& document) {
    AddMember(Response(document), name, Text(error, document), document);
}

void XWBJSON::addSessionStatusValue(bool inUse, Document& document) {
    AddMember(Response(document), SESSION_STATUS_PROPERTY, Value(inUse), document);
}

void XWBJSON::addLayoutNamesInSubFolder(const std::list<Zelto::HLLayoutInfo>& layouts, Document& document,
                                        Value& array) {
    AddFolderEntries(layouts, document, array);
}

void XWBJSON::addLayoutList(const std::list<Zelto::HLLayoutInfo>& layouts, Document& document) {
    Value array(rapidjson::kArrayType);
    addLayoutNamesInSubFolder(layouts, document, array);
    AddMember(Response(document), LAYOUT_LIST_PROPERTY, std::move(array), document);
}

void XWBJSON::addDatabaseList(const std::vector<std::string>& names, Document& document) {
    Value array(rapidjson::kArrayType);
    for (const std::string& name : names) {
        Value entry(rapidjson::kObjectType);
        AddMember(entry, NAME_PROPERTY, Text(name, document), document);
        array.PushBack(entry, document.GetAllocator());
    }
    AddMember(Response(document), DATABASE_LIST_PROPERTY, std::move(array), document);
}

void XWBJSON::addScriptNamesInSubFolder(const std::list<Zelto::HLHierarchicalScriptListItem>& scripts,
                                        Document& document, Value& array) {
    AddScriptEntries(scripts, document, array);
}

void XWBJSON::addScriptNames(const std::list<Zelto::HLHierarchicalScriptListItem>& scripts, Document& document) {
    Value array(rapidjson::kArrayType);
    addScriptNamesInSubFolder(scripts, document, array);
    AddMember(Response(document), SCRIPT_LIST_PROPERTY, std::move(array), document);
}

bool WPError::IsAuthenticationError() const {
    switch (error.GetCode()) {
        case Zelto::Error::kNoPrivilege:
        case Zelto::Error::kAccountRequired:
        case Zelto::Error::kAccountInactive:
        case Zelto::Error::kPasswordExpired:
        case Zelto::Error::kInvalidAccountOrPassword:
        case Zelto::Error::kPasswordInvalid: return true;
        default: return false;
    }
}

std::ostream& operator<<(std::ostream& out, const WPError& error) {
    out << "error code = " << static_cast<int16_t>(error.error.GetCode());
    const Zelto::unistring text = error.error.GetErrorString();
    if (!text.IsEmpty()) out << ", error string = " << text.ConvertToStdString();
    return out;
}

}  // namespace TFXWB
