#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "datacore/calc/DBCalc.h"
#include "datacore/calc/DBGetId.h"

namespace Zelto {

class SwapIStream;
class SwapOStream;

/// One token of a formula, scanned from text or read from its stored form.
struct DBCalcToken {
    /// Reads the next token. False at the end, and with the stream failed when the token is damaged.
    bool Read(SwapIStream& in);
    void Write(SwapOStream& out) const;

    /// The white space of tokens read at once shares its operands: a long formula has a run of it between every two
    /// terms.
    static Error ReadAll(SwapIStream& in, std::vector<DBCalcToken>& tokens);
    /// The tokens that the grammar sees, passing over white space and comments; `hasComment` tells whether there was
    /// a comment. For a tree, which needs no filler.
    static Error ReadGrammar(SwapIStream& in, std::vector<DBCalcToken>& tokens, bool& hasComment);
    static void WriteAll(std::span<const DBCalcToken> tokens, SwapOStream& out);

    bool IsComment() const { return opcode == DBOpcode::kBlockComment || opcode == DBOpcode::kLineComment; }
    /// Whether the grammar passes over it.
    bool IsFiller() const { return (opcode == DBOpcode::kData || IsComment()) && problem == Error::kNone; }

    /// The operand, whose class follows from the opcode.
    template <class Operand>
    const Operand& As() const {
        return static_cast<const Operand&>(*operand);
    }

    // Beside the opcode rather than after the operand: a long formula has millions of tokens.
    DBOpcode opcode = DBOpcode::kNone;
    DBGetId parameter{};
    DBCalcPtr operand;

    // What only scanning knows.

    size_t start = 0;
    size_t length = 0;
    /// Why the token cannot be part of a formula.
    Error::Code problem = Error::kNone;
    bool remapped = false;
    /// For a custom or a registered function; a negative maximum is none.
    int16_t minArguments = 0;
    int16_t maxArguments = -1;
};

}  // namespace Zelto
