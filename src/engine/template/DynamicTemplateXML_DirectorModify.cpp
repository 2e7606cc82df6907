// Applying a template document to an open file: the modify run, its lock pre-check, and the document loaders.

#include "basekit/core/ErrorString.h"
#include "basekit/text/DotStringsManager.h"
#include "basekit/text/Unicode.h"
#include "basekit/thread/Task.h"
#include "datacore/catalog/DBSchema.h"
#include "datacore/file/DBFile.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/records/cursor/DBRecordCursor.h"
#include "datacore/records/edit/DBTransaction.h"
#include "datacore/records/sets/DBRecordSet.h"
#include "datacore/resource/DBLogger.h"
#include "datacore/schema/DBFieldCatalog.h"
#include "datacore/schema/DBRelationCatalog.h"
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
#include "engine/foundation/xml/TF_XML.h"
#include "engine/foundation/xml/TF_XML_Errors.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/foundation/xml/TF_XML_Settings.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/TFLayoutCatalog.h"
#include "engine/script/TFScriptCatalog.h"
#include "engine/script/menus/TFCustomMenuCatalog.h"
#include "engine/script/menus/TFCustomMenuSetCatalog.h"
#include "engine/session/TFFileUser.h"
#include "engine/session/TFWindowModel.h"
#include "engine/template/DataTransferRecords.h"
#include "engine/template/DirectorWalks.h"
#include "engine/template/DynamicTemplateXML_Director.h"
#include "engine/theme/TFThemeCatalog.h"
#include "engine/xml/transfer/ObjectTransferBase.h"
#include "engine/xml/transfer/ObjectTransferProcessingMode.h"
#include "engine/xml/transfer/ObjectTransferServicesBase.h"
#include "engine/xml/transfer/ObjectTransferTypes.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/PassedOverAttributes.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"
#include "strings/logs.h"
#include "strings/storage.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace Zelto {

