#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "basekit/text/ParagraphStyle.h"

namespace TFStyle {

/// The tab stops of a paragraph, in order of entry.
struct ParaStyleTabInfo : std::vector<Zelto::ParagraphStyle::TabInfo> {
    using vector::vector;

    /// Takes spaces off the front of `rest`, and answers the character after them, 0 at the end.
    static char IgnoreWhitespace(std::string_view& rest);

    /// Appends the stops of a text like "36 left, 72 decimal '.', 144 right '-'". Those before a failure stay.
    bool InitFromCSS(std::string_view text);
    /// Leaves out stops without a type.
    std::string GetCSS() const;
};

}  // namespace TFStyle
