#include "engine/dataentry/display/LVPartInstanceDescription.h"

#include <algorithm>

#include "datacore/records/cursor/DBCursor.h"
#include "engine/layout/LayoutPartListIter.h"
#include "engine/session/TFWindowModel.h"

namespace Zelto {

PartType LVPartInstanceDescription::GetType(const LayoutPartListIter& parts) const {
    const LayoutPart* part = parts.GetPart(mPartIndex);
    if (!part) return kNoPart;
    return part->GetType() == PartType::kBody && mRowKey == KEnd ? kEmptyBody : part->GetType();
}

Coord LVPartInstanceDescription::GetPartSize(const TFWindowModel& window, const LayoutPartListIter& parts) const {
    Coord size;
    if (const LayoutPart* part = parts.GetPart(mPartIndex)) {
        size = part->GetType() == PartType::kBody ? parts->GetMeasurements().bodyHeight : part->GetSize();
    }
    window.SnapLayoutPartHeightForDisplay(size);
    return size;
}

Coord LVPartInstanceDescription::GetAdjustedPartSize(const TFWindowModel& window,
                                                     const LayoutPartListIter& parts) const {
    Coord size = std::max(GetPartSize(window, parts), Coord::kOne);
    window.SnapLayoutPartHeightForDisplay(size);
    return size;
}

bool LVPartInstanceDescription::GetNextMatchingRow(DBCursor& cursor) const {
    while (cursor.GetRowKey() != mRowKey) {
        if (!cursor.GetNext()) return false;
    }
    return true;
}

}  // namespace Zelto
