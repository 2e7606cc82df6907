/*
 * Checks how custom menus, their items and menu sets are written to XML, read into another file
 * and used to replace existing members. Tests build menus in the source file or write documents by
 * hand, run a transfer, and then compare keys, names, flags and commands, often after reopening
 * the file. Much of it is about references: submenus, the menus of a set, the default set and the
 * script of an item must follow their targets to new keys. Menus therefore go in before the sets
 * that list them, and scripts before the menus that perform them.
 */
#include "basekit/text/Text.h"
#include "basekit/thread/Task.h"
#include "basekit/thread/TaskHandler.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/TFScript.h"
#include "engine/script/TFScriptCatalog.h"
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

// The static helpers take the file as an argument, so they serve the source and the destination
// alike. There are two ways into a catalog: CopyAndPaste goes over the clipboard with real
// members, while Read takes a document written by hand, in which ids, counts and references can be
// chosen freely.
struct MenuTransferTest : CatalogTransferFixture {
    /// A menu of that name; `fill` edits it while it is open.
    static HBAbstractKey AddMenu(TFFileUser& file, const unistring& name,
                                 const std::function<void(TFCustomMenu&, CustomMenuItemListIter&)>& fill = {}) {
        TFCustomMenu menu(file.GetMenuCatalog());
        Must(menu.Create());
        Must(menu.SetName(name));
        // The item list is fetched while the menu is open, between Create and Commit, so that
        // whatever `fill` adds through it is stored by the same Commit as the name.
        CustomMenuItemListIter items = menu.GetMenuItemList();
        if (fill) fill(menu, items);
        Must(menu.Commit());
        return menu.GetKey();
    }
    static HBAbstractKey AddSet(TFFileUser& file, const unistring& name, const std::vector<HBAbstractKey>& menus) {
        TFCustomMenuSet set(file.GetMenuSetCatalog());
        Must(set.Create());
        Must(set.SetName(name));
        // Menus are appended in the order of the argument, and a set keeps that order: Tools and
        // More are listed this way round later, although More has the lower id, and must come back
        // so.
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
        // The getter returns an error, so false is the good result. The formula is read with the
        // same Locale() with which the tests set it.
        EXPECT_FALSE(menu.GetTitleCalculation(text, Locale()));
        return Formula(text);
    }
    static std::string Install(const TFCustomMenu& menu) {
        Text text;
        EXPECT_FALSE(menu.GetInstallCalculation(text, Locale(), true));
        return Formula(text);
    }
    // Gives the keys in the order of the set. A reference that found no menu is in the list too,
    // as KUnknown, so the length tells how many references were read.
    static std::vector<HBAbstractKey> SetMenus(TFFileUser& file, const HBAbstractKey& set) {
        TFCustomMenuSet menuSet(file.GetMenuSetCatalog(), set);
        std::vector<HBAbstractKey> keys;
        for (const auto& menu : menuSet.GetMenuList(file.GetMenuCatalog())) keys.push_back(menu->GetKey());
        return keys;
    }

    /// Copies the catalog's members of the keys to the clipboard and pastes them into the other catalog.
    std::vector<HBAbstractKey> CopyAndPaste(uint16_t type, DBCatalog& from, DBCatalog* fromSecond, DBCatalog& to,
                                            DBCatalog* toSecond, std::vector<HBAbstractKey> keys, uint32_t mode = 0) {
        // `keys` is taken by value because the transfer wants the address of a list, while the
        // tests pass braced lists.
        const auto writer = MakeTransfer(type, from, fromSecond);
        EXPECT_TRUE(writer->TransferFromSource(&keys));
        const auto reader = MakeTransfer(type, to, toSecond);
        // Zero leaves the transfer in the mode it was made with; a test names a mode only where it
        // matters.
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
        // The caller goes on using the transfer after Read returns, so the list it points to
        // belongs to the fixture and not to this function.
        transfer->SetKeys(&pasted);
        const auto tree = Parse(document);
        // The read lies between one Open and one Commit of the catalog. The first peer is the root
        // element, and its first child is the catalog element at which the transfer starts.
        Must(catalog.Open());
        transfer->DeserializeFromXML(*tree, tree->GetFirstChild(tree->GetNextPeer(nullptr)));
        Must(catalog.Commit());
        return transfer;
    }

    // As a member of the fixture, the clipboard is there for the whole test, so that one transfer
    // can put a document on it and a later one can take it off.
    TransferServices services;
};