namespace {

using Director = DynamicTemplateXML_Director;
using Component = DynamicTemplateXML_DirectorInterface::Component;
using Mode = ObjectTransferProcessingMode;
using Flags = DynamicTemplateXML_DirectorInterface::DatabaseComponentFlags;
using FileReader = uint32_t (Director::*)(DBFileUser*, Director::Document&, TF_XML_Result*);
using SchemaReader = uint32_t (Director::*)(DBFileUser*, DBSchema&, Director::Document&, TF_XML_Result*);
using ReplaceReader = void (Director::*)(DBFileUser&, DBSchema&, Director::Document&, TF_XML_Result*);

/// Where each catalog element of an "AddAction" goes in the add pass.
struct AddReader {
    // Each row sets exactly one of the two readers. ModifyStructureAddAction tests schemaReader
    // first and otherwise calls fileReader without a test, so a row with neither would call a null
    // member pointer.
    std::u16string_view element;
    Flags bit;
    FileReader fileReader = nullptr;
    SchemaReader schemaReader = nullptr;
};

// The order of these rows does not decide the order of reading; kAddOrder does. The lookup ends at
// the first row whose element matches, so an element name belongs in one row only. Several
// elements may share a mask bit, as the tables and their fields do. A new catalog needs a row here
// and a rank in kAddOrder, or it is read after all the ranked ones.
constexpr AddReader kAddReaders[] = {
    {kXMLEngine_BaseDirectoryCatalog_Tag, Component::kBaseDirectories, &Director::ProcessBaseDirectoriesXML},
    {kXMLEngine_ExternalDataSourceCatalog_Tag, Component::kExternalDataSources,
     &Director::ProcessExternalDataSourcesXML},
    {kXMLEngine_BaseTableCatalog_Tag, Component::kTablesAndFields, nullptr, &Director::ProcessTablesXML},
    {kXMLEngine_TableOccurrenceCatalog_Tag, Component::kTableOccurrences, nullptr,
     &Director::ProcessTableOccurrencesXML},
    {kXMLEngine_CustomFunctionsCatalog_Tag, Component::kCustomFunctions, &Director::ProcessCustomFunctionsXML},
    {kXMLEngine_FieldsForTables_Tag, Component::kTablesAndFields, nullptr, &Director::ProcessFieldsXML},
    {kXMLEngine_RelationshipCatalog_Tag, Component::kRelationships, nullptr, &Director::ProcessRelationshipsXML},
    {kXMLEngine_CalcsForCustomFunctions_Tag, Component::kCustomFunctionCalcs,
     &Director::ProcessCalcsForCustomFunctionsXML},
    {kXMLEngine_ValueListCatalog_Tag, Component::kValueLists, &Director::ProcessValueListsXML},
    {kXMLEngine_OptionsForValueLists_Tag, Component::kValueLists, &Director::ProcessValueListsOptionsXML},
    {kXMLEngine_ThemeCatalog_Tag, Component::kThemes, &Director::ProcessThemesXML},
    {kXMLEngine_LibraryCatalog_Tag, Component::kLibrary, &Director::ProcessDBLibraryXML},
    {kXMLEngine_LayoutCatalog_Tag, Component::kLayouts, &Director::ProcessLayoutsXML},
    {kXMLEngine_Layout_Tag, Component::kLayouts, &Director::ProcessLayoutObjectXML},
    {kXMLEngine_ScriptCatalog_Tag, Component::kScripts, &Director::ProcessScriptsXML},
    {kXMLEngine_StepsForScripts_Tag, Component::kScripts, &Director::ProcessScriptStepsXML},
    {kXMLEngine_FileAuthCatalog_Tag, Component::kFileAccess, &Director::ProcessFileAccessXML},
    {kXMLEngine_PrivilegeSetsCatalog_Tag, Component::kPrivilegeSets, &Director::ProcessPrivilegeSetsXML},
    {kXMLEngine_ExtendedPrivilegesCatalog_Tag, Component::kExtendedPrivileges, &Director::ProcessExtendedPrivilegesXML},
    {kXMLEngine_AccountsCatalog_Tag, Component::kAccounts, &Director::ProcessAccountsXML},
    {kXMLEngine_CustomMenuCatalog_Tag, Component::kCustomMenus, &Director::ProcessCustomMenusXML},
    {kXMLEngine_CustomMenuSetCatalog_Tag, Component::kCustomMenus, &Director::ProcessCustomMenuSetsXML},
    {kXMLEngine_PStoreCatalog_Tag, Component::kPersistentStores, &Director::ProcessPersistentDatasXML},
};

/// The rank of each catalog element of an "AddAction" in the order in which the add pass reads them: that of a saved
/// file's document, which its writers and the patch's give, but for the value lists, which follow the fields that they
/// list (the fields' own rules wait for the whole action). The library and the layouts share a rank, since the two
/// writers put them in either order; what no reader takes comes last.
struct AddRank {
    std::u16string_view element;
    // A lower rank is read earlier. Ranks need not be unique: the sort is stable, so equal ones
    // stay as the action has them.
    int rank;
};

// An action that holds a layout catalog, a table catalog and fields for tables, in that order, has
// the ranks 16, 4 and 7, and is read as tables, fields, layouts. Script steps have the last rank
// of all, well after the scripts at 14, so the steps are read when layouts, accounts and the rest
// are already in.
constexpr AddRank kAddOrder[] = {
    {kXMLEngine_PStoreCatalog_Tag, 0},
    {kXMLEngine_BaseDirectoryCatalog_Tag, 1},
    {kXMLEngine_FileAuthCatalog_Tag, 2},
    {kXMLEngine_ExternalDataSourceCatalog_Tag, 3},
    {kXMLEngine_BaseTableCatalog_Tag, 4},
    {kXMLEngine_TableOccurrenceCatalog_Tag, 5},
    {kXMLEngine_CustomFunctionsCatalog_Tag, 6},
    {kXMLEngine_FieldsForTables_Tag, 7},
    {kXMLEngine_ValueListCatalog_Tag, 8},
    {kXMLEngine_OptionsForValueLists_Tag, 9},
    {kXMLEngine_RelationshipCatalog_Tag, 10},
    {kXMLEngine_CalcsForCustomFunctions_Tag, 11},
    {kXMLEngine_CustomMenuCatalog_Tag, 12},
    {kXMLEngine_CustomMenuSetCatalog_Tag, 13},
    {kXMLEngine_ScriptCatalog_Tag, 14},
    {kXMLEngine_ThemeCatalog_Tag, 15},
    {kXMLEngine_LibraryCatalog_Tag, 16},
    {kXMLEngine_LayoutCatalog_Tag, 16},
    {kXMLEngine_Layout_Tag, 17},
    {kXMLEngine_PrivilegeSetsCatalog_Tag, 18},
    {kXMLEngine_ExtendedPrivilegesCatalog_Tag, 19},
    {kXMLEngine_AccountsCatalog_Tag, 20},
    {kXMLEngine_StepsForScripts_Tag, 21},
};
// One more than the highest rank in kAddOrder. A rank added there beyond 21 needs this number
// raised with it, or unranked elements would no longer come last.
constexpr int kUnrankedCatalog = 22;

/// Documents up to this version have no replace pass but for custom menus.
constexpr ObjectTransferXMLVersion kReplacePassAfterVersion{2, 2, 3, 1};

// One row of the replace pass, which goes over the elements of an "AddAction" a second time after
// the add pass.
struct ReplaceReaderEntry {
    std::u16string_view element;
    Flags bit;
    ReplaceReader reader;
    bool needsNewerDocument;
};

// The replace pass takes the elements in the order of the action, without the ranks of the add
// pass. As with kAddReaders, only the first matching row counts.
constexpr ReplaceReaderEntry kReplaceReaders[] = {
    {kXMLEngine_CustomMenuCatalog_Tag, Component::kCustomMenus, &Director::ProcessReplaceCustomMenusXML, false},
    {kXMLEngine_ValueListCatalog_Tag, Component::kValueLists, &Director::ProcessReplaceValueListsXML, true},
    {kXMLEngine_FieldsForTables_Tag, Component::kTablesAndFields, &Director::ProcessReplaceFieldsXML, true},
    {kXMLEngine_LayoutCatalog_Tag, Component::kLayouts, &Director::ProcessReplaceLayoutObjectsXML, true},
    {kXMLEngine_CustomFunctionsCatalog_Tag, Component::kCustomFunctions, &Director::ProcessReplaceCustomFunctionsXML,
     true},
};

bool Named(const TF_XML_Result* element, std::u16string_view name) { return DirectorWalks::IsNamed(element, name); }

/// The catalogs whose change lock a catalog element needs, in the order they are tested.
using CatalogList = std::vector<std::reference_wrapper<DBCatalog>>;
struct LockedCatalogs {
    std::u16string_view element;
    Flags bit;
    // A function and not a stored reference, since this table is built once while the catalogs
    // belong to the file and schema of each check.
    CatalogList (*catalogs)(TFFileUser& file, DBSchema& schema);
};

// FullSchemaModificationWillFail looks elements up here by name. An element without a row is not
// tested for a lock, so a new reader in kAddReaders that changes a catalog needs its row here for
// the pre-check to cover it.
const LockedCatalogs kLockedCatalogs[] = {
    {kXMLEngine_BaseDirectoryCatalog_Tag, Component::kBaseDirectories,
     [](TFFileUser& file, DBSchema&) -> CatalogList { return {file.GetBaseDirectoryCatalog()}; }},
    {kXMLEngine_ExternalDataSourceCatalog_Tag, Component::kExternalDataSources,
     [](TFFileUser& file, DBSchema&) -> CatalogList { return {file.GetFileRefCatalog()}; }},
    {kXMLEngine_BaseTableCatalog_Tag, Component::kTablesAndFields,
     [](TFFileUser&, DBSchema& schema) -> CatalogList {
         // A table element needs both catalogs. If either is held elsewhere the whole check fails,
         // and the occurrences are tested first.
         return {schema.GetTableAliasCatalog(), schema.GetTableCatalog()};
     }},
    {kXMLEngine_TableOccurrenceCatalog_Tag, Component::kTableOccurrences,
     [](TFFileUser&, DBSchema& schema) -> CatalogList { return {schema.GetTableAliasCatalog()}; }},
    {kXMLEngine_CustomFunctionsCatalog_Tag, Component::kCustomFunctions,
     [](TFFileUser& file, DBSchema&) -> CatalogList { return {file.GetFunctionCatalog()}; }},
    {kXMLEngine_CalcsForCustomFunctions_Tag, Component::kCustomFunctionCalcs,
     [](TFFileUser& file, DBSchema&) -> CatalogList { return {file.GetFunctionCatalog()}; }},
    {kXMLEngine_FieldsForTables_Tag, Component::kTablesAndFields,
     [](TFFileUser&, DBSchema& schema) -> CatalogList { return {schema.GetTableCatalog()}; }},
    {kXMLEngine_RelationshipCatalog_Tag, Component::kRelationships,
     [](TFFileUser&, DBSchema& schema) -> CatalogList { return {schema.GetRelationCatalog()}; }},
    {kXMLEngine_ValueListCatalog_Tag, Component::kValueLists,
     [](TFFileUser& file, DBSchema&) -> CatalogList { return {file.GetValueListCatalog()}; }},
    {kXMLEngine_ThemeCatalog_Tag, Component::kThemes,
     [](TFFileUser& file, DBSchema&) -> CatalogList { return {file.GetThemeCatalog()}; }},
    {kXMLEngine_LayoutCatalog_Tag, Component::kLayouts,
     [](TFFileUser& file, DBSchema&) -> CatalogList { return {file.GetLayoutCatalog()}; }},
    {kXMLEngine_ScriptCatalog_Tag, Component::kScripts,
     [](TFFileUser& file, DBSchema&) -> CatalogList { return {file.GetScriptCatalog()}; }},
    {kXMLEngine_StepsForScripts_Tag, Component::kScripts,
     [](TFFileUser& file, DBSchema&) -> CatalogList { return {file.GetScriptCatalog()}; }},
    {kXMLEngine_FileAuthCatalog_Tag, Component::kFileAccess,
     [](TFFileUser& file, DBSchema&) -> CatalogList { return {file.GetAuthFileCatalog()}; }},
    {kXMLEngine_PrivilegeSetsCatalog_Tag, Component::kPrivilegeSets,
     [](TFFileUser& file, DBSchema&) -> CatalogList { return {file.GetPrivilegesCatalog()}; }},
    {kXMLEngine_ExtendedPrivilegesCatalog_Tag, Component::kExtendedPrivileges,
     [](TFFileUser& file, DBSchema&) -> CatalogList { return {file.GetPrivilegeExtensionsCatalog()}; }},
    {kXMLEngine_AccountsCatalog_Tag, Component::kAccounts,
     [](TFFileUser& file, DBSchema&) -> CatalogList {
         // Accounts need the privilege sets' catalog as well as their own, so a held privilege
         // sets catalog also refuses a document that brings only accounts.
         return {file.GetPrivilegesCatalog(), file.GetUserAccountCatalog()};
     }},
    {kXMLEngine_CustomMenuCatalog_Tag, Component::kCustomMenus,
     [](TFFileUser& file, DBSchema&) -> CatalogList { return {file.GetMenuCatalog()}; }},
    {kXMLEngine_CustomMenuSetCatalog_Tag, Component::kCustomMenus,
     [](TFFileUser& file, DBSchema&) -> CatalogList { return {file.GetMenuSetCatalog()}; }},
};

/// Marks read what a catalog element says of the catalog itself, its UUID and its tags, which a file keeps as its own;
/// for the fields of tables, what each table's field catalog says of itself.
void PassOverCatalogIdentity(const Director::Document& document, TF_XML_Result* catalog,
                             bool withFieldCatalogs = true) {
    // Must run after the catalog's reader, because the step into a field catalog depends on what
    // that reader has marked.
    for (TF_XML_Result* child = catalog->FirstChild(); child; child = child->next) {
        // The index of a paste, which a copy document keeps for its members' references, is no concern of a template.
        if (child->name.CaseInsensitiveEqual(kXMLEngine_UUID_Tag) ||
            child->name.CaseInsensitiveEqual(kXMLEngine_TagList_Tag) ||
            child->name.CaseInsensitiveEqual(kXMLEngine_PasteIndexList_Tag)) {
            // The whole subtree is marked, so that KeepSkippedElements does not later name these
            // parts as passed over by every reader.
            document->MarkReadWhole(child);
        } else if (withFieldCatalogs && child->IsRead() &&
                   child->name.CaseInsensitiveEqual(kXMLEngine_FieldCatalog_Tag)) {
            // Only field catalogs that a reader took are entered. One that no reader took stays
            // unread as a whole, and can so be named as skipped. The false argument ends the
            // recursion after this one level.
            PassOverCatalogIdentity(document, child, false);
        }
    }
}

/// The catalog takes the own UUID that its element gives, as a file made from a saved document keeps the identities
/// of what the document holds, so that a save of the file gives them again.
void KeepCatalogUUID(const Director::Document& document, const TF_XML_Result* element, DBCatalog& catalog) {
    UUniqueID uuid;
    HBAbstractKey modifications;
    // An element without a UUID, or with a null one, leaves the catalog the UUID it has. The
    // modification key is filled only because the call asks for it; nothing here uses it.
    if (ObjectTransferUtility::ExtractUUID(nullptr, *document, element, uuid, modifications, true) && !uuid.IsNull()) {
        catalog.SetUUID(uuid, true);
    }
}

/// KeepCatalogUUID for the catalog of a catalog element, or for each table's field catalog of the fields of tables.
void KeepCatalogIdentity(DBFileUser& file, DBSchema& schema, const Director::Document& document,
                         const TF_XML_Result* element, ObjectTransferBase* tables) {
    // The catalogs are reached through TFFileUser, so any other kind of file user is left as it
    // is.
    auto* engineFile = dynamic_cast<TFFileUser*>(&file);
    if (!engineFile) return;
    // Elements that stand for a single catalog end here. The fields of tables stand for one
    // catalog per table, so CatalogOfElement gives null for them and they go on to the loop below.
    if (DBCatalog* catalog =
            DirectorWalks::CatalogOfElement(*engineFile, schema.GetTableCatalog(), schema.GetTableAliasCatalog(),
                                            schema.GetRelationCatalog(), element->name)) {
        KeepCatalogUUID(document, element, *catalog);
        return;
    }
    // The table transfer object is needed to resolve the table that each field catalog names;
    // without it no field catalog can be matched.
    if (!Named(element, kXMLEngine_FieldsForTables_Tag) || !tables) return;
    for (const TF_XML_Result* fields = document->GetNextChildByName(kXMLEngine_FieldCatalog_Tag, element); fields;
         fields = document->GetNextChildByName(kXMLEngine_FieldCatalog_Tag, element, fields)) {
        // Each field catalog names its table by reference. A table that cannot be found in the
        // file gives KUnknown or KNull and is passed over, so that no field catalog is asked for
        // under a key that is no table.
        const HBAbstractKey table =
            ObjectTransferUtility::ExtractBaseTableReference(tables, *document, fields, schema.GetTableCatalog(), {});
        if (table == KUnknown || table == KNull) continue;
        DBFieldCatalog catalog = schema.GetFieldCatalog(table);
        KeepCatalogUUID(document, fields, catalog);
    }
}

int64_t CountChildren(const Director::Document& document, TF_XML_Result* parent) {
    int64_t count = 0;
    for (TF_XML_Result* child = document->GetFirstChild(parent); child; child = child->next) ++count;
    return count;
}

/// About as many steps as a modify run tells its task of: one for each section, each catalog of its actions, each
/// member of those, and each field of a table's fields.
int64_t CountModifySteps(const Director::Document& document, TF_XML_Result* root) {
    // For example, one section with one action that holds the fields of two tables, with lists of
    // 3 and 5 fields, gives 1 for the section, 1 for the catalog, 2 for the tables and 8 for the
    // fields: 12 steps. Actions add nothing of their own. Other catalogs count their direct
    // children, whatever these are, so the sum is only an estimate for the progress display.
    int64_t steps = 0;
    for (TF_XML_Result* section = document->GetFirstChild(root); section; section = section->next) {
        ++steps;
        for (TF_XML_Result* action = document->GetFirstChild(section); action; action = action->next) {
            for (TF_XML_Result* catalog = document->GetFirstChild(action); catalog; catalog = catalog->next) {
                ++steps;
                const bool fields = Named(catalog, kXMLEngine_FieldsForTables_Tag);
                for (TF_XML_Result* member = document->GetFirstChild(catalog); member; member = member->next) {
                    ++steps;
                    if (!fields) continue;
                    for (TF_XML_Result* list = document->GetNextChildByName(kXMLEngine_ObjectList_Tag, member); list;
                         list = document->GetNextChildByName(kXMLEngine_ObjectList_Tag, member, list)) {
                        steps += CountChildren(document, list);
                    }
                    // Looking into a member to count its fields may unpack it. It is folded again
                    // at once, so that counting does not leave the fields of every table unpacked
                    // before the run has even begun.
                    document->Fold(member);
                }
            }
        }
    }
    return steps;
}

}  // namespace

