/*
 * Converts UTF-16 text to and from UTF-8, the charsets that ICU knows, and the compressed form
 * SCSU. UTF-8 has its own decoder and encoder here, while the other encodings go through ICU
 * converters that a thread keeps and resets before each use. Decoding comes in two kinds:
 * ConvertToUTF16 stops at the first bad sequence, tells how many bytes it used and composes
 * accents, while DecodeLeniently puts a replacement character for each bad sequence and goes on.
 * PieceDecoder checks and counts text that arrives in pieces, so it keeps state between calls. The
 * unistring members at the end are thin layers over these functions.
 */
#include "basekit/text/Unicode.h"

#include <unicode/ucnv.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Zelto::Unicode {
namespace {

// The name is what GetEncodingName reports, and the converter is what ICU opens. They can differ:
// kBig5Windows reports Big5 but converts as windows-950. The index of an entry also picks its slot
// in each thread's array of converters.
struct EncodingEntry {
    Encoding encoding;
    std::string_view name;
    const char* converter;
};

// Where two share a name, the first is the one that the name gives.
constexpr EncodingEntry kEncodings[] = {
    {Encoding::kUTF8, "UTF-8", "UTF-8"},
    {Encoding::kNative, "UTF-8", "UTF-8"},
    {Encoding::kDOS, "IBM437", "ibm-437"},
    {Encoding::kWindows1252, "windows-1252", "windows-1252"},
    {Encoding::kMacRoman, "macintosh", "macintosh"},
    {Encoding::kISO8859_1, "ISO-8859-1", "ISO-8859-1"},
    {Encoding::kShiftJIS, "Shift_JIS", "Shift_JIS"},
    {Encoding::kShiftJISWindows, "Shift_JIS", "windows-932"},
    {Encoding::kEUCKR, "EUC-KR", "EUC-KR"},
    {Encoding::kKoreanMac, "EUC-KR", "EUC-KR"},
    {Encoding::kKoreanWindows, "windows-949", "windows-949"},
    {Encoding::kEUCJP, "EUC-JP", "EUC-JP"},
    {Encoding::kBig5, "Big5", "Big5"},
    {Encoding::kBig5Windows, "Big5", "windows-950"},
    {Encoding::kGB18030, "GB18030", "GB18030"},
    {Encoding::kGBKWindows, "GBK", "GBK"},
    {Encoding::kCyrillicMac, "x-mac-cyrillic", "x-mac-cyrillic"},
    {Encoding::kWesternWindows, "windows-1252", "windows-1252"},
    {Encoding::kISO8859_5, "ISO-8859-5", "ISO-8859-5"},
    {Encoding::kCentralEuropeMac, "x-mac-centraleurroman", "x-mac-centraleurroman"},
    {Encoding::kWindows1250, "windows-1250", "windows-1250"},
    {Encoding::kISO8859_2, "ISO-8859-2", "ISO-8859-2"},
    {Encoding::kTurkishMac, "x-mac-turkish", "x-mac-turkish"},
    {Encoding::kWindows1254, "windows-1254", "windows-1254"},
    {Encoding::kISO8859_3, "ISO-8859-3", "ISO-8859-3"},
    {Encoding::kWindows1251, "windows-1251", "windows-1251"},
    {Encoding::kWindows1257, "windows-1257", "windows-1257"},
    {Encoding::kISO8859_4, "ISO-8859-4", "ISO-8859-4"},
    {Encoding::kISO2022JP, "ISO-2022-JP", "ISO-2022-JP"},
    {Encoding::kWindows1256, "windows-1256", "windows-1256"},
    {Encoding::kISO8859_6, "ISO-8859-6", "ISO-8859-6"},
    {Encoding::kGreekMac, "x-mac-greek", "x-mac-greek"},
    {Encoding::kWindows1253, "windows-1253", "windows-1253"},
    {Encoding::kISO8859_7, "ISO-8859-7", "ISO-8859-7"},
    {Encoding::kASCII, "US-ASCII", "US-ASCII"},
    {Encoding::kWindows1255, "windows-1255", "windows-1255"},
    {Encoding::kISO8859_8, "ISO-8859-8", "ISO-8859-8"},
    {Encoding::kISO8859_9, "ISO-8859-9", "ISO-8859-9"},
    {Encoding::kISO8859_15, "ISO-8859-15", "ISO-8859-15"},
    {Encoding::kUTF16LE, "UTF-16LE", "UTF-16LE"},
    {Encoding::kUTF16BE, "UTF-16BE", "UTF-16BE"},
    {Encoding::kUTF32LE, "UTF-32LE", "UTF-32LE"},
    {Encoding::kUTF32BE, "UTF-32BE", "UTF-32BE"},
};

/// Units or bytes converted at a time.
constexpr size_t kChunkSize = 2048;
/// ICU takes no longer input in one call.
constexpr size_t kMaxInput = INT32_MAX / 2;
/// The most room that decoding into a new text may leave empty.
constexpr size_t kMostUnfilledUnits = size_t{1} << 16;

// These two encodings bypass ICU: decoding goes to DecodeUTF8 and encoding to AppendUTF8.
bool IsUTF8(Encoding encoding) { return encoding == Encoding::kUTF8 || encoding == Encoding::kNative; }

// Holds for encodings that have a form for every character, so that OpenConverter need not set a
// substitute for them. GB18030 is one of these although its name does not begin with UTF.
bool IsUnicode(Encoding encoding) {
    return GetEncodingName(encoding).starts_with("UTF") || encoding == Encoding::kGB18030;
}

/// Opens a converter that stops at invalid bytes and writes "?" for characters that it lacks.
UConverter* OpenConverter(const char* name, bool isUnicode) {
    // ICU calls return at once when the status already holds a failure, so the calls after a
    // failed open do nothing and the null converter is returned.
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(name, &status);
    ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    if (!isUnicode) ucnv_setSubstString(converter, u"?", 1, &status);
    return converter;
}

/// This thread's converter, reset; null when the encoding is none.
UConverter* ConverterFor(Encoding encoding) {
    // The slot in the array is the distance of the entry from the start of the table, so the array
    // needs exactly one element for each entry.
    const auto entry = std::ranges::find(kEncodings, encoding, &EncodingEntry::encoding);
    if (entry == std::end(kEncodings)) return nullptr;
    thread_local std::array<icu::LocalUConverterPointer, std::size(kEncodings)> converters;
    icu::LocalUConverterPointer& converter = converters[entry - kEncodings];
    // A converter is opened when the thread first needs it. If that fails the slot stays null, the
    // next call tries again, and the callers have to handle null.
    if (converter.isNull()) converter.adoptInstead(OpenConverter(entry->converter, IsUnicode(encoding)));
    // An earlier conversion may have stopped in the middle of a sequence or in a shifted state,
    // which must not leak into the next text. The array keeps ownership, so callers must not close
    // the pointer.
    ucnv_reset(converter.getAlias());
    return converter.getAlias();
}

// Works like ConverterFor for the one scheme that is not in the table. It opens the converter only
// once per thread, so after a failure the thread goes on getting null.
UConverter* SCSUConverter() {
    thread_local const icu::LocalUConverterPointer converter(OpenConverter("SCSU", true));
    ucnv_reset(converter.getAlias());
    return converter.getAlias();
}

// In SCSU this byte says that the next two bytes are one UTF-16 unit, high byte first.
constexpr char kSCSUQuoteUnit = 0x0E;

/// In its initial state SCSU is ISO 8859-1 without most control characters.
bool IsOwnSCSUByte(unichar unit) {
    // Such units are stored as the single byte of the same value: U+00E9 becomes E9. The remaining
    // control characters are left to the converter, because the scheme uses many of those byte
    // values as commands.
    return unit <= 0xFF && (unit >= u' ' || unit == kTab || unit == kLineFeed || unit == kReturn);
}

// A proper pair is read as one code point above U+FFFF, so a value still in the surrogate range
// means that its partner is absent.
bool HasLoneSurrogate(View text) {
    for (size_t position = 0; position < text.size();) {
        const char32_t c = NextCodePoint(text, position);
        if (U_IS_SURROGATE(c)) return true;
    }
    return false;
}

// kCutShort means that the bytes end inside a sequence that more bytes could complete; kInvalid
// means that no further bytes could mend it.
enum class Stop { kEnd, kCutShort, kInvalid };

// Decoding can go on at valid + skip. At kEnd, valid is the whole length and skip is zero.
struct Decoded {
    Stop stop;
    size_t valid;  ///< the bytes before the sequence that stopped it
    size_t skip;   ///< the length of that sequence
};

/// The length of the run of ASCII bytes from `position`, eight at a time; it may stop short of the first other byte.
size_t CountASCII(const char* data, size_t position, size_t length) {
    // A byte is ASCII when its top bit is clear, so one test covers eight bytes, whatever the byte
    // order. With 20 ASCII bytes the result is 16, and with seven it is 0: callers must handle
    // what is left one character at a time.
    constexpr uint64_t kHighBits = 0x8080'8080'8080'8080;
    const size_t start = position;
    for (uint64_t word; position + sizeof word <= length; position += sizeof word) {
        // Copying the bytes avoids a misaligned read, since the position can be any offset.
        std::memcpy(&word, data + position, sizeof word);
        if (word & kHighBits) break;
    }
    return position - start;
}

/// Decodes into `to`, which has room for a unit for each byte.
Decoded DecodeUTF8(std::string_view bytes, unichar*& to) {
    // Each pass widens the ASCII run at hand and then decodes a single sequence of any kind. The
    // output pointer moves along with what is written, so after a stop the caller finds it just
    // behind the last good unit.
    const char* data = bytes.data();
    for (size_t position = 0, length = bytes.size(); position < length;) {
        // Most text is mostly ASCII, which is widened sixteen bytes at a time.
#if defined(__SSE2__)
        for (constexpr size_t kStep = sizeof(__m128i); position + kStep <= length; position += kStep) {
            const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + position));
            // The mask gathers the top bits of the sixteen bytes, so any non-zero value means that
            // one of them is not ASCII. The loops below then take over from the same position.
            if (_mm_movemask_epi8(sixteen)) break;
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_unpacklo_epi8(sixteen, _mm_setzero_si128()));
            // Interleaving with zero bytes turns each byte into a 16-bit unit; the low eight went
            // to the first half, and the high eight go here.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + kStep / 2),
                             _mm_unpackhi_epi8(sixteen, _mm_setzero_si128()));
            to += kStep;
        }
