// Sending a message through an SMTP server.

#include <libetpan/libetpan.h>

#include <algorithm>

#include "basekit/core/ErrorString.h"
#include "basekit/crypto/ErrorCertificate.h"
#include "basekit/process/Debug.h"
#include "engine/mail/CMail.h"
#include "engine/mail/MailStream.h"
#include "engine/mail/MailText.h"
#include "strings/network.h"

namespace Zelto {
namespace {

/// Higher codes are those of certificate errors.
constexpr int kLastLibraryCode = MAILSMTP_ERROR_CLIENTID_NOT_SUPPORTED;
// Marks a request that this code itself turns down, before the server has judged it.
// DescribeRefusal therefore quotes no reply for it.
constexpr int kInvalidRequest = MAILSMTP_ERROR_UNEXPECTED_CODE;

constexpr int kFirstTemporaryRefusal = 400;
constexpr int kFirstPermanentRefusal = 500;
constexpr int kPastRefusals = 600;
constexpr int kReplyBadSyntax = 501;
/// Of a reply, this many characters are quoted.
constexpr size_t kQuotedReplyLength = 200;
constexpr int kReplyAuthenticationRequired = 530;
constexpr int kReplyBadCredentials = 535;

/// Every other code is `kMailNotSent`.
constexpr std::pair<int, Error::Code> kErrors[] = {
    {MAILSMTP_ERROR_AUTH_LOGIN, Error::kSMTPLoginFailed},
    {MAILSMTP_ERROR_AUTH_REQUIRED, Error::kSMTPEncryptionRequired},
    {MAILSMTP_ERROR_CONNECTION_REFUSED, Error::kSMTPConnectionRefused},
    {MAILSMTP_ERROR_AUTH_AUTHENTICATION_FAILED, Error::kSMTPAuthenticationFailed},
    {MAILSMTP_ERROR_SSL, Error::kSSLFailed},
};

/// The words of a server's reply, on one line, whose control characters cannot steer a terminal.
unistring ReplyWords(const char* reply) {
    // Line breaks become spaces before the trim, so breaks at either end vanish. Controls are made
    // visible last, so the limit of 200 counts the reply's own characters and the result may be
    // longer.
    unistring words = unistring::FromUTF8(reply);
    words.ReplaceAllNewLines(u' ');
    words = words.Trimmed();
    if (words.size() > kQuotedReplyLength) words = words.substr(0, kQuotedReplyLength) + u"…";
    return unistring::ShowingControls(words);
}

unistring Bracketed(const std::string& address) { return u'<' + unistring::FromUTF8(address) + u'>'; }

/// The mechanisms that a login may use, of those the server has announced.
int AllowedMechanisms(CMail::AuthType authentication, int announced) {
    // Three of the choices set their mechanism whatever the server announced, while
    // `kPlainOrLogin` and the default only keep announced ones. If PLAIN and CRAM-MD5 were
    // announced, `kPlainOrLogin` leaves PLAIN and the default leaves both.
    switch (authentication) {
        case CMail::AuthType::kLogin: return MAILSMTP_AUTH_CHECKED | MAILSMTP_AUTH_LOGIN;
        case CMail::AuthType::kPlainOrLogin: return announced & (MAILSMTP_AUTH_PLAIN | MAILSMTP_AUTH_LOGIN);
        case CMail::AuthType::kDigestMD5: return MAILSMTP_AUTH_CHECKED | MAILSMTP_AUTH_DIGEST_MD5;
        case CMail::AuthType::kCramMD5: return MAILSMTP_AUTH_CHECKED | MAILSMTP_AUTH_CRAM_MD5;
        default: return announced;
    }
}

}  // namespace

bool CMail::HasRecipients() const {
    // Reply addresses do not count, since they appear only in the header and never in the
    // envelope.
    return std::ranges::any_of(std::initializer_list{rcpTo, rcpCc, rcpBcc},
                               [&](RecipientsType type) { return !GetRecipients(type).empty(); });
}

Error CMail::Send() {
    if (!HasRecipients()) return Error::kMailNoRecipients;
    if (mBodyHoldsNul) return ErrorString(Error::kMailNotSent, Localized(StringId::kMailBodyHoldsNul));
    // A mail service needs neither a stream nor an SMTP session, so this path leaves before either
    // is made.
    if (mAuthentication == AuthType::kOAuth) return SendViaOAuth();
    if (mServer.host.empty()) return Error::kSMTPConnectionRefused;

    mStream = std::make_unique<MailStream>(mLimits);
    m_smtp.reset(mailsmtp_new(1, nullptr));
    if (!m_smtp) return Error::kSMTPConnectionRefused;
    mailsmtp_set_progress_callback(m_smtp.get(), mServer.progress, mServer.progressContext);
    // Login and STARTTLS are extensions that a server announces only in answer to EHLO. A message
    // that needs neither starts with plain HELO.
    mESMTP = mAuthentication != AuthType::kNone || UsesStartTLS();
    mCertificateError = 0;

    SSLThreadStorage& record = SSLThreadStorage::Get();
    record.SetHostAddress(unistring(mServer.host + ':' + std::to_string(mServer.port)));
    // The record belongs to the thread and may hold the certificate of an earlier connection.
    // StartTLS and ErrorOfStep read it as that of this session, so it has to start empty.
    record.certificate = {};

    const Error error = RunSession();
    // The session was given a stream made by `mStream`, so it goes first. Both must last until
    // RunSession has returned, because its errors are drawn from them.
    m_smtp.reset();
    mStream.reset();
    return error;
}

Error CMail::RunSession() {
    // The order is that of the SMTP dialogue, and the first step with a nonzero code ends it. The
    // step's pointer goes along to the error code, which compares it to tell what the server was
    // answering.
    static constexpr std::pair<const char*, int (CMail::*)()> kSteps[] = {
        {"Connect", &CMail::Connect},           {"SettingConnectionParameters", &CMail::SettingConnectionParameters},
        {"Authenticate", &CMail::Authenticate}, {"From", &CMail::From},
        {"Recipients", &CMail::Recipients},     {"Data", &CMail::Data},
    };
    mRefusedRecipient.clear();
    mMessageBegun = mMessageSentWhole = false;
    for (const auto& [name, step] : kSteps) {
        if (const int code = (this->*step)()) {
            Debug::Print(Debug::kDiagnostics) << "CMail::Send " << name << " error " << code;
            return ErrorOfStep(code, step);
        }
    }
    return {};
}

Error CMail::ErrorOfStep(int code, int (CMail::*step)()) const {
    // A failure noted by the stream, such as a passed limit, comes first, because the library
    // would report no more than a broken stream.
    if (const Error& failure = mStream->GetFailure()) return failure;
    // Codes above the library's range came from the certificate check. The certificate is attached
    // when there is one, so that the caller can show it and permit its problem.
    if (code > kLastLibraryCode) {
        const Certificate& certificate = SSLThreadStorage::Get().certificate;
        return certificate.IsValid() ? ErrorCertificate(Error(code).GetCode(), certificate) : Error(code);
    }
    // The library knows this reply for what it is only in answer to a login.
    if (m_smtp->response_code == kReplyAuthenticationRequired) code = MAILSMTP_ERROR_AUTH_REQUIRED;
    const auto* known = std::ranges::find(kErrors, code, &std::pair<int, Error::Code>::first);
    return known == std::end(kErrors) ? DescribeRefusal(code, step) : Error(known->second);
}

Error CMail::DescribeRefusal(int code, int (CMail::*step)()) const {
    // In these cases the server gave no refusal, and `response_code` may still be that of an
    // earlier command, so it must not be quoted.
    const bool broken = code == MAILSMTP_ERROR_STREAM || code == MAILSMTP_ERROR_MEMORY || code == kInvalidRequest;
    if (broken) {
        // Once the end of the data has gone out, the server may have accepted the message although
        // its answer was lost. Before that point it cannot have, so the message counts as not
        // sent.
        if (step == &CMail::Data && mMessageSentWhole) {
            return ErrorString(Error::kMailOutcomeUnknown, Localized(StringId::kMailAnswerMissing));
        }
        return Error::kMailNotSent;
    }
    // The code of a reply that refuses, 4xx for now and 5xx for good; the library keeps its words.
    const int reply = m_smtp->response_code;
    // Only 400 to 599 are refusals. A 250 left from a command that succeeded gives the plain error
    // without a quotation.
    if (reply < kFirstTemporaryRefusal || reply >= kPastRefusals) return Error::kMailNotSent;
    unistring answered;
    if (step == &CMail::Connect) {
        answered = Localized(StringId::kMailAnsweredConnection);
    } else if (step == &CMail::SettingConnectionParameters) {
        answered = Localized(StringId::kMailAnsweredHello);
    } else if (step == &CMail::Authenticate) {
        answered = Localized(StringId::kMailAnsweredLogin);
    } else if (step == &CMail::From) {
        answered = FormatLocalized(StringId::kMailAnsweredSender, {Bracketed(mSenderAddress)});
    } else if (step == &CMail::Recipients) {
        answered = FormatLocalized(StringId::kMailAnsweredRecipient, {Bracketed(mRefusedRecipient)});
    } else {
        // The server can refuse twice in this step: in answer to DATA itself, or after the text
        // has gone out.
        answered = Localized(mMessageBegun ? StringId::kMailAnsweredEnd : StringId::kMailAnsweredData);
    }
    const unistring words = ReplyWords(m_smtp->response ? m_smtp->response : "");
    const unistring said = unistring::NumToString(reply) + (words.empty() ? unistring() : u' ' + words);
    // A 451 gives `kMailDeferred`, as a later attempt may succeed; a 550 gives `kMailNotSent`.
    return ErrorString(reply < kFirstPermanentRefusal ? Error::kMailDeferred : Error::kMailNotSent,
                       FormatLocalized(StringId::kMailServerAnswered, {answered, said}));
}

bool CMail::UsesStartTLS() const {
    return mServer.security == SecurityType::kStartTLS || mServer.security == SecurityType::kVerifiedStartTLS;
}

int CMail::Connect() {
    if (mServer.security < SecurityType::kNone || mServer.security > SecurityType::kVerifiedStartTLS) {
        return kInvalidRequest;
    }
    if (!mStream->Connect(mServer.host, mServer.port)) return MAILSMTP_ERROR_CONNECTION_REFUSED;
    // With TLS from the start, the handshake must precede mailsmtp_connect, which reads the
    // server's greeting. With STARTTLS the greeting comes in the clear, and the handshake waits
    // for SettingConnectionParameters.
    if (mServer.security != SecurityType::kNone && !UsesStartTLS()) {
        if (const int code = StartTLS()) return code;
    }
    mailstream* stream = mStream->NewLibraryStream();
    return stream ? mailsmtp_connect(m_smtp.get(), stream) : MAILSMTP_ERROR_MEMORY;
}

int CMail::StartTLS() {
    const bool verified =
        mServer.security == SecurityType::kVerifiedTLS || mServer.security == SecurityType::kVerifiedStartTLS;
    SSLThreadStorage& record = SSLThreadStorage::Get();
    // The certificate check reports to this message through SetCertVerifyError. The target is set
    // only for the handshake, so the thread's record keeps no pointer to a message that may be
    // destroyed.
    record.callbackTarget = this;
    const bool started = mStream->StartTLS(verified ? MailStream::Check::kCertificate : MailStream::Check::kNone);
    record.callbackTarget = nullptr;

    // The certificate's own code comes before the general SSL error, because ErrorOfStep needs it
    // to build an error that the user can act on.
    if (mCertificateError != 0) return mCertificateError;
    // A handshake in which no certificate was presented has not been checked.
    return started && (!verified || record.certificate.IsValid()) ? MAILSMTP_NO_ERROR : MAILSMTP_ERROR_SSL;
}

int CMail::Hello() {
    if (mESMTP) {
        const int code = mailesmtp_ehlo(m_smtp.get());
        // Only a server that does not know EHLO is greeted again with HELO. Clearing `mESMTP` then
        // makes the later steps use the plain commands and skip the login.
        if (code != MAILSMTP_ERROR_NOT_IMPLEMENTED) return code;
        mESMTP = false;
    }
    return mailsmtp_helo(m_smtp.get());
}

int CMail::SettingConnectionParameters() {
    if (const int code = Hello()) return code;
    if (!UsesStartTLS()) return MAILSMTP_NO_ERROR;
    // Without EHLO there is no STARTTLS. The session fails here instead of going on unencrypted
    // when encryption was asked for.
    if (!mESMTP) return MAILSMTP_ERROR_SSL;

    if (const int code = mailesmtp_starttls(m_smtp.get())) return code;
    // Whatever followed the reply in the clear would pass for the secured server's own words.
    if (m_smtp->stream->read_buffer_len > 0) return MAILSMTP_ERROR_SSL;
    if (const int code = StartTLS()) return code;
    // After the handshake the dialogue starts afresh, and the server may announce other login
    // mechanisms than it did in the clear. Authenticate works from this second answer.
    return Hello();
}

int CMail::Authenticate() {
    if (!mESMTP || mAuthentication == AuthType::kNone) return MAILSMTP_NO_ERROR;
    // This narrows what the last EHLO announced, so it must follow Hello and precede
    // mailsmtp_auth, which chooses from what is left.
    m_smtp->auth = AllowedMechanisms(mAuthentication, m_smtp->auth);
    if (mServer.user.empty()) return MAILSMTP_ERROR_AUTH_AUTHENTICATION_FAILED;

    const int code = mailsmtp_auth(m_smtp.get(), mServer.user.c_str(), mServer.password.c_str());
    // Versions of the library differ in what they make of these two replies.
    if (m_smtp->response_code == kReplyBadCredentials) return MAILSMTP_ERROR_AUTH_AUTHENTICATION_FAILED;
    if (m_smtp->response_code == kReplyBadSyntax) return MAILSMTP_ERROR_AUTH_LOGIN;
    return code;
}

int CMail::From() {
    // The envelope is begun only when every address is safe to put into it and the header can name the sender.
    const std::optional<std::string> sender =
        TFMail::HasLineBreak(mSenderName) ? std::nullopt : TFMail::EnvelopeAddress(mSenderAddress);
    const auto isSafe = [](const std::string& entry) { return TFMail::EnvelopeAddress(entry).has_value(); };
    for (RecipientsType type : {rcpTo, rcpCc, rcpBcc}) {
        // Every address is tested before MAIL goes out, so a bad one leaves no envelope half
        // begun. Recipients relies on this when it dereferences each EnvelopeAddress without a
        // test.
        if (!sender || !std::ranges::all_of(GetRecipients(type), isSafe)) return kInvalidRequest;
    }
    if (!mESMTP) return mailsmtp_mail(m_smtp.get(), sender->c_str());
    constexpr int kReturnFullMessage = 1;
    return mailesmtp_mail(m_smtp.get(), sender->c_str(), kReturnFullMessage, strTFName.data());
}

int CMail::Recipients() {
    constexpr int kNotify = MAILSMTP_DSN_NOTIFY_FAILURE | MAILSMTP_DSN_NOTIFY_DELAY;
    // Hidden recipients are named here in the envelope, which is how they get the message although
    // BuildFields leaves them out of an SMTP message's header.
    for (RecipientsType type : {rcpTo, rcpCc, rcpBcc}) {
        for (const std::string& entry : GetRecipients(type)) {
            const std::string address = *TFMail::EnvelopeAddress(entry);
            const int code = mESMTP ? mailesmtp_rcpt(m_smtp.get(), address.c_str(), kNotify, nullptr)
                                    : mailsmtp_rcpt(m_smtp.get(), address.c_str());
            if (code != MAILSMTP_NO_ERROR) {
                // One refused recipient ends the session before DATA, so the others get nothing
                // either. The address is kept for DescribeRefusal to name.
                mRefusedRecipient = address;
                return code;
            }
        }
    }
    return MAILSMTP_NO_ERROR;
}

int CMail::Data() {
    std::string message;
    // The message is composed before DATA is sent, so a failure, such as an unreadable attachment,
    // does not leave the server waiting for text.
    if (GetMimeStr(message) != MAILIMF_NO_ERROR) return kInvalidRequest;
    if (const int code = mailsmtp_data(m_smtp.get())) return code;
    // The library puts a line break of its own before the closing period.
    if (message.ends_with("\r\n")) message.resize(message.size() - 2);
    mStream->BeginMessage();
    // Set before the text goes out, so that a refusal from here on is described as the answer to
    // the message and not to DATA.
    mMessageBegun = true;
    const int code = mailsmtp_data_message(m_smtp.get(), message.data(), message.size());
    // Read before EndMessage, while the stream is still following this message; DescribeRefusal
    // needs it to tell a lost answer from a message that never went out whole.
    mMessageSentWhole = mStream->HasSentEndOfData();
    mStream->EndMessage();
    return code;
}

}  // namespace Zelto
