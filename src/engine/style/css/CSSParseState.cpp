/*
 * Builds the selectors, declarations and rules of a CSS parse, and undoes the reversed order of
 * the grammar's lists. Values that met an unreadable character are remembered by address: Skip
 * marks them, Join passes the mark on, and NewDeclaration turns a marked value away. AddRule then
 * collects what is left.
 */
#include "engine/style/css/CSSParseState.h"

#include <ranges>
#include <utility>

namespace Zelto {

Selector* CSSParseState::NewSelector(const std::string* type, const std::string* id, const std::string* className,
                                     const std::string* state) {
    const auto text = [](const std::string* part) { return part ? *part : std::string(); };
    return &mSelectors.emplace_back(Selector{text(type), text(id), text(className), text(state)});
}

CSSDeclaration* CSSParseState::NewDeclaration(std::string& property, std::string& value, bool important) {
    if (mUnreadable.contains(&value)) return nullptr;
    return &mDeclarations.emplace_back(CSSDeclaration{std::move(property), std::move(value), important});
}

std::string* CSSParseState::Join(std::string* expression, char separator, std::string* term) {
    (*expression += separator) += std::exchange(*term, {});
    if (mUnreadable.contains(term)) mUnreadable.insert(expression);
    return expression;
}

std::string* CSSParseState::Skip(std::string* expression) {
    // Clearing the flag charges the character to this one expression.
    if (std::exchange(unreadable, false)) mUnreadable.insert(expression);
    return expression;
}

void CSSParseState::AddRule(const Chains& chains, const Declarations& declarations) {
    const auto shared = std::make_shared<std::vector<CSSDeclaration>>();
    // The declarations are moved out, so a list serves one AddRule call; the rule's selectors then
    // share the result.
    for (CSSDeclaration* declaration : declarations | std::views::reverse) shared->push_back(std::move(*declaration));
    for (const Chain* chain : chains | std::views::reverse) {
        rules.push_back({Chain(chain->rbegin(), chain->rend()), shared});
    }
}

}  // namespace Zelto
