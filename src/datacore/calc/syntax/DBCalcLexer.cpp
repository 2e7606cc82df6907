/*
 * Splits the text of a formula into tokens and settles what each name means while reading. Scan
 * repeats ScanToken, which picks a reader by what the remaining text starts with. Each token goes
 * through Add, which moves the position on and keeps the last two opcodes and the stack of open
 * groups up to date. The meaning of a name depends on that state, so tokens must be added from
 * left to right. A name that cannot be resolved still becomes a token, with its problem noted,
 * while an unclosed comment, text or bracket stops the scan.
 */
#include "datacore/calc/syntax/DBCalcLexer.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "basekit/text/Unicode.h"
#include "datacore/calc/DBCalcArgs.h"
#include "datacore/calc/DBCalcSchema.h"
#include "datacore/calc/functions/DBExternalFunctions.h"
#include "datacore/calc/syntax/DBCalcSyntax.h"

namespace Zelto {

using namespace DBCalcSyntax;

namespace {

/// No name of a table or a field is longer, so no lookahead needs to be.
constexpr size_t kNameLookahead = 256;

/// A binding that hides no other of its name.
constexpr size_t kNoSlot = std::numeric_limits<size_t>::max();

// The count starts at `from`, which must not lie beyond the end of the text.
template <class Predicate>
size_t CountWhile(View text, size_t from, Predicate matches) {
    return std::find_if_not(text.begin() + from, text.end(), matches) - text.begin() - from;
}

// The first match wins. The pointer leads into the vector, so it holds only while the vector is
// not changed.
const DBFunctionSignature* FindByName(const std::vector<DBFunctionSignature>& functions, View name) {
    const auto found = std::ranges::find_if(
        functions, [name](const DBFunctionSignature& function) { return function.name.CaseInsensitiveEqual(name); });
    return found == functions.end() ? nullptr : &*found;
}

}  // namespace

// The outer bindings take the first slots, in the order of GetNames. No group closes them, since a
// group only unbinds down to the size the scope had when it opened.
DBCalcLexer::DBCalcLexer(const DBCalcScan& scanner, View text, const HBSerialKey<5>& context,
                         const DBBindingEnv& bindings)
    : mScanner(scanner), mText(text), mContext(context) {
    for (const unistring& name : bindings.GetNames()) Bind(name);
}

// The position and the scopes are not reset at the start, so a lexer scans its text once.
Error DBCalcLexer::Scan(std::vector<DBCalcToken>& tokens) {
    // A token's place is kept in 32 bits; no formula that memory could hold the tokens of is longer.
    if (mText.size() > std::numeric_limits<uint32_t>::max()) return Error::kOutOfMemory;
    Error error;
    while (!error && mPosition < mText.size()) error = ScanToken();

    // A faulty formula is kept by wrapping it in comment markers, whatever markers it holds itself.
    const size_t markers = openCComment.size() + closeCComment.size();
    // The length test keeps out a text in which the two markers overlap; there the length of the
    // content would wrap below zero.
    const bool wrapped = mText.size() >= markers && mText.starts_with(openCComment) && mText.ends_with(closeCComment);
    if (wrapped && (error || mTokens.back().opcode == DBOpcode::kDivide)) {
        mTokens.clear();
        mPosition = 0;
        Add(DBOpcode::kBlockComment, mText.size(),
            new DBDataArg(mText.substr(openCComment.size(), mText.size() - markers)));
        error.Clear();
    }
    // The tokens read before an error are handed over along with it.
    tokens = std::move(mTokens);
    return error;
}

// Adds a token that starts at the current position and moves past it, so whatever depends on the
// position or on the previous tokens must be worked out before the call. The reference holds until
// the next token is added.
DBCalcToken& DBCalcLexer::Add(DBOpcode opcode, size_t length, DBCalcPtr operand) {
    mTokens.push_back({.opcode = opcode,
                       .start = static_cast<uint32_t>(mPosition),
                       .operand = std::move(operand),
                       .length = static_cast<uint32_t>(length)});
    mPosition += length;
    if (!mTokens.back().IsFiller()) {
        // TrackScope must still see the token before this one in mPrevious, to tell the
        // parenthesis of a Let from others. Fillers skip this block, so they may stand between the
        // two.
        TrackScope(opcode);
        mBeforePrevious = std::exchange(mPrevious, opcode);
    }
    return mTokens.back();
}

DBCalcToken& DBCalcLexer::AddUnknown(const Name& name, Error::Code problem) {
    DBCalcToken& token = Add(DBOpcode::kSymbol, name.length, new DBSymbolArg(name.text, name.bracketed));
    token.problem = problem;
    return token;
}

// In `Let ( [ x = 1 ; y = x ] ; x + y )` the parenthesis opens a group that binds, and the
// bracket, standing where a declaration may, opens another. The separator binds x and the closing
// bracket binds y. Both outlive the bracket's group and go at the closing parenthesis.
void DBCalcLexer::TrackScope(DBOpcode opcode) {
    if (opcode == DBOpcode::kOpenParenthesis) {
        const bool isLet = mPrevious == DBOpcode::kLet;
        mGroups.push_back({mScope.size(), isLet, isLet});
    } else if (opcode == DBOpcode::kOpenBracket) {
        // The group of the bracket is not a Let itself, so its separators leave `binds` on and
        // more declarations can follow.
        mGroups.push_back({mScope.size(), false, AtDeclaration() && mGroups.back().isLet});
    } else if (!mGroups.empty() && (opcode == DBOpcode::kSeparator || opcode == DBOpcode::kCloseBracket)) {
        Group& group = mGroups.back();
        // A name is bound only when its value ends, so in `Let ( x = x + 1 ; x )` the second x
        // still means an outer one.
        if (group.pending) Bind(*std::exchange(group.pending, std::nullopt));
        // After the first separator directly within the Let comes the result, in which names are
        // used and not declared.
        if (group.isLet) group.binds = false;
        if (opcode == DBOpcode::kCloseBracket) mGroups.pop_back();
    } else if (!mGroups.empty() && opcode == DBOpcode::kCloseParenthesis) {
        Unbind(mGroups.back().scopeSize);
        mGroups.pop_back();
    }
}

// mHidden runs parallel to mScope and keeps the slot that each binding hides. Binding a, b and
// again a fills slots 0, 1 and 2; the last entry of mHidden is then 0, and mLatestSlot leads from
// a to 2. The map's keys are views of the names in mScope, so the name is stored first.
void DBCalcLexer::Bind(unistring name) {
    const size_t slot = mScope.size();
    const unistring& bound = mScope.emplace_back(std::move(name));
    const auto [latest, isNew] = mLatestSlot.try_emplace(bound.view(), slot);
    mHidden.push_back(isNew ? kNoSlot : std::exchange(latest->second, slot));
}

// Goes from the newest binding back, so that each one gives its name back to the binding it hid.
// The map entry must go before the name its key views.
void DBCalcLexer::Unbind(size_t size) {
    while (mScope.size() > size) {
        const auto latest = mLatestSlot.find(mScope.back().view());
        if (mHidden.back() == kNoSlot) {
            mLatestSlot.erase(latest);
        } else {
            // The key stays a view of the hidden binding's name, which the map compares without regard to case.
            latest->second = mHidden.back();
        }
        mHidden.pop_back();
        mScope.pop_back();
    }
}

// Tells whether the next token stands where a name would be declared; ask before adding that
// token.
bool DBCalcLexer::AtDeclaration() const {
    return !mGroups.empty() && mGroups.back().binds &&
           (mPrevious == DBOpcode::kOpenParenthesis || mPrevious == DBOpcode::kOpenBracket ||
            mPrevious == DBOpcode::kSeparator);
}

// Comments are tried before punctuation, or their markers would be read as operators.
Error DBCalcLexer::ScanToken() {
    const View rest = Rest();
    if (const size_t spaces = CountWhile(rest, 0, Unicode::IsSpace)) {
        Add(DBOpcode::kData, spaces, mSpaces.Share(rest.substr(0, spaces)));
    } else if (rest.starts_with(openCComment)) {
        const size_t length = MeasureBlockComment(rest);
        if (length == 0) return Error::kCalcUnterminatedComment;
        const View comment = rest.substr(0, length - closeCComment.size()).substr(openCComment.size());
        Add(DBOpcode::kBlockComment, length, new DBDataArg(comment));
    } else if (rest.starts_with(cplusComment)) {
        // The line break stays outside the comment and is left to the next token.
        const size_t length = CountWhile(rest, 0, [](char16_t unit) { return !Unicode::IsLineBreak(unit); });
        Add(DBOpcode::kLineComment, length, new DBDataArg(rest.substr(0, length).substr(cplusComment.size())));
    } else if (rest.starts_with(u'"')) {
        return ScanLiteral();
    } else if (MeasureWord(rest) != 0) {
        return ScanWords();
    } else if (ScanNumber()) {
        return {};
    } else if (const DBOpcode mark = MatchPunctuation(rest); mark != DBOpcode::kNone) {
        Add(mark, GetPunctuation(mark).size());
    } else {
        // A unit that starts nothing known becomes a token of its own, and the scan goes on after
        // it.
        Add(DBOpcode::kData, 1, new DBDataArg(rest.substr(0, 1))).problem = Error::kCalcOperandExpected;
    }
    return {};
}

Error DBCalcLexer::ScanLiteral() {
    unistring value;
    const size_t length = ReadLiteral(Rest(), value);
    if (length == 0) return Error::kCalcUnterminatedText;
    const View spelling = Rest().substr(1, length - 2);
    // The spelling is kept only where writing the value out again would give a different one.
    Add(DBOpcode::kTextLiteral, length,
        new DBDataArg(value, Unicode::MakeLiteral(value) == spelling ? View() : spelling));
    return {};
}

// Returns false with nothing added, so that the caller can try another reading. In `1.5e-3`, whole
// and fraction are 1 each, the length is 3 and the exponent's digits start at 5, which makes the
// length 6.
bool DBCalcLexer::ScanNumber() {
    const View rest = Rest();
    const auto digitsAt = [rest](size_t from) {
        return CountWhile(rest, std::min(from, rest.size()), Unicode::IsASCIIDigit);
    };
    const auto isAt = [rest](size_t index, View units) {
        return index < rest.size() && units.find(rest[index]) != View::npos;
    };

    // The period is a decimal point in every locale, so that formulas travel.
    const char16_t points[] = {u'.', mScanner.GetLocale()->decimalSeparator};
    const size_t whole = digitsAt(0);
    const bool hasPoint = isAt(whole, {points, std::size(points)});
    const size_t fraction = hasPoint ? digitsAt(whole + 1) : 0;
    if (whole + fraction == 0) return false;
    size_t length = whole + hasPoint + fraction;
    // A sign counts only when digits follow it. `12e` has no exponent digits, so the number would
    // end after 12.
    const size_t exponentStart = length + 1 + isAt(length + 1, u"+-");
    const bool scientific = isAt(length, u"eE") && digitsAt(exponentStart) != 0;
    if (scientific) length = exponentStart + digitsAt(exponentStart);
    // A number that runs straight into a word is no number but the start of a name.
    if (MeasureWord(rest.substr(length, 1)) != 0) return false;

    unistring text = rest.substr(0, length);
    // Once the point is a period, both ways of writing a number share one key and one node. A
    // point with no digits after it is dropped, so `5.` is kept as `5`.
    if (hasPoint) text[whole] = u'.';
    if (hasPoint && fraction == 0) text.erase(whole, 1);
    const DBOpcode opcode = scientific ? DBOpcode::kScientificNumber : DBOpcode::kNumber;
    // The same text makes the same number, whose node never changes.
    const std::string_view key(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t));
    if (DBCalcPtr shared = mNumbers.Find(key)) {
        Add(opcode, length, std::move(shared));
        return true;
    }
    const FixPt number(text, Locale(Locale::Type::kCanonical));
    if (!number.IsValid()) {
        // Returns true although the number is invalid, since the token is added and no other
        // reading may follow.
        Add(DBOpcode::kData, length, new DBDataArg(rest.substr(0, length))).problem = Error::kCalcInvalidToken;
        return true;
    }
    const auto constant = MakeRefCounted<DBConstantArg>(number);
    // The format is set before the node is shared through mNumbers.
    if (scientific) constant->SetNumberFormat(FixPt::kFormatScientific);
    mNumbers.Add(key, constant);
    Add(opcode, length, constant);
    return true;
}

