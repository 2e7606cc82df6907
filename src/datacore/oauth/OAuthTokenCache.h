#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace Zelto {

/// Access tokens by the credentials that earned them, with their expiry in seconds since 1970. The credentials are
/// kept only as digests. Thread-safe.
class OAuthTokenCache {
public:
    /// Finds expired tokens too.
    bool GetOAuthTokenKey(const std::string& key, std::string& token, int32_t& expiry) const;
    /// Both set the entry, whether or not there is one, as two threads may fetch a token at once.
    void AddTokenExpiration(const std::string& key, const std::string& token, int32_t expiry);
    void UpdateTokenExpiration(const std::string& key, const std::string& token, int32_t expiry) {
        AddTokenExpiration(key, token, expiry);
    }

private:
    struct Entry {
        std::string token;
        int32_t expiry;
    };

    mutable std::mutex mTokenMutex;
    std::map<std::string, Entry> mTokens;
};

}  // namespace Zelto
