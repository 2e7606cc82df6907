#pragma once

#include "basekit/core/Error.h"
#include "basekit/text/unistring.h"

namespace Zelto {

class UniversalPath;

/// An Error that can put itself into words. The two convert into each other freely.
class DBError : public Error {
public:
    using Error::Error;
    DBError() = default;
    DBError(Error error) : Error(std::move(error)) {}

    /// The message of the code; there is one for every code.
    unistring GetErrorString() const;
    /// The message, followed by what the detail has to say.
    unistring GetErrorDescriptionString() const;

    /// Whether a connection failed over its peer's certificate or its encryption.
    bool IsConnectionEncryptionError() const;
    /// The code that scripts and clients are shown for an internal one. Others stay as they are.
    DBError MapToPublishedError() const;
    /// Turns an error of the file system into the published one, with `path` as its detail. Others stay as they are.
    DBError GetFileBasedMappedError(const UniversalPath& path) const;
};

}  // namespace Zelto
