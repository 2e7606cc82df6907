/*
 * Builds the libetpan objects a message needs: address lists, a date, a message id and the leaf
 * parts of its MIME tree. Functions that return an `Owned` object report failure as null and free
 * whatever was half built. Both address parsers go through `ParseInto` and both leaf makers
 * through `NewLeaf`, where each object passes to the library in steps. Until such a step succeeds,
 * the object still has to be freed here.
 */
#include "engine/mail/Etpan.h"

#include <libetpan/libetpan.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>

#include "basekit/core/QuadChar.h"
#include "basekit/io/UniversalPath.h"
#include "engine/mail/MailText.h"

namespace tf_etpan {
namespace {

using namespace Zelto;

/// SMTP allows no longer line, and the library would break one wherever that falls.
constexpr size_t kMaxLineLength = 997;

/// Documents for which the engine has no stream type.
constexpr std::pair<const char16_t*, const char*> kDocumentTypes[] = {
    {u".csv", "text/csv"},
    {u".doc", "application/msword"},
    {u".docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
    {u".gz", "application/gzip"},
    {u".htm", "text/html"},
    {u".html", "text/html"},
    {u".ics", "text/calendar"},
    {u".odp", "application/vnd.oasis.opendocument.presentation"},
    {u".ods", "application/vnd.oasis.opendocument.spreadsheet"},
    {u".odt", "application/vnd.oasis.opendocument.text"},
    {u".ppt", "application/vnd.ms-powerpoint"},
    {u".pptx", "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
    {u".rtf", "text/rtf"},
    {u".tab", "text/tab-separated-values"},
    {u".tsv", "text/tab-separated-values"},
    {u".vcf", "text/vcard"},
    {u".xls", "application/vnd.ms-excel"},
    {u".xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
    {u".xml", "application/xml"},
    {u".zip", "application/zip"},
};

/// The library's parsers stop where they cannot go on, and call that success.
template <class List, class Item>
bool ParseInto(List* list, const std::string& text, int (*parse)(const char*, size_t, size_t*, Item**),
               int (*add)(List*, Item*), void (*release)(Item*)) {
    Item* item = nullptr;
    size_t end = 0;
    // Line breaks are refused before parsing, because the header grammar accepts a folded line as
    // plain white space.
    if (TFMail::HasLineBreak(text) || parse(text.data(), text.size(), &end, &item) != MAILIMF_NO_ERROR) return false;
    // `end` is where the parser stopped, so anything but blanks and tabs behind it means that only
    // a part of the text was understood. Once added, the item belongs to the list.
    if (text.find_first_not_of(" \t", end) == std::string::npos && add(list, item) == MAILIMF_NO_ERROR) return true;
    release(item);
    return false;
}

// Counts bytes, not characters, and the carriage return counts too: 996 bytes of text with "\r\n"
// reach 997 and pass, while 997 bytes reach 998 and do not.
bool HasLongLine(const std::string& text) {
    size_t length = 0;
    for (char c : text) {
        length = c == '\n' ? 0 : length + 1;
        if (length > kMaxLineLength) return true;
    }
    return false;
}

bool AddCharset(mailmime_content* type) {
    mailmime_parameter* charset =
        mailmime_param_new_with_data(const_cast<char*>("charset"), const_cast<char*>(TFMail::DEST_CHARSET));
    // From here the parameter is freed along with the content type; if the append fails, it is
    // still ours to free.
    if (charset && clist_append(type->ct_parameters, charset) == 0) return true;
    if (charset) mailmime_parameter_free(charset);
    return false;
}

/// Takes over `fields`, which may be null.
Owned<mailmime> NewLeaf(const std::string& mediaType, mailmime_fields* fields, const std::string& content) {
    mailmime_content* type = mailmime_content_new_with_str(mediaType.c_str());
    // The charset has to be added while the type is still ours. `mailmime_new_empty` takes over
    // type and fields only when it succeeds, so after a null result both are freed below.
    Owned<mailmime> leaf(type && fields && AddCharset(type) ? mailmime_new_empty(type, fields) : nullptr);
    if (!leaf) {
        if (type) mailmime_content_free(type);
        if (fields) mailmime_fields_free(fields);
        return nullptr;
    }
    // The size is passed along, so zero bytes in a binary file do not cut it short. On failure the
    // reset frees the type and fields too, as the leaf owns them by now.
    if (mailmime_set_body_text(leaf.get(), const_cast<char*>(content.data()), content.size())) leaf.reset();
    return leaf;
}

}  // namespace

// Each overload calls the library's own free function, which also frees what the object contains.
// Release an `Owned` pointer only after its object has found a new owner.
void Deleter::operator()(mailimf_address_list* list) const { mailimf_address_list_free(list); }
void Deleter::operator()(mailimf_date_time* date) const { mailimf_date_time_free(date); }
void Deleter::operator()(mailimf_fields* fields) const { mailimf_fields_free(fields); }
void Deleter::operator()(mailimf_mailbox_list* list) const { mailimf_mailbox_list_free(list); }
void Deleter::operator()(mailmime* mime) const { mailmime_free(mime); }
void Deleter::operator()(mailsmtp* session) const { mailsmtp_free(session); }

Owned<mailimf_mailbox_list> ParseMailbox(const std::string& text) {
    Owned<mailimf_mailbox_list> list(mailimf_mailbox_list_new_empty());
    // An empty text skips the parser, which would reject it, so that null keeps the single meaning
    // of failure.
    if (list && !text.empty() &&
        !ParseInto(list.get(), text, mailimf_mailbox_parse, mailimf_mailbox_list_add, mailimf_mailbox_free)) {
        list.reset();
    }
    return list;
}

Owned<mailimf_address_list> ParseAddresses(const std::vector<std::string>& entries) {
    Owned<mailimf_address_list> list(mailimf_address_list_new_empty());
    for (const std::string& entry : entries) {
        // One bad entry discards the whole list, including the entries already parsed. With no
        // entries the loop is skipped, and the result is an empty list, or null if it could not be
        // allocated.
        if (!list ||
            !ParseInto(list.get(), entry, mailimf_address_parse, mailimf_address_list_add, mailimf_address_free)) {
            return nullptr;
        }
    }
    return list;
}

std::string mailimf_get_message_id(const std::string& domain) {
    // Stands for this machine when the sender's address gives no domain.
    static constexpr const char* kPlaceholderHost = "localhost";
    static constexpr size_t kMaxLength = 1023;
    static std::atomic<unsigned long> sCounter = 0;
    char id[kMaxLength + 1];
    // Time, counter and process id are written in hexadecimal: the first id of process 1234 at
    // second 255 contains ".ff.1.4d2@". The counter separates ids made within one second, and the
    // process id those of processes running side by side. An overlong domain is cut at the
    // buffer's end.
    std::snprintf(id, sizeof id, "Tessaform.%lx.%lx.%x@%s", static_cast<unsigned long>(std::time(nullptr)), ++sCounter,
                  static_cast<unsigned>(getpid()), domain.empty() ? kPlaceholderHost : domain.c_str());
    return id;
}

Owned<mailimf_date_time> mailimf_get_date(std::time_t time) {
    std::tm local{};
    // `localtime_r` need not read the time zone setting itself, so this makes a changed zone
    // count.
    tzset();
    if (!localtime_r(&time, &local)) return nullptr;
    const int offsetMinutes = static_cast<int>(local.tm_gmtoff / 60);
    // The library wants the zone as decimal hhmm. An offset of 19800 seconds is 330 minutes and
    // gives 5 * 100 + 30 = 530; -12600 seconds gives -300 - 30 = -330, since quotient and
    // remainder share their sign.
    return Owned<mailimf_date_time>(mailimf_date_time_new(local.tm_mday, local.tm_mon + 1, local.tm_year + 1900,
                                                          local.tm_hour, local.tm_min, local.tm_sec,
                                                          offsetMinutes / 60 * 100 + offsetMinutes % 60));
}

Owned<mailmime> GetMailMimeText(const std::string& text, bool html) {
    // Quoted-printable would read better, but the library doubles a blank at the end of a line in it.
    const int encoding = HasLongLine(text) ? MAILMIME_MECHANISM_BASE64 : MAILMIME_MECHANISM_8BIT;
    return NewLeaf(html ? "text/html" : "text/plain", mailmime_fields_new_encoding(encoding), text);
}

Owned<mailmime> GetMailMimeAttachment(const std::string& path, const std::string& name, const std::string& content) {
    // The fields take over the name and release it with `free`, hence the `strdup`.
    mailmime_fields* fields = mailmime_fields_new_filename(MAILMIME_DISPOSITION_TYPE_ATTACHMENT, strdup(name.c_str()),
                                                           MAILMIME_MECHANISM_BASE64);
    return NewLeaf(get_mime_type_for_file(path), fields, content);
}

std::string get_mime_type_for_file(const std::string& path) {
    const unistring extension = UniversalPath::FromPosixPath(path).GetExtension();
    // The table comes before the engine's types and so wins where both know an extension. Case is
    // ignored: ".CSV" gives "text/csv".
    for (const auto& [known, type] : kDocumentTypes) {
        if (extension.CaseInsensitiveEqual(known)) return type;
    }
    return std::string(QuadChar::GetTypeFromFileExtension(extension).GetMIMEType());
}

}  // namespace tf_etpan
