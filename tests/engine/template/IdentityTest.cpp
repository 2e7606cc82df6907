// Giving a whole file's members their UUIDs, and committing them again under a given user name.

#include "basekit/thread/Task.h"
#include "datacore/catalog/DBCatalogMember.h"
#include "datacore/schema/DBTableCatalog.h"
#include "datacore/schema/valuelists/DBValueList.h"
#include "datacore/schema/valuelists/DBValueListCatalog.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/TFLayoutCatalog.h"
#include "support/datacore/SchemaBuilder.h"

#include "TemplateFixture.h"

namespace Zelto::Test {
namespace {

// Adds one value list, whose UUID and modification info stand for those of the file's members.
struct IdentityTest : TemplateFixture {
    IdentityTest() { colors = AddValueList(File(), u"Colors", u"Red\rGreen"); }

    UUniqueID ColorsUUID(DBFileUser& file) const { return DBValueList(file.GetValueListCatalog(), colors).GetUUID(); }

    HBAbstractKey colors;
};

TEST_F(IdentityTest, EveryMemberGetsAUUIDThatLastsAndIsKept) {
    uint64_t count = 0;
    ASSERT_TRUE(director.UpdateUUIDsInFileUser(File(), false, count));
    // The exact number depends on what the fixture puts in the file, so the test asks for a lower
    // bound.
    EXPECT_GT(count, 3U);
    const UUniqueID list = ColorsUUID(File());
    EXPECT_FALSE(list.IsNull());
    // The run must close the catalogs it opened, or later changes would find them still open.
    EXPECT_FALSE(File().GetValueListCatalog().IsOpen());
    EXPECT_FALSE(File().GetTableCatalog().GetUUID().IsNull());

    TFFileUser& reopened = Reopen();
    EXPECT_EQ(ColorsUUID(reopened), list);
    EXPECT_FALSE(reopened.GetTableCatalog().GetUUID().IsNull());
    EXPECT_TRUE(director.UpdateUUIDsInFileUser(reopened, false, count));
    EXPECT_EQ(ColorsUUID(reopened), list);  // a second save keeps the UUIDs that patches match by
}

TEST_F(IdentityTest, AMaskOfRecordsAloneGeneratesNothing) {
    Task task;
    // Starts at 7 to show that the call sets the count to 0 and does not just leave it alone.
    uint64_t count = 7;
    EXPECT_TRUE(director.UpdateUUIDsInFileUser(task, File(), Component::kRecords, false, count));
    EXPECT_EQ(count, 0U);
}

TEST_F(IdentityTest, MembersAreCommittedAgainUnderTheGivenName) {
    ASSERT_FALSE(director.CleanseInternalUsernames(File(), u"Builder"));
    EXPECT_NE(File().GetUserName(), u"Builder");  // the override is cleared on return
    // The names are read from the reopened file, so they must have been stored with the members.
    TFFileUser& reopened = Reopen();
    EXPECT_EQ(DBValueList(reopened.GetValueListCatalog(), colors).GetModInfo().userName, u"Builder");
    TFLayout layout(reopened.GetLayoutCatalog(), customers.layout);
    EXPECT_EQ(layout.GetModInfo().userName, u"Builder");
    EXPECT_FALSE(reopened.GetValueListCatalog().IsOpen());
    EXPECT_FALSE(reopened.GetTableCatalog().IsOpen());
}

/// A value list catalog whose one member refuses every commit, as a full disk would.
struct RefusingListCatalog : DBValueListCatalog {
    struct RefusingList : DBValueList {
        using DBValueList::DBValueList;
        // Fails at the commit itself, after the member has been opened and changed like any other.
        Error DoCommitProcessing(InteractiveErrorHandler*) override { return Error::kDiskFull; }
    };
    RefusingListCatalog(DBFileUser& file, const HBAbstractKey& refusing)
        : DBValueListCatalog(file), refusing(refusing) {}
    // Hands out the refusing list for one key and ordinary members for the rest, so a single
    // member fails.
    std::unique_ptr<DBCatalogMember> MakeMember(const HBAbstractKey& key) override {
        if (key == refusing) return std::make_unique<RefusingList>(*this, key);
        return DBValueListCatalog::MakeMember(key);
    }
    HBAbstractKey refusing;
};

TEST_F(IdentityTest, AMemberThatKeepsItsNameFailsTheCatalogEvenWhenLaterMembersCommit) {
    // This list is made after "Colors" and commits without trouble. Its success must not overwrite
    // the error kept from the earlier member.
    AddValueList(File(), u"Sizes", u"S\rM");
    RefusingListCatalog lists(File(), colors);
    EXPECT_EQ(director.CleanseInternalUsernames_catalog(lists, true), Error::kDiskFull);
    EXPECT_FALSE(lists.IsOpen()) << "abandoned, not committed";
}

}  // namespace
}  // namespace Zelto::Test
