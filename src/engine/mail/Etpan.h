#pragma once

// What the mail classes add to libetpan. Texts are UTF-8.

#include <ctime>
#include <memory>
#include <string>
#include <vector>

struct mailimf_address_list;
struct mailimf_date_time;
struct mailimf_fields;
struct mailimf_mailbox_list;
struct mailmime;
struct mailsmtp;

namespace tf_etpan {

struct Deleter {
    void operator()(mailimf_address_list* list) const;
    void operator()(mailimf_date_time* date) const;
    void operator()(mailimf_fields* fields) const;
    void operator()(mailimf_mailbox_list* list) const;
    void operator()(mailmime* mime) const;
    /// Says goodbye to the server first.
    void operator()(mailsmtp* session) const;
};

template <class T>
using Owned = std::unique_ptr<T, Deleter>;

/// Null unless the whole text is one mailbox; the empty text gives an empty list.
Owned<mailimf_mailbox_list> ParseMailbox(const std::string& text);
/// Null unless each entry is, as a whole, one address.
Owned<mailimf_address_list> ParseAddresses(const std::vector<std::string>& entries);

/// A new id, without its angle brackets. An empty domain stands for this machine. Thread-safe.
std::string mailimf_get_message_id(const std::string& domain);
/// The local time with its offset from UTC.
Owned<mailimf_date_time> mailimf_get_date(std::time_t time);

// A part reads its content when it is written, so the content must outlive it.

Owned<mailmime> GetMailMimeText(const std::string& text, bool html);
/// `path` only gives the media type.
Owned<mailmime> GetMailMimeAttachment(const std::string& path, const std::string& name, const std::string& content);

/// By the extension; "application/octet-stream" when that is unknown.
std::string get_mime_type_for_file(const std::string& path);

}  // namespace tf_etpan
