/*
 * Parses tokens by recursive descent, with precedence climbing for the binary operators. `Build`
 * starts `ParseExpression`, which gets its operands from `ParseOperand`; that in turn hands calls,
 * `Let`, `Get`, prefixes and repetitions to their own methods, which come back to
 * `ParseExpression` for what they contain. The methods share the position `mNext` and the first
 * error. Once there is an error `Peek` returns null, so loops end and the recursion unwinds
 * without a check after every step. The nodes share operands with the tokens, and the error token
 * points into them, so the tokens have to outlive the use of both the builder and that pointer.
 */
#include "datacore/calc/syntax/DBCalcTreeBuilder.h"

#include <algorithm>

#include "basekit/core/ScopedSetter.h"
#include "datacore/calc/DBCalcArgs.h"
#include "datacore/calc/functions/DBCalcOperation.h"

namespace Zelto {

namespace {

// From the loosest to the tightest, and the order is used in arithmetic: one more than an
// operator's value is the minimum for its right operand. `kNegation` and `kSign` belong to the
// prefixes and serve only as minimums; `PrecedenceOf` does not return them.
enum Precedence { kNoOperator, kEither, kBoth, kNegation, kComparison, kJoining, kSum, kProduct, kSign, kExponent };

Precedence PrecedenceOf(DBOpcode opcode) {
    switch (opcode) {
        case DBOpcode::kOr:
        case DBOpcode::kXor: return kEither;
        case DBOpcode::kAnd: return kBoth;
        case DBOpcode::kJoin: return kJoining;
        case DBOpcode::kAdd:
        case DBOpcode::kSubtract: return kSum;
        case DBOpcode::kMultiply:
        case DBOpcode::kDivide: return kProduct;
        case DBOpcode::kPower: return kExponent;
        // Relies on the comparison opcodes, the two-character ones and the signs included, lying
        // together in the enumeration between these two. `kNoOperator` is below every minimum in
        // use, so it ends an expression.
        default: return opcode >= DBOpcode::kLess && opcode <= DBOpcode::kGreaterEqualSign ? kComparison : kNoOperator;
    }
}

/// The comparison signs are other spellings of the two-character operators.
DBOpcode OperationOf(DBOpcode opcode) {
    if (opcode == DBOpcode::kLessEqualSign) return DBOpcode::kLessEqual;
    if (opcode == DBOpcode::kNotEqualSign) return DBOpcode::kNotEqual;
    return opcode == DBOpcode::kGreaterEqualSign ? DBOpcode::kGreaterEqual : opcode;
}

bool IsClosing(DBOpcode opcode) { return opcode == DBOpcode::kCloseParenthesis || opcode == DBOpcode::kCloseBracket; }

}  // namespace

// After an error the operand may be null; `Finish` then discards the node made from it.
void DBCalcTreeBuilder::Operands::Add(Node node) {
    depth = std::max(depth, node.depth);
    calcs.push_back(std::move(node.calc));
}

// With nothing but filler the tree is null and there is no error. A token left over after a full
// expression is one: "1 2" lacks an operator at the 2, and "1)" has an unbalanced parenthesis.
Error DBCalcTreeBuilder::Build(DBCalcPtr& tree) {
    tree = Peek() ? ParseExpression(kEither).calc : nullptr;
    if (const DBCalcToken* extra = Peek()) {
        Fail(IsClosing(extra->opcode) ? Error::kCalcUnbalancedParenthesis : Error::kCalcOperatorExpected, extra);
    }
    if (mError) tree = nullptr;
    return mError;
}

const DBCalcToken* DBCalcTreeBuilder::Peek() {
    while (mNext < mTokens.size() && mTokens[mNext].IsFiller()) ++mNext;
    return mNext < mTokens.size() && !mError ? &mTokens[mNext] : nullptr;
}

bool DBCalcTreeBuilder::Take(DBOpcode opcode) {
    const DBCalcToken* token = Peek();
    if (!token || token->opcode != opcode) return false;
    ++mNext;
    return true;
}

// The error depends on what stands there instead. "(1 2" lacks an operator, and "(1]" or "(1" is
// unbalanced. Where a separator, an equals sign or an opening mark is due, a closing one means too
// few parameters, and the end of the tokens an unexpected end.
bool DBCalcTreeBuilder::Expect(DBOpcode opcode) {
    if (Take(opcode)) return true;
    const DBCalcToken* found = Peek();
    if (found && !IsClosing(found->opcode)) {
        Fail(Error::kCalcOperatorExpected, found);
    } else if (IsClosing(opcode)) {
        Fail(Error::kCalcUnbalancedParenthesis, found);
    } else {
        Fail(found ? Error::kCalcTooFewParameters : Error::kCalcUnexpectedEnd, found);
    }
    return false;
}

DBCalcTreeBuilder::Node DBCalcTreeBuilder::Fail(Error::Code code, const DBCalcToken* token) {
    // The first error stays. Callers go on for a few steps after a failure, and their later errors
    // would hide the real place.
    if (!mError) {
        mError = code;
        mErrorToken = token;
    }
    return {};
}

// Takes over `calc` at once, so that it is released if the node is dropped. The depth has to be
// checked here besides the nesting: "1 + 2 - 3 + 4" goes one level deeper at each change of
// operator without deeper recursion.
DBCalcTreeBuilder::Node DBCalcTreeBuilder::Finish(DBCalc* calc, int operandDepth) {
    Node node{calc, operandDepth + 1};
    if (node.depth > kMaxDepth) Fail(Error::kCalcNestedTooDeep, Peek());
    return mError ? Node() : node;
}

DBCalcTreeBuilder::Node DBCalcTreeBuilder::MakeOperation(DBOpcode opcode, Operands operands) {
    return Finish(new DBCalcOperation(opcode, std::move(operands.calcs)), operands.depth);
}

DBCalcTreeBuilder::Node DBCalcTreeBuilder::ParseExpression(int minPrecedence) {
    // Counts the recursion itself, which parentheses deepen without adding a node: "((1))" is a
    // tree of depth 1. The setter puts the old value back on every return.
    const ScopedSetter nesting(mNesting, mNesting + 1);
    if (mNesting > kMaxDepth) return Fail(Error::kCalcNestedTooDeep, Peek());

    Node left = ParseOperand();
    // For "1 + 2 * 3" the sum asks for a right operand of at least `kProduct`, which takes in "2 *
    // 3" whole. In "1 - 2 + 3" the run of minus signs ends at the plus, and the finished
    // difference becomes the left operand of the sum.
    for (const DBCalcToken* token; (token = Peek()) && PrecedenceOf(token->opcode) >= minPrecedence;) {
        const Precedence precedence = PrecedenceOf(token->opcode);
        Operands operands;
        operands.Add(std::move(left));
        // A run of one operator is one node, so that a long sum or text is not a deep tree. Powers group to the right.
        while (Take(token->opcode)) {
            // With its own precedence as the minimum, the right side of a power takes the rest: "2
            // ^ 3 ^ 2" is 2 ^ (3 ^ 2). The other operators ask for one level more, which leaves
            // the next operator of the run to this loop.
            operands.Add(ParseExpression(precedence == kExponent ? kExponent : precedence + 1));
            // A comparison takes two operands, so "1 < 2 < 3" becomes (1 < 2) < 3 by way of the
            // outer loop.
            if (precedence == kComparison) break;
        }
        left = MakeOperation(OperationOf(token->opcode), std::move(operands));
    }
    return left;
}

DBCalcTreeBuilder::Node DBCalcTreeBuilder::ParseOperand() {
    const DBCalcToken* token = Peek();
    if (!token) return Fail(Error::kCalcUnexpectedEnd, nullptr);
    if (token->problem) return Fail(token->problem, token);
    // The methods called below rely on the token being taken already and look at what follows it.
    ++mNext;
    switch (token->opcode) {
        case DBOpcode::kNumber:
        case DBOpcode::kScientificNumber:
        case DBOpcode::kTextLiteral:
        // The node of the token goes into the tree as it is. As equal numbers may share one, the
        // same node can stand in several places of a tree.
        case DBOpcode::kScopedVariable: return {token->operand};
        case DBOpcode::kPilcrow: return {new DBDataArg(u"\r")};
        case DBOpcode::kSymbol: return ParseRepetition(*token, DBOpcode::kVariableRepetition);
        case DBOpcode::kField:
        case DBOpcode::kQualifiedField: return ParseRepetition(*token, DBOpcode::kFieldRepetition);
        // A plus sign leaves no node of its own.
        case DBOpcode::kAdd: return ParseExpression(kSign);
        // Only a power binds tighter than a sign, so "-2 ^ 2" is -(2 ^ 2) while "-2 * 3" is (-2) *
        // 3.
        case DBOpcode::kSubtract: return ParsePrefix(DBOpcode::kNegate, kSign);
        // Takes in comparisons but not "and": "not a = b and c" is (not (a = b)) and c.
        case DBOpcode::kNot: return ParsePrefix(DBOpcode::kNot, kNegation);
        case DBOpcode::kGet: return ParseGet();
        case DBOpcode::kLet: return ParseLet();
        // `ParseLet` and `ParseArguments` take the brackets of a permitted list before an operand
        // is parsed, so one that arrives here is out of place.
        case DBOpcode::kOpenBracket: return Fail(Error::kCalcListNotAllowed, token);
        case DBOpcode::kOpenParenthesis: {
            Node inner = ParseExpression(kEither);
            return Expect(DBOpcode::kCloseParenthesis) ? inner : Node();
        }
        default: return ParseCall(*token);
    }
}

DBCalcTreeBuilder::Node DBCalcTreeBuilder::ParsePrefix(DBOpcode opcode, int precedence) {
    Operands operands;
    operands.Add(ParseExpression(precedence));
    return MakeOperation(opcode, std::move(operands));
}

DBCalcTreeBuilder::Node DBCalcTreeBuilder::ParseRepetition(const DBCalcToken& token, DBOpcode opcode) {
    if (!Take(DBOpcode::kOpenBracket)) return {token.operand};
    Operands operands;
    operands.Add({token.operand});
    operands.Add(ParseExpression(kEither));
    // The result can be ignored, here and in the methods below, because `Finish` gives an empty
    // node once an error is set.
    Expect(DBOpcode::kCloseBracket);
    return MakeOperation(opcode, std::move(operands));
}

DBCalcTreeBuilder::Node DBCalcTreeBuilder::ParseGet() {
    Expect(DBOpcode::kOpenParenthesis);
    const DBCalcToken* token = Peek();
    if (!Take(DBOpcode::kGetParameter)) return Fail(Error::kCalcInvalidGetParameter, token);
    Operands operands;
    // The parameter becomes an operation without operands, with the parameter's number as its
    // opcode.
    operands.Add({new DBCalcOperation(static_cast<DBOpcode>(token->parameter), {})});
    Expect(DBOpcode::kCloseParenthesis);
    return MakeOperation(DBOpcode::kGet, std::move(operands));
}

DBCalcTreeBuilder::Node DBCalcTreeBuilder::ParseLet() {
    // The operands are each name and its value, then the body.
    Operands operands;
    Expect(DBOpcode::kOpenParenthesis);
    const bool list = Take(DBOpcode::kOpenBracket);
    // "Let([a = 1; b = 2]; a + b)" gives the operands a, 1, b, 2 and a + b. Without a bracket the
    // loop stops after one binding and before it takes the separator, which is needed ahead of the
    // body.
    while (ParseBinding(operands) && list && Take(DBOpcode::kSeparator)) {
    }
    if (list) Expect(DBOpcode::kCloseBracket);
    Expect(DBOpcode::kSeparator);
    operands.Add(ParseExpression(kEither));
    Expect(DBOpcode::kCloseParenthesis);
    return MakeOperation(DBOpcode::kLet, std::move(operands));
}

bool DBCalcTreeBuilder::ParseBinding(Operands& operands) {
    const DBCalcToken* name = Peek();
    if (!name || (name->opcode != DBOpcode::kScopedVariable && name->opcode != DBOpcode::kSymbol)) {
        Fail(name ? Error::kInvalidName : Error::kCalcUnexpectedEnd, name);
        return false;
    }
    // The name is parsed as an operand alone, since a whole expression would read "a = 1" as a
    // comparison. In the value an equals sign does compare: "a = b = c" binds a to the result of b
    // = c.
    operands.Add(ParseOperand());
    Expect(DBOpcode::kEqual);
    operands.Add(ParseExpression(kEither));
    return !mError;
}

DBCalcTreeBuilder::Node DBCalcTreeBuilder::ParseCall(const DBCalcToken& token) {
    const DBCalcFunction* builtin = DBCalcFunction::Find(token.opcode);
    // The table may know an opcode that is an operator, so the precedence is tested too. In "1 + *
    // 2" the "*" gets here and is refused as an operand.
    const bool named = builtin && !builtin->name.empty() && PrecedenceOf(token.opcode) == kNoOperator;
    if (!named && token.opcode != DBOpcode::kCustomFunction && token.opcode != DBOpcode::kPluginFunction) {
        return Fail(Error::kCalcOperandExpected, &token);
    }

    Operands arguments;
    // Parentheses may be left out. The function then has no arguments, and the check of the
    // minimum decides whether that will do.
    if (Take(DBOpcode::kOpenParenthesis)) {
        ParseArguments(DBOpcode::kCloseParenthesis, named && builtin->arguments == DBCalcFunction::kGrouped, arguments);
    }
    const int most = named ? builtin->maxArguments : token.maxArguments;
    const auto count = std::ssize(arguments.calcs);
    if (count < (named ? builtin->minArguments : token.minArguments)) return Fail(Error::kCalcTooFewParameters, &token);
    if (most >= 0 && count > most) return Fail(Error::kCalcTooManyParameters, &token);
    if (token.opcode == DBOpcode::kGetSummary) {
        // Reading the first two arguments relies on the minimum checked above being at least two
        // for this function. A field with a repetition is a `DBCalcOperation` by now, so it does
        // not pass for a field.
        const auto isField = [](const DBCalcPtr& operand) { return dynamic_cast<const DBFieldRefArg*>(operand.get()); };
        if (!isField(arguments.calcs[0])) return Fail(Error::kCalcSummaryFieldExpected, &token);
        if (!isField(arguments.calcs[1])) return Fail(Error::kCalcInvalidBreakField, &token);
    }

    if (named) return MakeOperation(token.opcode, std::move(arguments));
    if (token.opcode == DBOpcode::kCustomFunction) {
        // A new node carries the arguments, as the token's own holds just the key and stays
        // unchanged.
        return Finish(new DBKeyArg(token.As<DBKeyArg>().GetKey(), std::move(arguments.calcs)), arguments.depth);
    }
    const DBPluginOpcode function = token.As<DBPluginFunction>().GetPluginOpcode();
    return Finish(new DBPluginFunction(function, std::move(arguments.calcs)), arguments.depth);
}

bool DBCalcTreeBuilder::ParseArguments(DBOpcode closing, bool allowLists, Operands& arguments) {
    // Nothing between the marks is allowed only here; after a separator an operand has to follow,
    // so "1;" before the closing mark fails.
    if (Take(closing)) return true;
    do {
        // The first argument cannot be a list, nor can a list hold another, as the inner call
        // forbids them. "a; [b; c]; d" makes three arguments, the second a `kList` node of two
        // operands.
        if (allowLists && !arguments.calcs.empty() && Take(DBOpcode::kOpenBracket)) {
            Operands list;
            ParseArguments(DBOpcode::kCloseBracket, false, list);
            arguments.Add(MakeOperation(DBOpcode::kList, std::move(list)));
        } else {
            arguments.Add(ParseExpression(kEither));
        }
    } while (Take(DBOpcode::kSeparator));
    return Expect(closing);
}

}  // namespace Zelto
