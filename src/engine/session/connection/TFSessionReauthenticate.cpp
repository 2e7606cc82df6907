// Has the user sign in again after an absence, to the files whose privileges ask for it.

#include "basekit/crypto/PasswordKeychain.h"
#include "basekit/process/Debug.h"
#include "datacore/file/DBFile.h"
#include "datacore/hosting/RCNetworkStack.h"
#include "datacore/security/DBPrivilegeExtensionsCatalog.h"
#include "datacore/security/DBUserAccount.h"
#include "datacore/security/LastAuthentication.h"
#include "engine/session/TFFileUser.h"
#include "engine/session/TFSession.h"

#include <algorithm>
#include <set>

namespace Zelto {
namespace {

using Status = DBFileUser::AuthenticationStatus;
using Minutes = std::chrono::duration<double, std::ratio<60>>;

/// A sign-in since the absence counts for this long.
constexpr Minutes kReauthExpiredMinutes{5};
// If the last prompt fails too, Prompt returns that round's error and the file gets closed.
constexpr int kMaxPrompts = 5;

template <class... Pieces>
void Log(const Pieces&... pieces) {
    ((Debug::Print(Debug::kAuthentication) << "TFSession::CheckFilesAndAuthentication: ") << ... << pieces);
}

// Indexes by the number of the status, so the names must stay in the order of the enumerators. A
// number past the end gives "?".
const char* GetStatusName(Status status) {
    constexpr const char* kNames[] = {"None", "in middle of auth", "needs reauth", "in middle of reauth"};
    return static_cast<size_t>(status) < std::size(kNames) ? kNames[static_cast<size_t>(status)] : "?";
}

// A file without a limit is never due. With 10 minutes allowed and 30 away, a sign-in 3 minutes
// ago spares the user, since 3 is not above min(30, 5); one 6 minutes ago does not. With 1 allowed
// and 2 away the bound is 2, so a sign-in from before the absence doesn't count.
bool IsDue(const TFFileUser& file) {
    const std::optional<double> allowed =
        file.GetPrivilegeExtensionsCatalog().GetReauthenticateMinutes(file.GetPrivilegesKey());
    const Minutes away = std::chrono::seconds(file.GetDisconnectDuration());
    const Minutes sinceSignIn = LastAuthentication::Clock::now() - file.GetPart<LastAuthentication>().time.load();
    Log("minutes allowed ", allowed.value_or(0), ", away ", away.count(), ", since signing in ", sinceSignIn.count());
    return allowed && away.count() >= *allowed && sinceSignIn > std::min(away, kReauthExpiredMinutes);
}

/// Whether opening the file would sign in to the same account without asking anybody.
bool AllowAutoLoginAfterRestore(const TFFileUser& file) {
    HBAbstractKey account;
    // LoginValid returns an error, so the negation means success. Succeeding isn't enough: an
    // empty login may lead to another account than the one in use.
    return !file.GetUserAccountCatalog().LoginValid({}, account) && account == file.GetUserAccountKey();
}

DBSession::LoginFlags GetLoginFlags(const TFFileUser& file, bool interrupted) {
    const uint32_t options = file.GetUserAccountCatalog().GetLoginOptions();
    const std::pair<DBSession::LoginFlag, bool> conditions[] = {
        {DBSession::kLoginReauthenticating, true},
        {DBSession::kLoginNoGuest, !DBUserAccount(file, DBUserAccount::kGuestKey).IsEnabled()},
        {DBSession::kLoginMayStorePassword,
         !(options & DBUserAccountCatalog::kNoKeychain) && !file.GetAuthenticationInfo().GetIsOAuth()},
        {DBSession::kLoginRequirePasscode, (options & DBUserAccountCatalog::kRequireMobilePassword) != 0},
        {DBSession::kLoginNoStoredPasswords, file.GetFile()->HasFlag(DBFile::kNoStoredPasswords)},
        {DBSession::kLoginCloudHost, file.IsHostedOnCloud2()},
        {DBSession::kLoginInterrupted, interrupted},
    };
    DBSession::LoginFlags flags = 0;
    for (const auto& [flag, holds] : conditions) {
        if (holds) flags |= flag;
    }
    return flags;
}

/// A name and a password; for an account that an identity provider vouches for, only its name.
using Identity = std::pair<unistring, unistring>;

// Verify compares against this pair and AbsenceCheck remembers it. Two files with the same user
// name but different passwords are therefore proved separately.
Identity GetIdentity(const TFFileUser& file) {
    const DBAuthenticationInfo& credentials = file.GetAuthenticationInfo();
    if (credentials.GetIsOAuth()) return {DBUserAccount(file, file.GetUserAccountKey()).GetUserAccountName(), {}};
    return {credentials.GetUserName(), file.GetUpdatedPassword()};
}

/// The credentials must be valid, and be those of the user who left.
DBError Verify(const TFFileUser& file, const DBAuthenticationInfo& offered) {
    HBAbstractKey account;
    if (const Error error = file.GetUserAccountCatalog().LoginValid(offered, account)) {
        // A lost connection keeps an error of its own because it ends the prompting, while a
        // rejected login leads to another prompt.
        return error == Error::kConnectionLost ? Error::kHostDisconnected : Error::kInvalidAccountOrPassword;
    }
    const auto [name, password] = GetIdentity(file);
    // With an identity provider, the account found by the login is compared by name. Otherwise
    // both the name and the password offered must match those of the file, the name in any case.
    const bool same = file.GetAuthenticationInfo().GetIsOAuth()
                          ? DBUserAccount(file, account).GetUserAccountName().CaseInsensitiveEqual(name)
                          : offered.GetUserName().CaseInsensitiveEqual(name) && offered.GetPassword() == password;
    return same ? Error::kNone : Error::kInvalidAccountOrPassword;
}

// A stored entry has to pass the same test as a typed one, so an outdated password just leads to
// the prompt.
bool KeychainVouchesFor(const TFFileUser& file) {
    unistring name;
    unistring password;
    return !PasswordKeychain::LookupPassword(file.GetPath(), name, password) && !Verify(file, {name, password});
}

// Relies on the order of the error numbers: everything up to kUserCanceled ends the loop. Errors
// not covered here bring up the prompt again.
bool EndsPrompting(const DBError& result) {
    return result.GetNumber() <= Error::kUserCanceled || result == Error::kHostDisconnected ||
           result == Error::kPromptCanceled;
}

/// One check of a session's files. What the user has proved for one file holds for the others.
class AbsenceCheck {
public:
    explicit AbsenceCheck(TFSession& session) : mSession(session) {}

