#pragma once

#include <cstdint>
#include <string_view>

namespace Zelto {

/// The kind of a token and of the operation that it becomes. The numbers are stored. Built-in functions that need no
/// name here have their numbers in the function table; a Get() parameter is reported as its `DBGetId`.
enum class DBOpcode : uint16_t {
    kNone = 0,
    kInvalid = 2,
    kSeparator = 3,
    kOpenParenthesis = 4,
    kCloseParenthesis = 5,
    kOpenBracket = 6,
    kCloseBracket = 7,
    kList = 8,     ///< Only in trees: arguments in square brackets.
    kNegate = 9,   ///< Only in trees.
    kSymbol = 11,  ///< A "$" variable, or a name that stands for nothing.
    kData = 12,    ///< White space, or other text that is printed as it is.
    kBlockComment = 13,
    kLineComment = 14,
    kNumber = 16,
    kScientificNumber = 17,
    kTextLiteral = 19,
    kField = 22,
    kQualifiedField = 23,
    kVariableRepetition = 24,  ///< Only in trees: a variable and its repetition.
    kScopedVariable = 26,
    kCustomFunction = 27,
    kPluginFunction = 29,
    kAdd = 36,
    kSubtract = 37,
    kMultiply = 38,
    kDivide = 39,
    kPower = 40,
    kJoin = 41,
    kPilcrow = 44,
    kLess = 65,
    kLessEqual = 66,
    kEqual = 67,
    kGreater = 68,
    kNotEqual = 69,
    kLessEqualSign = 70,
    kGreaterEqual = 71,
    kNotEqualSign = 72,
    kGreaterEqualSign = 73,
    kAnd = 74,
    kOr = 75,
    kXor = 76,
    kNot = 77,
    kComma = 80,  ///< Scanned, but part of no formula.
    kLet = 83,
    kFieldRepetition = 137,  ///< Only in trees: a field and its repetition.
    kGet = 155,
    kGetParameter = 156,
    kGetSummary = 166,
    kObjectAttribute = 201,     ///< Reads a field by the window's layout.
    kSetModelTokensUsed = 207,  ///< Sets what Get ( ModelTokensUsed ) answers.
    kRunDataRequest = 208,      ///< Reads and writes fields by name.
    kSelf = 2900,
};

inline constexpr std::u16string_view lessEqual = u"<=";
inline constexpr std::u16string_view notEqual = u"<>";
inline constexpr std::u16string_view greaterEqual = u">=";
inline constexpr std::u16string_view openCComment = u"/*";
inline constexpr std::u16string_view closeCComment = u"*/";
inline constexpr std::u16string_view cplusComment = u"//";
/// These enclose a name that could not be told from the rest of a formula.
inline constexpr std::u16string_view fieldOpenBracket = u"${";
inline constexpr std::u16string_view fieldCloseBracket = u"}";

}  // namespace Zelto