// The length is what the name takes up in the formula, brackets included, and may differ from the
// length of its text. For a bracketed name, 0 means that it could not be read.
DBCalcLexer::Name DBCalcLexer::ReadName(View text) {
    Name name;
    name.bracketed = text.starts_with(fieldOpenBracket);
    name.length = name.bracketed ? ReadBracketedName(text, name.text) : MeasureName(text);
    if (!name.bracketed) name.text = text.substr(0, name.length);
    return name;
}

// A qualified field is tried first because a table's name may start with a digit or hold a
// keyword.
Error DBCalcLexer::ScanWords() {
    const Name name = ReadName(Rest());
    if (name.bracketed && name.length == 0) return Error::kCalcUnbalancedParenthesis;
    if (ScanQualifiedField(name) || ScanNumber()) return {};

    // A word that cannot start a name is a keyword.
    if (name.length == 0) {
        const size_t length = MeasureWord(Rest());
        Add(MatchKeyword(Rest().substr(0, length)), length);
    } else if (name.bracketed) {
        if (!ScanField(name)) AddUnknown(name, Error::kFieldMissing);
    } else if (name.text.starts_with(u'$')) {
        DBCalcToken& token = Add(DBOpcode::kSymbol, name.length, new DBSymbolArg(name.text, false));
        if (!DBVarMap::ValidVariableName(name.text)) token.problem = Error::kInvalidName;
    } else {
        ScanBareName(name);
    }
    return {};
}

