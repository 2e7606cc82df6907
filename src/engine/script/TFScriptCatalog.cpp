/*
 * Keeps a file's scripts in their custom order and decides what the account may do with each.
 * Names, visibility, numbering and change checks rest on GetScriptAccess, which combines the
 * stored privileges with global access, folder markers and the full-access mark. A stored check
 * value is compared with one computed from the scripts to tell whether the list still agrees with
 * it. Recover notes the marks that are not vouched for before the base repairs the members, and
 * TFScript::DoRecover asks for them through IsMarkUnvouched.
 */
#include "engine/script/TFScriptCatalog.h"

#include <algorithm>

#include "datacore/calc/DBData.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/security/DBPrivileges.h"
#include "engine/script/CatalogPasses.h"
#include "engine/script/TFScript.h"
#include "strings/common.h"

namespace Zelto {
namespace {

constexpr size_t kMaxScriptNameLength = 100;
constexpr std::u16string_view kSeparatorName = u"-";

// The level chosen for the scripts goes first; the other three are the same whatever it is.
DBPrivileges::AccessQuad MakeAccess(DBAccessLevel level) {
    return {level, DBAccessLevel::kNone, DBAccessLevel::kNone, DBAccessLevel::kReadWrite};
}

}  // namespace

TFScriptCatalog::TFScriptCatalog(DBFileUser& file) : DBCatalog(file, KScriptDefs, kDuplicateNames) { AddOrderings(); }

// Registers this copy's own lists as its orderings. The unvouched marks are not copied, as they
// matter just while a Recover runs.
TFScriptCatalog::TFScriptCatalog(const TFScriptCatalog& other)
    : DBCatalog(other),
      M_ScriptIndexList(other),
      M_DBNameList(other),
      M_DBCustomList(other),
      mAnyScriptEditable(other.mAnyScriptEditable) {
    AddOrderings();
}

void TFScriptCatalog::AddOrderings() {
    AddMemberOrdering(static_cast<M_ScriptIndexList&>(*this));
    AddMemberOrdering(static_cast<M_DBNameList&>(*this));
    AddMemberOrdering(static_cast<M_DBCustomList&>(*this));
}

size_t TFScriptCatalog::GetMaxNameLen() const { return kMaxScriptNameLength; }

Error TFScriptCatalog::Open(bool ignorePrivileges) {
    const Error error = DBCatalog::Open(ignorePrivileges);
    return error == Error::kLockConflict ? Error::kScriptListLocked : error;
}

void TFScriptCatalog::ClearCachedData() {
    // The answer depends on the account's privileges, so it is worked out afresh after the caches
    // are cleared.
    mAnyScriptEditable.reset();
    DBCatalog::ClearCachedData();
}

std::unique_ptr<DBCatalogMember> TFScriptCatalog::MakeMember(const HBAbstractKey& key) {
    return std::make_unique<TFScript>(*this, key);
}

void TFScriptCatalog::GetDefaultOrdering(OrderingID& ordering, bool& ascending) const {
    ordering = OrderingID::kCustom;
    ascending = true;
}

std::unique_ptr<DBMemberTypedIterator<TFScript>> TFScriptCatalog::MakeScriptIterator(OrderingID ordering) {
    return MakeTypedIterator<TFScript>(*this, ordering);
}

Error TFScriptCatalog::DoCommitProcessing(InteractiveErrorHandler* handler) {
    // Stored ahead of the validation, which is skipped if this write fails.
    if (Error error = SetMemberDataSwapped(KLastViewOrdering, OrderingID::kCustom)) return error;
    return Validate(handler);
}

// Member repair may have deleted nameless members without steps, so folders are balanced after it.
void TFScriptCatalog::DoPostMemberRecover(Task& task, RecoverInfo& info) { RecoverBalancedFolders(task, info); }

// Names and numbers

unistring TFScriptCatalog::GetVisibleName(const HBAbstractKey& key) const {
    // Empty both for a script without a name and for one the account may not use; callers cannot
    // tell the two apart.
    unistring name;
    if (HasAccessToMember(key)) GetIndexEntry(key).Get(KName, name);
    return name;
}

unistring TFScriptCatalog::GetMemberName(const HBAbstractKey& key) const {
    const unistring name = GetVisibleName(key);
    return name.empty() ? Localized(StringId::kMissingItem) : name;
}

// Unlike the overload that returns text, gives no placeholder: `name` is left cleared and the
// result is false.
bool TFScriptCatalog::GetMemberName(const HBAbstractKey& key, DBData& name) const {
    const unistring text = GetVisibleName(key);
    name.Clear();
    return !text.empty() && name.SetAsText(text, GetFileUser()).IsOK();
}

bool TFScriptCatalog::IsScriptFolder(const HBAbstractKey& key) const {
    return (GetFolderState(key) & DBCatalogMember::kFolderMarker) != 0;
}

bool TFScriptCatalog::IsScriptHidden(const HBAbstractKey& key) const {
    return (GetMemberFlags(key) & DBCatalogMember::kHidden) || !HasAccessToMember(key);
}

// Counts from 1 in custom order, folder markers and separators included; 0 means not found. With
// `fast`, hidden scripts count too and no rights are looked up. If the second of three scripts is
// hidden, the third is number 2, but 3 with `fast`. A hidden script itself gives 0 without `fast`.
int TFScriptCatalog::GetScriptIndex(const HBAbstractKey& key, bool fast) {
    int number = 0;
    for (const HBAbstractKey& script : GetCustomList()) {
        if (!fast && IsScriptHidden(script)) continue;
        ++number;
        if (script == key) return number;
    }
    return 0;
}

// Undoes GetScriptIndex only when both count the same scripts: the filter, hidden scripts and
// separators all shift the numbers.
bool TFScriptCatalog::GetScriptKey(int number, HBAbstractKey& key, DBTypeFilter::FilterType type, bool includeHidden,
                                   bool includeSeparators) {
    key = KNull;
    if (number <= 0) return false;
    DBTypeFilter filter(*this, type);
    for (const HBAbstractKey& script : GetCustomList()) {
        if (!filter.MemberSatisfiesFilter(script) || (!includeHidden && IsScriptHidden(script))) continue;
        if (!includeSeparators && GetMemberName(script) == kSeparatorName) continue;
        // Set at each match, so when `number` is too high the result is false but `key` holds the
        // last match: with two matches and number 5, the second. It stays KNull if nothing
        // matches.
        key = script;
        if (--number == 0) return true;
    }
    return false;
}

// Rights

DBAccessLevel TFScriptCatalog::GetScriptAccess(const HBAbstractKey& key) const {
    // Folder markers are open to every account, so they stay visible unless flagged as hidden.
    if (GetFileUser().HasGlobalAccess() || IsScriptFolder(key)) return DBAccessLevel::kReadWrite;
    const DBAccessLevel level = GetPrivileges(DBPrivileges(GetFileUser()), key);
    const bool runsWithFullAccess = GetPrivateMemberFlags(key) & TFScript::kRunWithFullAccess;
    // Editing such a script would let the account run steps of its own with full access, so
    // kReadWrite is lowered to kReadOnly. Lower levels pass unchanged.
    return level == DBAccessLevel::kReadWrite && runsWithFullAccess ? DBAccessLevel::kReadOnly : level;
}

bool TFScriptCatalog::AnyScriptEditable() const {
    // Full access comes and goes with the scripts that run with it, so it is never cached.
    const DBFileUser& file = GetFileUser();
    if (file.HasGlobalAccess()) return true;
    if (!mAnyScriptEditable) {
        // The right to create scripts is enough, even if no existing script can be edited.
        mAnyScriptEditable = file.HasAccess(Privilege::kCreateScripts) ||
                             DBPrivileges(file).GetMaxApplicationAccess(KScriptDefs) == DBAccessLevel::kReadWrite;
    }
    return *mAnyScriptEditable;
}

bool TFScriptCatalog::HasAccessToMember(const HBAbstractKey& key) const {
    return GetScriptAccess(key) != DBAccessLevel::kNone;
}

Error TFScriptCatalog::CheckChangeAccess(const HBAbstractKey& memberKey) const {
    bool allowed;
    // KNull stands for the list as a whole, KUnknown for a script yet to be created, and any other
    // key for an existing script.
    if (memberKey == KNull) {
        allowed = AnyScriptEditable();
    } else if (memberKey == KUnknown) {
        allowed = GetFileUser().HasAccess(Privilege::kCreateScripts);
    } else {
        allowed = GetScriptAccess(memberKey) == DBAccessLevel::kReadWrite;
    }
    return allowed ? Error::kNone : Error::kNoPrivilege;
}

// Gives the level as `privileges` holds it, without the adjustments GetScriptAccess makes for
// global access, folder markers and the full-access mark.
DBAccessLevel TFScriptCatalog::GetPrivileges(const DBPrivileges& privileges, const HBAbstractKey& key) {
    return privileges.GetApplicationAccess(KScriptDefs, key).level;
}

Error TFScriptCatalog::SetPrivileges(DBPrivileges& privileges, const HBAbstractKey& key, DBAccessLevel level) {
    return privileges.SetApplicationAccess(KScriptDefs, key, MakeAccess(level));
}

Error TFScriptCatalog::ResetPrivileges(DBPrivileges& privileges, const HBAbstractKey& key) {
    return privileges.ResetApplicationAccess(KScriptDefs, key);
}

DBAccessLevel TFScriptCatalog::GetDefaultPrivileges(const DBPrivileges& privileges) {
    return privileges.GetDefaultApplicationAccess(KScriptDefs).level;
}

Error TFScriptCatalog::SetDefaultPrivileges(DBPrivileges& privileges, DBAccessLevel level) {
    return privileges.SetDefaultApplicationAccess(KScriptDefs, MakeAccess(level));
}

Error TFScriptCatalog::ResetAllPrivileges(DBPrivileges& privileges) {
    return privileges.ResetAllApplicationAccess(KScriptDefs);
}

bool TFScriptCatalog::AllPrivilegesDefaulted(const DBPrivileges& privileges) {
    return privileges.AllApplicationAccessDefaulted(KScriptDefs);
}

bool TFScriptCatalog::HasBeenTampered() const {
    HBPosition scripts;
    // A list without scripts, or whose node cannot be found, has nothing to compare and counts as
    // unchanged.
    if (!HasMembers() || !SetupNodePos(scripts, GetItemPosKey())) return false;
    const CRC stored = GetStoredCRC();
    // The walk that reads every script's name and private flags keeps them, for the walks after it.
    const std::shared_ptr<const DBMemberFacts::Members> facts = DBMemberFacts::Find(*this);
    // A match settles the question without the costlier checks below. Without kept facts the value
    // is computed from the stored nodes.
    if (stored == (facts ? ComputeCRC(*facts) : ComputeCRC(scripts))) return false;
    // A first mismatch is not enough. Either the recalculated value must differ as well, or, if
    // that one agrees, some mark must be unvouched.
    return stored != RecalculateCRC() || !GetUnvouchedMarks().empty();
}

Error TFScriptCatalog::Recover(Task& task, RecoverInfo& info) {
    // Judged before the members' repairs, whose commits give the list and its check value the marks as they stand.
    mUnvouchedMarks = GetUnvouchedMarks();
    // IsMarkUnvouched searches by halves and needs the keys in order.
    std::ranges::sort(mUnvouchedMarks);
    const Error error = DBCatalog::Recover(task, info);
    // Cleared whether or not the recovery succeeded, so IsMarkUnvouched answers false outside a
    // Recover.
    mUnvouchedMarks.clear();
    return error;
}

bool TFScriptCatalog::IsMarkUnvouched(const HBAbstractKey& key) const {
    return std::ranges::binary_search(mUnvouchedMarks, key);
}

// Passes over every step

Error TFScriptCatalog::StripAllCalculationText() {
    // The steps are changed in the script's own list, the one TFScript::Commit saves.
    return EditEachMember<TFScript>(*this, [](TFScript& script) {
        const ScriptStepListIter steps = script.GetStepList();
        for (ScriptStep& step : *steps) step.StripAllCalculationText(*steps);
    });
}

HBAbstractKey TFScriptCatalog::FindFieldReference(std::span<const HBAbstractKey> tables, const HBAbstractKey& field,
                                                  Task& task) {
    // Without tables there is nothing to look for, so no script is loaded.
    if (tables.empty()) return KUnknown;
    return FindMember<TFScript>(*this, task, [&](TFScript& script) {
        const ScriptStepListIter steps = script.GetStepList();
        // Stops at the first step that refers to the field. A script whose steps cannot be loaded
        // has an empty list and so does not match.
        return std::ranges::any_of(
            *steps, [&](const ScriptStep& step) { return step.FindFieldReference(*steps, tables, field); });
    });
}

}  // namespace Zelto
