#pragma once

#include <array>
#include <deque>
#include <memory>
#include <utility>

#include "engine/dataentry/display/LVPartInstanceDescription.h"
#include "engine/layout/LayoutPart.h"
#include "engine/layout/LayoutPartListIter.h"

namespace Zelto {

class DBCursor;
class DrawContextBase;
class TFWindowModel;

/// The run of part instances that a window's list view shows, kept only for the stretch around what is visible: a
/// main list, the instances just above it and those just below it. Headers, footers and navigation parts stay fixed
/// and are no part of the run. The lists are not kept up to date with records or parts: the owner clears or rebuilds
/// them. Runs on the window's thread; the window must outlive the manager.
class LVPartInstanceManager {
public:
    using PartInstanceList = std::deque<std::unique_ptr<LVPartInstanceDescription>>;
    /// Per part index or per sort level: (as a leading sub-summary, as a trailing one); -1 for none.
    using LevelPair = std::pair<int16_t, int16_t>;

    explicit LVPartInstanceManager(TFWindowModel& window);
    LVPartInstanceManager(const LVPartInstanceManager&) = delete;
    LVPartInstanceManager& operator=(const LVPartInstanceManager&) = delete;
    ~LVPartInstanceManager();

    TFWindowModel& GetWindow() const { return mWindow; }
    PartInstanceList& GetPartInstances() { return mPartInstances; }
    PartInstanceList& GetPrevPartInstances() { return mPrevPartInstances; }
    PartInstanceList& GetNextPartInstances() { return mNextPartInstances; }
    const PartInstanceList& GetPartInstances() const { return mPartInstances; }
    Coord GetTotalHeight() const { return mTotalHeight; }
    void SetTotalHeight(Coord height) { mTotalHeight = height; }
    Coord GetTopOffset() const { return mTopOffset; }
    bool HasLeadingGrandSummary() const { return mHasLeadingGrandSummary; }
    bool HasTrailingGrandSummary() const { return mHasTrailingGrandSummary; }
    bool HasEmptyBody() const { return mHasEmptyBody; }
    /// The empty body is placed only while this is set; the owner sets it.
    void SetShowEmptyBody(bool show) { mShowEmptyBody = show; }
    bool GetShowEmptyBody() const { return mShowEmptyBody; }

    // Building

    void ClearPartInstanceLists(bool freeMaps);
    void ClearPartInstanceList(PartInstanceList& list);
    /// Replaces the lists by a main list from `row` on, up or down, of about `height`.
    void RebuildPartInstanceList(const DBRow& row, const Coord& height, bool forward);
    /// Adds whole rows at the growing end of `list` until `height` is spent, and answers the height added. Without
    /// `includeStartRow` the instances of `row` are taken to be in the list already.
    Coord AddPartInstances(PartInstanceList& list, const DBRow& row, const Coord& height, bool forward,
                           bool includeStartRow);
    /// What is left of the height; negative after the last row overshot.
    Coord AddPartInstancesForwardDirection(PartInstanceList& list, const DBRow& row, bool includeStartRow,
                                           Coord height);
    Coord AddPartInstancesBackwardDirection(PartInstanceList& list, const DBRow& row, bool includeStartRow,
                                            Coord height);
    /// Extends the main list by `addHeight` and trims the other end back to `maxHeight`. Answers how far the index of
    /// each instance kept has moved.
    int32_t AdvancePartInstanceList(const Coord& addHeight, const Coord& maxHeight, bool forward);
    /// Moves the instances of `list` to an end of the main list, which grows by `height`.
    void AppendPartInstanceList(PartInstanceList& list, const Coord& height, bool atBack);
    /// Of the main list's first and last instances; (KBegin, 0) and (KEnd, 0) while it is empty.
    DBRow GetTopRow() const;
    DBRow GetBottomRow() const;

    LVPartInstanceDescription* AddPartInstance(DrawContextBase& context, PartInstanceList& list, int16_t partIndex,
                                               const DBCursor& cursor, Coord& remaining, bool atBack);
    void AddGrandSummaryPart(DrawContextBase& context, PartInstanceList& list, DBCursor& cursor, PartType type,
                             Coord& remaining, bool atBack);
    /// `which` is 0 for the leading sub-summary of the level, 1 for the trailing one.
    void AddSubsummaryPart(DrawContextBase& context, PartInstanceList& list, DBCursor& cursor, int16_t which,
                           int16_t level, Coord& remaining, bool atBack);
    void AddEmptyBodyPart(DrawContextBase& context, PartInstanceList& list, DBCursor& cursor, Coord& remaining,
                          bool atBack);
    /// The bodies of the rows of one group from the cursor's on, passing over `skipKey`'s. `advanced` tells whether
    /// the cursor went on to a further row of the group.
    bool AddBodyParts(DrawContextBase& context, PartInstanceList& list, DBCursor& cursor, int16_t level,
                      Coord& remaining, bool forward, const HBAbstractKey* skipKey, bool* advanced);

    // Sort levels of the sub-summary parts

