/*
 * Checks conversion between UTF-16 and byte encodings, then the text operations built on Unicode
 * properties: SCSU compression, normalization, grapheme walking, truncation and furigana. One
 * table of samples drives the encoding tests, which convert whole texts, blocks cut at any byte
 * and malformed input. Where a second source of truth exists, results are compared with it: ICU
 * for combining marks and normalization, and the decoding of a whole text for the decoder that
 * takes it in pieces. Conversions return an error that is true on failure, so success is tested by
 * negating it.
 */
#include "basekit/text/Unicode.h"

#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/unorm2.h>

#include "basekit/text/FuriganaConversion.h"

namespace Zelto::Unicode {
namespace {

using namespace std::string_view_literals;

// A text and its spelling in one encoding. In the table below the two convert into each other; in
// the test of malformed bytes, the text is what a lenient decoding makes of the bytes.
struct Sample {
    Encoding encoding;
    View text;
    // Literals that hold NUL bytes, such as those of UTF-16 and UTF-32, need the sv suffix, since
    // a view made from a plain pointer would end at the first NUL.
    std::string_view bytes;
};

// The bytes are those of Python's codecs.
constexpr Sample kSamples[] = {
    {Encoding::kNative, u"é😀", "\xC3\xA9\xF0\x9F\x98\x80"sv},
    {Encoding::kUTF8, u"é語😀", "\xC3\xA9\xE8\xAA\x9E\xF0\x9F\x98\x80"sv},
    {Encoding::kDOS, u"é░", "\x82\xB0"sv},
    {Encoding::kWindows1252, u"€é", "\x80\xE9"sv},
    {Encoding::kMacRoman, u"é†", "\x8E\xA0"sv},
    {Encoding::kISO8859_1, u"éÿ", "\xE9\xFF"sv},
    {Encoding::kShiftJIS, u"日本ｱ", "\x93\xFA\x96\x7B\xB1"sv},
    {Encoding::kShiftJISWindows, u"①語", "\x87\x40\x8C\xEA"sv},
    {Encoding::kKoreanMac, u"한", "\xC7\xD1"sv},
    {Encoding::kKoreanWindows, u"똠", "\x8C\x63"sv},
    {Encoding::kEUCJP, u"日本", "\xC6\xFC\xCB\xDC"sv},
    {Encoding::kBig5, u"繁體", "\xC1\x63\xC5\xE9"sv},
    {Encoding::kBig5Windows, u"體", "\xC5\xE9"sv},
    {Encoding::kGB18030, u"简😀", "\xBC\xF2\x94\x39\xFC\x36"sv},
    {Encoding::kGBKWindows, u"简", "\xBC\xF2"sv},
    {Encoding::kCyrillicMac, u"Яж", "\x9F\xE6"sv},
    {Encoding::kWesternWindows, u"€", "\x80"sv},
    {Encoding::kISO8859_5, u"Яж", "\xCF\xD6"sv},
    {Encoding::kCentralEuropeMac, u"Łč", "\xFC\x8B"sv},
    {Encoding::kWindows1250, u"Łč", "\xA3\xE8"sv},
    {Encoding::kISO8859_2, u"Łč", "\xA3\xE8"sv},
    {Encoding::kTurkishMac, u"ğİ", "\xDB\xDC"sv},
    {Encoding::kWindows1254, u"ğİ", "\xF0\xDD"sv},
    {Encoding::kISO8859_3, u"ĉħ", "\xE6\xB1"sv},
    {Encoding::kWindows1251, u"Яж", "\xDF\xE6"sv},
    {Encoding::kWindows1257, u"ėų", "\xEB\xF8"sv},
    {Encoding::kISO8859_4, u"ėų", "\xEC\xF9"sv},
    {Encoding::kISO2022JP, u"日本", "\x1B\x24\x42\x46\x7C\x4B\x5C\x1B\x28\x42"sv},
    {Encoding::kWindows1256, u"عر", "\xDA\xD1"sv},
    {Encoding::kISO8859_6, u"عر", "\xD9\xD1"sv},
    {Encoding::kGreekMac, u"Ωλ", "\xBF\xEC"sv},
    {Encoding::kWindows1253, u"Ωλ", "\xD9\xEB"sv},
    {Encoding::kISO8859_7, u"Ωλ", "\xD9\xEB"sv},
    {Encoding::kASCII, u"abc", "\x61\x62\x63"sv},
    {Encoding::kWindows1255, u"אב", "\xE0\xE1"sv},
    {Encoding::kISO8859_8, u"אב", "\xE0\xE1"sv},
    {Encoding::kISO8859_9, u"ğİ", "\xF0\xDD"sv},
    {Encoding::kISO8859_15, u"€œ", "\xA4\xBD"sv},
    {Encoding::kUTF16BE, u"é😀", "\x00\xE9\xD8\x3D\xDE\x00"sv},
    {Encoding::kUTF16LE, u"é😀", "\xE9\x00\x3D\xD8\x00\xDE"sv},
    {Encoding::kEUCKR, u"한글", "\xC7\xD1\xB1\xDB"sv},
    {Encoding::kUTF32LE, u"é😀", "\xE9\x00\x00\x00\x00\xF6\x01\x00"sv},
    {Encoding::kUTF32BE, u"😀", "\x00\x01\xF6\x00"sv},
};

TEST(EncodingTest, EveryEncodingRoundTrips) {
    for (const auto& [encoding, text, bytes] : kSamples) {
        SCOPED_TRACE(GetEncodingName(encoding));
        EXPECT_EQ(unistring(text).ConvertToStdString(encoding), bytes);
        EXPECT_EQ(unistring(bytes, encoding), text);
        unistring longText;
        for (int i = 0; i < 3000; ++i) longText += text;
        // The comparison sits inside EXPECT_TRUE so that a failure does not print thousands of
        // characters.
        EXPECT_TRUE(unistring(longText.ConvertToStdString(encoding), encoding) == longText);
        // Names are compared rather than encodings, so the lookup may return another encoding that
        // goes by the same name.
        EXPECT_EQ(GetEncodingName(GetEncodingFromName(GetEncodingName(encoding))), GetEncodingName(encoding));
    }
}

// Every character that one or two bytes spell is written so that it reads back the same, in every encoding.
TEST(EncodingTest, EveryCharacterOfOneOrTwoBytesReadsBackFromWhatIsWritten) {
    // Holds trivially for bytes that are no complete character: those that fail to decode, are not
    // all consumed or yield U+FFFD. For the rest, the text is written and read again. The written
    // bytes may differ from the original ones, as long as they decode to the same text.
    const auto readsBack = [](std::string_view bytes, Encoding encoding) {
        unistring text, again;
        size_t consumed = 0;
        if (ConvertToUTF16(bytes, encoding, text, consumed) || consumed != bytes.size() || text.contains(u'\uFFFD'))
            return true;
        std::string written;
        return !ConvertFromUTF16(text, encoding, written) && !ConvertToUTF16(written, encoding, again, consumed) &&
               again == text;
    };
    // EUC-JP reads 8E E0 to 8E E2 as the cent, pound and not signs, which it has no code to write.
    const auto isReadOnly = [](Encoding encoding, std::string_view bytes) {
        // Views of char compare byte by byte as unsigned values, so the range takes in 8E E0, 8E
        // E1 and 8E E2 and nothing else of two bytes.
        return encoding == Encoding::kEUCJP && bytes >= "\x8E\xE0" && bytes <= "\x8E\xE2";
    };
    for (const auto& sample : kSamples) {
        const Encoding encoding = sample.encoding;
        for (int first = 0; first < 256; ++first) {
            const std::string one(1, static_cast<char>(first));
            ASSERT_TRUE(readsBack(one, encoding)) << GetEncodingName(encoding) << " " << first;
            unistring alone;
            size_t consumed = 0;
            // A byte that gives no error yet is not consumed begins a longer sequence, as 93 does
            // in Shift-JIS, where 93 FA is 日. Bytes that are characters by themselves, or are
            // invalid, need no second byte tried.
            const bool leads = !ConvertToUTF16(one, encoding, alone, consumed) && consumed == 0;
            if (!leads || GetEncodingName(encoding).starts_with("UTF")) continue;
            // Second bytes below 40 are not tried. In GB18030, 30 to 39 in that place belong to
            // four-byte sequences, as in 94 39 FC 36 for 😀 above.
            for (int second = 0x40; second < 256; ++second) {
                const std::string two = one + static_cast<char>(second);
                ASSERT_TRUE(readsBack(two, encoding) || isReadOnly(encoding, two))
                    << GetEncodingName(encoding) << " " << first << " " << second;
            }
        }
    }
}

TEST(EncodingTest, ABlockMayEndAnywhere) {
    for (const auto& [encoding, text, bytes] : kSamples) {
        if (encoding == Encoding::kISO2022JP) continue;  // its shift state does not outlast a block
        // Both ends are included, so either block may also be empty.
        for (size_t cut = 0; cut <= bytes.size(); ++cut) {
            unistring decoded;
            size_t consumed = 0;
            EXPECT_FALSE(ConvertToUTF16(bytes.substr(0, cut), encoding, decoded, consumed));
            // The first call leaves an unfinished sequence unconsumed, and the second must start
            // there, not at the cut. With the UTF-8 sample é語😀 cut at 4, é is consumed and 語 has
            // two of its three bytes, so reading resumes at 2. Decoded text is appended, so both
            // calls share one string.
            EXPECT_FALSE(ConvertToUTF16(bytes.substr(consumed), encoding, decoded, consumed));
            EXPECT_EQ(decoded, text) << GetEncodingName(encoding) << " cut at " << cut;
        }
    }
    unistring decoded = u"cafe";
    size_t consumed = 0;
    // The accent U+0301 arrives in a block of its own and must still compose with the e that an
    // earlier block left at the end of the text.
    EXPECT_FALSE(ConvertToUTF16("\xCC\x81", Encoding::kUTF8, decoded, consumed));
    EXPECT_EQ(decoded, u"café");
}

TEST(EncodingTest, UTF8IsReadAmongLongRunsOfASCII) {
    // Wherever a sequence falls among the ASCII bytes that are read eight or sixteen at a time, it is found there.
    const std::string ascii = "0123456789abcdefghij";
    // An empty text marks a malformed sequence, for which an error is expected instead of a
    // decoding.
    const std::pair<std::string_view, std::u16string_view> middles[] = {
        {"\xC3\xA9", u"é"},
        {"\xE8\xAA\x9E", u"語"},
        {"\xF0\x9F\x98\x80", u"😀"},
        {"\xC0\x80", {}},
        {"\xE2\x82", {}},
        {"\xFF", {}},
        // A letter and its accent, and two jamo, are composed wherever they fall.
        {"e\xCC\x81", u"é"},
        {"\xE1\x84\x80\xE1\x85\xA1", u"가"},
    };
    // Offsets 0 to 17 put the sequence at each place within a group of eight or sixteen bytes, and
    // just beyond the first group of sixteen.
    for (size_t before = 0; before <= 17; ++before) {
        for (const auto& [middle, text] : middles) {
            // ASCII follows the middle in each case, so E2 82 is cut short by a 0 and is
            // malformed, not merely waiting for its next block.
            const std::string bytes = ascii.substr(0, before) + std::string(middle) + ascii;
            unistring decoded;
            size_t consumed = 0;
            const Error error = ConvertToUTF16(bytes, Encoding::kUTF8, decoded, consumed);
            SCOPED_TRACE(bytes);
            EXPECT_EQ(IsValidUTF8(bytes), !text.empty());
            if (text.empty()) {
                EXPECT_EQ(error, Error::kInvalidEncoding);
                // Reading stops at the first byte of the bad sequence, with the ASCII before it
                // already consumed.
                EXPECT_EQ(consumed, before);
            } else {
                EXPECT_FALSE(error);
                EXPECT_EQ(consumed, bytes.size());
                EXPECT_EQ(decoded, unistring(ascii.substr(0, before)) + unistring(text) + unistring(ascii));
            }
        }
    }
}

TEST(EncodingTest, MalformedBytesAreReported) {
    // C0 can begin no sequence, so C0 and 80 are replaced one by one, whereas E2 82 is a true
    // beginning of a sequence and gives a single U+FFFD. The UTF-16 case holds the lone low
    // surrogate DC00.
    const Sample cases[] = {
        {Encoding::kUTF8, u"a\uFFFD\uFFFDz", "a\xC0\x80z"},
        {Encoding::kUTF8, u"a\uFFFDz", "a\xE2\x82z"},
        {Encoding::kUTF16LE, u"a\uFFFDz", "a\0\0\xDCz\0"sv},
        {Encoding::kASCII, u"a\uFFFDz", "a\xFFz"},
    };
    for (const auto& [encoding, text, bytes] : cases) {
        unistring decoded;
        size_t consumed = 0;
        // The two ways of decoding differ after the error: ConvertToUTF16 reports how far the good
        // bytes reach, here the a, while ConvertFromStdString returns the same error but decodes
        // to the end with replacements.
        EXPECT_EQ(ConvertToUTF16(bytes, encoding, decoded, consumed), Error::kInvalidEncoding);
        EXPECT_EQ(unistring(bytes.substr(0, consumed), encoding), u"a");
        EXPECT_EQ(decoded.ConvertFromStdString(bytes, encoding), Error::kInvalidEncoding);
        EXPECT_EQ(decoded, text);
    }
    // A sequence unfinished at the end of a whole text is malformed, since no further block can
    // complete it.
    EXPECT_EQ(unistring("a\xF0\x9F"), u"a\uFFFD");
    EXPECT_EQ(unistring().ConvertFromStdString("a", Encoding::kNone), Error::kInvalidEncoding);
}

TEST(PieceDecoderTest, TellsOfATextInPiecesWhatADecodingOfItWholeTells) {
    const std::string scsu[] = {
        CompressSCSU(u"plain café"),
        CompressSCSU(u"a€語😀b\xD800z"),
        CompressSCSU(u"Ελληνικά και русский"),
        "\x0F\x20\xAC\x20",  // Unicode mode ends halfway through a unit
        "a\x0C",             // a byte that the scheme reserves
    };
    // One sample begins with an octal escape because in hexadecimal the letters a, b and c after
    // it would be read as more digits of the same escape.
    const std::string utf8[] = {
        "plain",        "caf\xC3\xA9 \xE8\xAA\x9E \xF0\x9F\x98\x80",
        "\xC0\x80",     "a\xE2\x82",
        "\200abc",      "ab\xF0\x9F\x98",
        "\xED\xA0\x80", "\xF0\x9F\x98\x80\x80",
    };
    // Feeds the bytes in pieces of each length from one byte to the whole text, with a new decoder
    // each time, and stops at the first refusal. The verdict and the count of UTF-16 units must
    // not depend on where the cuts fall.
    const auto check = [](PieceDecoder::Scheme scheme, const std::string& bytes, bool valid, size_t units) {
        for (size_t length = 1; length <= bytes.size(); ++length) {
            PieceDecoder decoder(scheme);
            bool taken = true;
            for (size_t at = 0; at < bytes.size() && taken; at += length) {
                // The second argument marks the last piece, since only then is an unfinished
                // sequence an error. In pieces of two, the sample ab F0 9F 98 can be refused no
                // earlier than at its third piece.
                taken = decoder.Add(std::string_view(bytes).substr(at, length), at + length >= bytes.size());
            }
            SCOPED_TRACE(bytes + " in pieces of " + std::to_string(length));
            EXPECT_EQ(taken, valid);
            if (valid) {
                EXPECT_EQ(decoder.GetUnitCount(), units);
            }
        }
    };
    for (const std::string& bytes : scsu) {
        unistring text;
        const bool valid = !ExpandSCSU(bytes, text);
        check(PieceDecoder::Scheme::kSCSU, bytes, valid, text.size());
    }
    for (const std::string& bytes : utf8) {
        unistring text;
        const bool valid = !text.ConvertFromStdString(bytes, Encoding::kUTF8);
        check(PieceDecoder::Scheme::kUTF8, bytes, valid, text.size());
    }
    // Each sample shows both verdicts.
    unistring text;
    EXPECT_TRUE(ExpandSCSU(scsu[3], text));
    EXPECT_FALSE(ExpandSCSU(scsu[1], text));
    EXPECT_TRUE(text.ConvertFromStdString(utf8[2], Encoding::kUTF8));
}

// Compressing onto a string that already holds something must leave that part alone and add the
// same bytes as CompressSCSU. The lone surrogate has to come back unchanged, not as U+FFFD.
TEST(EncodingTest, SCSUIsAppendedAsItIsCompressed) {
    for (const std::u16string_view text :
         {u""sv, u"plain café Zürich\t\r\n"sv, u"bell\x07"sv, u"東京 São Paulo"sv, u"a\xD800z"sv, u"\x00FF\x0100"sv}) {
        std::string appended = "kept";
        AppendSCSU(text, appended);
        EXPECT_EQ(appended, "kept" + CompressSCSU(text));
        unistring back;
        // Skips the four bytes of "kept", which are no part of the compressed text.
        ASSERT_FALSE(ExpandSCSU(std::string_view(appended).substr(4), back));
        EXPECT_EQ(back, text);
    }
}

TEST(EncodingTest, SubstitutesWhatCannotBeWritten) {
    // Each character gives one question mark: 😀 is two UTF-16 units but one character, and the
    // lone surrogate counts as one too.
    EXPECT_EQ(unistring(u"a語😀\xD800z").ConvertToStdString(Encoding::kMacRoman), "a???z");
    EXPECT_EQ(unistring(u"\xDC00").ToUTF8(), "\xEF\xBF\xBD");
    char buffer[2];
    size_t written = 0;
    EXPECT_EQ(ConvertFromUTF16(u"語", Encoding::kUTF8, buffer, sizeof buffer, written), Error::kBufferTooSmall);
    // The size reported is the three bytes that 語 needs, not what fits into the two of the buffer.
    EXPECT_EQ(written, 3u);
}

TEST(JsonShapeTest, ATextOfThreeOrMoreCharactersInBracketsOrBracesMayBeJson) {
    // The length counts the blanks around the brackets: "[]" has two characters and fails, while "
    // []" has three and passes. ASCII blanks may surround the text, but a no-break space, C2 A0,
    // may not.
    const struct {
        std::string_view text;
        bool mayBe;
        bool mayBeArray;
    } cases[] = {
        {"[1]", true, true},     {"{\"a\":1}", true, false}, {"[]", false, false},
        {"{}", false, false},    {" []", true, true},        {" \t\n\v\f\r[1] \t\n\v\f\r", true, true},
        {"\v{}\f", true, false}, {"   ", false, false},      {"[1", false, false},
        {"x[1]", false, false},  {"[1]x", false, false},     {"\xC2\xA0[1]", false, false},
        {"", false, false},
    };
    for (const auto& [text, mayBe, mayBeArray] : cases) {
        EXPECT_EQ(MayBeJson(text, false), mayBe) << text;
        EXPECT_EQ(MayBeJson(text, true), mayBeArray) << text;
    }
}

TEST(CharacterClassTest, CombiningMarksAreThoseOfTheCharacterDatabase) {
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        // The mask joins the nonspacing, spacing and enclosing marks. ASSERT stops at the first
        // difference, which keeps a wrong table from printing a failure for each of over a million
        // code points.
        ASSERT_EQ(IsCombiningMark(c), (U_GET_GC_MASK(c) & U_GC_M_MASK) != 0) << static_cast<uint32_t>(c);
    }
    EXPECT_TRUE(IsCombiningMark(0x301));
    EXPECT_FALSE(IsCombiningMark(U'e'));
}

/// ICU's normalization of the whole text at once.
unistring NormalizedWhole(View text, const UNormalizer2* (*getForm)(UErrorCode*)) {
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* form = getForm(&status);
    // Four units for each one of the input are enough for the samples used here. If they were not,
    // ICU would set an overflow status and the check below would fail.
    unistring result(4 * text.size(), u'\0');
    result.resize(unorm2_normalize(form, text.data(), static_cast<int32_t>(text.size()), result.data(),
                                   static_cast<int32_t>(result.size()), &status));
    EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    return result;
}

// A long text is normalized a stretch at a time: every cut must leave what normalizing it whole gives, with marks
// that reorder, jamo that compose, surrogate pairs and a run of marks longer than a stretch about the cuts.
TEST(NormalizationTest, ALongTextIsNormalizedAsAWhole) {
    const View pieces[] = {u"Ａe\u0301Åé", u"\u1100\u1161\u11A8", u"a\u0301\u0323", u"STRAẞE", u"\U0001D400ﬁ", u"ｶﾞ"};
    unistring text = u"plain ";
    for (size_t round = 0; text.size() < 300000; ++round) text += pieces[round % std::size(pieces)];
    // Puts 70000 accents in a row, all of which belong to the one character before them, so there
    // is no character boundary to cut at within the run.
    text.insert(70000, unistring(70000, u'\u0301'));
    const std::tuple<unistring (*)(View), const UNormalizer2* (*)(UErrorCode*)> forms[] = {
        {Compose, unorm2_getNFCInstance},
        {Decompose, unorm2_getNFDInstance},
        {FoldCompatibly, unorm2_getNFKCCasefoldInstance},
    };
    for (const auto& [normalize, form] : forms) {
        const unistring expected = NormalizedWhole(text, form);
        // Makes sure that the sample needs normalizing in this form; otherwise a function that
        // returned its input would pass.
        EXPECT_NE(expected, text);
        EXPECT_TRUE(normalize(text) == expected);
        // Text already in the form must come back unchanged.
        EXPECT_EQ(normalize(expected), expected);
    }
    EXPECT_EQ(Decompose(u""), u"");
}

TEST(GraphemeTest, WalksClustersBothWays) {
    // The two flags side by side are four regional indicators, which have to be paired from the
    // start of their run, and the family is held together by zero-width joiners.
    const View clusters[] = {
        u"a", u"e\u0301", u"\r\n", u"👩‍👩‍👧", u"🇩🇪", u"🇫🇷", u"😀", u"\u1112\u1161\u11AB", u"z"};
    unistring text;
    for (View cluster : clusters) text += cluster;
    size_t start = 0;
    size_t count = 0;
    for (View cluster : clusters) {
        const size_t end = start + cluster.size();
        EXPECT_EQ(NextGrapheme(text, start), end);
        // From inside a cluster as well as from its end, the step back leads to its start. The
        // line break spans units 3 to 5, so both 4 and 5 give 3.
        for (size_t within = start + 1; within <= end; ++within) EXPECT_EQ(PreviousGrapheme(text, within), start);
        EXPECT_EQ(SkipGraphemes(text, ++count), end);
        start = end;
    }
    EXPECT_EQ(CountGraphemes(text), count);
    // Asking for more clusters than there are stops at the end of the text.
    EXPECT_EQ(SkipGraphemes(text, count + 1), text.size());
    EXPECT_FALSE(IsComplexGraphemeBreak(u'>', u'\u0338'));
}

TEST(GraphemeTest, TruncatesBetweenClusters) {
    // The maximum counts UTF-16 units, and the ellipsis takes one of them. With 4, three units
    // remain for text; the third would split 😀, so ab… is left. With a maximum of 1 there is no
    // room for both a character and an ellipsis, and the character wins.
    const std::tuple<size_t, Truncation, View> cases[] = {
        {5, Truncation::kEllipsis, u"ab😀c"}, {4, Truncation::kEllipsis, u"ab…"}, {1, Truncation::kEllipsis, u"a"},
        {0, Truncation::kEllipsis, u""},     {4, Truncation::kPlain, u"ab😀"},    {3, Truncation::kPlain, u"ab"},
    };
    for (const auto& [maximum, option, expected] : cases) {
        unistring text = u"ab😀c";
        TruncateGraphemes(text, maximum, option);
        EXPECT_EQ(text, expected) << maximum;
    }
}

TEST(GraphemeTest, QuotesALongTextByItsFirstCharactersBetweenClusters) {
    const auto times = [](View text, size_t count) {
        unistring repeated;
        for (size_t index = 0; index < count; ++index) repeated += text;
        return repeated;
    };
    const unistring a3 = times(u"a", 3);
    // The bound counts code points and leaves out the ellipsis, which is added only when something
    // was cut. In the case of the flag, the third code point is its first half, so the flag goes
    // and aa… remains.
    const std::tuple<unistring, size_t, unistring> cases[] = {
        {a3, 3, a3},
        {times(u"a", 4), 3, a3 + u"\u2026"},
        // Characters, not code units.
        {times(u"\U0001F600", 4), 3, times(u"\U0001F600", 3) + u"\u2026"},
        // A grapheme that the cut would split is left out whole.
        {u"aa\U0001F1EB\U0001F1F7b", 3, u"aa\u2026"},
        {u"aae\u0301b", 3, u"aa\u2026"},
        {u"aa\r\nb", 3, u"aa\u2026"},
        {u"aa\U0001F469\u200D\U0001F467", 3, u"aa\u2026"},
        {u"aaae\u0301", 3, a3 + u"\u2026"},
        // A first grapheme longer than the bound is no empty name.
        {u"e" + times(u"\u0301", 10), 3, u"\u2026"},
    };
    for (const auto& [text, most, quoted] : cases) EXPECT_EQ(QuotedInPart(text, most), quoted) << text.ToUTF8();
    // Without a second argument the bound is kMostQuotedCharacters, tried here on a text of
    // 1048576 characters.
    EXPECT_EQ(QuotedInPart(times(u"\u00E9", 1 << 20)), times(u"\u00E9", kMostQuotedCharacters) + u"\u2026");
}

TEST(FuriganaTest, WritesAReadingInEachScript) {
    // The reading mixes hiragana, full-width and half-width katakana and a digit. ﾀ and its
    // voicing mark are two characters that become one in だ or ダ, and だ never has to be split
    // except for half-width katakana. The digit changes only in full-width Roman.
    const std::pair<FuriganaMode, View> cases[] = {
        {FuriganaMode::kAsEntered, u"やマﾀﾞ1"},         {FuriganaMode::kHiragana, u"やまだ1"},
        {FuriganaMode::kFullWidthKatakana, u"ヤマダ1"}, {FuriganaMode::kFullWidthRoman, u"ｙａｍａｄａ１"},
        {FuriganaMode::kHalfWidthKatakana, u"ﾔﾏﾀﾞ1"},   {FuriganaMode::kHalfWidthRoman, u"yamada1"},
    };
    for (const auto& [mode, expected] : cases) EXPECT_EQ(FuriganaConversion(u"やマﾀﾞ1", mode), expected);
}

}  // namespace
}  // namespace Zelto::Unicode
