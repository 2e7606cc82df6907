/*
 * Builds two custom menus and a menu set in a small solution, writes both catalogs into one XML
 * tree and compares fragments of the serialized text. Each menu is committed by the fixture before
 * its key is handed on, because the next menu, the set and the expected ids refer to menus by key.
 * Tree and root belong to the fixture, so whatever a test writes lands in one document.
 */
#include "engine/xml/classic/XMLCustomMenu.h"

#include "ClassicFixture.h"
#include "basekit/locale/Locale.h"
#include "basekit/text/Text.h"
#include "engine/script/menus/CustomMenuItem.h"
#include "engine/script/menus/CustomMenuItemList.h"
#include "engine/script/menus/CustomMenuItemListIter.h"
#include "engine/script/menus/MenuCommandId.h"
#include "engine/script/menus/TFCustomMenu.h"
#include "engine/script/menus/TFCustomMenuCatalog.h"
#include "engine/script/menus/TFCustomMenuSet.h"
#include "engine/script/menus/TFCustomMenuSetCatalog.h"
#include "engine/xml/classic/TF_XML_Translation.h"
#include "support/engine/SolutionBuilder.h"

#include <gtest/gtest.h>

namespace Zelto::Test {
namespace {

struct XMLCustomMenuTest : testing::Test, SmallSolution {
    // Command defaults are registered on TFCustomMenu itself and not on the solution, so they
    // would outlast the test; the destructor clears them even after a failed check.
    ~XMLCustomMenuTest() override { TFCustomMenu::ClearAllCommandDefaults(); }

    // The callback runs between SetName and Commit, so the title and items it sets are stored with
    // the menu in one commit.
    HBAbstractKey AddMenu(const unistring& name,
                          const std::function<void(TFCustomMenu&, const CustomMenuItemListIter&)>& fill) {
        TFCustomMenu menu(File().GetMenuCatalog());
        Must(menu.Create());
        Must(menu.SetName(name));
        fill(menu, menu.GetMenuItemList());
        Must(menu.Commit());
        return menu.GetKey();
    }
    static CustomMenuItem& AddItem(const CustomMenuItemListIter& items, int32_t command = ID_NONE) {
        CustomMenuItem& item = (*items)[items->Add()];
        item.SetCommandID(command);
        return item;
    }

    // Must stay ahead of root: members are initialized in declaration order, and root is made from
    // this tree.
    RefCountedObjPtr<TF_XML_Results> tree = MakeRefCounted<TF_XML_Results>(TF_XML_Results::kClipboardForms);
    TF_XML_Result* root = SetupDestinationXMLDocument(tree);
};

TEST_F(XMLCustomMenuTest, AMenuWritesItsItemsAndASetItsMenus) {
    TFCustomMenu::AddCommandDefaults(ID_EDIT_COPY, u"&Copy", u'c', 1);
    // Made first because the third item of Edit needs its key as a submenu.
    const HBAbstractKey more =
        AddMenu(u"More", [](TFCustomMenu& menu, auto&) { menu.SetTitleCalculation(Text(u"\"More\""), Locale()); });
    const HBAbstractKey edit = AddMenu(u"Edit", [&](TFCustomMenu&, const CustomMenuItemListIter& items) {
        AddItem(items, ID_EDIT_COPY);
        AddItem(items).SetFlag(CustomMenuItem::kSeparator, true);
        AddItem(items).SetSubMenuKey(more);
    });
    {
        TFCustomMenuSet set(File().GetMenuSetCatalog());
        Must(set.Create());
        Must(set.SetName(u"Shop"));
        set.GetMenuList(File().GetMenuCatalog())
            .push_back(std::make_shared<TFCustomMenu>(File().GetMenuCatalog(), edit));
        Must(set.Commit());
    }
    XMLCustomMenu::GetCatalogNode(root, tree, File().GetMenuCatalog());
    XMLCustomMenuSet::GetCatalogNode(root, tree, File().GetMenuSetCatalog(), File().GetMenuCatalog());
    const std::string written = WriteDocument(tree);
    EXPECT_TRUE(IsWellFormed(written)) << written;
    const std::string moreId = std::to_string(more.GetSerialKeyValue());
    const std::string editId = std::to_string(edit.GetSerialKeyValue());
    EXPECT_NE(written.find("<Title><Calculation><![CDATA[\"More\"]]></Calculation><DisplayCalculation>"),
              std::string::npos)
        << written;
    // Without a calculation of its own, an item is installed always.
    const std::string install =
        "<Conditions><Install><Calculation><![CDATA[1]]></Calculation><DisplayCalculation>"
        "<Chunk type=\"NoRef\">1</Chunk></DisplayCalculation></Install></Conditions>";
    // The item was given just a command id; its name and shortcut come from the defaults
    // registered above. The character c is code 99, and the ampersand is escaped in the attribute.
    EXPECT_NE(written.find("<Command name=\"&amp;Copy\" id=\"57634\"></Command>" + install +
                           "<Shortcut key=\"99\" modifier=\"1\"></Shortcut></MenuItem>"),
              std::string::npos)
        << written;
    // No Command element stands between the install condition and the closing tag, although the
    // item carries ID_NONE.
    EXPECT_NE(
        written.find("<MenuItem isSeparatorItem=\"True\" isSubMenuItem=\"False\" overrideAction=\"False\" "
                     "overrideShortcut=\"False\" winPlatform=\"True\" macPlatform=\"True\" overrideName=\"False\" "
                     "specifyScript=\"True\">" +
                     install + "</MenuItem>"),
        std::string::npos)
        << written;
    EXPECT_NE(written.find(install + "<CustomMenu id=\"" + moreId + "\" name=\"More\"></CustomMenu></MenuItem>"),
              std::string::npos)
        << written;
    // Opening and closing tags enclose the single reference, so More must not be listed in the set
    // itself.
    EXPECT_NE(written.find("<CustomMenuList><CustomMenu id=\"" + editId +
                           "\" name=\"Edit\"></CustomMenu></CustomMenuList>"
                           "</CustomMenuSet>"),
              std::string::npos)
        << written;
}

}  // namespace
}  // namespace Zelto::Test
