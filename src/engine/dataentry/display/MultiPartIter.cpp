/*
 * Steps a cursor through a found set while counting the summaries and bodies that a list shows, so
 * that an instance number, a row or a height can be reached without storing the list.
 * RebuildStates lays out one state for each kind of instance, and GetRelative does the walking
 * between them. GetAbsolute and SkipToBodyPartOfRow pick a shorter way and then rely on
 * GetRelative for the counting. The methods share the cursor, its break range, the state index and
 * the running counts, which have to change together. The states are built by the first
 * GetRelative, if RebuildStates has not run before.
 */
#include "engine/dataentry/display/MultiPartIter.h"

#include <cstdlib>
#include <map>

#include "datacore/records/cursor/DBCursor.h"
#include "datacore/records/sets/DBRowSet.h"
#include "datacore/schema/DBSortSpec.h"
#include "engine/layout/LayoutPartListIter.h"
#include "engine/session/TFWindowModel.h"

namespace Zelto {
namespace {

constexpr uint16_t kLargest = DBCursor::kMaxBreakLevel;

/// The leading and the trailing sub-summary of a sort level.
struct LevelParts {
    // -1 stands for a missing part. A level with only one of the two still gets both states,
    // because GetRelative finds the one from the other by symmetry.
    int16_t leading = -1;
    int16_t trailing = -1;
};

}  // namespace

// The clone must be made before mCursor takes its address, which holds because mOwnedCursor is
// declared ahead of mCursor in the class.
MultiPartIter::MultiPartIter(const TFWindowModel& window)
    : mWindow(window), mOwnedCursor(window.GetTopCursor().Clone()), mCursor(mOwnedCursor.get()) {
    Reset(false);
}

MultiPartIter::MultiPartIter(const TFWindowModel& window, DBCursor& cursor) : mWindow(window), mCursor(&cursor) {
    Reset(false);
}

// Defined here because the header only forward-declares DBCursor, and unique_ptr needs the
// complete type to delete it.
MultiPartIter::~MultiPartIter() = default;

Coord MultiPartIter::GetScaledHeight(const Coord& height) {
    // Zero means that the scale is not known yet. The window snaps a zero height up to its
    // smallest unit, if it has one: with a unit of 0.5 the scale is 2, and a height of 10.3
    // becomes 20.6, rounded to 21.
    if (mScale == Coord::kZero) {
        Coord unit = Coord::kZero;
        mWindow.SnapLayoutPartHeightForDisplay(unit);
        mScale = unit > Coord::kZero ? Coord::kOne / unit : Coord::kOne;
    }
    return (mScale * height).Rounded();
}

// Without `rebuild` the states and the known totals stay valid and only the passed counts return
// to 0. With it the state list is left empty, which makes the next GetRelative build it again.
void MultiPartIter::Reset(bool rebuild) {
    mCursor->Set(KBegin);
    mStateIndex = -1;
    mPartNumber = -1;
    mRowNumber = 0;
    mPosition = Coord::kZero;
    if (rebuild) {
        mStates.clear();
        mKnownPartCount = 0;
        mKnownHeight = Coord::kZero;
    } else {
        for (StateInfo& state : mStates) state.mPassed = 0;
    }
}

void MultiPartIter::AddState(PartType type, int16_t partIndex, Coord height, uint16_t low, uint16_t high) {
    mStates.push_back({type, partIndex, GetScaledHeight(height), low, high, 0});
}

void MultiPartIter::RebuildStates() {
    mCursor->Set(KBegin);
    mStateIndex = -1;
    mPartNumber = -1;
    mRowNumber = mKnownPartCount = 0;
    // Clearing the scale makes the first AddState ask the window for its unit again, so that all
    // states are measured alike.
    mPosition = mKnownHeight = mScale = Coord::kZero;
    mStates.clear();

    const TFLayout& layout = mWindow.GetLayout();
    const LayoutPartListIter parts = layout.GetPartList();
    std::map<uint16_t, LevelParts> levels;
    const std::shared_ptr<DBRowSet>& rows = mCursor->GetRowSet();
    if (rows && rows->IsSorted()) {
        const DBSortSpec order = rows->GetSortSpec();
        const bool tableView = mWindow.GetViewStyle() == TFLayout::ViewStyle::kTable;
        for (int16_t index = 0; index < parts.GetCount(); ++index) {
            const LayoutPart& part = parts[index];
            if (!IsSubSummaryPart(part.GetType()) || (tableView && part.HasFlag(LayoutPart::kSuppressed))) continue;
            // Level 0 means that the set is not sorted by the part's break field; such a part gets
            // no state and is never shown. Of two parts with the same type and level, the later
            // one wins.
            if (const uint16_t level = order.FindEntryLevel(part.GetBreakField())) {
                (part.GetType() == PartType::kLeadingSubSummary ? levels[level].leading : levels[level].trailing) =
                    index;
            }
        }
    }
    const auto height = [&](int16_t index) { return index >= 0 ? parts[index].GetSize() : Coord::kZero; };
    const auto grandSummary = [&](PartType type, Coord size) {
        LayoutPart* part = nullptr;
        const int16_t index = parts.FindPart(type, part);
        if (part && !part->HasFlag(LayoutPart::kSuppressed)) AddState(type, index, size, 0, kLargest);
    };
    /// The upper end of a level's range: below the next larger level, if any.
    const auto upper = [&](auto level) {
        const auto next = std::next(level);
        return next == levels.end() ? kLargest : static_cast<uint16_t>(next->first - 1);
    };

    grandSummary(PartType::kLeadingGrandSummary, layout.GetLeadingGrandSumHeight());
    mFirstLeadingIndex = levels.empty() ? -1 : static_cast<int16_t>(mStates.size());
    // Leading parts run from the largest level inwards, trailing ones from the smallest outwards.
    // With levels 2 and 5 the order is leading 5 (range 5 to kLargest), leading 2 (2 to 4), body
    // (0 to 1), trailing 2, trailing 5.
    for (auto level = levels.rbegin(); level != levels.rend(); ++level) {
        AddState(PartType::kLeadingSubSummary, level->second.leading, height(level->second.leading), level->first,
                 upper(std::prev(level.base())));
    }
    const int16_t body = layout.GetBodyIndex();
    const uint16_t bodyHigh = levels.empty() ? kLargest : static_cast<uint16_t>(levels.begin()->first - 1);
    AddState(PartType::kBody, body, layout.GetBodyHeight(), 0, bodyHigh);
    // The empty row borrows the body's part and height but has a type of its own, so that
    // GetRelative can show it once, after the last row, and not after each group.
    if (mWindow.TableViewShouldShowEmptyRow() && body >= 0) {
        AddState(PartType::kUnknownTrailingPart, body, layout.GetBodyHeight(), 0, kLargest);
    }
    for (auto level = levels.begin(); level != levels.end(); ++level) {
        AddState(PartType::kTrailingSubSummary, level->second.trailing, height(level->second.trailing), level->first,
                 upper(level));
    }
    mLastTrailingIndex = levels.empty() ? -1 : static_cast<int16_t>(mStates.size() - 1);
    grandSummary(PartType::kTrailingGrandSummary, layout.GetTrailingGrandSumHeight());
}

int16_t MultiPartIter::FindBodyState() const {
    for (size_t index = 0; index < mStates.size(); ++index) {
        if (mStates[index].mType == PartType::kBody) return static_cast<int16_t>(index);
    }
    return -1;
}

// Each turn of the loop handles one state. A state is entered on one turn, where keeping `next` at
// `current` makes it a counted stop, and left on a later one. The walk ends only when instances,
// rows and height are all used up, or when it can go no further off the list.
bool MultiPartIter::GetRelative(long long parts, long long rows, Coord height, bool statesOnly) {
    if (mStates.empty()) RebuildStates();
    const int d = parts > 0 || rows > 0 || height > Coord::kZero   ? 1
                  : parts < 0 || rows < 0 || height < Coord::kZero ? -1
                                                                   : 0;
    long long partsLeft = std::llabs(parts);
    long long rowsLeft = std::llabs(rows);
    Coord heightLeft = GetScaledHeight(height.Abs());
    // Height is measured from the top of the current instance, whose own height is therefore
    // already covered. With instances of 20, a move by 30 leaves 10 and stops on the next
    // instance, which spans 20 to 40.
    if (d == 1 && IsOnList()) heightLeft -= mStates[mStateIndex].mHeight;
    Coord pos = GetScaledHeight(mPosition);
    const int64_t rowCount = mCursor->GetRowCount();
    const HBAbstractKey& endKey = d == -1 ? KBegin : KEnd;
    const auto size = static_cast<int16_t>(mStates.size());
    // Stands in for the positions before the first and after the last state, so that the loop
    // needs no separate handling for them.
    StateInfo outside{PartType::kUnknownPart, -1, Coord::kZero, 0, kLargest, 0};
    int16_t previous = mStateIndex;
    int16_t lastBody = -1;
    int16_t emptyBody = -1;

    for (;;) {
        const int16_t current = mStateIndex;
        const bool stayed = current == previous;
        // A state that was only just entered must still be handled, since its break range and its
        // count are set on that turn.
        if (partsLeft <= 0 && rowsLeft <= 0 && heightLeft <= Coord::kZero && stayed) break;
        const bool onList = IsOnList();
        StateInfo& state = onList ? mStates[current] : outside;
        const bool canMove = d == 1 ? mRowNumber < rowCount : mRowNumber >= 2;
        const auto moveRow = [&] {
            mRowNumber += d;
            --rowsLeft;
        };
        int16_t next = static_cast<int16_t>(current + d);
        switch (state.mType) {
            case PartType::kLeadingGrandSummary:
            case PartType::kTrailingGrandSummary: next = stayed ? static_cast<int16_t>(current + d) : current; break;
            case PartType::kLeadingSubSummary:
            case PartType::kTrailingSubSummary: {
                // An empty set has no groups, so the walk passes through without a stop.
                if (rowCount == 0) break;
                if (!stayed) {
                    mCursor->SetBreakRange(state.mBreakLow, state.mBreakHigh);
                    next = current;
                    break;
                }
                // From below a group into the top of the next, or back.
                const bool leadsOn = state.mType == PartType::kLeadingSubSummary ? d == -1 : d == 1;
                // Offset works within the break range set on entry. When it finds no row there,
                // the group of this level ends as well, and `next` stays on the neighbouring,
                // outer summary.
                if (leadsOn && canMove && mCursor->Offset(d)) {
                    moveRow();
                    // Leading and trailing states lie symmetrically around the body. With leading
                    // states at 1 and 2, the body at 3 and trailing ones at 4 and 5, leaving state
                    // 4 downwards gives 1 + 5 - 4 = 2, the leading part of the same level.
                    next = static_cast<int16_t>(mFirstLeadingIndex + mLastTrailingIndex - current);
                }
                break;
            }
            case PartType::kBody:
                lastBody = current;
                // Stays in the body from row to row until the break range ends the group. With
                // `statesOnly` the rows are skipped, and their number is made good after the loop
                // or by SkipToBodyPartOfRow.
                if (stayed && canMove && !statesOnly && mCursor->Offset(d)) {
                    moveRow();
                    next = current;
                } else if (rowCount == 0 || statesOnly) {
                    if (rowCount == 0) mCursor->Set(endKey);
                } else if (!stayed) {
                    mCursor->SetBreakRange(state.mBreakLow, state.mBreakHigh);
                    next = current;
                }
                break;
            case PartType::kUnknownPart:
                if (stayed) {
                    if (next < 0 || next >= size) next = current;
                } else {
                    next = current;
                    mPartNumber += d;
                    --partsLeft;
                }
                // Crossing the edge of the list in either direction also moves the cursor by a
                // row: from 0 to 1 at the top, from the row count to one past it at the bottom.
                if (next != previous && rowCount > 0) {
                    mCursor->SetBreakRange();
                    mCursor->Offset(d);
                    moveRow();
                }
                break;
            case PartType::kUnknownTrailingPart:
                emptyBody = current;
                // In an empty set both numbers are 0, so the empty row is shown there too.
                if (!stayed && !statesOnly && mRowNumber == rowCount) next = current;
                break;
            default: break;
        }

        const bool stuck = stayed && next == current;
        if (state.mPartIndex < 0) {
            // Never a stopping point on the list; off it, the walk ends once it goes no further.
            if (onList) {
                // Keeps the loop going, so that a walk never ends on a state without a part, even
                // if the counts are used up.
                partsLeft = std::max(partsLeft, 1LL);
            } else if (stuck) {
                break;
            }
        } else {
            if (next == current) {
                mPartNumber += d;
                --partsLeft;
                heightLeft -= state.mHeight;
            }
            // A state passed through without stopping, as the summaries of an empty set are, is not shown.
            const bool leftGoingDown = stayed && next != current && d == 1;
            const bool enteredGoingUp = !stayed && next == current && d == -1;
            if (leftGoingDown || stuck || enteredGoingUp) {
                // The position is the top of the current instance: going down, a height is added
                // on leaving it; going up, it is subtracted on entering. `stuck` covers the step
                // from one body row to the next.
                pos += state.mHeight * d;
                state.mPassed += d;
            }
        }
        previous = current;
        mStateIndex = next;
    }

    // Skipping rows leaves the row, instance and height counts too low, so they are set afresh at
    // either end. For 10 rows in 3 groups with a leading sub-summary each, the bottom gives 10 + 3
    // = 13 instances.
    if (statesOnly && !IsOnList() && lastBody >= 0) {
        const bool top = mStateIndex < 0;
        mCursor->Set(top ? KBegin : KEnd);
        mRowNumber = top ? 0 : rowCount + 1;
        if (mStates[lastBody].mPartIndex >= 0) mStates[lastBody].mPassed = top ? 0 : rowCount;
        if (top) {
            pos = Coord::kZero;
            mPartNumber = -1;
        } else {
            mPartNumber = 0;
            if (emptyBody >= 0) mStates[emptyBody].mPassed = 1;
            pos = Coord::kZero;
            for (const StateInfo& state : mStates) {
                pos += state.mHeight * static_cast<double>(state.mPassed);
                mPartNumber += state.mPassed;
            }
        }
    }
    mPosition = pos / mScale;
    return IsOnList();
}

bool MultiPartIter::GetAbsolute(const long long& partNumber, const long long& rowNumber, const Coord& position,
                                const HBAbstractKey&) {
    const int64_t rowCount = mCursor->GetRowCount();
    // Starts over when the goal lies in the first half of the way already covered: from row 1000
    // to row 300, walking 300 rows down is shorter than 700 up.
    if (partNumber + 1 < (mPartNumber + 1) / 2) {
        Reset(false);
    } else if (rowNumber < mRowNumber / 2 || mPosition / 2 > position) {
        Reset(false);
    } else if ((rowCount > 0 && rowNumber - mRowNumber > (rowCount - mRowNumber) / 2) ||
               (mKnownPartCount > 0 && partNumber - mPartNumber > (mKnownPartCount - mPartNumber) / 2) ||
               (mKnownHeight > Coord::kZero && position - mPosition > (mKnownHeight - mPosition) / 2)) {
        // Nearer the end: walk there by states, and learn how long the run is.
        if (!GetRelative(0, rowCount + 1, Coord::kZero, true)) {
            mKnownPartCount = mPartNumber;
            mKnownHeight = mPosition;
        }
    }
    return GetRelative(partNumber - mPartNumber, rowNumber - mRowNumber, position - mPosition, false);
}

bool MultiPartIter::SkipToBodyPartOfRow(const DBRow& row) {
    const int16_t body = FindBodyState();
    if (body < 0 || mStates[body].mPartIndex < 0 || mCursor->GetRowCount() == 0) return false;
    if (row.number < mRowNumber / 2) Reset(false);
    if (mStateIndex < 0) {
        GetRelative(1, 0, Coord::kZero, false);
    } else if (!IsOnList()) {
        GetRelative(-1, 0, Coord::kZero, false);
    }
    // Steps down to the body while the row stays the same, as from a leading summary. From a
    // trailing summary the row changes first, and the walk turns back.
    while (mStateIndex != body) {
        const int64_t before = mRowNumber;
        const bool moved = GetRelative(1, 0, Coord::kZero, false);
        if (moved && mRowNumber == before) continue;
        if (mRowNumber != before) {
            // Into the next row: back up to the body of this one.
            bool stepped = GetRelative(-1, 0, Coord::kZero, false);
            const int64_t at = mRowNumber;
            while (mStateIndex != body && stepped && mRowNumber == at)
                stepped = GetRelative(-1, 0, Coord::kZero, false);
        }
        break;
    }

    StateInfo& bodyState = mStates[body];
    int64_t delta = row.number - mRowNumber;
    if (delta == 0) return true;
    // A body range that ends below kLargest means that sub-summaries exist, and those between the
    // two rows have to be counted. The limit also keeps the + 1 below from overflowing.
    if (bodyState.mBreakHigh != kLargest) {
        // Group by group, each from its own first row (or last, going up).
        const int d = delta > 0 ? 1 : -1;
        const auto groupEnd = [&](int64_t number) {
            mCursor->Get(number);
            mCursor->SetBreakRange(static_cast<uint16_t>(bodyState.mBreakHigh + 1), kLargest);
            mCursor->Offset(-d);
            mCursor->Offset(d);
            return mCursor->GetRowKey();
        };
        const HBAbstractKey goal = groupEnd(row.number);
        groupEnd(mRowNumber);
        while (mCursor->GetRowKey() != goal) {
            if (!GetRelative(d, 0, Coord::kZero, true)) break;
            while (mStateIndex != body && GetRelative(d, 0, Coord::kZero, false)) {
            }
            if (mStateIndex != body) break;
            // Each group entered has already counted one body in GetRelative. From row 3 to row 20
            // across two groups, delta falls from 17 to 15, the bodies still to be added below.
            delta -= d;
        }
    }
    // The key decides if the row at that number is a different one.
    if (!mCursor->Get(row.number) || mCursor->GetRowKey() != row.key) mCursor->Set(row.key);
    // groupEnd has changed the range. GetRelative sets it only on entering the body, so a later
    // step from here would otherwise use the wrong one.
    mCursor->SetBreakRange(bodyState.mBreakLow, bodyState.mBreakHigh);
    bodyState.mPassed = row.number - 1;
    mRowNumber = row.number;
    mPartNumber += delta;
    mPosition += bodyState.mHeight * static_cast<double>(delta) / mScale;
    return true;
}

}  // namespace Zelto
