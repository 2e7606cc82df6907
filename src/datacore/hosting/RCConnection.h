#pragma once

#include <cstdint>
#include <string>

#include "basekit/core/Error.h"
#include "basekit/text/unistring.h"
#include "datacore/oauth/OAuthProviderInfo.h"

namespace Zelto {

class DBData;
class DBFileUser;
class HBAbstractKey;
struct OAuthLoginRequest;
struct OAuthLoginURL;

/// The way to a server that hosts files. The library speaks no such protocol: an application that does subclasses
/// this, gives it to a file with `DBFileUser::SetConnection`, and offers it for signing in with
/// `RCNetworkStack::SetConnector`. What it does not override is unavailable. Any thread may call it.
class RCConnection {
public:
    enum class ConnectionType { kUnknown = 0, kUnencrypted = 1, kUnverified = 2, kVerified = 3 };

    /// The first protocol level at which a script on the host can call back.
    static constexpr int kCallbackProtocolLevel = 9;

    struct ScriptCall {
        const HBAbstractKey& script;
        bool async;
        const DBData* parameter;  ///< May be null.
        /// Both 0 unless the result is to come back through `DBSession::AddPSOSCallbackInfor`.
        uint32_t callbackUserID;
        uint32_t callbackID;
    };

    virtual ~RCConnection() = default;

    virtual unistring GetHostName() const = 0;
    virtual bool IsConnected() const = 0;
    virtual int GetProtocolLevel() const { return kCallbackProtocolLevel; }
    virtual bool IsCloudHost() const { return false; }

    // Files

    virtual Error Reconnect(DBFileUser&) { return Error::kCommandUnavailable; }
    /// Unless the call is asynchronous, it returns after posting the notices of what the script changed.
    virtual Error PerformScript(DBFileUser&, const ScriptCall&, DBData& /*result*/) {
        return Error::kCommandUnavailable;
    }
    virtual Error SessionNameChanged(DBFileUser&, const unistring& /*identifier*/) { return {}; }

    // Signing in

    virtual Error GetOAuthProviders(OAuthProviderMap&) { return Error::kCommandUnavailable; }
    virtual Error GetOAuthLoginURL(const OAuthLoginRequest&, OAuthLoginURL&) { return Error::kCommandUnavailable; }
    virtual Error GetSession(const unistring& /*requestID*/, const unistring& /*identifier*/, unistring& /*session*/) {
        return Error::kCommandUnavailable;
    }
    virtual Error GetSessionForIdentityToken(const std::string& /*token*/, std::string& /*session*/) {
        return Error::kCommandUnavailable;
    }
    virtual Error GetStaticToken(const std::string& /*organization*/, std::string& /*token*/,
                                 std::string& /*information*/) {
        return Error::kCommandUnavailable;
    }
};

}  // namespace Zelto
