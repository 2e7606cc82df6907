#pragma once

#include "basekit/core/Error.h"
#include "basekit/text/Encoding.h"
#include "basekit/text/unistring.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct UConverter;

/// Characters, encodings and text boundaries. Nothing here depends on a locale; everything is thread-safe.
namespace Zelto::Unicode {

using View = std::u16string_view;

inline const unistring kEmptyString;
inline constexpr View kTFXML_BeginCDATA = u"<![CDATA[";
inline constexpr View kTFXML_EndCDATA = u"]]>";
inline constexpr View kTFXML_amp = u"&amp;";
inline constexpr View kTFXML_lt = u"&lt;";
inline constexpr View kTFXML_gt = u"&gt;";
inline constexpr View kTFXML_quot = u"&quot;";
inline constexpr View kTFXML_apos = u"&apos;";

inline constexpr unichar kTab = u'\t';
inline constexpr unichar kLineFeed = u'\n';
/// Stored text breaks its lines and separates its values with this.
inline constexpr unichar kReturn = u'\r';
inline constexpr unichar kPilcrow = u'\u00B6';
inline constexpr unichar kEllipsis = u'\u2026';
inline constexpr unichar kLineSeparator = u'\u2028';
inline constexpr unichar kParagraphSeparator = u'\u2029';
inline constexpr unichar kByteOrderMark = u'\uFEFF';
inline constexpr unichar kReplacementCharacter = u'\uFFFD';

// Characters

constexpr bool IsLeadSurrogate(char32_t c) { return (c & ~0x3FFu) == 0xD800; }
constexpr bool IsTrailSurrogate(char32_t c) { return (c & ~0x3FFu) == 0xDC00; }
constexpr bool IsASCIIDigit(char32_t c) { return c >= U'0' && c <= U'9'; }
constexpr bool IsASCIILetter(char32_t c) { return (c | 0x20) >= U'a' && (c | 0x20) <= U'z'; }
constexpr bool IsLineBreak(char32_t c) {
    return c == kReturn || c == kLineFeed || c == kLineSeparator || c == kParagraphSeparator;
}
/// White space, tabs and line breaks included.
bool IsSpace(char32_t c);
bool IsLetter(char32_t c);
/// A decimal digit of any script.
bool IsDigit(char32_t c);
bool IsAlphanumeric(char32_t c);
bool IsPunctuation(char32_t c);
bool IsCombiningMark(char32_t c);
bool IsIdeograph(char32_t c);
/// The value of a decimal digit of any script, else -1.
int DigitValue(char32_t c);
/// The value of an ASCII hexadecimal digit in either case, else -1.
int HexToNybble(char32_t c);
/// The upper-case digit of the low four bits.
constexpr unichar NybbleToHex(unsigned value) { return u"0123456789ABCDEF"[value & 0xF]; }
/// The simple mappings, which keep the length.
unichar FoldCase(unichar c);
unichar ToUpper(unichar c);
unichar ToLower(unichar c);
/// The full title-case mapping of one code point, which may be longer: "ǆ" gives "ǅ", and "ß" gives "Ss".
unistring ToTitle(char32_t c);
/// The plain or the formal Kanji numeral of an ASCII digit; any other character is returned as it is.
unichar GetAsKanjiNumeral(unichar digit);
unichar GetAsOldKanjiNumeral(unichar digit);

/// The code point at `position`, which moves past it. A lone surrogate is returned as it is.
char32_t NextCodePoint(View text, size_t& position);
size_t CountCodePoints(View text);

// Strings

bool CaseInsensitiveEqual(View a, View b);
int CaseInsensitiveCompare(View a, View b);
/// The simple case folding of each code point, those outside the Basic Multilingual Plane too, which keeps the
/// length. The comparisons above and `unistring::Folded` fold unit by unit, as the keys that files hold were made.
unistring FoldCodePoints(View text);
/// The text without the white space around it.
View Trim(View text);
/// Canonically composed (NFC) or decomposed (NFD).
unistring Compose(View text);
unistring Decompose(View text);
/// Whether Compose would give the text as it is.
bool IsComposed(View text);
/// Compatibility forms in place of their originals and case folded (NFKC_Casefold); the text as it is where that
/// cannot be made.
unistring FoldCompatibly(View text);
/// The unsigned decimal number at the start, after any spaces; 0 when there is none. Saturates.
uint64_t StringToNumber(View text);
/// `pattern` with "^1" to "^4" replaced by the parameters, in one pass.
unistring ParamText(View pattern, View first, View second = {}, View third = {}, View fourth = {});
/// The text as it stands between the quotes of a formula's literal: backslashes, quotes and pilcrows get a backslash,
/// and line breaks become pilcrows.
unistring MakeLiteral(View text);
/// Undoes MakeLiteral and the quotes around it. A text that is not in quotes is returned as it is.
unistring StripQuotations(View text);

// Graphemes: what the user sees as one character

/// The end of the grapheme that starts at `position`, or the length of the text.
size_t NextGrapheme(View text, size_t position);
/// The start of the grapheme that holds the unit before `position`, or 0.
size_t PreviousGrapheme(View text, size_t position);
size_t CountGraphemes(View text);
/// The position after the first `count` graphemes, or the length of the text.
size_t SkipGraphemes(View text, size_t count);
/// Whether a grapheme starts at `position`; true at either end of the text.
bool IsGraphemeBoundary(View text, size_t position);
/// A quick test: when true, every code unit is a grapheme.
bool HasSimpleGraphemes(View text);
/// Whether a grapheme ends between two neighbouring code units.
bool IsComplexGraphemeBreak(unichar before, unichar after);

enum class Truncation : uint8_t {
    kPlain = 0,
    kEllipsis = 1,  ///< the last unit that fits is an ellipsis, unless nothing else would be left
};
/// Cuts the text between graphemes to at most `maxLength` code units. Returns whether it was too long.
bool TruncateGraphemes(unistring& text, size_t maxLength, Truncation option = Truncation::kEllipsis);

/// How many characters of a text from outside, such as a value or a name, a message quotes.
inline constexpr size_t kMostQuotedCharacters = 200;
/// The text as a message quotes it: a longer one by its first `most` characters, cut between graphemes, and "…". It
/// reads no further than the character after them, so that a text of megabytes costs no more than a short one.
unistring QuotedInPart(View text, size_t most = kMostQuotedCharacters);

// Encodings

std::string ToUTF8(View text);
void AppendUTF8(std::string& out, View text);
bool IsValidUTF8(std::string_view bytes);
/// The offset of the first byte that begins no UTF-8 character; npos when there is none.
size_t FindInvalidUTF8(std::string_view bytes);
/// The name by which mail, HTML and XML know the encoding; empty when the number is none.
std::string_view GetEncodingName(Encoding encoding);
/// Takes the usual aliases too; kNone for an unknown name.
Encoding GetEncodingFromName(std::string_view name);

/// Decodes one block of a stream and appends it, composed, to `out`. A sequence that the block's end cuts off is no
/// error: `consumed` then falls short of the size, and the rest belongs before the next block. Invalid bytes give
/// kInvalidEncoding, with `consumed` at the first of them.
Error ConvertToUTF16(std::string_view bytes, Encoding encoding, unistring& out, size_t& consumed);
/// Appends the encoded text to `out`, substituting characters that the encoding lacks.
Error ConvertFromUTF16(View text, Encoding encoding, std::string& out);
/// The same into a buffer. Fails with kBufferTooSmall, and then `written` is the size that is needed.
Error ConvertFromUTF16(View text, Encoding encoding, void* buffer, size_t capacity, size_t& written);
/// The encoded text with a terminating zero.
std::unique_ptr<char[]> GetCString(const unichar* text, size_t length, Encoding encoding = Encoding::kUTF8);

/// The Standard Compression Scheme for Unicode. Any code units survive, lone surrogates included.
std::string CompressSCSU(View text);
/// Appends to `out` what CompressSCSU gives, with no copy of its own where the text is Latin-1 alone.
void AppendSCSU(View text, std::string& out);
/// Replaces `out`. Fails with kInvalidEncoding.
Error ExpandSCSU(std::string_view bytes, unistring& out);

/// Tells whether a text that comes a piece at a time is valid, as ExpandSCSU, or a decoding of UTF-8 that fails over
/// any malformed sequence, tells of it whole, and counts its units; holds no more than a few of its bytes.
class PieceDecoder {
public:
    enum class Scheme { kSCSU, kUTF8 };

    explicit PieceDecoder(Scheme scheme);
    PieceDecoder(const PieceDecoder&) = delete;
    PieceDecoder& operator=(const PieceDecoder&) = delete;
    ~PieceDecoder();

    /// Takes the next piece, `last` for the final one; false once the text is known to be invalid.
    bool Add(std::string_view piece, bool last);
    /// The units of what was valid so far.
    uint64_t GetUnitCount() const { return mUnits; }

private:
    bool AddUTF8(std::string_view piece, bool last);
    bool AddSCSU(std::string_view piece, bool last);

    const Scheme mScheme;
    UConverter* mConverter = nullptr;
    /// The bytes of a UTF-8 sequence that the last piece cut off.
    std::string mCarry;
    uint64_t mUnits = 0;
    bool mValid = true;
};

/// Whether UTF-8 text of at least three characters, white space (spaces and the controls 9 to 13) aside, is enclosed
/// as a JSON array is or, unless `arraysOnly`, as an object is.
bool MayBeJson(std::string_view text, bool arraysOnly);

}  // namespace Zelto::Unicode