#endif
        for (const size_t end = position + CountASCII(data, position, length); position < end;) {
            *to++ = static_cast<unsigned char>(data[position++]);
        }
        if (position == length) break;
        const size_t start = position;
        UChar32 c;
        U8_NEXT(data, position, length, c);
        if (c < 0) {
            // U8_NEXT moves past the ill-formed bytes. E2 82 at the very end starts with a lead
            // byte and used up the input, so it is cut short with a skip of 2; a lone 82 there is
            // a trail byte and so is invalid.
            const bool cut = position == length && U8_IS_LEAD(data[start]);
            return {cut ? Stop::kCutShort : Stop::kInvalid, start, position - start};
        }
        // A code point beyond U+FFFF takes two units but came from four bytes, and any other takes
        // one unit from one to three bytes. The units can therefore not outgrow the room of one
        // per byte.
        if (U_IS_BMP(c)) {
            *to++ = static_cast<unichar>(c);
        } else {
            *to++ = U16_LEAD(c);
            *to++ = U16_TRAIL(c);
        }
    }
    return {Stop::kEnd, bytes.size(), 0};
}

// Appends through a buffer on the stack, so the output need not be sized beforehand. The converter
// must come freshly reset or be meant to go on from its last state.
Decoded Decode(UConverter* converter, std::string_view bytes, unistring& out) {
    const char* from = bytes.data();
    UErrorCode status;
    do {
        unichar chunk[kChunkSize];
        unichar* to = chunk;
        const size_t rest = bytes.data() + bytes.size() - from;
        status = U_ZERO_ERROR;
        // The flush flag is set only when the whole rest is handed over. Set earlier, it would
        // make a sequence that straddles two slices of a very long input look cut short.
        ucnv_toUnicode(converter, &to, std::end(chunk), &from, from + std::min(rest, kMaxInput), nullptr,
                       rest <= kMaxInput, &status);
        // Done before the status is looked at, so the units decoded ahead of a bad sequence are
        // kept. An overflow only means that the chunk is full and another turn is needed.
        out.append(chunk, to - chunk);
    } while (status == U_BUFFER_OVERFLOW_ERROR || (U_SUCCESS(status) && from != bytes.data() + bytes.size()));
    if (U_SUCCESS(status)) return {Stop::kEnd, bytes.size(), 0};

    const Stop stop = status == U_TRUNCATED_CHAR_FOUND ? Stop::kCutShort : Stop::kInvalid;
    char invalid[32];
    // Goes in as the room in the array and comes back as the number of offending bytes.
    int8_t length = sizeof invalid;
    status = U_ZERO_ERROR;
    ucnv_getInvalidChars(converter, invalid, &length, &status);
    // The input pointer already stands behind the offending bytes. With 10 bytes read and 2 of
    // them bad, valid is 8 and skip is 2. The minimum keeps the subtraction from wrapping.
    const size_t read = from - bytes.data();
    const size_t skip = std::min<size_t>(length, read);
    return {stop, read - skip, skip};
}

