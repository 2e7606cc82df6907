#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "datacore/calc/DBCalcSolver.h"

namespace Zelto {

/// One application of a built-in function or an operator.
struct DBCalcCall {
    size_t Count() const { return operands.size(); }

    // For functions that are given their arguments' values.

    const DBData& Value(size_t index) const { return *values[index]; }
    std::u16string_view View(size_t index) const { return Value(index).GetAsView(); }
    FixPt Number(size_t index) const { return ToNumber(Value(index)); }
    /// The whole part; `missing` for an optional argument that was left out.
    int64_t Integer(size_t index, int64_t missing = 0) const {
        return index < Count() ? Number(index).AsLongLong() : missing;
    }

    // For those that evaluate their own.

    Error Evaluate(size_t index, DBData& value) const { return solver.Evaluate(*operands[index], value); }

    Error Return(const FixPt& number) const;
    /// Fails when the text is longer than a formula may make one.
    Error ReturnText(std::u16string_view text) const;
    Error ReturnInvalid(DBDataType type = DBDataType::kText) const;

    /// A value as arithmetic sees it: zero when it holds no number, and invalid only when it is a failure.
    static FixPt ToNumber(const DBData& value) {
        FixPt number = value.GetAsNumber();
        if (number.GetState() == FixPt::State::kNoNumber) number = FixPt();
        return number;
    }

    DBCalcSolver& solver;
    DBOpcode opcode;
    std::span<const DBCalcPtr> operands;
    std::span<const DBData::Temp> values;
    DBData& result;
};

/// A row of the function table.
struct DBCalcFunction {
    enum Arguments : uint8_t {
        kValues,   ///< Evaluated beforehand; when one is a failure, so is the result.
        kAny,      ///< Evaluated beforehand, failures included.
        kLazy,     ///< Evaluated by the function.
        kGrouped,  ///< The same, and they may be lists in square brackets.
    };

    static constexpr int16_t kMany = -1;
    /// The most arguments of a function that is given their values.
    static constexpr size_t kMaxValues = 4;

    /// Null for an opcode that is no operation.
    static const DBCalcFunction* Find(DBOpcode opcode);

    /// Empty for operators that are no words.
    std::u16string_view name;
    uint16_t code;
    int16_t minArguments;
    int16_t maxArguments;
    Arguments arguments;
    Error (*call)(const DBCalcCall& call);
};

/// The node of an operator or a built-in function.
class DBCalcOperation : public DBCalc {
public:
    DBCalcOperation(DBOpcode opcode, std::vector<DBCalcPtr> operands)
        : DBCalc(opcode, std::move(operands)), mFunction(DBCalcFunction::Find(opcode)) {}

    Error Evaluate(DBCalcSolver& solver, DBData& result) const override;

private:
    const DBCalcFunction* mFunction;
};

}  // namespace Zelto
