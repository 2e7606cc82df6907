/*
 * Solves a filter formula for one row and its parent, and takes the result as yes or no.
 */
#include "datacore/records/sets/DBFilterCalc.h"

#include "datacore/calc/DBData.h"
#include "datacore/records/cursor/DBCursor.h"

namespace Zelto {

bool DBFilterCalc::Accepts(const DBCursor& parent, const DBCursor& row) const {
    const DBData::Temp result = DBData::GetTempDBData();
    // IsEmpty must come first, as it also covers a null formula.
    return IsEmpty() || (!mFormula->Solve(*result, &parent, &row) && result->GetAsBoolean());
}

}  // namespace Zelto
