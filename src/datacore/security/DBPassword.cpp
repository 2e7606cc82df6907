#include "datacore/security/DBPassword.h"

#include <cstring>

#include "basekit/core/BlobProxy.h"
#include "basekit/crypto/HashDigest.h"
#include "basekit/crypto/Random.h"
#include "basekit/text/Unicode.h"
#include "basekit/text/unistringSecure.h"

namespace Zelto {
namespace {

/// Rounds of PBKDF2 with SHA-512. Stored passwords do not record the number, so it can never change.
constexpr unsigned kRounds = 210'000;

template <size_t N>
std::string_view View(const std::array<uint8_t, N>& bytes) {
    return BlobProxy(bytes.data(), N).AsStringView();
}

std::string Hash(const unistring& password, const DBPassword::Salt& salt) {
    std::string bytes = unistringSecure(Unicode::Compose(password)).ToUTF8();
    std::string hash = HashDigest::DeriveKey(HashDigest::Algorithm::kSHA512, bytes, View(salt),
                                             password.empty() ? 1 : kRounds, sizeof(DBPassword::PasswordHash));
    explicit_bzero(bytes.data(), bytes.size());
    return hash;
}

}  // namespace

void DBPassword::Set(const unistring& password) {
    Random::Fill(mSalt.data(), mSalt.size());
    mHash = {};
    Hash(password, mSalt).copy(reinterpret_cast<char*>(mHash.data()), mHash.size());
}

void DBPassword::Set(const Salt& salt, const PasswordHash& hash) {
    mSalt = salt;
    mHash = hash;
}

void DBPassword::Get(Salt& salt, PasswordHash& hash) const {
    salt = mSalt;
    hash = mHash;
}

const DBPassword& DBPassword::StandIn() {
    static const DBPassword standIn = [] {
        Salt salt;
        PasswordHash hash;
        Random::Fill(salt.data(), salt.size());
        Random::Fill(hash.data(), hash.size());
        DBPassword password;
        password.Set(salt, hash);
        return password;
    }();
    return standIn;
}

bool DBPassword::Verify(const unistring& password) const {
    return HashDigest::SecureEqual(Hash(password, mSalt), View(mHash)) && IsSet();
}

}  // namespace Zelto
