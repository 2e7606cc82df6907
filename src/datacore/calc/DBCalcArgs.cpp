/*
 * Evaluates the nodes of a formula that carry data of their own, and shares the nodes that recur
 * in it. Constants answer from what they hold, while variables, fields and custom functions are
 * looked up through the solver that is passed down the tree. A plug-in call has its operands
 * evaluated here before the registered function gets them.
 */
#include "datacore/calc/DBCalcArgs.h"

#include "basekit/text/Unicode.h"
#include "datacore/calc/DBCalcSolver.h"
#include "datacore/calc/functions/DBExternalFunctions.h"

namespace Zelto {

DBCalcPtr DBSharedSpaces::Share(DBCalcPtr space) {
    const std::u16string_view text = static_cast<const DBDataArg&>(*space).GetData().GetAsView();
    if (text.size() > kMaxSharedLength) return space;
    // The first node with a text wins: a later one is dropped in favour of the node already in the
    // map.
    const auto [entry, added] = mSpaces.try_emplace(std::u16string(text), space);
    return entry->second;
}

DBCalcPtr DBSharedSpaces::Share(std::u16string_view text) {
    if (text.size() > kMaxSharedLength) return new DBDataArg(text);
    // The entry is added empty and filled only when it is new, so no node is built for a text that
    // is already there.
    const auto [entry, added] = mSpaces.try_emplace(std::u16string(text));
    if (added) entry->second = new DBDataArg(text);
    return entry->second;
}

DBCalcPtr DBSharedNumbers::Find(std::string_view key) const {
    if (key.size() > kMaxKeyLength) return nullptr;
    const auto found = mNumbers.find(std::string(key));
    return found == mNumbers.end() ? nullptr : found->second;
}

void DBSharedNumbers::Add(std::string_view key, DBCalcPtr number) {
    // A number that is too long or comes too late is passed over in silence, and a key that is
    // already there keeps its first number.
    if (key.size() <= kMaxKeyLength && mNumbers.size() < kMaxShared) mNumbers.try_emplace(std::string(key), number);
}

DBDataArg::DBDataArg(std::u16string_view text, std::u16string_view spelling)
    : DBCalc(DBOpcode::kTextLiteral), mData(DBData::FromText(text)), mSpelling(spelling) {}

void DBDataArg::IncrementSerialNumber(unistring& serial, const FixPt& increment, const Locale& locale) {
    constexpr std::u16string_view kDigits = u"0123456789";
    const size_t last = serial.find_last_of(kDigits);
    // In "A-009" the run of digits goes from 2 to 5 and the width is 3, so adding 1 gives "10",
    // padded to "010". Without digits the run is empty and lies at the end.
    const size_t end = last == unistring::npos ? serial.size() : last + 1;
    size_t start = end;
    while (start > 0 && Unicode::IsASCIIDigit(serial[start - 1])) --start;
    // Only a run that starts with a zero has a width to keep, so "A-100" less 1 becomes "A-99".
    const size_t width = serial.view().substr(start).starts_with(u'0') ? end - start : 0;
    // Only a serial that is a plain number has a sign; in "A-1" the hyphen is text.
    if (start == 1 && serial[0] == u'-') start = 0;

    FixPt number = increment;
    if (start != end) number += FixPt(serial.view().substr(start, end - start), locale);
    // A sum that is not a valid number leaves the serial as it was.
    if (!number.IsValid()) return;
    unistring digits = number.AsUnistring(locale);
    if (!number.IsNegative() && digits.size() < width) digits.insert(0, width - digits.size(), u'0');
    serial.replace(start, end - start, digits);
}

Error DBDataArg::Evaluate(DBCalcSolver& solver, DBData& result) const {
    return result.SetAsText(mData.GetAsView(), solver.GetLocale());
}

Error DBConstantArg::Evaluate(DBCalcSolver&, DBData& result) const {
    result.SetAsNumber(mNumber);
    return {};
}

Error DBSymbolArg::Evaluate(DBCalcSolver& solver, DBData& result) const {
    solver.ReadVariable(*this, result);
    return {};
}

Error DBScopedVar::Evaluate(DBCalcSolver& solver, DBData& result) const {
    solver.ReadLocal(mSlot, result);
    return {};
}

Error DBFieldRefArg::Evaluate(DBCalcSolver& solver, DBData& result) const { return solver.ReadField(mSpec, 0, result); }

Error DBKeyArg::Evaluate(DBCalcSolver& solver, DBData& result) const {
    return solver.CallCustomFunction(mKey, GetOperands(), result);
}

Error DBPluginFunction::Evaluate(DBCalcSolver& solver, DBData& result) const {
    // The node holds only the function's opcode, so the function is looked up at each evaluation.
    const auto function = DBExternalFunctions::Find(mFunction);
    if (!function) return Error::kCalcFunctionNotFound;
    const auto count = std::ssize(GetOperands());
    if (count < function->minArguments) return Error::kCalcTooFewParameters;
    // A negative maximum means that there is no upper limit.
    if (function->maxArguments >= 0 && count > function->maxArguments) return Error::kCalcTooManyParameters;

    DBDataVect arguments(count);
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (Error error = solver.Evaluate(*GetOperands()[i], arguments[i])) return error;
        // What is worked out from a failure fails too; the function is not asked.
        if (arguments[i].IsFailure()) {
            result.SetInvalid();
            return {};
        }
    }
    result.Clear(DBDataType::kText);
    const Error error = function->call(mFunction.functionId, solver.GetEnv(), arguments, result);
    if (!error) return {};
    result.SetInvalid();
    // A stop, and a text longer than a formula may make, end the evaluation as they do anywhere else.
    return error == Error::kUserCanceled || error == Error::kOutOfMemory ? error : Error();
}

}  // namespace Zelto
