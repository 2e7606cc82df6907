/*
 * Translates error codes from the file system, locking and connections into the codes that users
 * see, and puts errors into words. Two tables drive the translation: MapToPublishedError goes
 * through both and keeps the detail, while GetFileBasedMappedError uses the file table alone and
 * attaches a DBFileError with the path and the cause. GetErrorDescriptionString later asks that
 * detail for its text.
 */
#include "datacore/store/DBError.h"

#include "datacore/resource/ErrorMessages.h"
#include "datacore/store/DBFileError.h"
#include "strings/storage.h"

#include <filesystem>

namespace Zelto {
namespace {

struct Mapping {
    Error::Code internal;
    Error::Code published;
};

// Several internal codes share one published code, so the mapping cannot be undone; who needs the
// cause must get it from the DBFileError.
constexpr Mapping kFileErrors[] = {
    {Error::kFileNotFound, Error::kFileMissing},    {Error::kPermissionDenied, Error::kCannotOpenFile},
    {Error::kIOFailed, Error::kCannotOpenFile},     {Error::kFileNotOpen, Error::kCannotOpenFile},
    {Error::kFileExists, Error::kCannotCreateFile}, {Error::kCannotReplaceFile, Error::kCannotCreateFile},
    {Error::kShortWrite, Error::kDiskFull},
};

constexpr Mapping kOtherErrors[] = {
    {Error::kLockConflict, Error::kRecordLocked},
    {Error::kAuthenticationRejected, Error::kInvalidAccountOrPassword},
    {Error::kPromptCanceled, Error::kUserCanceled},
    {Error::kHostUnreachable, Error::kConnectionFailed},
    {Error::kHostNotResponding, Error::kConnectionTimedOut},
    {Error::kConnectionLost, Error::kHostDisconnected},
    {Error::kConnectionShutDown, Error::kHostDisconnected},
    {Error::kVerifiedRequestFailed, Error::kCertificateNotVerified},
};

// A code that the table does not list comes back unchanged, which GetFileBasedMappedError relies
// on to tell that nothing was mapped.
Error::Code Map(std::span<const Mapping> table, Error::Code code) {
    for (const Mapping& mapping : table) {
        if (mapping.internal == code) return mapping.published;
    }
    return code;
}

}  // namespace

unistring DBError::GetErrorString() const { return GetErrorMessage(*this); }

unistring DBError::GetErrorDescriptionString() const {
    const unistring detail = GetExtendedError() ? GetExtendedError()->GetText() : unistring();
    return detail.empty() ? GetErrorString() : GetErrorString() + u" (" + detail + u")";
}

// The range test depends on the order of the codes in Error: one inserted between its two ends
// counts as an encryption error too.
bool DBError::IsConnectionEncryptionError() const {
    const Code code = GetCode();
    return code == kSSLFailed || code == kURLSSLFailed ||
           (code >= kCertificateExpired && code <= kConnectionUnencrypted);
}

DBError DBError::MapToPublishedError() const {
    // No published code of the file table is listed as internal in the other, so at most one table
    // changes the code.
    return {Map(kOtherErrors, Map(kFileErrors, GetCode())), GetExtendedError()};
}

DBError DBError::GetFileBasedMappedError(const UniversalPath& path) const {
    const Code published = Map(kFileErrors, GetCode());
    // A mapped error loses its former detail: the new one keeps only the code of the cause.
    return published == GetCode() ? *this : DBError(DBFileError(published, *this, path));
}

Error DBFileError::CannotCreate(const Error& cause, const UniversalPath& path) {
    // Nothing found while creating means a missing parent: for /a/b/c it is /a/b that gets
    // reported.
    if (cause == Error::kFileNotFound) {
        return MissingFolder(UniversalPath::FromPosixPath(std::filesystem::path(path.GetPosixPath()).parent_path()));
    }
    // A disk that could not take the file is told as such, and so is a limit of the process.
    const bool told =
        cause == Error::kDiskFull || cause == Error::kFileTooLarge || cause == Error::kWriteFailed || IsLimit(cause);
    return DBFileError(told ? cause.GetCode() : Error::kCannotCreateFile, cause, path);
}

bool DBFileError::IsLimit(const Error& error) {
    return error == Error::kTooManyOpenFiles || error == Error::kOutOfMemory || error == Error::kCannotStartThread;
}

Error DBFileError::MissingFolder(const UniversalPath& folder) {
    const unistring message = FormatLocalized(StringId::kFolderMissing, {folder.GetCommandLineFormat()});
    return DBFileError(Error::kCannotCreateFile, Error::kFileNotFound, folder, message);
}

unistring DBFileError::GetText() const {
    unistring text = mPath.IsLocal() ? mPath.GetCommandLineFormat() : mPath.GetUserEntryFormat();
    if (!mMessage.empty() && mMessage.contains(text)) return mMessage;
    // The message of the cause is added only where it differs from the code, whose own message
    // GetErrorDescriptionString already puts in front.
    const unistring reason = mMessage.empty() && mFileError != GetCode() ? GetErrorMessage(mFileError) : mMessage;
    if (!text.empty() && !reason.empty()) text += u": ";
    return text + reason;
}

}  // namespace Zelto
