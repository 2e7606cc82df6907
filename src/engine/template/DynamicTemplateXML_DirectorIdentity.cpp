// Work on a whole open file rather than on a document: giving the members of its catalogs their UUIDs, and committing
// every member again under a given user name so that none keeps an internal one.

#include "basekit/thread/Task.h"
#include "datacore/catalog/DBCatalogMember.h"
#include "datacore/catalog/DBMemberIterator.h"
#include "datacore/catalog/DBSchema.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/library/DBFontCatalog.h"
#include "datacore/schema/DBFieldCatalog.h"
#include "datacore/schema/DBRelationCatalog.h"
#include "datacore/schema/DBTable.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "datacore/schema/DBTableCatalog.h"
#include "datacore/schema/functions/DBFunctionCatalog.h"
#include "datacore/schema/sources/DBBaseDirectoryCatalog.h"
#include "datacore/schema/sources/DBFileRefCatalog.h"
#include "datacore/schema/valuelists/DBValueListCatalog.h"
#include "datacore/security/DBAuthFileCatalog.h"
#include "datacore/security/DBPrivilegeExtensionsCatalog.h"
#include "datacore/security/DBPrivilegesCatalog.h"
#include "datacore/security/DBUserAccountCatalog.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/layout/TFLayoutCatalog.h"
#include "engine/layout/objects/GraphLayoutObjectStore.h"
#include "engine/layout/objects/LayoutObject.h"
#include "engine/script/TFScriptCatalog.h"
#include "engine/script/menus/TFCustomMenuCatalog.h"
#include "engine/script/menus/TFCustomMenuSetCatalog.h"
#include "engine/session/TFFileUser.h"
#include "engine/template/DirectorWalks.h"
#include "engine/template/DynamicTemplateXML_Director.h"
#include "engine/theme/TFThemeCatalog.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"

#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Zelto {

namespace {

using Component = DynamicTemplateXML_DirectorInterface::Component;

// The task that the three-argument form runs the whole-file form under.
constexpr int kUUIDTaskMessage = 4;
constexpr int kUUIDTaskOptions = 1;

using DirectorWalks::MemberKeys;

}  // namespace

// Member UUIDs

bool DynamicTemplateXML_Director::UpdateUUIDsInFileUser(TFFileUser& file, bool regenerate, uint64_t& count) {
    // This form makes its own task, named after the file, around a run over every component bit.
    // The result is held in a local so that the task is ended before returning, whether the run
    // succeeded or not.
    Task task(kUUIDTaskMessage, kUUIDTaskOptions, 0, 0, nullptr);
    task.Begin(file.GetPath().GetName());
    const bool result = UpdateUUIDsInFileUser(task, file, Component::kAll, regenerate, count);
    task.End();
    return result;
}

