#pragma once

#include "engine/dataentry/display/LVPartInstanceDescription.h"

namespace Zelto {

class LVPartInstanceManager;

/// Walks the main list of a list view's part instances one at a time, and grows and trims that list as it goes, so
/// that a list of any length is drawn or scrolled with about one view height of instances kept. The manager must
/// outlive the iterator; a change to its list is noticed at the next step.
class ListViewPartInstanceListIter {
public:
    ListViewPartInstanceListIter(LVPartInstanceManager& manager, Coord viewHeight);

    /// Before the first instance of the whole run.
    void GetBegin();
    /// After the last instance of the whole run.
    void GetEnd();
    /// One instance down or up; true while on an instance.
    bool GetNext();
    bool GetPrev();
    /// On the row's first instance of the part, or of any part when `partIndex` is negative, rebuilding the list
    /// around the row when it lacks it.
    void Get(const DBRow& row, int16_t partIndex);
    const LVPartInstanceDescription& GetCurrent() const { return mCurrent; }
    int32_t GetIndex() const { return mIndex; }
    /// Finds the current instance again after the list changed.
    void Validate();
    /// (0, KEnd, -1) at or past the end, (0, KBegin, -1) before the start.
    LVPartInstanceDescription GetCurrentPartInstanceInfoFromIndex() const;

private:
    LVPartInstanceDescription At(int32_t index) const;
    int32_t GetSize() const;

    LVPartInstanceManager& mManager;
    Coord mViewHeight;
    int32_t mIndex = -1;
    LVPartInstanceDescription mCurrent{-1, DBRow(KBegin)};
};

}  // namespace Zelto
