/*
 * MakeColumnNames turns the headers of an import into field names, one for each requested column;
 * the tests here fix its replacements, its numbering and its cost.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host/HostImportManager.h"

namespace Zelto::Test {
namespace {

std::vector<std::string> Made(const std::vector<unistring>& names, size_t count) {
    std::vector<std::string> made;
    for (const unistring& name : HostImportManager::MakeColumnNames(names, count)) made.push_back(name.ToUTF8());
    return made;
}

TEST(HostImportManagerTest, ColumnNamesAreMadeUniqueBlankOnesNumberedAndLongOnesCut) {
    // The cut leaves room for the number: 120 letters become 100, and the second such name 98 and
    // " 2", again 100. Case does not tell names apart, so "A" after "a" becomes "A 2".
    const unistring longName(120, u'x');
    EXPECT_THAT(Made({u"a", u"A", u" a 2 ", u"", u"b\nc", u"a", longName, longName}, 9),
                testing::ElementsAre("a", "A 2", "a 2 2", "Field 4", "b c", "a 3", std::string(100, 'x'),
                                     std::string(98, 'x') + " 2", "Field 9"));
}

TEST(HostImportManagerTest, ColumnNamesFollowTheRuleThatAFileMadeFromADocumentNamesItsFieldsBy) {
    // Characters are replaced before duplicates are sought: a<b and a>b both become a_b, so the
    // second is numbered.
    EXPECT_THAT(Made({u"N]]>x", u"N<&x", u"N\"q", u"a<b", u"a>b", u"2024", u".5", u"tab\there", u"\x01"}, 9),
                testing::ElementsAre("N___x", "N__x", "N_q", "a_b", "a_b 2", "_2024", "_.5", "tab here", "Field 9"));
}

TEST(HostImportManagerTest, ManyColumnsOfOneNameCostInProportion) {
    // Each name is tried once or twice: a search from 2 up for each column would try as many as came before it.
    for (const size_t count : {size_t{10}, size_t{4000}}) {
        size_t tried = 0;
        const std::vector<unistring> made =
            HostImportManager::MakeColumnNames(std::vector<unistring>(count, u"Amount"), count, &tried);
        EXPECT_EQ(made.back(), u"Amount " + unistring::NumToString(count));
        // For 4000 columns the limit is 8000 tries, where a search from 2 up would take about
        // eight million.
        EXPECT_LE(tried, 2 * count) << count;
    }
}

}  // namespace
}  // namespace Zelto::Test
