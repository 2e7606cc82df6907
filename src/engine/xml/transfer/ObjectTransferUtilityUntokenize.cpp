// The readable text of a stored calculation, token by token, in the form that a transfer document needs.

#include <new>

#include "basekit/stream/SwapIStream.h"
#include "basekit/text/DotStringsManager.h"
#include "basekit/text/Unicode.h"
#include "datacore/calc/DBCalcArgs.h"
#include "datacore/calc/DBCalcNames.h"
#include "datacore/calc/DBCalcScan.h"
#include "datacore/calc/DBCalcSolver.h"
#include "datacore/calc/DBGetId.h"
#include "datacore/calc/DBUnTokenizeFunctor.h"
#include "datacore/catalog/IObjectTransfer.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/plugin/DBPlugIn.h"
#include "datacore/resource/DBResource.h"
#include "datacore/schema/DBTable.h"
#include "datacore/schema/DBTableAlias.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "datacore/schema/DBTableCatalog.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "strings/common.h"

namespace Zelto::ObjectTransferUtility {

namespace {

bool WantsEnglish() { return Thread::GetThreadStorage<DBResource::ForceEnglish>().enabled; }

unistring OrMissingFunction(std::u16string_view name) {
    return name.empty() ? Localized(StringId::kMissingFunction) : unistring(name);
}

/// The name of a built-in function or a Get() parameter: from the table of those with arguments, else of those
/// without.
unistring FunctionName(uint16_t code) {
    const bool english = WantsEnglish();
    std::u16string_view name = (english ? gFunctionNames : gLocalizedFunctionNames).GetName(code);
    if (name.empty()) name = (english ? gZeroArgFunctionNames : gLocalizedZeroArgFunctionNames).GetName(code);
    return OrMissingFunction(name);
}

unistring GetParameterName(uint16_t code) {
    return OrMissingFunction((WantsEnglish() ? gGetParameterNames : gLocalizedGetParameterNames).GetName(code));
}

unistring PluginFunctionName(DBPluginOpcode function) {
    unistring name;
    if (function.plugInId == DBPlugIn::gBuiltinTFPlugID || function.plugInId == DBPlugIn::gBuiltinMobilePlugID) {
        name = gLocalizedPluginNames.GetName(function);
    } else {
        name = gPluginNames.GetName(function);
        if (name.empty()) name = gZeroArgPluginNames.GetName(function);
    }
    return OrMissingFunction(name);
}

/// The text of a token that is an operator or punctuation; empty for any other.
unistring FixedText(DBOpcode kind) {
    switch (kind) {
        case DBOpcode::kSeparator: return u";";
        case DBOpcode::kLessEqual: return unistring(lessEqual);
        case DBOpcode::kNotEqual: return unistring(notEqual);
        case DBOpcode::kGreaterEqual: return unistring(greaterEqual);
        default: break;
    }
    const char16_t character = DBCalcScan::PunctLookup(kind);
    return character ? unistring(1, character) : unistring();
}

/// Tokens whose operand is an item that starts with the token's own opcode.
bool RereadsOpcode(DBOpcode kind) {
    return kind == DBOpcode::kSymbol || kind == DBOpcode::kNumber || kind == DBOpcode::kScientificNumber ||
           kind == DBOpcode::kTextLiteral || kind == DBOpcode::kScopedVariable;
}

bool HasOperand(DBOpcode kind) {
    return RereadsOpcode(kind) || kind == DBOpcode::kData || kind == DBOpcode::kBlockComment ||
           kind == DBOpcode::kLineComment || kind == DBOpcode::kCustomFunction || kind == DBOpcode::kPluginFunction;
}

class Untokenizer {
public:
    Untokenizer(IObjectTransfer* transfer, SwapIStream& tokens, DBUnTokenizeFunctor& functor, const DBCalcScan& scanner,
                const DBFileUser& file)
        : mTransfer(transfer), mTokens(tokens), mFunctor(functor), mScanner(scanner), mFile(file) {}

    Error Run() {
        for (DBOpcode kind; DBCalcScan::GetNextOpcode(mTokens, kind);) {
            if (kind == DBOpcode::kInvalid) return Error::kCalcInvalidToken;
            if (const unistring text = FixedText(kind); !text.empty()) {
                mFunctor(kind, text, nullptr);
            } else if (HasOperand(kind)) {
                Operand(kind);
            } else if (kind == DBOpcode::kField || kind == DBOpcode::kQualifiedField) {
                Field(kind);
            } else if (kind == DBOpcode::kGetParameter) {
                const uint16_t code = kDBGetIdBase + mTokens.Read<uint8_t>();
                mFunctor(static_cast<DBOpcode>(code), GetParameterName(code), nullptr);
            } else {
                mFunctor(kind, FunctionName(static_cast<uint16_t>(kind)), nullptr);
            }
        }
        // An operand that cannot be read leaves the rest of the stream unreadable too.
        return mTokens.IsGood() ? Error::kNone : Error::kCalcInvalidToken;
    }

private:
    void Operand(DBOpcode kind) {
        if (RereadsOpcode(kind)) mTokens.Unget();
        if (kind == DBOpcode::kPluginFunction) mTokens.Skip(sizeof(int16_t));
        const RefCountedObjPtr<DBCalc> operand = DBCalcSolver::ReadAsPolish(mTokens);
        if (!operand) return;
        if (kind == DBOpcode::kNumber || kind == DBOpcode::kScientificNumber) {
            operand->SetNumberFormat(mTokens.Read<uint16_t>());
        }
        if (const std::optional<unistring> text = Spell(kind, *operand)) mFunctor(kind, *text, operand.get());
    }

