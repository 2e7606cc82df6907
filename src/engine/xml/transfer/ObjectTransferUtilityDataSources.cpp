// References to external data sources in transfer documents: the source of a table occurrence (this file, another
// database file or an ODBC source), a data source itself, the file of a script trigger and a value list of another
// file. Data sources are found again by name.

#include "engine/xml/transfer/ObjectTransferUtility.h"

#include <memory>

#include "basekit/text/DotStringsManager.h"
#include "datacore/catalog/DBMemberIterator.h"
#include "datacore/catalog/IObjectTransfer.h"
#include "datacore/catalog/M_DBNameList.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/schema/DBTable.h"
#include "datacore/schema/DBTableAlias.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "datacore/schema/DBTableCatalog.h"
#include "datacore/schema/DBTableIdentity.h"
#include "datacore/schema/sources/DBFileRefCatalog.h"
#include "datacore/schema/sources/DBFileReference.h"
#include "datacore/schema/valuelists/DBValueList.h"
#include "datacore/schema/valuelists/DBValueListCatalog.h"
#include "datacore/store/Keys.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/session/TFFileUser.h"
#include "engine/xml/transfer/ObjectTransferMatching.h"
#include "engine/xml/transfer/ObjectTransferSupport.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"
#include "strings/common.h"
#include "strings/step_labels.h"