// Gives UUIDs to the catalogs that the mask selects. Tables, fields, occurrences and relationships
// are reached through a schema opened here, the others straight from the file. The answer reflects
// only the schema's commit: a catalog that does not open or generate is passed over and adds
// nothing to the count.
bool DynamicTemplateXML_Director::UpdateUUIDsInFileUser(Task& task, TFFileUser& file, DatabaseComponentFlags mask,
                                                        bool regenerate, uint64_t& count) {
    count = 0;
    DBSchema schema(file);
    (void)schema.Open();
    // Set only by the catalogs reached through the schema; it decides between commit and abort at
    // the end.
    bool touched = false;
    // The mask is tested first, so a catalog that was not asked for is not even opened.
    auto generate = [&](DatabaseComponentFlags bit, DBCatalog& catalog) {
        return (mask & bit) != 0 && GenerateUUIDs_INTERNAL(task, catalog, regenerate, count);
    };
    (void)generate(Component::kBaseDirectories, file.GetBaseDirectoryCatalog());
    (void)generate(Component::kExternalDataSources, file.GetFileRefCatalog());
    if (mask & Component::kTablesAndFields) {
        DBTableCatalog& tables = schema.GetTableCatalog();
        // The call stands to the left of the || on purpose: with `touched` first, a true value
        // would short-circuit and the remaining catalogs would get no UUIDs.
        touched = generate(Component::kTablesAndFields, tables) || touched;
        for (const HBAbstractKey& table : MemberKeys(tables)) {
            touched = generate(Component::kTablesAndFields, schema.GetFieldCatalog(table)) || touched;
        }
    }
    if (mask & Component::kTableOccurrences) {
        touched = generate(Component::kTableOccurrences, schema.GetTableAliasCatalog()) || touched;
        // Notes on the graph are layout objects rather than catalog members, so they need their
        // own pass. What it generates goes into neither `count` nor `touched`.
        GenerateUUIDs_GRAPHNOTES_INTERNAL(task, schema.GetTableAliasCatalog(), regenerate);
    }
    (void)generate(Component::kCustomFunctions, file.GetFunctionCatalog());
    touched = generate(Component::kRelationships, schema.GetRelationCatalog()) || touched;
    (void)generate(Component::kValueLists, file.GetValueListCatalog());
    (void)generate(Component::kThemes, file.GetThemeCatalog());
    (void)generate(Component::kLayouts, file.GetLayoutCatalog());
    (void)generate(Component::kScripts, file.GetScriptCatalog());
    (void)generate(Component::kFileAccess, file.GetAuthFileCatalog());
    (void)generate(Component::kPrivilegeSets, file.GetPrivilegesCatalog());
    (void)generate(Component::kExtendedPrivileges, file.GetPrivilegeExtensionsCatalog());
    (void)generate(Component::kAccounts, file.GetUserAccountCatalog());
    (void)generate(Component::kCustomMenus, file.GetMenuCatalog());
    (void)generate(Component::kCustomMenus, file.GetMenuSetCatalog());
    // With a mask of kScripts alone (0x400), for example, no schema catalog is touched: the schema
    // is given up and the answer is true, even though `count` may be above zero.
    if (!touched) {
        schema.Abort();
        return true;
    }
    // An Error tests true when it holds a failure, hence the negation: true means that the commit
    // went through.
    return !schema.Commit();
}

// True when the catalog opened and its generation succeeded. Committing the schema is left to the
// caller.
bool DynamicTemplateXML_Director::GenerateUUIDs_INTERNAL(Task& task, DBCatalog& catalog, bool regenerate,
                                                         uint64_t& count) {
    if (catalog.Open(false)) return false;
    // Counted apart and added only on success, so that a failed catalog leaves the caller's total
    // as it was.
    uint64_t generated = 0;
    if (!catalog.GenerateUUIDs(&task, generated, regenerate)) return false;
    count += generated;
    return true;
}

// Loads the notes kept with the catalog, asks for a UUID for each object in the tree, and saves
// the notes and commits the catalog only if at least one was generated. A catalog that does not
// open is left alone without a report.
void DynamicTemplateXML_Director::GenerateUUIDs_GRAPHNOTES_INTERNAL(Task&, DBCatalog& catalog, bool regenerate) {
    if (catalog.Open(false)) return;
    GraphLayoutObjectStore notes(catalog);
    notes.Load();
    (void)notes.ClearSelection();
    const auto objects = notes.GetRoot().GetPreorderList();
    if (objects.empty()) {
        catalog.Abort();
        return;
    }
    // Counts only the calls that report a new UUID; at zero there is nothing to write, and the
    // catalog is released by the abort below.
    uint32_t generated = 0;
    for (LayoutObject* note : objects) {
        if (notes.GenerateUUID(note->GetKey(), regenerate)) ++generated;
    }
    if (generated > 0) {
        (void)notes.Save();
        (void)catalog.Commit(true);
    } else {
        catalog.Abort();
    }
}

// The identity of a file made from a save

