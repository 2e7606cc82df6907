#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "basekit/core/Error.h"
#include "datacore/net/SSLThreadStorage.h"
#include "datacore/oauth/OAuthProviderInfo.h"
#include "engine/mail/CRecipients.h"
#include "engine/mail/MailParts.h"
#include "engine/mail/MailStream.h"

struct _MMAPString;

namespace Zelto {

/// One outgoing message with the means of sending it: an SMTP server, or the mail service of Google or Microsoft. It is
/// made, filled, sent and destroyed on one thread. All texts are UTF-8.
class CMail : public TFCertVerifyCallBackInfo {
public:
    enum RecipientsType { rcpTo = 0, rcpCc = 1, rcpBcc = 2, rcpReplyTo = 3, rcpAll = 4 };

    enum class SecurityType : int16_t {
        kNone = 0,
        kTLS = 1,
        kStartTLS = 2,
        kVerifiedTLS = 3,
        kVerifiedStartTLS = 4,
    };
    /// Any other value counts as `kAny`.
    enum class AuthType : int16_t {
        kNone = 0,
        kAny = 1,
        kLogin = 2,
        kPlainOrLogin = 3,
        kDigestMD5 = 4,
        kCramMD5 = 5,
        kOAuth = 6,
    };
    using OAuthProvider = OAuthProviderInfo::ProviderID;
    using ProgressCallback = void (*)(unsigned long sent, unsigned long total, void* context);

    // The first text of each constructor is the caller's status line, which is not used.

    /// For an SMTP server.
    CMail(const std::string&, std::string senderAddress, std::string senderName, std::string host, long port,
          SecurityType security, AuthType authentication, std::string user, std::string password,
          ProgressCallback progress = nullptr, void* progressContext = nullptr);
    /// For Google, where a service account sends from a user's mailbox.
    CMail(const std::string&, std::string senderAddress, std::string senderName, AuthType authentication,
          std::string mailbox, std::string serviceIdentity, std::string signingKeyPEM);
    /// For Microsoft.
    CMail(const std::string&, std::string senderAddress, std::string senderName, AuthType authentication,
          std::string tenantID, std::string clientID, std::string clientSecret, std::string mailbox);
    ~CMail() override;

    // Content. An empty list, body or path adds nothing; parts appear in the order added.

    void AddToRecipients(const std::string& list) { AddRecipients(list, mRecipients[rcpTo]); }
    void AddCcRecipients(const std::string& list) { AddRecipients(list, mRecipients[rcpCc]); }
    void AddBccRecipients(const std::string& list) { AddRecipients(list, mRecipients[rcpBcc]); }
    void AddReplyRecipients(const std::string& list) { AddRecipients(list, mRecipients[rcpReplyTo]); }
    static void AddRecipients(const std::string& list, CRecipients& recipients) { recipients.AddRecipients(list); }
    const std::vector<std::string>& GetRecipients(RecipientsType type) const;

    void SetSubject(const std::string& subject);
    void AddBody(const std::string& text, bool html);
    void AddAttachment(const std::string& path, const std::string& name);
    void AddPart(std::unique_ptr<IPart> part) { mRoot.AddPart(std::move(part)); }

    /// Composes the text of the message into the mail library's string, which is left as it was on failure. Not 0
    /// when an address cannot be parsed, a name holds a line break, a body holds a NUL or an attachment cannot be
    /// read.
    int GetMime(_MMAPString* memory);
    /// The same into a text, which is empty on failure.
    int GetMimeStr(std::string& text);

    // Sending

    /// A refused certificate travels as an `ErrorCertificate`; once its problem is permitted for "host:port", the
    /// message goes through. A message without a recipient fails with `kMailNoRecipients` before anything is sent,
    /// and one whose body holds a NUL, which mail cannot carry, with `kMailNotSent` and a text that says so.
    /// The exchange with an SMTP server keeps the limits, and fails as `MailStream` says when it passes one or the
    /// thread's task handler asks it to stop.
    Error Send();
    Error SendViaOAuth();
    void SetLimits(const MailExchangeLimits& limits) { mLimits = limits; }

    /// Fetches the token that `SendViaOAuth` needs, unless the caller sets one from its cache.
    Error RequestOAuthAccessToken();
    const std::string& GetAccessToken() const { return mAccessToken; }
    /// In seconds since 1970.
    int32_t GetTokenExpiry() const { return mTokenExpiry; }
    void SetAccessToken(std::string token, int32_t expiry);

    void SetCertVerifyError(int code) override { mCertificateError = code; }

private:
    struct Server {
        std::string host;
        uint16_t port = 0;
        SecurityType security = SecurityType::kNone;
        std::string user;
        std::string password;
        ProgressCallback progress = nullptr;
        void* progressContext = nullptr;
    };
    struct Account {
        OAuthProvider provider = OAuthProvider::kNone;
        std::string mailbox;
        std::string tenantID;
        std::string identity;  ///< The service account or the client id.
        std::string secret;    ///< The signing key or the client secret.
    };

    tf_etpan::Owned<mailimf_fields> BuildFields() const;

    // The steps of an SMTP session. Each returns the mail library's code or that of a certificate error.
    int Connect();
    int SettingConnectionParameters();
    int Authenticate();
    int From();
    int Recipients();
    int Data();
    int Hello();
    int StartTLS();

    bool UsesStartTLS() const;
    bool HasRecipients() const;
    Error RunSession();
    Error ErrorOfStep(int code, int (CMail::*step)()) const;
    /// A refusal in the server's reply to the step, with its code and words; whether the server took a message whose
    /// answer never came is not known.
    Error DescribeRefusal(int code, int (CMail::*step)()) const;

    std::string mSenderAddress;
    std::string mSenderName;
    std::array<CRecipients, rcpAll> mRecipients;
    std::string mSubject;
    CMultiPart mRoot;
    bool mBodyHoldsNul = false;

    AuthType mAuthentication;
    Server mServer;
    Account mAccount;
    std::string mAccessToken;
    int32_t mTokenExpiry = 0;

    MailExchangeLimits mLimits;
    // These last for one session.
    std::unique_ptr<MailStream> mStream;
    tf_etpan::Owned<mailsmtp> m_smtp;
    bool mESMTP = false;
    int mCertificateError = 0;
    std::string mRefusedRecipient;   ///< The address of the RCPT that the server did not take.
    bool mMessageBegun = false;      ///< The server took DATA, and the message's text went out.
    bool mMessageSentWhole = false;  ///< The end of the message's data went out.
};

}  // namespace Zelto
