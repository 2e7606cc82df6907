#include "datacore/oauth/OAuthTokenCache.h"

#include "basekit/crypto/HashDigest.h"

namespace Zelto {
namespace {

std::string Digest(const std::string& key) { return HashDigest::Compute(HashDigest::Algorithm::kSHA256, key); }

}  // namespace

bool OAuthTokenCache::GetOAuthTokenKey(const std::string& key, std::string& token, int32_t& expiry) const {
    const std::lock_guard lock(mTokenMutex);
    const auto entry = mTokens.find(Digest(key));
    if (entry == mTokens.end()) return false;
    token = entry->second.token;
    expiry = entry->second.expiry;
    return true;
}

void OAuthTokenCache::AddTokenExpiration(const std::string& key, const std::string& token, int32_t expiry) {
    const std::lock_guard lock(mTokenMutex);
    mTokens[Digest(key)] = {token, expiry};
}

}  // namespace Zelto
