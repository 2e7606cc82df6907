/*
 * Writes base tables as XML and reads them back, with their fields nested inside when
 * mIncludeFields is on and with the ODBC source of a shadow table. A read commits the table first,
 * then adds the source and the fields, and commits again before the table is listed. Each table's
 * fields go through an ObjectTransferFields of their own, which also remembers the formulas that
 * must be set again. That happens right after the table's last field or, with mFormulasAfterward
 * on, in Replay_ProcessList, for which the field readers are kept alive in mWaitingFields.
 */
#include "engine/xml/transfer/catalogs/ObjectTransferTables.h"

#include <utility>

#include "basekit/text/DotStringsManager.h"
#include "datacore/catalog/DBMemberIterator.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/schema/DBField.h"
#include "datacore/schema/DBFieldCatalog.h"
#include "datacore/schema/DBTable.h"
#include "datacore/schema/DBTableCatalog.h"
#include "datacore/schema/sources/DBFileReference.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/catalogs/ObjectTransferFields.h"
#include "strings/logs.h"

namespace Zelto {

namespace {

// Null for a catalog of another kind as well as for none.
DBTableCatalog* AsTableCatalog(DBCatalog* catalog) { return dynamic_cast<DBTableCatalog*>(catalog); }

}  // namespace

ObjectTransferTables::ObjectTransferTables()
    : ObjectTransferMemberBase(kObjectTransferType_Tables, TransferClashKind::kTables) {}

ObjectTransferTables::~ObjectTransferTables() = default;

bool ObjectTransferTables::CallSerializeToXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer*) {
    DBTableCatalog* catalog = AsTableCatalog(GetCatalog());
    if (!catalog || !MayWriteMember(element)) return false;
    TF_XML_Result* baseTable = xml.AddChild(kXMLEngine_BaseTable_Tag, {}, element);
    DBTable table(*catalog, KUnknown);
    table.SetKey(GetCatalogMemberKey());

    xml.SetAttribute(kXMLEngine_name_Attribute, MapName(kDotStringsBaseTable, table.GetMemberText(KName)), baseTable);
    xml.SetAttribute(kXMLEngine_comment_Attribute, MapName(kDotStringsBaseTable, table.GetDescription()), baseTable);
    // Written only for shadow tables, so an ordinary table carries no such attribute and the read
    // takes its absence as false.
    if (table.IsShadowTable()) xml.SetAttribute(kXMLEngine_shadow_Attribute, kXMLEngine_True_Value, baseTable);
    xml.SetAttribute(kXMLEngine_id_Attribute, unistring::NumToString(table.GetKey().GetSerialKeyValue()), baseTable);
    EmbedMemberIdentity(xml, baseTable, table, true);
    if (table.IsShadowTable()) EmbedShadowSource(xml, baseTable, table);
    if (mIncludeFields) EmbedFields(xml, baseTable, table);
    return true;
}

// Adds the ODBC reference to the table's element and then puts the external names on that
// reference, where ExtractShadowSource looks for them.
void ObjectTransferTables::EmbedShadowSource(TF_XML_Results& xml, TF_XML_Result* element, const DBTable& table) {
    if (!table.Exists()) return;
    // The counted pointer has to live to the end of the method, because odbc below is a plain
    // pointer into the same identity.
    const RefCountedObjPtr<const DBTableIdentity> identity = table.GetTableIdentity();
    const auto* odbc = dynamic_cast<const ODBCTableIdentity*>(identity.get());
    ObjectTransferUtility::EmbedODBCReference(this, xml, element, table.GetFileUser(), table.GetFileRefKey(), odbc);
    TF_XML_Result* reference = xml.GetNextChildByName(kXMLEngine_ODBCDataSourceReference_Tag, element);
    // The names need both an element to stand on and an ODBC identity to come from; without
    // either, the output ends with what EmbedODBCReference wrote.
    if (!reference || !odbc) return;
    const auto setName = [&](std::u16string_view attribute, const unistring& text) {
        // An empty name leaves its attribute out instead of writing it empty.
        if (!text.empty()) xml.SetAttribute(attribute, MapName(kDotStringsBaseTable, text), reference);
    };
    setName(kXMLEngine_schemaName_Attribute, odbc->GetSchemaName());
    setName(kXMLEngine_catalogName_Attribute, odbc->GetCatalogName());
    setName(kXMLEngine_tableName_Attribute, odbc->GetTableName());
}

