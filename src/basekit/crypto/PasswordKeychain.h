#pragma once

#include "basekit/core/Error.h"

#include <functional>

namespace Zelto {

class UniversalPath;
class unistring;

/// The passwords that the user has stored for files. The library stores none: an application that has a keychain
/// supplies the way to it. Thread-safe.
class PasswordKeychain {
public:
    using Lookup = std::function<Error(const UniversalPath& file, unistring& name, unistring& password)>;

    /// An empty function takes the keychain away.
    static void SetLookup(Lookup lookup);
    /// kDataMissing without a keychain.
    static Error LookupPassword(const UniversalPath& file, unistring& name, unistring& password);
};

}  // namespace Zelto
