#pragma once

#include "datacore/schema/DBNamedCatalog.h"
#include "datacore/security/DBAuthenticationInfo.h"

namespace Zelto {

/// The accounts of a file, and how it signs in by default. Names are found and kept apart as sign-in compares them:
/// without regard to case or to how their letters are composed.
///
/// Full access changes any account. The privilege to manage accounts changes those without full access, and grants it
/// to none. The privilege to change one's password opens the own account for that alone.
class DBUserAccountCatalog : public DBNamedCatalog {
public:
    enum LoginOption : uint32_t {
        kNoKeychain = 0x1,
        kRequireMobilePassword = 0x2,
        kShowSignInFields = 0x4,
    };

    explicit DBUserAccountCatalog(DBFileUser& file) : DBNamedCatalog(file, KAccountDefs, kLongNames | kNamesAsSignIn) {}

    /// Whether the credentials sign in, and to which account; no credentials stand for the default login. Fails with
    /// kAccountRequired when there is none, kInvalidAccountOrPassword, kAccountInactive, kNoPrivilege when the account
    /// lacks its privilege set or the extended privilege asked for, and last, with `account` set, kPasswordExpired.
    /// An account that is no longer intact is refused as damage, kFileDamaged.
    /// Accounts that a server or an identity provider vouches for are always refused.
    Error LoginValid(const DBAuthenticationInfo& credentials, HBAbstractKey& account) const;

    /// kFullAccessAccountProtected when `account` is the only enabled one with full access.
    Error ValidateExclude(const HBAbstractKey& account) const;

    // These setters take full access, and need no Open.

    /// What is tried when nobody offers credentials: a name and a password, the guest, or nothing. Without full access
    /// the password reads as empty.
    DBAuthenticationInfo GetDefaultLogin() const;
    /// The account that the default login signs in, whoever asks; KUnknown when it signs in none. Checking a password
    /// that is not the empty one costs a slow hash.
    HBAbstractKey GetDefaultLoginAccount() const;
    /// Whether the name of the default login cannot be a stored text, which is damage.
    bool HasDamagedDefaultLogin() const;
    Error SetDefaultLogin(const DBAuthenticationInfo& login);
    /// `LoginOption` bits. The member data KDefaults holds them as decimal text.
    uint32_t GetLoginOptions() const;
    Error SetLoginOptions(uint32_t options);
    bool GetRequiresLoginForFileList() const;
    Error SetRequiresLoginForFileList(bool required);

    /// Records the integrity value of every account anew, for one who has changed them all.
    Error UpdateCRCMethod();

    /// Makes the guest, disabled, when it is missing.
    Error CreateGuest();
    /// The enabled and intact accounts of the file's own that have full access.
    std::vector<HBAbstractKey> GetAdministrators() const;

    std::unique_ptr<DBCatalogMember> MakeMember(const HBAbstractKey& key) override;
    Error CheckChangeAccess(const HBAbstractKey& memberKey) const override;

private:
    friend class DBFileUser;

    /// `offered`, or for none the default login with its password.
    DBAuthenticationInfo ResolveCredentials(const DBAuthenticationInfo& offered) const;
};

}  // namespace Zelto