// Gives the one catalog that an element's name stands for, without regard to case. Null comes back
// for names that stand for no single catalog, such as the fields of tables, and for elements not
// in the list, such as script steps and file access, so callers must test the result. Tables,
// occurrences and relationships are passed in because they come from an open schema and not from
// the file user.
DBCatalog* DirectorWalks::CatalogOfElement(TFFileUser& file, DBTableCatalog& tables, DBTableAliasCatalog& occurrences,
                                           DBRelationCatalog& relationships, std::u16string_view element) {
    // Built anew on each call, since its rows are bound to the catalogs of this file and schema.
    const struct {
        std::u16string_view element;
        DBCatalog& catalog;
    } catalogs[] = {
        {kXMLEngine_BaseDirectoryCatalog_Tag, file.GetBaseDirectoryCatalog()},
        {kXMLEngine_ExternalDataSourceCatalog_Tag, file.GetFileRefCatalog()},
        {kXMLEngine_BaseTableCatalog_Tag, tables},
        {kXMLEngine_TableOccurrenceCatalog_Tag, occurrences},
        {kXMLEngine_RelationshipCatalog_Tag, relationships},
        {kXMLEngine_CustomFunctionsCatalog_Tag, file.GetFunctionCatalog()},
        {kXMLEngine_ValueListCatalog_Tag, file.GetValueListCatalog()},
        {kXMLEngine_ThemeCatalog_Tag, file.GetThemeCatalog()},
        {kXMLEngine_LayoutCatalog_Tag, file.GetLayoutCatalog()},
        {kXMLEngine_ScriptCatalog_Tag, file.GetScriptCatalog()},
        {kXMLEngine_PrivilegeSetsCatalog_Tag, file.GetPrivilegesCatalog()},
        {kXMLEngine_ExtendedPrivilegesCatalog_Tag, file.GetPrivilegeExtensionsCatalog()},
        {kXMLEngine_AccountsCatalog_Tag, file.GetUserAccountCatalog()},
        {kXMLEngine_CustomMenuCatalog_Tag, file.GetMenuCatalog()},
        {kXMLEngine_CustomMenuSetCatalog_Tag, file.GetMenuSetCatalog()},
    };
    for (const auto& entry : catalogs) {
        // The row holds a reference, so this is the address of the catalog itself and stays good
        // after the local array is gone.
        if (Unicode::CaseInsensitiveEqual(element, entry.element)) return &entry.catalog;
    }
    return nullptr;
}

