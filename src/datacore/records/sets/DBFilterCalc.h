#pragma once

#include "datacore/calc/DBCalcFormula.h"

namespace Zelto {

class DBCursor;

/// The condition that the rows of a portal must meet. Copies are cheap.
class DBFilterCalc {
public:
    /// From the formula that is stored under `key`. Without one, every row passes.
    DBFilterCalc(const DBFileUser& file, const HBPosition& position, const HBAbstractKey& key)
        : mFormula(DBCalcFormula::Get(file, position, key)) {}
    explicit DBFilterCalc(DBCalcFormulaPtr formula) : mFormula(std::move(formula)) {}

    bool IsEmpty() const { return !mFormula || mFormula->IsEmpty(); }
    /// Null when there is none.
    const DBCalcFormulaPtr& GetFormula() const { return mFormula; }
    /// A formula that fails accepts nothing.
    bool Accepts(const DBCursor& parent, const DBCursor& row) const;

private:
    DBCalcFormulaPtr mFormula;
};

}  // namespace Zelto
