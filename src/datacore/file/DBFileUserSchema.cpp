// Where the life of a file user meets its schema: its catalogs, its preferences, a new file and a recovered one.

#include <mutex>
#include <set>

#include "basekit/thread/Task.h"
#include "datacore/catalog/DBSchema.h"
#include "datacore/catalog/DBUniqueName.h"
#include "datacore/file/DBFile.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/file/RecoverInfo.h"
#include "datacore/library/DBFontCatalog.h"
#include "datacore/library/DBLibrary.h"
#include "datacore/library/DBPStoreCatalog.h"
#include "datacore/resource/DBLogger.h"
#include "datacore/schema/DBFieldCatalog.h"
#include "datacore/schema/DBRelationCatalog.h"
#include "datacore/schema/DBTable.h"
#include "datacore/schema/DBTableAlias.h"
#include "datacore/schema/DocumentPrefs.h"
#include "datacore/schema/MemberData.h"
#include "datacore/schema/functions/DBFunctionCatalog.h"
#include "datacore/schema/sources/DBBaseDirectoryCatalog.h"
#include "datacore/schema/sources/DBFileRefCatalog.h"
#include "datacore/schema/valuelists/DBValueListCatalog.h"
#include "datacore/security/DBAuthFileCatalog.h"
#include "datacore/security/DBPrivilegeExtensionsCatalog.h"
#include "datacore/security/DBPrivileges.h"
#include "datacore/security/DBUserAccount.h"
#include "datacore/store/HBCharIStream.h"
#include "datacore/store/KeyTree.h"
#include "strings/schema.h"

