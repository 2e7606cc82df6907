/*
 * Checks that a collator's comparison and its sort keys put texts in the same order, and which
 * differences each strength overlooks.
 */
#include "basekit/text/Collator.h"

#include <gtest/gtest.h>

namespace Zelto {
namespace {

using Strength = Collator::Strength;

TEST(CollatorTest, OrdersByLanguageAndKeysAgree) {
    const unistring longText(400, u'z');
    // Each list ascends, and neighbours are compared. Swedish puts Ä after z, Czech sorts "ch"
    // after h, and kUnicode goes by code point: the emoji follows U+FFFD although its first UTF-16
    // unit, 0xD83D, is smaller.
    const std::pair<LocaleType, std::vector<unistring>> orders[] = {
        {LocaleType::kDefault, {u"", u"1", u"apple", u"Äpple", u"Banana", u"zoo", longText}},
        {LocaleType::kSwedish, {u"apple", u"zoo", u"Äpple"}},
        {LocaleType::kCzech, {u"cukr", u"hrad", u"chata"}},
        {LocaleType::kUnicode, {u"", {u"\0", 1}, u"Z", u"a", u"\uFFFD", u"😀"}},
    };
    for (const auto& [language, texts] : orders) {
        const Collator collator(language);
        EXPECT_EQ(collator.GetSortKey(u""), "");
        for (size_t i = 1; i < texts.size(); ++i) {
            EXPECT_LT(collator.Compare(texts[i - 1], texts[i]), 0) << texts[i];
            EXPECT_LT(collator.GetSortKey(texts[i - 1]), collator.GetSortKey(texts[i])) << texts[i];
            // Even the text that is a single null character must give a key without a zero byte.
            EXPECT_EQ(collator.GetSortKey(texts[i]).find('\0'), std::string::npos);
        }
    }
}

TEST(CollatorTest, IgnoresWhatItsStrengthSays) {
    for (Strength strength : {Strength::kIgnoreAccents, Strength::kIgnoreCase, Strength::kExact}) {
        const Collator collator(LocaleType::kEnglish, strength);
        EXPECT_EQ(collator.Equal(u"resume", u"résumé"), strength == Strength::kIgnoreAccents);
        // kIgnoreAccents overlooks case as well.
        EXPECT_EQ(collator.Equal(u"resume", u"RESUME"), strength != Strength::kExact);
        // Composed and decomposed é share a key even at kExact.
        EXPECT_EQ(collator.GetSortKey(u"é"), collator.GetSortKey(u"e\u0301"));
    }
    EXPECT_EQ(Collator::Fold(u"Ｃafé STRAßE ｶﾞ한"), u"cafe strasse ガ한");
}

}  // namespace
}  // namespace Zelto
