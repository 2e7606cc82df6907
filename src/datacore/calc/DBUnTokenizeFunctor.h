#pragma once

#include "basekit/text/unistring.h"
#include "datacore/calc/DBOpcode.h"

namespace Zelto {

class DBCalc;
class DBFieldSpec;
class Text;

/// Receives the tokens of a formula in order; their texts, joined, are the formula.
class DBUnTokenizeFunctor {
public:
    virtual ~DBUnTokenizeFunctor() = default;

    /// Any token but a field. `operand` is null for tokens without one, and lasts only for the call.
    virtual void operator()(DBOpcode token, const unistring& text, const DBCalc* operand) = 0;
    virtual void operator()(DBOpcode token, const unistring& text, const DBFieldSpec& field) = 0;
};

/// Appends the text of each token.
class DBAppendStringsFunctor : public DBUnTokenizeFunctor {
public:
    explicit DBAppendStringsFunctor(Text& text) : mText(text) {}

    void operator()(DBOpcode token, const unistring& text, const DBCalc* operand) override;
    void operator()(DBOpcode token, const unistring& text, const DBFieldSpec& field) override;

private:
    Text& mText;
};

}  // namespace Zelto