// The table is tried with as many words as stand before the qualifier. In `a and b::c` that is `a
// and b`; if no such table exists, false leaves `a` to be read alone, and `b::c` gets its turn
// later.
bool DBCalcLexer::ScanQualifiedField(const Name& first) {
    const View rest = Rest();
    Name table = first;
    if (!table.bracketed) {
        table.length = MeasureWords(rest.substr(0, kNameLookahead));
        table.text = rest.substr(0, table.length);
    }
    if (!rest.substr(table.length).starts_with(kQualifier)) return false;

    const unistring writtenTable = table.text;
    if (mScanner.mNameRemap) mScanner.mNameRemap->RemapTableName(table.text);
    const HBSerialKey<5> tableKey = DBCalcSchema::FindTable(mScanner.GetOccurrences(), table.text);
    // Unless a table has all these words for its name, a keyword among them is an operator.
    if (tableKey == KUnknown && table.length != first.length) return false;

    const View fieldText = rest.substr(table.length + kQualifier.size());
    Name field = ReadName(fieldText);
    const unistring writtenField = field.text;
    // FindField may lengthen the field's name, so the token's length is added up only afterwards.
    // It is called for an unknown table too, so that the name in the faulty token is remapped.
    const HBSerialKey<5> fieldKey = FindField(tableKey, fieldText, field);
    const size_t length = table.length + kQualifier.size() + field.length;
    DBCalcToken& token =
        fieldKey != KUnknown
            ? Add(DBOpcode::kQualifiedField, length, new DBFieldRefArg(DBOpcode::kQualifiedField, {tableKey, fieldKey}))
            : AddUnknown({SpellName(table.text, false) + kQualifier + SpellName(field.text, false), length},
                         tableKey == KUnknown ? Error::kTableMissing : Error::kFieldMissing);
    token.remapped = mScanner.mNameRemap && (table.text != writtenTable || field.text != writtenField);
    return true;
}