// Applies a template to a file that already has content. The document is rewritten first, and in
// this order: table name, catalog member names, line breaks in custom functions, then localised
// strings. Only then does the shared run read it, so the readers see the final names and texts.
// The results of the preparing steps are dropped on purpose: a step that does nothing does not
// stop the run.
Error DynamicTemplateXML_Director::ModifyFileWithXML(DBFileUser& file, Document& document, DatabaseComponentFlags mask,
                                                     bool localise) {
    if (!mXMLSupport) return Error::kCommandInvalid;
    // A strings manager that is already set is kept; a new one is made only when there is none and
    // localising is not suppressed.
    if (localise && !mStringsManager && !mSuppressLocalization) mStringsManager = std::make_shared<DotStringsManager>();
    (void)UpdateTableName(document, localise, false);
    (void)RemapCatalogMemberNames(file, document, localise);
    // Done for every document, localised or not, and before the readers take the function texts.
    ConvertCustomFunctionsTextLineBreakToCR(document);
    if (localise && !mSuppressLocalization) (void)UpdateXMLContentWithStrings(document);
    return ModifyFileWithXML_INTERNAL(file, document, mask);
}

// Builds the content of a new file from a document. Unlike ModifyFileWithXML it does not remap
// member names, it renames the table only when a name was given, and it lets the run replace the
// default table and menus that a new file comes with.
Error DynamicTemplateXML_Director::DeserializeFileFromXML(DBFileUser& file, Document& document,
                                                          DatabaseComponentFlags mask, bool localise) {
    if (!mXMLSupport) return Error::kCommandInvalid;
    if (localise && !mStringsManager && !mSuppressLocalization) mStringsManager = std::make_shared<DotStringsManager>();
    if (!mPortalSetupInfo.newTableName.empty()) (void)UpdateTableName(document, localise, true);
    if (!localise || mSuppressLocalization) {
        // Drops a strings manager left by an earlier localised run, so that this run does not go
        // on with its strings.
        mStringsManager.reset();
    } else {
        (void)UpdateXMLContentWithStrings(document);
    }
    // A new file's default table and menus go for this run only: a later run of this director on another file must
    // not delete that file's table or menus.
    const DirectorWalks::RestoredFlag deletedDefaultTable(mDeletedDefaultTable);
    // Both guards have to stand before the assignments below, so that they hold the values to put
    // back when the function returns, by whatever outcome.
    const DirectorWalks::RestoredFlag deleteMenus(mDeleteAllDefaultCustomMenus);
    mDeletedDefaultTable = false;
    // For a document saved for tools the flag keeps the value it had, so this run does not itself
    // ask for the default menus to go.
    if (GetProcessingMode() != Mode::kSaveAsXMLForTools) mDeleteAllDefaultCustomMenus = true;
    const Error result = ModifyFileWithXML_INTERNAL(file, document, mask);
    // The window context serves one run only. It is cleared after success and failure alike, so
    // that a later run does not reach a window that may be gone.
    mWindowContext = nullptr;
    return result;
}

// Like DeserializeFileFromXML, but without renaming a table and without touching the flags for the
// default table and menus.
Error DynamicTemplateXML_Director::DeserializeFileFromXMLRecords(DBFileUser& file, Document& document,
                                                                 DatabaseComponentFlags mask, bool localise) {
    if (!mXMLSupport) return Error::kCommandInvalid;
    if (localise) {
        if (!mStringsManager && !mSuppressLocalization) mStringsManager = std::make_shared<DotStringsManager>();
        if (!mSuppressLocalization) {
            (void)UpdateXMLContentWithStrings(document);
            // Only the localised path keeps the strings manager during the run. When localising is
            // off or suppressed, control falls through to the reset below.
            return ModifyFileWithXML_INTERNAL(file, document, mask);
        }
    }
    mStringsManager.reset();
    return ModifyFileWithXML_INTERNAL(file, document, mask);
}

