/*
 * Gathers what the privileges in force allow in one table, so that later checks need no look into
 * them. The constructor reads the table's access, the conditions for limited rows and a level for
 * each field of the plan, in the plan's order, so GetLevel must be given fields of that same plan.
 */
#include "datacore/records/table/TableRights.h"

#include "datacore/calc/DBData.h"
#include "datacore/records/table/TablePlan.h"
#include "datacore/security/DBPrivileges.h"

namespace Zelto {

TableRights::TableRights(const DBFileUser& file, const HBAbstractKey& table, const TablePlan& plan) {
    const DBPrivileges privileges(file);
    mAccess = privileges.GetTableAccess(table);
    for (const DBAccess::Selector selector : DBAccess::kSelectors) {
        if (mAccess.GetRowAccessLevel(selector) != DBAccess::RowLevel::kLimited) continue;
        mConditions[static_cast<size_t>(selector)] = privileges.GetCalculation(table, selector);
    }
    mReadsAll = mAccess.GetRowAccessLevel(DBAccess::Selector::kView) == DBAccess::RowLevel::kAll;
    for (const FieldPlan& field : plan.GetFields()) {
        mFields.push_back(privileges.GetFieldAccess(table, field.GetKey()));
        // One field below read-only is enough to clear this for good, as is a view access that is
        // not for all rows.
        mReadsAll = mReadsAll && mFields.back() >= DBAccessLevel::kReadOnly;
    }
}

DBAccessLevel TableRights::GetLevel(const FieldPlan& field) const {
    // Rights made by default have no levels, so each field gets kNone.
    return field.index < mFields.size() ? mFields[field.index] : DBAccessLevel::kNone;
}

bool TableRights::Allows(DBAccess::Selector selector, const DBCalcRecord& record) const {
    const DBAccess::RowLevel level = mAccess.GetRowAccessLevel(selector);
    if (level != DBAccess::RowLevel::kLimited) return level == DBAccess::RowLevel::kAll;
    const DBCalcFormulaPtr& condition = mConditions[static_cast<size_t>(selector)];
    const DBData::Temp result = DBData::GetTempDBData();
    // A limited row is refused unless its condition exists, is solved without an error and yields
    // true.
    return condition && !condition->Solve(*result, &record) && result->GetAsBoolean();
}

}  // namespace Zelto
