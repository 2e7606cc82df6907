// Making, filling and composing a message, and sending it through a mail service.

#include "engine/mail/CMail.h"

#include <libetpan/libetpan.h>

#include <algorithm>
#include <cassert>
#include <cstring>

#include "basekit/crypto/ConversionUtils.h"
#include "datacore/oauth/OAuthEntServiceRequestor.h"
#include "engine/mail/MailStream.h"
#include "engine/mail/MailText.h"

namespace Zelto {
namespace {

using tf_etpan::Owned;

// Any nonzero value reads as failure beside the mail library's codes, where 0 is success.
constexpr int kCompositionFailed = 1;
constexpr const char* strCR = "\n";
constexpr const char* jwtType = "JWT";
constexpr int32_t kJWTLifetimeSeconds = 3600;

}  // namespace

// The account keeps its default provider, `kNone`, so RequestOAuthAccessToken refuses a message
// made this way.
CMail::CMail(const std::string&, std::string senderAddress, std::string senderName, std::string host, long port,
             SecurityType security, AuthType authentication, std::string user, std::string password,
             ProgressCallback progress, void* progressContext)
    : mSenderAddress(std::move(senderAddress)),
      mSenderName(std::move(senderName)),
      mAuthentication(authentication),
      mServer{std::move(host), static_cast<uint16_t>(port), security, std::move(user), std::move(password), progress,
              progressContext} {}

CMail::CMail(const std::string&, std::string senderAddress, std::string senderName, AuthType authentication,
             std::string mailbox, std::string serviceIdentity, std::string signingKeyPEM)
    : mSenderAddress(std::move(senderAddress)),
      mSenderName(std::move(senderName)),
      mAuthentication(authentication),
      mAccount{OAuthProvider::kGoogle, std::move(mailbox), {}, std::move(serviceIdentity), std::move(signingKeyPEM)} {}

CMail::CMail(const std::string&, std::string senderAddress, std::string senderName, AuthType authentication,
             std::string tenantID, std::string clientID, std::string clientSecret, std::string mailbox)
    : mSenderAddress(std::move(senderAddress)),
      mSenderName(std::move(senderName)),
      mAuthentication(authentication),
      mAccount{OAuthProvider::kMicrosoft, std::move(mailbox), std::move(tenantID), std::move(clientID),
               std::move(clientSecret)} {}

// The secrets are overwritten before their strings release the memory. An ordinary memset could be
// dropped by the compiler, since nothing reads the bytes afterwards; explicit_bzero is not.
CMail::~CMail() {
    for (std::string* secret : {&mServer.password, &mAccount.secret, &mAccessToken}) {
        explicit_bzero(secret->data(), secret->size());
    }
}

const std::vector<std::string>& CMail::GetRecipients(RecipientsType type) const {
    // `rcpAll` is the number of lists and not a list itself, so it is no valid index.
    assert(type < rcpAll);
    return mRecipients[type].GetAllRecipients();
}

// The subject is encoded here, once, so BuildFields can copy it into the header as it stands.
void CMail::SetSubject(const std::string& subject) { mSubject = TFMail::GenerateBase64StringIfNeeded(subject); }

void CMail::AddBody(const std::string& text, bool html) {
    if (text.empty()) return;
    // The flag stays set once any body has held a NUL, and from then on GetMime refuses to compose
    // the message.
    mBodyHoldsNul |= text.find('\0') != std::string::npos;
    if (html) return AddPart(std::make_unique<CTextHTMLPart>(text + strCR));
    AddPart(std::make_unique<CTextPlainPart>(text + strCR));
}

void CMail::AddAttachment(const std::string& path, const std::string& name) {
    if (!path.empty()) AddPart(std::make_unique<CAttachmentPart>(path, TFMail::GenerateBase64String(name)));
}

Owned<mailimf_fields> CMail::BuildFields() const {
    // The name would go into an encoded word that mail readers refuse as a sender, as the header refuses a recipient.
    if (TFMail::HasLineBreak(mSenderName)) return nullptr;
    // The domain serves only the message id. It comes from the sender's address, or else from the
    // first reply address, and is empty when neither yields one.
    std::optional<std::string> domain = TFMail::ExtractDomainInfo(mSenderAddress);
    if (!domain && !mRecipients[rcpReplyTo].Empty())
        domain = TFMail::ExtractDomainInfo(GetRecipients(rcpReplyTo).front());

    Owned<mailimf_date_time> date = tf_etpan::mailimf_get_date(std::time(nullptr));
    Owned<mailimf_mailbox_list> from = tf_etpan::ParseMailbox(TFMail::CombineEmail(mSenderName, mSenderAddress));
    if (!date || !from) return nullptr;
    std::array<Owned<mailimf_address_list>, rcpAll> lists;
    for (RecipientsType type : {rcpTo, rcpCc, rcpBcc, rcpReplyTo}) {
        // A list that is empty stays null, which leaves its header field out. One that cannot be
        // parsed fails the whole header, so no recipient is dropped silently.
        if (mRecipients[type].Empty()) continue;
        lists[type] = tf_etpan::ParseAddresses(GetRecipients(type));
        if (!lists[type]) return nullptr;
    }
    // A mail service learns the hidden recipients from the header and removes it; an SMTP server would pass it on.
    if (mAuthentication != AuthType::kOAuth) lists[rcpBcc].reset();

    const std::string id = tf_etpan::mailimf_get_message_id(domain.value_or(""));
    // The library takes over what it is given and frees it later, hence the releases and the
    // strdup copies, which it can free as C strings.
    return Owned<mailimf_fields>(
        mailimf_fields_new_with_data_all(date.release(), from.release(), nullptr, lists[rcpReplyTo].release(),
                                         lists[rcpTo].release(), lists[rcpCc].release(), lists[rcpBcc].release(),
                                         strdup(id.c_str()), nullptr, nullptr, strdup(mSubject.c_str())));
}

int CMail::GetMime(MMAPString* memory) {
    // Send tests this flag too, but GetMime can also be reached through GetMimeStr or SendViaOAuth
    // without passing through Send.
    if (mBodyHoldsNul) return kCompositionFailed;
    Owned<mailimf_fields> headers = BuildFields();
    const Owned<mailmime> message = headers ? mRoot.GetMime(std::move(headers)) : nullptr;
    if (!message) return kCompositionFailed;

    // The caller's string may already hold text. Its length is noted so that a failed write can be
    // cut back to it, which removes a half-written message and keeps what was there before.
    const size_t length = memory->len;
    int column = 0;
    const int code = mailmime_write_mem(memory, &column, message.get());
    if (code != MAILIMF_NO_ERROR) mmap_string_truncate(memory, length);
    return code;
}

int CMail::GetMimeStr(std::string& text) {
    text.clear();
    const std::unique_ptr<MMAPString, decltype(&mmap_string_free)> memory(mmap_string_new(""), mmap_string_free);
    if (!memory) return kCompositionFailed;
    if (const int code = GetMime(memory.get())) return code;
    text.assign(memory->str, memory->len);
    return MAILIMF_NO_ERROR;
}

void CMail::SetAccessToken(std::string token, int32_t expiry) {
    mAccessToken = std::move(token);
    mTokenExpiry = expiry;
}

// Replaces the token and its expiry for an OAuth message. Microsoft gives a token directly for the
// tenant, client id and secret, while Google first needs a signed JWT, which is then exchanged for
// the token.
Error CMail::RequestOAuthAccessToken() {
    using Requestor = OAuthEntServiceRequestor;
    if (mAuthentication != AuthType::kOAuth || mAccount.provider == OAuthProvider::kNone)
        return Error::kOAuthTokenFailed;

    int32_t lifetime = 0;
    Error error;
    if (mAccount.provider == OAuthProvider::kMicrosoft) {
        error = Requestor::GetOAuthAccessToken(mAccount.tenantID, mAccount.identity, mAccount.secret, mAccessToken,
                                               lifetime);
    } else {
        const OAuthEndpoints endpoints = OAuthEndpoints::Get();
        const std::string& jwtAudience = endpoints.googleToken;
        const std::string& jwtScope = endpoints.googleScope;
        std::string jwt;
        // The JWT is signed with the account's key and is used at once. Its 3600 seconds are
        // separate from the lifetime of the access token, which the exchange returns in
        // `lifetime`.
        error = Requestor::GetJWT(Requestor::Algorithm::kRS256, jwtType, mAccount.identity, mAccount.mailbox,
                                  jwtAudience, kJWTLifetimeSeconds, jwtScope, mAccount.secret, jwt);
        if (!error) error = Requestor::GetOAuthAccessToken(jwt, mAccessToken, lifetime);
    }
    // The sum is formed in 64 bits and capped at 2147483647, the most that the field can hold. At
    // time 1700000000 a lifetime of 3600 gives 1700003600. On an error the former expiry stays.
    if (!error) mTokenExpiry = std::min<int64_t>(std::time(nullptr) + lifetime, INT32_MAX);
    return error;
}

// The token is used as it stands and is not fetched here, so RequestOAuthAccessToken or
// SetAccessToken has to come first. A message that cannot be composed gives the same error as a
// wrong authentication type.
Error CMail::SendViaOAuth() {
    std::string message;
    if (mAuthentication != AuthType::kOAuth || GetMimeStr(message) != MAILIMF_NO_ERROR) return Error::kOAuthSendFailed;
    // Google's mail interface expects the URL-safe alphabet, Microsoft's the standard one. The
    // bytes FB FF begin with "-_" in the first and with "+/" in the second.
    const bool urlSafe = mAccount.provider == OAuthProvider::kGoogle;
    return OAuthEntServiceRequestor::SendMail(mAccount.provider, mAccessToken, mAccount.mailbox,
                                              ConversionUtils::ConvertToBase64(message, urlSafe),
                                              static_cast<long>(mLimits.answerAfterStop.count()));
}

}  // namespace Zelto
