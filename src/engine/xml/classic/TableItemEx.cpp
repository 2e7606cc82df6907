/*
 * Moves base tables and fields between a file and classic XML. Each Create or Read takes an item
 * from either side and casts it to TableEx or FieldEx; an item of another kind changes nothing and
 * gives no error. An import goes in two passes: Create adds the members and fills the name remap,
 * then Read finds them again through mKey and fills in their definitions. The items hold the
 * catalog by reference and the remap by bare pointer, so both must outlive them.
 */
#include "engine/xml/classic/TableItemEx.h"

#include "datacore/file/DBFileUser.h"
#include "datacore/schema/DBField.h"
#include "datacore/schema/DBFieldCatalog.h"
#include "datacore/schema/DBTable.h"
#include "datacore/schema/DBTableAlias.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "datacore/schema/DBTableCatalog.h"
#include "engine/foundation/xml/XMLReading.h"
#include "engine/xml/classic/ItemImportEventLogger.h"
#include "engine/xml/classic/TF_XML_Translation.h"
#include "engine/xml/classic/XMLField.h"
#include "strings/transfer.h"

namespace Zelto {

// The lookup runs once and follows no chain: with A to B and B to C recorded, A becomes B. A name
// without an entry stays as it is.
void TFTableNameRemap::RemapTableName(unistring& name) const {
    if (const auto entry = mNames.find(name); entry != mNames.end()) name = entry->second;
}

void TFFieldNameRemap::RemapFieldName(const HBSerialKey<5>& tableOccurrence, unistring& name) const {
    // KUnknown means that the name was seen through no occurrence, so it goes straight to the
    // lookup. Otherwise the occurrence must stand for mTable in this same file: a field "Price" of
    // another table keeps its name even when "Price" has an entry.
    if (tableOccurrence != KUnknown) {
        const DBTableAlias::Definition definition = DBTableAlias(*mFile, tableOccurrence).GetDefinition();
        if (definition.dataSource != KLocalToFile || definition.baseTable != mTable) return;
    }
    if (const auto entry = mNames.find(name); entry != mNames.end()) name = entry->second;
}

DBTableExBase::DBTableExBase(DBTableCatalog& catalog, const HBSerialKey<5>& key)
    : DBCatalogMemberEx(key), mCatalog(catalog) {}

DBTableExBase::DBTableExBase(DBTableCatalog& catalog, TFTableNameRemap* remap, ItemImportEventLogger* logger)
    : DBCatalogMemberEx(logger), mCatalog(catalog), mRemap(remap) {}

// A failure in naming or in the content doesn't stop the commit, and the last error wins: a commit
// error replaces a content error, which replaces a naming error.
DBError DBTableExBase::Create(const ItemEx& item) {
    const auto* source = dynamic_cast<const TableEx*>(&item);
    if (!source) return {};
    DBTable table(mCatalog, KUnknown);
    DBError result = table.Create();
    if (result) {
        LogError(result, {});
        return result;
    }
    // Set before the content is made, so that CreateTableContent can reach the still uncommitted
    // table by its key.
    mKey = table.GetKey();
    const unistring sourceName = source->GetName();
    unistring name = sourceName;
    MakeUniqueName(name, mCatalog.GetNameList(), KNull, mCatalog.GetTableAliasCatalog().GetNameList(), KNull);
    result = SetMemberName(
        table, name, [&](const unistring& text) { return table.SetName(text); }, source);
    if (name != sourceName) LogItemImportedAs(StringId::kImportTableRenamed, sourceName, name);
    SetLogItemName(name, true);
    static_cast<void>(table.SetDescription(source->GetDescription()));
    if (const DBError content = CreateTableContent(*source)) result = content;
    // A rename is recorded only after a successful commit, so no entry leads to a name whose table
    // was not committed.
    if (const DBError committed = CommitMember(table)) {
        result = committed;
    } else if (mRemap && name != sourceName) {
        mRemap->Add(sourceName, name);
    }
    PopLogItemName();
    return result;
}

DBError DBTableExBase::Read(const ItemEx& item) {
    const auto* source = dynamic_cast<const TableEx*>(&item);
    if (!source) return {};
    if (const RefCountedObjPtr<TF_XML_Results>* results = source->GetXMLResults()) {
        DBTable table(mCatalog, mKey);
        // A second counted reference to the source's tree, not a copy of the tree itself.
        auto tree = *results;
        CopyPaste_ExtractZeltoSourceGUID(table, source->GetItemNode(), tree);
    }
    SetLogItemName(GetName(), true);
    const DBError result = ReadTableContent(*source);
    PopLogItemName();
    return result;
}

// The table's deletion is tried even when the occurrence's failed. If both fail, the occurrence's
// error is the one returned.
DBError DBTableExBase::Delete() {
    DBTableAlias occurrence = mCatalog.GetTableAliasCatalog().GetFirstTableAlias(mKey);
    const DBError occurrenceError = DBCatalogMemberEx::Delete(occurrence);
    DBTable table(mCatalog, mKey);
    const DBError tableError = DBCatalogMemberEx::Delete(table);
    return occurrenceError ? occurrenceError : tableError;
}

unistring DBTableExBase::GetName() const { return mCatalog.GetMemberName(mKey); }

unistring DBTableExBase::GetDescription() const { return DBTable(mCatalog, mKey).GetDescription(); }

DBCatalog& DBTableExBase::GetParentCatalog() const { return mCatalog; }

bool XMLTableExBase::IsValid() const { return mXML.IsBoundTo(sTableElem); }

DBError XMLTableExBase::Read(const ItemEx& item) {
    const auto* source = dynamic_cast<const TableEx*>(&item);
    if (!source) return {};
    auto results = mXML.GetResults();
    TF_XML_Result* element = TF_XML_Translation::AppendChild(results, mXML.GetParent(), sTableElem, {});
    TF_XML_Translation::SetAttribute(results, element, sNameAttr, source->GetName());
    TF_XML_Translation::SetAttribute(results, element, sDescriptionAttr, source->GetDescription());
    // A cast sideways: TableEx doesn't derive from DBCatalogMemberEx, but an item of a file
    // derives from both. An XML source gives null here, and no UUID is written for it.
    if (const auto* fileSide = dynamic_cast<const DBCatalogMemberEx*>(source)) {
        if (const std::unique_ptr<DBCatalogMember> member = fileSide->GetCatalogMember()) {
            CopyPaste_EmbedZeltoSourceGUID(*member, element, results);
        }
    }
    static_cast<void>(WriteTableContent(element, *source));
    return {};
}

unistring XMLTableExBase::GetName() const { return mXML.GetAttribute(sNameAttr); }

unistring XMLTableExBase::GetDescription() const { return mXML.GetAttribute(sDescriptionAttr); }

DBFieldEx::DBFieldEx(DBFieldCatalog& catalog, const HBSerialKey<5>& key) : DBCatalogMemberEx(key), mCatalog(catalog) {}

DBFieldEx::DBFieldEx(DBFieldCatalog& catalog, DBTableFieldNameRemap* remap, ItemImportEventLogger* logger)
    : DBCatalogMemberEx(logger), mCatalog(catalog), mRemap(remap) {}

DBError DBFieldEx::Create(const ItemEx& item) {
    const auto* source = dynamic_cast<const FieldEx*>(&item);
    if (!source) return {};
    using FieldType = DBFieldDefinition::FieldType;
    const FieldType sourceType = source->GetFieldType();
    // Checked before the field is made, so a refusal leaves nothing to undo.
    if (mCatalog.AcceptsOnlyCalculations() && sourceType != FieldType::kCalculated &&
        sourceType != FieldType::kSummary) {
        const DBError error = Error::kWrongFieldType;
        if (mLogger) mLogger->LogError(unistring(sFieldTypeAttr), error, unistring(sNormalVal));
        return error;
    }
    DBField field(mCatalog, KUnknown);
    DBError result;
    // Only a field that comes with its table tries for the source's key. If key 7 is taken,
    // Create(7) gives kInUse and the second call goes without a key; an error other than these two
    // stands. A null remap fails the cast too and takes the other branch.
    if (dynamic_cast<const TFTableNameRemap*>(mRemap)) {
        result = field.Create(source->GetKey());
        if (result == Error::kUnknown || result == Error::kInUse) result = field.Create();
    } else {
        result = field.Create();
    }
    if (result) {
        LogError(result, {});
        return result;
    }
    // A placeholder: whatever its type in the source, the field starts as a normal number field,
    // and Read replaces that with the real definition.
    field.SetFieldType(FieldType::kNormal);
    field.SetDataType(DBDataType::kNumber);
    const unistring sourceName = source->GetName();
    unistring name = sourceName;
    MakeUniqueName(name, mCatalog.GetNameList(), KNull, nullptr, KNull);
    result = SetMemberName(
        field, name, [&](const unistring& text) { return field.SetName(text); }, source);
    if (name != sourceName) LogItemImportedAs(StringId::kImportFieldRenamed, sourceName, name);
    SetLogItemName(name, true);
    // Clears the global bit alone and sets it again if the source has it, so the other options
    // that the new field came with survive.
    const uint32_t options = field.GetOptions() & ~uint32_t{DBFieldDefinition::kGlobal};
    field.SetOptions(source->IsGlobal() ? options | DBFieldDefinition::kGlobal : options);
    if (const DBError committed = CommitMember(field)) {
        result = committed;
    } else {
        mKey = field.GetKey();
        auto* fieldRemap = dynamic_cast<TFFieldNameRemap*>(mRemap);
        if (fieldRemap && name != sourceName) fieldRemap->Add(sourceName, name);
    }
    PopLogItemName();
    return result;
}

DBError DBFieldEx::Read(const ItemEx& item) {
    const auto* source = dynamic_cast<const FieldEx*>(&item);
    if (!source) return {};
    DBField field(mCatalog, mKey);
    // Even a file-side source goes through XML: the first callback has the source write itself
    // into the tree, the second parses that element into the field. The remap goes along so that
    // names inside the definition can follow the renames.
    return ReadDefinition(
        field, *source, TF_XML_Results::kClipboardForms, true,
        [&](RefCountedObjPtr<TF_XML_Results>& tree, TF_XML_Result* root) { return source->Write(tree, root); },
        [&](RefCountedObjPtr<TF_XML_Results>& tree, const TF_XML_Result* element) {
            return XMLField_Read(tree, field, element, mRemap, mLogger);
        });
}

DBError DBFieldEx::Delete() {
    DBField field(mCatalog, mKey);
    return DBCatalogMemberEx::Delete(field);
}

unistring DBFieldEx::GetName() const { return mCatalog.GetMemberName(mKey); }

DBFieldDefinition::FieldType DBFieldEx::GetFieldType() const { return DBField(mCatalog, mKey).GetFieldType(); }

bool DBFieldEx::IsGlobal() const { return (DBField(mCatalog, mKey).GetOptions() & DBFieldDefinition::kGlobal) != 0; }

TF_XML_Result* DBFieldEx::Write(RefCountedObjPtr<TF_XML_Results>& results, TF_XML_Result* parent) const {
    return XMLField::WriteNode(parent, results, DBField(mCatalog, mKey));
}

DBCatalog& DBFieldEx::GetParentCatalog() const { return mCatalog; }

XMLFieldEx::XMLFieldEx(const RefCountedObjPtr<TF_XML_Results>& results, TF_XML_Result* element)
    : mXML(results, element) {
    // Without this call a field with no parent would become a new top-level node, as a table's
    // element does.
    mXML.UseSnippetRootAsParent();
}

// The unnamed bool only selects this overload, since an element and a parent have the same type.
// Its value is ignored.
XMLFieldEx::XMLFieldEx(const RefCountedObjPtr<TF_XML_Results>& results, TF_XML_Result* parent, bool)
    : mXML(results, parent, true) {
    mXML.UseSnippetRootAsParent();
}

XMLFieldEx::XMLFieldEx(const RefCountedObjPtr<TF_XML_Results>& results) : mXML(results) {
    mXML.UseSnippetRootAsParent();
}

bool XMLFieldEx::IsValid() const { return mXML.IsBoundTo(sFieldElem); }

DBError XMLFieldEx::Read(const ItemEx& item) {
    const auto* source = dynamic_cast<const FieldEx*>(&item);
    return source ? mXML.ReadFrom(*source) : DBError();
}

DBFieldDefinition::FieldType XMLFieldEx::GetFieldType() const {
    DBFieldDefinition::FieldType type;
    XMLField_GetType(mXML.GetResults(), mXML.GetElement(), type);
    return type;
}

bool XMLFieldEx::IsGlobal() const {
    const RefCountedObjPtr<TF_XML_Results>& results = mXML.GetResults();
    if (!results || !mXML.GetElement()) return false;
    const TF_XML_Result* storage = FindChildNamed(mXML.GetElement(), sStorageElem);
    unistring global;
    // The order of the tests matters: the attribute is read only from a storage element that was
    // found, and compared only once it was read. "true" or "1" counts as not global.
    return storage && XMLGetNodeAttribute(results, storage, sGlobalAttr, global, false) && global == kTFXML_True;
}

}  // namespace Zelto
