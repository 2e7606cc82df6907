/*
 * Steps through a run of part instances of which the manager holds only a stretch, by keeping an
 * index into the main list together with a copy of the instance it stands on. Each step first
 * checks that copy against the list, then moves the index, and has the manager extend the list by
 * half a view height when the index leaves it. The index goes from -1, before the list, to the
 * list's size, after it.
 */
#include "engine/dataentry/display/ListViewPartInstanceListIter.h"

#include <algorithm>

#include "engine/dataentry/display/LVPartInstanceManager.h"

namespace Zelto {

ListViewPartInstanceListIter::ListViewPartInstanceListIter(LVPartInstanceManager& manager, Coord viewHeight)
    : mManager(manager), mViewHeight(viewHeight) {}

int32_t ListViewPartInstanceListIter::GetSize() const {
    return static_cast<int32_t>(mManager.GetPartInstances().size());
}

LVPartInstanceDescription ListViewPartInstanceListIter::At(int32_t index) const {
    if (index < 0) return {-1, DBRow(KBegin)};
    if (index >= GetSize()) return {-1, DBRow(KEnd)};
    return *mManager.GetPartInstances()[index];
}

LVPartInstanceDescription ListViewPartInstanceListIter::GetCurrentPartInstanceInfoFromIndex() const {
    return At(mIndex);
}

void ListViewPartInstanceListIter::Validate() {
    if (At(mIndex) != mCurrent) Get(mCurrent.GetRow(), mCurrent.mPartIndex);
}

void ListViewPartInstanceListIter::GetBegin() {
    auto& list = mManager.GetPartInstances();
    // Trying to add instances above the top row is how the start of the run is recognised. If none
    // come, the list is kept.
    if (!list.empty() && mManager.AddPartInstances(list, mManager.GetTopRow(), mManager.CalcMaxRecordSize(), false,
                                                   false) > Coord::kZero) {
        // The list did not start at the top of the run; the next step rebuilds it from the first row.
        mManager.ClearPartInstanceLists(true);
    }
    mIndex = -1;
    mCurrent = At(mIndex);
}

void ListViewPartInstanceListIter::GetEnd() {
    auto& list = mManager.GetPartInstances();
    if (!list.empty() && mManager.AddPartInstances(list, mManager.GetBottomRow(), mManager.CalcMaxRecordSize(), true,
                                                   false) > Coord::kZero) {
        mManager.ClearPartInstanceLists(true);
    }
    mIndex = GetSize();
    mCurrent = At(mIndex);
}

bool ListViewPartInstanceListIter::GetNext() {
    Validate();
    ++mIndex;
    // The answer is negative when the top was trimmed: with 10 instances, 5 added below and 3
    // trimmed above, index 10 becomes 7, still the first new one.
    if (mIndex >= GetSize()) mIndex += mManager.AdvancePartInstanceList(mViewHeight / 2, mViewHeight, true);
    mIndex = std::clamp(mIndex, 0, GetSize());
    mCurrent = At(mIndex);
    return mIndex < GetSize();
}

bool ListViewPartInstanceListIter::GetPrev() {
    Validate();
    const int32_t before = mIndex--;
    // Instances added above push the old ones down: 4 new ones turn -1 into 3, the one just above
    // the former first.
    if (before <= 0) mIndex += mManager.AdvancePartInstanceList(mViewHeight / 2, mViewHeight, false);
    mIndex = std::max(std::min(mIndex, GetSize() - 1), -1);
    mCurrent = At(mIndex);
    return mIndex >= 0;
}

void ListViewPartInstanceListIter::Get(const DBRow& row, int16_t partIndex) {
    mIndex = -1;
    const auto& list = mManager.GetPartInstances();
    const auto found = std::ranges::find_if(list, [&](const auto& instance) {
        return instance->mRowKey == row.key && (partIndex < 0 || instance->mPartIndex == partIndex);
    });
    if (found != list.end()) {
        mIndex = static_cast<int32_t>(found - list.begin());
    } else if (row.key == KBegin) {
        return GetBegin();
    } else if (row.key == KEnd) {
        return GetEnd();
    } else {
        mManager.ClearPartInstanceLists(true);
        mManager.SetTotalHeight(
            mManager.AddPartInstances(mManager.GetPartInstances(), row, mViewHeight / 2, true, true));
        // The list starts at the row here, so the distance its instances move when half a view is
        // added above is the row's new index.
        mIndex = mManager.AdvancePartInstanceList(mViewHeight / 2, mViewHeight, false);
    }
    mIndex = std::min(mIndex, GetSize() - 1);
    if (mIndex < 0) mIndex = -1;
    mCurrent = At(mIndex);
}

}  // namespace Zelto