TEST_F(MenuTransferTest, MenusWithTheirItemsAndMenuSetsComeBackInAnotherFile) {
    // More comes first because Tools needs its key for the submenu. It thereby gets the lower id
    // of the two.
    const HBAbstractKey more = AddMenu(File(), u"More", [](TFCustomMenu&, CustomMenuItemListIter& items) {
        (*items)[items->Add()].SetCommandID(ID_EDIT_PASTE);
    });
    const HBAbstractKey tools = AddMenu(File(), u"Tools", [&](TFCustomMenu& menu, CustomMenuItemListIter& items) {
        Must(menu.SetMemberData(KDescription, u"Handy"));
        menu.SetFlag(TFCustomMenu::kPreviewMode, false);
        Must(menu.SetTitleCalculation(Text(u"\"Tools\""), Locale()));
        Must(menu.SetInstallCalculation(Text(u"1 = 1"), Locale()));
        // Each reference to an item is finished with before the next Add. Keep it so when adding
        // items: a list that grows may move what it holds.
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
        // This item refers to another menu by key. It is the part of Tools that cannot simply be
        // copied, since More gets another key in the destination.
        CustomMenuItem& submenu = (*items)[items->Add()];
        submenu.SetSubMenuKey(more);
        submenu.SetFlags(CustomMenuItem::kSubMenu);
    });
    const HBAbstractKey set = AddSet(File(), u"Main", {tools, more});
    // The default set is a property of the catalog and not of a set, so the catalog itself is
    // opened and committed for it.
    Must(File().GetMenuSetCatalog().Open());
    Must(File().GetMenuSetCatalog().SetDefaultMenuSetKey(set));
    Must(File().GetMenuSetCatalog().Commit());
    // The destination has a menu of its own, whose key the pasted menus must not take.
    const HBAbstractKey own = AddMenu(destination.File(), u"Own");

    // The menus are pasted before the set, whose references can then be matched to the new menus.
    // Tools and More are asked for in this order and come back with More first.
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
    // The whole flag word is compared, so the missing preview flag is checked along with those
    // that are set.
    EXPECT_EQ(copy.GetMenuDef().flags,
              TFCustomMenu::kOverrideTitle | TFCustomMenu::kBrowseMode | TFCustomMenu::kFindMode);
    EXPECT_EQ(Title(copy), "\"Tools\"");
    EXPECT_EQ(Install(copy), "1 = 1");
    // The UUID travels with the menu although its key does not: the copy has a new key and still
    // the source's UUID.
    EXPECT_EQ(copy.GetUUID(false), TFCustomMenu(File().GetMenuCatalog(), tools).GetUUID(true));
    CustomMenuItemListIter items = copy.GetMenuItemList();
    ASSERT_EQ(items.GetCount(), 4);
    EXPECT_EQ((*items)[0].GetCommandID(), ID_EDIT_COPY);
    // Starting from zero makes sure that the values compared below were written by GetShortcut.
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
    // The submenu must open the pasted More. In the source More has the first id, which in the
    // destination belongs to Own, so a key carried over unchanged would open the wrong menu.
    EXPECT_EQ((*items)[3].GetSubMenuKey(), moreKey);
    TFCustomMenu moreCopy(copies, moreKey);
    EXPECT_EQ(moreCopy.GetName(), u"More");
    ASSERT_EQ(moreCopy.GetMenuItemList().GetCount(), 1);
    EXPECT_EQ((*moreCopy.GetMenuItemList())[0].GetCommandID(), ID_EDIT_PASTE);

    const TFCustomMenuSet setCopy(destination->GetMenuSetCatalog(), sets[0]);
    EXPECT_EQ(setCopy.GetName(), u"Main");
    // The set lists Tools before More, as in the source, with both references turned into the
    // destination's keys.
    EXPECT_EQ(SetMenus(destination.File(), sets[0]), (std::vector<HBAbstractKey>{toolsKey, moreKey}));
    // The default set moves with the paste as well, and names the set under the key it has here.
    EXPECT_EQ(destination->GetMenuSetCatalog().GetDefaultMenuSetKey(), sets[0]);

    // Pasting again makes unique names; in a copy and paste a set takes a new key.
    const std::vector<HBAbstractKey> again = CopyAndPaste(kObjectTransferType_Menus, File().GetMenuCatalog(), nullptr,
                                                          destination->GetMenuCatalog(), nullptr, {tools});
    ASSERT_EQ(again.size(), 1u);
    // The name Tools is already used by the first paste, so the second copy has to take another.
    EXPECT_NE(destination->GetMenuCatalog().GetMemberName(again[0]), u"Tools");
    const std::vector<HBAbstractKey> setsAgain =
        CopyAndPaste(kObjectTransferType_MenuSets, File().GetMenuSetCatalog(), &File().GetMenuCatalog(),
                     destination->GetMenuSetCatalog(), &destination->GetMenuCatalog(), {set},
                     ObjectTransferProcessingMode::kCopyPaste);
    ASSERT_EQ(setsAgain.size(), 1u);
    EXPECT_NE(destination->GetMenuSetCatalog().GetMemberName(setsAgain[0]), u"Main");
}

/// Writes the menus of the keys with the transfer of custom menus, without the clipboard.
std::string WriteMenus(TFFileUser& file, std::vector<HBAbstractKey> keys, bool toClipboard = false) {
    ObjectTransferMenus transfer;
    transfer.SetClipboardFlag(toClipboard);
    transfer.SetCatalogs(&file.GetMenuCatalog(), nullptr);
    // The transfer is given a pointer, so the list must live until SerializeToXML is done; as a
    // parameter of this function it does.
    transfer.SetKeys(&keys);
    auto tree = MakeRefCounted<TF_XML_Results>();
    // The root is made here, because the transfer adds only the catalog element below it.
    TF_XML_Result* root = tree->AddPeer(u"TFObjectTransfer", {});
    tree->SetAttribute(u"version", u"2.3.0.0", root);
    EXPECT_TRUE(transfer.SerializeToXML(*tree, root));
    return Rendered(tree);
}

TEST_F(MenuTransferTest, AMenuIsWrittenAsItsElement) {
    const HBAbstractKey menu = AddMenu(File(), u"Tools", [](TFCustomMenu& menu, CustomMenuItemListIter& items) {
        Must(menu.SetMemberData(KDescription, u"Handy"));
        // One mode is switched off so that the expected text shows a "False" beside the two modes
        // that stay on.
        menu.SetFlag(TFCustomMenu::kFindMode, false);
        Must(menu.SetTitleCalculation(Text(u"\"T\""), Locale()));
        Must(menu.SetInstallCalculation(Text(u"1"), Locale()));
        menu.SetBaseMenuID(ID_EDIT_COPY);
        (*items)[items->Add()].SetCommandID(ID_EDIT_COPY);
    });
    const HBAbstractKey empty = AddMenu(File(), u"Empty");
    // With the clipboard flag each menu puts the document, as far as it is written, on the clipboard.
    WriteMenus(File(), {menu, empty}, true);
    // There are two puts for two menus. The second menu written adds to the same document, so the
    // clipboard ends up with the longest state of it.
    EXPECT_EQ(services.Clipboard().mPuts, 2);
    EXPECT_NE(services.ClipboardText().find("name=\"Empty\""), std::string::npos);
    // The hash of an item is blanked on the written side, so that the expected text does not have
    // to fix its value.
    static const std::regex hash(" hash=\"[^\"]*\"");
    // The keys are given as Tools, Empty and the elements stand the other way round, while the
    // custom order list keeps 1 before 2. Empty shows what a menu has by default: an install
    // condition of "1", the three modes on, and an item list that is written even with no items.
    // Its Base element and title override are left out, since neither was set.
    EXPECT_EQ(std::regex_replace(WithoutUUIDs(WriteMenus(File(), {menu, empty})), hash, " hash=\"\""),
              "<TFObjectTransfer version=\"2.3.0.0\"><CustomMenuCatalog "
              "membercount=\"2\"><SortOrder>1</SortOrder><CustomOrderList><key>1</key><key>2</key></"
              "CustomOrderList><UUID/><TagList></TagList>"
              "<CustomMenu name=\"Empty\" id=\"2\"><UUID/><TagList></TagList>"
              "<MenuItemList membercount=\"0\"></MenuItemList>"
              "<Conditions><Install><Calculation><Text><![CDATA[1]]></Text></Calculation></Install></"
              "Conditions><Comment></Comment>"
              "<Options browseMode=\"True\" findMode=\"True\" previewMode=\"True\"></Options></CustomMenu>"
              "<CustomMenu name=\"Tools\" id=\"1\"><UUID/><TagList></TagList>"
              "<MenuItemList membercount=\"1\">"
              "<CustomMenuItem hash=\"\" index=\"0\" isSubMenuItem=\"False\" isSeparatorItem=\"False\"><UUID/>"
              "<Conditions><Install><Calculation><Text><![CDATA[1]]></Text></Calculation></Install></"
              "Conditions><Command name=\"Copy\" id=\"57634\"></Command><Override name=\"False\" action=\"False\" "
              "Shortcut=\"False\"></Override></CustomMenuItem></MenuItemList>"
              "<Conditions><Install><Calculation><Text><![CDATA[1]]></Text></Calculation></Install></"
              "Conditions><Comment>Handy</Comment><Base name=\"Copy\" value=\"57634\"></Base>"
              "<Options browseMode=\"True\" findMode=\"False\" "
              "previewMode=\"True\"><Override><Title><Calculation><Text><![CDATA[\"T\"]]></Text></Calculation></"
              "Title></Override></Options></CustomMenu></CustomMenuCatalog></TFObjectTransfer>");
}

