/*
 * Writes custom menu items to transfer XML and reads them back into the same menu's list, then
 * compares the copy with what the source item was given. RoundTrip joins the two halves: it starts
 * a document, writes one item and hands the resulting element to the reader together with the
 * shared transfer object. Copies stay in the list beside their sources, so an index is taken from
 * Add once something has been read. The last test bypasses RoundTrip in order to pass no transfer
 * and an index past the end.
 */
#include "StepXMLFixture.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/menus/CustomMenuItemList.h"
#include "engine/script/menus/CustomMenuItemListIter.h"
#include "engine/script/menus/MenuCommandId.h"
#include "engine/script/menus/TFCustomMenu.h"
#include "engine/script/menus/TFCustomMenuCatalog.h"
#include "engine/xml/transfer/ObjectTransferBase.h"
#include "engine/xml/transfer/ObjectTransferServicesBase.h"
#include "engine/xml/transfer/ObjectTransferTypes.h"

namespace Zelto::Test {
namespace {

class MenuItemXMLTest : public StepXMLFixture {
protected:
    // mDatabase is dereferenced in the initialiser list, so the base fixture must have it ready
    // when its own constructor ends; work done in SetUp would come too late.
    MenuItemXMLTest() : mMenu(mDatabase->GetMenuCatalog()) {
        EXPECT_EQ(mMenu.Create(), Error::kNone);
        // The list is fetched after Create, and the transfer is then given this same list, so
        // written and read items belong to one menu.
        mItems = mMenu.GetMenuItemList();
        mTransfer->SetCatalogs(&mDatabase->GetMenuCatalog(), nullptr);
        mTransfer->SetCatalogItemList(mItems.GetList());
    }

    /// The item at `index` written into a new document of that version and read back as a new item of the menu.
    CustomMenuItem& RoundTrip(const char16_t* version, int index) {
        NewDocument(version);
        TF_XML_Result* element = mItems->SerializeToXML(index, mXML, mRoot);
        EXPECT_TRUE(element);
        mItems->DeserializeFromXML(0, mXML, element, mTransfer.get());
        // The copy is looked for at the end of the list: with a single source item at index 0, it
        // is the item at index 1.
        return (*mItems)[mItems->GetCount() - 1];
    }

    std::string Formula(Error (CustomMenuItem::*get)(const CustomMenuItemListIter&, Text&) const,
                        const CustomMenuItem& item) const {
        Text text;
        EXPECT_EQ((item.*get)(mItems, text), Error::kNone);
        return text.GetString().ToUTF8();
    }

    TFCustomMenu mMenu;
    CustomMenuItemListIter mItems;
    std::unique_ptr<ObjectTransferBase> mTransfer =
        ObjectTransferServicesBase::CREATE(kObjectTransferType_MenuItems, kCurrentXMLVersion, nullptr);
};

TEST_F(MenuItemXMLTest, AnItemKeepsItsCommandShortcutNameAndActionInBothForms) {
    for (const char16_t* version : {kOlderVersion, kNewerVersion}) {
        const int16_t index = mItems->Add();
        CustomMenuItem& item = (*mItems)[index];
        item.SetCommandID(ID_EDIT_COPY);
        item.SetShortcut(u'K', 3);
        // The older form writes an action with the classic step writer, which has a test of its own.
        const bool withAction = version == kNewerVersion;
        item.SetFlag(CustomMenuItem::kOverrideName | CustomMenuItem::kOverrideShortcut, true);
        item.SetFlag(CustomMenuItem::kOverrideAction, withAction);
        ASSERT_EQ(item.SetNameCalculation(mItems, Text(u"\"Take\"")), Error::kNone);
        item.GetStep().SetId(StepId::kEnterPreviewMode);
        item.GetStep().SetFlag(StepFlag::kPause, true);

        const CustomMenuItem& copy = RoundTrip(version, index);
        EXPECT_EQ(copy.GetCommandID(), ID_EDIT_COPY);
        char16_t key = 0;
        uint16_t modifiers = 0;
        copy.GetShortcut(key, modifiers);
        EXPECT_EQ(key, u'K');
        EXPECT_EQ(modifiers, 3);
        EXPECT_EQ(Formula(&CustomMenuItem::GetNameCalculation, copy), "\"Take\"");
        EXPECT_TRUE(copy.Has(CustomMenuItem::kOverrideName | CustomMenuItem::kOverrideShortcut));
        EXPECT_EQ(copy.Has(CustomMenuItem::kOverrideAction), withAction);
        if (withAction) {
            EXPECT_EQ(copy.GetStep().Id(), StepId::kEnterPreviewMode);
            EXPECT_TRUE(copy.GetStep().Has(StepFlag::kPause));
        }
    }
}

TEST_F(MenuItemXMLTest, SeparatorsAndSubmenusComeBack) {
    CustomMenuItem& separator = (*mItems)[mItems->Add()];
    separator.SetFlags(CustomMenuItem::kSeparator);
    NewDocument(kNewerVersion);
    const TF_XML_Result* element = mItems->SerializeToXML(0, mXML, mRoot);
    EXPECT_EQ(Attribute(element, u"isSeparatorItem"), "True");
    EXPECT_FALSE(Child(element, u"Command"));
    // The element is inspected before this call, because RoundTrip begins a document of its own
    // and writes the separator again.
    EXPECT_TRUE(RoundTrip(kNewerVersion, 0).IsSeparator());

    // A submenu of this catalog is found by its id when it stands for the application's own menu.
    TFCustomMenu standard(mDatabase->GetMenuCatalog());
    ASSERT_EQ(standard.Create(), Error::kNone);
    standard.SetName(u"Edit");
    standard.SetFlag(TFCustomMenu::kStandardMenu, true);
    // The menu is committed before its key goes into the item, so that the catalog holds it by the
    // time the reader looks for it.
    ASSERT_EQ(standard.Commit(), Error::kNone);
    const int16_t index = mItems->Add();
    (*mItems)[index].SetSubMenuKey(standard.GetKey());
    (*mItems)[index].SetFlag(CustomMenuItem::kSubMenu, true);
    const CustomMenuItem& copy = RoundTrip(kNewerVersion, index);
    EXPECT_TRUE(copy.IsSubMenu());
    EXPECT_EQ(copy.GetSubMenuKey(), standard.GetKey());
}

TEST_F(MenuItemXMLTest, WithoutAnItemTransferThePastedItemStaysNew) {
    CustomMenuItem& item = (*mItems)[mItems->Add()];
    item.SetCommandID(ID_EDIT_COPY);
    NewDocument(kNewerVersion);
    TF_XML_Result* element = mItems->SerializeToXML(0, mXML, mRoot);
    mItems->DeserializeFromXML(0, mXML, element, nullptr);
    // The count is asserted because the next line indexes the second item. That item exists with a
    // command ID of 0, so the reader added it without taking the command from the element.
    ASSERT_EQ(mItems->GetCount(), 2);
    EXPECT_EQ((*mItems)[1].GetCommandID(), 0);
    // The list holds indexes 0 and 1 at this point; an index outside it yields null rather than an
    // element.
    EXPECT_EQ(mItems->SerializeToXML(7, mXML, mRoot), nullptr);
}

}  // namespace
}  // namespace Zelto::Test
