#pragma once

#include "basekit/text/unistring.h"
#include "basekit/text/unistringSecure.h"

namespace Zelto {

/// What somebody offers in order to sign in. The secrets wipe themselves.
class DBAuthenticationInfo {
public:
    enum class Type {
        kDefault = 0,  ///< Nothing is offered: a file signs in with its default login, if it has one.
        kGuest = 1,
        kPassword = 2,
        kOAuth = 3,
    };

    /// The answer of an identity provider.
    struct OAuthCredentials {
        unistringSecure requestId;
        unistringSecure identifier;
        unistringSecure token;
        unistringSecure provider;
        unistringSecure accountName;

        void ClearCredentials() { *this = {}; }
    };

    /// Offers nothing.
    static const DBAuthenticationInfo sEmptyInfo;

    DBAuthenticationInfo() = default;
    DBAuthenticationInfo(const unistring& userName, const unistring& password)
        : mType(Type::kPassword), mUserName(userName), mPassword(password) {}

    // Each replaces the credentials and keeps the extended privilege.
    void SetToPredefined(Type type = Type::kDefault);
    void SetToUserNamePassword(const unistring& userName, const unistring& password);
    void SetOAuthInfo(const OAuthCredentials& credentials);

    Type GetType() const { return mType; }
    bool IsEmpty() const { return mType == Type::kDefault; }
    bool GetIsOAuth() const { return mType == Type::kOAuth; }
    /// For the guest, the name of the guest account.
    const unistring& GetUserName() const { return mUserName; }
    const unistring& GetPassword() const { return mPassword; }
    const OAuthCredentials& GetOAuthInfo() const { return mOAuth; }

    /// What an expired password is to be replaced with. Without one, signing in gives kPasswordExpired.
    const unistring& GetNewPassword() const { return mNewPassword; }
    void SetNewPassword(const unistring& password) { mNewPassword = unistringSecure(password); }

    /// The name of the extended privilege that the account must hold to sign in this way; empty for none.
    const unistring& GetPrivilegeExtension() const { return mPrivilegeExtension; }
    void SetPrivilegeExtension(const unistring& name) { mPrivilegeExtension = name; }

private:
    Type mType = Type::kDefault;
    unistring mUserName;
    unistringSecure mPassword;
    unistringSecure mNewPassword;
    OAuthCredentials mOAuth;
    unistring mPrivilegeExtension;
};

inline const DBAuthenticationInfo DBAuthenticationInfo::sEmptyInfo{};

}  // namespace Zelto
