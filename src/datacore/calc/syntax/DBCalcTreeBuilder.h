#pragma once

#include <span>
#include <vector>

#include "datacore/calc/syntax/DBCalcToken.h"

namespace Zelto {

/// The grammar of formulas: makes the tree of a row of tokens, once.
class DBCalcTreeBuilder {
public:
    /// Bounds the recursion of everything that walks a tree.
    static constexpr int kMaxDepth = 500;

    explicit DBCalcTreeBuilder(std::span<const DBCalcToken> tokens) : mTokens(tokens) {}

    /// `tree` is null when there is nothing but filler.
    Error Build(DBCalcPtr& tree);
    /// Where `Build` failed; null for the end of the formula.
    const DBCalcToken* GetErrorToken() const { return mErrorToken; }

private:
    /// A subtree; null after an error.
    struct Node {
        DBCalcPtr calc;
        int depth = 1;
    };

    /// The operands of a node that is being made.
    struct Operands {
        void Add(Node node);

        std::vector<DBCalcPtr> calcs;
        int depth = 0;
    };

    const DBCalcToken* Peek();
    bool Take(DBOpcode opcode);
    bool Expect(DBOpcode opcode);
    Node Fail(Error::Code code, const DBCalcToken* token);
    Node Finish(DBCalc* calc, int operandDepth);
    Node MakeOperation(DBOpcode opcode, Operands operands);

    Node ParseExpression(int minPrecedence);
    Node ParseOperand();
    Node ParsePrefix(DBOpcode opcode, int precedence);
    Node ParseRepetition(const DBCalcToken& token, DBOpcode opcode);
    Node ParseGet();
    Node ParseLet();
    bool ParseBinding(Operands& operands);
    Node ParseCall(const DBCalcToken& token);
    bool ParseArguments(DBOpcode closing, bool allowLists, Operands& arguments);

    std::span<const DBCalcToken> mTokens;
    size_t mNext = 0;
    int mNesting = 0;
    Error::Code mError = Error::kNone;
    const DBCalcToken* mErrorToken = nullptr;
};

}  // namespace Zelto
