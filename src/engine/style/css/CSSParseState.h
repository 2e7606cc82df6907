#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/style/css/CSSSyntax.h"

namespace Zelto {

/// What the scanner and the grammar keep during one parse. It owns everything that the parse stack points at, so error
/// recovery may drop any of it. The grammar's lists are right-recursive, and so are gathered last item first.
class CSSParseState {
public:
    using Chain = std::vector<Selector>;
    using Chains = std::vector<Chain*>;
    using Declarations = std::vector<CSSDeclaration*>;

    std::string* NewText(std::string_view text) { return &mTexts.emplace_back(text); }
    /// Any part may be null.
    Selector* NewSelector(const std::string* type, const std::string* id, const std::string* className,
                          const std::string* state);
    Chain* NewChain() { return &mChains.emplace_back(); }
    Chains* NewChains() { return &mChainLists.emplace_back(); }
    /// Null when the value held a character that no token takes.
    CSSDeclaration* NewDeclaration(std::string& property, std::string& value, bool important);
    /// The expression, then the operator and the term.
    std::string* Join(std::string* expression, char separator, std::string* term);
    /// The expression after the tokens that it could not use.
    std::string* Skip(std::string* expression);
    Declarations* NewDeclarations() { return &mDeclarationLists.emplace_back(); }

    /// Adds an item to a list, unless it is the null of one that was malformed.
    template <class Item>
    static std::vector<Item*>* Add(Item* item, std::vector<Item*>* list) {
        if (item) list->push_back(item);
        return list;
    }

    void AddRule(const Chains& chains, const Declarations& declarations);

    std::vector<CSSSelectorList> rules;
    /// How many entries the parse stack may hold. No token of the text leaves more than a few entries on it.
    std::ptrdiff_t stackBound = 0;

    /// The scanner has met a character that no token takes, which the grammar has not yet passed over.
    bool unreadable = false;

    // The value that is being scanned up to its closing parenthesis.
    std::string* opaqueValue = nullptr;
    std::size_t opaqueDepth = 0;

private:
    std::deque<std::string> mTexts;
    std::deque<Selector> mSelectors;
    std::deque<Chain> mChains;
    std::deque<Chains> mChainLists;
    std::deque<CSSDeclaration> mDeclarations;
    std::deque<Declarations> mDeclarationLists;
    // The values that skipped a character that no token takes.
    std::unordered_set<const std::string*> mUnreadable;
};

}  // namespace Zelto
