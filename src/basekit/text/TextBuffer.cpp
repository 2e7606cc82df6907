/*
 * Holds UTF-16 characters and tells a derived class about changes by a virtual call, made once the
 * characters are in their new state. OnSet means new content, OnReplaced one replaced range, and
 * OnMoved a rewrite after which old positions have to be mapped; a rewrite that keeps the length
 * of each piece makes no call. Rewrite serves the edits that touch many places and builds its
 * result beside the old characters. Content longer than kMaxLength is refused before anything
 * changes.
 */
#include "basekit/text/TextBuffer.h"

#include "basekit/text/Unicode.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Zelto {
namespace {

using View = std::u16string_view;

// Returns 2 for a carriage return with its line feed, 1 for any other break and 0 for none, so the
// pair is handled as one break.
size_t LineBreakLength(View text, size_t position) {
    return text.substr(position).starts_with(u"\r\n") ? 2 : Unicode::IsLineBreak(text[position]);
}

bool IsFindOperator(View text, size_t position) {
    constexpr View kOperators = u"\\\"=!<>≤≥≠?@#*~…";
    const unichar unit = text[position];
    // A dot or slash counts when its twin is on either side, so both dots of "1..2" are operators
    // and the one of "1.2" is not.
    if (unit != u'.' && unit != u'/') return kOperators.find(unit) != View::npos;
    // Alone these are plain; repeated they mean a range and today's date.
    return (position > 0 && text[position - 1] == unit) || text.substr(position + 1).starts_with(unit);
}

}  // namespace

Error TextBuffer::Get(unistring& out, size_t start, size_t length) const {
    const bool inRange = start <= size();
    out.assign(inRange ? view().substr(start, length) : View());
    return inRange ? Error::kNone : Error::kOutOfRange;
}

Error TextBuffer::Set(View characters) {
    if (characters.size() > kMaxLength) return Error::kOutOfMemory;
    mCharacters.assign(characters);
    OnSet();
    return {};
}

Error TextBuffer::Adopt(unistring&& characters) {
    if (characters.size() > kMaxLength) return Error::kOutOfMemory;
    mCharacters = std::move(characters);
    OnSet();
    return {};
}

Error TextBuffer::ConvertFromNonUnichars(const void* bytes, size_t length, Unicode::Encoding encoding) {
    if (length > kMaxLength) return Error::kOutOfMemory;
    const Error error = mCharacters.ConvertFromNonUnichars(bytes, length, encoding);
    OnSet();
    return error;
}

Error TextBuffer::SetFromLatin1(std::string_view bytes) {
    if (bytes.size() > kMaxLength) return Error::kOutOfMemory;
    mCharacters.resize(bytes.size());
    const auto* from = reinterpret_cast<const uint8_t*>(bytes.data());
    unichar* to = mCharacters.data();
    size_t at = 0;
#if defined(__SSE2__)
    // Sixteen bytes at a time, each paired with a zero byte.
    const __m128i zero = _mm_setzero_si128();
    for (constexpr size_t kStep = sizeof(__m128i); at + kStep <= bytes.size(); at += kStep) {
        const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + at), _mm_unpacklo_epi8(sixteen, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + at + kStep / 2), _mm_unpackhi_epi8(sixteen, zero));
    }
#endif
    // Takes what the step above left over, or everything where that is not compiled in: 23 bytes
    // go as 16, 4 and 3 single ones. Storing four units as one 64-bit number relies on the byte
    // order.
    if constexpr (std::endian::native == std::endian::little) {
        // Four bytes at a time: each moves into the low half of its own 16-bit unit.
        for (uint32_t four; at + sizeof four <= bytes.size(); at += sizeof four) {
            std::memcpy(&four, from + at, sizeof four);
            // The bytes of "ABCD" load as 0x44434241, spread to 0x0000'4443'0000'4241 here and to
            // 0x0044'0043'0042'0041 on the next line.
            uint64_t units = (four | uint64_t{four} << 16) & 0x0000'FFFF'0000'FFFF;
            units = (units | units << 8) & 0x00FF'00FF'00FF'00FF;
            std::memcpy(to + at, &units, sizeof units);
        }
    }
    for (; at < bytes.size(); ++at) to[at] = from[at];
    OnSet();
    return {};
}

Error TextBuffer::Replace(size_t from, size_t to, View characters) {
    from = std::min(from, size());
    to = std::clamp(to, from, size());
    if (from == to && characters.empty()) return {};
    if (size() - (to - from) + characters.size() > kMaxLength) return Error::kOutOfMemory;
    mCharacters.replace(from, to - from, characters);
    OnReplaced(from, to, characters.size());
    return {};
}

