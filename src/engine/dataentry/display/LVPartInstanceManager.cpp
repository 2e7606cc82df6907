#include "engine/dataentry/display/LVPartInstanceManager.h"

#include <algorithm>

#include "datacore/records/cursor/DBCursor.h"
#include "datacore/records/sets/DBRowSet.h"
#include "datacore/schema/DBSortSpec.h"
#include "engine/dataentry/display/DrawContextBase.h"
#include "engine/session/TFWindowModel.h"

namespace Zelto {
namespace {

constexpr size_t kInitialMapSize = 256;
/// The break range of a group of bodies that no sort divides.
constexpr int16_t kAllLevels = 32767;
constexpr int16_t kLeading = 0;
constexpr int16_t kTrailing = 1;
constexpr LVPartInstanceManager::LevelPair kNoLevels{-1, -1};

int16_t& Slot(LVPartInstanceManager::LevelPair& pair, int16_t which) {
    return which == kLeading ? pair.first : pair.second;
}

/// Grows a map to hold `index`.
LVPartInstanceManager::LevelPair& MapEntry(std::vector<LVPartInstanceManager::LevelPair>& map, size_t index) {
    if (index >= map.size()) map.resize(index + 1, kNoLevels);
    return map[index];
}

/// By the number when it still names the row, since finding a row's number from its key alone means a search. Answers
/// the row's number.
int64_t GoToRow(DBCursor& cursor, const DBRow& row) {
    if (row.number > 0 && cursor.Get(row.number) && cursor.GetRowKey() == row.key) return row.number;
    cursor.Set(row.key);
    return cursor.GetRowOffset();
}

LVPartInstanceManager::LevelPair Lookup(const std::vector<LVPartInstanceManager::LevelPair>* map, int index) {
    return map && index >= 0 && static_cast<size_t>(index) < map->size() ? (*map)[index] : kNoLevels;
}

}  // namespace

LVPartInstanceManager::LVPartInstanceManager(TFWindowModel& window) : mWindow(window) {}

LVPartInstanceManager::~LVPartInstanceManager() { ClearPartInstanceLists(true); }

LayoutPartListIter LVPartInstanceManager::GetPartList() const { return mWindow.GetLayout().GetPartList(); }

int16_t LVPartInstanceManager::GetBodyIndex() const { return mWindow.GetLayout().GetBodyIndex(); }

Coord LVPartInstanceManager::GetSize(const LVPartInstanceDescription& instance) const {
    return instance.GetAdjustedPartSize(mWindow, GetPartList());
}

std::unique_ptr<DBCursor> LVPartInstanceManager::CopyTopCursor() const { return mWindow.GetTopCursor().Clone(); }

uint32_t LVPartInstanceManager::GetBuildFlags() const {
    DrawParams params(mWindow);
    params.Add(DrawParams::kMeasuring);
    return params.GetFlags();
}

// Lists

void LVPartInstanceManager::ClearPartInstanceList(PartInstanceList& list) { list.clear(); }

void LVPartInstanceManager::ClearPartInstanceLists(bool freeMaps) {
    ClearPartInstanceList(mPartInstances);
    ClearPartInstanceList(mPrevPartInstances);
    ClearPartInstanceList(mNextPartInstances);
    if (freeMaps) {
        mPartToLevel.reset();
        mLevelToPart.reset();
    }
    mHasEmptyBody = mHasLeadingGrandSummary = mHasTrailingGrandSummary = false;
    mTotalHeight = mTopOffset = Coord::kZero;
}

DBRow LVPartInstanceManager::GetTopRow() const {
    return mPartInstances.empty() ? DBRow(KBegin) : mPartInstances.front()->GetRow();
}

DBRow LVPartInstanceManager::GetBottomRow() const {
    return mPartInstances.empty() ? DBRow(KEnd) : mPartInstances.back()->GetRow();
}

void LVPartInstanceManager::RebuildPartInstanceList(const DBRow& row, const Coord& height, bool forward) {
    ClearPartInstanceLists(true);
    mTotalHeight = AddPartInstances(mPartInstances, row, height, forward, true);
}

Coord LVPartInstanceManager::AddPartInstances(PartInstanceList& list, const DBRow& row, const Coord& height,
                                              bool forward, bool includeStartRow) {
    DBRow start = row;
    const Coord completed = includeStartRow ? Coord::kZero : CompleteEndRow(list, start, forward);
    const size_t before = list.size();
    const Coord remaining = forward ? AddPartInstancesForwardDirection(list, start, includeStartRow, height)
                                    : AddPartInstancesBackwardDirection(list, start, includeStartRow, height);
    return completed + TrimToWholeRows(list, list.size() - before, height, remaining, forward);
}

// Trimming goes instance by instance, and extending passes over the instances of the row it starts from, so a row cut
// short at the end it grows from is first made whole again. The empty body belongs to the last record's row: a list
// that ends at it goes on from that record.
Coord LVPartInstanceManager::CompleteEndRow(PartInstanceList& list, DBRow& row, bool forward) {
    if (mPartInstances.empty()) return Coord::kZero;
    const LayoutPartListIter parts = GetPartList();
    const auto isEmptyBody = [&](const auto& instance) {
        return instance->GetType(parts) == LVPartInstanceDescription::kEmptyBody;
    };
    const std::unique_ptr<LVPartInstanceDescription>& end = forward ? mPartInstances.back() : mPartInstances.front();
    if (end->mRowKey != row.key) return Coord::kZero;
    DBRow endRow = row;
    if (isEmptyBody(end)) {
        const std::unique_ptr<DBCursor> cursor = CopyTopCursor();
        cursor->SetBreakRange();
        cursor->Set(KEnd);
        if (!cursor->GetPrev()) return Coord::kZero;
        endRow = DBRow(cursor->GetRowKey(), cursor->GetRowOffset());
    }
    if (endRow.number == 0) return Coord::kZero;
    const auto isOfRow = [&](const auto& instance) {
        return (instance->mRowKey == endRow.key && instance->mRowNumber == endRow.number) || isEmptyBody(instance);
    };
    const bool hadLeading = mHasLeadingGrandSummary;
    const bool hadTrailing = mHasTrailingGrandSummary;
    const bool hadEmptyBody = mHasEmptyBody;
    Coord leading = mWindow.GetLayout().GetLeadingGrandSumHeight();
    Coord trailing = mWindow.GetLayout().GetTrailingGrandSumHeight();
    mWindow.SnapLayoutPartHeightForDisplay(leading);
    mWindow.SnapLayoutPartHeightForDisplay(trailing);
    PartInstanceList whole;
    mHasEmptyBody = false;
    AddPartInstancesForwardDirection(whole, endRow, true, CalcMaxRecordSize() + leading + trailing);
    mHasLeadingGrandSummary = hadLeading;
    mHasTrailingGrandSummary = hadTrailing;
    mHasEmptyBody = hadEmptyBody;

    const auto first = std::find_if(whole.begin(), whole.end(), isOfRow);
    PartInstanceList own;
    std::move(first, std::find_if_not(first, whole.end(), isOfRow), std::back_inserter(own));
    // The instance at the end tells where in the row the list stops; a part shows at most once in a row.
    const auto at = std::ranges::find_if(own, [&](const auto& instance) { return *instance == *end; });
    if (at == own.end()) return Coord::kZero;
    row = endRow;
    // Whole again, the row holds its empty body, if it has one.
    if (std::ranges::any_of(own, isEmptyBody)) mHasEmptyBody = true;
    Coord added;
    const auto take = [&](std::unique_ptr<LVPartInstanceDescription>& instance) {
        added += GetSize(*instance);
        const PartType type = instance->GetType(parts);
        if (type == PartType::kLeadingGrandSummary) mHasLeadingGrandSummary = true;
        if (type == PartType::kTrailingGrandSummary) mHasTrailingGrandSummary = true;
        forward ? list.push_back(std::move(instance)) : list.push_front(std::move(instance));
    };
    if (forward) {
        std::for_each(std::next(at), own.end(), take);
    } else {
        std::for_each(std::make_reverse_iterator(at), own.rend(), take);
    }
    return added;
}

Coord LVPartInstanceManager::TrimToWholeRows(PartInstanceList& list, size_t added, Coord height, Coord remaining,
                                             bool forward) {
    if (remaining >= Coord::kZero || list.empty()) return std::max(height - remaining, Coord::kZero);
    // The empty body goes with the last record.
    const LayoutPartListIter parts = GetPartList();
    const std::shared_ptr<DBRowSet> rows = mWindow.GetRowSet();
    const int64_t lastRow = rows ? rows->GetRowCount() : 0;
    const auto rowOf = [&](const auto& instance) {
        return instance->GetType(parts) == LVPartInstanceDescription::kEmptyBody ? lastRow : instance->mRowNumber;
    };
    const int64_t overshooting = rowOf(forward ? list.back() : list.front());
    const auto isOfRow = [&](const auto& instance) { return rowOf(instance) == overshooting; };
    const size_t ofRow = forward ? std::find_if_not(list.rbegin(), list.rend(), isOfRow) - list.rbegin()
                                 : std::find_if_not(list.begin(), list.end(), isOfRow) - list.begin();
    // A row taller than the height is kept when it is all that was added, so that a view always moves on.
    if (ofRow >= added) return std::max(height - remaining, Coord::kZero);
    while (!list.empty()) {
        std::unique_ptr<LVPartInstanceDescription>& end = forward ? list.back() : list.front();
        if (!isOfRow(end)) break;
        remaining += GetSize(*end);
        forward ? list.pop_back() : list.pop_front();
        if (forward) {
            mHasTrailingGrandSummary = mHasEmptyBody = false;
        } else {
            mHasLeadingGrandSummary = false;
        }
    }
    return std::max(height - remaining, Coord::kZero);
}

int32_t LVPartInstanceManager::AdvancePartInstanceList(const Coord& addHeight, const Coord& maxHeight, bool forward) {
    const bool empty = mPartInstances.empty();
    const DBRow start = empty ? DBRow(forward ? KBegin : KEnd) : forward ? GetBottomRow() : GetTopRow();
    const size_t before = mPartInstances.size();
    const Coord added = AddPartInstances(mPartInstances, start, addHeight, forward, empty);
    mTotalHeight += added;
    const size_t placed = mPartInstances.size() - before;
    int32_t shift = 0;
    if (!forward) {
        mTopOffset -= added;
        shift = static_cast<int32_t>(placed);
    }
    // What was just placed stays, even when it alone is taller than the view, since it has not been shown yet; and
    // the last instance stays, so that the list goes on from where it ended.
    while (mTotalHeight > maxHeight && mPartInstances.size() > std::max<size_t>(placed, 1)) {
        const Coord size = GetSize(forward ? *mPartInstances.front() : *mPartInstances.back());
        mTotalHeight -= size;
        if (forward) {
            mPartInstances.pop_front();
            mTopOffset += size;
            mHasLeadingGrandSummary = false;
            --shift;
        } else {
            mPartInstances.pop_back();
            mHasTrailingGrandSummary = mHasEmptyBody = false;
        }
    }
    return shift;
}

void LVPartInstanceManager::AppendPartInstanceList(PartInstanceList& list, const Coord& height, bool atBack) {
    if (atBack) {
        std::move(list.begin(), list.end(), std::back_inserter(mPartInstances));
    } else {
        std::move(list.rbegin(), list.rend(), std::front_inserter(mPartInstances));
    }
    mTotalHeight += height;
    list.clear();
}

// Placing instances

LVPartInstanceDescription* LVPartInstanceManager::AddPartInstance(DrawContextBase& context, PartInstanceList& list,
                                                                  int16_t partIndex, const DBCursor& cursor,
                                                                  Coord& remaining, bool atBack) {
    auto instance =
        std::make_unique<LVPartInstanceDescription>(partIndex, DBRow(cursor.GetRowKey(), mCurrentRowNumber));
    remaining -= instance->GetAdjustedPartSize(mWindow, context.GetPartList());
    LVPartInstanceDescription* added = instance.get();
    atBack ? list.push_back(std::move(instance)) : list.push_front(std::move(instance));
    return added;
}

void LVPartInstanceManager::AddGrandSummaryPart(DrawContextBase& context, PartInstanceList& list, DBCursor& cursor,
                                                PartType type, Coord& remaining, bool atBack) {
    const LayoutPartListIter& parts = context.GetPartList();
    for (int16_t index = 0; index < parts.GetCount(); ++index) {
        if (parts[index].GetType() != type) continue;
        if (!parts[index].HasFlag(LayoutPart::kSuppressed)) {
            AddPartInstance(context, list, index, cursor, remaining, atBack);
        }
        break;
    }
    (type == PartType::kTrailingGrandSummary ? mHasTrailingGrandSummary : mHasLeadingGrandSummary) = true;
}

void LVPartInstanceManager::AddSubsummaryPart(DrawContextBase& context, PartInstanceList& list, DBCursor& cursor,
                                              int16_t which, int16_t level, Coord& remaining, bool atBack) {
    LevelPair parts = GetLevelParts(level);
    const int16_t index = Slot(parts, which);
    if (index >= 0) AddPartInstance(context, list, index, cursor, remaining, atBack);
}

void LVPartInstanceManager::AddSubsummaryParts(DrawContextBase& context, PartInstanceList& list, DBCursor& cursor,
                                               int16_t which, int from, int to, Coord& remaining, bool atBack) {
    const int step = from <= to ? 1 : -1;
    for (int level = from; level != to + step; level += step) {
        AddSubsummaryPart(context, list, cursor, which, static_cast<int16_t>(level), remaining, atBack);
    }
}

void LVPartInstanceManager::AddEmptyBodyPart(DrawContextBase& context, PartInstanceList& list, DBCursor& cursor,
                                             Coord& remaining, bool atBack) {
    const std::shared_ptr<DBRowSet> rows = mWindow.GetRowSet();
    const int64_t rowCount = rows ? rows->GetRowCount() : 0;
    if (!mShowEmptyBody || mHasEmptyBody || GetBodyIndex() < 0 || mCurrentRowNumber < rowCount) return;
    LVPartInstanceDescription* body = AddPartInstance(context, list, GetBodyIndex(), cursor, remaining, atBack);
    body->mRowKey = KEnd;
    body->mRowNumber = 0;
    mHasEmptyBody = true;
}

bool LVPartInstanceManager::AddBodyParts(DrawContextBase& context, PartInstanceList& list, DBCursor& cursor,
                                         int16_t level, Coord& remaining, bool forward, const HBAbstractKey* skipKey,
                                         bool* advanced) {
    bool goOn = true;
    bool moved = false;
    if (cursor.GetRowKey() != KBegin) {
        cursor.SetBreakRange(0, static_cast<uint16_t>(level - 1));
        if (!forward) AddEmptyBodyPart(context, list, cursor, remaining, false);
        const int16_t body = GetBodyIndex();
        for (;;) {
            if (body >= 0 && (!skipKey || cursor.GetRowKey() != *skipKey)) {
                AddPartInstance(context, list, body, cursor, remaining, forward);
                goOn = remaining > Coord::kZero;
            }
            if (!(forward ? cursor.GetNext() : cursor.GetPrev())) break;
            mCurrentRowNumber += forward ? 1 : -1;
            if (!goOn) {
                moved = true;
                break;
            }
        }
    }
    if (advanced) *advanced = moved;
    if (!forward || moved) return goOn;
    AddEmptyBodyPart(context, list, cursor, remaining, true);
    return remaining > Coord::kZero;
}

void LVPartInstanceManager::CrossGroupBreak(DrawContextBase& context, PartInstanceList& list, DBCursor& cursor,
                                            bool forward, int16_t m, int n, int& u, const HBAbstractKey& skipKey,
                                            Coord& remaining) {
    const HBAbstractKey& outside = forward ? KBegin : KEnd;
    const int16_t closing = forward ? kTrailing : kLeading;
    const int16_t opening = forward ? kLeading : kTrailing;
    for (;;) {
        for (int trial = cursor.GetRowKey() == outside ? n : m; trial <= u; ++trial) {
            cursor.SetBreakRange(static_cast<uint16_t>(trial), static_cast<uint16_t>(trial));
            if (!(forward ? cursor.GetNext() : cursor.GetPrev())) continue;
            mCurrentRowNumber += forward ? 1 : -1;
            // Going up, what lies below the new group is placed only while room is left.
            const bool room = forward ? remaining >= Coord::kZero : remaining > Coord::kZero;
            if (room && cursor.GetRowKey() != skipKey) {
                AddSubsummaryParts(context, list, cursor, opening, trial, m, remaining, forward);
                u = m;
            }
            return;
        }
        if (cursor.GetRowKey() != skipKey) {
            AddSubsummaryPart(context, list, cursor, closing, static_cast<int16_t>(u + 1), remaining, forward);
        }
        if (u == n) {
            u = n + 1;
            return;
        }
        ++u;
    }
}

Coord LVPartInstanceManager::AddPartInstancesForwardDirection(PartInstanceList& list, const DBRow& row,
                                                              bool includeStartRow, Coord height) {
    Coord remaining = height;
    BuildPartIndexMapAsNeeded();
    const std::unique_ptr<DBCursor> cursor = CopyTopCursor();
    DrawContextBase context(GetBuildFlags(), mWindow, *cursor);
    const std::shared_ptr<DBRowSet> rows = mWindow.GetRowSet();
    const int64_t rowCount = rows ? rows->GetRowCount() : 0;
    cursor->SetBreakRange();
    mCurrentRowNumber = GoToRow(*cursor, row);
    if (cursor->GetRowKey() == KBegin && rowCount > 0) {
        cursor->GetNext();
        mCurrentRowNumber = 1;
    }
    HBAbstractKey skipKey = includeStartRow ? KUnknown : cursor->GetRowKey();

    if (includeStartRow && mCurrentRowNumber < 2) {
        AddGrandSummaryPart(context, list, *cursor, PartType::kLeadingGrandSummary, remaining, true);
    }
    if (!rows || !rows->IsSorted() || mMinSummaryLevel == -1) {
        if (GetBodyIndex() >= 0) AddBodyParts(context, list, *cursor, kAllLevels, remaining, true, &skipKey, nullptr);
    } else {
        const int n = static_cast<int>(rows->GetSortSpec().size());
        const int16_t m = mMinSummaryLevel;
        cursor->SetBreakRange(0, static_cast<uint16_t>(n));
        if (skipKey == KUnknown) {
            if (cursor->GetRowKey() != KBegin) --mCurrentRowNumber;
            cursor->GetPrev();
            skipKey = cursor->GetRowKey();
        }
        int u = cursor->GetRowKey() == KBegin ? n : m;
        do {
            if (u > n) break;
            bool advanced = false;
            if (!AddBodyParts(context, list, *cursor, m, remaining, true, &skipKey, &advanced) && advanced) break;
            if (cursor->GetRowKey() != skipKey)
                AddSubsummaryParts(context, list, *cursor, kTrailing, m, u, remaining, true);
            CrossGroupBreak(context, list, *cursor, true, m, n, u, skipKey, remaining);
        } while (remaining >= Coord::kZero);
    }

    if (remaining <= Coord::kZero && mCurrentRowNumber != rowCount) return remaining;
    cursor->SetBreakRange();
    cursor->Set(KEnd);
    mCurrentRowNumber = rowCount;
    if (rowCount > 0) cursor->GetPrev();
    if (cursor->GetRowKey() != skipKey) {
        AddGrandSummaryPart(context, list, *cursor, PartType::kTrailingGrandSummary, remaining, true);
    }
    return remaining;
}

Coord LVPartInstanceManager::AddPartInstancesBackwardDirection(PartInstanceList& list, const DBRow& row,
                                                               bool includeStartRow, Coord height) {
    Coord remaining = height;
    BuildPartIndexMapAsNeeded();
    const std::unique_ptr<DBCursor> cursor = CopyTopCursor();
    DrawContextBase context(GetBuildFlags(), mWindow, *cursor);
    const std::shared_ptr<DBRowSet> rows = mWindow.GetRowSet();
    const int64_t rowCount = rows ? rows->GetRowCount() : 0;
    cursor->SetBreakRange();
    mCurrentRowNumber = GoToRow(*cursor, row);
    if (cursor->GetRowKey() == KEnd && rowCount > 0) {
        cursor->GetPrev();
        mCurrentRowNumber = rowCount;
    }
    const HBAbstractKey skipKey = includeStartRow ? KUnknown : cursor->GetRowKey();

    if (!rows || !rows->IsSorted() || mMinSummaryLevel == -1) {
        AddBodyParts(context, list, *cursor, kAllLevels, remaining, false, &skipKey, nullptr);
    } else {
        const int n = static_cast<int>(rows->GetSortSpec().size());
        const int16_t m = mMinSummaryLevel;
        cursor->SetBreakRange(0, static_cast<uint16_t>(n));
        int u = cursor->GetRowKey() == KEnd ? n : m;
        bool goOn = true;
        do {
            if (u > n) break;
            bool advanced = false;
            goOn = AddBodyParts(context, list, *cursor, m, remaining, false, &skipKey, &advanced);
            if (!goOn && advanced) break;
            if (cursor->GetRowKey() != skipKey)
                AddSubsummaryParts(context, list, *cursor, kLeading, m, u, remaining, false);
            CrossGroupBreak(context, list, *cursor, false, m, n, u, skipKey, remaining);
        } while (goOn || remaining >= Coord::kZero);
    }

    if (remaining <= Coord::kZero) return remaining;
    cursor->SetBreakRange();
    cursor->Set(KBegin);
    mCurrentRowNumber = std::min<int64_t>(1, rowCount);
    if (rowCount > 0) cursor->GetNext();
    if (cursor->GetRowKey() != skipKey) {
        AddGrandSummaryPart(context, list, *cursor, PartType::kLeadingGrandSummary, remaining, false);
    }
    return remaining;
}

// Sort levels

int16_t LVPartInstanceManager::FindPartLevel(const LayoutPart& part) const {
    const std::shared_ptr<DBRowSet> rows = mWindow.GetRowSet();
    if (!rows) return 0;
    if (mWindow.GetViewStyle() == TFLayout::ViewStyle::kTable && part.HasFlag(LayoutPart::kSuppressed)) return 0;
    return static_cast<int16_t>(rows->GetSortSpec().FindEntryLevel(part.GetBreakField()));
}

void LVPartInstanceManager::MeasureSubSummaries(bool fillMaps) {
    mMinSummaryLevel = -1;
    mSummaryPartsHeight = Coord::kZero;
    const LayoutPartListIter parts = GetPartList();
    for (int16_t index = 0; index < parts.GetCount(); ++index) {
        const LayoutPart& part = parts[index];
        if (!IsSubSummaryPart(part.GetType())) continue;
        const int16_t level = FindPartLevel(part);
        if (level <= 0) continue;
        const int16_t which = part.GetType() == PartType::kLeadingSubSummary ? kLeading : kTrailing;
        if (fillMaps) {
            Slot(MapEntry(*mPartToLevel, index), which) = level;
            Slot(MapEntry(*mLevelToPart, level), which) = index;
        }
        Coord height = part.GetSize();
        mWindow.SnapLayoutPartHeightForDisplay(height);
        mSummaryPartsHeight += height;
        if (mMinSummaryLevel == -1 || mMinSummaryLevel > level) mMinSummaryLevel = level;
    }
}

void LVPartInstanceManager::InitializePartIndexMap() {
    if (!mPartToLevel) mPartToLevel = std::make_unique<std::vector<LevelPair>>();
    if (!mLevelToPart) mLevelToPart = std::make_unique<std::vector<LevelPair>>();
    mPartToLevel->assign(kInitialMapSize, kNoLevels);
    mLevelToPart->assign(kInitialMapSize, kNoLevels);
}

void LVPartInstanceManager::RebuildPartIndexMap() {
    InitializePartIndexMap();
    MeasureSubSummaries(true);
}

void LVPartInstanceManager::BuildPartIndexMapAsNeeded() {
    if (!mPartToLevel || !mLevelToPart) RebuildPartIndexMap();
}

LVPartInstanceManager::LevelPair LVPartInstanceManager::GetPartLevels(int16_t partIndex) const {
    return Lookup(mPartToLevel.get(), partIndex);
}

LVPartInstanceManager::LevelPair LVPartInstanceManager::GetLevelParts(int16_t level) const {
    return Lookup(mLevelToPart.get(), level);
}

Coord LVPartInstanceManager::CalcMaxRecordSize() {
    BuildPartIndexMapAsNeeded();
    Coord size = mWindow.GetLayout().GetBodyHeight();
    if (size > Coord::kZero) mWindow.SnapLayoutPartHeightForDisplay(size);
    const std::shared_ptr<DBRowSet> rows = mWindow.GetRowSet();
    if (rows && rows->IsSorted()) size += mSummaryPartsHeight;
    return size;
}

void LVPartInstanceManager::RecalcGestaltValuesUsing(const PartInstanceList& list) {
    MeasureSubSummaries(false);
    mTotalHeight = mTopOffset = Coord::kZero;
    for (const auto& instance : list) mTotalHeight += GetSize(*instance);
}

}  // namespace Zelto
