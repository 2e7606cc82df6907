#pragma once

#include <array>
#include <compare>
#include <cstdint>

#include "basekit/text/unistring.h"

namespace Zelto {

/// A 16-byte universally unique id; all zeros when new.
class UUniqueID {
public:
    using Bytes = std::array<uint8_t, 16>;

    UUniqueID() = default;
    explicit UUniqueID(const Bytes& bytes) : mBytes(bytes) {}

    /// A new random id.
    [[nodiscard]] static UUniqueID Generate();
    static unistring GenerateAsHex(bool withHyphens = true) { return Generate().ConvertToHex(withHyphens); }

    /// 32 upper-case digits, with hyphens grouped 8-4-4-4-12.
    unistring ConvertToHex(bool withHyphens = true) const;
    /// Reads either form in either case. False, changing nothing, for any other text.
    bool SetFromHex(const unistring& text);
    static bool IsValid(const unistring& text) { return UUniqueID().SetFromHex(text); }

    bool IsNull() const { return mBytes == Bytes{}; }
    void Clear() { mBytes = {}; }
    const Bytes& GetBytes() const { return mBytes; }

    auto operator<=>(const UUniqueID&) const = default;

private:
    Bytes mBytes{};
};

}  // namespace Zelto