/// A menu element with an item of each command; the list is left out for none.
std::string MenuDocument(const std::string& id, const std::string& name, const std::vector<int>& commands,
                         const std::string& listCount = {}) {
    std::string menu = "<CustomMenu id=\"" + id + "\" name=\"" + name + "\"><Comment>About " + name + "</Comment>";
    if (!commands.empty()) {
        menu +=
            "<MenuItemList membercount=\"" + (listCount.empty() ? std::to_string(commands.size()) : listCount) + "\">";
        for (const int command : commands) {
            menu += "<CustomMenuItem><Command id=\"" + std::to_string(command) + "\"/></CustomMenuItem>";
        }
        menu += "</MenuItemList>";
    }
    return menu + "</CustomMenu>";
}
std::string CatalogDocument(const std::string& menus) {
    return "<TFObjectTransfer version=\"2.3.0.0\"><CustomMenuCatalog>" + menus +
           "</CustomMenuCatalog></TFObjectTransfer>";
}
// Reduces a menu to the command ids of its items, in order. A menu without items gives an empty
// vector, which the test with the standard Edit menu relies on.
std::vector<int> Commands(TFFileUser& file, const HBAbstractKey& key) {
    TFCustomMenu menu(file.GetMenuCatalog(), key);
    std::vector<int> commands;
    for (const CustomMenuItem& item : *menu.GetMenuItemList()) commands.push_back(item.GetCommandID());
    return commands;
}

// Runs one document four times into the same catalog. As an add-on, the menus keep ids 5 and 30;
// the second time, both ids are taken and both menus are refused. Installing an add-on and copy
// and paste both go round the taken ids by making new keys.
TEST_F(MenuTransferTest, IdsAreKeptOrRenewedByModeAndATakenIdIsLogged) {
    TFCustomMenuCatalog& menus = destination->GetMenuCatalog();
    const std::string document =
        CatalogDocument(MenuDocument("5", "Five", {ID_EDIT_COPY}) + MenuDocument("30", "Thirty", {ID_EDIT_PASTE}));
    auto transfer = Read(kObjectTransferType_Menus, menus, nullptr, document, ObjectTransferProcessingMode::kAddon);
    EXPECT_EQ(pasted, (std::vector<HBAbstractKey>{HBAbstractKey(5), HBAbstractKey(30)}));
    EXPECT_EQ(transfer->GetCreatedCount(), 2u);

    pasted.clear();
    transfer = Read(kObjectTransferType_Menus, menus, nullptr, document, ObjectTransferProcessingMode::kAddon);
    EXPECT_TRUE(pasted.empty());
    // Both menus are refused and each gets a log entry. The first refusal does not end the read.
    EXPECT_EQ(transfer->GetClashCount(), 2u);
    ASSERT_EQ(logger->entries.size(), 2u);
    EXPECT_EQ(logger->entries[0].message, (ResourceId{165, 15}));
    EXPECT_EQ(logger->entries[0].code, 10016);

    // Installing an add-on gives the menus new keys; the file has no standard menus that they would stand for.
    pasted.clear();
    Read(kObjectTransferType_Menus, menus, nullptr, document, ObjectTransferProcessingMode::kAddonInstall);
    // The names Five and Thirty are in use already, and the menus still come in. With menus a used
    // name is no reason for refusal, unlike with custom functions.
    ASSERT_EQ(pasted.size(), 2u);
    EXPECT_NE(pasted[0], HBAbstractKey(5));
    EXPECT_NE(pasted[1], HBAbstractKey(30));
    // The items have to follow their menu to its new key: Thirty was the second menu of the
    // document and held the paste command.
    EXPECT_EQ(Commands(destination.File(), pasted[1]), std::vector<int>{ID_EDIT_PASTE});
    // A copy and paste makes new keys too, and names that are free.
    pasted.clear();
    Read(kObjectTransferType_Menus, menus, nullptr, document, ObjectTransferProcessingMode::kCopyPaste);
    ASSERT_EQ(pasted.size(), 2u);
    EXPECT_NE(menus.GetMemberName(pasted[0]), u"Five");
    // Two menus came from the first read, none from the refused one, and two each from the install
    // and from the paste.
    EXPECT_EQ(menus.GetMemberCount(), 6u);
}

TEST_F(MenuTransferTest, DocumentsForToolsPassOverTheStandardMenusOfTheFileAndKeepOtherIds) {
    // The file keeps the standard Edit menu under id 24, as the application makes it.
    TFCustomMenuCatalog& menus = destination->GetMenuCatalog();
    {
        // The block ends the life of the open menu before the catalog is read, and frees its name
        // for the string below.
        TFCustomMenu standard(menus);
        Must(standard.Create(HBAbstractKey(24)));
        standard.SetBaseMenuID(IDM_EDIT);
        standard.SetFlag(TFCustomMenu::kStandardMenu, true);
        Must(standard.Commit());
    }
    // MenuDocument writes no Base element, so one is put in place of the closing tag, together
    // with the tag itself. rfind picks the last one, which closes the menu.
    const std::string base = "<Base value=\"" + std::to_string(IDM_EDIT) + "\"/></CustomMenu>";
    std::string standard = MenuDocument("24", "Edit", {ID_EDIT_COPY});
    standard.replace(standard.rfind("</CustomMenu>"), std::string("</CustomMenu>").size(), base);
    pasted.clear();
    Read(kObjectTransferType_Menus, menus, nullptr,
         CatalogDocument(standard + MenuDocument("30", "Thirty", {ID_EDIT_PASTE}) +
                         MenuDocument("3", "Three", {ID_EDIT_CUT})),
         ObjectTransferProcessingMode::kSaveAsXMLForTools);
    // A menu under an id of the standard menus that the file does not give one is the file's own, as in a file made
    // outside the application.
    EXPECT_EQ(pasted, (std::vector<HBAbstractKey>{HBAbstractKey(30), HBAbstractKey(3)}));
    // The three are the standard menu 24, which was there before, and the pasted 30 and 3.
    EXPECT_EQ(menus.GetMemberCount(), 3u);
    // The document's Edit menu has a copy command. The standard menu is still empty, so the
    // element was passed over and not merged into it.
    EXPECT_TRUE(Commands(destination.File(), HBAbstractKey(24)).empty());
    EXPECT_EQ(Commands(destination.File(), HBAbstractKey(3)), std::vector<int>{ID_EDIT_CUT});
}

