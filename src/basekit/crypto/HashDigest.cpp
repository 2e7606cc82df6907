/*
 * Runs digests, HMAC and PBKDF2 through OpenSSL, with the methods taken from one table. A
 * HashDigest owns its context, and a null context means that there is no method: Update then does
 * nothing and Finalize gives an empty string. The static functions keep no digest state between
 * calls; only the count of derived iterations lasts, separately for each thread.
 */
#include "basekit/crypto/HashDigest.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <climits>
#include <new>
#include <utility>

namespace Zelto {
namespace {

/// Fetched once: naming the method anew for each digest costs more than a short digest itself.
const EVP_MD* MethodOf(HashDigest::Algorithm algorithm) {
    // The entries stand in the order of the enum values, which index them. A failed fetch leaves
    // null, which is handled like kNone. The "-fips" query lifts a default FIPS requirement for
    // MD5, which could otherwise not be fetched under one.
    static const EVP_MD* const sMethods[] = {
        nullptr,
        EVP_MD_fetch(nullptr, "SHA1", nullptr),
        EVP_MD_fetch(nullptr, "MD5", "-fips"),
        EVP_MD_fetch(nullptr, "SHA256", nullptr),
        EVP_MD_fetch(nullptr, "SHA512", nullptr),
    };
    const auto index = static_cast<size_t>(algorithm);
    return index < std::size(sMethods) ? sMethods[index] : nullptr;
}

const unsigned char* Unsigned(std::string_view bytes) {
    // An empty view may hold a null pointer, so OpenSSL gets a valid address with a length of
    // zero.
    return reinterpret_cast<const unsigned char*>(bytes.empty() ? "" : bytes.data());
}

unsigned char* Writable(std::string& bytes) { return reinterpret_cast<unsigned char*>(bytes.data()); }

}  // namespace

HashDigest::HashDigest(Algorithm algorithm) : mAlgorithm(algorithm) {
    if (!MethodOf(algorithm)) return;
    mContext = EVP_MD_CTX_new();
    if (!mContext) throw std::bad_alloc();
    EVP_DigestInit_ex(mContext, MethodOf(algorithm), nullptr);
}

HashDigest::~HashDigest() { EVP_MD_CTX_free(mContext); }

HashDigest::HashDigest(const HashDigest& other) : mAlgorithm(other.mAlgorithm) {
    if (!other.mContext) return;
    mContext = EVP_MD_CTX_new();
    if (!mContext || !EVP_MD_CTX_copy_ex(mContext, other.mContext)) {
        // The destructor doesn't run when a constructor throws, so the context is freed here;
        // freeing null does nothing.
        EVP_MD_CTX_free(mContext);
        throw std::bad_alloc();
    }
}

HashDigest& HashDigest::operator=(const HashDigest& other) {
    if (this != &other) {
        // The copy may throw, so it is made before this object changes. After the swaps it holds
        // the old context and frees it.
        HashDigest copy(other);
        std::swap(mAlgorithm, copy.mAlgorithm);
        std::swap(mContext, copy.mContext);
    }
    return *this;
}

void HashDigest::Update(const void* bytes, size_t length) {
    if (mContext) EVP_DigestUpdate(mContext, bytes, length);
}

std::string HashDigest::Finalize() {
    // OpenSSL writes straight into the string, so it needs its full size beforehand.
    std::string digest(GetSize(mAlgorithm), '\0');
    if (!mContext) return digest;
    EVP_DigestFinal_ex(mContext, Writable(digest), nullptr);
    // A finished context takes no more data until it is initialised again; this makes the object
    // ready for the next digest.
    EVP_DigestInit_ex(mContext, MethodOf(mAlgorithm), nullptr);
    return digest;
}

size_t HashDigest::GetSize(Algorithm algorithm) {
    const EVP_MD* method = MethodOf(algorithm);
    return method ? EVP_MD_get_size(method) : 0;
}

std::string HashDigest::Compute(Algorithm algorithm, std::string_view bytes) {
    HashDigest digest(algorithm);
    digest.Update(bytes);
    return digest.Finalize();
}

std::string HashDigest::HMAC(Algorithm algorithm, std::string_view key, std::string_view bytes) {
    std::string code(GetSize(algorithm), '\0');
    // OpenSSL takes the key length as an int. An empty code means that there is no method, and the
    // call is skipped.
    const bool done =
        !code.empty() && key.size() <= INT_MAX &&
        ::HMAC(MethodOf(algorithm), Unsigned(key), key.size(), Unsigned(bytes), bytes.size(), Writable(code), nullptr);
    return done ? code : std::string();
}

namespace {
thread_local uint64_t tIterationsDerived = 0;
}  // namespace

std::string HashDigest::DeriveKey(Algorithm algorithm, std::string_view password, std::string_view salt,
                                  unsigned iterations, size_t length) {
    // INT_MAX has all its lower bits set, so the combined value exceeds it exactly when at least
    // one of the four does. One test thus covers each conversion to int below.
    if (!MethodOf(algorithm) || (password.size() | salt.size() | iterations | length) > INT_MAX) return {};
    // Refused arguments have returned by now and count nothing; a derivation that OpenSSL fails
    // still counts in full.
    tIterationsDerived += iterations;
    std::string key(length, '\0');
    const bool done = PKCS5_PBKDF2_HMAC(password.data(), password.size(), Unsigned(salt), salt.size(), iterations,
                                        MethodOf(algorithm), length, Writable(key));
    return done ? key : std::string();
}

uint64_t HashDigest::GetIterationsDerived() { return tIterationsDerived; }

bool HashDigest::SecureEqual(std::string_view a, std::string_view b) {
    // Different lengths return at once, so the length can show in the time; only the contents are
    // compared in constant time.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace Zelto
