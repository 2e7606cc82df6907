#include "datacore/security/DBUserAccountCatalog.h"

#include "datacore/file/DBFileUser.h"
#include "datacore/schema/MemberData.h"
#include "datacore/security/DBPassword.h"
#include "datacore/security/DBPrivilegeExtensionsCatalog.h"
#include "datacore/security/DBPrivileges.h"
#include "datacore/security/DBUserAccount.h"

namespace Zelto {
namespace {

using Type = DBAuthenticationInfo::Type;

// The default login is the name under KName and the masked password under KRequests.
constexpr HBAbstractKey kLoginForFileListKey{4};

/// Whether the credentials are the account's own; kPasswordExpired also says that they are. An account whose settings
/// do not match their integrity value is damage: no password could tell of it.
Error Identify(const DBUserAccount& account, const DBAuthenticationInfo& credentials) {
    if (credentials.GetIsOAuth()) return Error::kInvalidAccountOrPassword;
    if (!account.IsIntact()) {
        if (account.Exists()) return Error::kFileDamaged;
        // A name that is no account is refused as a wrong password is, and only after the same work, so that the time
        // taken does not tell which names are accounts.
        (void)DBPassword::StandIn().Verify(credentials.GetPassword());
        return Error::kInvalidAccountOrPassword;
    }
    if (account.IsGuest()) return {};
    const Error error = account.TestTFPassword(credentials.GetPassword());
    const bool isRefused = error == Error::kPasswordInvalid || account.GetUserType() != DBUserAccount::UserType::kLocal;
    return isRefused ? Error::kInvalidAccountOrPassword : error;
}

template <class Edit>
Error EditDefaults(DBUserAccountCatalog& accounts, Edit edit) {
    return accounts.GetFileUser().HasGlobalAccess() ? MemberData::EditCatalog(accounts, edit) : Error::kNoPrivilege;
}

}  // namespace

DBAuthenticationInfo DBUserAccountCatalog::ResolveCredentials(const DBAuthenticationInfo& offered) const {
    DBAuthenticationInfo credentials = offered;
    const unistring name = offered.IsEmpty() ? GetMemberText(KName) : unistring();
    if (name.CaseInsensitiveEqual(DBUserAccount::sGuestAccountName)) {
        credentials.SetToPredefined(Type::kGuest);
    } else if (!name.empty()) {
        credentials.SetToUserNamePassword(name, MemberData::ReadMasked(*this, KRequests));
    }
    return credentials;
}

Error DBUserAccountCatalog::LoginValid(const DBAuthenticationInfo& offered, HBAbstractKey& key) const {
    key = KUnknown;
    const DBAuthenticationInfo credentials = ResolveCredentials(offered);
    if (credentials.IsEmpty()) return Error::kAccountRequired;

    const DBFileUser& file = GetFileUser();
    const DBUserAccount account(file, credentials.GetType() == Type::kGuest ? DBUserAccount::kGuestKey
                                                                            : GetKeyByName(credentials.GetUserName()));
    // A list of names that holds the name for an account that has another is damaged, as that account's name may be.
    if (account.GetKey() == KUnknown && HasStrayEntry(credentials.GetUserName())) return Error::kFileDamaged;
    const Error error = Identify(account, credentials);
    if (error && error != Error::kPasswordExpired) return error;
    if (!account.IsEnabled()) return Error::kAccountInactive;

    const HBAbstractKey set = account.GetPrivilegesKey();
    const unistring& extension = credentials.GetPrivilegeExtension();
    if (!account.HasFullAccess() && !file.GetPrivilegesCatalog().MemberExists(set)) return Error::kNoPrivilege;
    if (!extension.empty() && !file.GetPrivilegeExtensionsCatalog().IsGranted(extension, set))
        return Error::kNoPrivilege;
    key = account.GetKey();
    return error;
}

std::vector<HBAbstractKey> DBUserAccountCatalog::GetAdministrators() const {
    std::vector<HBAbstractKey> keys = GetMemberKeys();
    std::erase_if(keys, [this](const HBAbstractKey& key) {
        const DBUserAccount account(GetFileUser(), key);
        return !account.HasFullAccess() || !account.IsEnabled() || !account.IsIntact() ||
               account.GetUserType() != DBUserAccount::UserType::kLocal;
    });
    return keys;
}

Error DBUserAccountCatalog::ValidateExclude(const HBAbstractKey& account) const {
    const bool isLast =
        DBUserAccount(GetFileUser(), account).HasFullAccess() && GetAdministrators() == std::vector{account};
    return isLast ? Error::kFullAccessAccountProtected : Error::kNone;
}

HBAbstractKey DBUserAccountCatalog::GetDefaultLoginAccount() const {
    HBAbstractKey key;
    const Error error = LoginValid({}, key);
    return !error || error == Error::kPasswordExpired ? key : KUnknown;
}

bool DBUserAccountCatalog::HasDamagedDefaultLogin() const {
    // A name is stored in units of two bytes.
    constexpr size_t kTextUnit = 2;
    ByteBuffer name;
    return GetMemberData(KName, name) && name.size() % kTextUnit != 0;
}

DBAuthenticationInfo DBUserAccountCatalog::GetDefaultLogin() const {
    DBAuthenticationInfo login = ResolveCredentials({});
    if (login.GetType() != Type::kPassword || GetFileUser().HasGlobalAccess()) return login;
    return {login.GetUserName(), {}};
}

Error DBUserAccountCatalog::SetDefaultLogin(const DBAuthenticationInfo& login) {
    if (login.GetIsOAuth()) return Error::kNotSupported;
    return EditDefaults(*this, [&] {
        SetMemberData(KName, login.GetUserName());
        return SetMemberData(KRequests, MemberData::Mask(login.GetPassword()));
    });
}

uint32_t DBUserAccountCatalog::GetLoginOptions() const {
    return static_cast<uint32_t>(GetMemberText(KDefaults).StringToNum());
}

Error DBUserAccountCatalog::SetLoginOptions(uint32_t options) {
    return EditDefaults(*this, [&] { return SetMemberData(KDefaults, unistring::NumToString(options)); });
}

bool DBUserAccountCatalog::GetRequiresLoginForFileList() const {
    return GetMemberDataSwapped<bool>(kLoginForFileListKey);
}

Error DBUserAccountCatalog::SetRequiresLoginForFileList(bool required) {
    return EditDefaults(*this, [&] { return SetMemberDataSwapped(kLoginForFileListKey, required); });
}

Error DBUserAccountCatalog::UpdateCRCMethod() {
    for (const HBAbstractKey& key : GetMemberKeys()) {
        DBUserAccount account(*this, key);
        if (Error error = account.Open()) return error;
        if (Error error = account.Commit()) {
            account.Abort();
            return error;
        }
    }
    return {};
}

Error DBUserAccountCatalog::CreateGuest() {
    if (MemberExists(DBUserAccount::kGuestKey)) return {};
    return MemberData::CreateUnchecked<DBUserAccount>(*this, DBUserAccount::kGuestKey, [](DBUserAccount& guest) {
        guest.SetPassword({});
        guest.SetEnabled(false);
        guest.SetPrivilegesKey(DBPrivileges::kReadOnlyAccess);
        return guest.SetName(DBUserAccount::sGuestAccountName);
    });
}

std::unique_ptr<DBCatalogMember> DBUserAccountCatalog::MakeMember(const HBAbstractKey& key) {
    return std::make_unique<DBUserAccount>(*this, key);
}

Error DBUserAccountCatalog::CheckChangeAccess(const HBAbstractKey& memberKey) const {
    const DBFileUser& file = GetFileUser();
    if (file.HasGlobalAccess()) return {};
    // The catalog's own data hold the default login and the sign-in options, which EditDefaults keeps to full access;
    // adding and deleting accounts changes its list of them, which is the work of whoever manages accounts.
    if (memberKey == KNull) return MemberData::Require(file.HasAccess(Privilege::kManageAccounts));
    if (file.HasAccess(Privilege::kManageAccounts))
        return MemberData::Require(!DBUserAccount(file, memberKey).HasFullAccess());
    return MemberData::Require(memberKey == file.GetUserAccountKey() && memberKey != DBUserAccount::kGuestKey &&
                               file.HasAccess(Privilege::kChangePassword));
}

}  // namespace Zelto
