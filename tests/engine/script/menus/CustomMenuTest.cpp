#include "basekit/text/Text.h"
#include "basekit/thread/Task.h"
#include "datacore/calc/DBData.h"
#include "datacore/file/RecoverInfo.h"
#include "datacore/records/cursor/DBRecordCursor.h"
#include "datacore/resource/DBLogger.h"
#include "datacore/security/DBPrivileges.h"
#include "engine/script/menus/CustomMenusDirector.h"
#include "engine/script/menus/MenuCommands.h"
#include "engine/script/menus/TFCustomMenu.h"
#include "engine/script/menus/TFCustomMenuCatalog.h"
#include "engine/script/menus/TFCustomMenuSet.h"
#include "engine/script/menus/TFCustomMenuSetCatalog.h"
#include "support/engine/ScriptFixture.h"

namespace Zelto {
namespace {

constexpr uint32_t kBrowse = TFCustomMenu::kBrowseMode;

class CustomMenuTest : public Test::ScriptFixture {
protected:
    using Fill = std::function<void(TFCustomMenu&, const CustomMenuItemListIter&)>;

    ~CustomMenuTest() override { TFCustomMenu::ClearAllCommandDefaults(); }

    TFCustomMenuCatalog& Menus() const { return mDatabase->GetMenuCatalog(); }
    TFCustomMenuSetCatalog& Sets() const { return mDatabase->GetMenuSetCatalog(); }

    static CustomMenuItem& AddItem(const CustomMenuItemListIter& items, int32_t command = ID_NONE) {
        CustomMenuItem& item = (*items)[items->Add()];
        item.SetCommandID(command);
        return item;
    }

    HBAbstractKey AddMenu(const Fill& fill) {
        TFCustomMenu menu(Menus());
        EXPECT_EQ(menu.Create(), Error::kNone);
        menu.SetName(u"Menu " + unistring::NumToString(menu.GetKey().GetSerialKeyValue()));
        fill(menu, menu.GetMenuItemList());
        EXPECT_EQ(menu.Commit(), Error::kNone);
        return menu.GetKey();
    }

    HBAbstractKey AddMenuOf(int32_t command) {
        return AddMenu([&](auto&, auto& items) { AddItem(items, command); });
    }

