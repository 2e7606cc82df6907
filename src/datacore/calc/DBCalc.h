#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

#include "basekit/core/Error.h"
#include "basekit/core/RefCountedObj.h"
#include "datacore/calc/DBOpcode.h"

namespace Zelto {

class DBCalc;
class DBCalcSolver;
class DBData;
class DBFieldSpec;

using DBCalcPtr = RefCountedObjPtr<const DBCalc>;

/// A node of a compiled formula; its kinds are in DBCalcArgs.h. A finished tree never changes and holds keys, not
/// names or files, so formulas and threads share it.
class DBCalc : public RefCountedObj {
public:
    /// Visits the nodes of a tree that have one of the chosen opcodes, each before its operands.
    class ForeachFunction {
    public:
        explicit ForeachFunction(std::initializer_list<DBOpcode> opcodes) : mOpcodes(opcodes) {}
        virtual ~ForeachFunction() = default;

        virtual void operator()(const DBCalc& node) = 0;
        /// Keeps a node from being visited in the rest of this walk.
        void Ignore(const DBCalc& node) { mIgnored.push_back(&node); }

    private:
        friend class DBCalc;

        std::vector<DBOpcode> mOpcodes;
        std::vector<const DBCalc*> mIgnored;
    };

    ~DBCalc() override = default;

    DBOpcode GetOpcode() const { return mOpcode; }
    std::span<const DBCalcPtr> GetOperands() const { return mOperands; }

    void Foreach(ForeachFunction& visitor) const;
    /// Appends the fields that the tree names, in the order of the text.
    void GetAllFields(std::vector<DBFieldSpec>& fields) const;
    bool HasOpcode(DBOpcode opcode) const;

    /// The `FixPt::Format` flags with which a number constant is written; 0 for other nodes.
    virtual uint16_t GetNumberFormat() const { return 0; }
    virtual void SetNumberFormat(uint16_t /*format*/) {}

    /// Replaces `result`. An error ends the whole evaluation; a value that cannot be computed is merely invalid.
    virtual Error Evaluate(DBCalcSolver& solver, DBData& result) const = 0;

protected:
    explicit DBCalc(DBOpcode opcode, std::vector<DBCalcPtr> operands = {})
        : mOpcode(opcode), mOperands(std::move(operands)) {}

private:
    void Walk(ForeachFunction& visitor) const;

    DBOpcode mOpcode;
    std::vector<DBCalcPtr> mOperands;
};

}  // namespace Zelto
