#include "datacore/calc/DBCalcParse.h"

#include "datacore/calc/syntax/DBCalcLexer.h"
#include "datacore/calc/syntax/DBCalcTreeBuilder.h"

namespace Zelto {

Error DBCalcParse::DoParse(std::u16string_view text, const HBSerialKey<5>& context, const DBBindingEnv& bindings,
                           DBCalcPtr* tree, SwapOStream* out) {
    mErrorPosition = mErrorLength = 0;
    if (tree) *tree = nullptr;

    std::vector<DBCalcToken> tokens;
    DBCalcLexer lexer(*this, text, context, bindings);
    if (Error error = lexer.Scan(tokens)) {
        mErrorPosition = lexer.GetPosition();
        mErrorLength = text.size() - mErrorPosition;
        return error;
    }

    DBCalcPtr built;
    DBCalcTreeBuilder builder(tokens);
    if (Error error = builder.Build(built)) {
        const DBCalcToken* token = builder.GetErrorToken();
        mErrorPosition = token ? token->start : text.size();
        mErrorLength = token ? token->length : 0;
        return error;
    }
    if (tree) *tree = built;
    if (out) DBCalcToken::WriteAll(tokens, *out);
    return {};
}

}  // namespace Zelto