    /// kPromptCanceled ends the check; with any other error the file must close.
    DBError Check(TFFileUser& file);

private:
    DBError Reauthenticate(TFFileUser& file, bool interrupted);
    DBError Prompt(TFFileUser& file, DBSession::LoginFlags flags);

    TFSession& mSession;
    // Lives as long as one check, so nothing proved here carries over to the next absence.
    std::set<Identity> mProved;
};

DBError AbsenceCheck::Check(TFFileUser& file) {
    const Status status = file.GetAuthenticationStatus();
    if (file.GetPrivilegesKey() == KUnknown || status == Status::kNone || status == Status::kSigningIn) return {};
    if (status == Status::kInProgress) Log("Re-processing this file");
    // Set before anybody is asked. If the prompt is canceled, the status stays like this, and the
    // next check takes the file up again with kLoginInterrupted.
    file.SetAuthenticationStatus(Status::kInProgress);

    DBError result;
    if (IsDue(file) && !AllowAutoLoginAfterRestore(file) && !mSession.SkipJustAuthenticated(&file)) {
        result = Reauthenticate(file, status == Status::kInProgress);
    }
    if (result == Error::kPromptCanceled) return result;
    file.SetAuthenticationStatus(Status::kNone);
    // An error is returned as it is. Without one, the file is done, but the check still ends if
    // the session can't ask for the files after it.
    return result || mSession.CanReauthenticateNow() ? result : Error::kPromptCanceled;
}

DBError AbsenceCheck::Reauthenticate(TFFileUser& file, bool interrupted) {
    // Returns before LastAuthentication is touched: only the file for which the proof was given
    // gets a new time.
    if (mProved.contains(GetIdentity(file))) return {};
    const DBSession::LoginFlags flags = GetLoginFlags(file, interrupted);
    const bool vouchedFor = (flags & DBSession::kLoginMayStorePassword) && KeychainVouchesFor(file);
    mSession.SetReauthenticatingFile(&file);
    const DBError result = vouchedFor ? DBError() : Prompt(file, flags);
    // Reset before the error is looked at, so that the session doesn't go on pointing to the file
    // after a failure.
    mSession.SetReauthenticatingFile(nullptr);
    if (result) return result;
    mProved.insert(GetIdentity(file));
    file.GetPart<LastAuthentication>().SetToNow();
    return {};
}

DBError AbsenceCheck::Prompt(TFFileUser& file, DBSession::LoginFlags flags) {
    DBError result;
    unistring name = GetIdentity(file).first;
    for (int prompt = 0; prompt < kMaxPrompts; ++prompt) {
        DBAuthenticationInfo offered(name, {});
        // Takes the previous round's error, which is empty the first time, and fills in `offered`,
        // which starts with a name but no password.
        result = mSession.Reauthenticate(result, flags, file.GetSharedPtr(), offered);
        // Tested before Verify, so that a connection lost while the prompt was up isn't taken for
        // a wrong password. A file without a connection object skips this.
        if (const auto connection = file.GetConnection(); !result && connection && !connection->IsConnected()) {
            Log("the file was disconnected during the prompt");
            return Error::kHostDisconnected;
        }
        if (!result) result = Verify(file, offered);
        if (EndsPrompting(result)) break;
        // The next prompt starts with the name typed last, not with that of the file.
        name = offered.GetUserName();
        flags |= DBSession::kLoginRepeated;
    }
    return result;
}

}  // namespace

DBError TFSession::CheckFilesAndAuthentication() {
    Debug::Print(Debug::kAuthentication) << "TFSession::CheckFilesAndAuthentication";
    DBError result;
    if (HasRemoteFiles() && !RCNetworkStack::PlatformNetworkAvailableQuickCheck()) result = Error::kConnectionLost;
    std::vector<FileUserPtr> files = GetOpenFileUsers();
    std::ranges::sort(files, {}, &DBFileUser::GetID);
    Log(files.size(), " files");

    AbsenceCheck check(*this);
    for (const FileUserPtr& user : files) {
        auto& file = static_cast<TFFileUser&>(*user);
        // A file that isn't connected keeps its status, and is checked when a reconnect attempt
        // has brought it back.
        if (!file.GetFile() || file.GetReconnectState() != TFFileUser::ReconnectState::kConnected) continue;
        Log(file.GetDisplayName(), ": ", GetStatusName(file.GetAuthenticationStatus()));
        // Asked anew for each file, since prompting for one may change the answer for the next.
        if (!result) result = CanReauthenticateNow() ? check.Check(file) : Error::kPromptCanceled;
        if (result == Error::kPromptCanceled) break;
        if (!result) continue;
        Log("failed with ", result, "; the file and all that are tied to it will be closed");
        InitiateCloseOfFileUserAndRelated(user);
        // One file's failure must not close the next one. As a result the caller hears of a
        // cancel, but not of files closed after a failed check.
        result.Clear();
    }
    // A file that still waits for its check keeps the length of the absence, or canceling would be a way around it.
    for (const FileUserPtr& file : files) {
        const Status status = file->GetAuthenticationStatus();
        if (status != Status::kNeeded && status != Status::kInProgress) {
            static_cast<TFFileUser&>(*file).ClearDisconnectDuration();
        }
    }
    Log("ended with ", result);
    return result;
}

}  // namespace Zelto
