/*
 * Sends each sign-in request over a connection of its own, which RCNetworkStack::Connect makes for
 * the stored endpoint. Nothing is kept between requests, and an error in connecting is returned
 * before the operation is tried. Results come back through the reference parameters.
 */
#include "datacore/hosting/OAuthServiceRequestor.h"

#include "datacore/hosting/RCConnection.h"

namespace Zelto {
namespace {

// The operation is a pointer to a virtual member of RCConnection, so std::invoke still reaches the
// subclass's override. The arguments are taken as lvalue references, so outputs land in the
// caller's own objects.
template <class Operation, class... Arguments>
Error Ask(const RCNetworkStack::Endpoint& endpoint, Operation operation, Arguments&... arguments) {
    std::shared_ptr<RCConnection> connection;
    // Success from Connect implies a connection that is not null, which the dereference below
    // relies on.
    if (Error error = RCNetworkStack::Connect(endpoint, connection)) return error;
    return std::invoke(operation, *connection, arguments...);
}

}  // namespace

Error OAuthServiceRequestor::GetOAuthProviders(OAuthProviderMap& providers) const {
    return Ask(mEndpoint, &RCConnection::GetOAuthProviders, providers);
}

Error OAuthServiceRequestor::GetOAuthLoginURLAndRequestID(const OAuthLoginRequest& request,
                                                          OAuthLoginURL& loginURL) const {
    return Ask(mEndpoint, &RCConnection::GetOAuthLoginURL, request, loginURL);
}

Error OAuthServiceRequestor::GetTFSession(const unistring& requestID, const unistring& identifier,
                                          unistring& session) const {
    return Ask(mEndpoint, &RCConnection::GetSession, requestID, identifier, session);
}

Error OAuthServiceRequestor::TFIDTokenForSession(const std::string& token, std::string& session) const {
    return Ask(mEndpoint, &RCConnection::GetSessionForIdentityToken, token, session);
}

Error OAuthServiceRequestor::GetStaticToken(const std::string& organization, std::string& token,
                                            std::string& information) const {
    return Ask(mEndpoint, &RCConnection::GetStaticToken, organization, token, information);
}

}  // namespace Zelto
