#include <gtest/gtest.h>

#include "basekit/media/Image2D.h"
#include "datacore/schema/DBTableAlias.h"
#include "engine/addon/AddonStorageAccess.h"
#include "support/datacore/SchemaBuilder.h"
#include "support/engine/EngineDatabase.h"

namespace Zelto::Test {
namespace {

using Entry = IAddonManager::InstalledAddonEntry_t;

/// A PNG picture of 3 by 2 pixels.
const std::string kPicture(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x03\x00\x00\x00\x02\x08\x02\x00\x00"
    "\x00\x12\x16\xf1\x4d\x00\x00\x00\x11\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf\xc0\x00\x41\x30\xfa\x3f\x03\x00\x3e\xd5"
    "\x05\xfb\xa8\x2e\x2f\x4d\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
    74);

Entry MakeEntry(const unistring& instance, const HBAbstractKey& occurrence) {
    Entry entry;
    entry.instanceId = instance;
    entry.addonIdentifier = u"6F9619FF-8B86-D011-B42D-00C04FC964FF";
    entry.installedName = u"Tasks";
    entry.category = u"Basic";
    entry.iconSize = {3, 2};
    entry.payloadBounds = {0, 0, 120, 40};
    entry.flags = 0x3;
    entry.packageTitle = u"Not stored";
    entry.userClients = u"Not stored";
    entry.occurrence = occurrence;
    return entry;
}

struct AddonStorageAccessTest : testing::Test {
    AddonStorageAccessTest() {
        first = AddTable(database.File(), u"First");
        second = AddTable(database.File(), u"Second");
    }
    std::vector<Entry> Stored() const {
        std::vector<Entry> entries{Entry()};
        EXPECT_EQ(AddonStorageAccess_Installed::FetchList(database.File(), entries), Error::kNone);
        return entries;
    }

    EngineDatabase database;
    HBAbstractKey first;
    HBAbstractKey second;
};

TEST_F(AddonStorageAccessTest, EntriesComeBackFromEveryOccurrenceInKeyOrder) {
    Entry withIcon = MakeEntry(u"AAAA-2", second);
    withIcon.icon = Image2D::LoadImage(BlobProxy(ByteBuffer(kPicture)));
    ASSERT_TRUE(withIcon.icon);
    ASSERT_EQ(AddonStorageAccess_Installed::AddEntry(database.File(), withIcon, nullptr), Error::kNone);
    ASSERT_EQ(AddonStorageAccess_Installed::AddEntry(database.File(), MakeEntry(u"AAAA-1", first), nullptr),
              Error::kNone);
    database.Reopen();

    const std::vector<Entry> entries = Stored();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].instanceId, u"AAAA-1");
    EXPECT_EQ(entries[0].occurrence, first);
    EXPECT_FALSE(entries[0].icon);
    const Entry& read = entries[1];
    EXPECT_EQ(read.instanceId, u"AAAA-2");
    EXPECT_EQ(read.occurrence, second);
    EXPECT_EQ(read.addonIdentifier, withIcon.addonIdentifier);
    EXPECT_EQ(read.installedName, u"Tasks");
    EXPECT_EQ(read.category, u"Basic");
    ASSERT_TRUE(read.icon);
    EXPECT_EQ(read.icon->GetDimensions(), (CoordSize{3, 2}));
    EXPECT_EQ(read.iconSize, (CoordSize{3, 2}));
    EXPECT_EQ(read.payloadBounds, (CoordRect{0, 0, 120, 40}));
    EXPECT_EQ(read.flags, Entry::kBringsRelationships) << "only the relationship bit is stored";
    EXPECT_EQ(read.packageTitle, u"");
    EXPECT_EQ(read.userClients, u"");
}

TEST_F(AddonStorageAccessTest, ReplacingAndDeletingGoByInstanceId) {
    Entry entry = MakeEntry(u"AAAA-1", first);
    EXPECT_EQ(AddonStorageAccess_Installed::ReplaceEntry(database.File(), entry), Error::kFileMissing);
    EXPECT_TRUE(Stored().empty()) << "a replacement adds nothing";
    ASSERT_EQ(AddonStorageAccess_Installed::AddEntry(database.File(), entry, nullptr), Error::kNone);
    ASSERT_EQ(AddonStorageAccess_Installed::AddEntry(database.File(), MakeEntry(u"BBBB-1", second), nullptr),
              Error::kNone);
    entry.installedName = u"Chores";
    ASSERT_EQ(AddonStorageAccess_Installed::ReplaceEntry(database.File(), entry), Error::kNone);
    ASSERT_EQ(Stored().size(), 2u);
    EXPECT_EQ(Stored()[0].installedName, u"Chores");

    EXPECT_EQ(AddonStorageAccess_Installed::DeleteEntry(database.File(), u"CCCC-1"), Error::kNone);
    EXPECT_EQ(AddonStorageAccess_Installed::DeleteEntry(database.File(), u"aaaa-1"), Error::kNone);
    database.Reopen();
    const std::vector<Entry> left = Stored();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].instanceId, u"BBBB-1");
}

TEST_F(AddonStorageAccessTest, AnEntryWithoutItsOccurrenceCannotBeRewritten) {
    Entry entry = MakeEntry(u"AAAA-1", first);
    ASSERT_EQ(AddonStorageAccess_Installed::AddEntry(database.File(), entry, nullptr), Error::kNone);
    {
        DBTableAlias occurrence(database.File(), first);
        Must(occurrence.Delete());
    }
    EXPECT_NE(AddonStorageAccess_Installed::ReplaceEntry(database.File(), entry), Error::kNone);
    EXPECT_EQ(AddonStorageAccess_Installed::DeleteEntry(database.File(), entry.instanceId), Error::kNone);
    entry.occurrence = KUnknown;
    EXPECT_NE(AddonStorageAccess_Installed::AddEntry(database.File(), entry, nullptr), Error::kNone);
    EXPECT_TRUE(Stored().empty());
}

}  // namespace
}  // namespace Zelto::Test
