/*
 * Checks the catalog that holds a file's layouts: their names, folders, order and numbering, and
 * what an account with limited privileges may do with them. Layouts are made through TFLayout
 * objects and reach the catalog with a commit, after which the catalog answers by key, name or
 * index. Two orders of calls matter: the file is reopened before stored state is judged, and the
 * privilege set must exist before the account that logs in with it.
 */
#include <gtest/gtest.h>

#include "support/engine/SolutionBuilder.h"

namespace Zelto::Test {
namespace {

class TFLayoutCatalogTest : public testing::Test, protected SmallSolution {
protected:
    // Folder marks and hidden layouts are ordinary members that differ only in their flags, which
    // have to be set before the commit that stores them.
    HBAbstractKey AddMember(const unistring& name, uint64_t flags) const {
        TFLayout member(Layouts());
        Must(member.Create(name, customers.occurrence));
        member.SetMemberFlags(flags);
        Must(member.Commit());
        return member.GetKey();
    }
};

TEST_F(TFLayoutCatalogTest, CopiesFoldersAndDeletesSurviveReopening) {
    const HBAbstractKey folder = AddMember(u"Sales", DBCatalogMember::kFolderStart);
    const HBAbstractKey end = AddMember(u"--", DBCatalogMember::kFolderEnd);
    const HBAbstractKey hidden = AddMember(u"Hidden", DBCatalogMember::kHidden);
    HBAbstractKey copied;
    {
        TFLayout copy(Layouts());
        Must(copy.Duplicate(TFLayout(Layouts(), customers.layout)));
        Must(copy.SetName(u"Copy"));
        Must(copy.Commit());
        copied = copy.GetKey();
        // This layout is created but not committed before the object goes out of scope, so it does
        // not show up in the list after the reopening.
        Must(copy.Create(u"Never", customers.occurrence));
    }
    Must(Layouts().SetCustomList(std::vector{hidden, folder, invoices.layout, customers.layout, end, copied}));
    // Deleting a layout also takes it out of the custom list, while the copy made from it keeps
    // its objects and its table occurrence.
    Must(TFLayout(Layouts(), customers.layout).Delete());

    Reopen();
    TFLayoutCatalog& layouts = Layouts();
    EXPECT_EQ(layouts.GetCustomList(), (std::vector{hidden, folder, invoices.layout, end, copied}));
    // Names are compared without regard to case.
    EXPECT_EQ(layouts.GetKeyByName(u"copy"), copied);
    EXPECT_EQ(layouts.GetMemberName(customers.layout), u"");
    EXPECT_EQ(TFLayout(layouts, folder).GetFolderEnd()->GetKey(), end);
    const TFLayout copy(layouts, copied);
    EXPECT_EQ(copy.GetTableAliasKey(), customers.occurrence);
    EXPECT_NE(copy.GetObjectStore().FindObjectByName(u"amount"), nullptr);

    // Indexes start at 1 and skip the folder's start and end. With hidden layouts the copy comes
    // after Hidden and Invoices as number 3, without them it is number 2. A result of 0 means that
    // the member is not counted.
    EXPECT_EQ(layouts.GetLayoutIndex(copied, true), 3);
    EXPECT_EQ(layouts.GetLayoutIndex(copied, false), 2);
    EXPECT_EQ(layouts.GetLayoutIndex(hidden, false), 0);
    EXPECT_EQ(layouts.GetLayoutIndex(folder, true), 0);
    HBAbstractKey key;
    EXPECT_TRUE(layouts.GetLayoutKey(1, key, false));
    EXPECT_EQ(key, invoices.layout);
    // Only two layouts are visible, so index 3 fails, but the key is still set to that of the last
    // layout.
    EXPECT_FALSE(layouts.GetLayoutKey(3, key, false));
    EXPECT_EQ(key, copied);

    unistring user;
    ASSERT_TRUE(copy.GetThemeKey(key));
    EXPECT_TRUE(layouts.IsThemeInUse(key, user));
    EXPECT_EQ(user, u"Invoices");
    EXPECT_TRUE(layouts.GetFirstLayout(invoices.occurrence, key));
    EXPECT_EQ(key, invoices.layout);
}

TEST_F(TFLayoutCatalogTest, NumbersTheLayoutsOfOneTable) {
    // The new occurrence stands for the same table as the invoices one, so both layouts are
    // counted for that table and the customers layout is not.
    const HBAbstractKey second = AddLayout(File(), u"Bills", AddOccurrence(File(), u"Bills", invoices.occurrence));
    const DBTableProxy* table = &File().GetTableProxy(invoices.occurrence);
    EXPECT_EQ(Layouts().GetLayoutIndex(second, true, table), 2);
    EXPECT_EQ(Layouts().GetLayoutIndex(customers.layout, true, table), 0);
}

TEST_F(TFLayoutCatalogTest, ARestrictedAccountGetsWhatItsPrivilegeSetGrants) {
    using enum DBAccessLevel;
    const HBAbstractKey secret = AddLayout(File(), u"Secret", customers.occurrence, {customers.name});
    const HBAbstractKey clerks = AddPrivilegeSet(File(), u"Clerks", [&](DBPrivileges& set) {
        // The first level is for the layout itself, the second for the records seen through it.
        // Layouts without an entry of their own, such as Secret, get these defaults.
        TFLayoutCatalog::SetDefaultPrivileges(set, kNone, kReadWrite);
        TFLayoutCatalog::SetPrivileges(set, customers.layout, kReadOnly, kReadWrite);
        TFLayoutCatalog::SetPrivileges(set, invoices.layout, kReadWrite, kReadOnly);
    });
    TFFileUser& clerk = OpenInNewSession(AddAccount(File(), u"Clerk", clerks));
    TFLayoutCatalog& layouts = clerk.GetLayoutCatalog();

    TFLayout unseen(layouts, secret);
    EXPECT_EQ(unseen.GetName(), u"");
    EXPECT_EQ(unseen.LoadLayout(), Error::kNoPrivilege);
    // The default would allow records to be edited, but without access to the layout there is none
    // to its data.
    EXPECT_EQ(unseen.GetLayoutDataAccess(), kNone);
    EXPECT_EQ(layouts.GetLayoutIndex(secret, false), 0);

    TFLayout viewed(layouts, customers.layout);
    EXPECT_EQ(viewed.LoadLayout(), Error::kNone);
    // Read access is enough to load a layout and to show its table view, but not to open it for
    // changes or to delete it.
    EXPECT_EQ(viewed.Open(), Error::kNoPrivilege);
    EXPECT_EQ(viewed.Delete(), Error::kNoPrivilege);
    viewed.SetLoadTableLayout(true);
    EXPECT_TRUE(viewed.HasBodyPart());

    TFLayout edited(layouts, invoices.layout);
    EXPECT_EQ(edited.GetLayoutDataAccess(), kReadOnly);
    // New layouts fall under the default of no access, so neither creating nor copying is allowed,
    // even from a layout that the clerk may edit.
    EXPECT_EQ(TFLayout(layouts).Create(u"New", customers.occurrence), Error::kNoPrivilege);
    EXPECT_EQ(TFLayout(layouts).Duplicate(edited), Error::kNoPrivilege);
    // Read-only data does not stop changes to the layout: the two levels are independent here.
    EXPECT_EQ(edited.Open(), Error::kNone);

    // The override lifts the effective access of an object that already exists, while the access
    // without the override can still be asked for.
    clerk.SetPrivileges(true);
    EXPECT_EQ(unseen.GetLayoutAccess(), kReadWrite);
    EXPECT_EQ(unseen.GetNonOverrideLayoutAccess(), kNone);
}

}  // namespace
}  // namespace Zelto::Test
