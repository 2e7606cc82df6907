/*
 * Finds parts of a LayoutPartList by type or by point and answers questions about the part found.
 * The lookups are const and return an index, so they leave the current position alone; SetIndex
 * moves it, and refuses an invalid index without changing anything.
 */
#include "engine/layout/LayoutPartListIter.h"

#include "datacore/records/cursor/DBCursor.h"
#include "datacore/schema/DBSortSpec.h"
#include "engine/layout/TFLayout.h"
#include "engine/style/store/ThemeDef.h"
#include "engine/theme/TFTheme.h"

namespace Zelto {

LayoutPartListIter::LayoutPartListIter(const TFLayout& layout) : LayoutPartListIter(layout.GetPartList()) {}

bool LayoutPartListIter::SetIndex(int16_t index) {
    if (!IsValidIndex(index)) return false;
    mIndex = index;
    return true;
}

int16_t LayoutPartListIter::FindPart(PartType type) const {
    // Taken from the measurements, so it is as current as the last RecalcOffsets and skips deleted
    // bodies.
    if (mList && type == PartType::kBody) return mList->GetMeasurements().bodyIndex;
    // Searches from the bottom, so the last part of a type wins, as it does in the measurements.
    for (int16_t index = GetCount(); index-- > 0;) {
        if ((*mList)[index].GetType() == type) return index;
    }
    return kNoPart;
}

int16_t LayoutPartListIter::FindPart(CoordPoint point) const {
    for (int16_t index = 0; index < GetCount(); ++index) {
        const LayoutPart& part = (*mList)[index];
        // The top edge belongs to the part and the bottom edge to the next: with parts at 0 to 40
        // and 40 to 90, y = 40 finds the second. A point above the first part gives index 0, one
        // below the last gives kNoPart.
        if (!part.HasFlag(LayoutPart::kDeleted) && point.y >= part.GetOffset() && point.y < part.GetBottom()) {
            return index;
        }
    }
    return GetCount() > 0 && point.y < (*mList)[0].GetOffset() ? 0 : kNoPart;
}

int16_t LayoutPartListIter::FindPart(PartType type, LayoutPart*& part) const {
    const int16_t index = FindPart(type);
    part = GetPart(index);
    return index;
}

int16_t LayoutPartListIter::FindPart(CoordPoint point, LayoutPart*& part) const {
    const int16_t index = FindPart(point);
    part = GetPart(index);
    return index;
}

const BaseStyle* LayoutPartListIter::GetFillerPartStyle(const TFTheme* theme) const {
    // The order is the preference: the body's style serves only without a trailing grand summary,
    // and the theme only without either.
    for (const PartType type : {PartType::kTrailingGrandSummary, PartType::kBody}) {
        if (const LayoutPart* part = GetPart(FindPart(type))) return &part->GetStyle();
    }
    const ThemeDef* styles = theme ? theme->GetStyles() : nullptr;
    if (!styles) return nullptr;
    const BaseStyle* body = styles->GetStyle(TFStyle::kBodyPart);
    return body ? body : styles->GetStyle(TFStyle::kPart);
}

int16_t LayoutPartListIter::FindSummaryLevel(int16_t index, const DBCursor& cursor) const {
    constexpr int16_t kNoLevel = -1;
    const LayoutPart* part = GetPart(index);
    if (!part || part->GetType() == PartType::kBody) return kNoLevel;
    if (!IsSubSummaryPart(part->GetType())) return 0;
    const uint16_t level = cursor.GetSortSpec().FindEntryLevel(part->GetBreakField());
    // FindEntryLevel answers 0 when the break field is not sorted by. That becomes -1 here, since
    // 0 already stands for parts that are neither a body nor a sub-summary.
    return level != 0 ? static_cast<int16_t>(level) : kNoLevel;
}

}  // namespace Zelto