namespace {

/// What a saved document says of the last change of a catalog or member, by the text of its own UUID.
using SavedStamps = std::unordered_map<unistring, std::pair<uint64_t, DBModInfo>>;

/// What a saved document's catalog element says of the catalog's own identity; for the fields of a table, with the
/// UUID of the table.
struct SavedCatalog {
    // The element's name, by which KeepCatalogStamps finds the catalog in the file.
    unistring element;
    // Empty for all but the field catalogs, which share one element name and can be told apart
    // only by their table.
    unistring table;
    bool hasUUID = false;
    // May be empty although the element was there; KeepCatalogStamp then clears the catalog's own
    // UUID.
    unistring uuid;
    // Absent when the UUID element carried no modification count. The UUID itself is applied all
    // the same.
    std::optional<std::pair<uint64_t, DBModInfo>> stamp;
};

/// What a saved document gives of the identities of the catalogs and members that it holds.
struct SavedIdentities {
    SavedStamps stamps;
    std::vector<SavedCatalog> catalogs;
};

/// The count and stamp that a "UUID" element gives; none without its count.
std::optional<std::pair<uint64_t, DBModInfo>> StampOf(const TF_XML_Results& document, const TF_XML_Result* uuid) {
    const TF_XML_Result* count = document.FindAttribute(kXMLEngine_modifications_Attribute, uuid);
    if (!count) return std::nullopt;
    // A negative count becomes 0, since casting it to unsigned would give a huge one: "12" gives
    // 12, "-3" gives 0.
    const int64_t changes = count->value.StringToNum();
    return std::pair(changes > 0 ? static_cast<uint64_t>(changes) : 0,
                     DBModInfo{document.GetAttribute(kXMLEngine_username_Attribute, uuid),
                               document.GetAttribute(kXMLEngine_accountname_Attribute, uuid),
                               document.GetAttribute(kXMLEngine_timestamp_Attribute, uuid)});
}

/// Catalogs stand this many levels below the root (the root, a section, an action); a reader of a large document keeps
/// their members packed, and what the walk below makes of one it packs again once it is done with it.
constexpr size_t kCatalogDepth = 3;

// Records one catalog element by its UUID child. An element without that child leaves no entry, so
// the catalog in the file is later left as it is.
void NoteCatalog(const TF_XML_Results& document, const TF_XML_Result* catalog, unistring table,
                 SavedIdentities& saved) {
    const TF_XML_Result* uuid = document.GetNextChildByName(kXMLEngine_UUID_Tag, catalog);
    if (!uuid) return;
    saved.catalogs.push_back({catalog->name, std::move(table), true, uuid->value, StampOf(document, uuid)});
}

// Collects both kinds of identity in one walk: stamps by UUID text on the way down, catalog
// elements on the way back up. It folds parts of the document as it goes, which is why the
// document is not const.
SavedIdentities GatherSavedIdentities(TF_XML_Results& document) {
    SavedIdentities saved;
    // The whole tree, walked without recursion, since a document's depth is its own, each element folded again once
    // its subtree is done, so that no more than a member stands made at a time.
    struct Frame {
        TF_XML_Result* element;
        // The child to visit when the walk comes back to this element; null once all of them are
        // done.
        TF_XML_Result* next;
    };
    // Holds the path from the top element to the current one, so an index is a depth: 0 is the
    // root, 1 the section, 2 the action, 3 a catalog.
    std::vector<Frame> pending;
    for (TF_XML_Result* top = document.GetNextPeer(nullptr); top; top = document.GetNextPeer(top)) {
        pending.push_back({top, document.GetFirstChild(top)});
        while (!pending.empty()) {
            Frame& frame = pending.back();
            if (TF_XML_Result* child = frame.next) {
                // Must be stored before the push below, which may reallocate the vector and leave
                // `frame` dangling. It also reads the sibling link before the child is folded.
                frame.next = child->next;
                // UUID elements at any depth count, if they have text and a modification count.
                // The first of several with the same text wins: with counts 3 and then 5, 3 is
                // kept.
                if (child->name.CaseInsensitiveEqual(kXMLEngine_UUID_Tag) && !child->value.empty()) {
                    if (auto stamp = StampOf(document, child)) saved.stamps.try_emplace(child->value, *stamp);
                }
                pending.push_back({child, document.GetFirstChild(child)});
                continue;
            }
            const size_t depth = pending.size() - 1;
            // The depth test comes first and guarantees that pending[1] exists. A catalog has four
            // frames on the path, so size 4 gives depth 3.
            const bool structure =
                depth >= kCatalogDepth && pending[1].element->name.CaseInsensitiveEqual(kXMLEngine_Structure_Tag);
            TF_XML_Result* element = frame.element;
            if (structure && depth == kCatalogDepth) {
                NoteCatalog(document, element, {}, saved);
            } else if (structure && depth == kCatalogDepth + 1 &&
                       element->name.CaseInsensitiveEqual(kXMLEngine_FieldCatalog_Tag) &&
                       pending[kCatalogDepth].element->name.CaseInsensitiveEqual(kXMLEngine_FieldsForTables_Tag)) {
                // Field catalogs stand one level deeper, inside the element that gathers them for
                // all tables. The reference to the base table gives the UUID by which the table is
                // found again.
                const TF_XML_Result* table = document.GetNextChildByName(kXMLEngine_BaseTableReference_Tag, element);
                NoteCatalog(document, element, document.GetAttribute(kXMLEngine_UUID_Tag, table), saved);
            }
            // Has to follow the NoteCatalog calls, which still look up children of this element.
            // The root, section and action levels are not folded.
            if (depth >= kCatalogDepth) document.Fold(element);
            pending.pop_back();
        }
    }
    return saved;
}

// Finds the saved stamp by the object's present UUID, so that UUID must be in place beforehand. An
// object with a null UUID, or one that the document gives no stamp for, keeps what it has.
void KeepStamp(const SavedStamps& stamps, DBCatalogCommon& object) {
    const UUniqueID uuid = object.GetUUID(true);
    if (uuid.IsNull()) return;
    const auto found = stamps.find(uuid.ConvertToHex(true));
    if (found != stamps.end()) object.KeepModification(found->second.first, found->second.second);
}

// Treats the catalog itself and then each member; a key for which no member can be made is
// skipped.
void KeepStamps(const SavedStamps& stamps, DBCatalog& catalog) {
    KeepStamp(stamps, catalog);
    for (const HBAbstractKey& key : MemberKeys(catalog)) {
        if (const std::unique_ptr<DBCatalogMember> member = catalog.MakeMember(key)) KeepStamp(stamps, *member);
    }
}

/// The catalog takes the own UUID that its element gave, or none where that was empty, and the count and stamp of its
/// last change that the element gave with it.
void KeepCatalogStamp(const SavedCatalog& saved, DBCatalog& catalog) {
    UUniqueID own;
    // Text that is there but does not parse leaves the catalog untouched, stamp included. Empty
    // text passes on with `own` still null.
    if (!saved.uuid.empty() && !own.SetFromHex(saved.uuid)) return;
    catalog.SetUUID(own, true);
    if (saved.stamp) catalog.KeepModification(saved.stamp->first, saved.stamp->second);
}

/// The table whose own UUID is the text; KUnknown when none has.
HBAbstractKey TableOfUUID(const unistring& text, DBTableCatalog& tables) {
    UUniqueID uuid;
    // A null UUID identifies no table, so it is turned away before the search.
    if (!uuid.SetFromHex(text) || uuid.IsNull()) return KUnknown;
    // A linear search that makes a member for each key, repeated for each saved field catalog; the
    // cost grows with the square of the number of tables.
    for (const HBAbstractKey& key : MemberKeys(tables)) {
        if (const std::unique_ptr<DBCatalogMember> table = tables.MakeMember(key); table && table->IsSameUUID(uuid))
            return key;
    }
    return KUnknown;
}

// Matches each saved element to a catalog of the file, by name alone where that suffices and by
// table for field catalogs. Elements that match neither way are passed over.
void KeepCatalogStamps(TFFileUser& file, const std::vector<SavedCatalog>& catalogs) {
    for (const SavedCatalog& saved : catalogs) {
        if (DBCatalog* catalog =
                DirectorWalks::CatalogOfElement(file, file.GetTableCatalog(), file.GetTableAliasCatalog(),
                                                file.GetRelationCatalog(), saved.element.view())) {
            KeepCatalogStamp(saved, *catalog);
        } else if (saved.element.CaseInsensitiveEqual(kXMLEngine_FieldCatalog_Tag)) {
            const HBAbstractKey table = TableOfUUID(saved.table, file.GetTableCatalog());
            if (table != KUnknown) KeepCatalogStamp(saved, file.GetFieldCatalog(table));
        }
    }
}

}  // namespace

