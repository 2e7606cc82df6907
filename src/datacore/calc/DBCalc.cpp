/*
 * Recursive walks over a formula's tree that look at a node before its operands.
 */
#include "datacore/calc/DBCalc.h"

#include <algorithm>

#include "datacore/calc/DBCalcArgs.h"

namespace Zelto {

void DBCalc::Foreach(ForeachFunction& visitor) const {
    Walk(visitor);
    // The ignored nodes are held by address, so they are forgotten when the walk ends and the
    // visitor can go on to another tree.
    visitor.mIgnored.clear();
}

void DBCalc::Walk(ForeachFunction& visitor) const {
    // Ignoring a node skips only the call for it; its operands are still walked.
    if (std::ranges::count(visitor.mOpcodes, mOpcode) && !std::ranges::count(visitor.mIgnored, this)) visitor(*this);
    for (const DBCalcPtr& operand : mOperands) operand->Walk(visitor);
}

void DBCalc::GetAllFields(std::vector<DBFieldSpec>& fields) const {
    if (const auto* field = dynamic_cast<const DBFieldRefArg*>(this)) fields.push_back(field->GetFieldSpec());
    for (const DBCalcPtr& operand : mOperands) operand->GetAllFields(fields);
}

bool DBCalc::HasOpcode(DBOpcode opcode) const {
    return mOpcode == opcode ||
           std::ranges::any_of(mOperands, [opcode](const DBCalcPtr& operand) { return operand->HasOpcode(opcode); });
}

}  // namespace Zelto
