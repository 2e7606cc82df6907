#pragma once

#include <string>
#include <string_view>

#include "engine/Zelto/TFLayout/ProtoBuf/MessagesFwd.h"
#include "engine/style/values/Keywords.h"

namespace TFStyle {

/// How a background image repeats along each axis.
struct BackgroundRepeat {
    /// `kUnset` for a word that is no keyword.
    static BackgroundRepeatValue ParseValue(std::string_view word);
    static std::string PrintValue(BackgroundRepeatValue value);

    /// Reads "repeat-x", "repeat-y", one word for both axes or a word for each. Only the number of words can be wrong.
    bool InitFromCSS(std::string_view text);
    std::string GetCSS() const;

    void Serialize(TFLayoutPB::BackgroundRepeat* message) const;
    /// Always true.
    bool Deserialize(const TFLayoutPB::BackgroundRepeat& message);

    bool operator==(const BackgroundRepeat&) const = default;

    BackgroundRepeatValue x = BackgroundRepeatValue::kNoRepeat;
    BackgroundRepeatValue y = BackgroundRepeatValue::kNoRepeat;
};

}  // namespace TFStyle
