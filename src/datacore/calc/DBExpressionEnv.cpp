/*
 * Holds what one evaluation can see and picks, table by table, the record or portal row that
 * fields are read from.
 */
#include "datacore/calc/DBExpressionEnv.h"

namespace Zelto {

void DBExpressionEnv::Setup(const DBFileUser& fileUser, const HBSerialKey<5>& table, const DBCalcRecord* currentRecord,
                            const DBCalcRecord* currentPortalRow) {
    file = &fileUser;
    tableKey = table;
    record = currentRecord;
    portalRow = currentPortalRow;
}

const DBCalcRecord* DBExpressionEnv::GetRecord(const HBSerialKey<5>& table) const {
    // The portal row also serves when there is no record; without a portal row the result may be
    // null.
    return portalRow && (!record || portalRow->LeadsToTable(*record, table)) ? portalRow : record;
}

const DBCursor* DBExpressionEnv::GetCursor(const HBSerialKey<5>& table) const {
    const DBCalcRecord* nearest = GetRecord(table);
    return nearest ? nearest->AsCursor() : nullptr;
}

}  // namespace Zelto
