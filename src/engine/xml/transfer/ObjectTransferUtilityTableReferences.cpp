// References to fields, base tables and table occurrences, and the text of member ids.

#include "basekit/text/DotStringsManager.h"
#include "datacore/catalog/DBSchema.h"
#include "datacore/catalog/IObjectTransfer.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/resource/DBResource.h"
#include "datacore/schema/DBField.h"
#include "datacore/schema/DBFieldCatalog.h"
#include "datacore/schema/DBTable.h"
#include "datacore/schema/DBTableAlias.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "datacore/schema/DBTableCatalog.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/xml/transfer/ObjectTransferMatching.h"
#include "engine/xml/transfer/ObjectTransferSupport.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"
#include "strings/common.h"

namespace Zelto {

namespace {

/// The "id", "name" and "UUID" of a reference element; empty texts for a missing element.
struct ReferenceTexts {
    ReferenceTexts(const TF_XML_Results& xml, const TF_XML_Result* element)
        : id(xml.GetAttribute(kXMLEngine_id_Attribute, element)),
          name(xml.GetAttribute(kXMLEngine_name_Attribute, element)),
          uuid(xml.GetAttribute(kXMLEngine_UUID_Tag, element)) {}

    HBAbstractKey Match(DBCatalog& catalog, const unistring& ownerID) const {
        return ObjectTransfer_FindMatchingCatalogMemberUUID(&catalog, id, name, uuid, ownerID, nullptr);
    }

