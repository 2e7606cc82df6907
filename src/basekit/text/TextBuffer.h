#pragma once

#include "basekit/core/Error.h"
#include "basekit/text/unistring.h"

#include <cstddef>
#include <functional>
#include <string_view>

namespace Zelto {

/// The characters of a text. Positions count UTF-16 units, and ranges that pass the end are cut short. An edit fails
/// only when the text would pass kMaxLength (kOutOfMemory), and then changes nothing.
class TextBuffer {
public:
    using View = std::u16string_view;
    /// As a position or a length: to the end. As an answer: not found.
    static constexpr size_t kEnd = 0xFFFFFFFF;
    static constexpr size_t kMaxLength = size_t{1} << 30;

    TextBuffer() = default;
    explicit TextBuffer(unistring characters) : mCharacters(std::move(characters)) {}
    TextBuffer(const TextBuffer&) = default;
    TextBuffer(TextBuffer&&) = default;
    TextBuffer& operator=(const TextBuffer&) = default;
    TextBuffer& operator=(TextBuffer&&) = default;
    virtual ~TextBuffer() = default;

    const unistring& GetString() const { return mCharacters; }
    View view() const { return mCharacters; }
    size_t size() const { return mCharacters.size(); }
    bool empty() const { return mCharacters.empty(); }
    size_t GetSize() const { return size(); }
    bool IsEmpty() const { return empty(); }
    /// 0 past the end.
    unichar operator[](size_t position) const { return position < size() ? mCharacters[position] : u'\0'; }
    /// Copies characters out. A start past the end gives kOutOfRange and the empty text.
    Error Get(unistring& out, size_t start = 0, size_t length = kEnd) const;

    /// Replaces everything, styles included.
    Error Set(View characters);
    /// The same, taking the string's storage over.
    Error Adopt(unistring&& characters);
    /// Replaces everything with decoded bytes, as unistring::ConvertFromStdString does.
    Error ConvertFromNonUnichars(const void* bytes, size_t length, Unicode::Encoding encoding);
    /// Replaces everything with one character for each byte, its value that byte's: Latin-1, and so also ASCII.
    Error SetFromLatin1(std::string_view bytes);
    Error Reset() { return Set({}); }

    /// Replaces the range up to, not including, `to`.
    Error Replace(size_t from, size_t to, View characters);
    Error Insert(View characters, size_t position) { return Replace(position, position, characters); }
    Error Delete(size_t from, size_t to) { return Replace(from, to, {}); }
    Error Append(View characters) { return Replace(size(), size(), characters); }
    Error Append(unichar character) { return Append(View(&character, 1)); }
    Error Append(const unichar* characters, size_t count) { return Append(View(characters, count)); }

    /// Replaces each line break; CR LF is one.
    void ReplaceAllNewLines(unichar replacement = u'\r');
    void RemoveNullChars();
    /// Escapes the range as unistring::EscapeXML does.
    Error XMLEncode(size_t start = 0, size_t length = kEnd);
    /// Escapes the text so that it stands for itself: between the quotes of a formula's literal or, if `forFind` is
    /// set, as a find criterion.
    Error MakeLiteral(bool forFind = false);

    /// The position of the first exact match within the range, or kEnd.
    size_t FindLiteral(View characters, size_t from = 0, size_t length = kEnd) const;
    /// The position of the last line break before `position`, or kEnd.
    size_t FindPrevLinebreak(size_t position) const;
    /// Moves `position` to the line break that ends its value, or to the end. Returns whether that is the last value.
    bool NextValueBreak(size_t& position) const;

    size_t NextGrapheme(size_t position) const;
    size_t CountGraphemes(size_t start = 0, size_t length = kEnd) const;
    /// A quick test: when true, every unit is a grapheme.
    bool IsOneUnitPerGrapheme() const;
    /// Where the grapheme with that number, counted from 1, starts; kEnd when there are fewer.
    size_t GetPositionFromGraphemeCount(size_t count) const;

protected:
    /// The range has just been replaced by `length` units.
    virtual void OnReplaced(size_t from, size_t to, size_t length);
    /// Everything has just been replaced.
    virtual void OnSet();
    /// Units have moved: `map` gives the new place of each old position.
    virtual void OnMoved(const std::function<size_t(size_t)>& map);

private:
    /// Rewrites a range piece by piece. `rewrite` appends what is to stand for the piece at a position and returns
    /// the length of that piece.
    Error Rewrite(size_t start, size_t length, const std::function<size_t(size_t position, unistring& out)>& rewrite);

    unistring mCharacters;
};

}  // namespace Zelto
