/*
 * Converts tokens to and from their stored bytes: an opcode of one or three bytes, then whatever
 * payload that opcode calls for. `Read` and `Write` mirror each other case by case, so a change of
 * layout has to be made in both. Some payloads are complete items with an opcode of their own,
 * which `ReadItem` decodes for tokens and for `ReadAsPolish` alike. Damage is recorded in the
 * stream rather than returned at once, and `ReadAll` and `ReadGrammar` turn it into an error after
 * their loops.
 */
#include "datacore/calc/syntax/DBCalcToken.h"

#include "basekit/stream/SwapIStream.h"
#include "basekit/stream/SwapOStream.h"
#include "datacore/calc/DBCalcArgs.h"
#include "datacore/calc/DBCalcScan.h"
#include "datacore/calc/DBCalcSolver.h"

namespace Zelto {

namespace {

/// Stands before an opcode that needs two bytes.
constexpr uint8_t kWideOpcode = 0xFF;

// Numbers below 0xFF take one byte. From 0xFF on, the marker comes first and then 16 bits, so
// 0x120 is written as the marker and 0x0120. 0xFF itself also goes the wide way, which keeps the
// marker unambiguous.
void WriteOpcode(SwapOStream& out, DBOpcode opcode) {
    const auto number = static_cast<uint16_t>(opcode);
    number < kWideOpcode ? out.Write<uint8_t>(number) : out << kWideOpcode << number;
}

// The item begins with the opcode of a text literal whatever token it belongs to. For white space
// and comments it therefore follows the token's own opcode, while for a literal it is the token's
// opcode.
void WriteTextItem(SwapOStream& out, const DBDataArg& text) {
    WriteOpcode(out, DBOpcode::kTextLiteral);
    out.InternalSCSUCompress(text.GetData().GetAsView()) << text.GetSpelling();
}

/// The constant that a number token's stored bytes give; null when they are damaged.
RefCountedObjPtr<DBCalc> MakeNumber(std::string_view bytes) {
    FixPt number;
    return number.ReadFrom(bytes) ? new DBConstantArg(number) : nullptr;
}

// An opcode without a case here gives null, which `ReadAsPolish` turns into a failed stream.
RefCountedObjPtr<DBCalc> ReadItem(SwapIStream& in) {
    switch (static_cast<DBOpcode>(in.Read<uint8_t>())) {
        case DBOpcode::kSymbol: {
            // Read into a local first: C++ leaves the order in which constructor arguments in
            // parentheses are evaluated open, and the name has to be read before the flag.
            const auto name = in.Read<unistring>();
            return new DBSymbolArg(name, in.Read<bool>());
        }
        case DBOpcode::kNumber:
        case DBOpcode::kScientificNumber: return MakeNumber(in.ReadBytes(in.ReadVarInt()).AsStringView());
        case DBOpcode::kTextLiteral: {
            const auto text = in.Read<unistring>();
            return new DBDataArg(text, in.Read<unistring>());
        }
        case DBOpcode::kScopedVariable: {
            const auto name = in.Read<unistring>();
            return new DBScopedVar(name, in.Read<uint16_t>());
        }
        case DBOpcode::kCustomFunction: return new DBKeyArg(in.Read<HBAbstractKey>());
        // The inner braces matter: a braced list is evaluated from left to right, so the plug-in's
        // id is read before the function's.
        case DBOpcode::kPluginFunction: return new DBPluginFunction({in.Read<QuadChar>(), in.Read<int16_t>()});
        default: return nullptr;
    }
}

/// Reads an item that has to be an `Operand`.
template <class Operand>
RefCountedObjPtr<DBCalc> ReadOperand(SwapIStream& in) {
    RefCountedObjPtr<DBCalc> operand = DBCalcSolver::ReadAsPolish(in);
    // The cast of a null operand is null too, so a missing item and one of the wrong class fail
    // alike. This check is what makes the unchecked cast in `As` valid for tokens that were read.
    if (!dynamic_cast<const Operand*>(operand.get())) in.SetFailed();
    return operand;
}

/// The same for an item whose first byte is the token's opcode.
template <class Operand>
RefCountedObjPtr<DBCalc> RereadAsOperand(SwapIStream& in) {
    in.Unget();
    return ReadOperand<Operand>(in);
}

}  // namespace

// False means only that the stream was at its end. A damaged opcode gives true with `kInvalid`, so
// that the caller can tell the two apart.
bool DBCalcScan::GetNextOpcode(SwapIStream& tokens, DBOpcode& opcode) {
    if (tokens.AtEnd()) return false;
    const auto first = tokens.Read<uint8_t>();
    opcode = static_cast<DBOpcode>(first == kWideOpcode ? tokens.Read<uint16_t>() : first);
    // A wide form of a number below 0xFF is refused, as `WriteOpcode` would have used one byte for
    // it.
    if (!tokens || (first == kWideOpcode && static_cast<uint16_t>(opcode) < kWideOpcode)) opcode = DBOpcode::kInvalid;
    return true;
}

RefCountedObjPtr<DBCalc> DBCalcSolver::ReadAsPolish(SwapIStream& tokens) {
    RefCountedObjPtr<DBCalc> operand = ReadItem(tokens);
    if (!operand) tokens.SetFailed();
    return tokens ? operand : nullptr;
}

// Everything is reset first, since the loops below reuse one token after moving it away and
// nothing of the previous token may remain.
bool DBCalcToken::Read(SwapIStream& in, DBSharedNumbers* numbers) {
    *this = {};
    if (!DBCalcScan::GetNextOpcode(in, opcode)) return false;
    switch (opcode) {
        case DBOpcode::kInvalid: in.SetFailed(); break;
        case DBOpcode::kSymbol: operand = RereadAsOperand<DBSymbolArg>(in); break;
        case DBOpcode::kTextLiteral: operand = RereadAsOperand<DBDataArg>(in); break;
        case DBOpcode::kScopedVariable: operand = RereadAsOperand<DBScopedVar>(in); break;
        case DBOpcode::kData:
        case DBOpcode::kBlockComment:
        case DBOpcode::kLineComment: operand = ReadOperand<DBDataArg>(in); break;
        case DBOpcode::kCustomFunction: operand = ReadOperand<DBKeyArg>(in); break;
        case DBOpcode::kPluginFunction:
            // The function's id is stored twice, before the item and within it; the copy in front
            // is passed over.
            in.Skip(sizeof(int16_t));
            operand = ReadOperand<DBPluginFunction>(in);
            break;
        case DBOpcode::kNumber:
        case DBOpcode::kScientificNumber: {
            // The bytes of the number and its format: equal ones make equal numbers.
            const size_t start = in.GetPosition();
            const std::string_view bytes = in.ReadBytes(in.ReadVarInt()).AsStringView();
            const auto format = in.Read<uint16_t>();
            const std::string_view key = in.GetBytes().AsStringView().substr(start, in.GetPosition() - start);
            // After a short read the key may be incomplete, so it must be neither looked up nor
            // added.
            if (!in) break;
            if (numbers && (operand = numbers->Find(key))) break;
            const auto number = MakeNumber(bytes);
            if (!number) {
                in.SetFailed();
                break;
            }
            // The format is set on the node itself, which later tokens may share. That is why the
            // format is part of the key: the same number with two formats needs two nodes.
            number->SetNumberFormat(format);
            operand = number;
            if (numbers) numbers->Add(key, operand);
            break;
        }
        case DBOpcode::kField:
        case DBOpcode::kQualifiedField: {
            // The opcode says what the qualification level does.
            in.Skip(sizeof(uint8_t));
            DBFieldSpec field;
            field.Read(in);
            operand = new DBFieldRefArg(opcode, field);
            break;
        }
        // The parameter is stored as its distance from `kDBGetIdBase`, in one byte.
        case DBOpcode::kGetParameter: parameter = static_cast<DBGetId>(kDBGetIdBase + in.Read<uint8_t>()); break;
        default: break;
    }
    return in.IsGood();
}

// What only scanning knows, such as the place in the text and the problem, is not stored.
void DBCalcToken::Write(SwapOStream& out) const {
    // `WriteTextItem` writes the opcode of a literal; writing it here as well would put it in the
    // stream twice.
    if (opcode != DBOpcode::kTextLiteral) WriteOpcode(out, opcode);
    switch (opcode) {
        case DBOpcode::kSymbol: out << As<DBSymbolArg>().GetName() << As<DBSymbolArg>().IsBracketed(); break;
        case DBOpcode::kScopedVariable: out << As<DBScopedVar>().GetName() << As<DBScopedVar>().GetSlot(); break;
        case DBOpcode::kTextLiteral:
        case DBOpcode::kData:
        case DBOpcode::kBlockComment:
        case DBOpcode::kLineComment: WriteTextItem(out, As<DBDataArg>()); break;
        case DBOpcode::kCustomFunction:
            WriteOpcode(out, opcode);
            out << As<DBKeyArg>().GetKey();
            break;
        case DBOpcode::kPluginFunction: {
            const DBPluginOpcode function = As<DBPluginFunction>().GetPluginOpcode();
            WriteOpcode(out << function.functionId, opcode);
            out << function.plugInId << function.functionId;
            break;
        }
        case DBOpcode::kNumber:
        case DBOpcode::kScientificNumber: {
            std::string bytes;
            As<DBConstantArg>().GetNumber().AppendTo(bytes);
            out.WriteVarInt(bytes.size()).WriteBytes(bytes) << operand->GetNumberFormat();
            break;
        }
        case DBOpcode::kField:
        case DBOpcode::kQualifiedField:
            // `Read` skips this byte and takes the level from the opcode, but it has to be there
            // for the field to start at the right place.
            out << (opcode == DBOpcode::kField ? DBCalcScan::kBareName : DBCalcScan::kQualifiedName);
            As<DBFieldRefArg>().GetFieldSpec().Write(out);
            break;
        case DBOpcode::kGetParameter: out.Write<uint8_t>(static_cast<uint16_t>(parameter) - kDBGetIdBase); break;
        default: break;
    }
}

// Tokens are appended to what the vector holds, and those read before the damage remain in it on
// an error.
Error DBCalcToken::ReadAll(SwapIStream& in, std::vector<DBCalcToken>& tokens) {
    DBSharedSpaces spaces;
    DBSharedNumbers numbers;
    for (DBCalcToken token; token.Read(in, &numbers);) {
        if (token.opcode == DBOpcode::kData) token.operand = spaces.Share(std::move(token.operand));
        tokens.push_back(std::move(token));
    }
    return in ? Error::kNone : Error::kCalcInvalidToken;
}

Error DBCalcToken::ReadGrammar(SwapIStream& in, std::vector<DBCalcToken>& tokens, bool& hasComment) {
    hasComment = false;
    DBSharedNumbers numbers;
    for (DBCalcToken token; token.Read(in, &numbers);) {
        // Has to come before the filter, which drops the comments.
        hasComment |= token.IsComment();
        if (!token.IsFiller()) tokens.push_back(std::move(token));
    }
    return in ? Error::kNone : Error::kCalcInvalidToken;
}

static_assert(sizeof(DBCalcToken) <= 32, "a long formula has millions of tokens");

// Neither a count nor an end mark is written: the reading loops go on to the end of the stream, so
// nothing else may follow the tokens there.
void DBCalcToken::WriteAll(std::span<const DBCalcToken> tokens, SwapOStream& out) {
    for (const DBCalcToken& token : tokens) token.Write(out);
}

}  // namespace Zelto
