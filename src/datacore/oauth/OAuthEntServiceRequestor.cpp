/*
 * Gets access tokens from Google and Microsoft and sends mail with them. For Google, GetJWT signs
 * an assertion that one GetOAuthAccessToken overload trades for a token; the other overload sends
 * a Microsoft client's secret instead. Both go through RequestToken, and SendMail takes the
 * resulting token. All requests end in Exchange, which bounds their time and size and turns
 * refusals into errors with the secret masked. The service addresses are shared by the whole
 * process behind a mutex, and requests work on copies.
 */
#include "datacore/oauth/OAuthEntServiceRequestor.h"

#include <json/json.h>
#include <openssl/err.h>
#include <openssl/pem.h>

#include <algorithm>
#include <ctime>
#include <mutex>

#include "basekit/core/ErrorString.h"
#include "basekit/crypto/ConversionUtils.h"
#include "datacore/calc/DBJson.h"
#include "datacore/net/TFURLParser.h"
#include "datacore/net/TFURLRequest.h"
#include "datacore/net/URLDataReceiver.h"

namespace Zelto {
namespace {

using ProviderID = OAuthProviderInfo::ProviderID;

constinit std::mutex sEndpointsMutex;

// The caller must hold sEndpointsMutex for as long as it uses the reference.
OAuthEndpoints& CurrentEndpoints() {
    static OAuthEndpoints sEndpoints;
    return sEndpoints;
}

// Fills the first "{}" of an address. Encoding keeps the value within its place, so "a b" becomes
// "a%20b" and a slash cannot add a path segment; "@" stays for mailbox names. TFURLRequest leaves
// what is already encoded alone.
std::string Filled(std::string endpoint, const std::string& value) {
    const size_t place = endpoint.find("{}");
    return place == std::string::npos ? endpoint : endpoint.replace(place, 2, TFURLParser::PercentEncode(value, "@"));
}

std::string ToText(const Json::Value& value) {
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    return Json::writeString(writer, value);
}

/// An empty object for anything but an object.
Json::Value ParseObject(std::string_view text) {
    // JsonCpp's own reader would read fractions in the host's locale.
    Json::Value value;
    // JsonCpp does not allow a lookup by name in an array, a string or a number. With an object,
    // even an empty one, callers can ask for members without checking, and a missing one reads as
    // null.
    return DBJson::Parse(text, value) && value.isObject() ? value : Json::Value(Json::objectValue);
}

// JWTs carry Base64 without padding: the single byte "A" is "QQ==" in Base64 and "QQ" here.
std::string JWTPiece(std::string_view bytes) {
    std::string text = ConversionUtils::ConvertToBase64(bytes, true);
    std::erase(text, '=');
    return text;
}

/// Empty when the key is not an unencrypted RSA key.
std::string SignRS256(const std::string& privateKeyPEM, const std::string& bytes) {
    // A length of -1 makes OpenSSL read up to the terminating NUL, which c_str provides. The BIO
    // does not copy the text, so the key string must outlive it.
    const std::unique_ptr<BIO, decltype(&BIO_free)> pem(BIO_new_mem_buf(privateKeyPEM.c_str(), -1), BIO_free);
    // Without a callback of ours, OpenSSL would ask the terminal for the key's password.
    const auto noPassword = [](char*, int, int, void*) { return -1; };
    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        PEM_read_bio_PrivateKey(pem.get(), nullptr, noPassword, nullptr), EVP_PKEY_free);
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);

    // The check of the type matters because an EC key would also sign, but not as RS256 says. For
    // RSA the size is that of the modulus: 256 bytes for a key of 2048 bits. A length of 0 skips
    // the signing.
    size_t length = key && EVP_PKEY_is_a(key.get(), "RSA") ? EVP_PKEY_get_size(key.get()) : 0;
    std::string signature(length, '\0');
    const bool done = length > 0 && EVP_DigestSignInit(context.get(), nullptr, EVP_sha256(), nullptr, key.get()) == 1 &&
                      EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
                                     reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()) == 1;
    // OpenSSL keeps its errors in a queue per thread, where leftovers from a bad key could be
    // taken for the failure of a later TLS call.
    ERR_clear_error();
    signature.resize(done ? length : 0);
    return signature;
}