void ObjectTransferTables::EmbedFields(TF_XML_Results& xml, TF_XML_Result* element, const DBTable& table) {
    TF_XML_Result* fieldCatalogElement = xml.AddChild(kXMLEngine_FieldCatalog_Tag, {}, element);
    TF_XML_Result* list = xml.AddChild(kXMLEngine_ObjectList_Tag, {}, fieldCatalogElement);
    DBFieldCatalog& fields = table.GetCatalog().GetFieldCatalog(table.GetKey());
    xml.SetAttribute(kXMLEngine_membercount_Attribute, unistring::NumToString(fields.GetMemberCount(false)), list);

    // One transfer serves all the fields of the table; only its member key changes from field to
    // field.
    ObjectTransferFields fieldTransfer;
    fieldTransfer.SetCatalogs(&fields, &table.GetCatalog());
    if (GetStringsManager()) fieldTransfer.SetStringsManager(GetStringsManager());
    // Last field first, so that the prepending adds list them in the catalog's order.
    const auto iterator = fields.MakeFieldIterator(DBCatalog::OrderingID::kCustom);
    // Starting behind the last field, Prev visits fields A, B, C as C, B, A; since each one is put
    // in front of those before it, the element lists A, B, C.
    iterator->Reset(DBMemberIterator::Position::kEnd);
    while (iterator->Prev()) {
        DBField& field = iterator->Current();
        fieldTransfer.SetCatalogMemberKey(&field.GetKey());
        field.CallSerializeToXML(xml, list, &fieldTransfer);
    }
}

bool ObjectTransferTables::CallDeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer*) {
    if (!element) return false;
    BeginMemberRead();
    DBTableCatalog* catalog = AsTableCatalog(GetCatalog());
    // Unlike the transfer of graph notes, this one does not open a closed catalog itself: the
    // caller must have opened it, or the table is passed over.
    if (!IsNamed(element, kXMLEngine_BaseTable_Tag) || !catalog || !catalog->IsOpen()) return true;
    const bool shadow = IsTrue(xml, element, kXMLEngine_shadow_Attribute);
    // A shadow table from a document of an older grammar is skipped without a refusal; ordinary
    // tables of the same document are still read.
    if (shadow && ObjectTransferXMLVersion(ObjectTransferUtility::GetVersion(xml)) < kVelmarXMLVersion) return true;

    if (RefuseNameless(xml, element)) return true;
    DBTable table(*catalog, KUnknown);
    if (const Error error = ObtainMember(xml, element, table, GetDocumentSerialKey(xml, element))) {
        // Its occurrences, fields and records would point at nothing.
        RefuseUnkeptId(error, xml, element, StringId::kTransferTableIdUnkept, StringId::kTransferTableIdInUse);
        return true;
    }
    static_cast<void>(table.SetDescription(xml.GetAttribute(kXMLEngine_comment_Attribute, element)));
    const unistring name = xml.GetAttribute(kXMLEngine_name_Attribute, element);
    if (NameMember(xml, element, table, name, TransferNaming::kUniqueLenient)) {
        AbandonMember(table);
        return true;
    }
    DoPreCommitProcessing(&xml, element, table);
    // The table is committed before its source and fields are read, as ExtractFields fetches the
    // field catalog by the table's key. An error is only remembered here: the source and the
    // fields are still gone through, and the table is abandoned at the check after them.
    const Error firstCommit = table.Commit(true, nullptr);
    SetCatalogMemberKey(&table.GetKey());

    if (shadow) ExtractShadowSource(xml, element, table);
    if (mIncludeFields) ExtractFields(xml, element, table);

    // If the first commit failed, the second is not even tried. If it succeeded, this one stores
    // what the shadow source changed in the table.
    if (firstCommit || table.Commit(true, nullptr)) {
        AbandonMember(table);
        return true;
    }
    ListMemberKey(table.GetKey());
    return true;
}

// Gives a shadow table its file reference and, if that reference is ODBC, the identity of the
// external table. It commits nothing: the second commit in CallDeserializeFromXML stores the
// changes.
void ObjectTransferTables::ExtractShadowSource(TF_XML_Results& xml, const TF_XML_Result* element, DBTable& table) {
    auto* parent = const_cast<TF_XML_Result*>(element);
    const HBAbstractKey source = ObjectTransferUtility::ExtractODBCReference(
        this, xml, parent, table.GetFileUser().GetFileRefCatalog(), {}, nullptr);
    // No usable data source leaves the table as it was, without an error to the caller.
    if (source == KUnknown || source == KNull) return;
    // The first commit may have left the table closed, and the changes below need it open.
    if (!table.IsOpen() && table.Open(false)) return;
    static_cast<void>(table.SetFileRefKey(source));
    const DBFileReference reference(table.GetFileUser(), source);
    // For a reference that is not ODBC only the file reference key is kept, since the identity
    // built below is an ODBC one.
    if (!reference.IsOdbcReference()) return;
    const TF_XML_Result* names = xml.GetNextChildByName(kXMLEngine_ODBCDataSourceReference_Tag, element);
    // The constructor takes catalog, schema and table in this order, while EmbedShadowSource
    // writes the schema first. All three are texts, so swapping two of them would still compile.
    const ODBCTableIdentity identity(source, xml.GetAttribute(kXMLEngine_catalogName_Attribute, names),
                                     xml.GetAttribute(kXMLEngine_schemaName_Attribute, names),
                                     xml.GetAttribute(kXMLEngine_tableName_Attribute, names));
    static_cast<void>(table.SetTableIdentity(identity));
}

