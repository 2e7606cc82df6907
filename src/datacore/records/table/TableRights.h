#pragma once

#include <array>
#include <vector>

#include "datacore/calc/DBCalcFormula.h"
#include "datacore/security/DBAccess.h"

namespace Zelto {

class TablePlan;
struct FieldPlan;

/// What one privilege set allows in the table of one plan. It never changes.
class TableRights {
public:
    /// Allows nothing.
    TableRights() = default;
    /// Of the set that is in force for the user.
    TableRights(const DBFileUser& file, const HBAbstractKey& table, const TablePlan& plan);

    const DBAccess& GetAccess() const { return mAccess; }
    /// Whether every field of every record may be read.
    bool ReadsAll() const { return mReadsAll; }
    DBAccessLevel GetLevel(const FieldPlan& field) const;
    /// `record` stands in the table's own file and reads without regard to rights.
    bool Allows(DBAccess::Selector selector, const DBCalcRecord& record) const;

private:
    DBAccess mAccess;
    std::array<DBCalcFormulaPtr, std::size(DBAccess::kSelectors)> mConditions;
    std::vector<DBAccessLevel> mFields;
    bool mReadsAll = false;
};

}  // namespace Zelto
