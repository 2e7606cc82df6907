#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "datacore/calc/DBCalc.h"
#include "datacore/calc/DBData.h"
#include "datacore/calc/DBExpressionEnv.h"
#include "datacore/calc/DBVarMap.h"

namespace Zelto {

class DBSymbolArg;
class SwapIStream;

/// One evaluation of a tree: its environment, its local names and its limits. Evaluations nest, and those of one
/// thread share the limits, so that no formula can exhaust the stack or run without end.
class DBCalcSolver {
public:
    /// The most calls of custom functions in one outermost evaluation, and how deep they may nest.
    static constexpr size_t kMaxCalls = 2'000'000;
    static constexpr size_t kMaxCallDepth = 10'000;
    /// How deep evaluations nest, as a calculation does that reads one that reads another: docs/formulas.md.
    static constexpr size_t kMaxNesting = 10'000;
    /// The longest text that an operation makes.
    static constexpr size_t kMaxTextLength = 100'000'000;

    /// Reads one operand of a stored token; null, with the stream failed, when it is damaged.
    static RefCountedObjPtr<DBCalc> ReadAsPolish(SwapIStream& tokens);

    /// How many evaluations of the calling thread are under way, one within the other.
    static size_t GetNesting();

    /// `env` must have a file.
    explicit DBCalcSolver(const DBExpressionEnv& env);
    DBCalcSolver(const DBCalcSolver&) = delete;
    ~DBCalcSolver();

    const DBExpressionEnv& GetEnv() const { return mEnv; }
    const DBFileUser& GetFileUser() const { return *mEnv.file; }
    const Locale& GetLocale() const { return mLocale; }

    /// Evaluates a node into a value that has the file's locale and fonts.
    Error Evaluate(const DBCalc& node, DBData& result);
    /// The number of a node that is a valid number constant, where evaluating it would succeed; null otherwise. An
    /// operator that needs only the number of its operand thus makes no value for it.
    const FixPt* GetConstantNumber(const DBCalc& node) const;

    /// A `repetition` of 0 is the one being calculated.
    Error ReadField(const DBFieldSpec& field, int64_t repetition, DBData& value);
    /// The same at a break level of the record's sorted set (see DBSortSpec::FindEntryLevel), where a summary field
    /// gives its value over the record's group, or at 0 over the whole set.
    Error ReadField(const DBFieldSpec& field, int64_t repetition, uint16_t summaryLevel, DBData& value);
    Error ForEachFieldValue(const DBFieldSpec& field, const std::function<void(const DBData&)>& visit);
    DBVarMap& GetVariables(const DBVarMap::Key& key) const;
    /// The value of the variable that `node` names, through the slots of the formula being solved when it has them.
    void ReadVariable(const DBSymbolArg& node, DBData& value) const;
    void UseSlots(DBVarMap::SlotCache* slots) { mSlots = slots; }

    void BindLocal(uint16_t slot, DBData::Temp value);
    void ReadLocal(uint16_t slot, DBData& value) const;
    Error CallCustomFunction(const HBSerialKey<5>& key, std::span<const DBCalcPtr> arguments, DBData& result);

private:
    struct Limits;

    const HBSerialKey<5>& ContextFor(const DBCalcRecord* record) const;
    /// Why no evaluation may start here: a circle of formulas, too many calls or too little stack.
    Error CheckLimits() const;

    const DBExpressionEnv& mEnv;
    Locale mLocale;
    Limits& mLimits;
    /// The local names of all running custom functions; those of the innermost start at mFrame.
    std::vector<DBData::Temp> mLocals;
    size_t mFrame = 0;
    /// Made at the first call of a custom function: most formulas call none, and every formula makes a solver.
    std::unique_ptr<std::unordered_map<HBSerialKey<5>, DBCalcPtr>> mFunctionBodies;
    DBVarMap::SlotCache* mSlots = nullptr;
    /// Whether the evaluation solves a field for a record, which it noted in the limits.
    bool mSolvesField = false;
};

}  // namespace Zelto
