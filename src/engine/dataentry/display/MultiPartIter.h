#pragma once

#include <memory>
#include <vector>

#include "basekit/geometry/Coord.h"
#include "datacore/records/cursor/DBRow.h"
#include "engine/layout/PartType.h"

namespace Zelto {

class DBCursor;
class TFWindowModel;

/// Walks a window's whole found set as the run of part instances that a list view shows, without keeping them: it
/// keeps one state for each kind of instance and a cursor on the current row, and counts instances and heights as it
/// goes. Heights are in display units, rounded to whole numbers. The window, and a lent cursor, must outlive it.
class MultiPartIter {
public:
    /// One kind of instance, in the order that they follow each other.
    struct StateInfo {
        PartType mType = PartType::kUnknownPart;
        /// -1 when the state has no part.
        int16_t mPartIndex = -1;
        Coord mHeight;
        /// The cursor's break range in this state.
        uint16_t mBreakLow = 0;
        uint16_t mBreakHigh = 0xFFFF;
        /// How many instances of the state lie above the current position.
        int64_t mPassed = 0;
    };

    /// Walks its own copy of the view's top cursor.
    explicit MultiPartIter(const TFWindowModel& window);
    /// Walks `cursor`.
    MultiPartIter(const TFWindowModel& window, DBCursor& cursor);
    ~MultiPartIter();

    /// Back to before the first instance; `rebuild` also forgets the states.
    void Reset(bool rebuild);
    void RebuildStates();
    Coord GetScaledHeight(const Coord& height);
    /// Moves by so many instances, rows or so much height, or with `statesOnly` from state to state without going
    /// through the rows of a group. True when it stands on an instance.
    bool GetRelative(long long parts, long long rows, Coord height, bool statesOnly);
    /// Moves to an instance number, a row or a height, whichever is reached first from where it is.
    bool GetAbsolute(const long long& partNumber, const long long& rowNumber, const Coord& position,
                     const HBAbstractKey& key);
    /// Moves to the body of the row. False before the first move, for an empty set or a layout without a body.
    bool SkipToBodyPartOfRow(const DBRow& row);

    const std::vector<StateInfo>& GetStates() const { return mStates; }
    /// -1 before the first state, the number of states after the last.
    int16_t GetStateIndex() const { return mStateIndex; }
    /// From 0; -1 before the first instance.
    int64_t GetPartNumber() const { return mPartNumber; }
    /// From 1; 0 before the first row, one past the count after the last.
    int64_t GetRowNumber() const { return mRowNumber; }
    /// Of the current instance, in layout units.
    Coord GetPosition() const { return mPosition; }
    const DBCursor& GetCursor() const { return *mCursor; }

private:
    bool IsOnList() const { return mStateIndex >= 0 && mStateIndex < static_cast<int16_t>(mStates.size()); }
    int16_t FindBodyState() const;
    /// Adds a state with the part's height.
    void AddState(PartType type, int16_t partIndex, Coord height, uint16_t low, uint16_t high);

    const TFWindowModel& mWindow;
    std::unique_ptr<DBCursor> mOwnedCursor;
    DBCursor* mCursor;
    std::vector<StateInfo> mStates;
    int16_t mStateIndex = -1;
    int64_t mPartNumber = -1;
    int64_t mKnownPartCount = 0;
    int64_t mRowNumber = 0;
    Coord mPosition;
    Coord mKnownHeight;
    Coord mScale;
    int16_t mFirstLeadingIndex = -1;
    int16_t mLastTrailingIndex = -1;
};

}  // namespace Zelto