// Main, 7, refers forward to More, 9, and Last, 11, refers back to Main. The forward case is the
// hard one: More needs a key before its own element is read, and that element must then fill the
// same menu and not make a second one.
TEST_F(MenuTransferTest, ASubmenuIsFoundWhetherItStandsBeforeOrAfterItsMenu) {
    const std::string document = CatalogDocument(
        "<CustomMenu id=\"7\" name=\"Main\"><MenuItemList><CustomMenuItem isSubMenuItem=\"True\">"
        "<CustomMenuReference id=\"9\" name=\"More\"/></CustomMenuItem></MenuItemList></CustomMenu>" +
        MenuDocument("9", "More", {ID_EDIT_COPY}) +
        "<CustomMenu id=\"11\" name=\"Last\"><MenuItemList><CustomMenuItem isSubMenuItem=\"True\">"
        "<CustomMenuReference id=\"7\" name=\"Main\"/></CustomMenuItem></MenuItemList></CustomMenu>");
    TFCustomMenuCatalog& menus = destination->GetMenuCatalog();
    // The three modes run over the same catalog. The first keeps ids 7, 9 and 11, so in the later
    // rounds those ids are taken and the menus get new keys.
    for (const uint32_t mode :
         {ObjectTransferProcessingMode::kSaveAsXMLForTools, ObjectTransferProcessingMode::kCopyPaste,
          ObjectTransferProcessingMode::kAddonInstall}) {
        pasted.clear();
        Read(kObjectTransferType_Menus, menus, nullptr, document, mode);
        // Each menu is listed once, in the document's order.
        ASSERT_EQ(pasted.size(), 3u) << mode;
        if (mode == ObjectTransferProcessingMode::kSaveAsXMLForTools) {
            EXPECT_EQ(pasted, (std::vector<HBAbstractKey>{HBAbstractKey(7), HBAbstractKey(9), HBAbstractKey(11)}));
        }
        // Gives the key that the first item of a menu opens. Main and Last have just that one
        // item.
        const auto submenu = [&](const HBAbstractKey& menu) {
            return (*TFCustomMenu(menus, menu).GetMenuItemList())[0].GetSubMenuKey();
        };
        // From the second round on there is an older More under id 9. A reference left at the
        // document's number would open that one, and the comparison with this round's key would
        // fail.
        EXPECT_EQ(submenu(pasted[0]), pasted[1]) << mode;
        EXPECT_EQ(submenu(pasted[2]), pasted[0]) << mode;
        // This shows that the menu promised to the forward reference was really filled, and is not
        // left without items.
        EXPECT_EQ(Commands(destination.File(), pasted[1]), std::vector<int>{ID_EDIT_COPY}) << mode;
    }
}

// Reading a menu without an item list ends early, as there are no items to go through. The name
// and the comment read up to then must be committed all the same, both for a new menu and for a
// replaced one.
TEST_F(MenuTransferTest, AMenuWithoutItemListIsStillCommittedWithItsProperties) {
    Read(kObjectTransferType_Menus, destination->GetMenuCatalog(), nullptr,
         CatalogDocument(MenuDocument("40", "Bare", {})), ObjectTransferProcessingMode::kAddon);
    EXPECT_EQ(pasted, std::vector<HBAbstractKey>{HBAbstractKey(40)});
    destination.Reopen();
    const TFCustomMenu bare(destination->GetMenuCatalog(), HBAbstractKey(40));
    ASSERT_TRUE(bare.Exists());
    EXPECT_EQ(bare.GetName(), u"Bare");
    EXPECT_EQ(bare.GetMemberText(KDescription), u"About Bare");

    // A replace from such an element keeps the menu's items and commits what it read.
    const HBAbstractKey tools = AddMenu(File(), u"Tools", [](TFCustomMenu&, CustomMenuItemListIter& items) {
        (*items)[items->Add()].SetCommandID(ID_EDIT_COPY);
    });
    // A replace works on the member named by SetCatalogMemberKey. The id in the element, 40 here,
    // plays no part: the menu stays under the key of Tools.
    ObjectTransferMenus transfer;
    transfer.SetCatalogs(&File().GetMenuCatalog(), nullptr);
    transfer.SetCatalogMemberKey(&tools);
    const ParsedMember member = FirstMember(CatalogDocument(MenuDocument("40", "Renamed", {})));
    EXPECT_TRUE(transfer.Replace(*member.tree, member.element).IsOK());
    Reopen();
    EXPECT_EQ(File().GetMenuCatalog().GetMemberName(tools), u"Renamed");
    // A missing list means "leave the items alone". It is not the same as a list that holds
    // nothing.
    EXPECT_EQ(Commands(File(), tools), std::vector<int>{ID_EDIT_COPY});
}

