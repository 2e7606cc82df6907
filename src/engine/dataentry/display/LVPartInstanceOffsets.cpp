// The questions that drawing and scrolling ask of the part instances that LVPartInstanceManager keeps.

#include <ranges>

#include "datacore/records/cursor/DBCursor.h"
#include "datacore/records/sets/DBRowSet.h"
#include "engine/dataentry/display/LVPartInstanceManager.h"
#include "engine/session/TFWindowModel.h"

namespace Zelto {
namespace {

/// Calls `visit` with each instance, from the one nearest the main list on, until it answers false.
template <class Visit>
void Walk(const LVPartInstanceManager::PartInstanceList& list, bool fromBack, Visit visit) {
    // The list above the main one has its nearest instance at the back, so it is read in reverse
    // and heights then grow upward.
    if (fromBack) {
        for (const auto& instance : std::views::reverse(list)) {
            if (!visit(*instance)) return;
        }
    } else {
        for (const auto& instance : list) {
            if (!visit(*instance)) return;
        }
    }
}

}  // namespace

// Sums heights along the walk until the key and, if given, the part match. With rows A
// (sub-summary 20, body 50) and B (body 50), B yields an offset of 70, or 120 with `fromEnd`, and
// a `rowSize` of 50. An empty list answers false with zeros.
bool LVPartInstanceManager::FindOffsetFromRowKey(const PartInstanceList& list, const HBAbstractKey& key, Coord& offset,
                                                 const int16_t* partIndex, bool fromEnd,
                                                 bool includeLeadingGrandSummary, Coord* rowSize) const {
    offset = Coord::kZero;
    if (rowSize) *rowSize = Coord::kZero;
    if (list.empty()) return false;
    const LayoutPartListIter parts = GetPartList();
    Coord height;
    Coord rowStart;
    HBAbstractKey lastKey = KNull;
    bool found = false;
    bool answered = false;
    Walk(list, IsPrevList(list), [&](const LVPartInstanceDescription& instance) {
        const PartType type = instance.GetType(parts);
        const Coord size = GetSize(instance);
        // An excluded leading grand summary still pushes the offsets down, but it can't match, and
        // the row start is taken only after it.
        if (!includeLeadingGrandSummary && type == PartType::kLeadingGrandSummary) {
            height += size;
            return true;
        }
        if (!found && instance.mRowKey == key && (!partIndex || *partIndex == instance.mPartIndex)) {
            offset = fromEnd ? height + size : height;
            found = true;
            if (!rowSize) {
                answered = true;
                return false;
            }
        }
        if (instance.mRowKey != lastKey) {
            // The instances of a row are adjacent, so the first change away from the key means
            // that the row's height is complete.
            if (lastKey == key) return false;
            lastKey = instance.mRowKey;
            rowStart = height;
        }
        if (includeLeadingGrandSummary || type != PartType::kTrailingGrandSummary) height += size;
        return true;
    });
    if (answered) return true;
    if (found) {
        *rowSize = height - rowStart;
        return true;
    }
    offset = height;
    return false;
}

bool LVPartInstanceManager::FindOffsetFromRowKey(const HBAbstractKey& key, Coord& offset, const int16_t* partIndex,
                                                 bool fromEnd, bool includeLeadingGrandSummary, Coord* rowSize) const {
    return FindOffsetFromRowKey(mPartInstances, key, offset, partIndex, fromEnd, includeLeadingGrandSummary, rowSize);
}

// Passing false for the leading grand summary keeps the trailing one out of the height too. `size`
// is zero when the main list lacks the row.
bool LVPartInstanceManager::GetRowSize(const HBAbstractKey& key, Coord& size) const {
    Coord offset;
    return FindOffsetFromRowKey(mPartInstances, key, offset, nullptr, false, false, &size);
}

// Rows from the top cursor's on are sought in the main list and then in the next one, rows above
// it in the previous one. A neighbouring list is filled only while it is empty, so later calls use
// it again until it is cleared.
bool LVPartInstanceManager::IsRowNearby(const DBCursor& cursor, Coord& offset, int16_t* partIndex) {
    offset = Coord::kZero;
    if (cursor.GetRowCount() == 0) {
        offset = mWindow.GetLayout().GetLeadingGrandSumHeight();
        mWindow.SnapLayoutPartHeightForDisplay(offset);
        return true;
    }
    const Coord reach = mWindow.GetScrollableViewBounds().Bottom();
    const DBCursor& top = mWindow.GetTopCursor();
    const HBAbstractKey& key = cursor.GetRowKey();
    if (cursor.GetRowOffset() >= top.GetRowOffset()) {
        if (FindOffsetFromRowKey(mPartInstances, key, offset, partIndex, false, true, nullptr)) return true;
        const Coord mainHeight = offset;
        if (!mPartInstances.empty() && mNextPartInstances.empty()) {
            AddPartInstances(mNextPartInstances, GetBottomRow(), reach, true, false);
        }
        const bool found = FindOffsetFromRowKey(mNextPartInstances, key, offset, partIndex, false, true, nullptr);
        // The next list counts from its own top: 30 into it, below a main list of 400, gives 430.
        offset += mainHeight;
        return found;
    }
    if (mPrevPartInstances.empty()) AddPartInstances(mPrevPartInstances, top.GetRow(), reach, false, false);
    // In this list `fromEnd` gives the distance up to the instance's upper edge. Of two bodies of
    // 50 above the main list, the farther one gives 50 + 50 = 100, negated to -100.
    const bool found = FindOffsetFromRowKey(mPrevPartInstances, key, offset, partIndex, true, true, nullptr);
    offset = -offset;
    return found;
}

bool LVPartInstanceManager::FindRowFromOffset(const PartInstanceList& list, const Coord& offset, Coord& offsetInRow,
                                              Coord& rowHeight, DBRow& row) const {
    const LayoutPartListIter parts = GetPartList();
    // Starting from the top cursor's key makes an empty list answer that row, with row number 0.
    HBAbstractKey lastKey = mWindow.GetTopCursor().GetRowKey();
    Coord height;
    Coord rowStart;
    int64_t rowNumber = 0;
    Walk(list, IsPrevList(list), [&](const LVPartInstanceDescription& instance) {
        const PartType type = instance.GetType(parts);
        if (type == PartType::kTrailingGrandSummary) return false;
        // The empty body counts into the row above it.
        if (type != LVPartInstanceDescription::kEmptyBody && instance.mRowKey != lastKey) {
            // A row that starts exactly at the offset is still entered. With three rows of 50 and
            // an offset of 70 the walk stops at the third, leaving `rowStart` at 50 and `height`
            // at 100.
            if (height > offset) return false;
            lastKey = instance.mRowKey;
            rowStart = height;
        }
        rowNumber = instance.mRowNumber;
        height += GetSize(instance);
        return true;
    });
    // Both forms measure down from the row's top. For the offset of 70 that is 70 - 50 = 20 in the
    // main list, and 100 - 70 = 30 in the previous one, where `height` marks the row's upper edge.
    offsetInRow = IsPrevList(list) ? height - offset : offset - rowStart;
    rowHeight = lastKey == KBegin ? Coord::kZero : height - rowStart;
    row = DBRow(lastKey, rowNumber);
    // An offset beyond the heights walked is accepted only when the last row seen is numbered
    // below 2 or is the last of the set. Otherwise more rows may follow that this list doesn't
    // hold.
    if (height >= offset || rowNumber < 2) return true;
    const std::shared_ptr<DBRowSet> rows = mWindow.GetRowSet();
    return rowNumber == (rows ? rows->GetRowCount() : 0);
}

bool LVPartInstanceManager::FindRowFromOffset(const Coord& offset, Coord& offsetInRow, DBRow& row) const {
    Coord rowHeight;
    return FindRowFromOffset(mPartInstances, offset, offsetInRow, rowHeight, row);
}

bool LVPartInstanceManager::IsPartOfRow(const PartInstanceList& list, const HBAbstractKey& key, int16_t partIndex,
                                        bool& rowFound) const {
    rowFound = false;
    for (const auto& instance : list) {
        if (instance->mRowKey != key) continue;
        rowFound = true;
        if (instance->mPartIndex == partIndex) return true;
    }
    return false;
}

bool LVPartInstanceManager::IsPartOfRow(const DBRow& row, int16_t partIndex) {
    if (partIndex == GetBodyIndex() && row.key != KBegin && row.key != KEnd) return true;
    bool rowFound = false;
    const bool inMain = IsPartOfRow(mPartInstances, row.key, partIndex, rowFound);
    if (rowFound) return inMain;

    Coord leading = mWindow.GetLayout().GetLeadingGrandSumHeight();
    Coord trailing = mWindow.GetLayout().GetTrailingGrandSumHeight();
    mWindow.SnapLayoutPartHeightForDisplay(leading);
    mWindow.SnapLayoutPartHeightForDisplay(trailing);
    PartInstanceList own;
    // The list is a local one, so the lists used for drawing stay as they are. Its height allows
    // for the largest record and both grand summaries.
    AddPartInstances(own, row, CalcMaxRecordSize() + leading + trailing, true, true);
    const bool answer = IsPartOfRow(own, row.key, partIndex, rowFound);
    ClearPartInstanceList(own);
    return answer;
}

}  // namespace Zelto
