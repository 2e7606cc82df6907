#pragma once

#include <array>
#include <string_view>

#include "datacore/catalog/DBCatalogMember.h"
#include "datacore/security/DBPassword.h"
#include "datacore/security/DBUserAccountCatalog.h"

namespace Zelto {

/// An account. A new one is enabled and has neither a password nor a privilege set, so nobody can sign in with it yet.
/// The setters need it open.
class DBUserAccount : public DBCatalogMember {
public:
    /// Who vouches for the account. The numbers are stored.
    enum class UserType : uint8_t {
        kLocal = 0,
        kExternalServer = 1,
        kAmazon = 18,
        kGoogle = 26,
        kAzure = 34,
        kAzureGroup = 35,
        kTFID = 42,
        kTFIDGroup = 43,
        kAppleConnect = 50,
        kAppleConnectGroup = 51,
        kCustomOauth = 66,
        kCustomOauthGroup = 67,
        kAppleID = 74,
    };
    /// The pieces of the name of a `kTFID` or `kTFIDGroup` account.
    enum class TFIDPart { kTeamID = 0, kEntityID = 1, kTeamName = 2, kEntityName = 3 };

    /// The guest always exists, and keeps its name.
    static constexpr HBAbstractKey kGuestKey = KIndex;
    static constexpr std::u16string_view sGuestAccountName = u"[Guest]";

    explicit DBUserAccount(DBUserAccountCatalog& catalog, const HBAbstractKey& key = KUnknown)
        : DBCatalogMember(catalog, key) {}
    DBUserAccount(const DBFileUser& file, const HBAbstractKey& key);
    /// The account with that name, ignoring case, or one that does not exist.
    static DBUserAccount Named(const DBFileUser& file, const unistring& name);

    DBUserAccountCatalog& GetCatalog() const {
        return static_cast<DBUserAccountCatalog&>(DBCatalogMember::GetCatalog());
    }

    bool IsGuest() const { return GetKey() == kGuestKey; }
    unistring GetUserAccountName() const { return GetName(); }
    unistring GetDescription() const { return GetMemberText(KDescription); }
    Error SetDescription(const unistring& description) { return SetMemberData(KDescription, description); }
    UserType GetUserType() const { return GetMemberDataSwapped<UserType>(KType); }
    Error SetUserType(UserType type) { return SetMemberDataSwapped(KType, type); }

    unistring ParseTFIDName(TFIDPart part) const;
    unistring GetTFIDTeamID() const { return ParseTFIDName(TFIDPart::kTeamID); }
    unistring GetTFIDEntityID() const { return ParseTFIDName(TFIDPart::kEntityID); }
    unistring GetTFIDTeamName() const { return ParseTFIDName(TFIDPart::kTeamName); }
    unistring GetTFIDEntityName() const { return ParseTFIDName(TFIDPart::kEntityName); }
    Error SetTFIDName(const unistring& teamID, const unistring& teamName, const unistring& entityID,
                      const unistring& entityName);

    /// `KUnknown` for none.
    HBAbstractKey GetPrivilegesKey() const;
    Error SetPrivilegesKey(const HBAbstractKey& privilegeSet);
    bool HasFullAccess() const;
    bool IsEnabled() const { return GetMemberDataSwapped<bool>(KState); }
    Error SetEnabled(bool enabled) { return SetMemberDataSwapped(KState, enabled); }
    /// Whether the password must be changed at the next sign-in.
    bool IsForceExpire() const { return GetMemberDataSwapped<bool>(KFlags); }
    Error SetForceExpire(bool expire) { return SetMemberDataSwapped(KFlags, expire); }

    /// Also starts the password's life anew and clears the forced expiry. kPasswordTooShort by the rule of the
    /// account's privilege set.
    Error SetPassword(const unistring& password);
    /// kPasswordInvalid for a wrong password, kPasswordExpired for the right one when it is due to be changed.
    Error TestTFPassword(const unistring& password) const;
    /// The stored form; unset for anybody without full access.
    DBPassword GetDBPassword() const;
    Error SetDBPassword(const DBPassword& password);

    /// Records the integrity value of what signs the account in: name, kind, password, privilege set and state. Every
    /// commit records it too. An account whose stored value no longer fits, or is missing from a file of a format that
    /// gives every account one, was changed or damaged outside the engine: it is refused at sign-in, and recovery
    /// disables it. In a file of the first format an account without a value is taken as it is, as that format kept
    /// accounts before they had one.
    Error UpdateCRC();
    bool IsIntact() const;
    /// The same, as a file of `format` (FileFormat::Version) keeps accounts.
    bool IsIntactIn(uint32_t format) const;
    /// Whether the empty password signs the account in. Quick, whoever is signed in.
    bool HasEmptyPassword() const;
    /// The data that hashing the same password again changes: the salt and hash, the day that it was set and the
    /// integrity value.
    static const std::array<HBAbstractKey, 3>& GetPasswordDataKeys();

    Error Create(const HBAbstractKey& key = KNull) override;
    Error ValidateName(const unistring& name) const override;

protected:
    /// Refuses what goes beyond the user's rights, and taking the last full access away from an account that stays.
    Error DoCommitProcessing(InteractiveErrorHandler* handler) override;
    /// Disables an account that is not intact, since the commit that follows gives it a value that fits.
    bool DoRecover(Task& task, RecoverInfo& info) override;
    Error DoDeleteProcessing(InteractiveErrorHandler* handler) override;

private:
    DBPassword ReadPassword() const;
    std::string ComputeIntegrityValue() const;
    bool IsPasswordExpired() const;
    Error CheckMayCommit(const DBUserAccount& stored) const;
};

}  // namespace Zelto