namespace Zelto {
namespace {

// Where the data of a table occurrence really lives. The key has meaning only in `file`, which may
// be another file than the one that holds the occurrence, so the two must be used together.
struct BaseTable {
    const DBFileUser* file;
    HBAbstractKey key;  ///< KUnknown, in the occurrence's own file, when it is not found.
};

// Follows an occurrence to its base table, which the field and library getters need because fields
// and layouts are kept by base table key. The result has a file even on failure, so callers need
// no null check.
BaseTable FindBaseTable(DBTableAliasCatalog& occurrences, const HBAbstractKey& table) {
    const DBFileUser* own = &occurrences.GetFileUser();
    const DBTableAlias occurrence(occurrences, table);
    const DBTableAlias::Definition definition = occurrence.GetDefinition();
    if (!DBTableAlias::IsBaseTable(definition.baseTable)) return {own, KUnknown};
    // A local source is settled without looking for another file. For other sources
    // GetBaseTableFile may give null, which the next line turns into KUnknown in the occurrence's
    // own file.
    const DBFileUser* file = definition.dataSource == KLocalToFile ? own : occurrence.GetBaseTableFile();
    return file ? BaseTable{file, definition.baseTable} : BaseTable{own, KUnknown};
}

// One file user's preferences beside the stored state that they started from. While `own` equals
// `lastRead` the user has changed nothing, and that comparison decides in GetPreferences whether a
// newer stored state may replace them.
struct Preferences {
    std::mutex mutex;
    DocumentPrefs own;
    DocumentPrefs lastRead;
};

/// A catalog without members, for the sake of its commit and its notices.
DBCatalog& GetPreferencesCatalog(const DBFileUser& file) {
    return file.GetCatalog<DBCatalog>(KFileDefaults, KFileDefaults);
}

// Reads the stored bytes afresh on each call and keeps no copy, so callers see what is in the file
// now and not what this user has changed in memory.
DocumentPrefs ReadPreferences(const DBFileUser& file) {
    HBCharIStream in(GetPreferencesCatalog(file).GetDataPos(), KGlobal);
    DocumentPrefs prefs;
    prefs.Read(in);
    return prefs;
}

// Makes the first base table and an occurrence of it. The name is taken by value because cleaning
// alters it in place.
Error CreateFirstTable(DBFileUser& file, unistring name) {
    DBCatalogMember::CleanNameForConversion(name, true);
    const auto setName = [&](DBCatalogMember& member) {
        const Error error = member.SetName(name);
        // A name that is merely awkward in formulas is kept and counts as success. Another error
        // leads to one more try with the localized default name, and the result of that try is
        // what the caller gets.
        return error && error != Error::kNameAwkwardInFormulas ? member.SetName(Localized(StringId::kFirstTableName))
                                                               : Error();
    };

    // The table and the occurrence are made in the catalogs of this schema, so that its commit at
    // the end covers both.
    DBSchema schema(file);
    DBTable table(schema.GetTableCatalog());
    if (Error error = table.Create()) return error;
    if (Error error = setName(table)) return error;
    if (Error error = table.Commit()) return error;

    DBTableAlias occurrence(schema.GetTableAliasCatalog());
    if (Error error = occurrence.Create()) return error;
    if (Error error = setName(occurrence)) return error;
    // The occurrence stores the key of its table, so the table has to be created before this
    // point.
    occurrence.SetBaseTableKey(table.GetKey());
    if (Error error = occurrence.Commit()) return error;
    return schema.Commit();
}

/// Makes an account with full access and no password, and signs in with it by default.
Error CreateAdministrator(DBUserAccountCatalog& accounts) {
    unistring name = Localized(StringId::kAdministratorName);
    // The unique name is settled once and then used for both the account and the default login. If
    // the two were made separately, the login could name an account that does not exist.
    DBCatalogUniqueName(accounts).MakeName(name);
    const auto fill = [&](DBUserAccount& account) {
        account.SetPassword({});
        account.SetPrivilegesKey(DBPrivileges::kFullAccess);
        return account.SetName(name);
    };
    if (Error error = MemberData::CreateUnchecked<DBUserAccount>(accounts, KNull, fill)) return error;
    // Comes after the account is made, so the default login refers to a member that is already
    // there.
    return accounts.SetDefaultLogin({name, {}});
}

/// Gives the fields whose table was lost a table again, so that their records can be reached.
void RestoreLostTables(DBFileUser& file, RecoverInfo& info) {
    // Walks the keys under KFieldDefs, where field definitions are filed by base table, and looks
    // for those that the table catalog lacks.
    DBTableCatalog& tables = file.GetTableCatalog();
    for (HBPosition catalogs = file.GetMainFilePos().At(KFieldDefs); catalogs.GetNext();) {
        const HBAbstractKey key = catalogs.GetKey();
        // Passes over keys that are not base tables, tables that still exist, and areas without
        // items. If tables 1 and 3 exist and fields lie under 1, 2 and 3, just table 2 is made
        // again, under its old key so that it fits its fields.
        if (!DBTableAlias::IsBaseTable(key) || tables.TableExists(key) || !catalogs.HasChildren(key + KItems)) continue;
        // Not a DBTable, whose Create would take the fields for leftovers.
        MemberData::CreateUnchecked<DBCatalogMember>(tables, key, [&](DBCatalogMember& table) {
            table.RecoverName(info);
            return Error();
        });
        ++info.repairedCount;
    }
}

}  // namespace

DBTableCatalog& DBFileUser::GetTableCatalog() const { return GetCatalog<DBTableCatalog>(KTableDefs); }
DBTableAliasCatalog& DBFileUser::GetTableAliasCatalog() const {
    return GetCatalog<DBTableAliasCatalog>(KTableAliasDefs);
}
DBRelationCatalog& DBFileUser::GetRelationCatalog() const { return GetCatalog<DBRelationCatalog>(KRelations); }
DBValueListCatalog& DBFileUser::GetValueListCatalog() const { return GetCatalog<DBValueListCatalog>(KValueLists); }
DBFunctionCatalog& DBFileUser::GetFunctionCatalog() const { return GetCatalog<DBFunctionCatalog>(KFunctionDefs); }
DBFileRefCatalog& DBFileUser::GetFileRefCatalog() const { return GetCatalog<DBFileRefCatalog>(KFileReferences); }
DBFontCatalog& DBFileUser::GetFontCatalog() const { return GetCatalog<DBFontCatalog>(KFontDefs); }
DBPStoreCatalog& DBFileUser::GetPStoreCatalog() const { return GetCatalog<DBPStoreCatalog>(KPStoreDefs); }
DBUserAccountCatalog& DBFileUser::GetUserAccountCatalog() const {
    return GetCatalog<DBUserAccountCatalog>(KAccountDefs);
}
DBPrivilegesCatalog& DBFileUser::GetPrivilegesCatalog() const {
    return GetCatalog<DBPrivilegesCatalog>(KPrivilegeDefs);
}
DBAuthFileCatalog& DBFileUser::GetAuthFileCatalog() const { return GetCatalog<DBAuthFileCatalog>(KAuthFileDefs); }

DBBaseDirectoryCatalog& DBFileUser::GetBaseDirectoryCatalog() const {
    return GetCatalog<DBBaseDirectoryCatalog>(KBaseDirectories);
}

DBPrivilegeExtensionsCatalog& DBFileUser::GetPrivilegeExtensionsCatalog() const {
    return GetCatalog<DBPrivilegeExtensionsCatalog>(KPrivilegeExtensionDefs);
}

// Occurrences of one base table share one field catalog, which may belong to another file's user.
// RecoverSchema passes keys of base tables here, so the lookup has to serve those as well as
// occurrences. A table that is not found leads to the catalog under KUnknown in this file.
DBFieldCatalog& DBFileUser::GetFieldCatalog(const HBAbstractKey& table) const {
    const BaseTable base = FindBaseTable(GetTableAliasCatalog(), table);
    return base.file->GetCatalog<DBFieldCatalog>(KFieldDefs + base.key, base.key);
}

DBLibrary& DBFileUser::GetLibraryCatalog(const HBAbstractKey& table) const {
    // A key that is no real serial key asks for the file's own library, which is filed under
    // KUnknown. That is why the case below for a table that is not found needs a different key.
    if (!table.IsRealSerialKey()) return GetCatalog<DBLibrary>(KLibraryDefs + KUnknown, KUnknown);
    const BaseTable base = FindBaseTable(GetTableAliasCatalog(), table);
    // A table that is not found must not share the file's own library.
    const HBAbstractKey& key = base.key == KUnknown ? KEnd : base.key;
    return base.file->GetCatalog<DBLibrary>(KLibraryDefs + key, key);
}

// The getters of DBSchema use the same keys as those of DBFileUser but go through the schema's own
// GetCatalog, so CreateFirstTable can edit in them and finish with the schema's commit.
DBTableCatalog& DBSchema::GetTableCatalog() { return GetCatalog<DBTableCatalog>(KTableDefs); }
DBTableAliasCatalog& DBSchema::GetTableAliasCatalog() { return GetCatalog<DBTableAliasCatalog>(KTableAliasDefs); }
DBRelationCatalog& DBSchema::GetRelationCatalog() { return GetCatalog<DBRelationCatalog>(KRelations); }

DBFieldCatalog& DBSchema::GetFieldCatalog(const HBAbstractKey& table) {
    const BaseTable base = FindBaseTable(GetTableAliasCatalog(), table);
    // Fields of a table in another file come from that file's user and not from this schema. A
    // table that is not found carries the occurrence's own file.
    if (base.file != &mFileUser) return base.file->GetFieldCatalog(base.key);
    return GetCatalog<DBFieldCatalog>(KFieldDefs + base.key, base.key);
}

// Hands out the user's own copy, which callers may change in memory; SavePreferences is what
// brings it to the file.
DocumentPrefs& DBFileUser::GetPreferences() const {
    const DocumentPrefs stored = ReadPreferences(*this);
    auto& prefs = GetPart<Preferences>();
    const std::scoped_lock lock(prefs.mutex);
    // Takes over a newer stored state only if the user has no changes of its own. With `lastRead`
    // and `own` at A and B stored, both become B. If `own` has been changed to C, it stays C and
    // `lastRead` stays A, so the change is not lost.
    if (stored != prefs.lastRead && prefs.own == prefs.lastRead) prefs.own = prefs.lastRead = stored;
    return prefs.own;
}

Error DBFileUser::SavePreferences() const {
    // Reading through GetPreferences first takes over a newer stored state if the user changed
    // nothing. The two copies are then equal and nothing is written, instead of old values going
    // over new ones.
    const DocumentPrefs own = GetPreferences();
    const DocumentPrefs stored = ReadPreferences(*this);
    if (own != stored) {
        // `allowed` is the stored state with just those settings replaced that need no global
        // access. If it equals `own`, nothing else was changed. A new print type alone passes this
        // way, while a further change beside it returns kNoPrivilege and writes nothing.
        DocumentPrefs allowed = stored;
        allowed.printType = own.printType;
        allowed.fieldOrdering = own.fieldOrdering;
        // Unless the designer has chosen one, a file opens on the layout that anybody last left it on.
        if (!stored.Has(DocumentPrefs::kSwitchToLayout)) allowed.defaultLayout = own.defaultLayout;
        if (own != allowed && !HasGlobalAccess()) return Error::kNoPrivilege;

        SwapOStream out;
        own.Write(out);
        DBCatalog& catalog = GetPreferencesCatalog(*this);
        const auto write = [&] { return catalog.SetMemberData(KGlobal, BlobProxy(out.GetBytes())); };
        // An error leaves before `lastRead` is updated, so the user's changes still count as
        // unsaved and another call can try again.
        if (Error error = MemberData::EditCatalog(catalog, write)) return error;
    }
    auto& prefs = GetPart<Preferences>();
    const std::scoped_lock lock(prefs.mutex);
    // From here `own` counts as unchanged again, so GetPreferences may take over what others store
    // later.
    prefs.lastRead = own;
    return {};
}

// Adds the erasures to `rows` for the data that is filed by table key outside the table catalog.
void DBFileUser::EraseDataOfDeletedTables(std::span<const DBCatalogChange> changes, ChangeSet& rows) {
    // A table without fields may be deleted and made again in one commit.
    std::set<HBAbstractKey> deleted;
    // The order of the changes matters, since the last one for a key wins. Deleted and then
    // created leaves the key out of the set and keeps its data; created and then deleted leaves it
    // in and erases the data.
    for (const DBCatalogChange& change : changes) {
        if (change.catalog != KTableDefs) continue;
        if (change.kind == DBCatalogChange::Kind::kDeleted) deleted.insert(change.member);
        if (change.kind == DBCatalogChange::Kind::kCreated) deleted.erase(change.member);
    }
    for (const HBAbstractKey& table : deleted) {
        for (const HBAbstractKey& area : {KFieldDefs, KLibraryDefs, KFileDefaults + KAutoValue}) {
            rows.Erase(std::string((area + table).GetBytes()));
        }
    }
}

// Fills an empty file step by step and stops at the first error, with the later steps undone. The
// recovery sign-in comes first because the accounts for an ordinary one do not exist yet.
Error DBFileUser::InitializeNewFile(const unistring& name) {
    SignInForRecovery();
    DBUserAccountCatalog& accounts = GetUserAccountCatalog();
    if (Error error = GetPrivilegesCatalog().CreatePredefinedSets()) return error;
    if (Error error = GetPrivilegeExtensionsCatalog().CreateBuiltInExtensions()) return error;
    if (Error error = accounts.CreateGuest()) return error;
    // Needs the predefined privilege sets from above, since the account is given the full access
    // set by its key.
    if (Error error = CreateAdministrator(accounts)) return error;
    if (Error error = accounts.SetLoginOptions(DBUserAccountCatalog::kNoKeychain)) return error;
    // Signs in with empty credentials, now that the administrator is the default login, and
    // thereby replaces the recovery sign-in before the first table is made.
    if (Error error = SignIn({})) return error;
    GetAuthFileCatalog().GenerateUUID(false);
    return CreateFirstTable(*this, name);
}

// Runs on files that may already have these members, also from RecoverSchema, so both calls must
// cope with finding them there.
void DBFileUser::WriteCatalogDefaults() {
    // What fails here is tried again at the next opening.
    GetPrivilegesCatalog().CreatePredefinedSets();
    GetUserAccountCatalog().CreateGuest();
}

// The table catalog is recovered and completed before the others, because the list of field and
// library catalogs below is drawn from its members. A table restored later would have its fields
// passed over.
void DBFileUser::RecoverSchema(Task& task, RecoverInfo& info) {
    GetTableCatalog().Recover(task, info);
    RestoreLostTables(*this, info);

    std::vector<DBCatalog*> catalogs;
    for (const HBAbstractKey& table : GetTableCatalog().GetMemberKeys()) {
        catalogs.insert(catalogs.end(), {&GetFieldCatalog(table), &GetLibraryCatalog(table)});
    }
    catalogs.insert(
        catalogs.end(),
        {&GetTableAliasCatalog(), &GetRelationCatalog(), &GetValueListCatalog(), &GetFunctionCatalog(),
         &GetFileRefCatalog(), &GetBaseDirectoryCatalog(), &GetFontCatalog(), &GetLibraryCatalog(), &GetPStoreCatalog(),
         &GetPrivilegesCatalog(), &GetPrivilegeExtensionsCatalog(), &GetUserAccountCatalog(), &GetAuthFileCatalog()});
    for (DBCatalog* catalog : catalogs) {
        // Cancelling leaves at once, so the defaults and the administrator below are not seen to
        // either.
        if (!task.Continue()) return;
        // A catalog that fails is logged and the loop goes on, so one damaged catalog does not
        // keep the rest from being recovered.
        if (Error error = catalog->Recover(task, info)) {
            info.logger.Log(StringId::kRecoveryCatalogFailed, error.GetNumber(), catalog->GetCatalogName());
        }
    }

    // The qualified name picks this class's version without virtual dispatch.
    DBFileUser::WriteCatalogDefaults();
    DBUserAccountCatalog& accounts = GetUserAccountCatalog();
    // An Error is true when something failed, so the negated call means that clearing the login
    // worked. The repair is logged and counted in that case alone.
    if (accounts.HasDamagedDefaultLogin() && !accounts.SetDefaultLogin({})) {
        info.logger.Log(StringId::kRecoveryDefaultLoginCleared, Error::kFileDamaged);
        ++info.repairedCount;
    }
    // Stands after the recovery of the accounts, so that an administrator who could be recovered
    // is not doubled. CreateAdministrator also sets the default login, which is why the log can
    // take the new account's name from there.
    if (accounts.GetAdministrators().empty() && !CreateAdministrator(accounts)) {
        info.logger.Log(StringId::kRecoveryAdministratorCreated, 0, accounts.GetDefaultLogin().GetUserName());
        ++info.repairedCount;
    }
}

}  // namespace Zelto
