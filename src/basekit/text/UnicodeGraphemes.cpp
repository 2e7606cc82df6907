/*
 * Finds the borders between graphemes, the characters as a reader sees them, and cuts text at
 * them. Neighbouring units are first put to a cheap test that settles plain text, and only the
 * rest goes to ICU's break iterator. Each thread has one such iterator, which every search points
 * at its own text, so a search must be finished before the next begins.
 */
#include "basekit/text/Unicode.h"

#include <unicode/ubrk.h>

#include <algorithm>
#include <new>

namespace Zelto::Unicode {
namespace {

/// No character below this one joins its neighbour, except the line feed after a carriage return.
constexpr unichar kFirstJoiningCharacter = 0x300;

// False does not mean that the units belong together, only that ICU must decide.
bool IsPlainBreak(unichar before, unichar after) {
    return before < kFirstJoiningCharacter && after < kFirstJoiningCharacter &&
           (before != kReturn || after != kLineFeed);
}

/// This thread's iterator, at the start of `text`. Opening one is far slower than using it.
UBreakIterator* GraphemesOf(View text) {
    UErrorCode status = U_ZERO_ERROR;
    thread_local const icu::LocalUBreakIteratorPointer iterator(ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status));
    if (iterator.isNull()) throw std::bad_alloc();
    // ICU's positions are 32-bit, so only the first INT32_MAX units are looked at.
    const auto length = static_cast<int32_t>(std::min<size_t>(text.size(), INT32_MAX));
    ubrk_setText(iterator.getAlias(), text.data(), length, &status);
    return iterator.getAlias();
}

}  // namespace

// The position must itself be the start of a grapheme, since the iterator sees only the text from
// there on. For e, U+0301, x it gives 2 from 0.
size_t NextGrapheme(View text, size_t position) {
    if (position >= text.size() || position + 1 == text.size()) return text.size();
    if (IsPlainBreak(text[position], text[position + 1])) return position + 1;
    return position + ubrk_next(GraphemesOf(text.substr(position)));
}

// Gives the last border before the position, or 0 when there is none.
size_t PreviousGrapheme(View text, size_t position) {
    position = std::min(position, text.size());
    if (position <= 1) return 0;
    if (IsPlainBreak(text[position - 2], text[position - 1])) return position - 1;
    // The iterator would move a position inside a surrogate pair back to the pair's start.
    if (position < text.size() && IsLeadSurrogate(text[position - 1]) && IsTrailSurrogate(text[position])) ++position;
    return ubrk_preceding(GraphemesOf(text), static_cast<int32_t>(position));
}

size_t CountGraphemes(View text) {
    if (HasSimpleGraphemes(text)) return text.size();
    size_t count = 0;
    for (UBreakIterator* graphemes = GraphemesOf(text); ubrk_next(graphemes) != UBRK_DONE;) ++count;
    return count;
}

size_t SkipGraphemes(View text, size_t count) {
    if (count >= text.size()) return text.size();
    // One unit more than asked for is tested, because the next one may be a mark that belongs to
    // the last grapheme.
    if (HasSimpleGraphemes(text.substr(0, count + 1))) return count;
    UBreakIterator* graphemes = GraphemesOf(text);
    while (count > 0 && ubrk_next(graphemes) != UBRK_DONE) --count;
    return ubrk_current(graphemes);
}

bool IsGraphemeBoundary(View text, size_t position) {
    if (position == 0 || position >= text.size()) return true;
    if (IsPlainBreak(text[position - 1], text[position])) return true;
    return ubrk_isBoundary(GraphemesOf(text), static_cast<int32_t>(position)) != 0;
}

// The zero at the start lets a leading line feed pass, but a first unit from U+0300 on makes the
// text count as not simple.
bool HasSimpleGraphemes(View text) {
    unichar previous = 0;
    for (unichar unit : text) {
        if (!IsPlainBreak(previous, unit)) return false;
        previous = unit;
    }
    return true;
}

bool IsComplexGraphemeBreak(unichar before, unichar after) {
    const unichar pair[] = {before, after};
    return NextGrapheme({pair, 2}, 0) == 1;
}

// The limit counts units. For abcdef and 4, the ellipsis option cuts at 3 to leave room for the
// sign, and otherwise the cut is at 4. If no grapheme fits beside the ellipsis, it is left out.
bool TruncateGraphemes(unistring& text, size_t maxLength, Truncation option) {
    if (text.size() <= maxLength) return false;
    const size_t beforeEllipsis = option == Truncation::kEllipsis ? PreviousGrapheme(text, maxLength) : 0;
    if (beforeEllipsis > 0) {
        text.erase(beforeEllipsis) += kEllipsis;
    } else {
        text.erase(PreviousGrapheme(text, maxLength + 1));
    }
    return true;
}

unistring QuotedInPart(View text, size_t most) {
    size_t end = 0;
    // The limit counts code points, so a surrogate pair advances by two units but counts once.
    for (size_t characters = 0; end < text.size() && characters < most; ++characters) {
        end += end + 1 < text.size() && IsLeadSurrogate(text[end]) && IsTrailSurrogate(text[end + 1]) ? 2 : 1;
    }
    if (end == text.size()) return unistring(text);
    // Whether a grapheme ends at the cut depends on the character after it, and on none further.
    const View head = text.substr(0, end + 2);
    if (!IsGraphemeBoundary(head, end)) end = PreviousGrapheme(head, end);
    unistring quoted(text.substr(0, end));
    quoted += kEllipsis;
    return quoted;
}

}  // namespace Zelto::Unicode
