/*
 * Checks how symbols in layout text are found, replaced and, when a field is renamed, kept up to
 * date. A scanner runs over a Text one symbol at a time and edits that same Text; the last test
 * goes through a layout object instead.
 */
#include <gtest/gtest.h>

#include "basekit/text/Text.h"
#include "datacore/calc/DBData.h"
#include "engine/layout/symbols/TFTextSymbolAlgorithm.h"
#include "engine/layout/symbols/TFTextSymbolScanner.h"
#include "support/engine/SolutionBuilder.h"

namespace Zelto::Test {
namespace {

// In the cases, the // of a web address is no symbol, the :: inside <<T::F>> is found as one of
// its own, and nothing is reported behind a << that is not closed.
TEST(TextSymbolTest, FindsAndClassifiesSymbols) {
    // Each symbol as its type and its start.
    const std::pair<const char16_t*, const char*> cases[] = {
        {u"// :: || ### @@", "1@0 2@3 3@6 4@9 5@13 "},
        {u"https://host a//b", "1@14 "},
        {u"\t\t\t", "0@2 "},
        {u"<<T::F>> <<$x>> <<ƒ:1>>", "7@0 2@3 9@9 10@16 "},
        {u"{{1002}}{{currentdate}}{{01002}}{{1142}}", "6@0 6@8 0@23 0@32 "},
        {u">> ## <<open ##", "4@3 "},
    };
    for (const auto& [characters, wanted] : cases) {
        Text text{unistring(characters)};
        std::string found;
        for (TFTextSymbolScanner scanner(text); scanner.GetNextSymbol();) {
            found += std::to_string(static_cast<int>(scanner.GetSymbolType())) + "@" +
                     std::to_string(scanner.GetSymbolStart()) + " ";
        }
        EXPECT_EQ(found, wanted);
    }
}

TEST(TextSymbolTest, AnEmptiedParagraphGoesAndAShortCalculationIsLeftAlone) {
    Text text(u"<<$a>>\rx <<$b>>\r<<ƒ>>");
    TFTextSymbolScanner scanner(text);
    for (int variable = 0; variable < 2; ++variable) {
        ASSERT_TRUE(scanner.GetNextSymbol());
        // <<$a>> is all its paragraph holds, so the return goes with it; <<$b>> leaves "x "
        // behind, and its return stays.
        EXPECT_TRUE(scanner.ReplaceSymbolText(unistring()));
    }
    ASSERT_TRUE(scanner.GetNextSymbolType(TFTextSymbolScanner::SymbolType::kLayoutCalculation));
    Text formula;
    // <<ƒ>> is found as a calculation but has no colon and no formula, so there is nothing to
    // extract.
    EXPECT_FALSE(scanner.GetLayoutCalculation(formula));
    EXPECT_EQ(text.GetString(), u"x \r<<ƒ>>");
}

TEST(TextSymbolTest, StoredSymbolsFollowARenamedField) {
    SmallSolution solution;
    LayoutBuilder builder(solution.File(), solution.customers.layout);
    const HBAbstractKey key =
        builder.AddText(u"<<Name>> <<Customers::name>> <<Nobody>> {{currentdate}} <<ƒ:Customers::Name>>").GetKey();
    builder.Commit();

    DBField name(solution.File(), solution.customers.name);
    Must(name.Open());
    Must(name.SetName(u"Company"));
    Must(name.Commit());
    DBData text;
    // <<Nobody>> matches no field and stays as typed. The other names follow the field even where
    // the case differed, and {{currentdate}} comes back in its standard spelling.
    ASSERT_TRUE(GetExpandedText(text, *builder->GetObjectStore().Get(key)));
    EXPECT_EQ(text.GetAsUnistring(),
              u"<<Company>> <<Customers::Company>> <<Nobody>> {{CurrentDate}} <<ƒ:Customers::Company>>");
}

}  // namespace
}  // namespace Zelto::Test
