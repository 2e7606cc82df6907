#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "basekit/text/unistring.h"
#include "engine/style/css/Selector.h"
#include "engine/style/values/CSSParsingContext.h"

namespace TFStyle {
class ObjectType;
}

namespace Zelto {

class IStyle;
class ThemeDef;
struct CSSSelectorList;

/// Reads theme CSS into styles. A rule looks like
///
///     portal edit_box.Name:hover .inner_border { padding: 1pt 2pt; }
///
/// with optional enclosing types, style name, state and component. A rule or a declaration that cannot be used is
/// skipped, and logged when the context has a logger; a text that does not parse changes nothing. Targets are never
/// cleared first. Several parsers may work at once.
class CSSParser : public CSSParsingContext {
public:
    using CSSParsingContext::CSSParsingContext;

    /// Adds the default and named styles of a theme's CSS.
    void PopulateThemeFromCSS(ThemeDef& theme, std::string_view css) const;
    /// Adds all rules to one style, whatever type they name; "self" is one.
    void PopulateIStyleFromCSS(IStyle& style, std::string_view css) const;
    /// The type of the first selector of the first rule; null when it names none.
    const TFStyle::ObjectType* GetObjectTypeFromCSS(std::string_view css) const;
    std::string IStyleToString(const IStyle& style) const;

    static bool IsShortHand(std::string_view property);

private:
    /// Once validated: any ancestors, the primary selector, the component selector.
    using Selectors = std::vector<Selector>;
    enum class SelfType : bool { kRejected, kAllowed };

    // Each answers true when it rejects the selectors, and fills in what they leave to defaults.
    bool ParseAndValidateSelectors(const CSSSelectorList& entry, Selectors& selectors, SelfType self) const;
    bool ValidateStandardSelectors(Selectors& selectors, SelfType self) const;
    bool ValidatePrimarySelector(Selector& primary, const Selectors& selectors, SelfType self) const;
    static unistring SelectorToString(const Selectors& selectors);

    void PopulateIStyle(const CSSSelectorList& entry, const Selectors& selectors, IStyle& style) const;
    void ParseShorthandProperty(std::string_view name, std::string_view value, IStyle& style,
                                const Selectors& selectors) const;
    void ParseProperty(std::string_view name, std::string_view value, IStyle& style, const Selectors& selectors) const;
};

}  // namespace Zelto
