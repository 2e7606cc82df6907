#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace Zelto {

/// An identity provider that a host offers for signing in. Texts are UTF-8.
struct OAuthProviderInfo {
    /// Hosts know the providers from 2 to 9; the library itself deals only with those named here.
    enum class ProviderID : int32_t {
        kNone = 0,
        kGoogle = 3,
        kMicrosoft = 4,
    };
    /// Only the host and its connection give these numbers a meaning.
    enum class AuthType : int32_t {};

    std::string name;
    std::string displayName;
    bool hasCustomName = false;
    ProviderID providerID = ProviderID::kNone;
};

/// By name.
using OAuthProviderMap = std::map<std::string, std::shared_ptr<OAuthProviderInfo>>;

}  // namespace Zelto
