/*
 * Checks a sorted list of record ids against plain vectors: inserting, counting, looking up by
 * place and by id, and keeping copies independent of later changes.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "datacore/records/table/DBRidList.h"

namespace Zelto::Test {
namespace {

TEST(RidListTest, InsertTellsANewIdAndLeavesCopiesAsTheyWere) {
    DBRidList list{3, 5};
    const DBRidList copy = list;
    EXPECT_FALSE(list.Insert(5));
    // Zero is refused as an id, which lets GetNth use it to say that there is no such place.
    EXPECT_FALSE(list.Insert(0));
    EXPECT_TRUE(list.Insert(4));
    EXPECT_FALSE(list.Insert(4));
    EXPECT_EQ(list.ToVector(), (std::vector<DBRecordId>{3, 4, 5}));
    EXPECT_EQ(copy.ToVector(), (std::vector<DBRecordId>{3, 5}));

    DBRidList empty;
    EXPECT_TRUE(empty.Insert(1));
    EXPECT_EQ(empty.GetCount(), 1);
}

/// Each number, rank and count of `list` against a sorted vector of the same ids.
void ExpectCountsOf(const DBRidList& list, const std::vector<DBRecordId>& ids) {
    ASSERT_EQ(list.GetCount(), std::ssize(ids));
    // Samples each 97th place to keep the check short. Places count from 1, and a rank is the
    // number of ids up to and including the given one, so the id just below ids[place] has the
    // rank place, whether it is in the list or not.
    for (size_t place = 0; place < ids.size(); place += 97) {
        EXPECT_EQ(list.GetNth(static_cast<int64_t>(place) + 1), ids[place]) << place;
        EXPECT_EQ(list.GetRank(ids[place]), static_cast<int64_t>(place) + 1) << ids[place];
        EXPECT_EQ(list.GetRank(ids[place] - 1), static_cast<int64_t>(place)) << ids[place];
    }
    EXPECT_EQ(list.GetNth(std::ssize(ids) + 1), 0u);
    EXPECT_EQ(list.GetNth(0), 0u);
    EXPECT_EQ(list.GetRank(UINT32_MAX), std::ssize(ids));
}

TEST(RidListTest, NumbersRanksAndCountsHoldAcrossContainersAndChanges) {
    // Runs, sparse ids and dense scattered ids, each in containers of their own, with gaps of empty containers.
    std::vector<DBRecordId> ids;
    for (DBRecordId id = 1; id < 200'000; ++id) ids.push_back(id);
    for (DBRecordId id = 400'000; id < 600'000; id += 1000) ids.push_back(id);
    for (DBRecordId id = 1'000'000; id < 1'300'000; id += 3) ids.push_back(id);
    DBRidList list(ids);
    ExpectCountsOf(list, ids);

    const DBRidList before = list;
    // Removing an early id moves all later places down by one.
    list.Clear(5);
    list.Set(450'001);
    // Both ends belong to the range, which makes 101 ids.
    list.SetRange(2'000'000, 2'000'100);
    std::vector<DBRecordId> changed = ids;
    std::erase(changed, 5u);
    changed.push_back(450'001);
    for (DBRecordId id = 2'000'000; id <= 2'000'100; ++id) changed.push_back(id);
    std::ranges::sort(changed);
    ExpectCountsOf(list, changed);
    ExpectCountsOf(before, ids);

    DBRidList fewer = list;
    fewer -= DBRidList{1, 2, 3};
    EXPECT_EQ(fewer.GetCount(), list.GetCount() - 3);
    // 5 was cleared above and 1 to 3 are taken out here, so 4 is the first left.
    EXPECT_EQ(fewer.GetNth(1), 4u);
    EXPECT_EQ(DBRidList().GetCount(), 0);
    EXPECT_EQ(DBRidList().GetRank(7), 0);
}

}  // namespace
}  // namespace Zelto::Test
