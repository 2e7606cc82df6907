// Delete actions: a "DeleteAction" empties whole catalogs, named with their own UUID, or removes single members, found
// by their UUID; the owner of a field, a script step or a layout object is named by a reference element.

#include <algorithm>
#include <array>
#include <iterator>
#include <optional>

#include "basekit/crypto/UUniqueID.h"
#include "datacore/calc/DBCalcFormula.h"
#include "datacore/catalog/DBCatalogMember.h"
#include "datacore/catalog/DBMemberIterator.h"
#include "datacore/catalog/DBSchema.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/library/DBPStoreCatalog.h"
#include "datacore/resource/DBLogger.h"
#include "datacore/schema/DBField.h"
#include "datacore/schema/DBFieldCatalog.h"
#include "datacore/schema/DBRelationCatalog.h"
#include "datacore/schema/DBSortSpec.h"
#include "datacore/schema/DBTable.h"
#include "datacore/schema/DBTableAlias.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "datacore/schema/DBTableCatalog.h"
#include "datacore/schema/functions/DBFunctionCatalog.h"
#include "datacore/schema/sources/DBBaseDirectoryCatalog.h"
#include "datacore/schema/sources/DBFileRefCatalog.h"
#include "datacore/schema/valuelists/DBValueList.h"
#include "datacore/schema/valuelists/DBValueListCatalog.h"
#include "datacore/security/DBAuthFileCatalog.h"
#include "datacore/security/DBPrivilegeExtensionsCatalog.h"
#include "datacore/security/DBPrivilegesCatalog.h"
#include "datacore/security/DBUserAccountCatalog.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/TFLayoutCatalog.h"
#include "engine/layout/objects/GraphLayoutObjectStore.h"
#include "engine/layout/objects/LayoutObject.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/layout/objects/kinds/ExternalLayoutObject.h"
#include "engine/layout/objects/kinds/FieldLayoutObject.h"
#include "engine/layout/objects/kinds/PortalLayoutObject.h"
#include "engine/layout/objects/kinds/TextLayoutObject.h"
#include "engine/script/ScriptStep.h"
#include "engine/script/ScriptStepList.h"
#include "engine/script/ScriptStepListIter.h"
#include "engine/script/TFScript.h"
#include "engine/script/TFScriptCatalog.h"
#include "engine/script/menus/TFCustomMenuCatalog.h"
#include "engine/script/menus/TFCustomMenuSetCatalog.h"
#include "engine/session/TFFileUser.h"
#include "engine/template/DirectorWalks.h"
#include "engine/template/DynamicTemplateXML_Director.h"
#include "engine/theme/TFThemeCatalog.h"
#include "engine/xml/transfer/ObjectTransferBase.h"
#include "engine/xml/transfer/ObjectTransferServicesBase.h"
#include "engine/xml/transfer/ObjectTransferTypes.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"
#include "strings/logs.h"

