/*
 * Stores custom, external, calculated and field-based value lists in a temporary database and
 * compares the items an iterator gives with strings written out by hand. A list is edited and
 * committed through one object and read through another, so the checks see what was stored. The
 * fixture's iterator keeps the items of the last Show(), so direct lookups on it must follow the
 * Show() they belong to.
 */
#include <gtest/gtest.h>
#include <malloc.h>

#include "basekit/text/Text.h"
#include "datacore/records/cursor/DBRecordCursor.h"
#include "datacore/schema/valuelists/DBValueList.h"
#include "datacore/schema/valuelists/DBValueListIterPtr.h"
#include "support/datacore/RecordBuilder.h"
#include "support/datacore/SchemaBuilder.h"
#include "support/datacore/TempDatabase.h"

namespace Zelto {
namespace {

using namespace Zelto::Test;
using ListType = DBValueList::ValueListType;

class ValueListTest : public testing::Test {
protected:
    void Edit(const HBAbstractKey& key, const std::function<void(DBValueList&)>& edit) {
        DBValueList list(mDb.File(), key);
        Must(list.Open());
        edit(list);
        Must(list.Commit());
    }

    /// What the items show, with "|" after each; or the error.
    unistring Show(const HBAbstractKey& key, const DBCursor* cursor = nullptr, DBDataType type = DBDataType::kText,
                   const Locale& locale = Locale()) {
        if (Error error = mItems.Setup(DBValueList(mDb.File(), key), cursor, kFirstOccurrence, type, locale)) {
            return u"error " + unistring::NumToString(error.GetNumber());
        }
        unistring shown;
        // GetItem() gives null past the last item, which ends the loop. An empty list thus shows
        // as "", distinct from "error N".
        for (int64_t i = 0; const auto* item = mItems.GetItem(i); ++i) shown += item->display + u'|';
        return shown;
    }

