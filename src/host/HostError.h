#pragma once

#include <initializer_list>

#include "basekit/core/Error.h"
#include "basekit/io/UniversalPath.h"
#include "basekit/text/unistring.h"
#include "datacore/resource/DBResource.h"

namespace Zelto {

class DBFile;
class DBFileUser;

/// Says what an error is about, and why it arose, in words for the user.
class HostError : public ExtendedError {
public:
    /// `subject` is one of the kHost...Subject strings.
    HostError(Error::Code code, ResourceId subject, const unistring& name, const unistring& reason);

    /// With the error's own words as the reason. No error, and one that has its subject already, stay as they are.
    static Error About(ResourceId subject, const unistring& name, const Error& error);
    /// As About, followed by what the user can do about it.
    static Error About(ResourceId subject, const unistring& name, const Error& error, const unistring& advice);
    /// As About, with the code as it stands: a script's error, which is already the code that the script saw.
    static Error AboutAsSeen(ResourceId subject, const unistring& name, const Error& error);
    /// kNoPrivilege about the file's account: which privilege set it has, and that the set does not allow `lack`, whose
    /// "^1" is `member`.
    static Error Refusal(const DBFileUser& file, ResourceId lack, const unistring& member = {});
    /// The error of a read of the file that failed, about the file, or about `name` when it is given, such as the
    /// file of which this one is a copy; none while every read of it has succeeded. What a command made of its reads
    /// is then not kept, and the command fails with this error in place of its own, since the read may have left rows
    /// out.
    static Error FailedRead(const DBFile& file, const unistring& name = {});
    /// kInvalidName about the first of the paths that was made of bytes that are not UTF-8, showing them; none where
    /// there is none. Such a path is refused before any file is touched: as text it would lead to the file whose name
    /// has U+FFFD in place of the bytes.
    static Error NotUTF8(std::initializer_list<const UniversalPath*> paths);
    /// kFileNotOpen, in the words of its code, for a user of a file that its session has closed (`CloseFileUser`), as
    /// a data API request to it is refused; none while the file is open. Every operation of the host on a file user
    /// asks this first, before it touches the file, so that none answers a closed file with an empty result.
    static Error NotOpen(const DBFileUser& file);
    /// One line, which ends with the code.
    static unistring Describe(const Error& error);
    /// The error with `reason` in place of the words of its code, about what it was about; no error stays none.
    static Error Reword(const Error& error, const unistring& reason);
    /// The error with `advice` at the end of its words; no error stays none.
    static Error Advise(const Error& error, const unistring& advice);
    /// The detail of the error that `About` put in words, of that class; else null.
    template <class Detail>
    static const Detail* GetCause(const Error& error) {
        const auto* words = error.GetExtendedError<HostError>();
        return dynamic_cast<const Detail*>(words ? words->mCause.get() : error.GetExtendedError());
    }

    unistring GetText() const override { return mText; }

private:
    static Error Describing(ResourceId subject, const unistring& name, const Error& error, const unistring& advice,
                            bool publish);

    HostError(Error::Code code, unistring text, RefCountedObjPtr<const ExtendedError> cause = nullptr)
        : ExtendedError(code), mText(std::move(text)), mCause(std::move(cause)) {}

    unistring mText;
    RefCountedObjPtr<const ExtendedError> mCause;
};

}  // namespace Zelto
