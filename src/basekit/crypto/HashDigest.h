#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct evp_md_ctx_st;

namespace Zelto {

/// A running message digest. Digests and keys are strings of raw bytes.
class HashDigest {
public:
    enum class Algorithm { kNone = 0, kSHA1 = 1, kMD5 = 2, kSHA256 = 3, kSHA512 = 4 };

    /// The digest of `kNone` is empty.
    explicit HashDigest(Algorithm algorithm);
    ~HashDigest();
    /// A copy goes on from where the original stands, and each goes its own way from then on.
    HashDigest(const HashDigest& other);
    HashDigest& operator=(const HashDigest& other);

    void Update(const void* bytes, size_t length);
    void Update(std::string_view bytes) { Update(bytes.data(), bytes.size()); }
    /// Gives the digest and starts again.
    std::string Finalize();

    static size_t GetSize(Algorithm algorithm);
    static std::string Compute(Algorithm algorithm, std::string_view bytes);
    static std::string HMAC(Algorithm algorithm, std::string_view key, std::string_view bytes);
    /// PBKDF2, for storing passwords. Empty when the arguments are unusable.
    static std::string DeriveKey(Algorithm algorithm, std::string_view password, std::string_view salt,
                                 unsigned iterations, size_t length);
    /// The iterations of DeriveKey that the calling thread has run, which is what a derivation costs: work that must
    /// take the same time whatever it finds can be seen to take it.
    static uint64_t GetIterationsDerived();
    /// Compares in a time that does not depend on where the bytes differ.
    static bool SecureEqual(std::string_view a, std::string_view b);

private:
    Algorithm mAlgorithm;
    evp_md_ctx_st* mContext = nullptr;
};

}  // namespace Zelto