// Carries the saved UUIDs, modification counts and stamps over to the file's catalogs and members.
// Does nothing without a document or when the file is not a TFFileUser.
void DynamicTemplateXML_Director::KeepSavedModifications(DBFileUser& file, const Document& document) {
    auto* engineFile = dynamic_cast<TFFileUser*>(&file);
    if (!document || !engineFile) return;
    UUniqueID identity;
    // The root's UUID attribute becomes the UUID of the file access catalog. This precedes the
    // stamps because KeepStamp looks a catalog up by the UUID it has at that moment.
    if (identity.SetFromHex(document->GetAttribute(kXMLEngine_UUID_Tag, document->GetNextPeer(nullptr))) &&
        !identity.IsNull()) {
        file.GetAuthFileCatalog().SetUUID(identity, true);
    }
    const SavedIdentities saved = GatherSavedIdentities(*document);
    const SavedStamps& stamps = saved.stamps;
    DBTableCatalog& tables = file.GetTableCatalog();
    KeepStamps(stamps, tables);
    // Field catalogs belong to their tables and so are not in the list below; each is reached by
    // its table's key.
    for (const HBAbstractKey& table : MemberKeys(tables)) KeepStamps(stamps, file.GetFieldCatalog(table));
    DBCatalog* const catalogs[] = {
        &file.GetBaseDirectoryCatalog(), &file.GetFileRefCatalog(),       &file.GetTableAliasCatalog(),
        &file.GetFunctionCatalog(),      &file.GetRelationCatalog(),      &file.GetValueListCatalog(),
        &engineFile->GetThemeCatalog(),  &engineFile->GetLayoutCatalog(), &engineFile->GetScriptCatalog(),
        &file.GetAuthFileCatalog(),      &file.GetPrivilegesCatalog(),    &file.GetPrivilegeExtensionsCatalog(),
        &file.GetUserAccountCatalog(),   &engineFile->GetMenuCatalog(),   &engineFile->GetMenuSetCatalog(),
    };
    for (DBCatalog* catalog : catalogs) KeepStamps(stamps, *catalog);
    // Comes last so that what a catalog's own element says prevails over a stamp found by UUID
    // just before.
    KeepCatalogStamps(*engineFile, saved.catalogs);
}