// The run shared by the public entry points: checks that can still refuse the file, a reset of
// everything that belongs to a single run, the walk over the document's sections, one commit, and
// last the choice of the error to return. A failed member does not return from here at once; it is
// tallied, and the commit still takes place.
Error DynamicTemplateXML_Director::ModifyFileWithXML_INTERNAL(DBFileUser& file, Document& document,
                                                              DatabaseComponentFlags mask) {
    // The lock check and the engine's catalogs need a TFFileUser, so any other file user is
    // refused before anything is read.
    auto* engineFile = dynamic_cast<TFFileUser*>(&file);
    if (!engineFile) return Error::kInvalidFileTarget;
    const uint32_t mode = GetProcessingMode();
    if (mode == Mode::kAddonInstall || mode == Mode::kAddonUpdate) {
        // The mask says what to include while the check wants what to leave out, hence the
        // complement. With the scripts' bit missing from the mask, it is set in the complement,
        // and a held script catalog does not refuse the run.
        if (FullSchemaModificationWillFail(*engineFile, document, ~mask)) return Error::kFileLocked;
        // Add-on work keeps no log of its own, and must not write into one that an earlier run left.
        mDeserializeLogger.reset();
    } else {
        SetXMLDeserializeLoggerBeside(file);
    }

    // A missing document and a document without the expected header both end as missing data,
    // before the schema is opened.
    TF_XML_Result* root = document ? ObjectTransferUtility::GetXML2HeaderNode(*document, mode) : nullptr;
    if (!root) return Error::kDataMissing;
    // Kept as a member because PassesOverSecurity tests it during the run without being given the
    // mask.
    mModifyMask = mask;
    mPassedOverSecurity.clear();

    // One schema carries all structural changes of the run and is committed once, after the walk.
    // Any return before that commit has to abort it, as the refusal of a patch does below.
    DBSchema schema(file);
    // Without the right to change the file the readers fail one by one; the run still walks the document.
    (void)schema.Open();
    // Read before the passes start: the replace pass compares it with kReplacePassAfterVersion,
    // and the transfer object for tables is created for it.
    mDocumentVersion = ObjectTransferXMLVersion(document->GetAttribute(kXMLEngine_version_Attribute, root));
    // A patch that names members this file lacks was made for another file: it is refused before anything changes.
    if (mode == Mode::kUpgradePatch) {
        if (Error misfit = CheckPatchTargets(file, schema, document, root)) {
            // The schema was opened above, so it is let go before the refusal is returned.
            schema.Abort();
            return misfit;
        }
    }
    ResetProcessingInfo(mProcessingInfo, false);
    // The tallies belong to this run: one failed member of an earlier run must not stop this one's add passes.
    mSucceededTally = 0;
    mFailedTally = 0;
    mToldLostWrite = false;
    mTalliedCommentedOut = 0;
    // What the readers gather in these lists is meant for the finishing steps of the same run.
    // Entries left from an earlier run could speak of members of another file.
    mFunctionReaders.clear();
    mPendingAccountSets.clear();
    mTableReaders.clear();
    mFieldReaders.clear();
    mDeletedFields.clear();
    mDeletedOccurrences.clear();
    mDeletedScripts.clear();
    mDeletedLayouts.clear();
    // Each of these keeps a failure that does not break off the walk. They are looked at only at
    // the very end, in a fixed order.
    mRecordsFailure = Error();
    mReplaceFailure = Error();
    mMetadataFailure = Error();
    mFieldsFailure = Error();
    // A task without a range of its own shows how far the run has come.
    if (mTask && mTask->GetStart() == mTask->GetEnd()) mTask->Reset(0, CountModifySteps(document, root));
    // From here on the readers mark what they read, so that what they all passed over can be named.
    document->ForgetReads();
    // No reader takes the root, so it is marked here. This must follow ForgetReads, which would
    // wipe the mark.
    root->MarkRead();

    // A stopped task ends the run after the member in hand; what came in so far stays, as after a failed member.
    for (TF_XML_Result* section = document->GetFirstChild(root); section && !TaskStopped(); section = section->next) {
        // Sections and their actions are taken as the document gives them; only the catalogs
        // inside an "AddAction" are sorted. Records of a data section can therefore go only to
        // tables that exist by the time the section is reached.
        if (Named(section, kXMLEngine_Structure_Tag)) {
            for (TF_XML_Result* action = document->GetFirstChild(section); action; action = action->next) {
                if (Named(action, kXMLEngine_AddAction_Tag)) {
                    // The menus present before the action must be noted before the add pass brings
                    // new ones, since afterwards the two could not be told apart.
                    NoteMenusBeforeAdd(file);
                    ModifyStructureAddAction(file, schema, document, action, mask);
                    // Formulas and function bodies can name members from any catalog of the
                    // action, so they are finished only when the whole add pass is over, and
                    // before the replace pass.
                    FinishFieldFormulas(schema);
                    FinishFunctionBodies(file);
                    ModifyStructureReplacePass(file, schema, document, action, mask);
                } else if (Named(action, kXMLEngine_ModifyAction_Tag)) {
                    // Fields and layouts are the only elements of this action with a reader.
                    // Anything else stays unread and can turn up among the skipped elements.
                    for (TF_XML_Result* child = document->GetFirstChild(action); child; child = child->next) {
                        if (Named(child, kXMLEngine_FieldsForTables_Tag)) {
                            ProcessModifyFieldsXML(&file, schema, document, child);
                        } else if (Named(child, kXMLEngine_LayoutCatalog_Tag)) {
                            ProcessModifyLayoutsXML(&file, document, child);
                        }
                        // Leaves only the loop over this action's children. The loop over the
                        // sections sees the stop by itself.
                        if (!ContinueTask()) break;
                    }
                } else if (Named(action, kXMLEngine_DeleteAction_Tag)) {
                    ProcessDeleteActions(file, schema, document, action);
                } else if (Named(action, kXMLEngine_ReplaceAction_Tag)) {
                    ProcessReplaceActions(file, schema, document, action);
                }
            }
        } else if (Named(section, kXMLEngine_Data_Tag)) {
            for (TF_XML_Result* action = document->GetNextChildByName(kXMLEngine_AddAction_Tag, section); action;
                 action = document->GetNextChildByName(kXMLEngine_AddAction_Tag, section, action)) {
                for (TF_XML_Result* child = document->GetFirstChild(action); child; child = child->next) {
                    // Once a records failure is noted, the records elements that follow are not
                    // read.
                    if (Named(child, kXMLEngine_Records_Tag) && (mask & Component::kRecords) && !mRecordsFailure) {
                        ProcessRecordsXML(&file, schema, document, child);
                    }
                    if (!ContinueTask()) break;
                }
            }
        } else if (Named(section, kXMLEngine_Metadata_Tag)) {
            if (mask & Component::kMetadata) {
                for (TF_XML_Result* action = document->GetNextChildByName(kXMLEngine_AddAction_Tag, section); action;
                     action = document->GetNextChildByName(kXMLEngine_AddAction_Tag, section, action)) {
                    // An add-on install takes no metadata. The mode does not change during a run,
                    // so this passes over every action of the section.
                    if (mode == Mode::kAddonInstall) continue;
                    // Only the first error is kept, while the actions after it are still read.
                    if (Error error = ProcessMetadataXML(&file, document, action); error && !mMetadataFailure)
                        mMetadataFailure = error;
                }
            }
        } else if (Named(section, kXMLEngine_Directives_Tag)) {
            // Applying a template reads the directives in full. An add-on install takes only
            // relationships from them, and only up to a version limit. In every other mode the
            // section is not read.
            if (mode == Mode::kDynamicTemplateApply) {
                ProcessDirectivesXML(&file, schema, document, section);
            } else if (mode == Mode::kAddonInstall && mXMLVersion <= kVelmarXMLVersion) {
                ProcessDirectivesXML_Addon_Relationships(&file, schema, document, section);
            }
        }
        if (!ContinueTask()) break;
    }

    // Comes after the last section and before the commit, so that what was put off can be matched
    // against everything the document brought.
    ResolvePendingAccountSets(file);
    // Taken before the commit and the steps after it, so that the result tells how the walk ended.
    const bool stopped = TaskStopped();
    // Also reached after a stop or a failed member: what came in until then is committed.
    const Error committed = schema.Commit();
    // Must follow the commit, because it creates records in the new tables.
    PostProcess(schema);
    // An Error is true when it holds a failure, so this branch means that the commit went through.
    // Only then are the deletions real, and only then does it make sense to name what still refers
    // to the deleted members.
    if (!committed) {
        NameReadersOfDeletedFields(file);
        NameUsersOfDeletedOccurrences(file);
        NameScriptsOfDeletedLayouts(file);
    }
    LogModifySummary(file);
    // Must come after all readers, since it reports whatever they left unmarked.
    KeepSkippedElements(*document, root);
    // The order of these tests is the order of importance: a stop hides any failure, and a failed
    // commit hides the failures of single parts. If both the replace pass and the records failed,
    // the caller is given the replace failure.
    if (stopped) return Error::kUserCanceled;
    if (committed) return committed;
    if (mReplaceFailure) return mReplaceFailure;
    if (mMetadataFailure) return mMetadataFailure;
    if (mFieldsFailure) return mFieldsFailure;
    if (mRecordsFailure) return mRecordsFailure;
    // A member that failed stopped the add passes, so the document did not come in whole: say which member it was.
    if (mFailedTally == 0) return {};
    // The log's first failure names the member. Without one, the caller still gets an error with
    // the general text that the transfer is incomplete.
    if (Error failure = GetFirstLoggedFailure()) return failure;
    return ErrorString(Error::kIDExists, Localized(StringId::kTransferIncomplete));
}

