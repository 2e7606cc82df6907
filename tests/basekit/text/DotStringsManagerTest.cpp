#include "basekit/text/DotStringsManager.h"

#include <gtest/gtest.h>

namespace Zelto {
namespace {

TEST(DotStringsManagerTest, ValuesBecomeIdsOnlyWithAManager) {
    EXPECT_EQ(DotStringsManager::SetValueToMap(kDotStringsLayout, u"Orders", true, nullptr), u"Orders");

    DotStringsManager strings;
    const unistring id = DotStringsManager::SetValueToMap(kDotStringsLayout, u"Orders", true, &strings);
    EXPECT_NE(id, u"Orders");
    EXPECT_TRUE(id.contains(kDotStringsLayout));
    EXPECT_EQ(strings.GetMapValue(id), u"Orders");
    EXPECT_EQ(DotStringsManager::SetValueToMap(kDotStringsLayout, u"Orders", true, &strings), id);
    EXPECT_EQ(strings.GetEntries().size(), 1u);

    // Without adding, only what is held becomes an id; blank texts are never localised.
    EXPECT_EQ(DotStringsManager::SetValueToMap(kDotStringsScript, u"Orders", false, &strings), u"Orders");
    EXPECT_EQ(DotStringsManager::SetValueToMap(kDotStringsLayout, u"Orders", false, &strings), id);
    EXPECT_EQ(DotStringsManager::SetValueToMap(kDotStringsText, u"  ", true, &strings), u"  ");
    EXPECT_EQ(DotStringsManager::SetValueToMap(kDotStringsText, u"", true, &strings), u"");
    EXPECT_EQ(strings.GetEntries().size(), 1u);
}

TEST(DotStringsManagerTest, IdsAndTextsAreLookedUpBothWays) {
    DotStringsManager strings;
    const unistring table = DotStringsManager::DeriveStringID(kDotStringsBaseTable, u"Orders");
    const unistring occurrence = DotStringsManager::DeriveStringID(kDotStringsTableOccurrence, u"Orders");
    EXPECT_NE(table, occurrence);
    EXPECT_TRUE(strings.UpdateMapValue(occurrence, u"Orders"));
    EXPECT_TRUE(strings.UpdateMapValue(table, u"Orders"));
    EXPECT_FALSE(strings.UpdateMapValue(u"", u"Nothing"));

    EXPECT_TRUE(strings.HasMapKey(table));
    EXPECT_TRUE(strings.HasMapValue(u"Orders"));
    EXPECT_FALSE(strings.HasMapValue(u"orders"));
    EXPECT_EQ(strings.GetMapKeys(u"Orders"), (std::vector<unistring>{table, occurrence}));
    EXPECT_EQ(strings.GetMapKey(u"Orders"), table);
    EXPECT_EQ(strings.GetMapValue(u"Layout.Orders"), u"");

    EXPECT_TRUE(strings.UpdateMapValue(table, u"Bestellungen"));
    EXPECT_EQ(strings.GetMapValue(table), u"Bestellungen");
    EXPECT_EQ(strings.GetMapKeys(u"Orders"), std::vector<unistring>{occurrence});
    EXPECT_TRUE(strings.RemoveMapKey(occurrence));
    EXPECT_FALSE(strings.HasMapValue(u"Orders"));
}

TEST(DotStringsManagerTest, FindsAnIdInsideALongerText) {
    DotStringsManager strings;
    const unistring table = DotStringsManager::DeriveStringID(kDotStringsBaseTable, u"Orders");
    EXPECT_EQ(strings.ContainsMapKeyInString(u"Orders::" + table), u"");
    ASSERT_TRUE(strings.UpdateMapValue(table, u"Orders"));
    EXPECT_EQ(strings.ContainsMapKeyInString(u"Sum ( " + table + u"::Amount )"), table);
    EXPECT_EQ(strings.ContainsMapKeyInString(table), table);
    EXPECT_EQ(strings.ContainsMapKeyInString(u"Orders"), u"");
    EXPECT_EQ(strings.ContainsMapKeyInString(u""), u"");
}

TEST(DotStringsManagerTest, NoPrefixLiesInsideAnother) {
    const std::u16string_view prefixes[] = {kDotStringsBaseTable,
                                            kDotStringsBaseTableField,
                                            kDotStringsTableOccurrence,
                                            kDotStringsTableOccurrenceField,
                                            kDotStringsValueList,
                                            kDotStringsLayout,
                                            kDotStringsLayoutFolder,
                                            kDotStringsLayoutObject,
                                            kDotStringsScript,
                                            kDotStringsScriptFolder,
                                            kDotStringsScriptStep,
                                            kDotStringsCalculation,
                                            kDotStringsDataSource,
                                            kDotStringsExternalDataSource,
                                            kDotStringsFile,
                                            kDotStringsBaseDirectory,
                                            kDotStringsCustomMenuSet,
                                            kDotStringsPrivilegeSet,
                                            kDotStringsAccount,
                                            kDotStringsExtPriv,
                                            kDotStringsText};
    for (std::u16string_view a : prefixes) {
        for (std::u16string_view b : prefixes) {
            if (a == b) continue;
            EXPECT_EQ(b.find(a), std::u16string_view::npos) << unistring(a) << " in " << unistring(b);
        }
    }
}

}  // namespace
}  // namespace Zelto
