#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "datacore/calc/DBCalc.h"
#include "datacore/calc/DBGetId.h"

namespace Zelto {

class DBSharedNumbers;
class SwapIStream;
class SwapOStream;

/// One token of a formula, scanned from text or read from its stored form.
struct DBCalcToken {
    /// Reads the next token. False at the end, and with the stream failed when the token is damaged. With `numbers`
    /// a number shares the node of an equal one read before.
    bool Read(SwapIStream& in, DBSharedNumbers* numbers = nullptr);
    void Write(SwapOStream& out) const;

    /// The white space and the numbers of tokens read at once share their operands: a long formula has a run of
    /// white space between every two terms, and repeats its constants.
    static Error ReadAll(SwapIStream& in, std::vector<DBCalcToken>& tokens);
    /// The tokens that the grammar sees, passing over white space and comments; `hasComment` tells whether there was
    /// a comment. For a tree, which needs no filler. Its numbers share their nodes as those of ReadAll do.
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

    // Packed to 32 bytes, the place in 32 bits beside the opcode: a long formula has millions of tokens.
    DBOpcode opcode = DBOpcode::kNone;
    DBGetId parameter{};
    /// What only scanning knows, as the rest below: where the token stands in the text.
    uint32_t start = 0;
    DBCalcPtr operand;

    uint32_t length = 0;
    /// Why the token cannot be part of a formula.
    Error::Code problem = Error::kNone;
    bool remapped = false;
    /// For a custom or a registered function; a negative maximum is none.
    int16_t minArguments = 0;
    int16_t maxArguments = -1;
};

}  // namespace Zelto
