/*
 * Checks the orders in which a layout's objects are walked and the lookups that tell which objects
 * use a field. The tests change a layout through LayoutBuilder and commit it before they ask for
 * the new result. TabOrderMgr then steps from one repetition of an object to the next, and
 * LayoutReferenceList looks objects up by the table key and field key. The fixture's helpers turn
 * a whole walk or lookup into one string or vector, so that a single comparison covers both
 * content and order.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "basekit/text/Text.h"
#include "datacore/schema/DBTableAlias.h"
#include "datacore/store/IndexList.h"
#include "engine/layout/conditions/CFCondition.h"
#include "engine/layout/index/LayoutReferenceList.h"
#include "engine/layout/index/TabOrderMgr.h"
#include "support/engine/SolutionBuilder.h"

namespace Zelto::Test {
namespace {

class LayoutIndexTest : public testing::Test, protected SmallSolution {
protected:
    // The name must exist in the layout, because the found pointer is dereferenced at once.
    static LayoutObject& Named(const TFLayout& layout, const unistring& name) {
        return *layout.GetObjectStore().FindObjectByName(name);
    }

    /// The names of the objects, each with its repetition from the second on.
    static std::string Walk(const TFLayout& layout, bool tabOrder, bool forward = true) {
        TabOrderMgr order(layout, false);
        HBAbstractKey key = LayoutObject::kNoObjectKey;
        int16_t repetition = 0;
        std::string names;
        // InitPos has to come first, with the same direction and order as the steps. GetNextPos
        // then moves the key and the repetition on in place, and its false fourth argument lets
        // the walk end after the last object instead of starting over.
        for (order.InitPos(key, repetition, forward, tabOrder);
             order.GetNextPos(key, repetition, forward, false, tabOrder);) {
            names += layout.GetObjectStore().Get(key)->GetObjectName().ToUTF8();
            names += repetition > 1 ? std::to_string(repetition) + " " : " ";
        }
        return names;
    }

    static std::vector<HBAbstractKey> ListUsers(const TFLayout& layout, const DBFieldSpec& field) {
        LayoutReferenceList index(layout);
        index.Reset(field.GetTableKey(), field.GetFieldKey());
        std::vector<HBAbstractKey> users;
        for (HBAbstractKey key; index.GetNextObject(key);) users.push_back(key);
        return users;
    }
};

TEST_F(LayoutIndexTest, TheOrdersFollowPlacesAndTheUsersNumbers) {
    LayoutBuilder builder(File(), customers.layout);
    TFLayout& layout = builder.Layout();
    EXPECT_EQ(Walk(layout, true), "id name city item amount ");

    builder.AddField(customers.name, nullptr, 2).SetObjectName(u"twice");
    builder.AddButton(u"Go", script).SetObjectName(u"button");
    // Objects with a number come first, so city with 1 precedes amount with 3, and those without
    // one follow by their place. The 0 takes name out of the tab order altogether, but not out of
    // the order by place.
    Named(layout, u"amount").SaveTabOrderList({3});
    Named(layout, u"city").SaveTabOrderList({1});
    Named(layout, u"name").SaveTabOrderList({0});
    Named(layout, u"id").SetBounds({400, 101, 50, 20});
    builder.Commit();
    EXPECT_EQ(Walk(layout, true), "city amount item id twice twice2 ");
    EXPECT_EQ(Walk(layout, false), "name city item amount id twice twice2 button ");
    EXPECT_EQ(Walk(layout, false, false), "button twice2 twice id amount item city name ");

    TabOrderMgr order(layout, false);
    HBAbstractKey key = Named(layout, u"twice").GetKey();
    int16_t repetition = 2;
    order.InitPos(key, repetition, true, true);
    // The fourth argument lets the step wrap around: the second repetition of "twice" is the last
    // stop, so the next one is city, the first.
    ASSERT_TRUE(order.GetNextPos(key, repetition, true, true, true));
    EXPECT_EQ(key, Named(layout, u"city").GetKey());

    // The table view has orders of its own.
    layout.SetLoadTableLayout(true);
    // The 12 characters hold just the two numbered objects, which leaves the rest of the table
    // view's order open.
    EXPECT_EQ(Walk(layout, true).substr(0, 12), "city amount ");
    layout.SetLoadTableLayout(false);
    EXPECT_EQ(Walk(layout, true), "city amount item id twice twice2 ");
}

TEST_F(LayoutIndexTest, ListsEveryUseOfAFieldButFindsOnlyFieldObjects) {
    LayoutBuilder builder(File(), u"Uses", invoices.occurrence);
    const TFLayout& layout = builder.Layout();
    const HBAbstractKey merged = builder.AddText(u"<<Item>>").GetKey();
    const HBAbstractKey calculated = builder.AddText(u"<<ƒ:Upper ( Invoices::Item )>>").GetKey();
    auto& hiding = builder.AddButton(u"Go", script);
    Must(hiding.SetHideConditionCalcText(Text(u"IsEmpty ( Invoices::Item )")));
    auto& coloured = builder.AddField(invoices.amount);
    // The field object shows the amount, so only the formula of its condition makes it a user of
    // the item field.
    CFCondition condition;
    condition.calculation = u"Invoices::Item = 1";
    coloured.SetCFConditions({condition});
    std::vector users{merged, calculated, hiding.GetKey(), coloured.GetKey()};
    builder.Commit();
    EXPECT_EQ(ListUsers(layout, invoices.item), users);
    // Merge fields and formulas mention the field, but no field object here shows it, so FindField
    // has nothing to return.
    EXPECT_EQ(LayoutReferenceList::FindField(layout, invoices.item), nullptr);

    // The layout must be open again for the removal, and the commit brings the index up to date:
    // the list loses its first key and keeps the order of the others.
    Must(builder->Open());
    layout.GetObjectStore().Remove(merged, true);
    builder.Commit();
    users.erase(users.begin());
    EXPECT_EQ(ListUsers(layout, invoices.item), users);
}

TEST_F(LayoutIndexTest, FindsTheObjectThatShowsAField) {
    LayoutBuilder builder(File(), customers.layout);
    const TFLayout& layout = builder.Layout();
    builder.AddField(invoices.item).SetObjectName(u"outside");
    // Three repetitions starting at the second cover 2, 3 and 4, so a search for 4 finds this
    // object and one for 5 does not.
    builder.AddField(customers.name.WithRepetition(2), nullptr, 3).SetObjectName(u"later");
    builder.Commit();

    const auto find = [&](const DBFieldSpec& field) {
        const LayoutObject* object = LayoutReferenceList::FindField(layout, field);
        return object ? object->GetObjectName() : unistring();
    };
    // The portal holds a field object for the same field, yet the one outside it is preferred. The
    // amount is shown only inside the portal and is found there.
    EXPECT_EQ(find(invoices.item), u"outside");
    EXPECT_EQ(find(invoices.amount), u"amount");
    EXPECT_EQ(find(customers.name.WithRepetition(4)), u"later");
    EXPECT_EQ(find(customers.name.WithRepetition(5)), u"");
    // A field may also be named by the key of its base table instead of that of the table
    // occurrence.
    EXPECT_EQ(find({DBTableAlias(File(), customers.occurrence).GetBaseTableKey(), customers.city.GetFieldKey()}),
              u"city");

    // With a portal given to the comparer, the search returns the portal's own field and not the
    // one named "outside".
    LayoutReferenceList::IFindFieldComparer inPortal(Named(layout, u"item").GetOwningPortal());
    EXPECT_EQ(LayoutReferenceList::FindField(layout, File(), invoices.item, inPortal), &Named(layout, u"item"));
}

}  // namespace
}  // namespace Zelto::Test
