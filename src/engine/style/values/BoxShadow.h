#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/style/values/Color.h"
#include "engine/style/values/Length.h"

namespace TFStyle {

enum class BoxShadowType : std::int32_t { kNone = 0, kShadow = 1 };

/// One shadow of an object's box.
struct BoxShadow {
    enum class ArgumentType { kInvalid = 0, kColor = 1, kLength = 2, kInset = 3 };

    /// What one word of a shadow's CSS is.
    static ArgumentType GetArgumentType(std::string_view word);

    /// Reads "none", or two to four lengths with a colour and "inset" anywhere among them; what the text does not give
    /// stays. A failure leaves the type `kNone` and may have changed the rest.
    bool InitFromCSS(std::string_view text);

    std::string GetCSS() const;
    std::string GetWebCSS() const;

    void Serialize(TFLayoutPB::BoxShadow* message) const;
    /// A colour channel or a part of a length that is not stored stays. Always true.
    bool Deserialize(const TFLayoutPB::BoxShadow& message);

    bool operator==(const BoxShadow&) const = default;

    BoxShadowType type = BoxShadowType::kNone;
    bool inset = false;
    Color color = kBlackColor;
    Length horzOffset = kDefaultLength;
    Length vertOffset = kDefaultLength;
    Length blurDistance = kDefaultLength;
    Length spreadDistance = kDefaultLength;
};

}  // namespace TFStyle