namespace Zelto {

namespace {

using View = std::u16string_view;
using Kind = DynTempXML_ProcessingInfo::Kind;

/// A catalog element name or a reference element name, and the kind of member it stands for; for a reference, the
/// element of its member as well, by which a patch names its kind.
struct DeleteKind {
    View name;
    Kind kind;
    // Left empty in the rows of kCatalogDeletes. DeletedMemberKind is the one reader, and it
    // searches kItemDeletes, where each row sets it.
    View member = {};
};

// Accounts have no row here, so a catalog reference cannot empty the account catalog; accounts can
// only be deleted one at a time through kItemDeletes. A row added here also needs a case in
// CatalogOfKind, because a kind without one yields a null catalog and the delete does nothing.
constexpr std::array<DeleteKind, 17> kCatalogDeletes{{
    {kXMLEngine_CustomFunctionsCatalog_Tag, Kind::kCustomFunctions},
    {kXMLEngine_PrivilegeSetsCatalog_Tag, Kind::kPrivilegeSets},
    {kXMLEngine_ExtendedPrivilegesCatalog_Tag, Kind::kExtendedPrivileges},
    {kXMLEngine_FileAuthCatalog_Tag, Kind::kFileAccess},
    {kXMLEngine_CustomMenuCatalog_Tag, Kind::kCustomMenus},
    {kXMLEngine_CustomMenuSetCatalog_Tag, Kind::kCustomMenuSets},
    {kXMLEngine_ScriptCatalog_Tag, Kind::kScripts},
    {kXMLEngine_ExternalDataSourceCatalog_Tag, Kind::kExternalDataSources},
    {kXMLEngine_BaseDirectoryCatalog_Tag, Kind::kBaseDirectories},
    {kXMLEngine_ThemeCatalog_Tag, Kind::kThemes},
    {kXMLEngine_BaseTableCatalog_Tag, Kind::kBaseTables},
    {kXMLEngine_FieldCatalog_Tag, Kind::kFields},
    {kXMLEngine_TableOccurrenceCatalog_Tag, Kind::kTableOccurrences},
    {kXMLEngine_RelationshipCatalog_Tag, Kind::kRelationships},
    {kXMLEngine_ValueListCatalog_Tag, Kind::kValueLists},
    {kXMLEngine_LayoutCatalog_Tag, Kind::kLayouts},
    {kXMLEngine_PStoreCatalog_Tag, Kind::kPersistentStores},
}};

// Script steps, layout objects and graph notes are missing on purpose of the lookup: they are not
// members of a catalog that CatalogOfKind can return, so DeleteReferencedItem_INTERNAL tests their
// type names after this table has given no match.
constexpr std::array<DeleteKind, 18> kItemDeletes{{
    {kXMLEngine_CustomFunctionReference_Tag, Kind::kCustomFunctions, kXMLEngine_CustomFunction_Tag},
    {kXMLEngine_AccountReference_Tag, Kind::kAccounts, kXMLEngine_Account_Tag},
    {kXMLEngine_PrivilegeSetReference_Tag, Kind::kPrivilegeSets, kXMLEngine_PrivilegeSet_Tag},
    {kXMLEngine_ExtendedPrivilegeReference_Tag, Kind::kExtendedPrivileges, kXMLEngine_ExtendedPrivilege_Tag},
    {kXMLEngine_AuthorizationReference_Tag, Kind::kFileAccess, kXMLEngine_Authorization_Tag},
    {kXMLEngine_CustomMenuReference_Tag, Kind::kCustomMenus, kXMLEngine_CustomMenu_Tag},
    {kXMLEngine_CustomMenuSetReference_Tag, Kind::kCustomMenuSets, kXMLEngine_CustomMenuSet_Tag},
    {kXMLEngine_ScriptReference_Tag, Kind::kScripts, kXMLEngine_Script_Tag},
    {kXMLEngine_ExternalDataSourceReference_Tag, Kind::kExternalDataSources, kXMLEngine_ExternalDataSource_Tag},
    {kXMLEngine_BaseDirectoryReference_Tag, Kind::kBaseDirectories, kXMLEngine_BaseDirectory_Tag},
    {kXMLEngine_LayoutThemeReference_Tag, Kind::kThemes, kXMLEngine_Theme_Tag},
    {kXMLEngine_BaseTableReference_Tag, Kind::kBaseTables, kXMLEngine_BaseTable_Tag},
    {kXMLEngine_FieldReference_Tag, Kind::kFields, kXMLEngine_Field_Tag},
    {kXMLEngine_TableOccurrenceReference_Tag, Kind::kTableOccurrences, kXMLEngine_TableOccurrence_Tag},
    {kXMLEngine_RelationshipReference_Tag, Kind::kRelationships, kXMLEngine_Relationship_Tag},
    {kXMLEngine_ValueListReference_Tag, Kind::kValueLists, kXMLEngine_ValueList_Tag},
    {kXMLEngine_LayoutReference_Tag, Kind::kLayouts, kXMLEngine_Layout_Tag},
    {kXMLEngine_PersistentStoreReference_Tag, Kind::kPersistentStores, kXMLEngine_PersistentStore_Tag},
}};

/// The first privilege sets are the file's own and are never deleted with their catalog.
constexpr size_t kKeptPrivilegeSets = 3;
// No row of kCatalogDeletes carries this name, since the notes live in a store attached to the
// table occurrence catalog. ProcessDeleteCatalog compares it separately.
constexpr View kGraphNotesName = kXMLEngine_TableOccurrenceNotes_Tag;

// Returns a pointer into the table itself, so it stays valid for the whole run and callers may
// hold on to it. Null means the name stands for no known kind. Names are compared without regard
// to case.
template <size_t N>
const DeleteKind* FindDeleteKind(const std::array<DeleteKind, N>& table, const unistring& name) {
    for (const DeleteKind& entry : table) {
        if (name.CaseInsensitiveEqual(entry.name)) return &entry;
    }
    return nullptr;
}

using DirectorWalks::IsNamed;
using DirectorWalks::SameUUIDText;

// Reference extraction can answer with either key when nothing matched, so both have to be ruled
// out before the key is used. MemberOfUUID reports a miss with KUnknown alone, and its callers
// compare with just that.
bool Found(const HBAbstractKey& key) { return key != KUnknown && key != KNull; }

/// The first member, in key order, whose own or source UUID is `uuid`; KUnknown when none.
HBAbstractKey MemberOfUUID(DBCatalog& catalog, const UUniqueID& uuid) {
    const std::unique_ptr<DBMemberIterator> members = catalog.MakeIterator(DBCatalog::OrderingID::kKey);
    members->Reset(DBMemberIterator::Position::kStart);
    while (members->Next()) {
        const std::unique_ptr<DBCatalogMember> member = catalog.MakeMember(members->GetCurrentKey());
        // Both UUIDs are tested on one member before the walk moves on, so key order decides
        // between two candidates. If member 4 has the UUID as its source and member 9 has it as
        // its own, the result is 4.
        if (member->IsSameUUID(uuid, true) || member->IsSameUUID(uuid, false)) return members->GetCurrentKey();
    }
    return KUnknown;
}

/// Whether the graph has a note whose own UUID is `uuid`.
bool HasGraphNote(DBSchema& schema, const unistring& uuid) {
    // The store is built and loaded afresh for this question and is neither changed nor saved, so
    // a check leaves the graph as it was.
    GraphLayoutObjectStore notes(schema.GetTableAliasCatalog());
    notes.Load();
    for (LayoutObject* note : notes.GetRoot().GetPreorderList()) {
        if (SameUUIDText(notes.GetUUID(note->GetKey(), true), uuid)) return true;
    }
    return false;
}

/// Removes from the graph's note store the notes that `which` picks (all of them when it is null), and commits the
/// schema when the store was saved.
void DeleteGraphNotes(DBSchema& schema, const unistring* which) {
    DBCatalog& occurrences = schema.GetTableAliasCatalog();
    GraphLayoutObjectStore notes(occurrences);
    notes.Load();
    (void)notes.ClearSelection();
    // Open gives a true value when it fails. Without the open occurrence catalog, or with no notes
    // in the store, nothing is removed, saved or committed.
    if (occurrences.Open(false) || notes.GetRoot().IsEmpty()) return;
    if (!which) {
        notes.RemoveAll(true);
    } else {
        bool removed = false;
        // The UUID names a single note, so the walk stops at the first match and does not go on
        // through the list after the store has been changed.
        for (LayoutObject* note : notes.GetRoot().GetPreorderList()) {
            if (SameUUIDText(notes.GetUUID(note->GetKey(), true), *which)) {
                notes.Remove(note->GetKey(), true);
                removed = true;
                break;
            }
        }
        // With no match the store is unchanged, so neither the save nor the schema commit below
        // takes place.
        if (!removed) return;
    }
    (void)notes.Save();
    // Commit gives a true value on failure, and the abort then drops the pending schema change.
    if (schema.Commit()) schema.Abort();
}

}  // namespace

// Turns a kind into the catalog that holds its members. Null means there is none to work on: the
// kind has no catalog, the file lacks the engine's catalogs, or the table that owns the fields was
// not found. Callers must test for it. The document and element are used for fields alone, as each
// base table has its own field catalog.
DBCatalog* DynamicTemplateXML_Director::CatalogOfKind(uint32_t kind, DBFileUser& file, DBSchema& schema,
                                                      Document& document, TF_XML_Result* element) {
    // Null when the file user is not a TFFileUser. Menus, menu sets, scripts, themes and layouts
    // then have no catalog, while the other kinds still resolve through DBFileUser or the schema.
    auto* engineFile = dynamic_cast<TFFileUser*>(&file);
    switch (static_cast<Kind>(kind)) {
        case Kind::kCustomFunctions: return &file.GetFunctionCatalog();
        case Kind::kAccounts: return &file.GetUserAccountCatalog();
        case Kind::kPrivilegeSets: return &file.GetPrivilegesCatalog();
        case Kind::kExtendedPrivileges: return &file.GetPrivilegeExtensionsCatalog();
        case Kind::kFileAccess: return &file.GetAuthFileCatalog();
        case Kind::kCustomMenus: return engineFile ? &engineFile->GetMenuCatalog() : nullptr;
        case Kind::kCustomMenuSets: return engineFile ? &engineFile->GetMenuSetCatalog() : nullptr;
        case Kind::kScripts: return engineFile ? &engineFile->GetScriptCatalog() : nullptr;
        case Kind::kExternalDataSources: return &file.GetFileRefCatalog();
        case Kind::kBaseDirectories: return &file.GetBaseDirectoryCatalog();
        case Kind::kThemes: return engineFile ? &engineFile->GetThemeCatalog() : nullptr;
        case Kind::kBaseTables: return &schema.GetTableCatalog();
        case Kind::kTableOccurrences: return &schema.GetTableAliasCatalog();
        case Kind::kRelationships: return &schema.GetRelationCatalog();
        case Kind::kValueLists: return &file.GetValueListCatalog();
        case Kind::kLayouts: return engineFile ? &engineFile->GetLayoutCatalog() : nullptr;
        case Kind::kPersistentStores: return &file.GetPStoreCatalog();
        // The owner table must be known before a field can be looked up, so the element has to
        // contain a base table reference. A missing reference, or one that resolves to no table,
        // gives null and the field delete fails instead of reaching another table.
        case Kind::kFields: {
            const std::unique_ptr<ObjectTransferBase> tables =
                ObjectTransferServicesBase::CREATE(kObjectTransferType_Tables, mDocumentVersion, nullptr);
            if (!tables) return nullptr;
            tables->SetCatalogs(&schema.GetTableCatalog(), nullptr);
            tables->SetOwnerID(mOwnerContext);
            if (!document->GetNextChildByName(kXMLEngine_BaseTableReference_Tag, element)) return nullptr;
            const HBAbstractKey table = ObjectTransferUtility::ExtractBaseTableReference(
                tables.get(), *document, element, schema.GetTableCatalog(), mOwnerContext);
            // The key is checked against the table catalog as well, so GetFieldCatalog is asked
            // only for a table that exists.
            return Found(table) && schema.GetTableCatalog().MemberExists(table) ? &schema.GetFieldCatalog(table)
                                                                                : nullptr;
        }
        // Script steps and layout objects have kinds for counting but no catalog of their own, so
        // they end here.
        default: return nullptr;
    }
}

// Returns the number of child elements walked, not the number of deletions. An action with one
// catalog reference, one item reference and one element of another name returns 3, even if both
// deletes fail. A null document or action gives 0.
uint32_t DynamicTemplateXML_Director::ProcessDeleteActions(DBFileUser& file, DBSchema& schema, Document& document,
                                                           TF_XML_Result* action) {
    if (!document || !action) return 0;
    uint32_t children = 0;
    // Children are handled in document order and each delete is finished before the next is read,
    // so a later reference is resolved against what the earlier ones left.
    for (TF_XML_Result* child = document->GetFirstChild(action); child; child = document->GetNextPeer(child)) {
        ++children;
        if (IsNamed(child, kXMLEngine_CatalogReference_Tag)) {
            ProcessDeleteCatalog(file, schema, document, child);
        } else if (IsNamed(child, kXMLEngine_ItemReference_Tag)) {
            ProcessDeleteReferencedItem(file, schema, document, child);
        }
    }
    return children;
}

void DynamicTemplateXML_Director::ProcessDeleteCatalog(DBFileUser& file, DBSchema& schema, Document& document,
                                                       TF_XML_Result* element) {
    TF_XML_Results& xml = *document;
    const unistring name = xml.GetAttribute(kXMLEngine_catalogName_Attribute, element);
    const unistring uuid = xml.GetAttribute(kXMLEngine_UUID_Tag, element);
    const DeleteKind* kind = FindDeleteKind(kCatalogDeletes, name);
    // Tested before the catalog is looked up, so a kind that is passed over is neither opened nor
    // changed. The element is still marked as read in full.
    if (kind && PassesOverSecurity(kind->kind)) {
        xml.MarkReadWhole(element);
        return;
    }
    // A reference without a UUID gets no catalog: the name alone is not enough to empty one of the
    // listed catalogs.
    DBCatalog* catalog = kind && !uuid.empty() ? CatalogOfKind(kind->kind, file, schema, document, element) : nullptr;
    // The UUID must be that of this file's catalog. The test comes before Open, so a reference to
    // another catalog does not even open this one.
    if (catalog && SameUUIDText(catalog->GetUUID(true), uuid) && !catalog->Open(false)) {
        // The keys are taken first: the walk deletes what it stands on.
        const std::vector<HBAbstractKey> keys = DirectorWalks::MemberKeys(*catalog);
        // The kept sets are the first three in the order of MemberKeys. With five sets the loop
        // starts at 3 and deletes the last two; with two sets the minimum is 2 and the loop does
        // not run.
        const size_t first = kind->kind == Kind::kPrivilegeSets ? std::min(kKeptPrivilegeSets, keys.size()) : 0;
        uint64_t deleted = 0;
        for (size_t index = first; index < keys.size(); ++index) {
            const std::unique_ptr<DBCatalogMember> member = catalog->MakeMember(keys[index]);
            // Each member is opened, deleted and committed by itself. One that cannot be opened or
            // deleted is left in place and the walk goes on, so a catalog may end up only partly
            // emptied.
            if (member->Open(false)) continue;
            if (member->Delete()) {
                member->Abort();
                continue;
            }
            if (!member->Commit(true)) ++deleted;
        }
        // The count is reported only once the catalog has been committed. Three members deleted
        // followed by a failed commit add nothing to deletedCounts.
        if (!catalog->Commit(true)) mProcessingInfo.deletedCounts[kind->kind] += deleted;
    }
    // The notes are chosen by name alone, without comparing the UUID. The null pointer asks for
    // all of them to be removed.
    if (name.CaseInsensitiveEqual(kGraphNotesName)) DeleteGraphNotes(schema, nullptr);
}

// Maps the type in a reference to the element name of the member, such as a field reference to a
// field. Types without a row in kItemDeletes, among them script steps, layout objects and graph
// notes, give an empty string.
unistring DynamicTemplateXML_Director::DeletedMemberKind(const unistring& type) {
    const DeleteKind* kind = FindDeleteKind(kItemDeletes, type);
    return kind ? unistring(kind->member) : unistring();
}

// The result is dropped, so a reference that finds nothing or fails to delete does not stop the
// remaining children of the action.
void DynamicTemplateXML_Director::ProcessDeleteReferencedItem(DBFileUser& file, DBSchema& schema, Document& document,
                                                              TF_XML_Result* element) {
    (void)DeleteReferencedItem_INTERNAL(file, schema, document, element, /*apply*/ true);
}

// Serves both the delete and a check beforehand. With apply false it changes nothing, notes
// nothing and counts nothing, and tells whether the target exists. With apply true it deletes and
// tells whether that worked. A type that matches no branch gives true either way, so true does not
// prove that something was found.
bool DynamicTemplateXML_Director::DeleteReferencedItem_INTERNAL(DBFileUser& file, DBSchema& schema, Document& document,
                                                                TF_XML_Result* element, bool apply) {
    TF_XML_Results& xml = *document;
    const unistring type = xml.GetAttribute(kXMLEngine_type_Attribute, element);
    const unistring uuid = xml.GetAttribute(kXMLEngine_UUID_Tag, element);
    // The member's name, which a patch gives for people and for a patch made for another file, finds nothing.
    (void)xml.GetAttribute(kXMLEngine_name_Attribute, element);
    // A reference that names no member of a known kind is passed over whatever the file holds.
    if (type.empty() || uuid.empty()) return true;
    if (const DeleteKind* kind = FindDeleteKind(kItemDeletes, type)) {
        // Applies to a real delete only; a check still looks in the catalog and answers whether
        // the member is there.
        if (apply && PassesOverSecurity(kind->kind)) {
            xml.MarkReadWhole(element);
            return true;
        }
        DBCatalog* catalog = CatalogOfKind(kind->kind, file, schema, document, element);
        // The notes must be taken before the delete, because key and name are found through the
        // member, which is gone afterwards. They are provisional: whether the member really went
        // is settled later, when the methods that report on them drop the entries that still
        // exist.
        if (apply && kind->kind == Kind::kFields) NoteDeletedField(file, catalog, uuid);
        if (apply && kind->kind == Kind::kTableOccurrences) NoteDeletedMember(catalog, uuid, mDeletedOccurrences);
        if (apply && kind->kind == Kind::kScripts) NoteDeletedMember(catalog, uuid, mDeletedScripts);
        if (apply && kind->kind == Kind::kLayouts) NoteDeletedMember(catalog, uuid, mDeletedLayouts);
        if (apply) return ProcessDeleteItem_INTERNAL(catalog, uuid, mProcessingInfo.deletedCounts[kind->kind]);
        UUniqueID requested;
        // Text that is not a valid hexadecimal UUID counts as not found, as does a missing
        // catalog.
        return catalog && requested.SetFromHex(uuid) && MemberOfUUID(*catalog, requested) != KUnknown;
    }
    auto* engineFile = dynamic_cast<TFFileUser*>(&file);
    if (type.CaseInsensitiveEqual(kXMLEngine_ScriptStepReference_Tag)) {
        if (!engineFile) return false;
        TFScriptCatalog& scripts = engineFile->GetScriptCatalog();
        const std::unique_ptr<ObjectTransferBase> transfer =
            ObjectTransferServicesBase::CREATE(kObjectTransferType_Scripts, mDocumentVersion, nullptr);
        if (!transfer) return false;
        transfer->SetCatalogs(&scripts, nullptr);
        transfer->SetOwnerID(mOwnerContext);
        const HBAbstractKey key =
            ObjectTransferUtility::ExtractScriptReference(transfer.get(), xml, element, scripts, mOwnerContext);
        // The reference names the script that owns the step. The script must exist before it is
        // opened, since the step is searched for only inside it.
        if (!Found(key) || !scripts.MemberExists(key)) return false;
        TFScript script(scripts, key);
        if (script.Open(false)) return false;
        ScriptStepListIter steps = script.GetStepList();
        const int index = DirectorWalks::StepOfUUID(*steps, uuid);
        // Two cases leave here without a change. An index of -1 means no such step and returns
        // false; an index of 4 in a check returns true. The script is open by now, so both have to
        // abort it.
        if (index < 0 || !apply) {
            script.Abort();
            return index >= 0;
        }
        steps->Delete(index);
        // Runs between the delete and the commit, so it sees the step list as it is about to be
        // stored.
        NameIfTangled(script);
        if (script.Commit(true)) return false;
        ++mProcessingInfo.deletedCounts[Kind::kScriptSteps];
        return true;
    }
    if (type.CaseInsensitiveEqual(kXMLEngine_LayoutObjectReference_Tag)) {
        if (!engineFile) return false;
        TFLayoutCatalog& layouts = engineFile->GetLayoutCatalog();
        const std::unique_ptr<ObjectTransferBase> transfer =
            ObjectTransferServicesBase::CREATE(kObjectTransferType_Layouts, mDocumentVersion, nullptr);
        if (!transfer) return false;
        transfer->SetCatalogs(&layouts, nullptr);
        transfer->SetOwnerID(mOwnerContext);
        const HBAbstractKey key = ObjectTransferUtility::ExtractLayoutReference(transfer.get(), xml, element, layouts);
        if (!Found(key) || !layouts.MemberExists(key)) return false;
        TFLayout layout(layouts, key);
        // From here on each way out must end the open layout, by commit after a removal or by
        // abort when nothing was removed.
        if (layout.Open(false, false)) return false;
        LayoutObjectStore& store = layout.GetObjectStore();
        for (LayoutObject* object : store.GetRoot().GetPreorderList()) {
            // Only the object's own UUID counts: a copy that came from elsewhere is not the object named.
            if (!SameUUIDText(store.GetUUID(object->GetKey(), true), uuid)) continue;
            if (!apply) {
                layout.Abort();
                return true;
            }
            // The method returns right after this removal, whatever the commit gives, so the list
            // is never walked further once an object has left the store.
            store.Remove(object->GetKey(), true);
            if (layout.Commit(true, nullptr, true)) return false;
            ++mProcessingInfo.deletedCounts[Kind::kLayoutObjects];
            return true;
        }
        // Reached when no object matched. The layout was opened only for the search, so it is
        // given up unchanged.
        layout.Abort();
        return false;
    }
    if (type.CaseInsensitiveEqual(kXMLEngine_TableOccurrenceNoteReference_Tag)) {
        // Notes have no counter. A real delete gives true even if no note had the UUID; only the
        // check tells whether there is one.
        if (!apply) return HasGraphNote(schema, uuid);
        DeleteGraphNotes(schema, &uuid);
    }
    return true;
}

// Deletes one member by its UUID, and commits the catalog only if this call opened it. When it did
// not, it returns the plain result of the delete, leaving commit and counter alone.
bool DynamicTemplateXML_Director::ProcessDeleteItem_INTERNAL(DBCatalog* catalog, const unistring& uuidText,
                                                             uint64_t& counter) {
    if (!catalog || uuidText.empty()) return false;
    // True only if the catalog was closed, may be opened by itself and did open. A catalog
    // somebody else has open must stay open, so it is neither committed nor aborted below.
    const bool openedHere = !catalog->IsOpen() && catalog->CanOpenAlone() && !catalog->Open(false);
    UUniqueID uuid;
    bool deleted = false;
    if (uuid.SetFromHex(uuidText)) {
        const HBAbstractKey key = MemberOfUUID(*catalog, uuid);
        // Delete gives a true value on failure, hence the negation. The key is tested first, so no
        // member is made for KUnknown.
        deleted = key != KUnknown && !catalog->MakeMember(key)->Delete();
    }
    if (!openedHere) return deleted;
    // An unparsable UUID, a missing member and a failed delete all come together here, and the
    // catalog opened above is released without a commit.
    if (!deleted) {
        catalog->Abort();
        return false;
    }
    if (catalog->Commit(true)) return false;
    ++counter;
    return true;
}

// Keeps table key, field key and a readable name such as Invoices::Total, as the name can no
// longer be read once the field is gone. A null catalog or one of another type fails the cast and
// nothing is noted.
void DynamicTemplateXML_Director::NoteDeletedField(DBFileUser& file, DBCatalog* catalog, const unistring& uuidText) {
    auto* fields = dynamic_cast<DBFieldCatalog*>(catalog);
    UUniqueID uuid;
    if (!fields || !uuid.SetFromHex(uuidText)) return;
    const HBAbstractKey key = MemberOfUUID(*fields, uuid);
    if (key == KUnknown) return;
    const unistring table = DBTable(file.GetTableCatalog(), fields->GetTableKey()).GetName();
    mDeletedFields.push_back({fields->GetTableKey(), key, table + u"::" + fields->GetMemberName(key)});
}

// Appends to the list the caller passes, so one method serves occurrences, scripts and layouts. A
// UUID that matches no member adds nothing.
void DynamicTemplateXML_Director::NoteDeletedMember(DBCatalog* catalog, const unistring& uuidText,
                                                    std::vector<std::pair<HBAbstractKey, unistring>>& deleted) {
    UUniqueID uuid;
    if (!catalog || !uuid.SetFromHex(uuidText)) return;
    const HBAbstractKey key = MemberOfUUID(*catalog, uuid);
    if (key != KUnknown) deleted.emplace_back(key, catalog->GetMemberName(key));
}

// Names each layout that is based on a deleted occurrence or has a portal to one. It must run
// after the deletes, since it first drops the noted members that still exist.
void DynamicTemplateXML_Director::NameUsersOfDeletedOccurrences(DBFileUser& file) {
    // A delete that failed took nothing away.
    std::erase_if(mDeletedOccurrences,
                  [&](const auto& deleted) { return file.GetTableAliasCatalog().MemberExists(deleted.first); });
    auto* engineFile = dynamic_cast<TFFileUser*>(&file);
    if (!engineFile) return;
    // Stands before the early return below, so the list of deleted scripts is cleared of failed
    // deletes even when no occurrence was deleted.
    std::erase_if(mDeletedScripts,
                  [&](const auto& deleted) { return engineFile->GetScriptCatalog().MemberExists(deleted.first); });
    if (mDeletedOccurrences.empty()) return;
    // Gives the noted name or null. The pointer goes into mDeletedOccurrences, which must not
    // change while the layouts are walked.
    const auto deleted = [&](const HBAbstractKey& key) {
        const auto found = std::ranges::find(mDeletedOccurrences, key, &std::pair<HBAbstractKey, unistring>::first);
        return found == mDeletedOccurrences.end() ? nullptr : &found->second;
    };
    TFLayoutCatalog& layouts = engineFile->GetLayoutCatalog();
    for (const HBAbstractKey& key : layouts.GetMemberKeys()) {
        TFLayout layout(layouts, key);
        layout.SetAccessMode(TFLayout::AccessMode::kUnchecked);
        const unistring* occurrence = deleted(layout.GetTableAliasKey());
        ResourceId message = StringId::kTransferLayoutOfDeletedOccurrence;
        // Portals matter only if the layout's own occurrence is still there, so a layout is named
        // once at most. LoadLayout gives a true value on failure, and such a layout is judged by
        // its own occurrence alone.
        if (!occurrence && !layout.LoadLayout()) {
            message = StringId::kTransferPortalOfDeletedOccurrence;
            for (const LayoutObject* object : layout.GetObjectStore().GetRoot().GetPreorderList()) {
                const auto* portal = dynamic_cast<const PortalLayoutObject*>(object);
                // The assignment inside the condition is intended: it keeps the name for the
                // message and ends the walk at the first portal that matches. After a walk without
                // a match the pointer is null and no line is written.
                if (portal && !object->IsDeleted() && (occurrence = deleted(portal->GetTableAliasKey()))) break;
            }
        }
        if (occurrence) TellReaderOfDeleted(FormatLocalized(message, {layout.GetName(), *occurrence}));
    }
}

void DynamicTemplateXML_Director::NameScriptsOfDeletedLayouts(DBFileUser& file) {
    auto* engineFile = dynamic_cast<TFFileUser*>(&file);
    if (!engineFile) return;
    // A delete that failed took nothing away.
    std::erase_if(mDeletedLayouts,
                  [&](const auto& deleted) { return engineFile->GetLayoutCatalog().MemberExists(deleted.first); });
    if (mDeletedLayouts.empty()) return;
    TFScriptCatalog& scripts = engineFile->GetScriptCatalog();
    for (const HBAbstractKey& key : scripts.GetMemberKeys()) {
        TFScript script(scripts, key);
        const ScriptStepListIter steps = script.GetStepList();
        // The loop writes one line for each pair of script and deleted layout. A script with three
        // steps to one deleted layout gets one line; one that goes to two deleted layouts gets
        // two.
        for (const auto& [layout, name] : mDeletedLayouts) {
            // The same reference of Install Menu Set names a menu set.
            const auto goesThere = [&](const ScriptStep& step) {
                // The flag has to be tested along with the key, because the reference key of
                // another step may belong to another kind of member and merely have the same
                // value.
                return step.Has(StepFlag::kLayout) && step.Id() != StepId::kInstallMenuSet &&
                       step.GetReferenceKey() == layout;
            };
            if (std::ranges::any_of(*steps, goesThere)) {
                TellReaderOfDeleted(
                    FormatLocalized(StringId::kTransferScriptOfDeletedLayout, {script.GetName(), name}));
            }
        }
    }
}

// The line is always kept in readersOfDeleted, and logged too if there is a logger. Logging comes
// first because the move leaves the string without its text.
void DynamicTemplateXML_Director::TellReaderOfDeleted(unistring line) {
    if (mDeserializeLogger) mDeserializeLogger->LogString(line, 0);
    mProcessingInfo.readersOfDeleted.push_back(std::move(line));
}

// Names the fields, value lists, scripts and layouts that still refer to a deleted field. It has
// to run after the deletes, and each reader gets one line at most, with the first deleted field
// found in it.
void DynamicTemplateXML_Director::NameReadersOfDeletedFields(DBFileUser& file) {
    // A delete that failed took nothing away.
    std::erase_if(mDeletedFields, [&](const DeletedField& deleted) {
        // A field counts as deleted if its table is gone as well. The table is tested first, so
        // the field catalog is not requested for a table that no longer exists.
        return file.GetTableCatalog().MemberExists(deleted.table) &&
               file.GetFieldCatalog(deleted.table).MemberExists(deleted.field);
    });
    if (mDeletedFields.empty()) return;
    // A reference names an occurrence, or for a summary of its own table nothing: the field is of its base table.
    const auto deletedOf = [&](const DBFieldSpec& spec, const HBAbstractKey& own) -> const DeletedField* {
        HBAbstractKey table = spec.GetTableKey() == KUnknown ? own : spec.GetTableKey();
        const DBTableAlias::Definition occurrence = DBTableAlias(file, table).GetDefinition();
        // An occurrence of a table in another file cannot show a field deleted from this one, even
        // if the keys happen to be equal.
        if (occurrence.dataSource != KLocalToFile) return nullptr;
        table = occurrence.baseTable;
        // Table and field key must both match, because each table has its own field catalog and
        // the same field key may occur in several.
        const auto found = std::ranges::find_if(mDeletedFields, [&](const DeletedField& deleted) {
            return deleted.table == table && deleted.field == spec.GetFieldKey();
        });
        return found == mDeletedFields.end() ? nullptr : &*found;
    };
    const auto name = [&](ResourceId message, const unistring& reader, const DeletedField& deleted) {
        TellReaderOfDeleted(FormatLocalized(message, {reader, deleted.name}));
    };
    using Selector = DBField::CalculationSelector;
    for (const HBAbstractKey& table : file.GetTableCatalog().GetMemberKeys()) {
        DBFieldCatalog& fields = file.GetFieldCatalog(table);
        const unistring tableName = DBTable(file.GetTableCatalog(), table).GetName();
        for (const HBAbstractKey& key : fields.GetMemberKeys()) {
            const DBField field(fields, key);
            const DBFieldDefinition definition = field.GetFieldDefinition();
            std::vector<DBFieldSpec> read;
            // Adds the fields of one formula to the common list. A field without that calculation
            // adds none.
            const auto formula = [&](Selector selector) {
                if (const auto calculation = field.GetCalculation(selector)) {
                    std::ranges::move(calculation->GetAllFields(), std::back_inserter(read));
                }
            };
            // Formula, validation, summary and lookup are gathered in this order, each only if the
            // definition uses it, so a leftover setting that is switched off is not reported.
            if (definition.IsCalculated() || definition.Has(DBField::kEnterCalculation)) formula(Selector::kFormula);
            if (definition.Has(DBField::kValidateByCalculation)) formula(Selector::kValidation);
            if (definition.IsSummary()) {
                const DBField::SummaryDef summary = field.GetSummaryDef();
                read.push_back(summary.field);
                if (summary.NeedsAuxField()) read.push_back(summary.auxField);
            }
            if (definition.Has(DBField::kEnterLookup)) {
                if (const std::optional<DBField::LookupDef> lookup = field.GetLookupDef())
                    read.push_back(lookup->source);
            }
            // The order of gathering decides which name is given: a field whose formula and lookup
            // both read deleted fields is reported with the one from the formula, then the loop
            // stops.
            for (const DBFieldSpec& spec : read) {
                if (const DeletedField* deleted = deletedOf(spec, table)) {
                    name(StringId::kTransferReaderOfDeletedField, tableName + u"::" + field.GetName(), *deleted);
                    break;
                }
            }
        }
    }
    DBValueListCatalog& lists = file.GetValueListCatalog();
    for (const HBAbstractKey& key : lists.GetMemberKeys()) {
        const DBValueList list(lists, key);
        // Only lists that take their values from fields have field references to check. The
        // primary field is tested before the secondary one.
        if (list.GetType() != DBValueList::ValueListType::kField) continue;
        for (const DBFieldSpec& spec : {list.GetPrimaryFieldSpec(), list.GetSecondaryFieldSpec()}) {
            if (const DeletedField* deleted = deletedOf(spec, KUnknown)) {
                name(StringId::kTransferValueListOfDeletedField, list.GetName(), *deleted);
                break;
            }
        }
    }
    // A script names a field through the occurrences of its base table.
    auto* engineFile = dynamic_cast<TFFileUser*>(&file);
    // Fields and value lists have been reported by now; without a TFFileUser there are no scripts
    // or layouts to look through.
    if (!engineFile) return;
    TFScriptCatalog& scripts = engineFile->GetScriptCatalog();
    // Runs parallel to mDeletedFields: entry 2 holds the local occurrences of the table of deleted
    // field 2. It is built once, before the walk, so the search is not repeated for each script.
    std::vector<std::vector<HBAbstractKey>> occurrences;
    for (const DeletedField& deleted : mDeletedFields) {
        occurrences.push_back(file.GetTableAliasCatalog().GetAllLocalTableAliases(deleted.table));
    }
    for (const HBAbstractKey& key : scripts.GetMemberKeys()) {
        TFScript script(scripts, key);
        const ScriptStepListIter steps = script.GetStepList();
        for (size_t index = 0; index < mDeletedFields.size(); ++index) {
            const auto names = [&](const ScriptStep& step) {
                return step.FindFieldReference(*steps, occurrences[index], mDeletedFields[index].field);
            };
            // A table without local occurrences offers no way to name its field in a step, so its
            // steps are not searched.
            if (!occurrences[index].empty() && std::ranges::any_of(*steps, names)) {
                name(StringId::kTransferScriptOfDeletedField, script.GetName(), mDeletedFields[index]);
                break;
            }
        }
    }
    // A layout shows a field in a field object, a merge field of a text, a portal's sort order or what a chart or a
    // web viewer depends on, each of an occurrence or, for a merge field, of the layout's own.
    TFLayoutCatalog& layouts = engineFile->GetLayoutCatalog();
    for (const HBAbstractKey& key : layouts.GetMemberKeys()) {
        TFLayout layout(layouts, key);
        layout.SetAccessMode(TFLayout::AccessMode::kUnchecked);
        // A layout that does not load has no objects to examine and is passed over without a line.
        if (layout.LoadLayout()) continue;
        const HBAbstractKey own = layout.GetTableAliasKey();
        const DeletedField* shown = nullptr;
        // Each call overwrites the result, so a miss after a hit would reset it to null. All the
        // searches below must therefore stop at the first hit, which is why the loops break or
        // test the result before going on.
        const auto shows = [&](const DBFieldSpec& spec) { return (shown = deletedOf(spec, own)) != nullptr; };
        for (const LayoutObject* object : layout.GetObjectStore().GetRoot().GetPreorderList()) {
            // Objects marked as deleted can still be in the list, and must not make the layout
            // count as a reader.
            if (object->IsDeleted()) continue;
            const auto* field = dynamic_cast<const FieldLayoutObject*>(object);
            if (field && shows(field->GetFieldSpec())) break;
            if (const auto* text = dynamic_cast<const TextLayoutObject*>(object)) {
                TextLayoutObject::FieldSpecIterator merged(*text);
                DBFieldSpec spec;
                while (!shown && merged.GetNextField(spec)) shows(spec);
            }
            if (const auto* portal = dynamic_cast<const PortalLayoutObject*>(object)) {
                if (const DBSortSpec* sort = portal->GetSortSpecContent()) {
                    // The return value is not needed. The algorithm is used because it stops at
                    // the first hit, and that keeps the found field from being overwritten by the
                    // next sort entry.
                    std::ranges::any_of(sort->GetEntries(),
                                        [&](const DBSortSpec::Entry& entry) { return shows(entry.GetFieldSpec()); });
                }
            }
            if (const auto* external = dynamic_cast<const ExternalLayoutObject*>(object)) {
                std::vector<DBFieldSpec> depends;
                if (external->GetExternalDependentFieldSpecList(depends)) std::ranges::any_of(depends, shows);
            }
            // Ends the walk for hits in texts, portals and external objects; a field object has
            // already left the loop above.
            if (shown) break;
        }
        if (shown) name(StringId::kTransferLayoutOfDeletedField, layout.GetName(), *shown);
    }
}

}  // namespace Zelto