// Calls `rewrite` for one piece after another. It appends the replacement to the string and
// returns how many old units it used, which must be at least one for the loop to advance. It may
// read the old characters, as they are exchanged only at the end. The last piece may reach past
// the range.
Error TextBuffer::Rewrite(size_t start, size_t length, const std::function<size_t(size_t, unistring&)>& rewrite) {
    start = std::min(start, size());
    const size_t end = start + std::min(length, size() - start);
    struct Move {
        size_t before;
        size_t after;
    };
    std::vector<Move> moves;  // the end of each piece that changed its length
    unistring result = view().substr(0, start);
    result.reserve(size());
    size_t position = start;
    while (position < end) {
        const size_t written = result.size();
        const size_t taken = rewrite(position, result);
        position += taken;
        if (result.size() - written != taken) moves.push_back({position, result.size()});
    }
    result += view().substr(position);
    if (result.size() > kMaxLength) return Error::kOutOfMemory;
    mCharacters = std::move(result);
    if (moves.empty()) return {};
    OnMoved([&](size_t old) {
        // Maps an old position by the last entry that ends at or before it. When "a\r\nb" becomes
        // "a\rb", the entry is {3, 2}: position 3 maps to 2, and position 4 to 2 + (4 - 3) = 3.
        const auto next = std::ranges::upper_bound(moves, old, {}, &Move::before);
        const size_t moved = next == moves.begin() ? old : next[-1].after + (old - next[-1].before);
        // A position inside a shortened piece may not pass the end of its replacement, which keeps
        // the mapped positions in order.
        return std::min(moved, next == moves.end() ? size() : next->after);
    });
    return {};
}

void TextBuffer::ReplaceAllNewLines(unichar replacement) {
    // Without pairs each break is one unit for one, so the exchange is done in place and no
    // position moves.
    if (!mCharacters.contains(u"\r\n")) {
        std::ranges::replace_if(mCharacters, Unicode::IsLineBreak, replacement);
        return;
    }
    Rewrite(0, kEnd, [&](size_t position, unistring& out) {
        const size_t length = LineBreakLength(view(), position);
        out += length > 0 ? replacement : mCharacters[position];
        return std::max<size_t>(length, 1);
    });
}

void TextBuffer::RemoveNullChars() {
    if (!mCharacters.contains(u'\0')) return;
    Rewrite(0, kEnd, [&](size_t position, unistring& out) {
        if (mCharacters[position] != 0) out += mCharacters[position];
        return 1;
    });
}

Error TextBuffer::XMLEncode(size_t start, size_t length) {
    const auto isPlain = [](unichar unit) {
        return unit > u'>' ? unit < 0xD800 : unit >= u' ' && View(u"&<>\"'").find(unit) == View::npos;
    };
    if (std::ranges::all_of(mCharacters, isPlain)) return {};
    return Rewrite(start, length, [&](size_t position, unistring& out) -> size_t {
        if (isPlain(mCharacters[position])) {
            out += mCharacters[position];
            return 1;
        }
        size_t end = position;
        // Takes a surrogate pair as a whole, so that EscapeXML gets both halves together.
        Unicode::NextCodePoint(view(), end);
        out += unistring::EscapeXML(view().substr(position, end - position));
        return end - position;
    });
}

Error TextBuffer::MakeLiteral(bool forFind) {
    return Rewrite(0, kEnd, [&](size_t position, unistring& out) -> size_t {
        if (forFind) {
            // Looks at the old text, so backslashes already written do not count: "1..2" gives
            // "1\.\.2".
            if (IsFindOperator(view(), position)) out += u'\\';
            out += mCharacters[position];
            return 1;
        }
        const size_t length = std::max<size_t>(LineBreakLength(view(), position), 1);
        out += Unicode::MakeLiteral(view().substr(position, length));
        return length;
    });
}

size_t TextBuffer::FindLiteral(View characters, size_t from, size_t length) const {
    const size_t found = from <= size() ? view().substr(from, length).find(characters) : View::npos;
    return found == View::npos ? kEnd : from + found;
}

size_t TextBuffer::FindPrevLinebreak(size_t position) const {
    for (position = std::min(position, size()); position-- > 0;) {
        if (Unicode::IsLineBreak(mCharacters[position])) return position;
    }
    return kEnd;
}

bool TextBuffer::NextValueBreak(size_t& position) const {
    position = std::min(position, size());
    while (position < size() && !Unicode::IsLineBreak(mCharacters[position])) ++position;
    // The position stays on the break, so the caller steps over it before the next call; true
    // means that no break was left.
    return position == size();
}

size_t TextBuffer::NextGrapheme(size_t position) const { return Unicode::NextGrapheme(view(), position); }

size_t TextBuffer::CountGraphemes(size_t start, size_t length) const {
    return Unicode::CountGraphemes(view().substr(std::min(start, size()), length));
}

bool TextBuffer::IsOneUnitPerGrapheme() const { return Unicode::HasSimpleGraphemes(view()); }

size_t TextBuffer::GetPositionFromGraphemeCount(size_t count) const {
    // Counts from one, with 0 taken as 1: a count of 3 skips two graphemes.
    const size_t position = Unicode::SkipGraphemes(view(), std::max<size_t>(count, 1) - 1);
    return position < size() ? position : kEnd;
}

void TextBuffer::OnReplaced(size_t, size_t, size_t) {}

void TextBuffer::OnSet() {}

void TextBuffer::OnMoved(const std::function<size_t(size_t)>&) {}

}  // namespace Zelto
