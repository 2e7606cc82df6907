/*
 * Answers questions about layouts: their names, order, numbers and who may see or edit them. Most
 * answers come from index entries, and a TFLayout is created only for iteration or when the index
 * has no script trigger count. Questions about what an account may see run through
 * GetLayoutAccess, on which HasAccessToMember, IsLayoutHidden and the numbering build.
 * GetLayoutIndex and GetLayoutKey share the IsNumbered rule, so they stay each other's inverse
 * only while both use it. The one cached answer, mAnyLayoutEditable, holds until ClearCachedData
 * runs.
 */
#include "engine/layout/TFLayoutCatalog.h"

#include "datacore/calc/DBData.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/security/DBPrivileges.h"
#include "engine/layout/TFLayout.h"

namespace Zelto {
namespace {

constexpr size_t kMaxLayoutNameLength = 100;

// The caller picks two of the four rights and the other two are fixed, so single layouts and the
// default are written with the same pattern.
DBPrivileges::AccessQuad MakeAccess(DBAccessLevel layout, DBAccessLevel records) {
    return {layout, records, DBAccessLevel::kNone, DBAccessLevel::kReadWrite};
}

}  // namespace

TFLayoutCatalog::TFLayoutCatalog(DBFileUser& file) : DBCatalog(file, KLayoutDefs, kDuplicateNames) { AddOrderings(); }

// The cached answer is carried over, but the orderings are registered again, because they must
// refer to the lists inside the copy and not to those of `other`.
TFLayoutCatalog::TFLayoutCatalog(const TFLayoutCatalog& other)
    : DBCatalog(other),
      M_LayoutIndexList(other),
      M_DBNameList(other),
      M_DBCustomList(other),
      mAnyLayoutEditable(other.mAnyLayoutEditable) {
    AddOrderings();
}

// The lists are base classes of the catalog itself, so the registered references live exactly as
// long as the catalog does.
void TFLayoutCatalog::AddOrderings() {
    AddMemberOrdering(static_cast<M_LayoutIndexList&>(*this));
    AddMemberOrdering(static_cast<M_DBNameList&>(*this));
    AddMemberOrdering(static_cast<M_DBCustomList&>(*this));
}

size_t TFLayoutCatalog::GetMaxNameLen() const { return kMaxLayoutNameLength; }

Error TFLayoutCatalog::Open(bool ignorePrivileges) {
    const Error error = DBCatalog::Open(ignorePrivileges);
    return error == Error::kLockConflict ? Error::kLayoutLocked : error;
}

void TFLayoutCatalog::ClearCachedData() {
    // The answer depends on the privileges of the current account. After this reset, the next
    // AnyLayoutEditable call works it out anew.
    mAnyLayoutEditable.reset();
    DBCatalog::ClearCachedData();
}

std::unique_ptr<DBCatalogMember> TFLayoutCatalog::MakeMember(const HBAbstractKey& key) {
    return std::make_unique<TFLayout>(*this, key);
}

void TFLayoutCatalog::GetDefaultOrdering(OrderingID& ordering, bool& ascending) const {
    ordering = OrderingID::kCustom;
    ascending = true;
}

std::unique_ptr<DBMemberTypedIterator<TFLayout>> TFLayoutCatalog::MakeLayoutIterator(OrderingID ordering) {
    if (ordering != OrderingID::kKey && ordering != OrderingID::kCustom) return nullptr;
    return std::make_unique<DBMemberTypedIterator<TFLayout>>(*this, ordering);
}

std::unique_ptr<DBMemberIterator> TFLayoutCatalog::MakeIterator(OrderingID ordering) {
    return MakeLayoutIterator(ordering);
}

Error TFLayoutCatalog::DoCommitProcessing(InteractiveErrorHandler* handler) {
    // Each commit records the custom ordering here, and an error in doing so ends the step before
    // Validate runs.
    if (Error error = SetMemberDataSwapped(KLastViewOrdering, OrderingID::kCustom)) return error;
    return Validate(handler);
}

void TFLayoutCatalog::DoPostMemberRecover(Task& task, RecoverInfo& info) { RecoverBalancedFolders(task, info); }

// The index

unistring TFLayoutCatalog::GetMemberName(const HBAbstractKey& key) const {
    unistring name;
    if (HasAccessToMember(key)) GetIndexEntry(key).Get(KName, name);
    return name;
}

bool TFLayoutCatalog::GetMemberName(const HBAbstractKey& key, DBData& name) const {
    const unistring text = GetMemberName(key);
    // Cleared before the test, so that a layout without a readable name leaves no old text behind.
    name.Clear();
    return !text.empty() && name.SetAsText(text, GetFileUser()).IsOK();
}

// Rights are not checked here, nor in the two key getters that use it. Code that must respect them
// asks HasAccessToMember first, as IsNumbered does when a table is given.
LayoutDef TFLayoutCatalog::GetLayoutDef(const HBAbstractKey& key) const {
    LayoutDef settings;
    settings.Read(GetIndexEntry(key), KType);
    return settings;
}

HBAbstractKey TFLayoutCatalog::GetMemberTableAliasKey(const HBAbstractKey& key) const {
    return GetLayoutDef(key).tableAliasKey;
}

HBAbstractKey TFLayoutCatalog::GetMemberMenuSetKey(const HBAbstractKey& key) const {
    return GetLayoutDef(key).menuSetKey;
}

uint32_t TFLayoutCatalog::GetMemberScriptTriggerCount(const HBAbstractKey& key) {
    uint32_t count = 0;
    // The index count is exact. Without one, the layout itself is asked, which tells only whether
    // there is a trigger: three triggers then give 1, not 3.
    if (!HasAccessToMember(key) || GetIndexEntry(key).GetSwapped(KScriptTriggers, count)) return count;
    return static_cast<uint32_t>(TFLayout(*this, key).HasScriptTrigger());
}

bool TFLayoutCatalog::IsLayoutFolder(const HBAbstractKey& key) const {
    return (GetFolderState(key) & DBCatalogMember::kFolderMarker) != 0;
}

bool TFLayoutCatalog::IsLayoutHidden(const HBAbstractKey& key) const {
    // The flag is tested first, which spares the privilege lookup for layouts that are hidden
    // anyway.
    return (GetFolderState(key) & DBCatalogMember::kHidden) || !HasAccessToMember(key);
}

// Numbers and lookups

bool TFLayoutCatalog::IsNumbered(const HBAbstractKey& key, bool includeHidden, const DBTableProxy* table) const {
    if (IsLayoutFolder(key)) return false;
    // Rights are deliberately left out of this case, so the numbers are the same for every
    // account.
    if (includeHidden && !table) return true;
    // With a table given, `includeHidden` brings back layouts hidden by their flag, but not those
    // that the account may not see.
    if (includeHidden ? !HasAccessToMember(key) : IsLayoutHidden(key)) return false;
    // Proxies are compared by address, so layouts on different occurrences count together if these
    // lead to the same proxy.
    return !table || &GetFileUser().GetTableProxy(GetMemberTableAliasKey(key)) == table;
}

// For a folder, A, a flagged B and C in this order, C is number 2 without `includeHidden` and 3
// with it.
uint16_t TFLayoutCatalog::GetLayoutIndex(const HBAbstractKey& key, bool includeHidden,
                                         const DBTableProxy* table) const {
    uint16_t number = 0;
    for (const HBAbstractKey& layout : GetCustomList()) {
        if (!IsNumbered(layout, includeHidden, table)) continue;
        ++number;
        if (layout == key) return number;
    }
    return 0;
}

bool TFLayoutCatalog::GetLayoutKey(uint16_t number, HBAbstractKey& key, bool includeHidden,
                                   const DBTableProxy* table) const {
    key = KUnknown;
    // Zero must be refused here, since the countdown below would wrap it to 65535.
    if (number == 0) return false;
    for (const HBAbstractKey& layout : GetCustomList()) {
        if (!IsNumbered(layout, includeHidden, table)) continue;
        // Set before the countdown, so that a number past the end still leaves the last match.
        // With three layouts and number 5, `key` is the third and `number` stops at 2.
        key = layout;
        if (--number == 0) return true;
    }
    return false;
}

// Neither rights nor the hidden flag play a part, and the walk does not follow the user's order.
bool TFLayoutCatalog::GetFirstLayout(const HBAbstractKey& tableAlias, HBAbstractKey& key) const {
    for (const HBAbstractKey& layout : GetMemberKeys()) {
        if (GetMemberTableAliasKey(layout) != tableAlias) continue;
        key = layout;
        return true;
    }
    key = KUnknown;
    return false;
}

bool TFLayoutCatalog::IsThemeInUse(const HBAbstractKey& theme, unistring& layoutName) const {
    layoutName.clear();
    for (const HBAbstractKey& layout : GetCustomList()) {
        HBAbstractKey used;
        // The theme key is read from the layout's own data, not from its index entry. Folders and
        // layouts without a stored theme key are passed over.
        if (IsLayoutFolder(layout) || !GetMemberPos(layout).Get(TFLayout::kThemeDataKey, used) || used != theme)
            continue;
        // The name stays empty if the account may not see the layout, so the return value tells
        // whether the theme is in use, not the name.
        layoutName = GetMemberName(layout);
        return true;
    }
    return false;
}

// Rights

DBAccessLevel TFLayoutCatalog::GetLayoutAccess(const HBAbstractKey& key) const {
    // Folders are open to every account, so their names can be read and only their flag can hide
    // them.
    if (GetFileUser().HasGlobalAccess() || IsLayoutFolder(key)) return DBAccessLevel::kReadWrite;
    return DBPrivileges(GetFileUser()).GetApplicationAccess(KLayoutDefs, key).level;
}

DBAccessLevel TFLayoutCatalog::GetLayoutDataAccess(const HBAbstractKey& key) const {
    if (GetFileUser().HasGlobalAccess()) return DBAccessLevel::kReadWrite;
    const DBPrivileges::AccessQuad access = DBPrivileges(GetFileUser()).GetApplicationAccess(KLayoutDefs, key);
    // A layout that is closed to the account gives no records either, whatever its data level
    // says. Folders get no exception here, unlike in GetLayoutAccess.
    return access.level == DBAccessLevel::kNone ? DBAccessLevel::kNone : access.dataLevel;
}

bool TFLayoutCatalog::AnyLayoutEditable() const {
    // Full access comes and goes with the scripts that run with it, so it is never cached.
    const DBFileUser& file = GetFileUser();
    if (file.HasGlobalAccess()) return true;
    // The empty optional means not yet worked out, which keeps a cached false apart from no
    // answer.
    if (!mAnyLayoutEditable) {
        mAnyLayoutEditable = file.HasAccess(Privilege::kCreateLayouts) ||
                             DBPrivileges(file).GetMaxApplicationAccess(KLayoutDefs) == DBAccessLevel::kReadWrite;
    }
    return *mAnyLayoutEditable;
}

bool TFLayoutCatalog::HasAccessToMember(const HBAbstractKey& key) const {
    return GetLayoutAccess(key) != DBAccessLevel::kNone;
}

Error TFLayoutCatalog::CheckChangeAccess(const HBAbstractKey& memberKey) const {
    bool allowed;
    // KNull asks about layouts in general, KUnknown needs the right to create one, and any other
    // key needs full access to that layout; read-only is not enough.
    if (memberKey == KNull) {
        allowed = AnyLayoutEditable();
    } else if (memberKey == KUnknown) {
        allowed = GetFileUser().HasAccess(Privilege::kCreateLayouts);
    } else {
        allowed = GetLayoutAccess(memberKey) == DBAccessLevel::kReadWrite;
    }
    return allowed ? Error::kNone : Error::kNoPrivilege;
}

// Reports what the given privileges hold, without the global access or the closed-layout rule that
// the account's own checks apply.
void TFLayoutCatalog::GetPrivileges(const DBPrivileges& privileges, const HBAbstractKey& key, DBAccessLevel& layout,
                                    DBAccessLevel& records) {
    const DBPrivileges::AccessQuad access = privileges.GetApplicationAccess(KLayoutDefs, key);
    layout = access.level;
    records = access.dataLevel;
}

Error TFLayoutCatalog::SetPrivileges(DBPrivileges& privileges, const HBAbstractKey& key, DBAccessLevel layout,
                                     DBAccessLevel records) {
    return privileges.SetApplicationAccess(KLayoutDefs, key, MakeAccess(layout, records));
}

Error TFLayoutCatalog::ResetPrivileges(DBPrivileges& privileges, const HBAbstractKey& key) {
    return privileges.ResetApplicationAccess(KLayoutDefs, key);
}

void TFLayoutCatalog::GetDefaultPrivileges(const DBPrivileges& privileges, DBAccessLevel& layout,
                                           DBAccessLevel& records) {
    const DBPrivileges::AccessQuad access = privileges.GetDefaultApplicationAccess(KLayoutDefs);
    layout = access.level;
    records = access.dataLevel;
}

Error TFLayoutCatalog::SetDefaultPrivileges(DBPrivileges& privileges, DBAccessLevel layout, DBAccessLevel records) {
    return privileges.SetDefaultApplicationAccess(KLayoutDefs, MakeAccess(layout, records));
}

Error TFLayoutCatalog::ResetAllPrivileges(DBPrivileges& privileges) {
    return privileges.ResetAllApplicationAccess(KLayoutDefs);
}

bool TFLayoutCatalog::AllPrivilegesDefaulted(const DBPrivileges& privileges) {
    return privileges.AllApplicationAccessDefaulted(KLayoutDefs);
}

}  // namespace Zelto