/// Appends the text with U+FFFD for each malformed sequence, and returns whether there was none.
bool DecodeLeniently(std::string_view bytes, Encoding encoding, unistring& out) {
    bool valid = true;
    const auto resume = [&](Decoded decoded) {
        if (decoded.stop == Stop::kEnd) return false;
        // At least one byte is dropped, so the loops below make progress even when a stop reports
        // no length.
        bytes.remove_prefix(std::max<size_t>(decoded.valid + decoded.skip, 1));
        valid = false;
        return true;
    };
    // Empty input succeeds before the encoding is looked up, so it does so even for an encoding
    // without a converter.
    if (bytes.empty()) return true;
    if (IsUTF8(encoding)) {
        const size_t start = out.size();
        const bool fresh = start == 0 && out.capacity() < bytes.size();
        // Room of one unit per byte is enough for the replacement characters too, since each
        // stands for at least one dropped byte. The later resize cuts the text to what was
        // written.
        out.resize(start + bytes.size());
        unichar* to = out.data() + start;
        while (resume(DecodeUTF8(bytes, to))) *to++ = kReplacementCharacter;
        out.resize(to - out.data());
        // Letters beyond ASCII take fewer units than bytes: a text made anew gives back much room that it left empty.
        if (fresh && out.capacity() - out.size() > kMostUnfilledUnits) out.shrink_to_fit();
        return valid;
    }
    UConverter* converter = ConverterFor(encoding);
    // Without a converter nothing is appended, and the result is the same false as for malformed
    // bytes.
    if (!converter) return false;
    while (!bytes.empty() && resume(Decode(converter, bytes, out))) out += kReplacementCharacter;
    return valid;
}