// On success `name` holds the name that was found, with its full length; otherwise it keeps its
// length, though its text may be remapped.
HBSerialKey<5> DBCalcLexer::FindField(const HBSerialKey<5>& table, View text, Name& name) const {
    const auto find = [&](Name& candidate) {
        if (mScanner.mNameRemap) mScanner.mNameRemap->RemapFieldName(table, candidate.text);
        if (table == KUnknown) return HBSerialKey<5>(KUnknown);
        const HBSerialKey<5> defined = mScanner.FindDefinedField(table, candidate.text);
        return defined != KUnknown ? defined
                                   : DBCalcSchema::FindField(mScanner.GetOccurrences(), table, candidate.text);
    };
    if (const HBSerialKey<5> key = find(name); key != KUnknown || name.bracketed) return key;

    // The name may go on through keywords ("Terms and Conditions"); the shortest that exists is meant.
    const View words = text.substr(0, MeasureWords(text.substr(0, kNameLookahead)));
    for (size_t end = name.length; end < words.size();) {
        // For `Terms and Conditions`, with `Terms` read as the name, the tries end at 9 and then
        // at 20. Each works on a copy, so a failed one leaves `name` alone.
        end = std::min(words.find(u' ', words.find_first_not_of(u' ', end)), words.size());
        Name longer{words.substr(0, end), end};
        if (const HBSerialKey<5> key = find(longer); key != KUnknown) {
            name = longer;
            return key;
        }
    }
    return KUnknown;
}