// Reads one "AddAction": collects its catalogs, sorts them by kAddOrder, and hands each to the
// reader that kAddReaders names for it, unless the mask leaves it out.
void DynamicTemplateXML_Director::ModifyStructureAddAction(DBFileUser& file, DBSchema& schema, Document& document,
                                                           TF_XML_Result* action, DatabaseComponentFlags mask) {
    // The catalogs go in the order of a saved file's document, so that each member finds what it names among those
    // that the catalogs before it brought, whatever the order of the action; catalogs of one rank keep theirs.
    std::vector<TF_XML_Result*> children;
    // The elements are linked as siblings and cannot be sorted in place, so their pointers are.
    // The document keeps its order, and the replace pass still sees it.
    for (TF_XML_Result* child = document->GetFirstChild(action); child; child = child->next) children.push_back(child);
    const auto rank = [](const TF_XML_Result* child) {
        const auto found =
            std::ranges::find_if(kAddOrder, [&](const AddRank& each) { return Named(child, each.element); });
        return found == std::end(kAddOrder) ? kUnrankedCatalog : found->rank;
    };
    // Stability matters here: the library and the layouts share rank 16, and unranked elements
    // share 22, and each group has to stay in its written order.
    std::ranges::stable_sort(children, {}, rank);
    for (TF_XML_Result* child : children) {
        // Later catalogs may name members that earlier ones should have brought, so one failure
        // ends the add pass. The tally covers the whole run: a failure in an earlier action keeps
        // this one from starting.
        if (mFailedTally != 0 || TaskStopped()) return;
        for (const AddReader& reader : kAddReaders) {
            if (!Named(child, reader.element)) continue;
            // A catalog that the mask leaves out is not read. For a security catalog its members
            // are counted, so a list of 3 accounts adds 3 under the accounts' bit. Other catalogs
            // stay unmarked and can be reported as skipped.
            if (!(mask & reader.bit)) {
                TF_XML_Result* members = document->GetNextChildByName(kXMLEngine_ObjectList_Tag, child);
                if ((reader.bit & Component::kSecurity) && members) {
                    mPassedOverSecurity[reader.bit] += CountChildren(document, members);
                    // Named as passed over, and so not as skipped.
                    document->MarkReadWhole(child);
                }
                break;
            }
            if (reader.schemaReader) {
                (this->*reader.schemaReader)(&file, schema, document, child);
            } else {
                (this->*reader.fileReader)(&file, document, child);
            }
            // Only this mode gives the file's catalogs the UUIDs of the document; in the others
            // the file keeps its own.
            if (GetProcessingMode() == Mode::kSaveAsXMLForTools) {
                // Used only for the fields of tables, to find the table that each field catalog
                // belongs to.
                const std::unique_ptr<ObjectTransferBase> tables =
                    ObjectTransferServicesBase::CREATE(kObjectTransferType_Tables, mDocumentVersion, nullptr);
                KeepCatalogIdentity(file, schema, document, child, tables.get());
            }
            // Has to stand between the reader, whose marks it depends on, and the folding below.
            PassOverCatalogIdentity(document, child);
            // Whatever a reader left made of the members that were kept packed goes back to its packing.
            document->Fold(child);
            break;
        }
        // Checked after each catalog, so a stop takes effect between catalogs and not only at the
        // end of the action.
        if (!ContinueTask()) break;
    }
}

// Goes over the same "AddAction" again, after the add pass and its finishing steps, for the few
// catalogs that can also replace existing members.
void DynamicTemplateXML_Director::ModifyStructureReplacePass(DBFileUser& file, DBSchema& schema, Document& document,
                                                             TF_XML_Result* action, DatabaseComponentFlags mask) {
    const bool newerDocument = mDocumentVersion > kReplacePassAfterVersion;
    for (TF_XML_Result* child = document->GetFirstChild(action); child; child = child->next) {
        for (const ReplaceReaderEntry& entry : kReplaceReaders) {
            if (!Named(child, entry.element)) continue;
            // Custom menus are the one row that needs only its mask bit. The others also need a
            // newer document, so for an older one this pass comes down to the menus.
            if ((mask & entry.bit) && (!entry.needsNewerDocument || newerDocument)) {
                (this->*entry.reader)(file, schema, document, child);
                document->Fold(child);
            }
            break;
        }
    }
}