// Appends the bytes and stops at the first failure, keeping what was written before it. A null
// converter is accepted and reported as an invalid encoding, so callers can pass on the result of
// a look-up unchecked.
Error Encode(UConverter* converter, View text, std::string& out) {
    if (!converter || text.size() > kMaxInput) return Error::kInvalidEncoding;
    const unichar* from = text.data();
    UErrorCode status;
    do {
        char chunk[kChunkSize];
        char* to = chunk;
        status = U_ZERO_ERROR;
        // The source pointer moves along with each turn, so after an overflow the next turn
        // carries on where the full chunk ended.
        ucnv_fromUnicode(converter, &to, std::end(chunk), &from, text.data() + text.size(), nullptr, true, &status);
        out.append(chunk, to - chunk);
    } while (status == U_BUFFER_OVERFLOW_ERROR);
    return U_SUCCESS(status) ? Error::kNone : Error::kInvalidEncoding;
}

constexpr unichar kFirstCombiningMark = 0x300;

/// The first unit from `position` on that is not below the first mark, found eight at a time; the end when none is.
size_t FindFromFirstMark(View text, size_t position) {
#if defined(__SSE2__)
    // SSE2 compares 16-bit units only as signed numbers, so a saturating subtraction does the
    // unsigned test: 0x0041 minus 0x02FF gives 0, while 0x0301 gives 2. A unit is below the first
    // mark exactly when the result is 0.
    const __m128i below = _mm_set1_epi16(kFirstCombiningMark - 1);
    for (constexpr size_t kStep = sizeof(__m128i) / sizeof(unichar); position + kStep <= text.size();) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + position));
        const __m128i above = _mm_subs_epu16(units, below);
        // All sixteen mask bits are set only if all eight units are below the first mark.
        // Otherwise the plain loop finds the exact unit within this block.
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(above, _mm_setzero_si128())) != 0xFFFF) break;
        position += kStep;
    }
#endif
    while (position < text.size() && text[position] < kFirstCombiningMark) ++position;
    return position;
}

