#include "datacore/security/DBAuthenticationInfo.h"

#include "strings/common.h"

namespace Zelto {

void DBAuthenticationInfo::SetToPredefined(Type type) {
    mType = type;
    mUserName = type == Type::kGuest ? Localized(StringId::kGuestAccountName) : unistring();
    mPassword.Wipe();
    mNewPassword.Wipe();
    mOAuth.ClearCredentials();
}

void DBAuthenticationInfo::SetToUserNamePassword(const unistring& userName, const unistring& password) {
    mType = Type::kPassword;
    mUserName = userName;
    mPassword = unistringSecure(password);
    mNewPassword.Wipe();
    mOAuth.ClearCredentials();
}

void DBAuthenticationInfo::SetOAuthInfo(const OAuthCredentials& credentials) {
    mType = Type::kOAuth;
    mUserName = credentials.accountName;
    mPassword.Wipe();
    mNewPassword.Wipe();
    mOAuth = credentials;
}

}  // namespace Zelto
