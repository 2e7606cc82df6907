/*
 * Steps through a copy of the field list taken by Reset, so later edits to the request do not
 * disturb the walk.
 */
#include "datacore/records/cursor/DBRowDataIterator.h"

#include "datacore/records/cursor/DBRequestCursor.h"
#include "datacore/records/sets/DBRequestSet.h"

namespace Zelto {

DBRowDataIterator::DBRowDataIterator(const DBRequestCursor& cursor, Position position) : mCursor(cursor) {
    Reset(position);
}

void DBRowDataIterator::Reset(Position position) {
    const DBRequest request = mCursor.GetRequest();
    mFields.clear();
    for (const auto& [field, criterion] : request.criteria) mFields.push_back(field);
    // Index 0 lies before the first field and size + 1 after the last: with three fields, 0 and 4.
    // GetFieldSpec needs an index between.
    mIndex = position == Position::kStart ? 0 : mFields.size() + 1;
}

bool DBRowDataIterator::Next() {
    if (mIndex <= mFields.size()) ++mIndex;
    return mIndex <= mFields.size();
}

bool DBRowDataIterator::Prev() {
    if (mIndex > 0) --mIndex;
    return mIndex > 0;
}

}  // namespace Zelto