// Composes the text from the given place on, and leaves it untouched when nothing there can
// combine. It may also change the grapheme just before that place, so callers must not rely on
// earlier offsets near it.
void ComposeFrom(unistring& text, size_t start) {
    if (FindFromFirstMark(text.view(), start) == text.size()) return;
    // The block may begin with the accent of the character before it.
    start = PreviousGrapheme(text, start);
    const View tail = text.view().substr(start);
    const auto composes = [](unichar unit) {
        constexpr unichar kFirstJamo = 0x1100;
        constexpr unichar kLastJamo = 0x11FF;
        // Conjoining Hangul letters count as well as marks, because composition joins them into
        // syllables: U+1112 U+1161 U+11AB become U+D55C.
        return IsCombiningMark(unit) || (unit >= kFirstJamo && unit <= kLastJamo);
    };
    // Without anything to compose, normalising could only swap compatibility ideographs for others. Most units of
    // such a block are still below the first mark, and need no look-up.
    for (size_t at = FindFromFirstMark(tail, 0); at < tail.size(); at = FindFromFirstMark(tail, at + 1)) {
        if (!composes(tail[at])) continue;
        // The tail is a view into the text being replaced, so it must not be read after this;
        // hence the return at once.
        text.replace(start, unistring::npos, Compose(tail));
        return;
    }
}

}  // namespace

void AppendUTF8(std::string& out, View text) {
    // Counts one byte per unit, one more from U+0080 and another from U+0800. That is exact except
    // for surrogate pairs, which count as six bytes and take four, so the final resize trims the
    // surplus.
    size_t size = text.size();
    for (unichar unit : text) size += (unit >= 0x80) + (unit >= 0x800);
    size_t written = out.size();
    out.resize(written + size);
    char* bytes = out.data();
    for (size_t position = 0; position < text.size();) {
        if (text[position] < 0x80) {
            bytes[written++] = static_cast<char>(text[position++]);
            continue;
        }
        const char32_t c = NextCodePoint(text, position);
        // A lone surrogate has no valid form in UTF-8. Its replacement takes three bytes, just
        // what was counted for it, so the unchecked write stays within the room.
        U8_APPEND_UNSAFE(bytes, written, U_IS_SURROGATE(c) ? kReplacementCharacter : c);
    }
    out.resize(written);
}

std::string ToUTF8(View text) {
    std::string bytes;
    AppendUTF8(bytes, text);
    return bytes;
}

bool IsValidUTF8(std::string_view bytes) { return FindInvalidUTF8(bytes) == std::string_view::npos; }

// Gives the offset of the first byte of the bad sequence, or npos when there is none. For 61 62 FF
// it is 2. A sequence cut off by the end counts as invalid here, and empty input is valid.
size_t FindInvalidUTF8(std::string_view bytes) {
    for (size_t position = 0; position < bytes.size();) {
        position += CountASCII(bytes.data(), position, bytes.size());
        if (position == bytes.size()) break;
        const size_t start = position;
        UChar32 c;
        U8_NEXT(bytes.data(), position, bytes.size(), c);
        if (c < 0) return start;
    }
    return std::string_view::npos;
}

// Gives an empty name for an encoding that is not in the table.
std::string_view GetEncodingName(Encoding encoding) {
    const auto entry = std::ranges::find(kEncodings, encoding, &EncodingEntry::encoding);
    return entry == std::end(kEncodings) ? std::string_view() : entry->name;
}

Encoding GetEncodingFromName(std::string_view name) {
    // ICU knows many spellings of a charset. Reducing both the wanted name and the table's
    // converter names to ICU's own first name makes them comparable; an unknown name gives an
    // empty text.
    const auto canonical = [](const char* alias) {
        UErrorCode status = U_ZERO_ERROR;
        const char* found = ucnv_getAlias(alias, 0, &status);
        return std::string_view(found ? found : "");
    };
    // The copy adds the terminating zero that ICU needs and a view need not have.
    const std::string_view wanted = canonical(std::string(name).c_str());
    if (wanted.empty()) return Encoding::kNone;
    // Plain UTF-16 says nothing of byte order and has no entry in the table, so it is taken as
    // little-endian.
    if (wanted == "UTF-16") return Encoding::kUTF16LE;
    for (const EncodingEntry& entry : kEncodings) {
        if (canonical(entry.converter) == wanted) return entry.encoding;
    }
    return Encoding::kNone;
}

