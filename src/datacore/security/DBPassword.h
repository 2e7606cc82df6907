#pragma once

#include <array>
#include <cstdint>

#include "basekit/text/unistring.h"

namespace Zelto {

/// A password as it is stored: a random salt and a deliberately slow hash, which depend on nothing else and so verify
/// in any file. A new object is unset, and no text verifies against it.
class DBPassword {
public:
    using Salt = std::array<uint8_t, 10>;
    using PasswordHash = std::array<uint8_t, 20>;

    DBPassword() = default;
    explicit DBPassword(const unistring& password) { Set(password); }

    /// Hashes with a new salt. The empty password has no secret to guard, so its hash is quick to make and to verify.
    void Set(const unistring& password);
    void Set(const Salt& salt, const PasswordHash& hash);
    void Get(Salt& salt, PasswordHash& hash) const;

    bool IsSet() const { return *this != DBPassword(); }
    /// A password that no text verifies against, with a random salt and hash of this process's, whose check costs
    /// what that of a stored one does: a sign-in whose account is missing checks the text against it.
    static const DBPassword& StandIn();
    /// Case counts; composed and decomposed spellings of a character are the same.
    bool Verify(const unistring& password) const;

    bool operator==(const DBPassword&) const = default;

private:
    Salt mSalt{};
    PasswordHash mHash{};
};

}  // namespace Zelto
