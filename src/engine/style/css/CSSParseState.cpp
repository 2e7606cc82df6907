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
    return &mDeclarations.emplace_back(CSSDeclaration{std::move(property), std::move(value), important});
}

void CSSParseState::AddRule(const Chains& chains, const Declarations& declarations) {
    const auto shared = std::make_shared<std::vector<CSSDeclaration>>();
    for (CSSDeclaration* declaration : declarations | std::views::reverse) shared->push_back(std::move(*declaration));
    for (const Chain* chain : chains | std::views::reverse) {
        rules.push_back({Chain(chain->rbegin(), chain->rend()), shared});
    }
}

}  // namespace Zelto
