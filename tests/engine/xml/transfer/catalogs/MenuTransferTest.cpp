#include "basekit/text/Text.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/menus/CustomMenuItemList.h"
#include "engine/script/menus/CustomMenuItemListIter.h"
#include "engine/script/menus/MenuCommandId.h"
#include "engine/script/menus/TFCustomMenu.h"
#include "engine/script/menus/TFCustomMenuCatalog.h"
#include "engine/script/menus/TFCustomMenuSet.h"
#include "engine/script/menus/TFCustomMenuSetCatalog.h"
#include "engine/xml/transfer/ObjectTransferProcessingMode.h"
#include "engine/xml/transfer/ObjectTransferTypes.h"
#include "engine/xml/transfer/catalogs/CatalogTransferFixture.h"
#include "engine/xml/transfer/catalogs/ObjectTransferMenuItems.h"
#include "engine/xml/transfer/catalogs/ObjectTransferMenuSets.h"
#include "engine/xml/transfer/catalogs/ObjectTransferMenus.h"

namespace Zelto::Test {
namespace {

struct MenuTransferTest : CatalogTransferFixture {
    /// A menu of that name; `fill` edits it while it is open.
    static HBAbstractKey AddMenu(TFFileUser& file, const unistring& name,
                                 const std::function<void(TFCustomMenu&, CustomMenuItemListIter&)>& fill = {}) {
        TFCustomMenu menu(file.GetMenuCatalog());
        Must(menu.Create());
        Must(menu.SetName(name));
        CustomMenuItemListIter items = menu.GetMenuItemList();
        if (fill) fill(menu, items);
        Must(menu.Commit());
        return menu.GetKey();
    }
    static HBAbstractKey AddSet(TFFileUser& file, const unistring& name, const std::vector<HBAbstractKey>& menus) {
        TFCustomMenuSet set(file.GetMenuSetCatalog());
        Must(set.Create());
        Must(set.SetName(name));
        for (const HBAbstractKey& menu : menus) {
            set.GetMenuList(file.GetMenuCatalog())
                .push_back(std::make_shared<TFCustomMenu>(file.GetMenuCatalog(), menu));
        }
        Must(set.Commit());
        return set.GetKey();
    }
    static std::string Formula(const Text& text) { return text.GetString().ToUTF8(); }
    static std::string Title(const TFCustomMenu& menu) {
        Text text;
        EXPECT_FALSE(menu.GetTitleCalculation(text, Locale()));
        return Formula(text);
    }
    static std::string Install(const TFCustomMenu& menu) {
        Text text;
        EXPECT_FALSE(menu.GetInstallCalculation(text, Locale(), true));
        return Formula(text);
    }
    static std::vector<HBAbstractKey> SetMenus(TFFileUser& file, const HBAbstractKey& set) {
        TFCustomMenuSet menuSet(file.GetMenuSetCatalog(), set);
        std::vector<HBAbstractKey> keys;
        for (const auto& menu : menuSet.GetMenuList(file.GetMenuCatalog())) keys.push_back(menu->GetKey());
        return keys;
    }

    /// Copies the catalog's members of the keys to the clipboard and pastes them into the other catalog.
    std::vector<HBAbstractKey> CopyAndPaste(uint16_t type, DBCatalog& from, DBCatalog* fromSecond, DBCatalog& to,
                                            DBCatalog* toSecond, std::vector<HBAbstractKey> keys, uint32_t mode = 0) {
        const auto writer = MakeTransfer(type, from, fromSecond);
        EXPECT_TRUE(writer->TransferFromSource(&keys));
        const auto reader = MakeTransfer(type, to, toSecond);
        if (mode) SetMode(*reader, mode);
        std::vector<HBAbstractKey> pastedKeys;
        EXPECT_TRUE(reader->TransferToDestination(&pastedKeys));
        return pastedKeys;
    }

    /// Reads a catalog element into the open catalog with a transfer of the type, as the director does.
    std::unique_ptr<ObjectTransferBase> Read(uint16_t type, DBCatalog& catalog, DBCatalog* second,
                                             const std::string& document, uint32_t mode = 0) {
        auto transfer = MakeTransfer(type, catalog, second);
        if (mode) SetMode(*transfer, mode);
        transfer->SetKeys(&pasted);
        const auto tree = Parse(document);
        Must(catalog.Open());
        transfer->DeserializeFromXML(*tree, tree->GetNextPeer(nullptr));
        Must(catalog.Commit());
        return transfer;
    }

