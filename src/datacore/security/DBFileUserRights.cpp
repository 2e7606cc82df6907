// Signing in to a file, and the rights that follow from it.

#include <mutex>

#include "datacore/file/DBFileUser.h"
#include "datacore/file/DBSession.h"
#include "datacore/records/storage/RecordEpoch.h"
#include "datacore/security/DBPrivileges.h"
#include "datacore/security/DBUserAccount.h"
#include "datacore/security/LastAuthentication.h"

namespace Zelto {
namespace {

/// Who a file user is signed in as: one of its parts. Whether that gives full access the user keeps itself.
struct UserRights {
    std::mutex mutex;
    DBAuthenticationInfo credentials;
    HBAbstractKey account = KUnknown;
    HBAbstractKey privilegeSet = KUnknown;
    unistring accountName;
};

/// A person who is asked again and again is guessing.
constexpr int kMaxPrompts = 5;

Error ReplaceExpiredPassword(DBUserAccount account, DBAuthenticationInfo& credentials) {
    const unistringSecure password = credentials.GetNewPassword();
    if (password.empty() || password == credentials.GetPassword() || account.GetFileUser().IsReadOnly()) {
        return Error::kPasswordExpired;
    }
    account.SetAccessMode(DBCatalogCommon::AccessMode::kUnchecked);
    if (Error error = account.Open()) return error;
    if (Error error = account.SetPassword(password)) return error;
    if (Error error = account.Commit()) return error;
    credentials.SetToUserNamePassword(account.GetName(), password);
    return {};
}

}  // namespace

Error DBFileUser::SignIn(const DBAuthenticationInfo& offered) {
    DBUserAccountCatalog& accounts = GetUserAccountCatalog();
    if (offered.IsEmpty() && accounts.HasDamagedDefaultLogin()) return Error::kFileDamaged;
    DBAuthenticationInfo credentials = accounts.ResolveCredentials(offered);
    HBAbstractKey key;
    Error error = accounts.LoginValid(credentials, key);
    const DBUserAccount account(accounts, key);
    if (error == Error::kPasswordExpired) error = ReplaceExpiredPassword(account, credentials);
    if (error) return error;

    GetPart<LastAuthentication>().SetToNow();
    const HBAbstractKey privilegeSet = account.GetPrivilegesKey();
    const unistring name = account.GetName();
    auto& rights = GetPart<UserRights>();
    const std::scoped_lock lock(rights.mutex);
    rights.credentials = credentials;
    rights.account = key;
    rights.accountName = name;
    rights.privilegeSet = privilegeSet;
    mFullAccess = privilegeSet == DBPrivileges::kFullAccess;
    RecordEpoch::NoteDefinitionChange();
    return {};
}

void DBFileUser::SignInForRecovery() {
    auto& rights = GetPart<UserRights>();
    const std::scoped_lock lock(rights.mutex);
    rights.privilegeSet = DBPrivileges::kFullAccess;
    mFullAccess = true;
}

Error DBFileUser::Relogin(const DBAuthenticationInfo& offered, bool mayAsk) {
    // The way in to the file stays the same, and so does the extended privilege that it takes.
    const unistring extension = GetAuthenticationInfo().GetPrivilegeExtension();
    DBAuthenticationInfo credentials = offered;
    for (int prompts = 0;; ++prompts) {
        if (!extension.empty()) credentials.SetPrivilegeExtension(extension);
        const Error error = SignIn(credentials);
        if (!error) break;
        if (!mayAsk || !mSession || prompts == kMaxPrompts) return error;
        if (Error declined = mSession->Authenticate(error, DBSession::kLoginRepeated, GetSharedPtr(), credentials)) {
            return declined;
        }
    }

    FlushCachedMembers();
    for (const DBCatalog* catalog : mCatalogs.GetAll()) {
        PostNotice([path = catalog->GetCatalogKeyPath()](DBFileUser& user) { user.OnCatalogChange(path, KNull); });
    }
    return {};
}

const DBAuthenticationInfo& DBFileUser::GetAuthenticationInfo() const { return GetPart<UserRights>().credentials; }

unistring DBFileUser::GetUpdatedPassword() const {
    auto& rights = GetPart<UserRights>();
    const std::scoped_lock lock(rights.mutex);
    return rights.credentials.GetPassword();
}

void DBFileUser::SetUpdatedPassword(const unistring& password) {
    auto& rights = GetPart<UserRights>();
    const std::scoped_lock lock(rights.mutex);
    if (rights.credentials.GetType() != DBAuthenticationInfo::Type::kPassword) return;
    rights.credentials.SetToUserNamePassword(rights.accountName, password);
}

unistring DBFileUser::GetAccountName() const {
    auto& rights = GetPart<UserRights>();
    const std::scoped_lock lock(rights.mutex);
    return rights.accountName;
}

HBAbstractKey DBFileUser::GetUserAccountKey() const {
    auto& rights = GetPart<UserRights>();
    const std::scoped_lock lock(rights.mutex);
    return rights.account;
}

HBAbstractKey DBFileUser::GetPrivilegesKey() const {
    if (HasGlobalAccess()) return DBPrivileges::kFullAccess;
    auto& rights = GetPart<UserRights>();
    const std::scoped_lock lock(rights.mutex);
    return rights.privilegeSet;
}

void DBFileUser::SetPrivileges(bool fullAccess) const {
    if (mRaisedPrivileges.exchange(fullAccess) != fullAccess) RecordEpoch::NoteDefinitionChange();
}

bool DBFileUser::HasRaisedPrivileges() const { return mRaisedPrivileges; }

bool DBFileUser::HasAccess(uint32_t privileges) const {
    return HasGlobalAccess() || (DBPrivileges(*this).GetFileOptions() & privileges) != 0;
}

bool DBFileUser::HasNormalMenuAccess() const {
    return (DBPrivileges(*this).GetFileOptions() & Privilege::kAllCommands) == Privilege::kAllCommands;
}

}  // namespace Zelto