    std::unique_ptr<TFCustomMenuSet> AddSet(std::initializer_list<HBAbstractKey> menus) {
        auto set = std::make_unique<TFCustomMenuSet>(Sets());
        EXPECT_EQ(set->Create(), Error::kNone);
        set->SetName(u"Set " + unistring::NumToString(set->GetKey().GetSerialKeyValue()));
        for (const HBAbstractKey& key : menus)
            set->GetMenuList(Menus()).push_back(std::make_shared<TFCustomMenu>(Menus(), key));
        set->ClearCachedData();
        EXPECT_EQ(set->Commit(), Error::kNone);
        return set;
    }
};

TEST(MenuCommandsTest, NamesLabelsAndSteps) {
    EXPECT_STREQ(MenuCmdIDtoName(0), "ID_NONE");
    EXPECT_STREQ(MenuCmdIDtoString(57670), "Tessaform Plenum Help");
    EXPECT_STREQ(MenuCmdIDtoName(49225), "<<Unknown>>");
    EXPECT_EQ(CreateScriptStepForCommandID(ID_TF_PLAY_SOUND, nullptr), nullptr);

    const HBAbstractKey layout(8);
    const auto step = CreateScriptStepForCommandID(ID_GOTO_LAYOUT, &layout);
    EXPECT_EQ(step->GetSignedID(), 6);
    EXPECT_EQ(step->GetExternalID(), 5);
    EXPECT_EQ(step->GetReferenceKey(), layout);
    EXPECT_TRUE(step->HasState(ScriptStep::kMadeForMenuCommand));
    EXPECT_EQ(CreateScriptStepForCommandID(ID_BROWSE_REFRESH, nullptr)->GetFlags(), 0x300u);
}

TEST_F(CustomMenuTest, ItemsAndTheirOverridesSurviveReopening) {
    TFCustomMenu::AddCommandDefaults(ID_EDIT_COPY, u"&Copy", u'c', 1);
    const HBAbstractKey sub =
        AddMenu([](TFCustomMenu& menu, auto&) { menu.SetTitleCalculation(Text(u"\"More\""), Locale()); });
    const HBAbstractKey key = AddMenu([&](auto&, const CustomMenuItemListIter& items) {
        AddItem(items, ID_EDIT_COPY);
        AddItem(items).SetSubMenuKey(sub);
        CustomMenuItem& own = (*items)[items->Duplicate(0)];
        own.SetShortcut(u'k', 3);
        own.SetNameCalculation(items, Text(u"\"Keep \" & 2"));
        own.GetStep().SetTextData(*items, u"data", 0);
        items->Duplicate(2);
        items->Delete(2);
        items->Reorder(2, 1, 0);
    });

    TFCustomMenu menu(mDatabase.Reopen().GetMenuCatalog(), key);
    const CustomMenuItemListIter items = menu.GetMenuItemList();
    ASSERT_EQ(items.GetCount(), 3);
    const struct {
        const char16_t* name;
        char16_t key;
        uint16_t modifiers;
    } expected[] = {{u"Keep 2", u'k', 3}, {u"&Copy", u'c', 1}, {u"More", 0, 0}};
    for (int index = 0; index < 3; ++index) {
        DBData name;
        char16_t shortcut;
        uint16_t modifiers;
        EXPECT_EQ((*items)[index].GetName(items, nullptr, name), Error::kNone);
        (*items)[index].GetShortcut(shortcut, modifiers);
        EXPECT_EQ(name.GetAsUnistring(), expected[index].name);
        EXPECT_TRUE(shortcut == expected[index].key && modifiers == expected[index].modifiers) << index;
    }
    EXPECT_EQ((*items)[0].GetStep().GetTextData(*items, 0), u"data");

    ASSERT_EQ(menu.Open(), Error::kNone);
    menu.DeleteMenuItems();
    ASSERT_EQ(menu.Commit(), Error::kNone);
    EXPECT_EQ(menu.GetMenuItemList().GetCount(), 0);
}

TEST_F(CustomMenuTest, AnItemIsStoredAsTheseBytes) {
    const HBAbstractKey key = AddMenuOf(ID_EDIT_COPY);
    ByteBuffer stored;
    mDatabase.Reopen().GetMenuCatalog().GetMemberPos(key).Get(KList, stored);
    // clang-format off
    // The count of items; flags, command, shortcut key and modifiers; the step's id, external id and flags.
    const ByteBuffer head{
        0, 1,
        0, 0, 0, 0x70,  0, 0, 0xE1, 0x22,  0, 0,  0, 0,
        0, 1,  0, 0,  0, 0, 0, 0x40};
    // clang-format on
    ASSERT_GT(stored.size(), head.size());
    EXPECT_EQ(ByteBuffer(stored.data(), head.size()), head);
    const size_t keyLength = stored[head.size()];
    EXPECT_TRUE(keyLength > 0 && keyLength <= 6);
    EXPECT_EQ(stored.size(), head.size() + 1 + keyLength + 14);
}

TEST_F(CustomMenuTest, InstallCalculationsNeedACursorOfTheFile) {
    const DBRecordCursor cursor(mDatabase.File(), AddField(u"Any").GetTableKey());
    AddMenu([&](TFCustomMenu& menu, const CustomMenuItemListIter& items) {
        CustomMenuItem& item = AddItem(items);
        const auto installed = [&](const DBCursor* record) {
            DBData ofMenu;
            DBData ofItem;
            EXPECT_EQ(menu.GetInstallResult(record, ofMenu), Error::kNone);
            EXPECT_EQ(item.GetInstallResult(items, record, ofItem), Error::kNone);
            EXPECT_EQ(ofMenu.GetAsBoolean(), ofItem.GetAsBoolean());
            return ofMenu.GetAsBoolean();
        };
        Text formula;
        item.GetInstallCalculation(items, formula, false);
        EXPECT_EQ(formula.GetString(), u"1");
        EXPECT_TRUE(installed(nullptr));

        EXPECT_EQ(menu.SetInstallCalculation_Platforms(Locale(), TFCustomMenu::kMacPlatform), Error::kNone);
        EXPECT_EQ(item.SetInstallCalculation_Platforms(items, CustomMenuItem::kMacPlatform), Error::kNone);
        EXPECT_TRUE(installed(&cursor));
        EXPECT_FALSE(installed(nullptr));

        menu.SetInstallCalculation_Platforms(Locale(), TFCustomMenu::kWinPlatform);
        item.SetInstallCalculation_Platforms(items, CustomMenuItem::kWinPlatform);
        EXPECT_FALSE(installed(&cursor));
    });
}

TEST_F(CustomMenuTest, MenusAreOrderedByTheirCleanedTitles) {
    std::vector<HBAbstractKey> keys;
    for (const char16_t* title : {u"\"&Zoom\"", u"\"edit\"", u"\"Edit\" & \"or\"", u"\"edit\""}) {
        keys.push_back(AddMenu([&](TFCustomMenu& menu, auto&) { menu.SetTitleCalculation(Text(title), Locale()); }));
    }
    const auto menus = Menus().MakeIterator(DBCatalog::OrderingID::kTitle);
    for (int index : {1, 3, 2, 0}) {
        ASSERT_TRUE(menus->Next());
        EXPECT_EQ(menus->GetCurrentKey(), keys[index]);
    }
    EXPECT_EQ(Menus().MakeIterator(DBCatalog::OrderingID::kType), nullptr);
}

TEST_F(CustomMenuTest, ASetTellsWhatBecomesOfEachCommand) {
    const HBAbstractKey sub = AddMenu([&](TFCustomMenu& menu, const CustomMenuItemListIter& items) {
        AddItem(items).SetSubMenuKey(menu.GetKey());
        CustomMenuItem& print = AddItem(items, ID_FILE_PRINT);
        print.SetFlag(CustomMenuItem::kOverrideAction, true);
        print.GetStep().SetTextData(*items, u"mine", 0);
        print.SetNameCalculation(items, Text(u"\"Invoice\""));
    });
    const HBAbstractKey top = AddMenu([&](auto&, const CustomMenuItemListIter& items) {
        AddItem(items).SetSubMenuKey(sub);
        AddItem(items, ID_FILE_PRINT);
        AddItem(items, ID_EDIT_CUT).SetFlag(CustomMenuItem::kMacPlatform, false);
    });
    const HBAbstractKey findOnly = AddMenu([&](TFCustomMenu& menu, const CustomMenuItemListIter& items) {
        menu.SetFlag(kBrowse, false);
        AddItem(items, ID_EDIT_PASTE);
    });
    CustomMenusDirector::InitializeCommandMap();
    const HBAbstractKey window =
        AddMenu([](auto& menu, auto&) { CustomMenusDirector::InitializeStandardMenu(menu, IDM_WINDOW); });

    const auto set = AddSet({top, KUnknown, findOnly, window, AddMenuOf(ID_EDIT_COPY)});
    for (const auto& [command, installed] : {std::pair(ID_EDIT_COPY, true),
                                             {ID_EDIT_CUT, false},
                                             {ID_EDIT_PASTE, false},
                                             {ID_FILE_CLOSE, true},
                                             {ID_WINDOW_NEW, true},
                                             {ID_TF_SPELL_WORD, false},
                                             {ID_TF_QUICK_PRINT, true},
                                             {ID_BROWSE_DELETE_PORTAL_ROW, false},
                                             {ID_APP_EXIT, true}}) {
        EXPECT_EQ(set->ScriptStepForCommand(command, kBrowse, nullptr).installed, installed)
            << MenuCmdIDtoName(command);
    }
    EXPECT_FALSE(set->ScriptStepForCommand(ID_EDIT_PASTE, TFCustomMenu::kFindMode, nullptr).installed);
    EXPECT_FALSE(set->ScriptStepForCommand(ID_TF_QUICK_PRINT, kBrowse, nullptr).hasScriptStep);

    const TFCustomMenuSet::CommandMenuInfo& print = set->ScriptStepForCommand(ID_FILE_PRINT, kBrowse, nullptr);
    set->UnloadMenuList();
    ASSERT_TRUE(print.hasScriptStep);
    EXPECT_EQ(print.name, u"Invoice");
    EXPECT_EQ(print.scriptStep.GetTextData(*print.item, 0), u"mine");

    set->ClearCommandCache();
    EXPECT_TRUE(set->ScriptStepForCommand(ID_EDIT_PASTE, TFCustomMenu::kFindMode, nullptr).installed);
}

TEST_F(CustomMenuTest, SubmenusAreFollowedNineLevelsDown) {
    HBAbstractKey menu = AddMenuOf(ID_EDIT_COPY);
    for (int depth = 1; depth <= 10; ++depth) {
        menu = AddMenu([&](auto&, auto& items) { AddItem(items).SetSubMenuKey(menu); });
        EXPECT_EQ(AddSet({menu})->ScriptStepForCommand(ID_EDIT_COPY, kBrowse, nullptr).installed, depth <= 9) << depth;
    }
}

TEST_F(CustomMenuTest, ADamagedMenuListKeepsTheMenusBeforeTheDamage) {
    const auto set = AddSet({AddMenuOf(ID_EDIT_COPY), AddMenuOf(ID_EDIT_CUT), AddMenuOf(ID_EDIT_PASTE)});
    HBPosition node = Sets().GetMemberPos(set->GetKey());
    ByteBuffer list;
    node.Get(KList, list);
    ASSERT_EQ(list.size(), 2u + 3 * 6);
    list[2 + 2 * 6] = 9;
    node.Put(KList, list);
    EXPECT_EQ(set->LoadMenuList(Menus()), Error::kDataMissing);

    Task task;
    DBLogger log;
    RecoverInfo info(log);
    ASSERT_EQ(Sets().Recover(task, info), Error::kNone);
    ASSERT_EQ(Menus().Recover(task, info), Error::kNone);
    EXPECT_EQ(info.repairedCount, 1u);
    set->UnloadMenuList();
    EXPECT_EQ(set->LoadMenuList(Menus()), Error::kNone);
    EXPECT_EQ(set->GetMenuList(Menus()).size(), 2u);
}

TEST_F(CustomMenuTest, TheStandardSetIsTheDefaultAndCannotBeDuplicated) {
    EXPECT_EQ(mDatabase->GetDefaultMenuSetKey(), KStandardMenuSet);
    EXPECT_EQ(TFCustomMenuSet(Sets()).Duplicate(TFCustomMenuSet(Sets(), KStandardMenuSet)), Error::kCommandInvalid);
    const HBAbstractKey own = AddSet({})->GetKey();
    ASSERT_NE(own, KStandardMenuSet);
    ASSERT_EQ(Sets().SetDefaultMenuSetKey(own), Error::kNone);
    EXPECT_EQ(mDatabase.Reopen().GetDefaultMenuSetKey(), own);
}

TEST_F(CustomMenuTest, ANewFileGetsTheLockedStandardMenusOnce) {
    for (int run = 0; run < 2; ++run) {
        ASSERT_EQ(CustomMenusDirector::InitializeCustomMenuCatalog(Menus(), false), Error::kNone);
    }
    const std::vector<HBAbstractKey> keys = mDatabase.Reopen().GetMenuCatalog().GetCustomList();
    ASSERT_EQ(keys.size(), 24u);
    EXPECT_EQ(Menus().GetMemberName(keys.front()), u"[Format]");
    EXPECT_EQ(Menus().GetMemberName(keys.back()), u"[Hosts]");
    EXPECT_EQ(TFCustomMenu(Menus(), Menus().GetKeyByBaseMenuID(IDM_GOTO_REQUEST)).GetMenuDef().flags, 0x56u);

    const TFCustomMenu copy(
        Menus(), AddMenu([](auto& menu, auto&) { CustomMenusDirector::InitializeStandardMenu(menu, IDM_APPLE); }));
    EXPECT_EQ(copy.GetName(), u"Tessaform Plenum Copy");
    EXPECT_EQ(copy.GetMenuDef().flags, 0x3Au);
}

TEST_F(CustomMenuTest, AStandardMenuThatCannotBeCreatedIsReportedAfterTheRest) {
    struct RefusingOnce : TFCustomMenuCatalog {
        using TFCustomMenuCatalog::TFCustomMenuCatalog;
        Error CheckChangeAccess(const HBAbstractKey& key) const override {
            return key == KUnknown && ++creations == 2 ? Error::kNoPrivilege : Error::kNone;
        }
        mutable int creations = 0;
    } catalog(mDatabase.File());
    EXPECT_EQ(CustomMenusDirector::InitializeCustomMenuCatalog(catalog, false), Error::kNoPrivilege);
    EXPECT_EQ(Menus().GetMemberCount(), 23u);
    EXPECT_FALSE(catalog.IsOpen());
}

TEST_F(CustomMenuTest, EditingNeedsTheRightToManageMenus) {
    const HBAbstractKey menu = AddMenuOf(ID_EDIT_COPY);
    const HBAbstractKey set = AddSet({menu})->GetKey();
    for (const auto& [options, verdict] :
         {std::pair(Privilege::kCreateScripts, Error::kNoPrivilege), {Privilege::kManageCustomMenus, Error::kNone}}) {
        TFFileUser& file = OpenRestricted([&](DBPrivileges& privileges) { privileges.SetFileOptions(options); });
        EXPECT_EQ(TFCustomMenu(file.GetMenuCatalog(), menu).Open(), verdict);
        EXPECT_EQ(TFCustomMenuSet(file.GetMenuSetCatalog(), set).Open(), verdict);
    }
}

}  // namespace
}  // namespace Zelto
