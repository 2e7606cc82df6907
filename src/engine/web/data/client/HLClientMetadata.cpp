#include "engine/web/data/client/HLClient.h"

#include "datacore/catalog/DBMemberIterator.h"
#include "datacore/records/cursor/DBRecordCursor.h"
#include "datacore/schema/DBField.h"
#include "datacore/schema/DBFieldCatalog.h"
#include "datacore/schema/DBTableAlias.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "datacore/schema/sources/DBFileReference.h"
#include "datacore/schema/valuelists/DBValueListCatalog.h"
#include "datacore/schema/valuelists/DBValueListIterPtr.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/layout/objects/kinds/FieldLayoutObject.h"
#include "engine/layout/objects/kinds/PortalLayoutObject.h"
#include "engine/layout/objects/traversal/LayoutObjectVisitors.h"
#include "engine/session/TFFileUser.h"
#include "engine/session/TFWindowModel.h"
#include "engine/web/data/HLSession.h"
#include "engine/web/data/HLUtils.h"
#include "engine/web/data/json/DataAPIVocabulary.h"
#include "strings/common.h"

#include <algorithm>

namespace Zelto {
using ValueListType = DBValueList::ValueListType;

namespace {

struct ValueListTypeName {
    ValueListType type;
    const char* name;
};

constexpr ValueListTypeName kValueListTypeNames[] = {
    {ValueListType::kCustom, TFXWB::DBVALUELIST_CUSTOM},
    {ValueListType::kField, TFXWB::DBVALUELIST_FIELD},
    {ValueListType::kExternal, TFXWB::DBVALUELIST_EXTERNAL},
    {ValueListType::kCalculation, TFXWB::DBVALUELIST_CALCULATION},
};

bool MayRead(DBAccessLevel access) { return access != DBAccessLevel::kUnknown && access != DBAccessLevel::kNone; }

/// How a field is named to the client: its own name in the layout's occurrence, else qualified without the
/// repetition; a field that the account may not read shows the no-access text in place of its own name.
std::string FieldName(const TFFileUser& file, const HBAbstractKey& layoutTable, const DBFieldSpec& spec,
                      const DBField& field, bool checkAccess) {
    const bool readable = !checkAccess || MayRead(field.GetAccessLevel());
    const std::string noAccess = Localized(StringId::kNoAccess).ToUTF8();
    if (spec.GetTableKey() == layoutTable) return readable ? field.GetName().ToUTF8() : noAccess;
    std::string name = HLClient::GetRelatedFieldName(file, spec);
    if (readable) return name;
    // The qualified name ends in the plain one, which goes; the occurrence and its qualifier stay.
    const size_t plain = spec.WithRepetition(1).GetName(file, DBFieldSpec::NameForm::kPlain).ToUTF8().size();
    name.erase(name.size() - std::min(plain, name.size()));
    return name + noAccess;
}

/// The field objects of a layout that metadata reports: with the table view, not those hidden there nor those of
/// fields that no longer exist.
std::vector<FieldLayoutObject*> ReportedFieldObjects(const TFLayout& layout) {
    std::vector<FieldLayoutObject*> objects;
    const bool tableView = layout.IsViewStyleEnabled(TFLayout::ViewStyle::kTable);
    for (LayoutObject* object : layout.GetObjectStore(false).GetRoot().GetPreorderFilteredList(
             TypeLayoutObjectVisitor{LayoutObjectType::kField})) {
        auto* field = static_cast<FieldLayoutObject*>(object);
        if (tableView) {
            if (field->HasFlag(ObjectFlag::kHiddenColumn)) continue;
            const DBField& definition = field->GetField();
            if (definition.GetFieldType() == DBField::FieldType::kInvalid && definition.GetName().empty()) continue;
        }
        objects.push_back(field);
    }
    return objects;
}

/// The value list of a field object, when the file has it.
bool FindValueList(const TFFileUser& file, const HBAbstractKey& key, std::string& name) {
    if (!key.IsRealSerialKey()) return false;
    const DBValueList list(file, key);
    if (!list.Exists()) return false;
    name = list.GetName().ToUTF8();
    return true;
}

DBDataType ItemDataType(const TFFileUser& file, const DBValueList& list, const DBFieldSpec& field) {
    const ValueListType type = list.GetType();
    if (type == ValueListType::kCustom || type == ValueListType::kExternal) return DBDataType::kText;
    return DBField(file, field).GetDataType();
}

}  // namespace

DBError HLClient::GetLayoutMetadata(HLResultSetSpec& spec, std::vector<HLFieldMetaData>& fields,
                                    PortalFieldMap& portals, std::vector<HLValueListInfo>& valueLists,
                                    std::string& tableName) {
    TFWindowModel* window = spec.session->getWindowModel();
    TFFileUser& file = *spec.session->getFileUser();
    if (DBError error = GotoLayoutByName(window, file, spec.layoutName)) return error;
    const TFLayout& layout = window->GetLayout();
    if (!MayRead(layout.GetLayoutAccess())) return Error::kNoPrivilege;
    if (!spec.recordId.empty()) {
        if (DBError error = GoToRecord(window->GetRecordCursor(), spec.recordId)) return error;
    }

    const HBAbstractKey layoutTable = layout.GetTableAliasKey();
    DBError error;
    for (FieldLayoutObject* object : ReportedFieldObjects(layout)) {
        error = GatherFieldData(layoutTable, object->GetFieldSpec(), object->GetField(), object->GetValueListKey(),
                                object->GetOwningPortal(), static_cast<uint8_t>(object->GetDisplayType()),
                                static_cast<int16_t>(object->GetRepetitionCount()), spec, fields, portals, valueLists);
    }
    tableName = DBTableAlias(file, layoutTable).GetName().ToUTF8();
    return error;
}

DBError HLClient::GetFlatLayoutMetadata(HLResultSetSpec& spec, std::vector<HLFieldMetaData>& fields) {
    TFWindowModel* window = spec.session->getWindowModel();
    TFFileUser& file = *spec.session->getFileUser();
    if (DBError error = GotoLayoutByName(window, file, spec.layoutName)) return error;
    const TFLayout& layout = window->GetLayout();
    // The same rights as the full metadata: the names of a layout's fields are not for an account without access.
    if (!MayRead(layout.GetLayoutAccess())) return Error::kNoPrivilege;

    const HBAbstractKey layoutTable = layout.GetTableAliasKey();
    for (FieldLayoutObject* object : ReportedFieldObjects(layout)) {
        if (object->GetOwningPortal()) continue;
        const DBFieldSpec& fieldSpec = object->GetFieldSpec();
        const DBField& field = object->GetField();
        const DBField::Definition definition = field.GetFieldDefinition();
        HLFieldMetaData data;
        data.name = FieldName(file, layoutTable, fieldSpec, field, false);
        FindValueList(file, object->GetValueListKey(), data.valueList);
        data.fieldType = static_cast<int32_t>(definition.fieldType);
        data.dataType = static_cast<int32_t>(definition.dataType);
        data.isGlobal = definition.IsGlobal();
        data.repetitions = static_cast<int16_t>(object->GetRepetitionCount());
        data.repetitionStart = fieldSpec.GetRepetition();
        data.fieldId = fieldSpec.GetFieldKey().GetSerialKeyValue();
        fields.push_back(std::move(data));
    }
    return {};
}

DBError HLClient::GetTableMetadata(HLResultSetSpec& spec, std::vector<HLFieldMetaData>& fields, PortalFieldMap& portals,
                                   std::vector<HLValueListInfo>& valueLists, std::string& baseTableName,
                                   std::string& dataSourceName) {
    TFFileUser& file = *spec.session->getFileUser();
    unistring name = unistring::FromUTF8(spec.layoutName);
    HLUtils::DecodeFromHTML(name);
    HBAbstractKey occurrence;
    if (!file.GetTableAliasCatalog().GetKeyByName(name, occurrence)) return Error::kLayoutMissing;

    DBFieldCatalog& catalog = file.GetFieldCatalog(occurrence);
    DBError error;
    for (const HBAbstractKey& key : catalog.GetMemberKeys()) {
        const DBFieldSpec fieldSpec(occurrence, key, 1);
        const DBField field(file, fieldSpec);
        error = GatherFieldData(occurrence, fieldSpec, field, KUnknown, nullptr, HLFieldMetaData::kNoDisplayType, 1,
                                spec, fields, portals, valueLists);
    }

    HLUtils::GetDBTableNameFromDBTableAliasKey(file, occurrence, baseTableName);
    const DBTableAlias::Definition definition = DBTableAlias(file, occurrence).GetDefinition();
    if (definition.dataSource == KLocalToFile) {
        dataSourceName.clear();
    } else {
        dataSourceName = DBFileReference(file, definition.dataSource).GetName().ToUTF8();
    }
    return error;
}

DBError HLClient::GatherFieldData(const HBAbstractKey& layoutTable, const DBFieldSpec& spec, const DBField& field,
                                  const HBAbstractKey& valueList, PortalLayoutObject* portal, uint8_t displayType,
                                  int16_t repetitions, HLResultSetSpec& request, std::vector<HLFieldMetaData>& fields,
                                  PortalFieldMap& portals, std::vector<HLValueListInfo>& valueLists) {
    TFFileUser& file = *request.session->getFileUser();
    DBError error;
    HLFieldMetaData data;
    data.name = FieldName(file, layoutTable, spec, field, true);

    if (FindValueList(file, valueList, data.valueList)) {
        HLValueListInfo info;
        info.name = data.valueList;
        const DBValueList list(file, valueList);
        // The related values of a list limited to the current record need one.
        const bool needsRecord = list.GetType() == ValueListType::kField && list.HasOption(DBValueList::kRelatedOnly);
        if (!needsRecord || !request.recordId.empty()) {
            error = GetValueListValues(file, request.session->getWindowModel(), info);
        }
        valueLists.push_back(std::move(info));
    }

    const DBField::Definition definition = field.GetFieldDefinition();
    data.fieldType = static_cast<int32_t>(definition.fieldType);
    data.dataType = static_cast<int32_t>(definition.dataType);
    data.isGlobal = definition.IsGlobal();
    data.displayType = displayType;
    data.repetitions = repetitions;
    data.repetitionStart = spec.GetRepetition();
    data.autoEnter = HLUtils::DBFieldIsAutoEnter(field);
    data.fourDigitYear = HLUtils::DBFieldIsStrictFourYear(field);
    data.maxRepetitions = definition.repetitions;
    data.maxCharacters = definition.Has(DBField::kMaxLength) ? definition.maxDataLength : 0;
    data.notEmpty = definition.Has(DBField::kNotEmpty);
    data.numeric = definition.Has(DBField::kStrictNumber);
    data.timeOfDay = definition.Has(DBField::kStrictTimeOfDay);

    if (!portal) {
        fields.push_back(std::move(data));
    } else {
        std::string portalName;
        HLUtils::GetPortalTableName(&file, portal, portalName);
        portals[portalName].push_back(std::move(data));
    }
    return error;
}

DBError HLClient::GetValueLists(TFFileUser& file, std::vector<HLValueListInfo>& valueLists) {
    DBValueListCatalog& catalog = file.GetValueListCatalog();
    const std::unique_ptr<DBMemberIterator> lists = catalog.MakeIterator(DBCatalog::OrderingID::kName);
    if (!lists) return Error::kUnknown;
    while (lists->Next()) {
        const DBValueList list(file, lists->GetCurrentKey());
        valueLists.push_back({list.GetName().ToUTF8(), ValueListTypeToString(list.GetType()), {}});
    }
    return {};
}

DBError HLClient::GetValueListValues(TFFileUser& file, TFWindowModel* window, HLValueListInfo& info) {
    HBAbstractKey key;
    if (!file.GetValueListCatalog().GetKeyByName(unistring::FromUTF8(info.name), key)) {
        return Error::kValueListMissing;
    }
    const DBValueList list(file, key);

    std::unique_ptr<DBRecordCursor> record;
    HBAbstractKey table = KUnknown;
    if (window) {
        record = std::make_unique<DBRecordCursor>(window->GetRecordCursor());
        table = record->GetTableKey();
    }
    DBValueListIterPtr items;
    if (items.Setup(list, record.get(), table, DBDataType::kText, Locale(LocaleType::kCanonical))) return {};
    if (info.type.empty()) info.type = ValueListTypeToString(list.GetType());

    const DBDataType valueType = ItemDataType(file, list, list.GetPrimaryFieldSpec());
    const DBDataType displayType =
        list.HasSecondaryField() ? ItemDataType(file, list, list.GetSecondaryFieldSpec()) : valueType;
    DBError error;
    for (int64_t index = 0; index < items.GetCount(); ++index) {
        const DBValueListIterPtr::Item* item = items.GetItem(index);
        if (!item) continue;
        unistring value;
        error = HLUtils::ConvertDBDataToUnistring(valueType, item->value, value);
        if (error) continue;
        unistring display = value;
        if (list.HasSecondaryField()) {
            error = HLUtils::ConvertDBDataToUnistring(displayType, item->secondValue, display);
            if (error) continue;
        }
        info.items.push_back({display.ToUTF8(), value.ToUTF8()});
    }
    return error;
}

std::string HLClient::ValueListTypeToString(ValueListType type) {
    for (const ValueListTypeName& entry : kValueListTypeNames) {
        if (entry.type == type) return entry.name;
    }
    return {};
}

}  // namespace Zelto
