// The engine's share of repairing a damaged file.

#include "basekit/thread/Task.h"
#include "datacore/catalog/DBSchema.h"
#include "datacore/catalog/DBUniqueName.h"
#include "datacore/file/RecoverInfo.h"
#include "datacore/library/DBBinaryData.h"
#include "datacore/library/DBLibraryMember.h"
#include "datacore/library/DBLibraryRecoverer.h"
#include "datacore/resource/DBLogger.h"
#include "datacore/schema/DBField.h"
#include "datacore/schema/DBTable.h"
#include "engine/layout/TFLayoutCatalog.h"
#include "engine/script/TFScriptCatalog.h"
#include "engine/script/menus/TFCustomMenuCatalog.h"
#include "engine/script/menus/TFCustomMenuSetCatalog.h"
#include "engine/session/SavedLists.h"
#include "engine/session/TFFileUser.h"
#include "engine/theme/GlyphFileMgr.h"
#include "engine/theme/TFThemeCatalog.h"
#include "strings/logs.h"
#include "strings/session.h"

namespace Zelto {
namespace {

// A member whose data cannot be read does not count as custom, and neither does one that the glyph
// manager knows as a default.
class TFGlyphChecker : public DBLibraryMemberChecker {
public:
    bool IsCustomGlyph(const DBLibraryMember& member) const override {
        DBBinaryData data;
        int32_t index = 0;
        return member.IsGlyph() && !member.Get(data) && !GlyphFileMgr::sharedInstance().IsDefaultGlyph(data, index);
    }
};

/// Recovers a catalog, or without the flag logs that it was passed over.
void RecoverCatalog(DBCatalog& catalog, RecoverInfo::Flags wanted, Task& task, RecoverInfo& info) {
    // After a cancel nothing is logged either: the message is for catalogs that were left out by
    // choice.
    if (!task.Continue()) return;
    if (info.Has(wanted)) {
        catalog.Recover(task, info);
    } else {
        info.logger.Log(StringId::kRecoveryCatalogSkipped, 0, catalog.GetCatalogName());
    }
}

// Without the flag one message, that of the layout catalog, covers the whole group, and themes and
// library are passed over without a line of their own.
void RecoverLayouts(TFFileUser& file, Task& task, RecoverInfo& info) {
    if (!info.Has(RecoverInfo::kLayouts))
        return RecoverCatalog(file.GetLayoutCatalog(), RecoverInfo::kLayouts, task, info);
    DBLibraryRecoverer recoverer(file, KUnknown, task, info);
    // `info` borrows the address of a local object while the three catalogs are recovered. It has
    // to be cleared before this function returns, or later steps would reach a recoverer that is
    // gone.
    if (info.Has(RecoverInfo::kCountLibraryReferences)) info.libraryRecoverer = &recoverer;
    DBCatalog* const catalogs[] = {&file.GetThemeCatalog(), &file.GetLayoutCatalog(), &file.GetLibraryCatalog()};
    for (DBCatalog* catalog : catalogs) RecoverCatalog(*catalog, RecoverInfo::kLayouts, task, info);
    // The deltas wait until the three catalogs have been gone through. After a cancel they are not
    // applied, because references in the remaining catalogs may not have been counted.
    if (const TFGlyphChecker checker; info.libraryRecoverer && task.Continue()) {
        recoverer.ApplyReferenceCountDeltas(&checker);
    }
    info.libraryRecoverer = nullptr;
}

// Both trees are cleared, because SaveState copies these status keys from the temporary tree to
// the main one: a value left in the temporary tree would come back with the next save. The
// messages are logged whether or not a key was present.
void DropUserState(TFFileUser& file, RecoverInfo& info) {
    for (HBPosition root : {file.GetMainFilePos(), file.GetTempFilePos()}) {
        for (const HBAbstractKey& key : {KPageFormat, KPrintSettings, KProfile, KProfileExtended, KState}) {
            root.Delete(KStatus + key);
        }
        for (const HBAbstractKey& occurrence : SavedLists::GetOccurrences(root)) root.Delete(occurrence);
    }
    for (const ResourceId message :
         {StringId::kRecoveryPageSetupReset, StringId::kRecoveryPrintSettingsReset, StringId::kRecoveryProfilesReset,
          StringId::kRecoveryWindowStateReset, StringId::kRecoveryFoundSetsReset, StringId::kRecoveryRequestsReset,
          StringId::kRecoverySortOrdersReset, StringId::kRecoveryImportOrdersReset,
          StringId::kRecoveryExportOrdersReset}) {
        info.logger.Log(message);
    }
}

// `key` is filled as soon as the field exists, so it can be set even though a later step returns
// an error. RecoverCreateStrandedTable resets it in that case.
Error AddStrandedField(DBTable& table, ResourceId name, DBDataType type, HBAbstractKey& key) {
    DBField field(table.GetFieldCatalog());
    if (Error error = field.Create()) return error;
    key = field.GetKey();
    if (Error error = field.SetName(Localized(name))) return error;
    field.SetDataType(type);
    return field.Commit();
}

// Works from the outside in and commits from the inside out: each field, then the table, then the
// schema. The first error ends the chain, so the schema is not committed with half a table.
Error AddStrandedTable(DBSchema& schema, RecoverInfo& info) {
    if (Error error = schema.Open()) return error;
    DBTableCatalog& tables = schema.GetTableCatalog();
    if (Error error = tables.Open()) return error;
    DBTable table(tables);
    if (Error error = table.Create()) return error;
    info.strandedTableKey = table.GetKey();
    unistring name = Localized(StringId::kStrandedTable);
    // The localized name may already belong to a table of the file, so it is made unique against
    // the catalog's names before it is set.
    DBCatalogUniqueName(*tables.GetNameList()).MakeName(name);
    Error error = table.SetName(name);
    if (!error)
        error = AddStrandedField(table, StringId::kStrandedObjectField, DBDataType::kContainer,
                                 info.strandedObjectFieldKey);
    if (!error)
        error = AddStrandedField(table, StringId::kStrandedTextField, DBDataType::kText, info.strandedTextFieldKey);
    if (!error) error = table.Commit();
    return error ? error : schema.Commit();
}

}  // namespace

void TFFileUser::Recover(Task& task, RecoverInfo& info) {
    DBFileUser::Recover(task, info);
    RecoverLayouts(*this, task, info);
    // The list is looked at after the base class and the layouts have had their turn, so entries
    // that they add still count. Without stranded objects no table is made.
    if (task.Continue() && !info.strandedObjects.empty() && RecoverCreateStrandedTable(info)) {
        // This is a recoverer of its own, since the one used for the layouts ended with
        // RecoverLayouts.
        DBLibraryRecoverer(*this, KUnknown, task, info).MoveStrandedObjects();
    }
    RecoverCatalog(GetScriptCatalog(), RecoverInfo::kScripts, task, info);
    RecoverCatalog(GetMenuCatalog(), RecoverInfo::kMenus, task, info);
    // Menus and menu sets share one flag, so they are recovered or passed over together.
    RecoverCatalog(GetMenuSetCatalog(), RecoverInfo::kMenus, task, info);
    if (task.Continue() && info.Has(RecoverInfo::kDropUserState)) DropUserState(*this, info);
}

bool TFFileUser::RecoverCreateStrandedTable(RecoverInfo& info) {
    DBSchema schema(*this);
    const Error error = AddStrandedTable(schema, info);
    if (!error) return true;
    // Some keys may already name a table or fields that were not committed. With the three at
    // KNull, nobody can take them for a usable target. The failure is logged and the recovery goes
    // on without the move.
    info.strandedTableKey = info.strandedObjectFieldKey = info.strandedTextFieldKey = KNull;
    info.logger.Log(StringId::kRecoveryStrandedTableFailed, error.GetNumber());
    return false;
}

}  // namespace Zelto
