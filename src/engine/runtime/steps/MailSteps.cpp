#include "engine/runtime/steps/CSendMailBase.h"

#include <chrono>
#include <functional>
#include <optional>
#include "basekit/core/ErrorString.h"
#include "basekit/io/FindFile.h"
#include "basekit/thread/Task.h"
#include "datacore/hosting/DataCoreController.h"
#include "datacore/net/DBPermittedListManager.h"
#include "datacore/net/SSLThreadStorage.h"
#include "datacore/records/cursor/DBRecordCursor.h"
#include "datacore/resource/DBResource.h"
#include "engine/dataentry/ActiveObjectBase.h"
#include "engine/mail/CMail.h"
#include "engine/runtime/ScriptRuntimeBase.h"
#include "engine/script/options/TFMailOptions.h"
#include "engine/session/DataAccessFilter.h"
#include "engine/session/TFSession.h"
#include "engine/session/TFWindowModel.h"
#include "strings/network.h"

namespace Zelto {

// The Send Mail step, and the roads by which its mail goes out.

namespace {

using Slot = TFMailOptions::CalculationSlot;
using Auth = CMail::AuthType;

constexpr int kDefaultSMTPPort = 25;
/// The status text handed to the mail library, which shows nothing.
constexpr uint32_t kMailStatusTextID = 954;
/// What the step passes to an OAuth road.
constexpr int16_t kOAuthRoadKind = 4;
/// Microsoft takes no longer subject.
constexpr size_t kMaxMicrosoftSubjectBytes = 256;

constexpr std::string_view kKeyHeader = "-----BEGIN PRIVATE KEY-----";
constexpr std::string_view kKeyFooter = "-----END PRIVATE KEY-----";

enum Security : int16_t { kNone = 0, kSSL = 1, kStartTLS = 2, kVerifiedSSL = 3, kVerifiedStartTLS = 4 };
/// The value of Authentication that stands for OAuth, which a stored step never holds.
constexpr int16_t kAuthenticationOAuth = 4;

unistring StatusText() { return DBResource::GetResourceString(StringTable::kGeneral, kMailStatusTextID); }

std::string UTF8(const unistring& text) { return text.ConvertToStdString(Unicode::Encoding::kUTF8); }

/// The mail library's kind for the step's Authentication.
Auth MailAuthentication(int16_t authentication) {
    switch (authentication) {
        case 1: return Auth::kNone;
        case 2: return Auth::kPlainOrLogin;
        case 3: return Auth::kCramMD5;
        default: return Auth::kAny;
    }
}

void AddAttachments(CMail& mail, const UniversalPathList& attachments) {
    for (const UniversalPath& path : attachments)
        mail.AddAttachment(UTF8(path.GetCommandLineFormat()), UTF8(path.GetName()));
}

int32_t SecondsSince1970() {
    return static_cast<int32_t>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
}

/// The mail server and the token service answer from other processes, while the session's other work goes on: the
/// mail is made whole before, and nothing of the session is touched while it goes out.
DBError SendApart(const DBSession* session, const std::function<DBError()>& send) {
    std::optional<DBSession::OutsideWork> waiting;
    if (session) waiting.emplace(*session);
    return send();
}

/// Sends with a token from the cache while it lasts; a failed send forgets it.
DBError SendWithCachedToken(const DBSession* session, CMail& mail, const std::string& key) {
    OAuthTokenCache& cache = *DataCoreController::sEngineController;
    std::string token;
    int32_t expiry = 0;
    const bool found = cache.GetOAuthTokenKey(key, token, expiry);
    if (found && expiry > SecondsSince1970()) {
        mail.SetAccessToken(token, expiry);
    } else {
        if (DBError error = SendApart(session, [&] { return DBError(mail.RequestOAuthAccessToken()); })) return error;
        if (found) {
            cache.UpdateTokenExpiration(key, mail.GetAccessToken(), mail.GetTokenExpiry());
        } else {
            cache.AddTokenExpiration(key, mail.GetAccessToken(), mail.GetTokenExpiry());
        }
    }
    const DBError error = SendApart(session, [&] { return DBError(mail.Send()); });
    if (error) cache.UpdateTokenExpiration(key, {}, 0);
    return error;
}

/// The failure of one mail of a send for each record, with how many went out before it: none goes out after it.
DBError WithMailsSent(const DBError& error, size_t sent) {
    const ExtendedError* detail = error.GetExtendedError();
    const unistring reason = detail ? detail->GetText() : error.GetErrorString();
    const unistring count = sent == 1 ? Localized(StringId::kMailCountOne)
                                      : FormatLocalized(StringId::kMailCountMany, {unistring::NumToString(sent)});
    return ErrorString(error.GetCode(), FormatLocalized(StringId::kMailsSentBefore, {reason, count}));
}

}  // namespace

/// The address lists that are gathered across the found set once, for every mail.
struct CSendMailBase::Addresses {
    unistring to, cc, bcc;
};

DBError ScriptRuntimeBase::DoSendMail() {
    TFMailOptions options;
    if (const DBCatalogItemList* list = GetCurrentListPtr()) options.LoadSettings(*mStep, *list);
    const CSendMailBase sender(this);
    TFWindowModel* window = GetWindow(true);
    if (!window) return Error::kWindowMissing;
    return sender.DoSendMail(options, *window, !mStep->Has(StepFlag::kNoInteract), true);
}

DBError CSendMailBase::DoSendMail(TFMailOptions& options, TFWindowModel& window, bool withDialog,
                                  bool verifyCertificates) const {
    if (!options.viaSMTP) return _DoSendMail(nullptr, options, window, withDialog, verifyCertificates);
    Task task(0, Task::kCancellable, 0, 0);
    return _DoSendMail(&task, options, window, withDialog, verifyCertificates);
}

DBError CSendMailBase::_DoSendMail(Task* task, TFMailOptions& options, TFWindowModel& window, bool withDialog,
                                   bool verifyCertificates) const {
    if (task) task->Begin();
    const DBCursor* portalRow = options.mailPerRecord ? nullptr : window.GetActive().GetPortalRecordCursor();
    DBRecordCursor record(window.GetRecordCursor());
    if (options.mailPerRecord) {
        record.Set(KBegin);
        record.BeginIteration();
    }

    Addresses gathered;
    DBError result;
    if (options.collectTo)
        result = GetStringValueFromCalc(window, record, portalRow, true, gathered.to, Slot::kTo, options);
    if (!result && options.collectCC) {
        result = GetStringValueFromCalc(window, record, portalRow, true, gathered.cc, Slot::kCC, options);
    }
    if (!result && options.collectBCC) {
        result = GetStringValueFromCalc(window, record, portalRow, true, gathered.bcc, Slot::kBCC, options);
    }
    size_t sent = 0;
    while (!result) {
        if (options.mailPerRecord && !record.GetNext()) break;
        result = SendOne(task, options, window, record, portalRow, gathered, withDialog, verifyCertificates);
        if (!options.mailPerRecord) break;
        if (!result) ++sent;
        if (task && !task->Continue(task->GetCurrent())) result = Error::kUserCanceled;
    }
    if (options.mailPerRecord) {
        record.EndIteration();
        if (result) result = WithMailsSent(result, sent);
    }
    if (task) task->End();
    return result;
}

DBError CSendMailBase::SendOne(Task* task, TFMailOptions& options, TFWindowModel& window, const DBRecordCursor& record,
                               const DBCursor* portalRow, const Addresses& gathered, bool withDialog,
                               bool verifyCertificates) const {
    Addresses lists = gathered;
    DBError error;
    if (!options.collectTo)
        error = GetStringValueFromCalc(window, record, portalRow, false, lists.to, Slot::kTo, options);
    if (!error && !options.collectCC) {
        error = GetStringValueFromCalc(window, record, portalRow, false, lists.cc, Slot::kCC, options);
    }
    if (!error && !options.collectBCC) {
        error = GetStringValueFromCalc(window, record, portalRow, false, lists.bcc, Slot::kBCC, options);
    }
    if (error) return error;
    unistring subject, message;
    GetStringValueFromCalc(window, record, portalRow, false, subject, Slot::kSubject, options);
    GetStringValueFromCalc(window, record, portalRow, false, message, Slot::kMessage, options);
    message.ReplaceAll(u'\r', u'\n');
    const UniversalPathList attachments = ResolveAttachments(options, window);

    if (!options.viaSMTP && !options.viaOAuth) {
        return SendMailViaEmailClient(lists.to, lists.cc, lists.bcc, subject, message, attachments, withDialog);
    }
    auto security = static_cast<int16_t>(options.encryption);
    if (verifyCertificates && security == kSSL) security = kVerifiedSSL;
    if (verifyCertificates && security == kStartTLS) security = kVerifiedStartTLS;
    const auto authentication = static_cast<int16_t>(options.authentication);
    const auto text = [&](Slot slot, unistring& value) {
        return GetStringValueFromCalc(window, record, portalRow, false, value, slot, options);
    };

    if (!options.viaOAuth && authentication != kAuthenticationOAuth) {
        unistring name, address, replyTo, server, user, password;
        error = text(Slot::kSenderName, name);
        error = text(Slot::kSenderAddress, address);
        error = text(Slot::kReplyTo, replyTo);
        error = text(Slot::kSMTPServer, server);
        int port = kDefaultSMTPPort;
        if (!error) {
            DBData value;
            error = SolveCalculation(value, Slot::kSMTPPort, options, window, record, portalRow);
            if (!error) port = value.GetAsNumber().IsValid() ? static_cast<int>(value.GetAsNumber().AsLongLong()) : 0;
        }
        if (options.authentication != TFMailOptions::Authentication::kNone && !error) {
            error = text(Slot::kSMTPUserName, user);
            if (!error) error = text(Slot::kSMTPPassword, password);
        }
        const unistring serverText = server + u':' + unistring::NumToString(port);
        SSLThreadStorage::Get().SetHostAddress(serverText);
        const auto send = [&] {
            return SendMailViaSMTP(task, StatusText(), lists.to, lists.cc, lists.bcc, subject, message, attachments,
                                   name, address, replyTo, server, port, security, authentication, &user, &password);
        };
        error = send();
        bool remember = false;
        if (!error.IsConnectionEncryptionError() || !mRuntime ||
            !mRuntime->ConfirmCertificateError(error, serverText, remember)) {
            return error;
        }
        DBPermittedListManager& permitted = DBPermittedListManager::TheManager();
        unistring before;
        const bool hadEntry = permitted.GetValue(serverText, before);
        permitted.SetValue(serverText, unistring::NumToString(error.GetNumber()));
        error = send();
        if (!remember) hadEntry ? permitted.SetValue(serverText, before) : permitted.DeleteKey(serverText);
        return error;
    }

    MailInfos mail{.to = lists.to,
                   .cc = lists.cc,
                   .bcc = lists.bcc,
                   .subject = subject,
                   .message = message,
                   .attachments = attachments};
    text(Slot::kOAuthSenderName, mail.name);
    text(Slot::kOAuthSenderAddress, mail.email);
    text(Slot::kOAuthReplyTo, mail.replyTo);
    if (options.oauthProvider == TFMailOptions::OAuthProvider::kGoogle) {
        text(Slot::kGoogleUserID, mail.userID);
        text(Slot::kGoogleServiceAccount, mail.serviceAccount);
        text(Slot::kGooglePrivateKey, mail.privateKey);
        return SendMailViaOAuthGoogle(task, StatusText(), mail, kOAuthRoadKind);
    }
    text(Slot::kMicrosoftPrincipalName, mail.principalName);
    mail.email = mail.principalName;
    text(Slot::kMicrosoftTenantID, mail.tenantID);
    text(Slot::kMicrosoftClientID, mail.clientID);
    text(Slot::kMicrosoftClientSecret, mail.clientSecret);
    return SendMailViaOAuthMicrosoft(task, StatusText(), mail, kOAuthRoadKind);
}

const DBSession* CSendMailBase::Session() const { return mRuntime ? &mRuntime->GetSession() : nullptr; }

UniversalPathList CSendMailBase::ResolveAttachments(const TFMailOptions& options, TFWindowModel& window) const {
    const TFFileUser& file = window.GetFileUser();
    UniversalPathList paths = options.attachments;
    file.ExpandVariables(paths);
    const FindOptions find{.filter = file.GetDefaultFileFilter()};
    const UniversalPath folder = file.GetDefaultParentPath();
    UniversalPathList found;
    for (const UniversalPath& path : paths) {
        if (UniversalPath resolved; FindFile({path}, folder, resolved, find)) found.push_back(resolved);
    }
    return found;
}

DBError CSendMailBase::SolveCalculation(DBData& value, int16_t slot, const TFMailOptions& options,
                                        TFWindowModel& window, const DBCursor& record,
                                        const DBCursor* portalRow) const {
    value.Clear();
    const DBCalcFormulaPtr& formula = options.calculations[slot].formula;
    if (!formula) return {};
    const DataAccessFilter filter(window, true);
    return formula->Solve(value, &record, portalRow);
}

DBError CSendMailBase::GetStringValueFromCalc(TFWindowModel& window, const DBRecordCursor& record,
                                              const DBCursor* portalRow, bool acrossFoundSet, unistring& text,
                                              int16_t slot, const TFMailOptions& options) const {
    DBData value;
    if (!acrossFoundSet) {
        const DBError error = SolveCalculation(value, slot, options, window, record, portalRow);
        text = value.GetAsUnistring();
        return error;
    }
    DBRecordCursor walk(record);
    walk.Set(KBegin);
    walk.BeginIteration();
    text.clear();
    DBError error;
    for (bool first = true; walk.GetNext(); first = false) {
        error = SolveCalculation(value, slot, options, window, walk, portalRow);
        if (error) break;
        const unistring part = value.GetAsUnistring();
        if (first) {
            text = part;
        } else if (!part.empty()) {
            text += u';' + part;
        }
    }
    walk.EndIteration();
    return error;
}

// The roads

DBError CSendMailBase::SendMailViaEmailClient(const unistring&, const unistring&, const unistring&, const unistring&,
                                              const unistring&, const UniversalPathList&, bool) const {
    return Error::kCommandUnavailable;
}

DBError CSendMailBase::SendMailViaSMTP(Task* task, const unistring& status, const unistring& to, const unistring& cc,
                                       const unistring& bcc, const unistring& subject, const unistring& message,
                                       const UniversalPathList& attachments, const unistring& senderName,
                                       const unistring& senderAddress, const unistring& replyTo,
                                       const unistring& server, int port, int16_t security, int16_t authentication,
                                       const unistring* user, const unistring* password) const {
    CMail mail(UTF8(status), UTF8(senderAddress), UTF8(senderName), UTF8(server), port,
               static_cast<CMail::SecurityType>(security), MailAuthentication(authentication),
               user ? UTF8(*user) : std::string(), password ? UTF8(*password) : std::string(), smtpCallback, task);
    mail.AddToRecipients(UTF8(to));
    mail.AddCcRecipients(UTF8(cc));
    mail.AddBccRecipients(UTF8(bcc));
    mail.AddReplyRecipients(UTF8(replyTo));
    mail.AddBody(UTF8(message), false);
    AddAttachments(mail, attachments);
    mail.SetSubject(UTF8(subject));
    return SendApart(Session(), [&] { return DBError(mail.Send()); });
}

namespace {

/// The addresses, text and files of a mail that goes through a mail service.
void AddServiceMailParts(CMail& mail, const CSendMailBase::MailInfos& info) {
    mail.AddToRecipients(UTF8(info.to));
    mail.AddCcRecipients(UTF8(info.cc));
    mail.AddBccRecipients(UTF8(info.bcc));
    mail.AddBody(UTF8(info.message), false);
    mail.AddReplyRecipients(UTF8(info.replyTo));
    AddAttachments(mail, info.attachments);
}

}  // namespace

DBError CSendMailBase::SendMailViaOAuthGoogle(Task* /*task*/, const unistring& status, const MailInfos& info,
                                              int16_t /*kind*/) const {
    const std::string key = NormalizePrivateKey(UTF8(info.privateKey));
    if (key.empty()) return Error::kOAuthKeyInvalid;
    CMail mail(UTF8(status), UTF8(info.email), UTF8(info.name), Auth::kOAuth, UTF8(info.userID),
               UTF8(info.serviceAccount), key);
    AddServiceMailParts(mail, info);
    mail.SetSubject(UTF8(info.subject));
    return SendWithCachedToken(Session(), mail, UTF8(info.serviceAccount) + UTF8(info.userID) + key);
}

DBError CSendMailBase::SendMailViaOAuthMicrosoft(Task* /*task*/, const unistring& status, const MailInfos& info,
                                                 int16_t /*kind*/) const {
    CMail mail(UTF8(status), UTF8(info.email), UTF8(info.name), Auth::kOAuth, UTF8(info.tenantID), UTF8(info.clientID),
               UTF8(info.clientSecret), UTF8(info.principalName));
    AddServiceMailParts(mail, info);
    mail.SetSubject(CutUTF8(UTF8(info.subject), kMaxMicrosoftSubjectBytes));
    return SendWithCachedToken(
        Session(), mail,
        UTF8(info.clientID) + UTF8(info.tenantID) + UTF8(info.principalName) + UTF8(info.clientSecret));
}

void CSendMailBase::smtpCallback(unsigned long /*sent*/, unsigned long /*total*/, void* context) {
    if (auto* task = static_cast<Task*>(context)) task->Continue(task->GetCurrent());
}

std::string CSendMailBase::NormalizePrivateKey(const std::string& key) {
    std::string text;
    for (size_t i = 0; i < key.size(); ++i) {
        if (key[i] == '\\' && i + 1 < key.size() && key[i + 1] == 'n') {
            ++i;
        } else if (key[i] != '\r') {
            text += key[i];
        }
    }
    const size_t header = text.find(kKeyHeader);
    const size_t footer = text.rfind(kKeyFooter);
    if (header == std::string::npos || footer == std::string::npos || footer < header + kKeyHeader.size()) return {};
    std::string body;
    for (size_t i = header + kKeyHeader.size(); i < footer; ++i) {
        if (!std::isspace(static_cast<unsigned char>(text[i]))) body += text[i];
    }
    return std::string(kKeyHeader) + '\n' + body + '\n' + std::string(kKeyFooter);
}

std::string CSendMailBase::CutUTF8(const std::string& text, size_t limit) {
    if (text.size() <= limit) return text;
    size_t end = limit;
    // A continuation byte cannot begin a character.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

}  // namespace Zelto
