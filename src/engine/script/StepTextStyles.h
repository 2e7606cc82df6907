#pragma once

// The styles in which steps are printed: nine points, black.

#include "basekit/text/CharacterStyle.h"

namespace Zelto {

constexpr CharacterStyle MakeStepTextStyle(uint16_t faces) { return {kNoFont, 9, faces, CharacterStyle::kColor_Black}; }

inline constexpr CharacterStyle csPlain = MakeStepTextStyle(CharacterStyle::kPlain);
inline constexpr CharacterStyle csBold = MakeStepTextStyle(CharacterStyle::kBold);
inline constexpr CharacterStyle csItalic = MakeStepTextStyle(CharacterStyle::kItalic);
inline constexpr CharacterStyle csUnderline = MakeStepTextStyle(CharacterStyle::kUnderline);

}  // namespace Zelto