    /// None when the operand is not of the token's class.
    std::optional<unistring> Spell(DBOpcode kind, const DBCalc& operand) const {
        switch (kind) {
            case DBOpcode::kSymbol:
                if (const auto* symbol = dynamic_cast<const DBSymbolArg*>(&operand)) {
                    if (!symbol->IsBracketed()) return symbol->GetName();
                    return fieldOpenBracket + symbol->GetName() + u'}';
                }
                break;
            case DBOpcode::kData:
                if (const auto* data = dynamic_cast<const DBDataArg*>(&operand))
                    return data->GetData().GetAsUnistring();
                break;
            case DBOpcode::kBlockComment:
                if (const auto* comment = dynamic_cast<const DBDataArg*>(&operand)) {
                    return openCComment + Localize(comment->GetData().GetAsUnistring()) + closeCComment;
                }
                break;
            case DBOpcode::kLineComment:
                if (const auto* comment = dynamic_cast<const DBDataArg*>(&operand)) {
                    return cplusComment + Localize(comment->GetData().GetAsUnistring());
                }
                break;
            case DBOpcode::kTextLiteral:
                if (const auto* literal = dynamic_cast<const DBDataArg*>(&operand)) return SpellLiteral(*literal);
                break;
            case DBOpcode::kNumber:
            case DBOpcode::kScientificNumber:
                if (const auto* constant = dynamic_cast<const DBConstantArg*>(&operand)) {
                    unistring text;
                    // In the scanner's locale, with which the text is parsed again.
                    constant->GetNumber().GetFormattedText(constant->GetNumberFormat() & 0xFFFF, 0,
                                                           mScanner.GetLocale(), text);
                    return text;
                }
                break;
            case DBOpcode::kScopedVariable:
                if (const auto* variable = dynamic_cast<const DBScopedVar*>(&operand)) return variable->GetName();
                break;
            case DBOpcode::kCustomFunction:
                if (const auto* function = dynamic_cast<const DBKeyArg*>(&operand)) {
                    return mScanner.GetCustomFunctionName(function->GetKey());
                }
                break;
            case DBOpcode::kPluginFunction:
                if (const auto* function = dynamic_cast<const DBPluginFunction*>(&operand)) {
                    return PluginFunctionName(function->GetPluginOpcode());
                }
                break;
            default: break;
        }
        return std::nullopt;
    }

    /// A literal keeps an unusual spelling, so that its text comes back as it was written.
    unistring SpellLiteral(const DBDataArg& literal) const {
        const unistring& spelling = literal.GetSpelling();
        const unistring escaped = spelling.empty() ? Unicode::MakeLiteral(literal.GetData().GetAsView()) : spelling;
        return u'"' + Localize(escaped) + u'"';
    }

    unistring Localize(const unistring& text) const {
        return GetLocalizedTextIfNeeded(mTransfer, text, kDotStringsCalculation, kDotStringsText);
    }

    void Field(DBOpcode kind) {
        const uint8_t level = std::min(mTokens.Read<uint8_t>(), DBCalcScan::kMaxQualificationLevel);
        DBFieldSpec field;
        field.Read(mTokens);
        if (!field.GetTableKey().IsValidSerialKey()) field.SetTableKey(KUnknown);
        if (!field.GetFieldKey().IsValidSerialKey()) field.SetFieldKey(KUnknown);

        unistring text = mScanner.GetQualifiedFieldName(field, level);
        if (const unistring prefix = LocalizationPrefix(field.GetTableKey()); !prefix.empty()) {
            text = mTransfer->SetValueToMap(prefix + kDotStringsDoubleColon, text, true);
        }
        mFunctor(kind, text, field);
    }

    /// The strings category of a field of the table, which must exist; empty otherwise.
    unistring LocalizationPrefix(const HBAbstractKey& table) const {
        if (DBTableAlias::IsBaseTable(table)) {
            const DBTable base(mFile.GetTableCatalog(), table);
            return base.Exists() ? kDotStringsBaseTableField + base.GetName() : unistring();
        }
        const DBTableAlias occurrence(mFile.GetTableAliasCatalog(), table);
        return occurrence.Exists() ? kDotStringsTableOccurrenceField + occurrence.GetName() : unistring();
    }

    IObjectTransfer* mTransfer;
    SwapIStream& mTokens;
    DBUnTokenizeFunctor& mFunctor;
    const DBCalcScan& mScanner;
    const DBFileUser& mFile;
};

}  // namespace

Error UnTokenizeToFunctor(IObjectTransfer* transfer, SwapIStream& tokens, DBUnTokenizeFunctor& functor,
                          const DBCalcScan& scanner, const DBFileUser& file) {
    try {
        return Untokenizer(transfer, tokens, functor, scanner, file).Run();
    } catch (const std::bad_alloc&) {
        return Error::kOutOfMemory;
    }
}

}  // namespace Zelto::ObjectTransferUtility