// Internal user names

Error DynamicTemplateXML_Director::CleanseInternalUsernames(TFFileUser& file, unistring userName) {
    // The override stays in force for all the commits below. Errors are therefore carried in
    // `error` rather than returned early, so that each path reaches the line that clears it.
    file.SetUserNameOverride(userName);
    Error error;
    DBCatalog* const catalogs[] = {
        &file.GetFunctionCatalog(),      &file.GetValueListCatalog(), &file.GetFileRefCatalog(),
        &file.GetMenuSetCatalog(),       &file.GetThemeCatalog(),     &file.GetFontCatalog(),
        &file.GetBaseDirectoryCatalog(), &file.GetMenuCatalog(),      &file.GetLayoutCatalog(),
        &file.GetScriptCatalog(),
    };
    // Each of these catalogs is committed on its own. The first failure stops the run, and
    // catalogs committed before it are not taken back here.
    for (DBCatalog* catalog : catalogs) {
        if (error) break;
        error = CleanseInternalUsernames_catalog(*catalog, true);
    }
    if (!error) error = CleanseInternalUsernames_schema(file);
    if (!error) error = CleanseInternalUsernames_security(file);
    file.SetUserNameOverride({});
    return error;
}

// Marks the catalog and each member as changed and commits them without editing anything. With
// `commit` false the catalog is left open, on failure too, and the caller must commit or abort it.
Error DynamicTemplateXML_Director::CleanseInternalUsernames_catalog(DBCatalog& catalog, bool commit) {
    if (!catalog.IsOpen()) {
        if (Error error = catalog.Open(false)) return error;
    }
    catalog.SetChanged();
    // The first failed commit is the step's error: a later member that commits must not hide it. The walk still
    // goes on over the other members.
    Error error;
    for (const HBAbstractKey& key : MemberKeys(catalog)) {
        const std::unique_ptr<DBCatalogMember> member = catalog.MakeMember(key);
        // Unlike a failed commit, a member that cannot be opened ends the walk, and its error
        // replaces any earlier one.
        if (Error opened = member->Open(false)) {
            member->Abort();
            error = opened;
            break;
        }
        member->SetChanged();
        const Error committed = member->Commit(true);
        if (!error) error = committed;
    }
    if (!commit) return error;
    if (error) {
        catalog.Abort();
        return error;
    }
    return catalog.Commit(true);
}

