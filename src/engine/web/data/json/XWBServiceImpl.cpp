#include "engine/web/data/json/XWBServiceImpl.h"

#include "engine/web/data/HLUtils.h"
#include "engine/web/data/json/DataAPIVocabulary.h"

#include <rapidjson/document.h>

using namespace TFXWB;

namespace Zelto {

namespace {

using Document = TFXWB::XWBJSON::Document;
using Value = TFXWB::XWBJSON::Value;

Value Text(const std::string& text, Document& document) {
    return Value(text.data(), static_cast<rapidjson::SizeType>(text.size()), document.GetAllocator());
}

void Add(Value& object, const char* name, Value value, Document& document) {
    object.AddMember(rapidjson::StringRef(name), value, document.GetAllocator());
}

}  // namespace

void XWBServiceImpl::addCompleteLayoutMetaData(std::vector<HLFieldMetaData>& fields,
                                               std::map<std::string, std::vector<HLFieldMetaData>> portals,
                                               std::vector<HLValueListInfo>& valueLists, Document& document) {
    Value& response = document[RESPONSE_PROPERTY];
    Value fieldArray(rapidjson::kArrayType);
    buildLayoutFieldMetaDataArray(fields, fieldArray, document);
    Add(response, FIELD_META_DATA_PROPERTY, std::move(fieldArray), document);

    Value portalObject(rapidjson::kObjectType);
    for (auto& [name, portalFields] : portals) {
        Value array(rapidjson::kArrayType);
        buildLayoutFieldMetaDataArray(portalFields, array, document);
        portalObject.AddMember(Text(name, document), array, document.GetAllocator());
    }
    Add(response, PORTAL_META_DATA_PROPERTY, std::move(portalObject), document);

    if (valueLists.empty()) return;
    Value lists(rapidjson::kArrayType);
    for (const HLValueListInfo& list : valueLists) {
        Value entry(rapidjson::kObjectType);
        Add(entry, NAME_PROPERTY, Text(list.name, document), document);
        Add(entry, TYPE_PROPERTY, Text(list.type, document), document);
        Value values(rapidjson::kArrayType);
        for (const HLValueListItem& item : list.items) {
            Value value(rapidjson::kObjectType);
            if (!item.displayValue.empty())
                Add(value, DISPLAY_VALUE_PROPERTY, Text(item.displayValue, document), document);
            Add(value, VALUE_PROPERTY, Text(item.value, document), document);
            values.PushBack(value, document.GetAllocator());
        }
        Add(entry, VALUES_PROPERTY, std::move(values), document);
        lists.PushBack(entry, document.GetAllocator());
    }
    Add(response, VALUE_LISTS_PROPERTY, std::move(lists), document);
}

void XWBServiceImpl::buildLayoutFieldMetaDataArray(std::vector<HLFieldMetaData>& fields, Value& array,
                                                   Document& document) {
    for (const HLFieldMetaData& field : fields) {
        Value object(rapidjson::kObjectType);
        Add(object, NAME_PROPERTY, Text(field.name, document), document);
        Add(object, TYPE_PROPERTY,
            Text(HLUtils::DBFieldTypeToString(static_cast<HLUtils::FieldType>(field.fieldType)), document), document);
        const std::string displayType = HLUtils::TDisplayTypeToString(field.displayType);
        if (!displayType.empty()) Add(object, DISPLAY_TYPE_PROPERTY, Text(displayType, document), document);
        Add(object, FIELD_DATA_TYPE_PROPERTY,
            Text(HLUtils::DBDataTypeToString(static_cast<DBDataType>(field.dataType)), document), document);
        Add(object, GLOBAL_FIELD_PROPERTY, Value(field.isGlobal), document);
        Add(object, AUTO_ENTER_PROPERTY, Value(field.autoEnter), document);
        Add(object, FOUR_DIGIT_YEAR_PROPERTY, Value(field.fourDigitYear), document);
        Add(object, MAX_REPETITIONS_PROPERTY, Value(static_cast<unsigned>(field.maxRepetitions)), document);
        Add(object, MAX_CHARS_PROPERTY, Value(static_cast<unsigned>(field.maxCharacters)), document);
        Add(object, NOT_EMPTY_PROPERTY, Value(field.notEmpty), document);
        Add(object, NUMERIC_FIELD_PROPERTY, Value(field.numeric), document);
        Add(object, TIME_OF_DAY_FIELD_PROPERTY, Value(field.timeOfDay), document);
        if (!field.valueList.empty()) Add(object, FIELD_VALUE_LIST_PROPERTY, Text(field.valueList, document), document);
        Add(object, REPETITION_START_PROPERTY, Value(static_cast<uint32_t>(field.repetitionStart)), document);
        Add(object, REPETITION_END_PROPERTY,
            Value(static_cast<uint32_t>(field.repetitionStart + field.repetitions - 1)), document);
        array.PushBack(object, document.GetAllocator());
    }
}

}  // namespace Zelto
