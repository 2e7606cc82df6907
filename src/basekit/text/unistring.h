#pragma once

#include "basekit/core/Error.h"
#include "basekit/text/Encoding.h"

#include <compare>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace Zelto {

class unistring;

/// Anything that is UTF-16 text: a u"..." literal, a unistring, a std::u16string or a view.
template <class T>
concept UnicodeText = std::is_convertible_v<const T&, std::u16string_view> && !std::is_null_pointer_v<T>;

/// A UTF-16 string. Positions and lengths count code units, and ranges that pass the end are cut short. Strings are
/// ordered by code unit, a prefix first. Needs no set-up, so it may be used by static initialisers.
///
/// The lower-case members behave as those of std::u16string.
class unistring {
public:
    using View = std::u16string_view;
    using Encoding = Unicode::Encoding;
    using value_type = char16_t;
    using size_type = size_t;
    using iterator = std::u16string::iterator;
    using const_iterator = std::u16string::const_iterator;
    static constexpr size_t npos = std::u16string::npos;

    unistring() = default;
    unistring(const char16_t* text) : mUnits(text ? View(text) : View()) {}
    unistring(View text) : mUnits(text) {}
    unistring(const std::u16string& text) : mUnits(text) {}
    unistring(std::u16string&& text) noexcept : mUnits(std::move(text)) {}
    unistring(const char16_t* text, size_t length) : mUnits(View(text, length)) {}
    unistring(size_t count, char16_t unit) : mUnits(count, unit) {}
    /// Decodes bytes; what is malformed becomes U+FFFD.
    explicit unistring(std::string_view bytes, Encoding encoding = Encoding::kUTF8);
    static unistring FromUTF8(std::string_view bytes) { return unistring(bytes); }
    static unistring FromCodePoint(char32_t codePoint);

    operator View() const noexcept { return mUnits; }
    View view() const noexcept { return mUnits; }
    const std::u16string& str() const noexcept { return mUnits; }
    const char16_t* c_str() const noexcept { return mUnits.c_str(); }
    const char16_t* data() const noexcept { return mUnits.data(); }
    char16_t* data() noexcept { return mUnits.data(); }
    size_t size() const noexcept { return mUnits.size(); }
    size_t length() const noexcept { return mUnits.size(); }
    bool empty() const noexcept { return mUnits.empty(); }
    bool IsEmpty() const noexcept { return mUnits.empty(); }
    char16_t operator[](size_t index) const { return mUnits[index]; }
    char16_t& operator[](size_t index) { return mUnits[index]; }
    char16_t front() const { return mUnits.front(); }
    char16_t back() const { return mUnits.back(); }
    iterator begin() noexcept { return mUnits.begin(); }
    iterator end() noexcept { return mUnits.end(); }
    const_iterator begin() const noexcept { return mUnits.begin(); }
    const_iterator end() const noexcept { return mUnits.end(); }

    // Editing

    void clear() noexcept { mUnits.clear(); }
    void reserve(size_t size) { mUnits.reserve(size); }
    size_t capacity() const noexcept { return mUnits.capacity(); }
    void shrink_to_fit() { mUnits.shrink_to_fit(); }
    void resize(size_t size, char16_t fill = 0) { mUnits.resize(size, fill); }
    void swap(unistring& other) noexcept { mUnits.swap(other.mUnits); }
    void push_back(char16_t unit) { mUnits.push_back(unit); }
    void pop_back() { mUnits.pop_back(); }
    unistring& assign(View text);
    unistring& append(View text);
    unistring& append(const char16_t* text, size_t length) { return append(View(text, length)); }
    unistring& append(size_t count, char16_t unit);
    unistring& insert(size_t position, View text) { return replace(position, 0, text); }
    unistring& insert(size_t position, size_t count, char16_t unit);
    unistring& erase(size_t position = 0, size_t count = npos) { return replace(position, count, {}); }
    unistring& replace(size_t position, size_t count, View text);
    unistring substr(size_t position, size_t count = npos) const;
    unistring& operator+=(View text) { return append(text); }
    unistring& operator+=(char16_t unit) {
        mUnits.push_back(unit);
        return *this;
    }
    unistring& AppendUTF8(std::string_view bytes);
    unistring& AppendCodePoint(char32_t codePoint);

    /// Replaces in one pass, so `to` may contain `from`. Returns the number of replacements.
    size_t ReplaceAll(View from, View to);
    size_t ReplaceAll(char16_t from, char16_t to);
    /// Replaces each line break (CR, LF, CR LF as one, U+2028, U+2029).
    void ReplaceAllNewLines(View replacement);
    void ReplaceAllNewLines(char16_t replacement = u'\r') { ReplaceAllNewLines(View(&replacement, 1)); }
    /// Removes every occurrence.
    void DeleteChar(char16_t unit);