// Appends to the output and is fit for input read in blocks. A sequence cut short is no error: for
// 61 E2 82 it appends one unit, sets consumed to 1, and the caller passes the last two bytes again
// with the next block. At an invalid sequence the units before it stay, and consumed tells where
// it begins.
Error ConvertToUTF16(std::string_view bytes, Encoding encoding, unistring& out, size_t& consumed) {
    consumed = 0;
    if (bytes.empty()) return {};
    const size_t start = out.size();
    Decoded decoded;
    if (IsUTF8(encoding)) {
        out.resize(start + bytes.size());
        unichar* to = out.data() + start;
        decoded = DecodeUTF8(bytes, to);
        out.resize(to - out.data());
    } else if (UConverter* converter = ConverterFor(encoding)) {
        decoded = Decode(converter, bytes, out);
    } else {
        return Error::kInvalidEncoding;
    }
    consumed = decoded.valid;
    // Starting at the old end lets an accent that opens this block join a letter from the block
    // before.
    ComposeFrom(out, start);
    return decoded.stop == Stop::kInvalid ? Error::kInvalidEncoding : Error::kNone;
}

// Empty text succeeds for any encoding. Otherwise an encoding without a converter reaches Encode
// as null and is refused there.
Error ConvertFromUTF16(View text, Encoding encoding, std::string& out) {
    if (text.empty()) return {};
    if (!IsUTF8(encoding)) return Encode(ConverterFor(encoding), text, out);
    AppendUTF8(out, text);
    return {};
}

Error ConvertFromUTF16(View text, Encoding encoding, void* buffer, size_t capacity, size_t& written) {
    std::string bytes;
    const Error error = ConvertFromUTF16(text, encoding, bytes);
    // Set before the checks, so a caller whose buffer is too small learns the size it needs. The
    // buffer is written only on success.
    written = bytes.size();
    if (error) return error;
    if (written > capacity) return Error::kBufferTooSmall;
    std::ranges::copy(bytes, static_cast<char*>(buffer));
    return {};
}

// Tries three forms in turn: plain bytes when each unit is its own byte, then ICU's compression,
// and last each unit quoted in three bytes. A lone U+D800 becomes 0E D8 00.
std::string CompressSCSU(View text) {
    if (std::ranges::all_of(text, IsOwnSCSUByte)) return std::string(text.begin(), text.end());
    std::string bytes;
    if (!HasLoneSurrogate(text) && !Encode(SCSUConverter(), text, bytes)) return bytes;
    // A failed attempt may have left some bytes, which would spoil the quoted form.
    bytes.clear();
    // ICU refuses lone surrogates, which the scheme can quote like any other unit.
    for (unichar unit : text) bytes += {kSCSUQuoteUnit, static_cast<char>(unit >> 8), static_cast<char>(unit)};
    return bytes;
}

// Gives the same bytes as CompressSCSU, but writes the simple case straight into the output
// without a text in between.
void AppendSCSU(View text, std::string& out) {
    if (!std::ranges::all_of(text, IsOwnSCSUByte)) {
        out += CompressSCSU(text);
        return;
    }
    const size_t start = out.size();
    out.resize(start + text.size());
    std::ranges::transform(text, out.begin() + static_cast<std::ptrdiff_t>(start),
                           [](unichar unit) { return static_cast<char>(unit); });
}

// The reverse of CompressSCSU; the old content of the output is dropped. Input that ends inside a
// sequence is an error here, unlike in ConvertToUTF16, and the units decoded before a stop remain
// in the output.
Error ExpandSCSU(std::string_view bytes, unistring& out) {
    out.clear();
    if (std::ranges::all_of(bytes, [](uint8_t byte) { return IsOwnSCSUByte(byte); })) {
        out.resize(bytes.size());
        std::ranges::transform(bytes, out.begin(), [](uint8_t byte) { return unichar{byte}; });
        return {};
    }
    UConverter* converter = SCSUConverter();
    return converter && Decode(converter, bytes, out).stop == Stop::kEnd ? Error::kNone : Error::kInvalidEncoding;
}

// Opens a converter of its own instead of borrowing the thread's, which others reset and which
// could not hold state from one piece to the next. A failed open makes the decoder invalid from
// the start.
PieceDecoder::PieceDecoder(Scheme scheme) : mScheme(scheme) {
    if (scheme == Scheme::kSCSU) mConverter = OpenConverter("SCSU", true);
    mValid = scheme == Scheme::kUTF8 || mConverter;
}

PieceDecoder::~PieceDecoder() { ucnv_close(mConverter); }

// Failure is lasting: after one bad piece the later ones are not looked at, and the result stays
// false.
bool PieceDecoder::Add(std::string_view piece, bool last) {
    if (mValid) mValid = mScheme == Scheme::kUTF8 ? AddUTF8(piece, last) : AddSCSU(piece, last);
    return mValid;
}