TEST_F(MenuTransferTest, ReplaceSwapsTheItemsOrFailsAndKeepsTheMenu) {
    // Two items against one in the document: the count alone tells later whether the list was
    // swapped or added to.
    const HBAbstractKey tools = AddMenu(File(), u"Tools", [](TFCustomMenu&, CustomMenuItemListIter& items) {
        (*items)[items->Add()].SetCommandID(ID_EDIT_COPY);
        (*items)[items->Add()].SetCommandID(ID_EDIT_COPY);
    });
    ObjectTransferMenus transfer;
    transfer.SetCatalogs(&File().GetMenuCatalog(), nullptr);
    transfer.SetCatalogMemberKey(&tools);
    ParsedMember member = FirstMember(CatalogDocument(MenuDocument("1", "Edited", {ID_EDIT_PASTE})));
    // No element at all gives -1, while an element of the wrong kind gives 717, so the two
    // failures can be told apart.
    EXPECT_EQ(transfer.Replace(*member.tree, nullptr).GetNumber(), -1);

    // An element that is no menu is refused, and nothing changes.
    const ParsedMember other = FirstMember("<R><CustomMenuCatalog><CustomMenuSet name=\"X\"/></CustomMenuCatalog></R>");
    EXPECT_EQ(transfer.Replace(*other.tree, other.element).GetNumber(), 717);
    Reopen();
    EXPECT_EQ(File().GetMenuCatalog().GetMemberName(tools), u"Tools");
    // The refusal comes before the old items are deleted; both must still be there after
    // reopening.
    EXPECT_EQ(Commands(File(), tools), (std::vector<int>{ID_EDIT_COPY, ID_EDIT_COPY}));

    ObjectTransferMenus again;
    again.SetCatalogs(&File().GetMenuCatalog(), nullptr);
    again.SetCatalogMemberKey(&tools);
    EXPECT_TRUE(again.Replace(*member.tree, member.element).IsOK());
    Reopen();
    EXPECT_EQ(File().GetMenuCatalog().GetMemberName(tools), u"Edited");
    // Only the document's single item is left. Had the items been added to the old ones, there
    // would be three.
    EXPECT_EQ(Commands(File(), tools), std::vector<int>{ID_EDIT_PASTE});

    // A menu that does not exist cannot be opened.
    const HBAbstractKey missing(77);
    // The key is valid as a number but names no menu. A replace reports the error and does not
    // create the menu it cannot find.
    again.SetCatalogMemberKey(&missing);
    EXPECT_FALSE(again.Replace(*member.tree, member.element).IsOK());
    EXPECT_FALSE(TFCustomMenu(File().GetMenuCatalog(), missing).Exists());
}

// An insertion index of 0 puts the pasted items in front, and -1 puts them behind those that are
// there. The positions given back are the places in the finished list: with one old item they are
// 0, 1, 2 in the first case and 1, 2, 3 in the second.
TEST_F(MenuTransferTest, ItemsArePastedAtTheInsertionIndexWhateverTheirCount) {
    const HBAbstractKey tools = AddMenu(File(), u"Tools", [](TFCustomMenu&, CustomMenuItemListIter& items) {
        (*items)[items->Add()].SetCommandID(ID_FILE_NEW);
    });
    const std::string list =
        "<MenuItemList membercount=\"2\"><CustomMenuItem><Command id=\"57634\"/></CustomMenuItem>"
        "<CustomMenuItem><Command id=\"57637\"/></CustomMenuItem><CustomMenuItem><Command id=\"57601\"/>"
        "</CustomMenuItem></MenuItemList>";
    const struct {
        int16_t insertion;
        std::vector<int> commands;
        std::vector<uint32_t> positions;
    } cases[] = {
        // The list says two, and holds three: none is lost.
        {0, {ID_EDIT_COPY, ID_EDIT_PASTE, ID_FILE_OPEN, ID_FILE_NEW}, {0, 1, 2}},
        {-1, {ID_FILE_NEW, ID_EDIT_COPY, ID_EDIT_PASTE, ID_FILE_OPEN}, {1, 2, 3}},
    };
    for (const auto& c : cases) {
        TFCustomMenu menu(File().GetMenuCatalog(), tools);
        Must(menu.Open());
        // The cases share one menu, so each begins by emptying it and adding the one old item.
        // Without this the second case would start from four items.
        CustomMenuItemListIter items = menu.GetMenuItemList();
        while (items.GetCount() > 0) items->Delete(0);
        (*items)[items->Add()].SetCommandID(ID_FILE_NEW);
        ObjectTransferMenuItems transfer(u"MenuItemList");
        transfer.SetCatalogItemList(items.GetList());
        transfer.SetInsertionIndex(c.insertion);
        std::vector<uint32_t> positions;
        RefCountedObjPtr<TF_XML_Results> tree = Parse(list);
        // Here the item list itself is the root, so the first peer is passed directly, without
        // stepping down to a child.
        EXPECT_TRUE(transfer.TransferToDestination(&positions, tree, tree->GetNextPeer(nullptr)));
        // Commands opens the menu anew from its key, so the items have to be committed before they
        // can be compared.
        Must(menu.Commit());
        EXPECT_EQ(Commands(File(), tools), c.commands) << c.insertion;
        EXPECT_EQ(positions, c.positions) << c.insertion;
    }

    // The positions are written in the order given; from last to first, the items come in the menu's order.
    TFCustomMenu menu(File().GetMenuCatalog(), tools);
    // After the last case the menu holds New, Copy, Paste and Open at 0 to 3.
    CustomMenuItemListIter items = menu.GetMenuItemList();
    ObjectTransferMenuItems transfer(u"MenuItemList");
    transfer.SetCatalogItemList(items.GetList());
    // Writing goes from the back of this list to the front: 2, 1, 0 gives New, Copy, Paste, the
    // order of the menu. Open, at 3, is not asked for, so the written count is 3 and not 4.
    std::vector<uint32_t> indexes{2, 1, 0};
    auto tree = MakeRefCounted<TF_XML_Results>();
    TF_XML_Result* root = tree->AddPeer(u"TFObjectTransfer", {});
    EXPECT_TRUE(transfer.TransferFromSource(&indexes, tree, root, false));
    const std::string document = Rendered(tree);
    const size_t first = document.find("id=\"57600\"");
    const size_t second = document.find("id=\"57634\"");
    const size_t third = document.find("id=\"57637\"");
    EXPECT_NE(document.find("<MenuItemList membercount=\"3\">"), std::string::npos) << document;
    EXPECT_TRUE(first < second && second < third) << document;
}

TEST_F(MenuTransferTest, LooseItemsArePastedOnlyFromADocumentWithoutWholeMenus) {
    ObjectTransferMenuItems transfer(u"MenuItemList");
    // With true the question is whether items can be copied, and no clipboard text has been set
    // for it. With false it is whether the clipboard holds something to paste.
    EXPECT_TRUE(transfer.CanTransfer(true));
    // A document is accepted only if its root is the transfer element and the item list stands
    // directly below it. A list inside a menu catalog belongs to whole menus and is refused, as
    // are a list outside the transfer element, an element of another name and an empty text.
    const struct {
        const char* text;
        bool accepted;
    } cases[] = {
        {"<TFObjectTransfer><MenuItemList/></TFObjectTransfer>", true},
        {"<MenuItemList/><TFObjectTransfer/>", false},
        {"<TFObjectTransfer><CustomMenuCatalog><MenuItemList/></CustomMenuCatalog></TFObjectTransfer>", false},
        {"<TFObjectTransfer><ObjectList/></TFObjectTransfer>", false},
        {"", false},
    };
    for (const auto& c : cases) {
        services.SetClipboardText(c.text);
        EXPECT_EQ(transfer.CanTransfer(false), c.accepted) << c.text;
    }
}