    // "Space" is any Unicode white space, tabs and line breaks included.
    unistring& RemoveLeadingSpaces();
    unistring& RemoveTrailingSpaces();
    unistring& Trim() { return RemoveTrailingSpaces().RemoveLeadingSpaces(); }
    unistring Trimmed() const;
    bool ContainsNonSpace() const;
    /// The first position from `position` on that holds no space, or size().
    size_t SkipWhitespace(size_t position) const;

    enum class Cleanup : uint8_t {
        kLabel = 0,      ///< drops a trailing ellipsis and mnemonics in parentheses: "Open(&O)..." becomes "Open"
        kMnemonics = 3,  ///< drops the mnemonic markers: "&Open" becomes "Open", and "&&" one ampersand
    };
    /// Makes the text of a menu item or a control fit for showing elsewhere. Never empties a text.
    unistring& CleanupString(Cleanup mode);

    // Searching

    size_t find(View text, size_t from = 0) const noexcept { return view().find(text, from); }
    size_t find(char16_t unit, size_t from = 0) const noexcept { return view().find(unit, from); }
    size_t rfind(View text, size_t from = npos) const noexcept { return view().rfind(text, from); }
    size_t rfind(char16_t unit, size_t from = npos) const noexcept { return view().rfind(unit, from); }
    size_t find_first_of(View units, size_t from = 0) const noexcept { return view().find_first_of(units, from); }
    size_t find_last_of(View units, size_t from = npos) const noexcept { return view().find_last_of(units, from); }
    size_t find_first_not_of(View units, size_t from = 0) const noexcept {
        return view().find_first_not_of(units, from);
    }
    size_t find_last_not_of(View units, size_t from = npos) const noexcept {
        return view().find_last_not_of(units, from);
    }
    bool contains(View text) const noexcept { return find(text) != npos; }
    bool contains(char16_t unit) const noexcept { return find(unit) != npos; }
    bool starts_with(View text) const noexcept { return view().starts_with(text); }
    bool starts_with(char16_t unit) const noexcept { return view().starts_with(unit); }
    bool ends_with(View text) const noexcept { return view().ends_with(text); }
    bool ends_with(char16_t unit) const noexcept { return view().ends_with(unit); }
    int compare(View text) const noexcept { return view().compare(text); }

    // Case. The comparisons fold unit by unit (Unicode::FoldCase), whatever the locale.

    bool CaseInsensitiveEqual(View other) const;
    /// Below, equal to or above 0.
    int CaseInsensitiveCompare(View other) const;
    size_t CaseInsensitiveFind(View text, size_t from = 0) const;
    bool CaseInsensitiveContains(View text) const { return CaseInsensitiveFind(text) != npos; }
    bool CaseInsensitiveStartsWith(View text) const;
    bool CaseInsensitiveEndsWith(View text) const;
    /// In place, with the full mappings: the length may change.
    unistring& Lowercase();
    unistring& Uppercase();
    unistring Lowercased() const;
    unistring Uppercased() const;
    /// Equal for exactly the texts that CaseInsensitiveEqual finds equal.
    unistring Folded() const;

    // Splitting and joining

    /// The pieces between separators, empty ones included; the empty text has none.
    std::vector<unistring> Split(View separator) const;
    std::vector<unistring> Split(char16_t separator) const { return Split(View(&separator, 1)); }
    /// The non-empty pieces between any of the `separators`.
    std::vector<unistring> Tokenize(View separators) const;
    static unistring Join(std::span<const unistring> pieces, View separator);
    /// Reads from `position` up to the first `separator` or `closing` that is neither nested nor quoted, and leaves
    /// `position` on that character (or at the end). The token comes without the spaces around it.
    unistring GetToken(size_t& position, char16_t separator, char16_t closing, char16_t nesting, char16_t quote) const;
    /// Reads the items of a list; `position` is on its `nesting` character or just after it, and is left after its
    /// `closing`. Gives nothing, and leaves `position` alone, when the list is not closed.
    std::optional<std::vector<unistring>> GetTokens(size_t& position, char16_t separator = u',',
                                                    char16_t closing = u')', char16_t nesting = u'(',
                                                    char16_t quote = u'\'') const;

    // Numbers

    /// Plain decimal text.
    template <std::integral T>
    static unistring NumToString(T number) {
        return unistring().AppendNumber(number);
    }
    /// The shortest text that reads back as the same value, with "." for the point.
    static unistring NumToString(double number);
    template <std::integral T>
    unistring& AppendNumber(T number) {
        if constexpr (std::is_signed_v<T>) {
            return AppendSigned(number);
        } else {
            return AppendUnsigned(number);
        }
    }
    /// The whole number at the start, after any spaces and a sign; 0 when there is none. Saturates.
    int64_t StringToNum(int base = 10) const;
    /// The number when the text is nothing but an optional sign and digits, and it fits.
    std::optional<int64_t> ToInteger(int base = 10) const;
    /// The number when the text is one finite decimal number with "." for the point, spaces around it aside.
    std::optional<double> ToDouble() const;
    /// Whether the text is nothing but an optional sign and digits.
    bool IsAnInteger(int base = 10) const;
    /// The number that the text from `position` to its end spells in digits, else 0.
    uint64_t ExtractTrailingNumber(size_t position) const;

