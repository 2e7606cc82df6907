#pragma once

// The syntax of theme CSS, a reduced CSS 2: CSSScanner.l has its tokens and CSSGrammar.y its rules. Nothing here knows
// what a name or a value means.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/style/css/Selector.h"

namespace Zelto {

struct CSSDeclaration {
    std::string property;
    /// Its terms as written, with one space between them and none around "/" and ",".
    std::string value;
    bool important = false;
};

/// One chain of selectors, with the declarations that it shares with the other chains of its rule.
struct CSSSelectorList {
    std::vector<Selector> selectors;                                  ///< Never empty.
    std::shared_ptr<const std::vector<CSSDeclaration>> declarations;  ///< Never null.
};

/// The chains of all rules, in the order written. A malformed declaration or selector is dropped; a colon with no blank
/// after it is malformed. A text that ends inside a rule gives nothing at all; one of any number of rules is read
/// whole.
std::vector<CSSSelectorList> parseCSS(std::string_view text);

}  // namespace Zelto