// The order decides what a name means: a declaration, a parameter of Get, a function when a
// parenthesis follows, a variable in scope, and last a field or a function without arguments.
void DBCalcLexer::ScanBareName(const Name& name) {
    const View after = Rest().substr(name.length);
    if (AtDeclaration()) {
        // The slot given to the token is the one the name will get when it is bound: bindings made
        // inside its value are undone by their closing parentheses before that.
        mGroups.back().pending = name.text;
        // Beyond this size the slot would no longer fit into 16 bits, and the cast would lead to
        // another variable.
        const bool fits = mScope.size() < std::numeric_limits<uint16_t>::max();
        Add(DBOpcode::kScopedVariable, name.length, new DBScopedVar(name.text, static_cast<uint16_t>(mScope.size())))
            .problem = fits ? Error::kNone : Error::kCalcNestedTooDeep;
    } else if (mBeforePrevious == DBOpcode::kGet && mPrevious == DBOpcode::kOpenParenthesis) {
        if (const uint16_t id = gGetParameterNames.GetCode(name.text)) {
            Add(DBOpcode::kGetParameter, name.length).parameter = static_cast<DBGetId>(id);
        } else {
            AddUnknown(name, Error::kCalcInvalidGetParameter);
        }
    } else if (after.substr(CountWhile(after, 0, Unicode::IsSpace)).starts_with(u'(')) {
        if (!ScanFunction(name, true)) AddUnknown(name, Error::kCalcFunctionNotFound);
    } else if (!ScanScopedVariable(name)) {
        // The name of a built-in function without arguments wins over a field of the same name.
        const bool constant = gZeroArgFunctionNames.GetCode(name.text) != 0;
        if ((!constant && ScanField(name)) || ScanFunction(name, false)) return;
        Name missing = name;
        if (mScanner.mNameRemap) mScanner.mNameRemap->RemapFieldName(mContext, missing.text);
        AddUnknown({SpellName(missing.text, true), name.length}, Error::kFieldMissing).remapped =
            missing.text != name.text;
    }
}

bool DBCalcLexer::ScanScopedVariable(const Name& name) {
    const auto latest = mLatestSlot.find(name.text.view());
    if (latest == mLatestSlot.end()) return false;
    const size_t slot = latest->second;
    // The operand takes the name as it was declared, which may differ in case from the one written
    // here.
    Add(DBOpcode::kScopedVariable, name.length, new DBScopedVar(mScope[slot], static_cast<uint16_t>(slot)));
    return true;
}

bool DBCalcLexer::ScanField(const Name& name) {
    Name field = name;
    const HBSerialKey<5> key = FindField(mContext, Rest(), field);
    if (key == KUnknown) return false;
    // The token covers the length that FindField settled on, which may take in more words than the
    // name passed in.
    Add(DBOpcode::kField, field.length, new DBFieldRefArg(DBOpcode::kField, {mContext, key})).remapped =
        mScanner.mNameRemap && field.text != name.text;
    return true;
}

// Built-in names come first, then custom functions, then plug-ins. Without a parenthesis only a
// function that can do without arguments matches. The number of arguments is not checked here; the
// token carries the limits.
bool DBCalcLexer::ScanFunction(const Name& name, bool withArguments) {
    uint16_t builtin = gZeroArgFunctionNames.GetCode(name.text);
    if (!builtin && withArguments) builtin = gFunctionNames.GetCode(name.text);
    if (builtin) {
        Add(static_cast<DBOpcode>(builtin), name.length);
        return true;
    }
    if (const DBFunctionSignature* custom = FindCustomFunction(name.text);
        custom && (withArguments || !custom->arity)) {
        DBCalcToken& token = Add(DBOpcode::kCustomFunction, name.length, new DBKeyArg(custom->key));
        token.minArguments = token.maxArguments = custom->arity;
        token.remapped = !custom->name.CaseInsensitiveEqual(name.text);
        return true;
    }
    if (const auto external = DBExternalFunctions::Find(name.text);
        external && (withArguments || !external->minArguments)) {
        DBCalcToken& token = Add(DBOpcode::kPluginFunction, name.length, new DBPluginFunction(external->opcode));
        token.minArguments = external->minArguments;
        token.maxArguments = external->maxArguments;
        return true;
    }
    return false;
}

// The sources are asked in a fixed order, and the first that knows the name wins.
const DBFunctionSignature* DBCalcLexer::FindCustomFunction(const unistring& name) {
    const DBFunctionNameRemap* remap = mScanner.mFunctionRemap;
    if (const DBFunctionSignature* remapped = remap ? remap->FindSourceName(name) : nullptr) return remapped;
    if (const DBFunctionSignature* pending = FindByName(mScanner.mParsingInfo.GetFunctions(), name)) return pending;
    // The functions of the same import are known by their new names too, before they are read.
    if (const DBFunctionSignature* imported = remap ? remap->FindNewName(name) : nullptr) return imported;
    auto [known, added] = mCatalogFunctions.try_emplace(name);
    // The catalog is asked once for each name, as a miss is kept as well.
    if (added) known->second = mScanner.FindCatalogFunction(name);
    return known->second ? &*known->second : nullptr;
}

}  // namespace Zelto