/// Token services give "error_description" or "error"; mail services give an "error" object with a "message".
unistring RefusalReason(long status, const Json::Value& answer, const std::string& secret) {
    // The status is always given and the service's words are added if there are some: status 400
    // with {"error":"invalid_grant"} reads "HTTP 400: invalid_grant".
    unistring reason = u"HTTP " + unistring::NumToString(status);
    const Json::Value& error = answer["error"];
    for (const Json::Value& text : {answer["error_description"], error.isObject() ? error["message"] : error}) {
        if (!text.isString()) continue;
        unistring message(text.asString());
        // A service may repeat what it was sent, and this text ends up in an error message.
        if (!secret.empty()) message.ReplaceAll(unistring(secret), u"***");
        return reason + u": " + message;
    }
    return reason;
}

/// The services answer with a short object; a longer answer, or an exchange that lasts longer, is no service's.
constexpr uint64_t kMaxAnswerBytes = uint64_t{1} << 20;
constexpr long kMaxExchangeMilliseconds = 10L * 60 * 1000;

/// Sends a request that holds `secret`; any failure becomes `failure`.
Error Exchange(TFURLRequest& request, const std::string& secret, Error::Code failure, Json::Value& answer) {
    URLOptions& options = request.GetOptions();
    // A total limit would by itself replace the request's rule for a silent server, so the next
    // line keeps both in force.
    options.maxMilliseconds = kMaxExchangeMilliseconds;
    options.silenceRuleWithMaxTime = true;
    URLDataReceiver receiver({}, kMaxAnswerBytes);
    const Error error = TFURLConnection::SendSynchronousRequest(request, receiver);
    // A cancellation keeps its own code, so that callers can tell it from a failure.
    if (error == Error::kUserCanceled) return error;
    // No whole answer came, so there is no status to judge by; the transport's own text is kept
    // under the caller's code.
    if (!receiver.IsComplete()) return ErrorString(failure, ErrorString(error).GetText());
    answer = ParseObject(receiver.GetBytes().AsStringView());
    // Any status from 200 to 299 will do. The answer is parsed before this, since a refusal's
    // reason is in its body.
    const bool accepted = receiver.GetStatusCode() / 100 == 2;
    return accepted ? Error() : ErrorString(failure, RefusalReason(receiver.GetStatusCode(), answer, secret));
}

using FormFields = std::initializer_list<std::pair<const char*, std::string>>;

// Posts the fields as a form. The token and its lifetime are written just on success and otherwise
// keep their old values.
Error RequestToken(const std::string& url, FormFields fields, const std::string& secret, std::string& token,
                   int32_t& expiresInSeconds) {
    TFURLRequest request{unistring(url)};
    for (const auto& [name, value] : fields) {
        // The pieces are joined by "&" later, so an "&" or "=" within a value must be encoded
        // here. The default treatment then sends them unchanged.
        request.GetOptions().data.push_back({.text = name + ('=' + TFURLParser::PercentEncode(value))});
    }
    Json::Value answer;
    if (Error error = Exchange(request, secret, Error::kOAuthTokenFailed, answer)) return error;

    const Json::Value granted = answer["access_token"], lifetime = answer["expires_in"];
    // A successful status without a usable token is still a failure.
    if (!granted.isString() || granted.asString().empty()) return Error::kOAuthTokenFailed;
    token = granted.asString();
    // The lifetime may come as a number or as a string. An object or an array counts as 0, and the
    // clamp keeps negative or huge values within int32_t.
    const int64_t seconds =
        lifetime.isConvertibleTo(Json::stringValue) ? unistring(lifetime.asString()).StringToNum() : 0;
    expiresInSeconds = std::clamp<int64_t>(seconds, 0, INT32_MAX);
    return {};
}

}  // namespace

OAuthEndpoints OAuthEndpoints::Get() {
    // The lock is held until the returned copy is made, so a concurrent Set cannot leave it half
    // changed.
    const std::lock_guard lock(sEndpointsMutex);
    return CurrentEndpoints();
}

