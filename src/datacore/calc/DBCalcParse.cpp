/*
 * Compiles formula text in two stages and remembers where the last attempt failed. DoParse has the
 * lexer turn the text into tokens, then has the tree builder work on those tokens; the tree and
 * the token stream are handed out only when both stages succeed. GetUnresolvedName cuts from its
 * argument at the position kept by that call, so it must be given the same text.
 */
#include "datacore/calc/DBCalcParse.h"

#include <algorithm>

#include "datacore/calc/syntax/DBCalcLexer.h"
#include "datacore/calc/syntax/DBCalcSyntax.h"
#include "datacore/calc/syntax/DBCalcTreeBuilder.h"

namespace Zelto {

namespace {

constexpr Error::Code kMissingNames[] = {
    Error::kFieldMissing,         Error::kTableMissing,    Error::kRelationshipMissing,
    Error::kCalcFunctionNotFound, Error::kFunctionMissing,
};

}  // namespace

bool DBCalcParse::NamesMissing(const Error& error) {
    return std::ranges::find(kMissingNames, error.GetCode()) != std::end(kMissingNames);
}

unistring DBCalcParse::GetUnresolvedName(std::u16string_view text) const {
    if (!NamesMissing(Error(mErrorCode)) || mErrorPosition >= text.size()) return {};
    std::u16string_view name = text.substr(mErrorPosition, mErrorLength);
    // Without a qualifier, find returns npos and substr keeps the whole string.
    if (mErrorCode == Error::kTableMissing) name = name.substr(0, name.find(DBCalcSyntax::kQualifier));
    return unistring(name);
}

Error DBCalcParse::DoParse(std::u16string_view text, const HBSerialKey<5>& context, const DBBindingEnv& bindings,
                           DBCalcPtr* tree, SwapOStream* out) {
    mErrorCode = Error::kNone;
    mErrorPosition = mErrorLength = 0;
    if (tree) *tree = nullptr;

    std::vector<DBCalcToken> tokens;
    DBCalcLexer lexer(*this, text, context, bindings);
    if (Error error = lexer.Scan(tokens)) {
        mErrorCode = error.GetCode();
        mErrorPosition = lexer.GetPosition();
        mErrorLength = text.size() - mErrorPosition;
        return error;
    }

    DBCalcPtr built;
    DBCalcTreeBuilder builder(tokens);
    if (Error error = builder.Build(built)) {
        const DBCalcToken* token = builder.GetErrorToken();
        mErrorCode = error.GetCode();
        // Without an error token the failure is placed at the end of the text with length 0, for
        // which GetUnresolvedName returns nothing.
        mErrorPosition = token ? token->start : text.size();
        mErrorLength = token ? token->length : 0;
        return error;
    }
    if (tree) *tree = built;
    if (out) DBCalcToken::WriteAll(tokens, *out);
    return {};
}

}  // namespace Zelto
