/*
 * Turns the parts of a message into one MIME tree by asking each child for its subtree and
 * attaching it.
 */
#include "engine/mail/MailParts.h"

#include <libetpan/libetpan.h>

#include "basekit/io/File.h"

namespace Zelto {

using tf_etpan::Owned;

Owned<mailmime> CMultiPart::GetMime(Owned<mailimf_fields> headers) {
    Owned<mailmime> message(mailmime_new_message_data(nullptr));
    if (!message) return nullptr;
    mailmime_set_imf_fields(message.get(), headers.release());
    for (const auto& part : mParts) {
        Owned<mailmime> child = part->GetMime(nullptr);
        // The tree owns the child only after a successful add, so the release must come last.
        if (!child || mailmime_smart_add_part(message.get(), child.get()) != MAILIMF_NO_ERROR) return nullptr;
        child.release();
    }
    return message;
}

CTextPart::CTextPart(std::string_view text) {
    char previous = '\0';
    for (char c : text.substr(0, text.find('\0'))) {
        // "\r" writes the break and a "\n" right after it nothing: "a\r\n\nb" keeps two breaks.
        if (c == '\r' || (c == '\n' && previous != '\r')) {
            mText += "\r\n";
        } else if (c != '\n') {
            mText += c;
        }
        previous = c;
    }
}

Owned<mailmime> CTextPart::GetMime(Owned<mailimf_fields>) {
    return tf_etpan::GetMailMimeText(mText, GetPartType() == Type::kTextHTML);
}

Owned<mailmime> CAttachmentPart::GetMime(Owned<mailimf_fields>) {
    // A true result is an error. A second call overwrites the bytes an earlier tree points to.
    if (File::ReadAll(UniversalPath::FromPosixPath(mPath), mContent)) return nullptr;
    return tf_etpan::GetMailMimeAttachment(mPath, mName, mContent);
}

}  // namespace Zelto
