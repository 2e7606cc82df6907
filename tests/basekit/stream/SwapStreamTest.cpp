/*
 * Checks the byte layout that SwapOStream writes, that strings read back unchanged, and that
 * SwapIStream fails cleanly on short or nonsensical data. A failed read leaves the stream in a
 * failed state that later reads keep, so callers can read a whole record and test IsGood once at
 * the end.
 */
#include <gtest/gtest.h>

#include "basekit/stream/StringSwapStream.h"

namespace Zelto {
namespace {

TEST(SwapStreamTest, WritesBigEndianFieldsWithoutPadding) {
    SwapOStream out;
    out << int16_t{0} << true << 1.5 << QuadChar("AB D") << Coord(-2) << unistring(u"é");
    // WriteBlock puts a four-byte length before its data, while Put writes the bare byte. The two
    // units are x and the literal's closing null. A variable-length integer goes low seven bits
    // first: 300 = 2 * 128 + 44 gives 0xAC, which is 44 with the continuation bit, then 2.
    out.Put("k", 1).WriteBlock("z").WriteUnits(u"x", 2).WriteVarInt(300);
    // Writing after a seek replaces the first two bytes and keeps all that follows.
    out.Seek(0);
    out << int16_t{-2};
    EXPECT_EQ(out.GetBytes(),
              ByteBuffer({0xFF, 0xFE, 1, 0x3F, 0xF8, 0,   0, 0, 0, 0, 0,   'A', 'B', ' ', 'D', 0xC0, 0,
                          0,    0,    1, 0xE9, 1,    'k', 0, 0, 0, 1, 'z', 0,   'x', 0,   0,   0xAC, 2}));
}

TEST(SwapStreamTest, StringsOfAnyUnitsReadBack) {
    // Includes a null unit, surrogates without a partner, a byte order mark and a noncharacter,
    // none of which may be changed or dropped.
    const unistring texts[] = {u"",
                               u"plain\r",
                               u"Привет, 世界 😀",
                               {u"a\0\x01\x0E", 4},
                               u"\xD800x\xDC00\xD800",
                               u"\uFEFFx\uFFFF\uE000",
                               unistring(5000, u'語')};
    StringSwapStream stream;
    // All strings go into one stream before the first is read, so a read that takes a byte too
    // many or too few spoils the next string.
    for (const unistring& text : texts) stream << text;
    for (const unistring& text : texts) EXPECT_EQ(stream.Read<unistring>(), text);
    EXPECT_TRUE(stream.IsGood() && stream.AtEnd());
}

TEST(SwapStreamTest, ACutStreamFailsWhereverItIsCut) {
    SwapOStream out;
    (out << uint32_t{7} << unistring(u"Ωmega") << CoordRect(1, 2, 3, 4)).WriteBlock("block") << uint8_t{9};
    for (size_t size = 0; size <= out.GetBytes().size(); ++size) {
        SwapIStream in(out.GetBytes().data(), size);
        in.Skip(4);
        in.Read<unistring>();
        in.Read<CoordRect>();
        in.ReadBlock();
        const bool whole = size == out.GetBytes().size();
        // After a cut in an earlier field, the last read must give 0 and not pick up bytes left
        // over from that field.
        EXPECT_EQ(in.Read<uint8_t>(), whole ? 9 : 0);
        EXPECT_EQ(in.IsGood(), whole) << size;
    }
}

TEST(SwapStreamTest, StoredLengthsAreNotTrusted) {
    const ByteBuffer bytes(std::string(300, '\xFF'));
    char key[6];
    const std::function<void(SwapIStream&)> reads[] = {
        [](SwapIStream& in) { in.ReadBlock(); },
        [](SwapIStream& in) { in.Read<unistring>(); },
        [](SwapIStream& in) { in.ReadUnits(SIZE_MAX); },
        [&](SwapIStream& in) { in.Get(key, sizeof key); },
    };
    for (const auto& read : reads) {
        // Each read gets a fresh stream, since a failure would carry over and hide whether the
        // next read fails by itself.
        SwapIStream in(bytes);
        read(in);
        EXPECT_FALSE(in.IsGood());
    }
}

}  // namespace
}  // namespace Zelto