/// A set catalog element with the sets and, when one is given, the default set's reference.
std::string SetCatalogDocument(const std::string& sets, const std::string& defaultSet = {}) {
    std::string document = "<TFObjectTransfer version=\"2.3.0.0\"><CustomMenuSetCatalog>" + defaultSet;
    // With no sets the whole ObjectList is left out, which lets a document carry nothing but the
    // default set.
    if (!sets.empty()) document += "<ObjectList>" + sets + "</ObjectList>";
    return document + "</CustomMenuSetCatalog></TFObjectTransfer>";
}

// Runs several documents into one catalog in turn, and later steps build on earlier ones: the set
// under id 9 and the default set from the first read are what the following reads clash with or
// must leave alone.
TEST_F(MenuTransferTest, MenuSetsAreReadWithTheirMenusAndTheDefaultSet) {
    TFCustomMenuSetCatalog& sets = destination->GetMenuSetCatalog();
    // This menu has to be there before the set is read, so that two of the three references find
    // something.
    const HBAbstractKey edit = AddMenu(destination.File(), u"Edit");
    // The count says two while three references follow. The middle one has an id and a name that
    // match no menu, to show that a gap does not move the others up.
    const std::string set =
        "<CustomMenuSet id=\"9\" name=\"Main\" comment=\"Ours\"><CustomMenuList membercount=\"2\">"
        "<CustomMenuReference id=\"" +
        std::to_string(edit.GetSerialKeyValue()) +
        "\" name=\"Edit\"/>"
        "<CustomMenuReference id=\"55\" name=\"Gone\"/><CustomMenuReference id=\"1\" name=\"Edit\"/>"
        "</CustomMenuList></CustomMenuSet>";
    const std::string document = SetCatalogDocument(set, "<CustomMenuSetReference id=\"9\" name=\"Main\" UUID=\"\"/>");
    auto transfer = Read(kObjectTransferType_MenuSets, sets, &destination->GetMenuCatalog(), document,
                         ObjectTransferProcessingMode::kAddon);
    ASSERT_EQ(pasted, std::vector<HBAbstractKey>{HBAbstractKey(9)});
    destination.Reopen();
    EXPECT_EQ(destination->GetMenuSetCatalog().GetMemberName(HBAbstractKey(9)), u"Main");
    EXPECT_EQ(TFCustomMenuSet(destination->GetMenuSetCatalog(), HBAbstractKey(9)).GetMemberText(KDescription), u"Ours");
    // Every reference, whatever the count says, and one that finds no menu still takes its place.
    EXPECT_EQ(SetMenus(destination.File(), HBAbstractKey(9)), (std::vector<HBAbstractKey>{edit, KUnknown, edit}));
    // The default set is given ahead of the sets in the document, and still points to the set that
    // is read after it.
    EXPECT_EQ(destination->GetMenuSetCatalog().GetDefaultMenuSetKey(), HBAbstractKey(9));

    // A taken id is logged; a reference to no set leaves the default as it was.
    pasted.clear();
    transfer = Read(kObjectTransferType_MenuSets, destination->GetMenuSetCatalog(), &destination->GetMenuCatalog(),
                    SetCatalogDocument(set, "<CustomMenuSetReference id=\"70\" name=\"Nowhere\" UUID=\"\"/>"),
                    ObjectTransferProcessingMode::kAddon);
    EXPECT_TRUE(pasted.empty());
    EXPECT_EQ(transfer->GetClashCount(), 1u);
    ASSERT_EQ(logger->entries.size(), 1u);
    EXPECT_EQ(logger->entries[0].message, (ResourceId{165, 14}));
    // Set 70 does not exist. The old default stays, and is neither cleared nor pointed at nothing.
    EXPECT_EQ(destination->GetMenuSetCatalog().GetDefaultMenuSetKey(), HBAbstractKey(9));

    // Without sets the default is still read; an update makes new sets with names of their own.
    Read(kObjectTransferType_MenuSets, destination->GetMenuSetCatalog(), &destination->GetMenuCatalog(),
         SetCatalogDocument({}, "<CustomMenuSetReference id=\"1\" name=\"Standard\" UUID=\"\"/>"));
    // Id 1 means the standard menu set, which is accepted as the default although no set was
    // pasted here and the catalog lists none of that id.
    EXPECT_EQ(destination->GetMenuSetCatalog().GetDefaultMenuSetKey(), KStandardMenuSet);
    Read(kObjectTransferType_MenuSets, destination->GetMenuSetCatalog(), &destination->GetMenuCatalog(),
         SetCatalogDocument(set), ObjectTransferProcessingMode::kAddonUpdate);
    // The list was cleared before the refused read, and the read of the default alone added
    // nothing to it, so the one key is the new set's. Being an update, it neither keeps id 9 nor
    // overwrites the set that has it.
    ASSERT_EQ(pasted.size(), 1u);
    EXPECT_NE(pasted[0], HBAbstractKey(9));
    EXPECT_NE(destination->GetMenuSetCatalog().GetMemberName(pasted[0]), u"Main");

    // Without the catalog of menus nothing is read.
    pasted.clear();
    // In a mode that has just been shown to make a new set, the missing catalog of menus is the
    // only thing that can stop it.
    Read(kObjectTransferType_MenuSets, destination->GetMenuSetCatalog(), nullptr, SetCatalogDocument(set),
         ObjectTransferProcessingMode::kAddonUpdate);
    EXPECT_TRUE(pasted.empty());
}

TEST_F(MenuTransferTest, ATemplateGivesAnEmptyFileAnEmptySetFirst) {
    TFCustomMenuSetCatalog& sets = destination->GetMenuSetCatalog();
    // The empty set is added only for a catalog without sets, so the test stops here if the
    // fixture should ever bring one along.
    ASSERT_EQ(sets.GetMemberCount(), 0u);
    auto transfer = MakeTransfer(kObjectTransferType_MenuSets, sets, &destination->GetMenuCatalog());
    transfer->CreatingTFITemplates(true);
    transfer->SetKeys(&pasted);
    // The document's first set has the first key of the serial; the empty set has the standard menus' key.
    const auto tree = Parse(SetCatalogDocument("<CustomMenuSet id=\"2\" name=\"Main\"/>"));
    Must(sets.Open());
    EXPECT_TRUE(transfer->DeserializeFromXML(*tree, tree->GetFirstChild(tree->GetNextPeer(nullptr))));
    Must(sets.Commit());
    // Only the document's set is reported as pasted. The empty one that was added ahead of it
    // appears just in the catalog's own key list.
    EXPECT_EQ(pasted, std::vector<HBAbstractKey>{HBAbstractKey(2)});
    EXPECT_EQ(sets.GetMemberKeys(), (std::vector<HBAbstractKey>{KStandardMenuSet, HBAbstractKey(2)}));
}

