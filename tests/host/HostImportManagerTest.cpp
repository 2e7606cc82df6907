#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host/HostImportManager.h"
#include "support/basekit/Growth.h"

namespace Zelto::Test {
namespace {

std::vector<std::string> Made(const std::vector<unistring>& names, size_t count) {
    std::vector<std::string> made;
    for (const unistring& name : HostImportManager::MakeColumnNames(names, count)) made.push_back(name.ToUTF8());
    return made;
}

TEST(HostImportManagerTest, ColumnNamesAreMadeUniqueBlankOnesNumberedAndLongOnesCut) {
    const unistring longName(120, u'x');
    EXPECT_THAT(Made({u"a", u"A", u" a 2 ", u"", u"b\nc", u"a", longName, longName}, 9),
                testing::ElementsAre("a", "A 2", "a 2 2", "Field 4", "b c", "a 3", std::string(100, 'x'),
                                     std::string(98, 'x') + " 2", "Field 9"));
}

TEST(HostImportManagerTest, ManyColumnsOfOneNameCostInProportion) {
    const auto names = [](int count) { return std::vector<unistring>(size_t(count), u"Amount"); };
    const std::vector<unistring> few = names(1000);
    const std::vector<unistring> many = names(8000);
    const double ratio = GrowthRatio(1000, 8000, [&](int count) {
        const std::vector<unistring> made = HostImportManager::MakeColumnNames(count == 1000 ? few : many, count);
        EXPECT_EQ(made.back(), u"Amount " + unistring::NumToString(count));
    });
    EXPECT_LT(ratio, 25);
}

}  // namespace
}  // namespace Zelto::Test
