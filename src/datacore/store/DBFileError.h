#pragma once

#include "basekit/core/Error.h"
#include "basekit/io/UniversalPath.h"

namespace Zelto {

/// Tells which file an error is about: `return DBFileError(Error::kFileMissing, path);`
class DBFileError : public ExtendedError {
public:
    DBFileError(Error::Code code, const UniversalPath& path, const unistring& message = {})
        : ExtendedError(code), mPath(path), mMessage(message), mFileError(code) {}
    /// `cause` is what the file system answered.
    DBFileError(Error::Code code, const Error& cause, const UniversalPath& path, const unistring& message = {})
        : ExtendedError(code), mPath(path), mMessage(message), mFileError(cause.GetCode()) {}

    /// kCannotCreateFile about the file, for the cause; the cause itself where the disk could not take the file
    /// (kDiskFull, kFileTooLarge, kWriteFailed), and a limit (IsLimit). Where nothing is
    /// found (kFileNotFound), it is the file's folder that is missing, and the error says so.
    static Error CannotCreate(const Error& cause, const UniversalPath& path);
    /// Whether the error is a limit of the process that the work reached (too many open files, not enough memory, no
    /// further thread), which is told as itself rather than as what it kept from being done.
    static bool IsLimit(const Error& error);
    /// kCannotCreateFile, for want of the folder in which a file was to be made.
    static Error MissingFolder(const UniversalPath& folder);

    /// The detail of `error`, or null.
    static const DBFileError* Retrieve(const Error& error) { return error.GetExtendedError<DBFileError>(); }

    const UniversalPath& GetPath() const { return mPath; }
    const unistring& GetMessage() const { return mMessage; }
    /// The cause; without one, the code.
    Error::Code GetFileError() const { return mFileError; }
    /// The path and the reason; a message that names the path stands alone.
    unistring GetText() const override;

private:
    UniversalPath mPath;
    unistring mMessage;
    Error::Code mFileError;
};

}  // namespace Zelto