// Reads the nested fields into the table's own field catalog. A table without a "FieldCatalog", or
// with an empty list in it, returns before the field catalog is fetched or opened.
void ObjectTransferTables::ExtractFields(TF_XML_Results& xml, const TF_XML_Result* element, DBTable& table) {
    const TF_XML_Result* fieldCatalogElement = xml.GetNextChildByName(kXMLEngine_FieldCatalog_Tag, element);
    if (!fieldCatalogElement) return;
    // The new table's field catalog is its own: its identity, its table and its orders are the table's.
    for (const std::u16string_view own :
         {kXMLEngine_UUID_Tag, kXMLEngine_TagList_Tag, kXMLEngine_BaseTableReference_Tag, kXMLEngine_SortOrder_Tag,
          kXMLEngine_CustomOrderList_Tag}) {
        // Marks these parts as read although nothing is taken from them.
        xml.MarkReadWhole(xml.GetNextChildByName(own, fieldCatalogElement));
    }
    const TF_XML_Result* list = xml.GetNextChildByName(kXMLEngine_ObjectList_Tag, fieldCatalogElement);
    // Every field that stands in the list is read, whatever its count says.
    if (!list || !xml.GetFirstChild(list)) return;

    DBFieldCatalog& fields = table.GetCatalog().GetFieldCatalog(table.GetKey());
    // Remembers who opened the field catalog: only when it was opened here does the end of this
    // method commit it.
    const bool opened = !fields.IsOpen();
    if (opened && fields.Open(false)) return;
    // Made on the heap because it may outlive this call: when formulas have to wait, the reader
    // moves into mWaitingFields.
    auto fieldTransfer = std::make_unique<ObjectTransferFields>();
    fieldTransfer->SetCatalogs(&fields, &table.GetCatalog());
    fieldTransfer->SetProcessingInfo(GetProcessingInfo());
    if (GetStringsManager()) fieldTransfer->SetStringsManager(GetStringsManager());
    // With the processing info and the logger handed on, the nested fields are read under the same
    // settings and report to the same place as their table.
    fieldTransfer->SetXMLDeserializeLogger(GetXMLDeserializeLogger());
    for (TF_XML_Result* child = xml.GetFirstChild(list); child; child = child->next) {
        if (!IsNamed(child, kXMLEngine_Field_Tag)) continue;
        // Hands each field read the key of its table, not of a field, and sets it anew for every
        // field.
        fieldTransfer->SetCatalogMemberKey(&table.GetKey());
        const std::unique_ptr<DBCatalogMember> field = fields.MakeMember(KUnknown);
        field->CallDeserializeFromXML(xml, child, fieldTransfer.get());
    }
    // A field refused keeps the table from coming in whole.
    mClashCount += fieldTransfer->GetClashCount();
    // Formulas that named fields further on are set again now that all of them exist, or once the whole document is.
    if (mFormulasAfterward && !fieldTransfer->GetReplayList().empty()) {
        // The reader goes into the list with its catalog and its waiting formulas, and
        // fieldTransfer is empty afterwards; that is why its clash count is added before this
        // point.
        mWaitingFields.push_back(std::move(fieldTransfer));
    } else {
        // Runs while the field catalog is still open, before the commit below. Readers without
        // waiting formulas also come this way, even with mFormulasAfterward on, so the list holds
        // only readers with something left to do.
        fieldTransfer->Replay_ProcessList();
    }
    // The fields committed themselves; the catalog's own data follow when the read opened it.
    if (opened && fields.Commit(true, nullptr)) fields.Abort();
}

void ObjectTransferTables::Replay_ProcessList() {
    // The member list is emptied before the loop starts, so no reader is replayed twice, and a
    // reader added meanwhile would wait for the next call. The exchanged list lives until the loop
    // ends and then destroys its readers.
    for (const std::unique_ptr<ObjectTransferFields>& waiting : std::exchange(mWaitingFields, {})) {
        auto* fields = dynamic_cast<DBFieldCatalog*>(waiting->GetCatalog());
        if (!fields) continue;
        // A catalog that does not open sets nothing: its formulas stay comments, and are named.
        const bool opened = !fields->IsOpen() && !fields->Open(false);
        // Called even if the catalog did not open, so that the formulas left over are still gone
        // through.
        waiting->Replay_ProcessList();
        // Each catalog is committed on its own: a failure aborts that one, and the loop goes on
        // with the next table's fields.
        if (opened && fields->Commit(true, nullptr)) fields->Abort();
    }
}

// Drops the waiting readers without setting their formulas again; the fields stay as they were
// committed.
void ObjectTransferTables::Replay_ClearList() { mWaitingFields.clear(); }

// The base class does the rewriting; this adds only the member type and the catalog cast to
// tables.
Error ObjectTransferTables::Replace(TF_XML_Results& xml, TF_XML_Result* element) {
    return ReplaceOnKeyB<DBTable>(xml, element, AsTableCatalog(GetCatalog()));
}

}  // namespace Zelto
