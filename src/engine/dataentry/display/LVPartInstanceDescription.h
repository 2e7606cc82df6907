#pragma once

#include <cstdint>

#include "basekit/geometry/Coord.h"
#include "datacore/records/cursor/DBRow.h"
#include "engine/layout/PartType.h"

namespace Zelto {

class DBCursor;
class LayoutPartListIter;
class TFWindowModel;

/// One layout part shown for one row of a list view: a body, a sub-summary or a grand summary.
struct LVPartInstanceDescription {
    /// For an index that names no part of the list.
    static constexpr PartType kNoPart = PartType::kUnknownPart;
    /// The body below the last record, in which a new one is typed. No layout stores this type.
    static constexpr PartType kEmptyBody = PartType::kUnknownTrailingPart;

    LVPartInstanceDescription() = default;
    LVPartInstanceDescription(int16_t partIndex, const DBRow& row)
        : mRowNumber(row.number), mRowKey(row.key), mPartIndex(partIndex) {}
    bool operator==(const LVPartInstanceDescription&) const = default;

    DBRow GetRow() const { return DBRow(mRowKey, mRowNumber); }
    /// The part's type; kNoPart for an index that is not valid, kEmptyBody for a body on KEnd.
    PartType GetType(const LayoutPartListIter& parts) const;
    /// The part's height as the window shows it; for the body, the height that its fields need.
    Coord GetPartSize(const TFWindowModel& window, const LayoutPartListIter& parts) const;
    /// At least one point, so that every instance takes room.
    Coord GetAdjustedPartSize(const TFWindowModel& window, const LayoutPartListIter& parts) const;
    /// Steps the cursor forward to the instance's row. False when it ran out of rows first.
    bool GetNextMatchingRow(DBCursor& cursor) const;

    /// 0 for the empty body.
    int64_t mRowNumber = 0;
    /// KEnd for the empty body.
    HBAbstractKey mRowKey = KEnd;
    /// In the layout's part list; -1 for none.
    int16_t mPartIndex = -1;
};

}  // namespace Zelto
