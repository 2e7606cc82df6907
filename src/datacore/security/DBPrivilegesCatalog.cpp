/*
 * Builds the predefined privilege sets from one constant table, makes member objects for the
 * catalog and decides who may change a set. CreatePredefinedSets walks the table and passes Fill,
 * wrapped in a lambda, to MemberData::CreateUnchecked for a key that has no member yet. Fill then
 * writes the table's row through the ordinary DBPrivileges setters.
 */
#include "datacore/security/DBPrivilegesCatalog.h"

#include "datacore/file/DBFileUser.h"
#include "datacore/schema/MemberData.h"
#include "datacore/security/DBPrivileges.h"
#include "strings/common.h"
#include "strings/schema.h"

namespace Zelto {
namespace {

struct PredefinedSet {
    HBAbstractKey key;
    ResourceId name;
    ResourceId description;
    uint16_t options;
    DBAccess records;
    /// To layouts, scripts and value lists.
    DBAccessLevel design;
};

// Leaves out kManageAccounts, so holders may change their own password but not other accounts.
constexpr uint16_t kEverydayOptions =
    Privilege::kChangePassword | Privilege::kPrint | Privilege::kExport | Privilege::kAllCommands;

constexpr PredefinedSet kPredefinedSets[] = {
    {DBPrivileges::kFullAccess, StringId::kFullAccessSetName, StringId::kFullAccessSetDescription, Privilege::kAll,
     DBAccess::Full(), DBAccessLevel::kReadWrite},
    {DBPrivileges::kDataEntryOnly, StringId::kDataEntrySetName, StringId::kDataEntrySetDescription, kEverydayOptions,
     DBAccess::Full(), DBAccessLevel::kReadOnly},
    {DBPrivileges::kReadOnlyAccess, StringId::kReadOnlySetName, StringId::kReadOnlySetDescription, kEverydayOptions,
     DBAccess::ViewOnly(), DBAccessLevel::kReadOnly},
};

Error Fill(DBPrivileges& set, const PredefinedSet& predefined) {
    set.SetDescription(Localized(predefined.description));
    set.SetFileOptions(predefined.options);
    set.SetDefaultTableAccess(predefined.records);
    // The braces fill level and dataLevel; third and fourth keep the AccessQuad defaults, kNone
    // and kReadWrite.
    set.SetDefaultApplicationAccess(KLayoutDefs, {predefined.design, predefined.records.GetFieldAccessLevel()});
    set.SetDefaultApplicationAccess(KScriptDefs, {predefined.design});
    set.SetDefaultApplicationAccess(KValueLists, {predefined.design});
    return set.SetName(Localized(predefined.name));
}

}  // namespace

Error DBPrivilegesCatalog::CreatePredefinedSets() {
    for (const PredefinedSet& predefined : kPredefinedSets) {
        // A set that is there keeps its edits, so a second run changes nothing.
        if (MemberExists(predefined.key)) continue;
        const auto fill = [&](DBPrivileges& set) { return Fill(set, predefined); };
        if (Error error = MemberData::CreateUnchecked<DBPrivileges>(*this, predefined.key, fill)) return error;
    }
    return {};
}

std::unique_ptr<DBCatalogMember> DBPrivilegesCatalog::MakeMember(const HBAbstractKey& key) {
    return std::make_unique<DBPrivileges>(*this, key);
}

// The key is ignored, as one rule covers them all. Unlike for accounts, kManageAccounts is not
// enough.
Error DBPrivilegesCatalog::CheckChangeAccess(const HBAbstractKey&) const {
    return MemberData::Require(GetFileUser().HasGlobalAccess());
}

}  // namespace Zelto