bool PieceDecoder::AddUTF8(std::string_view piece, bool last) {
    const auto isTrail = [](char byte) { return (static_cast<uint8_t>(byte) & 0xC0) == 0x80; };
    // Holds the bytes not yet decoded, at most three from the piece before, so a sequence split
    // between pieces is whole again here.
    mCarry += piece;
    std::string_view bytes = mCarry;
    // A sequence starts at a byte that is no trail byte, so the text is cut before the last of those, which keeps each
    // sequence whole; a cut after three trail bytes ends a sequence, or the text is invalid anyway.
    size_t cut = bytes.size();
    if (!last) {
        // With 41 E2 82 at the end, 82 is a trail byte and E2 is not, so the last two bytes wait
        // for the next piece. A final ASCII byte waits too, although it is complete.
        for (size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
            if (!isTrail(bytes[bytes.size() - back])) {
                cut = bytes.size() - back;
                break;
            }
        }
    }
    // Only the number of units is wanted; the decoded text itself is thrown away.
    std::u16string units(cut, u'\0');
    unichar* to = units.data();
    // A cut-short sequence fails as well as an invalid one, which is how an incomplete end is
    // noticed once the last piece is in.
    if (DecodeUTF8(bytes.substr(0, cut), to).stop != Stop::kEnd) return false;
    mUnits += static_cast<uint64_t>(to - units.data());
    mCarry.erase(0, cut);
    return true;
}

bool PieceDecoder::AddSCSU(std::string_view piece, bool last) {
    const char* from = piece.data();
    const char* const end = from + piece.size();
    UErrorCode status;
    do {
        unichar chunk[kChunkSize];
        unichar* to = chunk;
        status = U_ZERO_ERROR;
        // The converter is not reset between pieces: it remembers its windows and any half-read
        // character. Flushing on the last piece reports a character left incomplete, and the loop
        // body runs once even when that piece is empty.
        ucnv_toUnicode(mConverter, &to, std::end(chunk), &from, end, nullptr, last, &status);
        mUnits += static_cast<uint64_t>(to - chunk);
    } while (status == U_BUFFER_OVERFLOW_ERROR || (U_SUCCESS(status) && from != end));
    return U_SUCCESS(status);
}

std::unique_ptr<char[]> GetCString(const unichar* text, size_t length, Encoding encoding) {
    std::string bytes;
    ConvertFromUTF16({text, length}, encoding, bytes);
    // The array starts out zeroed and has one element more than the bytes, which provides the
    // terminator.
    auto copy = std::make_unique<char[]>(bytes.size() + 1);
    std::ranges::copy(bytes, copy.get());
    return copy;
}

}  // namespace Zelto::Unicode

namespace Zelto {

unistring& unistring::AppendUTF8(std::string_view bytes) {
    Unicode::DecodeLeniently(bytes, Encoding::kUTF8, *this);
    return *this;
}

std::string unistring::ToUTF8() const { return Unicode::ToUTF8(*this); }

std::string unistring::ConvertToStdString(Encoding encoding) const {
    std::string bytes;
    Unicode::ConvertFromUTF16(*this, encoding, bytes);
    return bytes;
}

// Replaces the whole content. On malformed bytes the error comes together with a usable text that
// has replacement characters in it. Accents are not composed, unlike in ConvertToUTF16.
Error unistring::ConvertFromStdString(std::string_view bytes, Encoding encoding) {
    clear();
    return Unicode::DecodeLeniently(bytes, encoding, *this) ? Error::kNone : Error::kInvalidEncoding;
}

// A null pointer reads as empty text.
Error unistring::ConvertFromCString(const char* bytes, Encoding encoding) {
    return ConvertFromStdString(bytes ? bytes : "", encoding);
}

Error unistring::ConvertFromNonUnichars(const void* bytes, size_t length, Encoding encoding) {
    return ConvertFromStdString({static_cast<const char*>(bytes), length}, encoding);
}

// The length goes in as the size of the buffer and comes out as the number of bytes needed. One
// variable can serve for both because the capacity is passed by value before the count is written.
Error unistring::ConvertToNonUnichars(void* buffer, size_t& length, Encoding encoding) const {
    return Unicode::ConvertFromUTF16(*this, encoding, buffer, length, length);
}

}  // namespace Zelto