    TransferServices services;
};

TEST_F(MenuTransferTest, MenusWithTheirItemsAndMenuSetsComeBackInAnotherFile) {
    const HBAbstractKey more = AddMenu(File(), u"More", [](TFCustomMenu&, CustomMenuItemListIter& items) {
        (*items)[items->Add()].SetCommandID(ID_EDIT_PASTE);
    });
    const HBAbstractKey tools = AddMenu(File(), u"Tools", [&](TFCustomMenu& menu, CustomMenuItemListIter& items) {
        Must(menu.SetMemberData(KDescription, u"Handy"));
        menu.SetFlag(TFCustomMenu::kPreviewMode, false);
        Must(menu.SetTitleCalculation(Text(u"\"Tools\""), Locale()));
        Must(menu.SetInstallCalculation(Text(u"1 = 1"), Locale()));
        CustomMenuItem& copy = (*items)[items->Add()];
        copy.SetCommandID(ID_EDIT_COPY);
        copy.SetShortcut(u'K', 3);
        copy.SetFlag(CustomMenuItem::kOverrideShortcut, true);
        (*items)[items->Add()].SetFlags(CustomMenuItem::kSeparator);
        CustomMenuItem& action = (*items)[items->Add()];
        action.SetFlag(CustomMenuItem::kOverrideAction | CustomMenuItem::kOverrideName, true);
        Must(action.SetNameCalculation(items, Text(u"\"Preview\"")));
        action.GetStep().SetId(StepId::kEnterPreviewMode);
        action.GetStep().SetFlag(StepFlag::kPause, true);
        CustomMenuItem& submenu = (*items)[items->Add()];
        submenu.SetSubMenuKey(more);
        submenu.SetFlags(CustomMenuItem::kSubMenu);
    });
    const HBAbstractKey set = AddSet(File(), u"Main", {tools, more});
    Must(File().GetMenuSetCatalog().Open());
    Must(File().GetMenuSetCatalog().SetDefaultMenuSetKey(set));
    Must(File().GetMenuSetCatalog().Commit());
    // The destination has a menu of its own, whose key the pasted menus must not take.
    const HBAbstractKey own = AddMenu(destination.File(), u"Own");

    const std::vector<HBAbstractKey> menus = CopyAndPaste(kObjectTransferType_Menus, File().GetMenuCatalog(), nullptr,
                                                          destination->GetMenuCatalog(), nullptr, {tools, more});
    ASSERT_EQ(menus.size(), 2u);
    const std::vector<HBAbstractKey> sets =
        CopyAndPaste(kObjectTransferType_MenuSets, File().GetMenuSetCatalog(), &File().GetMenuCatalog(),
                     destination->GetMenuSetCatalog(), &destination->GetMenuCatalog(), {set});
    ASSERT_EQ(sets.size(), 1u);

    destination.Reopen();
    TFCustomMenuCatalog& copies = destination->GetMenuCatalog();
    // The menus reserved for the pasted ids are the pasted menus: there are no others.
    EXPECT_EQ(copies.GetMemberCount(), 3u);
    // The keys are listed in the order of the source's ids.
    const HBAbstractKey moreKey = menus[0];
    const HBAbstractKey toolsKey = menus[1];
    EXPECT_NE(toolsKey, own);
    TFCustomMenu copy(copies, toolsKey);
    EXPECT_EQ(copy.GetName(), u"Tools");
    EXPECT_EQ(copy.GetMemberText(KDescription), u"Handy");
    EXPECT_EQ(copy.GetMenuDef().flags,
              TFCustomMenu::kOverrideTitle | TFCustomMenu::kBrowseMode | TFCustomMenu::kFindMode);
    EXPECT_EQ(Title(copy), "\"Tools\"");
    EXPECT_EQ(Install(copy), "1 = 1");
    EXPECT_EQ(copy.GetUUID(false), TFCustomMenu(File().GetMenuCatalog(), tools).GetUUID(true));
    CustomMenuItemListIter items = copy.GetMenuItemList();
    ASSERT_EQ(items.GetCount(), 4);
    EXPECT_EQ((*items)[0].GetCommandID(), ID_EDIT_COPY);
    char16_t key = 0;
    uint16_t modifiers = 0;
    (*items)[0].GetShortcut(key, modifiers);
    EXPECT_EQ(key, u'K');
    EXPECT_EQ(modifiers, 3);
    EXPECT_TRUE((*items)[1].IsSeparator());
    EXPECT_EQ((*items)[2].GetStep().Id(), StepId::kEnterPreviewMode);
    EXPECT_TRUE((*items)[2].GetStep().Has(StepFlag::kPause));
    Text name;
    EXPECT_FALSE((*items)[2].GetNameCalculation(items, name));
    EXPECT_EQ(Formula(name), "\"Preview\"");
    EXPECT_TRUE((*items)[3].IsSubMenu());
    EXPECT_EQ((*items)[3].GetSubMenuKey(), moreKey);
    TFCustomMenu moreCopy(copies, moreKey);
    EXPECT_EQ(moreCopy.GetName(), u"More");
    ASSERT_EQ(moreCopy.GetMenuItemList().GetCount(), 1);
    EXPECT_EQ((*moreCopy.GetMenuItemList())[0].GetCommandID(), ID_EDIT_PASTE);

    const TFCustomMenuSet setCopy(destination->GetMenuSetCatalog(), sets[0]);
    EXPECT_EQ(setCopy.GetName(), u"Main");
    EXPECT_EQ(SetMenus(destination.File(), sets[0]), (std::vector<HBAbstractKey>{toolsKey, moreKey}));
    EXPECT_EQ(destination->GetMenuSetCatalog().GetDefaultMenuSetKey(), sets[0]);

    // Pasting again makes unique names; in a copy and paste a set takes a new key.
    const std::vector<HBAbstractKey> again = CopyAndPaste(kObjectTransferType_Menus, File().GetMenuCatalog(), nullptr,
                                                          destination->GetMenuCatalog(), nullptr, {tools});
    ASSERT_EQ(again.size(), 1u);
    EXPECT_NE(destination->GetMenuCatalog().GetMemberName(again[0]), u"Tools");
    const std::vector<HBAbstractKey> setsAgain =
        CopyAndPaste(kObjectTransferType_MenuSets, File().GetMenuSetCatalog(), &File().GetMenuCatalog(),
                     destination->GetMenuSetCatalog(), &destination->GetMenuCatalog(), {set},
                     ObjectTransferProcessingMode::kCopyPaste);
    ASSERT_EQ(setsAgain.size(), 1u);
    EXPECT_NE(destination->GetMenuSetCatalog().GetMemberName(setsAgain[0]), u"Main");
}

}  // namespace
}  // namespace Zelto::Test
