// The sign-in services of servers, and the question whether to trust a server's certificate.

#include "basekit/core/ErrorString.h"
#include "basekit/core/ScopedSetter.h"
#include "basekit/crypto/ErrorCertificate.h"
#include "basekit/crypto/UUniqueID.h"
#include "basekit/process/ApplicationInfo.h"
#include "datacore/catalog/DBMemberIterator.h"
#include "datacore/hosting/OAuthServiceRequestor.h"
#include "datacore/net/DBPermittedListManager.h"
#include "datacore/net/SSLThreadStorage.h"
#include "datacore/schema/sources/DBFileReference.h"
#include "engine/runtime/ScriptRuntimeBase.h"
#include "engine/session/TFFileUser.h"
#include "engine/session/TFSession.h"
#include "strings/session.h"

namespace Zelto {
namespace {

constexpr int kFirstNamedProvider = 2;
constexpr int kLastNamedProvider = 9;

ResourceId GetRefusalText(const DBError& published) {
    switch (published.GetCode()) {
        case Error::kSSLFailed: return StringId::kRefusedSSLFailed;
        case Error::kCertificateExpired: return StringId::kRefusedExpired;
        case Error::kCertificateSelfSigned: return StringId::kRefusedSelfSigned;
        case Error::kConnectionUnencrypted: return StringId::kRefusedUnencrypted;
        default: return StringId::kRefusedNotVerified;
    }
}

/// Makes a call of `requestor` with verification and, if its server is trusted nonetheless, again without.
DBError CallVerified(TFSession& session, OAuthServiceRequestor& requestor, const std::function<Error()>& call,
                     TFSession::ConnectionType* type, Certificate* certificate, const unistring* host = nullptr) {
    const auto request = [&](bool verify) {
        return [&requestor, &call, verify]() -> DBError {
            requestor.SetSSL(true, verify);
            const Error result = call();
            requestor.SetSSL(true, true);
            return result;
        };
    };
    return session.VerifySSLWebRequestCall(host ? *host : unistring(requestor.GetHost()), requestor.GetPort(),
                                           request(true), request(false), type, certificate);
}

}  // namespace

DBError TFSession::VerifySSLWebRequestCall(const unistring& host, unsigned port,
                                           const std::function<DBError()>& request,
                                           const std::function<DBError()>& requestWithoutVerification,
                                           ConnectionType* type, Certificate* certificate) {
    const unistring hostKey = host + u':' + unistring::NumToString(port);
    const ScopedSetter expectHost(SSLThreadStorage::Get().hostAddress, hostKey);
    DBError result = request();
    const bool refused = result.IsConnectionEncryptionError();
    if (!refused && result && result != Error::kVerifiedRequestFailed) return result;

    const Certificate presented =
        refused ? ErrorCertificate::CertificateOf(result) : SSLThreadStorage::Get().certificate;
    if (type) *type = refused ? ConnectionType::kUnverified : ConnectionType::kVerified;
    if (certificate) *certificate = presented;
    if (!refused) return result;

    DBPermittedListManager& permitted = DBPermittedListManager::TheManager();
    const DBError problem = result;
    if (permitted.IsPermitted(hostKey, problem)) return requestWithoutVerification();
    bool remember = false;
    if (IsHostPermitted(result, hostKey, presented, remember) != HostTrust::kTrusted) return result;

    unistring previous;
    const bool wasListed = permitted.GetValue(hostKey, previous);
    permitted.Permit(hostKey, problem);
    result = requestWithoutVerification();
    if (!remember) wasListed ? permitted.SetValue(hostKey, previous) : permitted.DeleteKey(hostKey);
    return result;
}

DBSession::HostTrust TFSession::IsHostPermitted(DBError& error, const unistring& hostKey,
                                                const Certificate& certificate, bool& remember) {
    if (ScriptRuntimeBase& runtime = GetScriptRuntime(); runtime.GetErrorCapture()) {
        error = error.MapToPublishedError();
        runtime.SetLastSSLError(ErrorString(error.GetCode(), Localized(GetRefusalText(error))));
        return HostTrust::kNotAsked;
    }
    // An application that takes the question and does not put it has not been given consent.
    HostTrust answer = HostTrust::kDeclined;
    const auto ask = [&] { answer = AskHostPermission(error, hostKey, certificate, remember); };
    if (!PerformFunctionOnRenderThreadIfNeeded(ask)) ask();
    if (answer == HostTrust::kDeclined) error = Error::kUserCanceled;
    return answer;
}

unistring TFSession::GetProviderNameFromType(OAuthProviderInfo::ProviderID provider) const {
    const auto number = static_cast<int>(provider);
    if (number < kFirstNamedProvider || number > kLastNamedProvider) return {};
    return Localized(StringId::kFirstIdentityProvider + (number - kFirstNamedProvider));
}

DBError TFSession::GetOAuthProviders(OAuthServiceRequestor& requestor, OAuthProviderMap& providers,
                                     ConnectionType* type, Certificate* certificate) {
    const auto call = [&] { return requestor.GetOAuthProviders(providers); };
    if (DBError error = CallVerified(*this, requestor, call, type, certificate)) return error;
    for (const auto& [key, provider] : providers) {
        const std::string usualName = GetProviderNameFromType(provider->providerID).ToUTF8();
        provider->hasCustomName = !provider->name.empty() && provider->name != usualName;
        provider->displayName = provider->hasCustomName ? provider->name : usualName;
    }
    return {};
}

DBError TFSession::GetOAuthLoginURLAndRequestID(OAuthServiceRequestor& requestor, const unistring& provider,
                                                int authType, unistring& requestID, OAuthLoginURL& loginURL,
                                                ConnectionType* type, Certificate* certificate, const unistring* host) {
    if (requestID.empty()) requestID = UUniqueID::GenerateAsHex();
    const OAuthLoginRequest request{.host = host ? *host : unistring(requestor.GetHost()),
                                    .applicationType = ApplicationInfo::GetOAuthApplicationType(),
                                    .applicationVersion = ApplicationInfo::GetMajorVersionString(),
                                    .requestID = requestID,
                                    .provider = provider,
                                    .authType = OAuthProviderInfo::AuthType{authType}};
    const auto call = [&] { return requestor.GetOAuthLoginURLAndRequestID(request, loginURL); };
    return CallVerified(*this, requestor, call, type, certificate, host);
}

DBError TFSession::GetTFSession(OAuthServiceRequestor& requestor, const unistring& requestID,
                                const unistring& identifier, unistring& session, ConnectionType* type,
                                Certificate* certificate) {
    const auto call = [&] { return requestor.GetTFSession(requestID, identifier, session); };
    return CallVerified(*this, requestor, call, type, certificate);
}

DBError TFSession::GetTFIDSession(OAuthServiceRequestor& requestor, const std::string& token, std::string& session,
                                  ConnectionType* type, Certificate* certificate) {
    const auto call = [&] { return requestor.TFIDTokenForSession(token, session); };
    return CallVerified(*this, requestor, call, type, certificate);
}

void TFSession::UpdateOrvandelDatasourceToWriteAccess(TFFileUser& file) {
    DBFileRefCatalog catalog(file);
    for (const auto references = catalog.MakeFileRefIterator(); references->Next();) {
        DBFileReference& reference = references->Current();
        if (!reference.IsOrvandelReference() || !reference.GetTokenInformation().empty()) continue;
        if (catalog.Open() || reference.Open()) break;
        std::string token;
        std::string information;
        if (!OAuthServiceRequestor().GetStaticToken(reference.GetOrvandelOrgID().ToUTF8(), token, information)) {
            reference.SetOrvandelStaticToken(unistring(token));
            reference.StoreTokenInformation(unistring(information));
        }
        if (reference.Commit()) break;
    }
    catalog.Commit();
}

}  // namespace Zelto
