/*
 * Converts formulas from text to stored tokens and back. Tokenize writes what the lexer finds;
 * UnTokenize and UnTokenizeToFunctor read tokens and have Spell build the text of each anew, so
 * that fields and custom functions appear under their present names. Those names are looked up
 * first in the pending definitions of mParsingInfo, and functions before that in mFunctionRemap,
 * and only then in the file's catalogs. The scanner keeps a pointer to the occurrence catalog,
 * which must outlive it.
 */
#include "datacore/calc/DBCalcScan.h"

#include <algorithm>

#include "basekit/stream/SwapIStream.h"
#include "basekit/stream/SwapOStream.h"
#include "basekit/text/Text.h"
#include "basekit/text/Unicode.h"
#include "datacore/calc/DBCalcArgs.h"
#include "datacore/calc/DBCalcSchema.h"
#include "datacore/calc/DBUnTokenizeFunctor.h"
#include "datacore/calc/syntax/DBCalcLexer.h"
#include "datacore/calc/syntax/DBCalcSyntax.h"
#include "datacore/calc/syntax/DBCalcTreeBuilder.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/resource/DBResource.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "datacore/schema/functions/DBFunctionCatalog.h"
#include "strings/common.h"

namespace Zelto {

namespace {

// The view of the temporary stays valid until the returned unistring has been built from it.
unistring OrMissingFunction(std::u16string_view name) {
    return name.empty() ? Localized(StringId::kMissingFunction).view() : name;
}

// Prefers the spelling kept with the literal, so that it reads as it was written; a literal
// without one is spelled from its value. The quotes are in neither and are added here.
unistring SpellLiteral(const DBDataArg& literal) {
    const unistring& spelling = literal.GetSpelling();
    return u'"' + (spelling.empty() ? Unicode::MakeLiteral(literal.GetData().GetAsView()) : spelling) + u'"';
}

unistring SpellExternalFunction(DBPluginOpcode function) {
    return OrMissingFunction(gLocalizedPluginNames.GetName(function));
}

// Tries punctuation, then functions with arguments, then those without; an opcode in none of these
// tables gets the placeholder for a missing function.
unistring SpellOpcode(DBOpcode opcode) {
    const auto code = static_cast<uint16_t>(opcode);
    std::u16string_view text = DBCalcSyntax::GetPunctuation(opcode);
    if (text.empty()) text = gFunctionNames.GetName(code);
    return OrMissingFunction(text.empty() ? gZeroArgFunctionNames.GetName(code) : text);
}

// Comments are kept without their delimiters, and bracketed symbols without their brackets, so
// both are put back here. Tokenize compares this result with the typed text, so a change in
// spelling also changes what it stores.
unistring Spell(const DBCalcScan& scanner, const DBCalcToken& token) {
    switch (token.opcode) {
        case DBOpcode::kData: return token.As<DBDataArg>().GetData().GetAsUnistring();
        case DBOpcode::kBlockComment:
            return openCComment + token.As<DBDataArg>().GetData().GetAsUnistring() + closeCComment;
        case DBOpcode::kLineComment: return cplusComment + token.As<DBDataArg>().GetData().GetAsUnistring();
        case DBOpcode::kTextLiteral: return SpellLiteral(token.As<DBDataArg>());
        case DBOpcode::kScopedVariable: return token.As<DBScopedVar>().GetName();
        case DBOpcode::kCustomFunction: return scanner.GetCustomFunctionName(token.As<DBKeyArg>().GetKey());
        case DBOpcode::kPluginFunction: return SpellExternalFunction(token.As<DBPluginFunction>().GetPluginOpcode());
        case DBOpcode::kGetParameter:
            return OrMissingFunction(gGetParameterNames.GetName(static_cast<uint16_t>(token.parameter)));
        case DBOpcode::kField:
            return scanner.GetQualifiedFieldName(token.As<DBFieldRefArg>().GetFieldSpec(), DBCalcScan::kBareName);
        case DBOpcode::kQualifiedField:
            return scanner.GetQualifiedFieldName(token.As<DBFieldRefArg>().GetFieldSpec(), DBCalcScan::kQualifiedName);
        case DBOpcode::kSymbol: {
            const auto& symbol = token.As<DBSymbolArg>();
            return symbol.IsBracketed() ? fieldOpenBracket + symbol.GetName() + fieldCloseBracket : symbol.GetName();
        }
        case DBOpcode::kNumber:
        case DBOpcode::kScientificNumber: {
            unistring text;
            token.As<DBConstantArg>().GetNumber().GetFormattedText(token.operand->GetNumberFormat(), 0,
                                                                   scanner.GetLocale(), text);
            return text;
        }
        default: return SpellOpcode(token.opcode);
    }
}

// The result points into `functions` and is valid only until that vector changes.
const DBFunctionSignature* FindByKey(const std::vector<DBFunctionSignature>& functions, const HBSerialKey<5>& key) {
    const auto found = std::ranges::find(functions, key, &DBFunctionSignature::key);
    return found == functions.end() ? nullptr : &*found;
}

}  // namespace

void DBAppendStringsFunctor::operator()(DBOpcode, const unistring& text, const DBCalc*) { mText.Append(text); }

void DBAppendStringsFunctor::operator()(DBOpcode, const unistring& text, const DBFieldSpec&) { mText.Append(text); }

// Removing the key first keeps one entry per function; FindByKey returns the first match, so an
// older entry left in place would hide the new name.
void DBCalcScan::ParsingInfo::AddFunction(const unistring& name, const HBSerialKey<5>& key, int16_t arity) {
    RemoveFunction(key);
    mFunctions.push_back({name, key, arity});
}

void DBCalcScan::ParsingInfo::RemoveFunction(const HBSerialKey<5>& key) {
    std::erase_if(mFunctions, [&key](const DBFunctionSignature& function) { return function.key == key; });
}

HBSerialKey<5> DBCalcScan::FindDefinedField(const HBSerialKey<5>& table, std::u16string_view name) const {
    const auto& defined = mParsingInfo.GetDefinedField();
    if (!defined || !defined->name.CaseInsensitiveEqual(name)) return KUnknown;
    // By the catalog, so that an occurrence of another file's table with the same key is no match.
    return &mOccurrences->GetFieldCatalog(table) == defined->fields ? defined->key : HBSerialKey<5>(KUnknown);
}

// A pending definition wins over the schema, under the same catalog test as in FindDefinedField:
// an equal key in another catalog keeps its schema name.
unistring DBCalcScan::GetFieldName(const DBFieldSpec& field) const {
    const auto& defined = mParsingInfo.GetDefinedField();
    if (defined && field.GetFieldKey() == defined->key &&
        &mOccurrences->GetFieldCatalog(field.GetTableKey()) == defined->fields) {
        return defined->name;
    }
    return DBCalcSchema::GetFieldName(*mOccurrences, field);
}

DBCalcScan::DBCalcScan(const Locale& locale, const DBTableAliasCatalog& occurrences)
    : mLocale(locale), mOccurrences(&occurrences) {}

DBCalcScan::DBCalcScan(const Locale& locale, const DBFileUser& file)
    : DBCalcScan(locale, file.GetTableAliasCatalog()) {}

const DBFileUser& DBCalcScan::GetFileUser() const { return mOccurrences->GetFileUser(); }

// Unlike DoParse, accepts text that scans but does not build into a tree. The tree is built only
// to learn which case applies, and is then dropped. A lexer error returns before anything is
// written.
Error DBCalcScan::Tokenize(SwapOStream& out, std::u16string_view text, const HBSerialKey<5>& context,
                           const DBBindingEnv& bindings) const {
    std::vector<DBCalcToken> tokens;
    if (Error error = DBCalcLexer(*this, text, context, bindings).Scan(tokens)) return error;

    // In a text that is no formula, what looks like a number or a function may be anything, and keeps its spelling.
    if (DBCalcPtr tree; DBCalcTreeBuilder(tokens).Build(tree)) {
        for (DBCalcToken& token : tokens) {
            const std::u16string_view written = text.substr(token.start, token.length);
            // A token that would be spelled differently later is replaced by plain data holding
            // the typed characters. Remapped tokens are exempt, since replacing them would undo
            // the remapping.
            if (!token.remapped && Spell(*this, token) != written)
                token = {.opcode = DBOpcode::kData, .operand = new DBDataArg(written)};
        }
    }
    DBCalcToken::WriteAll(tokens, out);
    // A failed stream is reported as lack of memory.
    return out ? Error::kNone : Error::kOutOfMemory;
}

// Text is appended while the tokens are read, so after an error `text` holds what was spelled up
// to that point.
Error DBCalcScan::UnTokenize(SwapIStream& tokens, Text& text) const {
    text.Reset();
    DBAppendStringsFunctor append(text);
    return UnTokenizeToFunctor(tokens, append);
}

Error DBCalcScan::UnTokenizeToFunctor(SwapIStream& tokens, DBUnTokenizeFunctor& functor) const {
    for (DBCalcToken token; token.Read(tokens);) {
        const unistring text = Spell(*this, token);
        if (token.opcode == DBOpcode::kField || token.opcode == DBOpcode::kQualifiedField) {
            functor(token.opcode, text, token.As<DBFieldRefArg>().GetFieldSpec());
        } else {
            const bool isParameter = token.opcode == DBOpcode::kGetParameter;
            // The functor receives the parameter's own code here in place of kGetParameter.
            functor(isParameter ? static_cast<DBOpcode>(token.parameter) : token.opcode, text, token.operand.get());
        }
    }
    // Read returns false both at the end and on a bad token; the state of the stream tells the two
    // apart.
    return tokens ? Error::kNone : Error::kCalcInvalidToken;
}

// Gives the null character both for an opcode without punctuation and for punctuation longer than
// one character.
char16_t DBCalcScan::PunctLookup(DBOpcode opcode) {
    const std::u16string_view text = DBCalcSyntax::GetPunctuation(opcode);
    return text.size() == 1 ? text[0] : u'\0';
}

// Any level but kBareName gives the table, the qualifier and the field, as in "Orders::Total". A
// missing table or field is replaced on its own, so the other part still shows; placeholders do
// not pass through SpellName.
unistring DBCalcScan::GetQualifiedFieldName(const DBFieldSpec& field, uint8_t level) const {
    const auto spell = [level](const unistring& name, ResourceId placeholder) {
        return name.empty() ? Localized(placeholder) : DBCalcSyntax::SpellName(name, level == kBareName);
    };
    const unistring name = spell(GetFieldName(field), StringId::kMissingField);
    if (level == kBareName) return name;
    return spell(DBCalcSchema::GetTableName(*mOccurrences, field.GetTableKey()), StringId::kMissingTable) +
           DBCalcSyntax::kQualifier + name;
}

// Sees the file's catalog alone, neither pending functions nor the remap.
std::optional<DBFunctionSignature> DBCalcScan::FindCatalogFunction(std::u16string_view name) const {
    return GetFileUser().GetFunctionCatalog().FindSignature(name);
}

// The order matters: a remapped name hides a pending one, which hides the catalog's. When none has
// the key, the placeholder says "missing" only to a user with global access, and "private" to
// others.
unistring DBCalcScan::GetCustomFunctionName(const HBSerialKey<5>& key) const {
    if (const DBFunctionSignature* remapped = mFunctionRemap ? mFunctionRemap->FindKey(key) : nullptr) {
        return remapped->name;
    }
    if (const DBFunctionSignature* pending = FindByKey(mParsingInfo.GetFunctions(), key)) return pending->name;
    if (const auto function = GetFileUser().GetFunctionCatalog().FindSignature(key)) return function->name;
    return Localized(GetFileUser().HasGlobalAccess() ? StringId::kMissingFunction : StringId::kPrivateFunction);
}

// Looks at the characters without running the lexer. In `"$a" & $b` the quotes hide $a and $b is
// found; in `$$n` the first $ is passed over, as no letter or underscore follows it, and the
// second matches; `$5` does not match.
bool DBCalcScan::ContainsVariables(std::u16string_view text) {
    bool quoted = false;
    // Comparing i + 1 keeps the look at the next character in range, and does not wrap around for
    // an empty text.
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == u'\\') {
            // Skips the escaped character, so that \" does not end a quoted part.
            ++i;
        } else if (text[i] == u'"') {
            quoted = !quoted;
        } else if (text[i] == u'$' && !quoted && (Unicode::IsLetter(text[i + 1]) || text[i + 1] == u'_')) {
            return true;
        }
    }
    return false;
}

}  // namespace Zelto