TEST_F(MenuTransferTest, ReplaceRewritesASetAndRefusesAnotherElement) {
    const HBAbstractKey edit = AddMenu(File(), u"Edit");
    // The set begins without menus, so the menu found at the end can only come from the element.
    const HBAbstractKey set = AddSet(File(), u"Main", {});
    ObjectTransferMenuSets transfer;
    transfer.SetCatalogs(&File().GetMenuSetCatalog(), &File().GetMenuCatalog());
    transfer.SetCatalogMemberKey(&set);
    const ParsedMember other =
        FirstMember("<R><CustomMenuSetCatalog><CustomMenu name=\"X\"/></CustomMenuSetCatalog></R>");
    // The wrong element is a menu, which belongs to another catalog. It gives 717 and no element
    // gives -1, the same numbers as for menus, and the set keeps its name after both.
    EXPECT_EQ(transfer.Replace(*other.tree, other.element).GetNumber(), 717);
    EXPECT_EQ(transfer.Replace(*other.tree, nullptr).GetNumber(), -1);
    EXPECT_EQ(File().GetMenuSetCatalog().GetMemberName(set), u"Main");

    // The element has no id of its own; the set to rewrite is known from SetCatalogMemberKey
    // alone.
    const ParsedMember member = FirstMember(
        "<R><CustomMenuSetCatalog><CustomMenuSet name=\"Bar\"><CustomMenuList membercount=\"1\">"
        "<CustomMenuReference id=\"" +
        std::to_string(edit.GetSerialKeyValue()) +
        "\" name=\"Edit\"/></CustomMenuList></CustomMenuSet></CustomMenuSetCatalog></R>");
    EXPECT_TRUE(transfer.Replace(*member.tree, member.element).IsOK());
    Reopen();
    EXPECT_EQ(File().GetMenuSetCatalog().GetMemberName(set), u"Bar");
    EXPECT_EQ(SetMenus(File(), set), std::vector<HBAbstractKey>{edit});
}

TEST_F(MenuTransferTest, AnAddOnLeavesStandardMenusOut) {
    const HBAbstractKey edit = AddMenu(File(), u"Edit", [](TFCustomMenu& menu, CustomMenuItemListIter&) {
        menu.SetFlag(TFCustomMenu::kStandardMenu, true);
    });
    const HBAbstractKey own = AddMenu(File(), u"Own");
    ObjectTransferMenus transfer;
    transfer.SetClipboardFlag(false);
    transfer.SetCatalogs(&File().GetMenuCatalog(), nullptr);
    std::vector<HBAbstractKey> keys{edit, own};
    transfer.SetKeys(&keys);
    // The same transfer and the same two keys are used for both modes, so the mode alone makes the
    // difference.
    for (const uint32_t mode : {ObjectTransferProcessingMode::kAddon, ObjectTransferProcessingMode::kCopyPaste}) {
        SetMode(transfer, mode);
        auto tree = MakeRefCounted<TF_XML_Results>();
        TF_XML_Result* root = tree->AddPeer(u"TFObjectTransfer", {});
        EXPECT_TRUE(transfer.SerializeToXML(*tree, root));
        const std::string document = Rendered(tree);
        const bool addon = mode == ObjectTransferProcessingMode::kAddon;
        EXPECT_EQ(document.find("name=\"Edit\"") == std::string::npos, addon) << document;
        // The count follows the menus really written, 1 as an add-on and 2 otherwise, and not the
        // number of keys asked for. The menus have no items, so their item lists say 0 and cannot
        // be taken for the catalog's count.
        EXPECT_NE(document.find(addon ? "membercount=\"1\"" : "membercount=\"2\""), std::string::npos) << document;
    }
}

TEST_F(MenuTransferTest, AFormulaThatNoFileCouldKeepIsKeptAsACommentAndNamed) {
    // Nested one deeper than any formula may be, as the install condition of a menu and as the name of its item.
    const std::string deep = std::string(501, '(') + "1" + std::string(501, ')');
    const std::string calculation = "<Calculation><Text><![CDATA[" + deep + "]]></Text></Calculation>";
    const std::string item =
        "<MenuItemList membercount=\"1\"><CustomMenuItem><Command id=\"57634\"/>"
        "<Override name=\"True\"/><Name>" +
        calculation + "</Name></CustomMenuItem></MenuItemList>";
    // The first menu has the formula in its own install condition, the second in the name of an
    // item, so both places in which a formula is read are covered.
    for (const std::string& menu : {"<CustomMenu id=\"5\" name=\"Five\"><Conditions><Install>" + calculation +
                                        "</Install></Conditions></CustomMenu>",
                                    "<CustomMenu id=\"6\" name=\"Six\">" + item + "</CustomMenu>"}) {
        // Entries from the round before would be counted again, while `pasted` is left to grow and
        // is measured against its earlier size.
        logger->entries.clear();
        const size_t before = pasted.size();
        const auto transfer = Read(kObjectTransferType_Menus, destination->GetMenuCatalog(), nullptr,
                                   CatalogDocument(menu), ObjectTransferProcessingMode::kAddon);
        // The menu comes in, and the entry says where the formula stands and why.
        EXPECT_EQ(transfer->GetClashCount(), 0u) << menu;
        EXPECT_EQ(pasted.size(), before + 1) << menu;
        ASSERT_EQ(logger->entries.size(), 1u) << menu;
        EXPECT_EQ(logger->entries[0].message, (ResourceId{165, 36}));
        EXPECT_EQ(logger->entries[0].code, 1220);
    }
}