// Does the same for tables, fields, occurrences and relationships inside one schema, so that a
// single commit or abort at the end settles them together. Each way out after a failure aborts the
// schema.
Error DynamicTemplateXML_Director::CleanseInternalUsernames_schema(DBFileUser& file) {
    DBSchema schema(file);
    if (Error error = schema.Open()) {
        schema.Abort();
        return error;
    }
    DBTableCatalog& tables = schema.GetTableCatalog();
    if (Error error = tables.Open(false)) {
        schema.Abort();
        return error;
    }
    tables.SetChanged();
    Error error;
    for (const HBAbstractKey& key : MemberKeys(tables)) {
        const std::unique_ptr<DBCatalogMember> table = tables.MakeMember(key);
        if (Error opened = table->Open(false)) {
            table->Abort();
            error = opened;
            break;
        }
        table->SetChanged();
        // The fields are done while their table is still open, and their catalog is not committed
        // here but left to the schema. A failure gives up the table and ends the walk.
        if (Error fields = CleanseInternalUsernames_catalog(schema.GetFieldCatalog(key), false)) {
            table->Abort();
            error = fields;
            break;
        }
        const Error committed = table->Commit(true);
        // Keeps the first failed commit while the other tables are still visited; any error then
        // skips the occurrences and relationships.
        if (!error) error = committed;
    }
    if (!error) error = CleanseInternalUsernames_catalog(schema.GetTableAliasCatalog(), false);
    if (!error) error = CleanseInternalUsernames_catalog(schema.GetRelationCatalog(), false);
    if (error) {
        schema.Abort();
        return error;
    }
    return schema.Commit();
}

// Runs the security catalogs in turn and stops at the first error. Accounts come last and have
// their own step, because their catalog needs more work before its commit.
Error DynamicTemplateXML_Director::CleanseInternalUsernames_security(DBFileUser& file) {
    Error error = CleanseInternalUsernames_catalog(file.GetPrivilegesCatalog(), true);
    if (!error) error = CleanseInternalUsernames_catalog(file.GetPrivilegeExtensionsCatalog(), true);
    if (!error) error = CleanseInternalUsernames_catalog(file.GetAuthFileCatalog(), true);
    if (!error) error = CleanseInternalUsernames_security_UA(file);
    return error;
}

Error DynamicTemplateXML_Director::CleanseInternalUsernames_security_UA(DBFileUser& file) {
    DBUserAccountCatalog& accounts = file.GetUserAccountCatalog();
    // The members are committed but the catalog is held open, so that the CRC method is updated
    // before the one catalog commit at the end.
    if (Error error = CleanseInternalUsernames_catalog(accounts, false)) {
        accounts.Abort();
        return error;
    }
    Error error = accounts.UpdateCRCMethod();
    // An account catalog whose method could not be brought up to date is not left open for change.
    if (error) {
        accounts.Abort();
        return error;
    }
    return accounts.Commit(true);
}

}  // namespace Zelto
