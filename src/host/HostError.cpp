/*
 * Builds errors whose text reads "subject: reason", and later changes that text without losing the
 * subject. The About functions all go through Describing, which keeps the detail of the original
 * error as the cause, where GetCause finds it. Reword and Advise take such an error apart and make
 * a new one with the same code. Describe turns any error, worded here or not, into its final line.
 */
#include "host/HostError.h"

#include "datacore/file/DBFile.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/security/DBPrivileges.h"
#include "datacore/store/DBError.h"
#include "strings/host.h"

namespace Zelto {

HostError::HostError(Error::Code code, ResourceId subject, const unistring& name, const unistring& reason)
    : ExtendedError(code), mText(FormatLocalized(subject, {name}) + u": " + reason) {}

Error HostError::NotUTF8(std::initializer_list<const UniversalPath*> paths) {
    for (const UniversalPath* path : paths) {
        if (!path->IsNotUTF8()) continue;
        return HostError(Error::kInvalidName, StringId::kHostFileSubject, path->GetShownFormat(),
                         Localized(StringId::kHostNameNotUTF8));
    }
    return {};
}

Error HostError::NotOpen(const DBFileUser& file) {
    if (file.IsOpen()) return {};
    return Error::kFileNotOpen;
}

Error HostError::About(ResourceId subject, const unistring& name, const Error& error) {
    return About(subject, name, error, {});
}

Error HostError::About(ResourceId subject, const unistring& name, const Error& error, const unistring& advice) {
    return Describing(subject, name, error, advice, true);
}

Error HostError::AboutAsSeen(ResourceId subject, const unistring& name, const Error& error) {
    return Describing(subject, name, error, {}, false);
}

// With `publish`, the error returned also carries the mapped code, not just its words. The text
// grows in order: the words of the code, what the detail adds, then the advice.
Error HostError::Describing(ResourceId subject, const unistring& name, const Error& error, const unistring& advice,
                            bool publish) {
    // The innermost subject wins: a caller further out can pass the error through About again
    // without naming it twice.
    if (!error || error.GetExtendedError<HostError>()) return error;
    const DBError published = publish ? DBError(error).MapToPublishedError() : DBError(error);
    unistring reason = published.GetErrorString();
    // A file's detail is mostly its name again, which is said once, before what the detail adds.
    const ExtendedError* detail = error.GetExtendedError();
    unistring text = detail ? detail->GetText().Trimmed() : unistring();
    // For the name "a.db", the detail "a.db: locked" is cut to "locked", and the reason ends in ":
    // locked". A detail that is merely part of the name adds nothing.
    if (const unistring named = name + u": "; text.starts_with(named))
        text = unistring(text.view().substr(named.size()));
    if (!name.contains(text)) reason += u": " + text;
    if (!advice.empty()) reason += u" " + advice;
    HostError words(published.GetCode(), subject, name, reason);
    words.mCause = detail;
    return words;
}

Error HostError::Refusal(const DBFileUser& file, ResourceId lack, const unistring& member) {
    const unistring set = DBPrivileges(file).GetName();
    const unistring reason = FormatLocalized(StringId::kHostPrivilegeLacks, {set, FormatLocalized(lack, {member})});
    return HostError(Error::kNoPrivilege, StringId::kHostAccountSubject, file.GetAccountName(), reason);
}

Error HostError::FailedRead(const DBFile& file, const unistring& name) {
    if (file.IsHealthy()) return {};
    return About(StringId::kHostFileSubject, name.empty() ? file.GetPath().GetCommandLineFormat() : name,
                 file.GetFailure());
}

unistring HostError::Describe(const Error& error) {
    const auto* detail = error.GetExtendedError<HostError>();
    unistring text = detail ? detail->GetText() : DBError(error).GetErrorDescriptionString();
    // Names and reasons can hold line breaks, which would split the single line.
    text.ReplaceAllNewLines(u' ');
    return FormatLocalized(StringId::kHostErrorLine, {text, unistring::NumToString(error.GetNumber())});
}

Error HostError::Reword(const Error& error, const unistring& reason) {
    if (!error) return error;
    // Mapped as Describing does when it publishes, so that the same words can be found in the
    // text.
    const unistring words = DBError(error).MapToPublishedError().GetErrorString();
    const auto* detail = error.GetExtendedError<HostError>();
    unistring text = detail ? detail->GetText() : unistring();
    // What the error is about comes before the words of its code.
    if (const size_t place = text.rfind(u": " + words); place != unistring::npos) {
        // The 2 keeps the colon and the space. With the words "Locked" and the reason "Busy",
        // "File a.db: Locked: by a user" becomes "File a.db: Busy"; what followed the words goes
        // too. The last match is taken, since the name may hold the same words.
        text = unistring(text.view().substr(0, place + 2)) + reason;
    } else {
        text = reason;
    }
    return HostError(error.GetCode(), std::move(text), detail ? detail->mCause : nullptr);
}

Error HostError::Advise(const Error& error, const unistring& advice) {
    if (!error) return error;
    const auto* detail = error.GetExtendedError<HostError>();
    unistring text = detail ? detail->GetText() : DBError(error).GetErrorDescriptionString();
    RefCountedObjPtr<const ExtendedError> cause = detail ? detail->mCause : nullptr;
    // A detail of another class becomes the cause, so GetCause finds it after the advice as it did
    // before.
    if (!detail && error.GetExtendedError()) cause = error.GetExtendedError();
    // Joined without a space, unlike in Describing, so the advice must bring its own separator.
    return HostError(error.GetCode(), text + advice, std::move(cause));
}

}  // namespace Zelto
