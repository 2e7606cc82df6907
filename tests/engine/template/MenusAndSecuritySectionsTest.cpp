#include "datacore/security/DBPrivilegesCatalog.h"
#include "datacore/security/DBUserAccountCatalog.h"
#include "engine/script/menus/CustomMenusDirector.h"
#include "engine/script/menus/TFCustomMenu.h"
#include "engine/script/menus/TFCustomMenuCatalog.h"
#include "engine/script/menus/TFCustomMenuSet.h"
#include "engine/script/menus/TFCustomMenuSetCatalog.h"
#include "engine/template/TemplateFixture.h"
#include "support/datacore/SchemaBuilder.h"

#include <regex>

namespace Zelto::Test {
namespace {

std::vector<unistring> Names(const DBCatalog& catalog) {
    std::vector<unistring> names;
    for (const HBAbstractKey& key : catalog.GetMemberKeys()) names.push_back(catalog.GetMemberName(key));
    return names;
}

struct MenusAndSecuritySectionsTest : TemplateFixture {
    static constexpr Director::DatabaseComponentFlags kSecurity =
        Component::kFileAccess | Component::kExtendedPrivileges | Component::kPrivilegeSets | Component::kAccounts;

    MenusAndSecuritySectionsTest() {
        // Files come with the standard menus.
        Must(CustomMenusDirector::InitializeCustomMenuCatalog(File().GetMenuCatalog(), false));
        Must(CustomMenusDirector::InitializeCustomMenuCatalog(destination.File().GetMenuCatalog(), false));
        TFCustomMenu menu(File().GetMenuCatalog());
        Must(menu.Create());
        Must(menu.SetName(u"Werkzeuge"));
        Must(menu.Commit());
        TFCustomMenuSet set(File().GetMenuSetCatalog());
        Must(set.Create());
        Must(set.SetName(u"Clerk menus"));
        Must(set.Commit());
        const HBAbstractKey clerks = AddPrivilegeSet(File(), u"Clerks");
        AddAccount(File(), u"clerk", clerks);
    }
};

TEST_F(MenusAndSecuritySectionsTest, MenusAndMenuSetsReadIntoANewFile) {
    const std::string saved = Render(Save(Component::kCustomMenus));
    EXPECT_TRUE(IsWellFormed(saved));
    // The index of the written menus leads the element; the standard menu set is never written.
    EXPECT_NE(saved.find(R"(<CustomMenuCatalog membercount="25"><PasteIndexList membercount="25">)"), std::string::npos)
        << saved;
    EXPECT_EQ(saved.find(R"(<CustomMenuSet comment="" id="1")"), std::string::npos) << saved;
    ASSERT_FALSE(ApplyTo(destination.File(), saved, Component::kCustomMenus));
    EXPECT_EQ(director.GetFailedTally(), 0);
    TFFileUser& reopened = destination.Reopen();
    EXPECT_EQ(Names(reopened.GetMenuCatalog()), Names(File().GetMenuCatalog()));
    EXPECT_EQ(Names(reopened.GetMenuSetCatalog()), Names(File().GetMenuSetCatalog()));
}

TEST_F(MenusAndSecuritySectionsTest, SecurityCatalogsReadIntoANewFile) {
    const std::string saved = Render(Save(kSecurity));
    EXPECT_TRUE(IsWellFormed(saved));
    // A template takes the place of the new file's own extended privileges and accounts.
    director.CreatingTFITemplates(true);
    ASSERT_FALSE(ApplyTo(destination.File(), saved, kSecurity));
    EXPECT_EQ(director.GetFailedTally(), 0);
    TFFileUser& reopened = destination.Reopen();
    EXPECT_EQ(Names(reopened.GetPrivilegesCatalog()), Names(File().GetPrivilegesCatalog()));
    EXPECT_EQ(Names(reopened.GetUserAccountCatalog()), Names(File().GetUserAccountCatalog()));
    EXPECT_EQ(WithoutMemberIdentity(SaveOf(reopened, kSecurity)), WithoutMemberIdentity(saved));
}

TEST_F(MenusAndSecuritySectionsTest, AnAddOnPackageLeavesOutTheStandardMenus) {
    Document document = MakeRefCounted<TF_XML_Results>();
    TF_XML_Result* action = document->AddPeer(u"AddAction", {});
    director.SetProcessingMode(7);
    ASSERT_EQ(director.CreateCustomMenusXML(&File(), document, action), 1u);
    const std::string package = Render(document);
    EXPECT_NE(package.find(R"(<CustomMenuCatalog membercount="1"><PasteIndexList membercount="1">)"), std::string::npos)
        << package;
    EXPECT_NE(package.find(R"(name="Werkzeuge")"), std::string::npos);
}

}  // namespace
}  // namespace Zelto::Test
