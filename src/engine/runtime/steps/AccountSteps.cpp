/*
 * Carries out the account steps: each solves its texts from the step's calculations, checks rights
 * and account, and then makes its change. Edits happen on an account that has been created or
 * opened, and take effect with Commit, so an early return in between leaves nothing half done. The
 * steps use mStep and the file of the running frame, and need both to be there. Changing one's own
 * password and signing in again go through the current file user or the file that the step names,
 * instead of an account looked up by name.
 */
#include "engine/runtime/ScriptRuntimeBase.h"

#include "basekit/core/ErrorString.h"
#include "datacore/security/DBPrivileges.h"
#include "datacore/security/DBUserAccount.h"
#include "engine/script/StepChoices.h"
#include "engine/script/StepSlots.h"
#include "engine/session/TFFileUser.h"
#include "engine/session/TFSession.h"
#include "strings/session.h"

namespace Zelto {

// The steps that manage the accounts of the script's file, and sign in to it again. An account that is left open is
// dropped with its changes.

namespace {

namespace AccountSlot = StepSlot::Account;
namespace PasswordSlot = StepSlot::ChangePassword;

constexpr size_t kMaxCredentialLength = 100;
constexpr int kMaxPasswordAttempts = 5;

// `text` is set even when an error is returned, which lets DoChangePassword go on to its dialog
// when data is missing. `maxLength` cuts silently; without it the text stays whole.
DBError SolveString(ScriptRuntimeBase& runtime, int16_t slot, unistring& text, size_t maxLength = unistring::npos) {
    DBData value;
    const DBError error = runtime.SolveCalculation(value, slot);
    text = value.GetAsView().substr(0, maxLength);
    return error;
}

// An error of the calculation goes before the test for an empty name, which gives kCommandInvalid.
DBError SolveAccountName(ScriptRuntimeBase& runtime, unistring& name, size_t maxLength = unistring::npos) {
    if (DBError error = SolveString(runtime, AccountSlot::kName, name, maxLength)) return error;
    return name.empty() ? Error::kCommandInvalid : Error::kNone;
}

// An unknown name gets the same error as a wrong password. Accounts with full access are refused,
// so that a script can neither delete nor switch them off.
DBError CheckUnprotected(const DBUserAccount& account) {
    if (!account.Exists()) return Error::kInvalidAccountOrPassword;
    return account.GetPrivilegesKey() == DBPrivileges::kFullAccess ? Error::kFullAccessAccountProtected : Error::kNone;
}

// The message gives the allowed and the actual length, not the password.
DBError RefuseLongPassword(const unistring& password) {
    return ErrorString(Error::kValueTooLong,
                       FormatLocalized(StringId::kPasswordTooLong, {unistring::NumToString(kMaxCredentialLength),
                                                                    unistring::NumToString(password.size())}));
}

Error SetPassword(DBUserAccount& account, const unistring& password, bool mustChange) {
    if (Error error = account.SetPassword(password)) return error;
    return account.SetForceExpire(mustChange);
}

}  // namespace

// With `anyType` false only a local account passes, as the callers that set a password need. After
// success the account is open, and the caller has to commit it to keep its changes.
DBError ScriptRuntimeBase::OpenUserAccount(DBUserAccount& account, bool anyType) {
    if (!account.Exists() || (!anyType && account.GetUserType() != DBUserAccount::UserType::kLocal)) {
        return Error::kInvalidAccountOrPassword;
    }
    return account.IsGuest() ? Error::kNoPrivilege : account.Open();
}

bool ScriptRuntimeBase::IsLocalAccount() const {
    const TFFileUser* file = GetFileUser();
    return file && DBUserAccount(*file, file->GetUserAccountKey()).GetUserType() == DBUserAccount::UserType::kLocal;
}

// True without a file as well; DoRelogin then depends on FindFileOfStep to find one.
bool ScriptRuntimeBase::CanRelogin() const { return !GetFileUser() || !GetFileUser()->IsHostedOnCloud2(); }

DBError ScriptRuntimeBase::DoAddAccount() {
    const TFFileUser& file = *GetFileUser();
    if (!file.HasGlobalAccess()) return Error::kNoPrivilege;
    unistring name, password;
    if (DBError error = SolveAccountName(*this, name)) return error;
    // Solved for every type of account, though only a local one uses it, so a failing password
    // calculation stops the step for the others too.
    if (DBError error = SolveString(*this, AccountSlot::kPassword, password)) return error;
    const HBAbstractKey privileges = mStep->GetReferenceKey();
    // The new account needs a real privilege set, and a script cannot hand out full access.
    if (privileges.empty() || privileges == KUnknown || privileges == DBPrivileges::kFullAccess) {
        return Error::kCommandInvalid;
    }

    const auto type = static_cast<DBUserAccount::UserType>(mStep->GetListValueOr(GetStepList(), AccountSlot::kType, 0));
    DBUserAccount account(file.GetUserAccountCatalog());
    if (Error error = account.Create()) return error;
    if (Error error = account.SetUserType(type)) return error;
    if (Error error = account.SetName(name)) return error;
    // First, as it has the rule for passwords.
    if (Error error = account.SetPrivilegesKey(privileges)) return error;
    if (type == DBUserAccount::UserType::kLocal) {
        // For this step and for a reset, a nonzero external ID means that the user must change the
        // password. In DoEnableAccount the same field holds the choice between activating and
        // deactivating.
        if (Error error = SetPassword(account, password, mStep->GetExternalID() != 0)) return error;
    }
    return account.Commit();
}

DBError ScriptRuntimeBase::DoDeleteAccount() {
    TFFileUser& file = *GetFileUser();
    if (!file.HasGlobalAccess()) return Error::kNoPrivilege;
    unistring name;
    if (DBError error = SolveAccountName(*this, name)) return error;
    DBUserAccount account = DBUserAccount::Named(file, name);
    if (DBError error = CheckUnprotected(account)) return error;
    const Error error = account.Delete();
    file.SetStateFlags(TFFileUser::kAccountDeleted);
    return error;
}

DBError ScriptRuntimeBase::DoResetAccount() {
    const TFFileUser& file = *GetFileUser();
    if (!file.HasGlobalAccess()) return Error::kNoPrivilege;
    unistring name, password;
    if (DBError error = SolveAccountName(*this, name)) return error;
    if (DBError error = SolveString(*this, AccountSlot::kPassword, password)) return error;

    DBUserAccount account = DBUserAccount::Named(file, name);
    DBError error = OpenUserAccount(account, false);
    // The calls are chained instead of returning early, so that a lock conflict from opening,
    // setting or committing reaches the last line and is reported as kSecurityLocked.
    if (!error) error = SetPassword(account, password, mStep->GetExternalID() != 0);
    if (!error) error = account.Commit();
    return error == Error::kLockConflict ? Error::kSecurityLocked : error;
}

DBError ScriptRuntimeBase::DoEnableAccount() {
    const TFFileUser& file = *GetFileUser();
    unistring name;
    if (DBError error = SolveAccountName(*this, name)) return error;
    DBUserAccount account = DBUserAccount::Named(file, name);
    if (DBError error = CheckUnprotected(account)) return error;
    if (!file.HasGlobalAccess()) return Error::kNoPrivilege;

    const bool enable = mStep->GetExternalID() == StepChoice::Account::kActivate;
    // An account already in the wanted state counts as success, without being opened or locked.
    if (account.IsEnabled() == enable) return {};
    // Any type will do here, as switching an account on or off does not touch its password.
    if (DBError error = OpenUserAccount(account, true)) return error;
    if (Error error = account.SetEnabled(enable)) return error;
    return account.Commit();
}

DBError ScriptRuntimeBase::ChangeOwnPassword(const unistring& oldPassword, const unistring& newPassword) {
    TFFileUser& file = *GetFileUser();
    DBUserAccount account(file, file.GetUserAccountKey());
    if (DBError error = OpenUserAccount(account, false)) return error;
    // An expired password still proves who the user is, and changing it is the way out of that
    // state, so this one error is let through.
    if (Error error = account.TestTFPassword(oldPassword); error && error != Error::kPasswordExpired) return error;
    if (Error error = account.SetPassword(newPassword)) return error;
    if (Error error = account.Commit()) return error;
    // Only after the commit, so that the file user does not hold a password that the account never
    // got.
    file.SetUpdatedPassword(newPassword);
    return {};
}

DBError ScriptRuntimeBase::DoChangePassword() {
    const TFFileUser& file = *GetFileUser();
    if (file.GetUserAccountKey() == DBUserAccount::kGuestKey || !IsLocalAccount()) return Error::kCommandUnavailable;
    if (!file.HasAccess(Privilege::kChangePassword)) return Error::kNoPrivilege;

    const bool ask = !mStep->Has(StepFlag::kNoInteract);
    // Up to five rounds. With a dialog, a failure in rounds 1 to 4 is reported and asked about
    // again; the fifth returns kUserCanceled. Without a dialog, the first round is the last. The
    // calculations are solved afresh in each round.
    for (int attempt = 1;; ++attempt) {
        unistring oldPassword, newPassword;
        // The old password is tested whole: cut to the bound, a longer text that begins with the password would pass.
        DBError error = SolveString(*this, PasswordSlot::kOld, oldPassword);
        // Both calculations run even if the first fails, and the earlier error wins. Missing data
        // is no obstacle when the dialog can ask for it.
        error.KeepFirst(SolveString(*this, PasswordSlot::kNew, newPassword));
        if (ask && (!error || error == Error::kDataMissing)) error = AskForPasswords(oldPassword, newPassword);
        // Cut to the bound, the password would not be the one that its owner gives when signing in.
        if (!error && newPassword.size() > kMaxCredentialLength) error = RefuseLongPassword(newPassword);
        if (!error) error = ChangeOwnPassword(oldPassword, newPassword);
        mSession.HandleError(error);
        if (error && attempt == kMaxPasswordAttempts) return Error::kUserCanceled;
        // Another round needs a user to ask and a step still being executed. Under error capture
        // the error goes straight back, for the script to deal with.
        if (!ask || !error || error == Error::kUserCanceled || mErrorCapture || !IsExecutingStep()) return error;
    }
}

DBError ScriptRuntimeBase::DoRelogin() {
    if (!CanRelogin()) return Error::kCommandUnavailable;
    unistring name, password;
    // The name, unlike the password, is cut: of 120 characters the first 100 are used.
    if (DBError error = SolveAccountName(*this, name, kMaxCredentialLength)) return error;
    // Tested whole, as when the file opens: cut, a longer text that begins with the password would sign in.
    if (DBError error = SolveString(*this, AccountSlot::kPassword, password)) return error;

    const std::shared_ptr<TFFileUser> target = FindFileOfStep();
    if (!target) return Error::kFileMissing;
    // Open changes are committed while the former account is still signed in. If that fails, the
    // step ends with that account and the loaded scripts as they were.
    if (DBError error = target->CommitAllWindows(true)) return error;
    // They remember what the former account was allowed.
    mLoadedScripts.clear();
    return target->Relogin(DBAuthenticationInfo(name, password), !mStep->Has(StepFlag::kNoInteract));
}

}  // namespace Zelto