// Adds what this run left unread to the director's list, which grows over several runs: the run
// resets its tallies but not this list. The number of different names is capped, and what goes
// beyond it is only counted.
void DynamicTemplateXML_Director::KeepSkippedElements(const TF_XML_Results& document, const TF_XML_Result* root) {
    const TF_XML_Results::UnreadElements found = document.FindUnread(root, kMostSkippedNames, &kPassedOverAttributes);
    for (const auto& name : found.names) {
        const auto known = std::ranges::find_if(mSkippedElements.names, [&](const auto& kept) {
            return kept.name == name.name && kept.attribute == name.attribute;
        });
        if (known != mSkippedElements.names.end()) {
            // The field counts the occurrences after the first, so meeting a name again adds its
            // further ones and the first. A kept name with 2 more, found again with 1 more, ends
            // at 2 + 1 + 1 = 4, which stands for 5 occurrences.
            known->more += name.more + 1;
        } else if (mSkippedElements.names.size() < kMostSkippedNames) {
            mSkippedElements.names.push_back(name);
        } else {
            // The list is full, so the name is lost, but all its occurrences, the first included,
            // go into the total.
            mSkippedElements.others += name.more + 1;
        }
    }
    mSkippedElements.others += found.others;
    // How a reader took what the document wrote is said once, however many runs met it.
    for (const unistring& note : found.notes) {
        if (std::ranges::find(mSkippedElements.notes, note) == mSkippedElements.notes.end()) {
            mSkippedElements.notes.push_back(note);
        }
    }
}

// Takes over the failure of a records reader, if it has one. The first failure of a run wins;
// later ones are neither kept, nor tallied, nor logged.
void DynamicTemplateXML_Director::KeepRecordsFailure(const DataTransferRecords& reader) {
    const Error& failure = reader.GetFailure();
    if (!failure || mRecordsFailure) return;
    mRecordsFailure = failure;
    // Counts for the whole run, so an "AddAction" that comes after the records is not read either.
    ++mFailedTally;
    // Without a log the failure is still kept and tallied, and so still reaches the caller.
    if (!mDeserializeLogger) return;
    // The extended text is optional; without it the log line has an empty text and the error
    // number.
    const ExtendedError* detail = failure.GetExtendedError();
    mDeserializeLogger->LogString(detail ? detail->GetText() : unistring(), failure.GetNumber());
}

// Tells whether a member of this kind must be left out because the run's mask lacks its bit. Each
// call that answers true also counts one member, so it is to be asked once for each member and not
// as a plain query.
bool DynamicTemplateXML_Director::PassesOverSecurity(DynTempXML_ProcessingInfo::Kind kind) {
    using Kind = DynTempXML_ProcessingInfo::Kind;
    constexpr std::pair<Kind, DatabaseComponentFlags> kSecurityKinds[] = {
        {Kind::kAccounts, Component::kAccounts},
        {Kind::kPrivilegeSets, Component::kPrivilegeSets},
        {Kind::kExtendedPrivileges, Component::kExtendedPrivileges},
        {Kind::kFileAccess, Component::kFileAccess},
    };
    for (const auto& [each, bit] : kSecurityKinds) {
        if (each != kind || (mModifyMask & bit)) continue;
        // The same tally that ModifyStructureAddAction raises by a whole list when it passes over
        // a security catalog.
        ++mPassedOverSecurity[bit];
        return true;
    }
    // Reached for kinds that are not security and for security kinds that the mask includes.
    return false;
}

// Writes the closing lines of the log. It can still raise the failed tally, so it has to run
// before ModifyFileWithXML_INTERNAL tests that tally for its result.
void DynamicTemplateXML_Director::LogModifySummary(const DBFileUser& file) {
    if (!mDeserializeLogger) return;
    // A write that the disk failed after the last member was told loses what the file was to hold all the same.
    if (const Error lost = file.GetFile() ? file.GetFile()->GetWriteFailure() : Error(); lost && !mToldLostWrite) {
        // Only when the loss was not told before, so that it is counted once. The raised tally
        // also makes an otherwise clean run return an error.
        LogLostWrite(lost);
        ++mFailedTally;
    }
    // What went in nowhere counts as failed, though the rest of the document went in.
    const auto failed = static_cast<uint64_t>(std::max(mFailedTally, 0)) + mProcessingInfo.leftOut.size();
    // The tallies are signed and held at 0 or above before the cast, as a negative one would turn
    // into a huge unsigned number. With 2 failed members and 3 left out, the line gives 5 as
    // failed.
    mDeserializeLogger->Log(StringId::kTransferTotals, 0,
                            FormatCount(StringId::kItemCount, static_cast<uint64_t>(std::max(mSucceededTally, 0))),
                            unistring::NumToString(failed));
    // Formulas that were commented out get a line of their own and do not count as failures.
    if (const uint64_t formulas = mProcessingInfo.commentedOut.size(); formulas > 0) {
        mDeserializeLogger->Log(StringId::kTransferFormulasCommentedOut, 0,
                                FormatCount(StringId::kTransferFormulaCount, formulas));
    }
    // Goes by the tally alone: members that were left out raise the number above but do not by
    // themselves bring this line.
    if (mFailedTally > 0) mDeserializeLogger->Log(StringId::kTransferIncomplete, 0, unistring());
    mDeserializeLogger->Flush();
}

// Tells, before anything is changed, whether a catalog that the document would change is locked. A
// bit set in skipBits leaves its catalogs untested, so callers with a mask of what to include pass
// its complement. Only add and modify actions of the first structure section are looked at.
bool DynamicTemplateXML_Director::FullSchemaModificationWillFail(TFFileUser& file, const Document& document,
                                                                 uint64_t skipBits) {
    TF_XML_Result* root = document ? document->GetNextPeer(nullptr) : nullptr;
    // A document without a root counts as one that would fail, so callers stop here as well.
    if (!root) return true;
    // Serves only to reach the catalogs. It is aborted on the way out and never committed.
    DBSchema schema(file);
    TF_XML_Result* structure = document->GetNextChildByName(kXMLEngine_Structure_Tag, root);
    bool fails = false;
    for (TF_XML_Result* action = document->GetFirstChild(structure); action && !fails; action = action->next) {
        if (!Named(action, kXMLEngine_AddAction_Tag) && !Named(action, kXMLEngine_ModifyAction_Tag)) continue;
        for (TF_XML_Result* child = document->GetFirstChild(action); child && !fails; child = child->next) {
            for (const LockedCatalogs& entry : kLockedCatalogs) {
                if (!Named(child, entry.element)) continue;
                if (skipBits & entry.bit) break;
                for (DBCatalog& catalog : entry.catalogs(file, schema)) {
                    // The first locked catalog settles the answer, and the loop conditions above
                    // then end the outer walks too.
                    fails = FullSchemaModificationWillFail_INTERNAL(catalog);
                    if (fails) break;
                }
                break;
            }
        }
    }
    schema.Abort();
    return fails;
}

// Tests one catalog by opening it and letting it go. The lock is not held afterwards, so a later
// open can still fail if another user takes it in between.
bool DynamicTemplateXML_Director::FullSchemaModificationWillFail_INTERNAL(DBCatalog& catalog) {
    // A catalog that is already open counts as locked and is left alone. Going on would reach the
    // abort below, which could throw away the changes of whoever has it open.
    if (catalog.IsOpen()) return true;
    // A true value is an error, meaning that the lock could not be had.
    if (catalog.Open(false)) return true;
    catalog.Abort();
    return false;
}

