#include <gtest/gtest.h>

#include "datacore/records/table/DBRidList.h"

namespace Zelto::Test {
namespace {

TEST(RidListTest, InsertTellsANewIdAndLeavesCopiesAsTheyWere) {
    DBRidList list{3, 5};
    const DBRidList copy = list;
    EXPECT_FALSE(list.Insert(5));
    EXPECT_FALSE(list.Insert(0));
    EXPECT_TRUE(list.Insert(4));
    EXPECT_FALSE(list.Insert(4));
    EXPECT_EQ(list.ToVector(), (std::vector<DBRecordId>{3, 4, 5}));
    EXPECT_EQ(copy.ToVector(), (std::vector<DBRecordId>{3, 5}));

    DBRidList empty;
    EXPECT_TRUE(empty.Insert(1));
    EXPECT_EQ(empty.GetCount(), 1);
}

}  // namespace
}  // namespace Zelto::Test
