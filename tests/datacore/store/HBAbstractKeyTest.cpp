/*
 * Checks that keys turn into bytes, hex text and stored slots and come back unchanged, and that
 * they compare in the expected order. Serials and paths travel from number to key to text and are
 * read again. Broken stored bytes go through both FromStored and the stream operator, which must
 * agree on refusing them. The leak check runs only in builds with the address sanitizer and is
 * skipped elsewhere.
 */
#include "basekit/stream/SwapIStream.h"
#include "basekit/stream/SwapOStream.h"
#include "datacore/store/Keys.h"

#include <gtest/gtest.h>

#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define TF_CHECKS_LEAKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The feature query needs an #if of its own, since a preprocessor without __has_feature could not
// parse it in the #elif above.
#define TF_CHECKS_LEAKS 1
#endif
#endif
#ifdef TF_CHECKS_LEAKS
#include <sanitizer/lsan_interface.h>
#endif

namespace Zelto {
namespace {

using namespace std::string_view_literals;

TEST(HBAbstractKeyTest, SerialsRoundTripAndAscend) {
    // Each length starts counting where the shorter one ends: 128 is 8000, and 0x407F is 128 +
    // 0x3FFF, hence BFFF. From 72624976668147840 on, the number follows FFF0 as eight plain bytes.
    const std::pair<uint64_t, const char16_t*> cases[] = {
        {1, u"01"},
        {127, u"7F"},
        {128, u"8000"},
        {0x407F, u"BFFF"},
        {0x4080, u"C00000"},
        {0x104080, u"D00000"},
        {0x204080, u"E0000000"},
        {0x10204080, u"F000000000"},
        {72624976668147839, u"FEFFFFFFFFFFFFFF"},
        {72624976668147840, u"FFF00102040810204080"},
        {UINT64_MAX, u"FFF0FFFFFFFFFFFFFFFF"},
    };
    HBAbstractKey previous = KSerNum;
    for (const auto& [serial, text] : cases) {
        const HBAbstractKey key = HBAbstractKey::FromSerial(serial);
        EXPECT_EQ(key.InternalKeyToText(), text);
        EXPECT_EQ(key.GetSerialKeyValue(), serial);
        EXPECT_EQ(key.IsValidSerialKey(), serial <= 72624976668147839);
        EXPECT_LT(previous, key);
        previous = key;
    }
}

TEST(HBAbstractKeyTest, ALongKeyThatTheHeapKeepsIsNoLeak) {
#ifdef TF_CHECKS_LEAKS
    // The leak checker finds the bytes of a long key only through the address within the key.
    static auto* kept = new std::vector<HBAbstractKey>;
    kept->push_back(HBAbstractKey::FromData(std::string(40, 'x')));
    kept->push_back(kept->back());
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#else
    GTEST_SKIP() << "Only the address checks look for leaks";
#endif
}

TEST(HBAbstractKeyTest, SpecialKeysSurviveTheirSerial) {
    for (const HBAbstractKey& key : {KUnknown, KLocalToFile, KEnd, KIndex, KStandardMenuSet, KRelations}) {
        EXPECT_EQ(HBAbstractKey::FromSerial(key.GetSerialKeyValue()), key);
    }
    // Both keys give 0, and the loop above expects FromSerial(0) to be KUnknown, so KNull does not
    // survive this trip. IsValidSerialKey tells the two apart.
    EXPECT_EQ(KNull.GetSerialKeyValue(), 0u);
    EXPECT_EQ(KUnknown.GetSerialKeyValue(), 0u);
    EXPECT_TRUE(KUnknown.IsValidSerialKey());
    EXPECT_FALSE(KNull.IsValidSerialKey());
}

TEST(HBAbstractKeyTest, APathSplitsIntoItsSubKeysAndReadsBackFromText) {
    const HBAbstractKey data = HBAbstractKey::FromData("\0\1\xFF and enough to leave the inline bytes"sv);
    const HBAbstractKey path = HBAbstractKey(129) + HBInt16Key(258) + data + KUnknown;
    // The 0, 1 and 0xFF bytes within the data must not be taken for boundaries between sub keys.
    ASSERT_EQ(path.GetSubKeyCount(), 4u);
    EXPECT_EQ(HBInt16Key(path.GetSubKey(1)).GetValue(), 258);
    EXPECT_EQ(path.GetParent().GetData(), "\0\1\xFF and enough to leave the inline bytes"sv);

    HBAbstractKey read;
    EXPECT_TRUE(read.InternalTextToKey(path.InternalKeyToText().Lowercased()));
    EXPECT_EQ(read, path);
    // The first is half a byte, the second lacks the other byte of a two-byte serial, and the
    // third is not hex.
    for (const char16_t* text : {u"8", u"80", u"zz", u"FFF1AB"}) EXPECT_FALSE(read.InternalTextToKey(text));
}

TEST(HBAbstractKeyTest, TextAndDataKeysSortByTheirContent) {
    HBAbstractKey conjoined = HBAbstractKey::FromText(u"ab");
    conjoined.ConjoinData(HBAbstractKey(300));
    // The zeros need the sv suffix: as plain C strings both would end at once and be equal.
    const HBAbstractKey ascending[] = {HBAbstractKey::FromData("\0"sv), HBAbstractKey::FromData("\0\0"sv),
                                       HBAbstractKey::FromData("\1"),   HBAbstractKey::FromData("\2"),
                                       HBAbstractKey::FromText(u"AB"),  conjoined,
                                       HBAbstractKey::FromText(u"ab c")};
    // Searching for a neighbour that is greater or equal also catches two keys that wrongly
    // compare equal.
    EXPECT_EQ(std::ranges::adjacent_find(ascending, std::greater_equal<>()), std::end(ascending));
    EXPECT_EQ(HBAbstractKey::FromText(u"Élan"), HBAbstractKey::FromText(u"éLAN"));
    EXPECT_EQ(HBAbstractKey::FromText(u""), KNull);
    const unistring stem(300, u'x');
    EXPECT_NE(HBAbstractKey::FromText(stem + u"1"), HBAbstractKey::FromText(stem + u"2"));
}

TEST(HBAbstractKeyTest, DamagedStoredFormsAreRefused) {
    uint8_t slot[6];
    HBAbstractKey(129).ToStored(slot);
    // The slot holds the length, the key's bytes and a fill of zeros: 129 is 128 + 1, so its two
    // bytes are 80 01.
    EXPECT_EQ(BlobProxy(slot, 6), BlobProxy("\2\x80\1\0\0\0"sv));
    HBAbstractKey(HBAbstractKey::kMaxSerial).ToStored(slot);
    EXPECT_EQ(HBAbstractKey::FromStored({slot, 6}), KUnknown);

    // The first claims five bytes but has one; the second ends in the middle of a two-byte serial.
    for (const std::string_view bytes : {"\5\1"sv, "\1\x80"sv, "\2\xFF\xFF"sv}) {
        EXPECT_EQ(HBAbstractKey::FromStored(bytes), KUnknown);
        SwapIStream in{BlobProxy(bytes)};
        HBAbstractKey key;
        EXPECT_FALSE((in >> key).IsGood());
    }
}

}  // namespace
}  // namespace Zelto
