#pragma once

#include <string>

#include "basekit/io/UniversalPath.h"
#include "datacore/store/DBError.h"

namespace Zelto {

class DBCursor;
class DBData;
class DBRecordCursor;
class DBSession;
class ScriptRuntimeBase;
class Task;
class TFWindowModel;
struct TFMailOptions;

/// Sends the mail of one Send Mail step: one mail, or one for each record of the window's found set, through the
/// user's mail client, an SMTP server, or the mail service of Google or Microsoft. An application that offers the
/// mail client derives from it. Made for one run of the step, on the thread that runs the script.
class CSendMailBase {
public:
    /// The mail as an OAuth road sends it. Each road reads only the members of its provider.
    struct MailInfos {
        unistring to;
        unistring cc;
        unistring bcc;
        unistring subject;
        unistring message;
        UniversalPathList attachments;
        unistring name;
        unistring email;
        unistring replyTo;
        unistring userID;
        unistring serviceAccount;
        unistring privateKey;
        unistring tenantID;
        unistring clientID;
        unistring clientSecret;
        unistring principalName;
    };

    /// `runtime` is asked about a server's certificate that fails its check; it may be null.
    explicit CSendMailBase(ScriptRuntimeBase* runtime) : mRuntime(runtime) {}
    virtual ~CSendMailBase() = default;

    /// `withDialog` reaches only the mail client; `verifyCertificates` has SSL and STARTTLS check the server.
    virtual DBError DoSendMail(TFMailOptions& options, TFWindowModel& window, bool withDialog,
                               bool verifyCertificates) const;

    // The roads. Each sends one mail, synchronously.

    /// Here kCommandUnavailable: only an application can reach the user's mail client.
    virtual DBError SendMailViaEmailClient(const unistring& to, const unistring& cc, const unistring& bcc,
                                           const unistring& subject, const unistring& message,
                                           const UniversalPathList& attachments, bool withDialog) const;
    /// `security` is 0 for none, 1 SSL, 2 STARTTLS, 3 and 4 the same with the certificate checked. `authentication`
    /// is that of TFMailOptions.
    virtual DBError SendMailViaSMTP(Task* task, const unistring& status, const unistring& to, const unistring& cc,
                                    const unistring& bcc, const unistring& subject, const unistring& message,
                                    const UniversalPathList& attachments, const unistring& senderName,
                                    const unistring& senderAddress, const unistring& replyTo, const unistring& server,
                                    int port, int16_t security, int16_t authentication, const unistring* user,
                                    const unistring* password) const;
    /// kOAuthKeyInvalid for a private key without its PEM lines, before anything is sent.
    virtual DBError SendMailViaOAuthGoogle(Task* task, const unistring& status, const MailInfos& mail,
                                           int16_t kind) const;
    virtual DBError SendMailViaOAuthMicrosoft(Task* task, const unistring& status, const MailInfos& mail,
                                              int16_t kind) const;

    /// Lets the task know that the transmission goes on; a cancel is seen only between two mails.
    static void smtpCallback(unsigned long sent, unsigned long total, void* context);
    /// The key as one PEM block with its body on one line; empty when the header or the footer is missing.
    static std::string NormalizePrivateKey(const std::string& key);
    /// At most `limit` bytes, without splitting a character.
    static std::string CutUTF8(const std::string& text, size_t limit);

protected:
    DBError _DoSendMail(Task* task, TFMailOptions& options, TFWindowModel& window, bool withDialog,
                        bool verifyCertificates) const;
    /// One slot on one record; a slot without a calculation is empty and no error.
    DBError SolveCalculation(DBData& value, int16_t slot, const TFMailOptions& options, TFWindowModel& window,
                             const DBCursor& record, const DBCursor* portalRow) const;
    /// The text of a slot on the record, or joined by ";" across the found set.
    DBError GetStringValueFromCalc(TFWindowModel& window, const DBRecordCursor& record, const DBCursor* portalRow,
                                   bool acrossFoundSet, unistring& text, int16_t slot,
                                   const TFMailOptions& options) const;

private:
    struct Addresses;
    DBError SendOne(Task* task, TFMailOptions& options, TFWindowModel& window, const DBRecordCursor& record,
                    const DBCursor* portalRow, const Addresses& gathered, bool withDialog,
                    bool verifyCertificates) const;
    UniversalPathList ResolveAttachments(const TFMailOptions& options, TFWindowModel& window) const;
    /// The runtime's, which a mail lets go of while it goes out; null without a runtime.
    const DBSession* Session() const;

    ScriptRuntimeBase* mRuntime;
};

}  // namespace Zelto