    TempDatabase mDb;
    DBValueListIterPtr mItems;
};

TEST_F(ValueListTest, CustomCalculatedAndExternalListsGiveTheirItems) {
    // Empty lines and the final return give no item, so there are four, at 0 to 3. The lone "-" is
    // a separator and still takes index 2.
    const HBAbstractKey prices = AddValueList(mDb.File(), u"Prices", u"10\r\r2.5\r-\rfree\r");
    const HBAbstractKey link = AddValueList(mDb.File(), u"Link", u"kept");
    // "kept" stays stored while the list points elsewhere, and is used again once the type goes
    // back to kCustom.
    Edit(link, [&](DBValueList& list) { list.SetExternal(KLocalToFile, prices); });
    mDb.Reopen();
    EXPECT_EQ(Show(link), u"10|2.5|-|free|");
    EXPECT_TRUE(mItems.GetItem(2)->IsSeparator());
    EXPECT_EQ(mItems.GetIndexOfValue(DBData::FromText(u"FREE")), 3);
    // As numbers, 2.5 is shown with the German comma, and "2.50" finds it because values and not
    // spellings are compared. "-" and "free" pass unchanged.
    EXPECT_EQ(Show(link, nullptr, DBDataType::kNumber, Locale(LocaleType::kGerman)), u"10|2,5|-|free|");
    EXPECT_EQ(mItems.GetIndexOfValue(DBData::FromText(u"2.50")), 1);
    EXPECT_EQ(mItems.GetIndexOfValue(DBData::FromText(u"3")), DBValueListIterPtr::kNotFound);

    Edit(prices, [](DBValueList& list) {
        list.SetType(ListType::kCalculation);
        // + binds more tightly than &, so this is "a¶" & 2: two lines, hence two items.
        Must(list.SetValuesCalculation(Text(u"\"a¶\" & 1 + 1")));
    });
    EXPECT_EQ(Show(link), u"a|2|");
    // Each list now refers to the other, and Setup() must report that instead of following the
    // circle.
    Edit(prices, [&](DBValueList& list) { list.SetExternal(KLocalToFile, link); });
    EXPECT_EQ(Show(link), u"error 108");
    Edit(link, [](DBValueList& list) { list.SetType(ListType::kCustom); });
    EXPECT_EQ(Show(prices), u"kept|");
}

TEST_F(ValueListTest, FieldValuesAreDistinctSortedAndRelated) {
    const HBAbstractKey cities = AddTable(mDb.File(), u"Cities");
    const DBFieldSpec code = AddField(mDb.File(), cities, u"Code", DBDataType::kNumber);
    const DBFieldSpec name = AddField(mDb.File(), cities, u"Name");
    const DBFieldSpec country = AddField(mDb.File(), cities, u"Country");
    const DBFieldSpec chosen = AddField(mDb.File(), kFirstOccurrence, u"Country");
    Relate(mDb.File(), chosen, country);
    AddRecord(mDb.File(), {{code, "10"}, {name, "Örebro"}, {country, "SE"}});
    AddRecord(mDb.File(), {{code, "9"}, {name, "Ystad"}, {country, "se"}});
    AddRecord(mDb.File(), {{code, "100"}, {name, "Basel"}, {country, "DE\rCH"}});
    const DBRecordCursor current(mDb.File(), kFirstOccurrence, AddRecord(mDb.File(), {{chosen, "SE"}}));

    const HBAbstractKey key = AddValueList(mDb.File(), u"List", {});
    Edit(key, [&](DBValueList& list) {
        list.SetType(ListType::kField);
        list.SetPrimaryFieldSpec(country);
    });
    // "se" counts as a repeat of "SE", and each line of "DE\rCH" is a value of its own.
    EXPECT_EQ(Show(key), u"CH|DE|SE|");
    Edit(key, [&](DBValueList& list) {
        list.SetPrimaryFieldSpec(code);
        list.SetSecondaryFieldSpec(name);
    });
    // The code is a number field, so the order is 9, 10, 100; as text it would be 10, 100, 9.
    EXPECT_EQ(Show(key), u"9 Ystad|10 Örebro|100 Basel|");
    // The second field now replaces the code in the display and decides the order. The code
    // remains the item's value, so finding "ystad" still leads to 9.
    Edit(key,
         [](DBValueList& list) { list.SetOptions(DBValueList::kSortBySecondField | DBValueList::kShowSecondField); });
    EXPECT_EQ(Show(key), u"Basel|Örebro|Ystad|");
    EXPECT_EQ(mItems.GetItem(mItems.GetIndexOfDisplayValue(u"ystad"))->value.GetAsUnistring(), u"9");
    Edit(key, [](DBValueList& list) {
        DBSortSpec sort{DBSortSpec::Entry()};
        // Swedish sorts Ö after Y, so the two related names change places compared with the order
        // above.
        sort[0].language = LocaleType::kSwedish;
        list.SetSortSpec(sort);
        list.SetOptions(list.GetOptions() | DBValueList::kRelatedOnly);
        list.SetStartTable(kFirstOccurrence);
    });
    EXPECT_EQ(Show(key, &current), u"Ystad|Örebro|");
    // Without a current record there is nothing to relate from, which gives an empty list and no
    // error.
    EXPECT_EQ(Show(key), u"");
}

TEST_F(ValueListTest, AFieldsValuesAreHeldPackedUntilTheyAreHandedOn) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's allocator is not the one whose use is counted";
#endif
    // One record's text of many lines gives as many values.
    constexpr int kValues = 200'000;
    const HBAbstractKey codes = AddTable(mDb.File(), u"Codes");
    const DBFieldSpec code = AddField(mDb.File(), codes, u"Code");
    std::string lines;
    // Counting from 1,000,000 gives every number seven digits, so text order equals numeric order
    // and the last value is v1199999.
    for (int i = 0; i < kValues; ++i) lines += "v" + std::to_string(1'000'000 + i) + "\r";
    AddRecord(mDb.File(), {{code, lines}});
    const HBAbstractKey key = AddValueList(mDb.File(), u"Codes", {});
    Edit(key, [&](DBValueList& list) {
        list.SetType(ListType::kField);
        list.SetPrimaryFieldSpec(code);
    });

    const auto inUse = [] {
        const struct mallinfo2 heap = mallinfo2();
        // Large blocks are mapped outside the arena and counted in hblkhd, so both figures are
        // needed.
        return heap.uordblks + heap.hblkhd;
    };
    const size_t before = inUse();
    size_t atFirst = 0;
    int count = 0;
    unistring last;
    ASSERT_FALSE(DBValueListIterPtr::ForEachItem(DBValueList(mDb.File(), key), nullptr, kFirstOccurrence,
                                                 DBDataType::kText, Locale(),
                                                 [&](const DBValueListIterPtr::Item& item) {
                                                     if (count++ == 0) atFirst = inUse();
                                                     last = item.display;
                                                     return Error();
                                                 }));
    EXPECT_EQ(count, kValues);
    EXPECT_EQ(last, u"v1199999");
    // While the first is handed on, all are held: a value, its keys and its place in the order, not an item of
    // 600 bytes and more.
    EXPECT_LT((atFirst - before) / kValues, 250u) << atFirst - before;
}

}  // namespace
}  // namespace Zelto