    // Bytes. Malformed bytes decode to U+FFFD; characters that an encoding lacks are substituted.

    std::string ToUTF8() const;
    std::string ConvertToStdString(Encoding encoding = Encoding::kUTF8) const;
    /// Each replaces the content. kInvalidEncoding tells that something had to be replaced.
    Error ConvertFromStdString(std::string_view bytes, Encoding encoding = Encoding::kUTF8);
    Error ConvertFromCString(const char* bytes, Encoding encoding = Encoding::kUTF8);
    Error ConvertFromNonUnichars(const void* bytes, size_t length, Encoding encoding = Encoding::kUTF8);
    /// `length` is the size of the buffer on entry and the bytes written on return. Fails with kBufferTooSmall.
    Error ConvertToNonUnichars(void* buffer, size_t& length, Encoding encoding = Encoding::kUTF8) const;

    /// A copy that a message may quote to a terminal: each control character but the line feed (U+0000 to U+001F and
    /// U+007F to U+009F) becomes a visible escape, "\t", "\r" or "\x1B", so that the text cannot steer the terminal.
    static unistring ShowingControls(View text);

    // XML and URLs

    /// A copy that an XML parser reads back as `text`, from element content or a double-quoted attribute: the
    /// reserved characters, tabs and line breaks become references, and characters that XML forbids are dropped.
    /// A text that is one CDATA section, as WrapWithCDATAIfSafe makes it, passes unchanged (so it fits content only).
    static unistring ConvertToXMLEntities(View text);
    /// As ConvertToXMLEntities without the exception for CDATA: for attributes, and for text that was never wrapped.
    /// Leaves out the characters that XML 1.0 cannot carry.
    static unistring EscapeXML(View text);
    /// The same; `leftOut` tells whether it left out any.
    static unistring EscapeXML(View text, bool& leftOut);
    /// Whether XML 1.0 can carry every character of the text: none of U+0000 to U+001F but tab, line feed and return,
    /// no lone surrogate, no U+FFFE or U+FFFF.
    static bool CanStandInXML(View text);
    /// Leaves out the characters that XML 1.0 cannot carry.
    static unistring WithoutWhatXMLCannotCarry(View text);
    /// `text` between CDATA markers when a parser would read exactly that text back, else `text` itself. A carriage
    /// return is unsafe, as parsers turn it into a line feed, unless `allowReturns` says that the reader undoes that.
    static unistring WrapWithCDATAIfSafe(View text, bool allowReturns = false);
    /// The address as a browser takes it: trimmed, with a scheme, and with what a URL cannot hold percent-encoded.
    unistring GetAsWebViewerURL() const;

    template <UnicodeText T>
    friend bool operator==(const unistring& a, const T& b) {
        return a.view() == View(b);
    }
    template <UnicodeText T>
    friend std::strong_ordering operator<=>(const unistring& a, const T& b) {
        return a.view() <=> View(b);
    }
    template <UnicodeText T>
    friend unistring operator+(const unistring& a, const T& b) {
        return Concat(a, b);
    }
    template <UnicodeText T>
    friend unistring operator+(unistring&& a, const T& b) {
        return std::move(a.append(b));
    }
    template <UnicodeText T>
    requires(!std::is_base_of_v<unistring, T>) friend unistring operator+(const T& a, const unistring& b) {
        return Concat(a, b);
    }
    friend unistring operator+(unistring a, std::same_as<char16_t> auto b) { return std::move(a += b); }
    friend unistring operator+(std::same_as<char16_t> auto a, const unistring& b) { return Concat(View(&a, 1), b); }

private:
    static unistring Concat(View a, View b);
    unistring& AppendSigned(int64_t number);
    unistring& AppendUnsigned(uint64_t number);

    std::u16string mUnits;
};

/// Writes UTF-8.
std::ostream& operator<<(std::ostream& out, const unistring& text);
/// Lets test failures show the text and not a list of code units.
void PrintTo(const unistring& text, std::ostream* out);

/// The order, hash and equality of containers whose keys ignore case.
struct CaseInsensitiveLess {
    using is_transparent = void;
    bool operator()(std::u16string_view a, std::u16string_view b) const;
};
struct CaseInsensitiveHash {
    using is_transparent = void;
    size_t operator()(std::u16string_view text) const;
};
struct CaseInsensitiveEqualTo {
    using is_transparent = void;
    bool operator()(std::u16string_view a, std::u16string_view b) const;
};

}  // namespace Zelto

template <>
struct std::hash<Zelto::unistring> {
    using is_transparent = void;
    size_t operator()(std::u16string_view text) const noexcept { return std::hash<std::u16string_view>()(text); }
};