    unistring id;
    unistring name;
    unistring uuid;
};

unistring FieldMapKey(const HBAbstractKey& table, const unistring& tableName) {
    unistring key(DBTableAlias::IsBaseTable(table) ? kDotStringsBaseTableField : kDotStringsTableOccurrenceField);
    key += tableName;
    key += kDotStringsDoubleColon;
    return key;
}

/// The occurrences that a field catalog's references resolve in: its schema's while one is open, else its file's.
DBTableAliasCatalog& OccurrencesOf(const DBFieldCatalog& fields) {
    if (DBSchema* schema = fields.GetSchema()) return schema->GetTableAliasCatalog();
    return fields.GetFileUser().GetTableAliasCatalog();
}

DBFieldCatalog& FieldsOf(const DBFieldCatalog& fields, const HBAbstractKey& table) {
    if (DBSchema* schema = fields.GetSchema()) return schema->GetFieldCatalog(table);
    return fields.GetFieldCatalog(table);
}

/// A non-empty "repetition" of a "FieldReference"; 1 otherwise.
int16_t ReadRepetition(const TF_XML_Results& xml, const TF_XML_Result* reference) {
    const unistring repetition = xml.GetAttribute(kXMLEngine_repetition_Attribute, reference);
    return repetition.empty() ? int16_t{1} : static_cast<int16_t>(repetition.StringToNum() & 0xFFFF);
}

}  // namespace

void DBKeyToUnistring(const HBAbstractKey& key, unistring& text) {
    // Index keys read as serial numbers too, so they are told apart first. The absent key counts as serial number 0,
    // as the unresolved one does.
    if (key.IsInt32Key()) {
        text = SerialToTransferText(HBInt32Key(key).GetValue());
    } else if (key.IsInt16Key()) {
        text = SerialToTransferText(HBInt16Key(key).GetValue());
    } else if (key.IsValidSerialKey() || key == KNull) {
        text = SerialToTransferText(key.GetSerialKeyValue());
    } else {
        text = kMissingMemberIdText;
    }
}

TF_XML_Result* EmbedFieldReferenceInternal(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* element,
                                           const DBField& field, const DBFileUser& file, const HBAbstractKey& table,
                                           int16_t repetition, bool omitRepetition, bool withDataSource) {
    if (!element || !transfer) return nullptr;
    TF_XML_Result* reference = xml.AddChild(kXMLEngine_FieldReference_Tag, {}, element);
    unistring tableName;
    ObjectTransferUtility::EmbedBaseOrAliasTableReference(transfer, xml, reference, file, table, &tableName);
    if (tableName.empty()) tableName = Localized(StringId::kMissingTable);

    const unistring uuid = UUIDToTransferText(field.GetUUID());
    xml.SetAttribute(kXMLEngine_UUID_Tag, uuid, reference);
    if (!omitRepetition) {
        xml.SetAttribute(kXMLEngine_repetition_Attribute, unistring::NumToString(repetition), reference);
    }
    xml.SetAttribute(kXMLEngine_name_Attribute,
                     transfer->SetValueToMap(FieldMapKey(table, tableName), field.GetName(), true), reference);
    unistring id;
    DBKeyToUnistring(field.GetKey(), id);
    xml.SetAttribute(kXMLEngine_id_Attribute, id, reference);

    if (withDataSource && !DBTableAlias::IsBaseTable(table)) {
        const DBTableAlias occurrence(file.GetTableAliasCatalog(), table);
        const HBAbstractKey dataSource = occurrence.GetDefinition().dataSource;
        if (dataSource != KLocalToFile) {
            ObjectTransferUtility::EmbedExternal_DataSourceReferenceOnly(
                transfer, xml, reference, dataSource, file, xml.GetNodeAllDataAsHash(reference), true, uuid);
        }
    }
    return reference;
}

namespace ObjectTransferUtility {

TF_XML_Result* EmbedFieldReference(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* element,
                                   const DBFieldSpec& spec, const DBFileUser& file, bool omitRepetition,
                                   bool withDataSource) {
    const DBField field(file, spec.GetTableKey(), spec.GetFieldKey());
    return EmbedFieldReferenceInternal(transfer, xml, element, field, file, spec.GetTableKey(), spec.GetRepetition(),
                                       omitRepetition, withDataSource);
}

TF_XML_Result* EmbedFieldReference(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* element,
                                   const DBField& field, const HBAbstractKey& table, int16_t repetition,
                                   bool omitRepetition) {
    return EmbedFieldReferenceInternal(transfer, xml, element, field, field.GetFileUser(), table, repetition,
                                       omitRepetition, false);
}

TF_XML_Result* EmbedBaseOrAliasTableReference(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* element,
                                              const DBFileUser& file, const HBAbstractKey& table, unistring* name) {
    if (!element || !transfer) return nullptr;
    if (DBTableAlias::IsBaseTable(table)) {
        const DBTable base(file.GetTableCatalog(), table);
        if (name) base.GetMemberData(KName, *name);
        return EmbedBaseTableReference(transfer, xml, element, base);
    }
    const DBTableAlias occurrence(file.GetTableAliasCatalog(), table);
    if (name) *name = occurrence.GetName();
    return EmbedTableAliasReference(transfer, xml, element, file.GetTableAliasCatalog(), &occurrence.GetKey(), false);
}

TF_XML_Result* EmbedTableAliasReference(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* element,
                                        DBTableAliasCatalog& catalog, const HBAbstractKey* key, bool firstOccurrence) {
    if (!key || !element) return nullptr;
    const HBAbstractKey table = firstOccurrence ? catalog.GetFirstTableAliasKey(*key) : *key;
    if (table == KNull || table == KUnknown) return nullptr;

    const DBTableAlias occurrence(catalog, table);
    const bool exists = occurrence.Exists();
    const unistring id = exists ? SerialToTransferText(table.GetSerialKeyValue()) : unistring(kMissingMemberIdText);
    const unistring name = exists ? occurrence.GetName() : Localized(StringId::kMissingTable);
    TF_XML_Result* reference = xml.AddChild(kXMLEngine_TableOccurrenceReference_Tag, {}, element);
    SetReferenceAttributes(xml, reference, UUIDToTransferText(occurrence.GetUUID()),
                           transfer->SetValueToMap(unistring(kDotStringsTableOccurrence), name, true), id);
    return reference;
}

TF_XML_Result* EmbedBaseTableReference(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* element,
                                       const DBTable& table) {
    if (!element || !transfer || !table.Exists()) return nullptr;
    TF_XML_Result* reference = xml.AddChild(kXMLEngine_BaseTableReference_Tag, {}, element);
    unistring id;
    DBKeyToUnistring(table.GetKey(), id);
    SetReferenceAttributes(xml, reference, UUIDToTransferText(table.GetUUID()),
                           transfer->SetValueToMap(unistring(kDotStringsBaseTable), table.GetName(), true), id);
    return reference;
}

HBAbstractKey ExtractTableAliasReference(IObjectTransfer*, const TF_XML_Results& xml, const TF_XML_Result* element,
                                         DBTableAliasCatalog& catalog, const unistring& ownerID) {
    const TF_XML_Result* reference = xml.GetNextChildByName(kXMLEngine_TableOccurrenceReference_Tag, element);
    return ReferenceTexts(xml, reference).Match(catalog, ownerID);
}

HBAbstractKey ExtractBaseTableReference(IObjectTransfer*, const TF_XML_Results& xml, const TF_XML_Result* element,
                                        DBTableCatalog& catalog, const unistring& ownerID) {
    const TF_XML_Result* reference = xml.GetNextChildByName(kXMLEngine_BaseTableReference_Tag, element);
    return ReferenceTexts(xml, reference).Match(catalog, ownerID);
}

HBAbstractKey ExtractBaseOrAliasTableReference(IObjectTransfer* transfer, const TF_XML_Results& xml,
                                               const TF_XML_Result* element, const DBFileUser& file,
                                               const unistring& ownerID, bool& isOccurrence, HBAbstractKey* baseTable) {
    if (xml.GetNextChildByName(kXMLEngine_TableOccurrenceReference_Tag, element)) {
        isOccurrence = true;
        DBTableAliasCatalog& occurrences = file.GetTableAliasCatalog();
        const HBAbstractKey key = ExtractTableAliasReference(transfer, xml, element, occurrences, ownerID);
        if (baseTable) {
            *baseTable = key == KUnknown ? KUnknown : DBTableAlias(occurrences, key).GetDefinition().baseTable;
        }
        return key;
    }
    isOccurrence = false;
    const HBAbstractKey key = ExtractBaseTableReference(transfer, xml, element, file.GetTableCatalog(), ownerID);
    if (baseTable) *baseTable = key;
    return key;
}

DBFieldSpec ExtractFieldReference(IObjectTransfer* transfer, const TF_XML_Results& xml, const TF_XML_Result* element,
                                  DBFieldCatalog& fields, const unistring& ownerID) {
    DBFieldSpec spec(KUnknown, KUnknown, 1);
    TF_XML_Result* reference = element ? xml.GetNextChildByName(kXMLEngine_FieldReference_Tag, element) : nullptr;
    if (!reference) return spec;

    bool isOccurrence = false;
    HBAbstractKey baseTable = KUnknown;
    const HBAbstractKey table = ExtractBaseOrAliasTableReference(transfer, xml, reference, fields.GetFileUser(),
                                                                 ownerID, isOccurrence, &baseTable);
    if (table != KUnknown) {
        const DBTableAliasCatalog& occurrences = OccurrencesOf(fields);
        const HBAbstractKey context = isOccurrence ? table : occurrences.GetFirstTableAliasKey(baseTable);
        if (context != KUnknown) {
            spec.SetFieldKey(ReferenceTexts(xml, reference).Match(FieldsOf(fields, context), ownerID));
        }
    }
    spec.SetRepetition(ReadRepetition(xml, reference));
    spec.SetTableKey(table);
    return spec;
}

DBFieldSpec ExtractFieldReference(IObjectTransfer* transfer, const TF_XML_Results& xml, const TF_XML_Result* element,
                                  DBTableAliasCatalog& occurrences, const unistring& ownerID) {
    TF_XML_Result* reference = element ? xml.GetNextChildByName(kXMLEngine_FieldReference_Tag, element) : nullptr;
    bool isOccurrence = false;
    const HBAbstractKey table = ExtractBaseOrAliasTableReference(transfer, xml, reference, occurrences.GetFileUser(),
                                                                 ownerID, isOccurrence, nullptr);
    const DBTableAlias occurrence(occurrences, table);
    if (occurrence.GetDefinition().dataSource != KLocalToFile && !occurrence.IsForeignTable()) {
        // The fields of another database file are not looked up; the id stands as written.
        const int64_t id = xml.GetAttribute(kXMLEngine_id_Attribute, reference).StringToNum();
        return {table, HBAbstractKey::FromSerial(id > 0 ? static_cast<uint64_t>(id) : 0),
                ReadRepetition(xml, reference)};
    }
    return ExtractFieldReference(transfer, xml, element, occurrences.GetFieldCatalog(table), ownerID);
}

}  // namespace ObjectTransferUtility

}  // namespace Zelto
