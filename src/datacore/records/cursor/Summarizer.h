#pragma once

#include <span>

#include "datacore/calc/DBData.h"
#include "datacore/records/table/DBRidList.h"
#include "datacore/schema/DBField.h"

namespace Zelto {

class DBRecordCursor;
struct FieldPlan;

/// One repetition of a summary field over the records that it has been given so far. A fraction is their total.
class Summarizer {
public:
    Summarizer(const FieldPlan& summary, int16_t repetition);

    /// Moves `cursor`, which is one of the summary's table, over the records. Those that the account may not view count
    /// for nothing.
    Error Add(DBRecordCursor& cursor, std::span<const DBRecordId> records);
    int64_t GetRecordCount() const { return mRecords; }
    /// Empty when there was no value, except for a count.
    void GetResult(DBData& result) const;

private:
    void AddValue(const DBData& value, const FixPt& weight);
    FixPt GetDeviation() const;

    DBField::SummaryDef mDefinition;
    int16_t mRepetition;
    DBDataType mType = DBDataType::kNumber;
    Locale mLocale;
    int64_t mRecords = 0;
    int64_t mValues = 0;
    FixPt mSum;
    FixPt mWeights;
    FixPt mSquares;
    DBData mExtreme;
    unistring mList;
};

}  // namespace Zelto