void OAuthEndpoints::Set(const OAuthEndpoints& endpoints) {
    const std::lock_guard lock(sEndpointsMutex);
    CurrentEndpoints() = endpoints;
}

// Builds header.claims.signature, with the signature covering the first two pieces exactly as they
// are sent. The output is assigned only after signing succeeds.
Error OAuthEntServiceRequestor::GetJWT(Algorithm algorithm, const std::string& type, const std::string& issuer,
                                       const std::string& subject, const std::string& audience, int32_t lifetimeSeconds,
                                       const std::string& scope, const std::string& privateKeyPEM, std::string& jwt) {
    if (algorithm != Algorithm::kRS256) return Error::kCommandInvalid;
    Json::Value header, claims;
    header["alg"] = "RS256";
    header["typ"] = type;
    claims["iss"] = issuer;
    // An empty subject is left out altogether instead of being sent as an empty claim.
    if (!subject.empty()) claims["sub"] = subject;
    claims["aud"] = audience;
    claims["scope"] = scope;
    // Both times come from this machine's clock, in seconds, so a clock that is far off can make
    // the service refuse the token.
    const Json::Int64 now = std::time(nullptr);
    claims["iat"] = now;
    claims["exp"] = now + lifetimeSeconds;

    const std::string content = JWTPiece(ToText(header)) + '.' + JWTPiece(ToText(claims));
    const std::string signature = SignRS256(privateKeyPEM, content);
    if (signature.empty()) return Error::kOAuthKeyInvalid;
    jwt = content + '.' + JWTPiece(signature);
    return {};
}

Error OAuthEntServiceRequestor::GetOAuthAccessToken(const std::string& jwt, std::string& token,
                                                    int32_t& expiresInSeconds) {
    // The assertion is passed as the secret too, because whoever holds it can get a token until it
    // expires.
    return RequestToken(OAuthEndpoints::Get().googleToken,
                        {{"grant_type", "urn:ietf:params:oauth:grant-type:jwt-bearer"}, {"assertion", jwt}}, jwt, token,
                        expiresInSeconds);
}

Error OAuthEntServiceRequestor::GetOAuthAccessToken(const std::string& tenantID, const std::string& clientID,
                                                    const std::string& clientSecret, std::string& token,
                                                    int32_t& expiresInSeconds) {
    // One copy serves both the address and the scope, so they stem from the same Set.
    const OAuthEndpoints endpoints = OAuthEndpoints::Get();
    return RequestToken(Filled(endpoints.microsoftToken, tenantID),
                        {{"grant_type", "client_credentials"},
                         {"client_id", clientID},
                         {"client_secret", clientSecret},
                         {"scope", endpoints.microsoftScope}},
                        clientSecret, token, expiresInSeconds);
}

Error OAuthEntServiceRequestor::SendMail(ProviderID provider, const std::string& token, const std::string& mailbox,
                                         const std::string& messageBase64, long answerAfterStopMilliseconds) {
    const bool google = provider == ProviderID::kGoogle;
    // The token becomes part of a header line, where a space or a line break would change the
    // header's meaning.
    const bool tokenFitsHeader = !token.empty() && std::ranges::all_of(token, [](char c) { return c > ' '; });
    if ((!google && provider != ProviderID::kMicrosoft) || !tokenFitsHeader) return Error::kOAuthSendFailed;

    const OAuthEndpoints endpoints = OAuthEndpoints::Get();
    TFURLRequest request{unistring(Filled(google ? endpoints.googleMail : endpoints.microsoftMail, mailbox))};
    URLOptions& options = request.GetOptions();
    options.bearerToken = token;
    options.headers = {google ? "Content-Type: application/json" : "Content-Type: text/plain"};
    // The message is put into the JSON without escaping. This works because Base64 has neither
    // quotation marks nor backslashes, so the caller must pass real Base64.
    options.data = {{.text = google ? R"({"raw":")" + messageBase64 + R"("})" : messageBase64}};
    options.answerAfterStopMilliseconds = answerAfterStopMilliseconds;
    Json::Value answer;
    // The parsed answer is dropped, as the status alone decides whether the mail was accepted.
    return Exchange(request, token, Error::kOAuthSendFailed, answer);
}

}  // namespace Zelto