namespace Zelto {

namespace {

using Node = TF_XML_Result;

// The decimal serial number that the writers below put into id attributes. The readers look a data
// source up by name instead. They take a key from the id only for a table or value list that the
// other file cannot resolve by name, because it is out of reach or because the document gives the
// id alone.
unistring SerialText(const HBAbstractKey& key) { return unistring::NumToString(key.GetSerialKeyValue()); }

/// The other database file of a data source; null when it cannot be reached.
std::shared_ptr<DBFileUser> OpenReferencedFile(const DBFileUser& file, const HBAbstractKey& dataSource) {
    // The caller receives a share in the opened file. It must hold that pointer for as long as it
    // uses the file's catalogs, since tables and value lists are looked up through references into
    // them.
    std::shared_ptr<DBFileUser> other;
    // A result that tests true is an error. Whatever was put into the pointer is then dropped, so
    // callers need only test for null.
    if (DBFileReference(file, dataSource).GetReferencedFileUser(other)) return nullptr;
    return other;
}

/// The key that the catalog's name list gives for the "name" of `reference`; KUnknown for an empty name or none.
HBAbstractKey KeyByName(const TF_XML_Results& xml, const Node* reference, const M_DBNameList* names) {
    // Neither the id nor the UUID of the element is consulted. A reference with id 5 and name
    // "Archive" gives the key that "Archive" has in this catalog, say 2, because serial numbers of
    // the document may belong to other members here.
    const unistring name = xml.GetAttribute(kXMLEngine_name_Attribute, reference);
    if (name.empty() || !names) return KUnknown;
    HBAbstractKey key;
    if (!names->GetKeyByName(name, key)) return KUnknown;
    return key;
}

}  // namespace

// Writes one source element whose type attribute tells which of three forms follows: a table of
// this file, a table of another file with its data source, or an ODBC source with its remote
// table. ExtractAndSetAliasTableSourceReference branches on that attribute, so both methods have
// to agree on its values. An occurrence that does not exist writes nothing.
Node* ObjectTransferUtility::EmbedAliasTableSourceReference(IObjectTransfer* transfer, TF_XML_Results& xml,
                                                            Node* parent, const DBTableAlias& occurrence) {
    if (!parent || !transfer || !occurrence.Exists()) return nullptr;
    Node* source = xml.AddChild(kXMLEngine_BaseTableSourceReference_Tag, {}, parent);
    const DBFileUser& file = occurrence.GetFileUser();
    const DBTableAlias::Definition definition = occurrence.GetDefinition();

    // Foreign tables are sorted out first. They too have a data source that is not this file, and
    // would otherwise reach the last branch, which tries to open the source as a database file.
    if (occurrence.IsForeignTable()) {
        xml.SetAttribute(kXMLEngine_type_Attribute, kXMLEngine_ODBCDataSourceReference_Tag, source);
        // The counted pointer keeps the identity alive while the plain pointer taken from it is in
        // use. An identity of another kind makes the cast null, and then the reference is written
        // without the element for the remote table.
        const RefCountedObjPtr<const DBTableIdentity> identity = occurrence.GetTableIdentity();
        EmbedODBCReference(transfer, xml, source, file, definition.dataSource,
                           dynamic_cast<const ODBCTableIdentity*>(identity.get()));
    } else if (definition.dataSource == KLocalToFile) {
        xml.SetAttribute(kXMLEngine_type_Attribute, kXMLEngine_BaseTableReference_Tag, source);
        EmbedBaseTableReference(transfer, xml, source,
                                DBTable(occurrence.GetCatalog().GetTableCatalog(), definition.baseTable));
    } else {
        xml.SetAttribute(kXMLEngine_type_Attribute, kXMLEngine_ExternalDataSourceReference_Tag, source);
        // Three outcomes follow. A table found in the other file is written in full. Otherwise a
        // table with serial 131 and kept name "Orders" is written with just that name and id,
        // without a UUID. With neither a real serial nor a kept name there is no table element at
        // all. The data source reference is added in each case.
        const std::shared_ptr<DBFileUser> other = OpenReferencedFile(file, definition.dataSource);
        const unistring keptName = occurrence.GetBaseTableName();
        if (other && DBTable(other->GetTableCatalog(), definition.baseTable).Exists()) {
            EmbedBaseTableReference(transfer, xml, source, DBTable(other->GetTableCatalog(), definition.baseTable));
        } else if (definition.baseTable.IsRealSerialKey() || !keptName.empty()) {
            // Without the other file only what this file keeps of the table is known here: it leads to the table once
            // the file is back.
            Node* table = xml.AddChild(kXMLEngine_BaseTableReference_Tag, {}, source);
            if (!keptName.empty()) {
                xml.SetAttribute(kXMLEngine_name_Attribute,
                                 transfer->SetValueToMap(unistring(kDotStringsBaseTable), keptName, true), table);
            }
            if (definition.baseTable.IsRealSerialKey()) {
                xml.SetAttribute(kXMLEngine_id_Attribute, SerialText(definition.baseTable), table);
            }
        }
        EmbedDataSourceReference(transfer, xml, source, definition.dataSource, file, true);
    }
    return source;
}

// Resolves the source element under the parent and stores data source, table key and, where
// needed, the table's name in the occurrence. The key is also returned and may be KNull or
// KUnknown. The data source has to be resolved before the table, because it decides in which
// file's catalog the table is looked up.
HBAbstractKey ObjectTransferUtility::ExtractAndSetAliasTableSourceReference(
    IObjectTransfer* transfer, TF_XML_Results& xml, Node* parent, DBTableAlias& occurrence, DBTableAliasCatalog*,
    DBTableCatalog& tables, const unistring& ownerID) {
    HBAbstractKey result = KUnknown;
    const DBFileUser& file = occurrence.GetFileUser();
    Node* source = parent ? xml.GetNextChildByName(kXMLEngine_BaseTableSourceReference_Tag, parent) : nullptr;
    // The kept name is cleared before the branches run, so that an occurrence whose table is found
    // does not go on holding a name from an earlier definition. Only the paths that leave an
    // external table unresolved set it again.
    const unistring type = xml.GetAttribute(kXMLEngine_type_Attribute, source);
    (void)occurrence.SetBaseTableName({});

    if (type.CaseInsensitiveEqual(kXMLEngine_ExternalDataSourceReference_Tag)) {
        const HBAbstractKey dataSource = ExtractDataSourceReference(transfer, xml, source, file);
        (void)occurrence.SetBaseTableFile(dataSource);
        const Node* table = xml.GetNextChildByName(kXMLEngine_BaseTableReference_Tag, source);
        // A table named by its id alone was saved while the other file was out of reach.
        const bool byIdAlone = table && xml.GetAttribute(kXMLEngine_name_Attribute, table).empty() &&
                               xml.GetAttribute(kXMLEngine_UUID_Tag, table).empty();
        // A table given by id alone does not even cause the other file to be opened. An element
        // with id 131 and neither name nor UUID goes to the last branch below, which stores key
        // 131 and an empty name.
        const std::shared_ptr<DBFileUser> other = byIdAlone ? nullptr : OpenReferencedFile(file, dataSource);
        if (other) {
            // The lookup runs in the other file's table catalog. The catalog passed in as "tables"
            // is that of the importing side, where the same name could mean a different table.
            result = ExtractBaseTableReference(transfer, xml, source, other->GetTableCatalog(), ownerID);
            if (table && (result == KNull || result == KUnknown)) {
                // A table that the other file lacks is named, and the occurrence keeps its name there for a save.
                xml.PassOverUnresolved(table);
                (void)occurrence.SetBaseTableName(xml.GetAttribute(kXMLEngine_name_Attribute, table));
            }
        } else {
            // The other file is out of reach: keep the table it had there, by its id and name, to be resolved once it
            // can be opened.
            result = HBAbstractKey::FromSerial(
                static_cast<uint64_t>(xml.GetAttribute(kXMLEngine_id_Attribute, table).StringToNum()));
            (void)occurrence.SetBaseTableName(xml.GetAttribute(kXMLEngine_name_Attribute, table));
        }
    } else if (type.CaseInsensitiveEqual(kXMLEngine_ODBCDataSourceReference_Tag)) {
        (void)occurrence.SetBaseTableFile(
            ExtractODBCReference(transfer, xml, source, file.GetFileRefCatalog(), {}, nullptr));
        // The remote table is described by a sibling of the ODBC reference, as EmbedODBCReference
        // writes it. Only its table name is used for the match, which is made in "tables"; the
        // catalog and schema names are not read here.
        const Node* remote = xml.GetNextChildByName(kXMLEngine_Source_Tag, source);
        result = ObjectTransfer_FindMatchingCatalogMemberUUID(
            &tables, {}, xml.GetAttribute(kXMLEngine_tableName_Attribute, remote), {}, ownerID, nullptr);
    } else {
        // This branch takes the local type and also every type value that the two tests above do
        // not recognise.
        result = ExtractBaseTableReference(transfer, xml, source, tables, ownerID);
    }
    (void)occurrence.SetBaseTableKey(result);
    // The result has been stored in the occurrence even if it is KNull or KUnknown, so a caller
    // that wants to report an unresolved table has to test the returned key.
    return result;
}

// Adds a child element for the data source and leaves its attributes to SetDataSourceAttributes,
// which the design report also uses to put the same attributes directly on its entries.
Node* ObjectTransferUtility::EmbedDataSourceReference(IObjectTransfer* transfer, TF_XML_Results& xml, Node* parent,
                                                      const HBAbstractKey& dataSource, const DBFileUser& file,
                                                      bool placeholder) {
    if (!parent) return nullptr;
    Node* reference = xml.AddChild(kXMLEngine_DataSourceReference_Tag, {}, parent);
    SetDataSourceAttributes(transfer, xml, reference, dataSource, file, placeholder);
    return reference;
}

// Writes name, id and, for a source that has a name, the UUID. The placeholder flag matters only
// for KNull, where it chooses between the text for the current file and the text for a missing
// item. The transfer must not be null when the source has a name.
void ObjectTransferUtility::SetDataSourceAttributes(IObjectTransfer* transfer, TF_XML_Results& xml, Node* element,
                                                    const HBAbstractKey& dataSource, const DBFileUser& file,
                                                    bool placeholder) {
    unistring name;
    if (dataSource == KNull) {
        name = Localized(placeholder ? StringId::kStepCurrentFile : StringId::kMissingItem);
    } else {
        // An empty name is the sign that the source cannot be found. For such a source with serial
        // 3 the element gets the missing-item text as name and id 3, but no UUID. Placeholder
        // texts are written as they are, without going through the transfer's string map.
        const DBFileReference source(file, dataSource);
        source.GetMemberData(KName, name);
        if (name.empty()) {
            name = Localized(StringId::kMissingItem);
        } else {
            xml.SetAttribute(kXMLEngine_UUID_Tag, source.GetUUID().ConvertToHex(), element);
            name = transfer->SetValueToMap(unistring(kDotStringsDataSource), name, true);
        }
    }
    xml.SetAttribute(kXMLEngine_name_Attribute, name, element);
    xml.SetAttribute(kXMLEngine_id_Attribute, SerialText(dataSource), element);
}

// Three results are told apart: KUnknown when there is no element or no source of that name, KNull
// when the id is zero, and otherwise the key found by name in this file.
HBAbstractKey ObjectTransferUtility::ExtractDataSourceReference(IObjectTransfer*, TF_XML_Results& xml, Node* parent,
                                                                const DBFileUser& file) {
    const Node* reference = parent ? xml.GetNextChildByName(kXMLEngine_DataSourceReference_Tag, parent) : nullptr;
    if (!reference) return KUnknown;
    // The zero id is tested before the name is read. Such an element can carry a localized
    // placeholder as its name, and looking that text up could only fail or hit an unrelated source
    // of the same name.
    if (xml.GetAttribute(kXMLEngine_id_Attribute, reference).StringToNum() == 0) return KNull;
    const auto* application = dynamic_cast<const TFFileUser*>(&file);
    if (!application) return KUnknown;
    // The path list is marked as read only after the name has led to a real source. If it has not,
    // the paths are left unmarked, since they may be the only hint of where the source led.
    const HBAbstractKey source = KeyByName(xml, reference, application->GetFileRefCatalog().GetNameList());
    // The paths that the writer gives beside the name say again where the file's own source leads.
    if (source.IsRealSerialKey())
        xml.MarkReadWhole(xml.GetNextChildByName(kXMLEngine_UniversalPathList_Tag, reference));
    return source;
}

// Writes the reference and, when an identity is given, a second element beside it that describes
// the remote table. Table, catalog and schema names share one category of the transfer's string
// map, while the name of the data source goes under its own.
Node* ObjectTransferUtility::EmbedODBCReference(IObjectTransfer* transfer, TF_XML_Results& xml, Node* parent,
                                                const DBFileUser& file, const HBAbstractKey& dataSource,
                                                const ODBCTableIdentity* identity) {
    if (!parent || !transfer) return nullptr;
    const DBFileReference source(file, dataSource);
    Node* reference = xml.AddChild(kXMLEngine_ODBCDataSourceReference_Tag, {}, parent);
    xml.SetAttribute(kXMLEngine_UUID_Tag, source.GetUUID().ConvertToHex(), reference);
    xml.SetAttribute(kXMLEngine_dsn_Attribute, source.GetDsn(), reference);
    xml.SetAttribute(kXMLEngine_name_Attribute,
                     transfer->SetValueToMap(unistring(kDotStringsExternalDataSource), source.GetName(), true),
                     reference);
    xml.SetAttribute(kXMLEngine_id_Attribute, SerialText(dataSource), reference);
    if (identity) {
        // Beside the reference, not inside it.
        Node* remote = xml.AddChild(kXMLEngine_Source_Tag, {}, parent);
        const unistring category(kDotStringsBaseTable);
        xml.SetAttribute(kXMLEngine_tableName_Attribute,
                         transfer->SetValueToMap(category, identity->GetTableName(), true), remote);
        xml.SetAttribute(kXMLEngine_catalogName_Attribute,
                         transfer->SetValueToMap(category, identity->GetCatalogName(), true), remote);
        xml.SetAttribute(kXMLEngine_schemaName_Attribute,
                         transfer->SetValueToMap(category, identity->GetSchemaName(), true), remote);
    }
    return reference;
}

// KNull means that the parent has no ODBC reference, KUnknown that it has one whose name is empty
// or not in the catalog. The DSN, UUID and id that the writer adds are not used to find the
// source.
HBAbstractKey ObjectTransferUtility::ExtractODBCReference(IObjectTransfer*, TF_XML_Results& xml, Node* parent,
                                                          DBFileRefCatalog& catalog, const unistring&,
                                                          const ODBCTableIdentity*) {
    const Node* reference = parent ? xml.GetNextChildByName(kXMLEngine_ODBCDataSourceReference_Tag, parent) : nullptr;
    if (!reference) return KNull;
    return KeyByName(xml, reference, catalog.GetNameList());
}

// Unlike EmbedDataSourceReference, this writes nothing for a key without a real serial, so no
// placeholder ever appears here. It also adds the source's paths as one text, with a carriage
// return passed as the separator. The transfer must not be null.
Node* ObjectTransferUtility::EmbedFileReference(IObjectTransfer* transfer, TF_XML_Results& xml, Node* parent,
                                                const DBFileUser& file, const HBAbstractKey& dataSource) {
    if (!parent || !dataSource.IsRealSerialKey()) return nullptr;
    const DBFileReference source(file, dataSource);
    Node* reference = xml.AddChild(kXMLEngine_DataSourceReference_Tag, {}, parent);
    xml.SetAttribute(kXMLEngine_UUID_Tag, source.GetUUID().ConvertToHex(), reference);
    xml.SetAttribute(kXMLEngine_name_Attribute,
                     transfer->SetValueToMap(unistring(kDotStringsFile), source.GetName(), true), reference);
    xml.SetAttribute(kXMLEngine_id_Attribute, SerialText(dataSource), reference);
    xml.AddChild(kXMLEngine_UniversalPathList_Tag, source.GetUniversalPathListAsString(u'\r'), reference);
    return reference;
}

HBAbstractKey ObjectTransferUtility::ExtractFileReference(IObjectTransfer*, TF_XML_Results& xml, Node* parent,
                                                          DBFileRefCatalog& catalog) {
    if (!parent) return KNull;
    // The writer names the element "DataSourceReference"; "FileReference" is the older name.
    const Node* reference = xml.GetNextChildByName(kXMLEngine_FileReference_Tag, parent);
    // The second name is tried only if the first is absent, so a parent that contains both
    // elements is read from the older one.
    if (!reference) reference = xml.GetNextChildByName(kXMLEngine_DataSourceReference_Tag, parent);
    if (!reference) return KNull;
    return KeyByName(xml, reference, catalog.GetNameList());
}

// Writes what can be known of a value list in another file. A list found there gives UUID, name
// and id. With the file out of reach, key 7 and kept name "Colours" give name and id alone, which
// ExtractExternalValueListReference can take back unresolved.
Node* ObjectTransferUtility::EmbedExternalValueListReference(IObjectTransfer* transfer, TF_XML_Results& xml,
                                                             Node* parent, const DBFileUser& file,
                                                             const HBAbstractKey& dataSource,
                                                             const HBAbstractKey& valueList,
                                                             const unistring& keptName) {
    if (!parent || !dataSource.IsRealSerialKey()) return nullptr;
    const std::shared_ptr<DBFileUser> other = OpenReferencedFile(file, dataSource);
    // The list built on KUnknown stands for a file that cannot be opened, so that the code below
    // can ask Exists() without testing the file again.
    const DBValueList list = other ? DBValueList(other->GetValueListCatalog(), valueList) : DBValueList(file, KUnknown);
    // Nothing is written only if all three sources of information fail: no list, no real serial
    // and no kept name. Any one of them is enough for an element.
    if (!list.Exists() && !valueList.IsRealSerialKey() && keptName.empty()) return nullptr;
    Node* reference = xml.AddChild(kXMLEngine_ValueListReference_Tag, {}, parent);
    // Without the other file, or without the list there, what this file keeps of the list is written: it leads to the
    // list once the file has it.
    const unistring name = list.Exists() ? list.GetName() : keptName;
    if (list.Exists()) xml.SetAttribute(kXMLEngine_UUID_Tag, list.GetUUID().ConvertToHex(), reference);
    if (!name.empty()) {
        xml.SetAttribute(kXMLEngine_name_Attribute,
                         transfer->SetValueToMap(unistring(kDotStringsValueList), name, true), reference);
    }
    if (list.Exists() || valueList.IsRealSerialKey()) {
        xml.SetAttribute(kXMLEngine_id_Attribute, SerialText(valueList), reference);
    }
    return reference;
}

// The kept name is an output that is set only when the other file cannot be opened. On every other
// path the caller's string stays as it was, so it should be empty before the call.
HBAbstractKey ObjectTransferUtility::ExtractExternalValueListReference(IObjectTransfer*, TF_XML_Results& xml,
                                                                       Node* parent, const DBFileUser& file,
                                                                       const HBAbstractKey& dataSource,
                                                                       unistring* keptName) {
    const Node* reference = parent ? xml.GetNextChildByName(kXMLEngine_ValueListReference_Tag, parent) : nullptr;
    if (!reference) return KNull;
    const int64_t id = xml.GetAttribute(kXMLEngine_id_Attribute, reference).StringToNum();
    // The sign is tested before the conversion to an unsigned serial, because -1 would otherwise
    // become 18446744073709551615. An id of 12 gives key 12, while 0 and -1 give KUnknown.
    const HBAbstractKey documentKey = id > 0 ? HBAbstractKey::FromSerial(static_cast<uint64_t>(id)) : KUnknown;
    const unistring name = xml.GetAttribute(kXMLEngine_name_Attribute, reference);
    const bool byIdAlone = name.empty() && xml.GetAttribute(kXMLEngine_UUID_Tag, reference).empty();
    // The list of a file out of reach keeps the id and the name that the document gives, to be resolved once it can
    // be opened.
    const std::shared_ptr<DBFileUser> other = OpenReferencedFile(file, dataSource);
    if (!other) {
        if (keptName) *keptName = name;
        return documentKey;
    }
    DBValueListCatalog& lists = other->GetValueListCatalog();
    // Once the file is open, an id without a name counts only if a list with that serial exists
    // there. The condition before the question mark covers both tests, so a missing list gives
    // KUnknown instead of a dangling key.
    if (byIdAlone) return documentKey != KUnknown && DBValueList(lists, documentKey).Exists() ? documentKey : KUnknown;
    // A named list is looked up by name alone. If the other file has no such list the result is
    // KUnknown, even when the document gives an id, as that number might belong to a different
    // list there.
    return KeyByName(xml, reference, lists.GetNameList());
}

}  // namespace Zelto