TEST_F(MenuTransferTest, AMenuReadsOnlyTheModesAndTitleThatItsElementGives) {
    // The menu starts with the title override, the modes and the platforms all switched on, so the
    // cases show what reading an element switches off.
    constexpr uint32_t kStart = TFCustomMenu::kOverrideTitle | TFCustomMenu::kAllModes | TFCustomMenu::kAllPlatforms;
    // No Options leaves modes and title as they are. With Options, a mode that is not named is
    // off, and so is the title override unless an Override element is there: browse and find alone
    // drop both preview and the override. An install condition clears the platforms and nothing
    // else.
    const struct {
        const char* children;
        uint32_t flags;
    } cases[] = {
        {"", kStart},
        {"<Options browseMode=\"True\" findMode=\"true\"/>", TFCustomMenu::kBrowseMode | TFCustomMenu::kAllPlatforms},
        {"<Options previewMode=\"True\"><Override/></Options>",
         TFCustomMenu::kPreviewMode | TFCustomMenu::kOverrideTitle | TFCustomMenu::kAllPlatforms},
        {"<Conditions><Install><Calculation>0</Calculation></Install></Conditions>",
         TFCustomMenu::kOverrideTitle | TFCustomMenu::kAllModes},
    };
    for (const auto& c : cases) {
        TFCustomMenu menu(File().GetMenuCatalog());
        Must(menu.Create());
        menu.SetFlags(kStart);
        const auto tree =
            Parse(std::string("<CustomMenu name=\"M\"><Base value=\"57634\"/>") + c.children + "</CustomMenu>");
        // The install condition is not set by this call. Its element is returned for the caller to
        // deal with, and is null when there is none.
        const TF_XML_Result* install = menu.DeserializeFromXML(*tree, tree->GetNextPeer(nullptr), nullptr);
        EXPECT_EQ(menu.GetMenuDef().flags, c.flags) << c.children;
        EXPECT_EQ(menu.GetMenuDef().baseMenuID, ID_EDIT_COPY);
        // The flags expected in the last case occur in no other, so they serve to pick out the one
        // case with an install condition.
        EXPECT_EQ(install != nullptr, c.flags == (TFCustomMenu::kOverrideTitle | TFCustomMenu::kAllModes))
            << c.children;
        // The menu was only needed in memory; dropping it keeps the cases from leaving menus in
        // the catalog.
        menu.Abort();
    }
}

// Adds nothing of its own to TaskHandler; the test cancels it through SetCancelled.
class CancellingHandler : public TaskHandler {};

TEST_F(MenuTransferTest, ACancelledTaskStopsAPasteAndAReplaceWithTheMenuInHandDropped) {
    const HBAbstractKey tools = AddMenu(File(), u"Tools", [](TFCustomMenu&, CustomMenuItemListIter& items) {
        (*items)[items->Add()].SetCommandID(ID_EDIT_COPY);
    });
    CancellingHandler handler;
    // Cancelled before the task is even made, so that the transfer finds it so at its first look
    // and the outcome does not depend on timing.
    handler.SetCancelled(true);
    // The task holds the plain address of the handler. The handler is declared first and is
    // therefore destroyed last.
    const auto task = std::make_shared<Task>(0, Task::kCancellable, 0, 10, &handler);
    const std::string document =
        CatalogDocument(MenuDocument("40", "Edited", {ID_EDIT_PASTE}) + MenuDocument("41", "Next", {ID_EDIT_PASTE}));

    ObjectTransferMenus transfer;
    transfer.SetCatalogs(&File().GetMenuCatalog(), nullptr);
    transfer.SetTask(task);
    transfer.SetCatalogMemberKey(&tools);
    const ParsedMember member = FirstMember(document);
    // Cancelling has a number of its own, 1, apart from -1 for no element and 717 for the wrong
    // one.
    EXPECT_EQ(transfer.Replace(*member.tree, member.element).GetNumber(), 1);

    transfer.SetKeys(&pasted);
    Must(File().GetMenuCatalog().Open());
    EXPECT_FALSE(
        transfer.DeserializeFromXML(*member.tree, member.tree->GetFirstChild(member.tree->GetNextPeer(nullptr))));
    // The catalog is committed even after the cancelled read. The checks below thus show that the
    // transfer itself dropped the menu, and not that an uncommitted catalog lost it.
    Must(File().GetMenuCatalog().Commit());
    EXPECT_TRUE(pasted.empty());

    Reopen();
    // Neither path leaves a trace: Tools has its old name and item after the replace, and the
    // paste made no menu 40.
    EXPECT_EQ(File().GetMenuCatalog().GetMemberName(tools), u"Tools");
    EXPECT_EQ(Commands(File(), tools), std::vector<int>{ID_EDIT_COPY});
    EXPECT_FALSE(TFCustomMenu(File().GetMenuCatalog(), HBAbstractKey(40)).Exists());
}

TEST_F(MenuTransferTest, AnItemPerformsThePastedScript) {
    const HBAbstractKey tools = AddMenu(File(), u"Tools", [&](TFCustomMenu&, CustomMenuItemListIter& items) {
        CustomMenuItem& item = (*items)[items->Add()];
        item.SetFlag(CustomMenuItem::kOverrideAction, true);
        item.GetStep().SetId(StepId::kPerformScript);
        item.GetStep().SetScriptKey(script);
    });
    // The script goes first, under a key that differs from its own.
    TFScript own(destination->GetScriptCatalog());
    Must(own.Create());
    Must(own.SetName(u"Own"));
    Must(own.Commit());
    TFScriptCatalog& scripts = destination->GetScriptCatalog();
    auto scriptTransfer = MakeTransfer(kObjectTransferType_Scripts, File().GetScriptCatalog());
    const std::string document = WriteMembers(*scriptTransfer, File().GetScriptCatalog(), {script}, u"ScriptCatalog");
    scriptTransfer = MakeTransfer(kObjectTransferType_Scripts, scripts);
    // In this mode the script gets a new key, so the item's reference cannot be right by mere
    // chance; the check that the two keys differ makes sure of it.
    SetMode(*scriptTransfer, ObjectTransferProcessingMode::kAddonUpdate);
    scriptTransfer->SetKeys(&pasted);
    Must(scripts.Open());
    ReadMembers(*scriptTransfer, scripts, document);
    Must(scripts.Commit());
    ASSERT_EQ(pasted.size(), 1u);
    ASSERT_NE(pasted[0], script);

    // The menu follows only after the script is committed, because the step's reference is matched
    // against the scripts that are there when the menu is read.
    const std::vector<HBAbstractKey> menus = CopyAndPaste(kObjectTransferType_Menus, File().GetMenuCatalog(), nullptr,
                                                          destination->GetMenuCatalog(), nullptr, {tools});
    ASSERT_EQ(menus.size(), 1u);
    destination.Reopen();
    TFCustomMenu copy(destination->GetMenuCatalog(), menus[0]);
    ASSERT_EQ(copy.GetMenuItemList().GetCount(), 1);
    const ScriptStep& step = (*copy.GetMenuItemList())[0].GetStep();
    EXPECT_EQ(step.Id(), StepId::kPerformScript);
    // The step names the pasted script and not the number it had in the source, so the item
    // performs the same script as before.
    EXPECT_EQ(step.GetReferenceKey(), pasted[0]);
}

}  // namespace
}  // namespace Zelto::Test