// Gives each table that the run created a first record, if that is asked for, and forgets the
// tables.
void DynamicTemplateXML_Director::PostProcess(DBSchema& schema) {
    if (mCreateRecordForEachTable) {
        for (const HBAbstractKey& table : mCreatedTables) {
            // Each table has its own cursor and transaction, so a record that cannot be created is
            // aborted alone and the other tables still get theirs. The failure is not passed on.
            DBRecordCursor cursor(DBRecordSet::Create(schema.GetFileUser(), table), KBegin);
            DBTransaction transaction;
            if (cursor.Create(transaction)) {
                transaction.Abort();
            } else {
                (void)transaction.Commit();
            }
        }
    }
    // Cleared even when no records were asked for, or the tables of this run would be handled
    // again after the next one.
    mCreatedTables.clear();
}

// Applies a template to the file of a window, with localised strings and everything but the
// records.
Error DynamicTemplateXML_Director::ModifyDatabaseWithDynamicTemplateXML(TFWindowModel* window, Document& document) {
    if (!window) return Error::kWindowMissing;
    TFFileUser& file = window->GetFileUser();
    // The argument names what to leave out, so a layout catalog that is in use does not refuse the
    // template here.
    if (FullSchemaModificationWillFail(file, document, Component::kLayouts)) return Error::kCannotModifyFile;
    const Error result = ModifyFileWithXML(file, document, Component::kAllButRecords, true);
    // Only a run without any error marks the layout as changed, although a failed run may have
    // brought in part of the document.
    if (!result) window->GetLayout().SetChanged();
    return result;
}

namespace {

/// How deep the members of a template's catalogs stand: below the root, its section, the section's action and the
/// catalog.
constexpr unsigned kTemplateMemberDepth = 4;

/// Parses into the document; true only when the parse reported no error at all. `failure` says why it failed, as far
/// as the parser says.
bool ParseInto(TF_XML* xml, Director::Document& document,
               const std::function<TF_XML_Parser::Input(TF_XML_Parser&)>& makeInput, Error& failure,
               TF_XML_Results::ElementDone elementDone = {}) {
    // Set first, so that every early return below leaves a failure behind. A more exact error from
    // the parser replaces it, and only a full success clears it.
    failure = Error::kXMLParseFailed;
    if (!xml) return false;
    const RefCountedObjPtr<TF_XML_Parser> parser = xml->GetParser(TF_XML_Parser::kDOM);
    if (!parser) return false;
    RefCountedObjPtr<TF_XML_Settings> settings = parser->GetSettings();
    // Comments and processing instructions are for people and other programs: no reader takes them.
    settings->SetOption(TF_XML_Settings::kNoDTDValidation | TF_XML_Settings::kElementsOnly, true);
    // A true value is an error: the parser did not take the settings.
    if (parser->Initialize(settings)) return false;
    const TF_XML_Parser::Input input = makeInput(*parser);
    if (!input) return false;
    // A document passed in is used again, and a new one is made only for an empty pointer. After a
    // failed parse the pointer can therefore be set, so callers must go by the returned bool.
    if (!document) document = MakeRefCounted<TF_XML_Results>(0);
    document->SetElementDone(std::move(elementDone));
    const auto errors = MakeRefCounted<TF_XML_Errors>();
    const Error error = parser->GetResults(input, document, errors);
    // The callback belongs to this one parse. It is taken off before the outcome is looked at, so
    // it is gone after a failure as well.
    document->SetElementDone({});
    if (error) failure = error;
    // The parser can return no error and still have filled the error list. That counts as a
    // failure too, and the caller then sees the general parse error set at the top.
    const bool parsed = !error && errors->IsEmpty();
    if (parsed) failure.Clear();
    return parsed;
}

}  // namespace

// Parses a file and leaves all elements unpacked. The reason for a failure stays in mParseFailure.
bool DynamicTemplateXML_Director::GetXMLFromFile(const UniversalPath& path, Document& document, TF_XML* xml) {
    return ParseInto(
        xml, document, [&](TF_XML_Parser& parser) { return parser.GetInputSource(path); }, mParseFailure);
}

// Like GetXMLFromFile, but packs the members at kTemplateMemberDepth as they are completed, which
// keeps a large template small in memory. The passes of a modify run fold members again after use
// for the same reason.
bool DynamicTemplateXML_Director::GetTemplateFromFile(const UniversalPath& path, Document& document, TF_XML* xml) {
    return ParseInto(
        xml, document, [&](TF_XML_Parser& parser) { return parser.GetInputSource(path); }, mParseFailure,
        TF_XML_Results::PackMembers(kTemplateMemberDepth));
}

bool DynamicTemplateXML_Director::GetXMLFromString(const unistring& text, Document& document, TF_XML* xml) {
    // A local that is dropped, so parsing a string leaves mParseFailure as the last file parse set
    // it.
    Error failure;
    return ParseInto(
        xml, document, [&](TF_XML_Parser& parser) { return parser.GetInputSource(text.data(), text.size()); }, failure);
}

// Lists the children of one catalog by a readable label. The path is header, section, action,
// catalog; a step that is not found leaves the list empty and reports no error.
void DynamicTemplateXML_Director::FetchListOfChildren(std::vector<unistring>& names, const Document& document,
                                                      const unistring& section, const unistring& action,
                                                      const unistring& catalog, const unistring& child) const {
    // Done before any return, so that the caller never keeps names from an earlier call.
    names.clear();
    if (!document) return;
    TF_XML_Result* root = ObjectTransferUtility::GetXML2HeaderNode(*document, Mode::kUnknown);
    if (!root) return;
    TF_XML_Result* sectionElement = document->GetNextChildByName(section.view(), root);
    TF_XML_Result* parent = nullptr;
    // The directives hold their catalogs directly, with no action between, so an empty action
    // leaves out that step for this section only.
    if (action.empty() && section.CaseInsensitiveEqual(kXMLEngine_Directives_Tag)) {
        parent = document->GetNextChildByName(catalog.view(), sectionElement);
    } else {
        TF_XML_Result* actionElement = document->GetNextChildByName(action.view(), sectionElement);
        parent = document->GetNextChildByName(catalog.view(), actionElement);
    }
    if (!parent) return;
    for (TF_XML_Result* element = document->GetNextChildByName(child.view(), parent); element;
         element = document->GetNextChildByName(child.view(), parent, element)) {
        for (const std::u16string_view attribute :
             {kXMLEngine_name_Attribute, kXMLEngine_UUID_Tag, kXMLEngine_id_Attribute}) {
            // The first attribute with a value wins: name, then UUID, then id. An element with no
            // name and no UUID but the id 12 is listed as "12". One with none of the three adds
            // nothing, so the list can be shorter than the number of children.
            unistring value = document->GetAttribute(attribute, element);
            if (!value.empty()) {
                names.push_back(std::move(value));
                break;
            }
        }
    }
}

}  // namespace Zelto
