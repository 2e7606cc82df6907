/*
 * Stores an account's password, judges its expiry, and seals the sign-in settings with an
 * integrity value. SetPassword and SetDBPassword both end in WritePassword, whose bytes
 * ReadPassword takes apart again for verifying. A commit first weighs the edited account against
 * the stored one, then recomputes the integrity value as the last write before the base class
 * commits. Sign-in checks and recovery compare that stored value with a fresh computation.
 */
#include "datacore/security/DBUserAccount.h"

#include "basekit/crypto/HashDigest.h"
#include "basekit/text/Unicode.h"
#include "basekit/time/DateTime.h"
#include "datacore/file/DBFile.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/file/RecoverInfo.h"
#include "datacore/resource/DBLogger.h"
#include "datacore/schema/MemberData.h"
#include "datacore/security/DBPrivileges.h"
#include "strings/storage.h"

namespace Zelto {
namespace {

/// The salt, then the hash.
constexpr HBAbstractKey kPasswordKey{4};
/// The number of the day on which the password was set.
constexpr HBAbstractKey kPasswordDayKey{5};

/// The integrity value of the sign-in settings.
constexpr HBAbstractKey kIntegrityKey{6};

/// Stands between the pieces of a packed name.
constexpr char16_t kTFIDSeparator = u'\u241F';

int64_t Today() { return DateTime::Now().GetDaysSinceEpoch(); }

Error WritePassword(DBUserAccount& account, const DBPassword& password) {
    DBPassword::Salt salt;
    DBPassword::PasswordHash hash;
    password.Get(salt, hash);
    SwapOStream out;
    // Neither part carries a length, so ReadPassword must read the same sizes in the same order.
    out.WriteBytes(salt.data(), salt.size()).WriteBytes(hash.data(), hash.size());
    // Written here rather than in SetPassword, so that SetDBPassword restarts the password's life
    // too.
    account.SetMemberDataSwapped(kPasswordDayKey, Today());
    return account.SetMemberData(kPasswordKey, BlobProxy(out.GetBytes()));
}

}  // namespace

DBUserAccount::DBUserAccount(const DBFileUser& file, const HBAbstractKey& key)
    : DBUserAccount(file.GetUserAccountCatalog(), key) {}

DBUserAccount DBUserAccount::Named(const DBFileUser& file, const unistring& name) {
    return {file, file.GetUserAccountCatalog().GetKeyByName(name)};
}

unistring DBUserAccount::ParseTFIDName(TFIDPart part) const {
    const std::vector<unistring> pieces = GetName().Split(kTFIDSeparator);
    const auto index = static_cast<size_t>(part);
    // A name of only two pieces gives the IDs at 0 and 1, and empty texts for the two names at 2
    // and 3.
    return index < pieces.size() ? pieces[index] : unistring();
}

Error DBUserAccount::SetTFIDName(const unistring& teamID, const unistring& teamName, const unistring& entityID,
                                 const unistring& entityName) {
    // The order is that of TFIDPart, not of the parameters: entityID comes third in the call but
    // second in the name.
    std::array pieces = {teamID, entityID, teamName, entityName};
    // A separator left inside a piece would move the later pieces up by one index when the name is
    // parsed.
    for (unistring& piece : pieces) piece.DeleteChar(kTFIDSeparator);
    return SetName(unistring::Join(pieces, {&kTFIDSeparator, 1}));
}

HBAbstractKey DBUserAccount::GetPrivilegesKey() const { return MemberData::ReadKey(*this, KPrivilegeDefs); }

Error DBUserAccount::SetPrivilegesKey(const HBAbstractKey& privilegeSet) {
    return SetMemberData(KPrivilegeDefs, privilegeSet);
}

bool DBUserAccount::HasFullAccess() const { return GetPrivilegesKey() == DBPrivileges::kFullAccess; }

Error DBUserAccount::SetPassword(const unistring& password) {
    if (!IsOpen()) return Error::kNoPrivilege;
    const size_t minimum = DBPrivileges(GetFileUser(), GetPrivilegesKey()).GetMinPasswordLength();
    // Counts what a reader sees as one character, so a letter with a combining accent counts once.
    // Nothing has been written yet, so a refusal leaves the old password and the forced expiry as
    // they were.
    if (Unicode::CountGraphemes(password) < minimum) return Error::kPasswordTooShort;
    SetForceExpire(false);
    return WritePassword(*this, DBPassword(password));
}

Error DBUserAccount::TestTFPassword(const unistring& password) const {
    // Expiry is looked at only after a match, so a wrong password does not reveal that the right
    // one is due.
    if (!ReadPassword().Verify(password)) return Error::kPasswordInvalid;
    return IsPasswordExpired() ? Error::kPasswordExpired : Error::kNone;
}

DBPassword DBUserAccount::GetDBPassword() const {
    return GetFileUser().HasGlobalAccess() ? ReadPassword() : DBPassword();
}

Error DBUserAccount::SetDBPassword(const DBPassword& password) {
    // Those who only change their own password must meet their set's rules, which a hash cannot be checked against.
    if (!GetFileUser().HasAccess(Privilege::kManageAccounts)) return Error::kNoPrivilege;
    // Unlike SetPassword, this leaves a forced expiry standing.
    return WritePassword(*this, password);
}

DBPassword DBUserAccount::ReadPassword() const {
    ByteBuffer bytes;
    GetMemberData(kPasswordKey, bytes);
    DBPassword::Salt salt;
    DBPassword::PasswordHash hash;
    DBPassword password;
    SwapIStream in(std::move(bytes));
    // Both reads must succeed, so data that is missing or too short yields an unset password, not
    // half of one.
    if (in.ReadBytes(salt.data(), salt.size()).ReadBytes(hash.data(), hash.size())) password.Set(salt, hash);
    return password;
}

std::string DBUserAccount::ComputeIntegrityValue() const {
    SwapOStream out;
    ByteBuffer password;
    GetMemberData(kPasswordKey, password);
    // The description is not covered. Changing the order or the set of these values makes the
    // integrity values already stored stop matching.
    out << GetName() << GetUserType() << GetPrivilegesKey().GetSerialKeyValue() << IsEnabled() << IsForceExpire()
        << GetMemberDataSwapped<int64_t>(kPasswordDayKey);
    out.WriteBlock({password.data(), password.size()});
    constexpr size_t kLength = 4;
    return HashDigest::Compute(HashDigest::Algorithm::kSHA256, BlobProxy(out.GetBytes()).AsStringView())
        .substr(0, kLength);
}

Error DBUserAccount::UpdateCRC() { return SetMemberData(kIntegrityKey, BlobProxy(ComputeIntegrityValue())); }

// Reads the hash directly, because GetDBPassword hands out an unset one to users without global
// access.
bool DBUserAccount::HasEmptyPassword() const { return ReadPassword().Verify({}); }

const std::array<HBAbstractKey, 3>& DBUserAccount::GetPasswordDataKeys() {
    static const std::array kKeys = {kPasswordKey, kPasswordDayKey, kIntegrityKey};
    return kKeys;
}

bool DBUserAccount::IsIntact() const {
    const DBFile* file = GetFileUser().GetFile();
    return IsIntactIn(file ? file->GetFormatVersion() : FileFormat::kVersion);
}

bool DBUserAccount::IsIntactIn(uint32_t format) const {
    ByteBuffer stored;
    // Only a missing value is excused, and only in older formats; one that is present must match
    // whatever the format.
    if (!GetMemberData(kIntegrityKey, stored)) return format < FileFormat::kSealedAccounts;
    return BlobProxy(stored.data(), stored.size()).AsStringView() == ComputeIntegrityValue();
}

bool DBUserAccount::IsPasswordExpired() const {
    if (IsGuest()) return false;
    const int64_t days = DBPrivileges(GetFileUser(), GetPrivilegesKey()).GetPasswordExpiration();
    // With a limit of 30 days, a password set on day 1000 is still good on day 1029 (1000 <= 999
    // is false) and expired on day 1030. A limit of 0 leaves only the forced expiry.
    return IsForceExpire() || (days > 0 && GetMemberDataSwapped<int64_t>(kPasswordDayKey) <= Today() - days);
}

Error DBUserAccount::Create(const HBAbstractKey& key) {
    if (Error error = DBCatalogMember::Create(key)) return error;
    return SetEnabled(true);
}

Error DBUserAccount::ValidateName(const unistring& name) const {
    // The comparison is exact, so even a change of case is refused for the guest.
    if (IsGuest() && name != sGuestAccountName) return Error::kInvalidName;
    // A packed name holds four texts.
    constexpr size_t kMaxPlainLength = 100;
    // A plain name of 100 units passes and one of 101 does not; a packed name of any length goes
    // on to the base class's check.
    if (name.size() > kMaxPlainLength && !name.contains(kTFIDSeparator)) return Error::kInvalidName;
    return DBCatalogMember::ValidateName(name);
}

Error DBUserAccount::CheckMayCommit(const DBUserAccount& stored) const {
    const DBFileUser& file = GetFileUser();
    if (file.HasGlobalAccess() || GetAccessMode() == AccessMode::kUnchecked) return {};
    // Both states are tested, so an account manager can neither raise an account to full access
    // nor edit one that has it.
    if (file.HasAccess(Privilege::kManageAccounts))
        return MemberData::Require(!HasFullAccess() && !stored.HasFullAccess());

    // What users may not change in their own account. The password, its day and the forced expiry
    // are left out, since a password change touches them.
    const auto settings = [](const DBUserAccount& account) {
        return std::tuple(account.GetName(), account.GetDescription(), account.GetUserType(),
                          account.GetPrivilegesKey(), account.IsEnabled());
    };
    // True when the expiry has gone but the password is the same, as after merely clearing the
    // forced expiry.
    const bool dodgesExpiry =
        stored.IsPasswordExpired() && !IsPasswordExpired() && ReadPassword() == stored.ReadPassword();
    return MemberData::Require(GetKey() == file.GetUserAccountKey() && settings(*this) == settings(stored) &&
                               !dodgesExpiry);
}

Error DBUserAccount::DoCommitProcessing(InteractiveErrorHandler* handler) {
    if (Error error = CheckMayCommit(DBUserAccount(GetCatalog(), GetKey()))) return error;
    // These are the conditions of GetAdministrators, so the account is about to drop off that list
    // or was never on it. ValidateExclude refuses if it is the only one there: a sole
    // administrator who disables the account gets kFullAccessAccountProtected.
    if (!HasFullAccess() || !IsEnabled() || GetUserType() != UserType::kLocal) {
        if (Error error = GetCatalog().ValidateExclude(GetKey())) return error;
    }
    // Has to follow every change to the settings, or the stored value would not fit what is
    // committed.
    if (Error error = UpdateCRC()) return error;
    return DBCatalogMember::DoCommitProcessing(handler);
}

bool DBUserAccount::DoRecover(Task& task, RecoverInfo& info) {
    // Judged before the repairs below change what the value covers, as the damaged file's format kept accounts; the
    // commit that follows gives every account that stays its value.
    const bool intact = IsIntactIn(info.formatVersion);
    bool changed = DBCatalogMember::DoRecover(task, info);
    if (!intact) {
        SetEnabled(false);
        info.logger.Log(StringId::kRecoveryAccountDisabled, Error::kPrivilegesDamaged, GetName());
        ++info.repairedCount;
        changed = true;
    }
    return changed;
}

Error DBUserAccount::DoDeleteProcessing(InteractiveErrorHandler* handler) {
    // The guest is refused whatever the user's rights.
    if (IsGuest() || !GetFileUser().HasAccess(Privilege::kManageAccounts)) return Error::kNoPrivilege;
    return DBCatalogMember::DoDeleteProcessing(handler);
}

}  // namespace Zelto