    void InitializePartIndexMap();
    void RebuildPartIndexMap();
    void BuildPartIndexMapAsNeeded();
    /// -1 for an index or a level beyond the maps, or before they are built.
    LevelPair GetPartLevels(int16_t partIndex) const;
    LevelPair GetLevelParts(int16_t level) const;
    int16_t GetMinSummaryLevel() const { return mMinSummaryLevel; }
    Coord GetSummaryPartsHeight() const { return mSummaryPartsHeight; }

    /// The body, with the sub-summaries when the set is sorted.
    Coord CalcMaxRecordSize();
    bool HasSubsummaries() const { return mSummaryPartsHeight > Coord::kZero; }
    LayoutPartListIter GetPartList() const;
    int16_t GetBodyIndex() const;

    /// After part heights changed.
    void RecalcGestaltValuesUsing(const PartInstanceList& list);
    void InvalidatePartPositionsAndSizes() { RecalcGestaltValuesUsing(mPartInstances); }

    // Offsets, relative to the top of the main list and negative above it

    /// Where the cursor's row starts, filling the neighbouring lists if need be.
    bool IsRowNearby(const DBCursor& cursor, Coord& offset, int16_t* partIndex);
    /// Where the row's first instance (or that of the part) starts, or ends with `fromEnd`; `rowSize` receives the
    /// height of all the row's instances. Not found leaves the list's height in `offset`.
    bool FindOffsetFromRowKey(const PartInstanceList& list, const HBAbstractKey& key, Coord& offset,
                              const int16_t* partIndex, bool fromEnd, bool includeLeadingGrandSummary,
                              Coord* rowSize) const;
    bool FindOffsetFromRowKey(const HBAbstractKey& key, Coord& offset, const int16_t* partIndex, bool fromEnd,
                              bool includeLeadingGrandSummary, Coord* rowSize) const;
    /// The height of the row's instances, without the grand summaries.
    bool GetRowSize(const HBAbstractKey& key, Coord& size) const;
    /// The row at a height of the list, and how far into the row that lies.
    bool FindRowFromOffset(const PartInstanceList& list, const Coord& offset, Coord& offsetInRow, Coord& rowHeight,
                           DBRow& row) const;
    bool FindRowFromOffset(const Coord& offset, Coord& offsetInRow, DBRow& row) const;
    bool IsPartOfRow(const PartInstanceList& list, const HBAbstractKey& key, int16_t partIndex, bool& rowFound) const;
    /// Whether the part is shown for the row, building a list for it when the main list lacks it.
    bool IsPartOfRow(const DBRow& row, int16_t partIndex);

private:
    /// The sort level of a sub-summary part in use, else 0.
    int16_t FindPartLevel(const LayoutPart& part) const;
    /// Works out mMinSummaryLevel and mSummaryPartsHeight, and fills the maps when they are given.
    void MeasureSubSummaries(bool fillMaps);
    std::unique_ptr<DBCursor> CopyTopCursor() const;
    uint32_t GetBuildFlags() const;
    Coord GetSize(const LVPartInstanceDescription& instance) const;
    bool IsPrevList(const PartInstanceList& list) const { return &list == &mPrevPartInstances; }
    /// The sub-summaries of the levels from `from` to `to`, in that order, that the layout has.
    void AddSubsummaryParts(DrawContextBase& context, PartInstanceList& list, DBCursor& cursor, int16_t which, int from,
                            int to, Coord& remaining, bool atBack);
    /// Steps over the break after a group (before it, going up) at the lowest of the levels `m` to `u` at which one
    /// lies, placing the summaries that open the new group from that level in; each level passed without a break
    /// closes its summary of the group that ended. Raises `u` past `n` at the end of the rows.
    void CrossGroupBreak(DrawContextBase& context, PartInstanceList& list, DBCursor& cursor, bool forward, int16_t m,
                         int n, int& u, const HBAbstractKey& skipKey, Coord& remaining);
    /// Adds to `list` those instances of the main list's end row that trimming took away, and answers their height.
    /// When the list ends at the empty body, `row` becomes the last record's, from which the list goes on.
    Coord CompleteEndRow(PartInstanceList& list, DBRow& row, bool forward);
    /// Answers the height added, leaving only whole rows at the growing end. `added` instances are new.
    Coord TrimToWholeRows(PartInstanceList& list, size_t added, Coord height, Coord remaining, bool forward);

    TFWindowModel& mWindow;
    PartInstanceList mPartInstances;
    PartInstanceList mPrevPartInstances;
    PartInstanceList mNextPartInstances;
    bool mHasLeadingGrandSummary = false;
    bool mHasTrailingGrandSummary = false;
    bool mShowEmptyBody = false;
    bool mHasEmptyBody = false;
    Coord mTotalHeight;
    Coord mTopOffset;
    int16_t mMinSummaryLevel = -1;
    Coord mSummaryPartsHeight;
    /// Grown to hold the largest index and level recorded, so that a file with many parts or sort fields is served.
    std::unique_ptr<std::vector<LevelPair>> mPartToLevel;
    std::unique_ptr<std::vector<LevelPair>> mLevelToPart;
    int64_t mCurrentRowNumber = 0;
};

}  // namespace Zelto
