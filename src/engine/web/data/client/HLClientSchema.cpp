/*
 * Turns field and table requests into changes of a file's schema, and also reads out a table's
 * fields and empties a layout of its records. Field creation fills a new field through a shared
 * step and commits it, while an edit leaves its changes pending on the caller's field. Dropping a
 * table and listing its fields each work on their own schema object, found by table name. Failures
 * come back as a returned DBError or, through HLUtils::CheckForError, as a thrown one.
 */
#include "engine/web/data/client/HLClient.h"

#include "datacore/catalog/DBMemberIterator.h"
#include "datacore/catalog/DBSchema.h"
#include "datacore/schema/DBField.h"
#include "datacore/schema/DBFieldCatalog.h"
#include "datacore/schema/DBTable.h"
#include "datacore/schema/DBTableAlias.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "datacore/schema/DBTableCatalog.h"
#include "engine/dataentry/DataEntryModel.h"
#include "engine/session/TFFileUser.h"
#include "engine/session/TFWindowModel.h"
#include "engine/web/data/HLUtils.h"

namespace Zelto {

using FieldType = DBField::FieldType;

DBError HLClient::CreateFieldFromFieldDef(DBFieldCatalog& catalog, HLFieldMetaData definition) {
    DBField field(catalog, KUnknown);
    if (DBError error = field.Create()) return error;
    // A refused name has already aborted the field inside this call, so the error only needs
    // passing on.
    if (DBError error = PopulateNewFieldFromFieldMetaData(field, definition)) return error;
    HLUtils::CheckForError(field.Commit(false, nullptr));
    return {};
}

// Expects a field on which Create has succeeded. The name goes last, as the one setting whose
// failure is checked, and a refusal discards the settings made before it.
DBError HLClient::PopulateNewFieldFromFieldMetaData(DBField& field, HLFieldMetaData& definition) {
    field.SetDataType(static_cast<DBDataType>(definition.dataType));
    field.SetFieldType(static_cast<FieldType>(definition.fieldType));
    field.SetMaxRepetitions(static_cast<uint16_t>(definition.repetitions));
    field.SetOptions(definition.options);
    if (DBError error = field.SetName(unistring::FromUTF8(definition.name))) {
        field.Abort();
        return error;
    }
    return {};
}

// Changes only what the definition marks as set and what differs from the field. Nothing is
// committed here: on success the field stays open and the caller must commit or abort it.
DBError HLClient::EditField(DBField& field, HLFieldMetaData& definition) {
    if (DBError error = field.Open(false)) return error;
    const DBField::Definition current = field.GetFieldDefinition();
    if (definition.dataTypeSet == 1 && static_cast<DBDataType>(definition.dataType) != current.dataType) {
        field.SetDataType(static_cast<DBDataType>(definition.dataType));
    }
    if (definition.fieldTypeSet == 1 && static_cast<FieldType>(definition.fieldType) != current.fieldType) {
        field.SetFieldType(static_cast<FieldType>(definition.fieldType));
    }
    // An empty name means that the field keeps its present one.
    if (!definition.name.empty()) {
        if (DBError error = field.SetName(unistring::FromUTF8(definition.name))) {
            field.Abort();
            HLUtils::CheckForError(error);
        }
    }
    // A count below 1 is ignored even when marked as set: with 3 repetitions now, a request for 0
    // leaves 3, and one for 5 sets 5.
    if (definition.repetitionsSet == 1 && definition.repetitions >= 1 &&
        static_cast<uint16_t>(definition.repetitions) != current.repetitions) {
        field.SetMaxRepetitions(static_cast<uint16_t>(definition.repetitions));
    }
    return {};
}

// Removes the table together with its occurrences in this file, as one schema change. An unknown
// name ends before anything is opened.
DBError HLClient::DeleteTable(TFFileUser& file, const std::string& tableName) {
    DBSchema schema(file);
    HBAbstractKey table;
    if (!schema.GetTableCatalog().GetKeyByName(unistring::FromUTF8(tableName), table)) return Error::kTableMissing;
    try {
        DBTableCatalog& tables = schema.GetTableCatalog();
        DBTableAliasCatalog& occurrences = schema.GetTableAliasCatalog();
        HLUtils::CheckForError(tables.Open(false));
        HLUtils::CheckForError(occurrences.Open(false));
        for (const HBAbstractKey& key : occurrences.GetMemberKeys()) {
            DBTableAlias occurrence(occurrences, key);
            const DBTableAlias::Definition definition = occurrence.GetDefinition();
            // An occurrence of another file's table is left alone, even when that table has the same key.
            if (definition.dataSource != KLocalToFile || definition.baseTable != table) continue;
            HLUtils::CheckForError(occurrence.Delete(nullptr));
        }
        DBTable doomed(tables, table);
        HLUtils::CheckForError(doomed.Delete(nullptr));
        // The single commit covers the occurrences and the table, so a failure in any earlier step
        // leaves neither half removed.
        HLUtils::CheckForError(schema.Commit(nullptr));
    } catch (const DBError& error) {
        schema.Abort();
        return error;
    }
    return {};
}

// Appends to the caller's list without clearing it, in field key order. After an error the list
// may hold the fields read so far.
DBError HLClient::GetTableMetadata(TFFileUser& file, const std::string& tableName,
                                   std::vector<HLFieldMetaData>& fields) {
    DBSchema schema(file);
    HBAbstractKey table;
    if (!schema.GetTableCatalog().GetKeyByName(unistring::FromUTF8(tableName), table)) return Error::kTableMissing;
    try {
        DBFieldCatalog& catalog = schema.GetFieldCatalog(table);
        for (const auto iterator = catalog.MakeFieldIterator(DBCatalog::OrderingID::kKey);
             iterator && iterator->Next();) {
            const DBField& field = iterator->Current();
            const DBField::Definition definition = field.GetFieldDefinition();
            HLFieldMetaData data;
            data.name = field.GetName().ToUTF8();
            data.fieldType = static_cast<int32_t>(definition.fieldType);
            data.dataType = static_cast<int32_t>(definition.dataType);
            data.isGlobal = definition.IsGlobal();
            data.repetitions = static_cast<int16_t>(definition.repetitions);
            data.repetitionStart = 1;
            data.displayType = HLFieldMetaData::kNoDisplayType;
            fields.push_back(std::move(data));
        }
    } catch (const DBError& error) {
        return error;
    }
    return {};
}

DBError HLClient::DeleteAllRecords(const std::string& layoutName, TFWindowModel* window, TFFileUser& file) {
    // The window must be on the layout first, since the deletion goes through that window's data
    // entry model; if the switch fails, no record is touched.
    if (DBError error = GotoLayoutByName(window, file, layoutName)) return error;
    return window->GetDataEntryModel().DeleteAllRows(false);
}

}  // namespace Zelto
