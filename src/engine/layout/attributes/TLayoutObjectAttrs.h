#pragma once

#include "engine/layout/attributes/TLayoutBaseObjectAttrs.h"
#include "engine/style/store/ObjectStyle.h"

namespace Zelto {

class DBFileUser;

/// The stored attributes of a layout object together with its style.
struct TLayoutObjectAttrs : TLayoutBaseObjectAttrs {
    /// Takes the style of `object`, but not its stored attributes.
    explicit TLayoutObjectAttrs(const LayoutObject* object = nullptr);
    /// Leaves the style empty.
    TLayoutObjectAttrs& operator=(const TLayoutBaseObjectAttrs& base);

    /// The attributes of a new object: black text on white, in a thin black border.
    void Init(const DBFileUser& file, int fontID, int fontSize);
    void Init(const DBFileUser& file, const Locale& locale, int fontID, int fontSize);

    CharacterStyle GetTextStyle(const TFStyle::State& state) const;
    void SetTextStyle(const CharacterStyle& text, const TFStyle::State& state, bool alwaysSetSize = false);
    ParagraphStyle GetParaStyle(const TFStyle::State& state) const;
    void SetParaStyle(const ParagraphStyle& paragraph, const TFStyle::State& state);

    ObjectStyle style;
    /// Set by the two setters: the object that gets the bag then drops the text values that its theme gives anyway.
    bool styleChanged = false;
};

}  // namespace Zelto
