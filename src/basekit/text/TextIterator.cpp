/*
 * Cuts a text into lines or words, given as views into that text. Both kinds of step share one
 * position, so each call goes on where the last one stopped. Ordinary words are found by scanning
 * forward from a letter or digit; a stretch that needs a dictionary is divided at once by ICU, and
 * later calls take its word ends from a stack before scanning again.
 */
#include "basekit/text/TextIterator.h"

#include "basekit/text/Unicode.h"

#include <unicode/ubrk.h>
#include <unicode/uchar.h>

#include <algorithm>

namespace Zelto {
namespace {

using View = std::u16string_view;

// Tells the letters that ICU must divide from those that FindWordEnd can scan. A character of
// ideographic line break class whose word break class is ALetter still counts as ordinary.
bool NeedsDictionary(char32_t c) {
    constexpr char32_t kFirstThai = 0xE00;
    if (c < kFirstThai) return false;
    const int lineBreak = u_getIntPropertyValue(c, UCHAR_LINE_BREAK);
    const bool unspaced = lineBreak == U_LB_COMPLEX_CONTEXT || lineBreak == U_LB_IDEOGRAPHIC ||
                          lineBreak == U_LB_CONDITIONAL_JAPANESE_STARTER || lineBreak == U_LB_NONSTARTER;
    const int wordBreak = u_getIntPropertyValue(c, UCHAR_WORD_BREAK);
    const bool isKana = wordBreak == U_WB_KATAKANA;
    return (isKana || (unspaced && wordBreak != U_WB_ALETTER)) && Unicode::IsLetter(c);
}

bool IsMark(char32_t c) { return c >= 0x300 && Unicode::IsCombiningMark(c); }

// Both neighbours must be of the same kind for `c` to keep a word whole: the colon in "12:30"
// does, but the period in "3.a" or "a.3" does not.
bool Joins(char32_t before, char32_t c, char32_t after) {
    const auto among = [c](std::u32string_view joiners) { return joiners.find(c) != joiners.npos; };
    if (Unicode::IsDigit(before)) return among(U".,:/-") && Unicode::IsDigit(after);
    return among(U"'’.") && Unicode::IsLetter(after) && !NeedsDictionary(after);
}

}  // namespace

std::vector<View> TextIterator::GetValues(View text) {
    std::vector<View> values;
    TextIterator iterator(text);
    for (View value; iterator.GetNextValue(value);) values.push_back(value);
    return values;
}

std::vector<View> TextIterator::GetWords(View text) {
    std::vector<View> words;
    TextIterator iterator(text);
    for (View word; iterator.GetNextWord(word);) words.push_back(word);
    return words;
}

bool TextIterator::GetNextValue(View& value) {
    if (mPosition >= mText.size()) return false;
    // Ends left over from a divided stretch would lie behind the new position and give the next
    // word a wrong end.
    mDividedEnds.clear();
    mStart = mPosition;
    mEnd = std::find_if(mText.begin() + mStart, mText.end(), Unicode::IsLineBreak) - mText.begin();
    mPosition = mEnd + (mText.substr(mEnd).starts_with(u"\r\n") ? 2 : 1);
    value = mText.substr(mStart, mEnd - mStart);
    return true;
}

bool TextIterator::GetNextValue(unistring& value) {
    View next;
    if (!GetNextValue(next)) return false;
    value.assign(next);
    return true;
}

bool TextIterator::GetNextWord(View& word) {
    while (mDividedEnds.empty()) {
        if (mPosition >= mText.size()) return false;
        size_t next = mPosition;
        const char32_t c = Unicode::NextCodePoint(mText, next);
        if (NeedsDictionary(c)) DivideByDictionary(mPosition);
        if (Unicode::IsAlphanumeric(c)) break;
        mPosition = next;
    }
    mStart = mPosition;
    if (mDividedEnds.empty()) {
        mEnd = FindWordEnd(mStart);
    } else {
        mEnd = mDividedEnds.back();
        mDividedEnds.pop_back();
    }
    mPosition = mEnd;
    word = mText.substr(mStart, mEnd - mStart);
    return true;
}

size_t TextIterator::FindWordEnd(size_t start) const {
    size_t end = start;
    char32_t before = Unicode::NextCodePoint(mText, end);
    for (size_t next = end; next < mText.size(); end = next) {
        const char32_t c = Unicode::NextCodePoint(mText, next);
        // A mark leaves `before` alone, so a joiner after an accented letter is still judged by
        // that letter.
        if (IsMark(c)) continue;
        if (NeedsDictionary(c)) break;
        if (!Unicode::IsAlphanumeric(c)) {
            size_t peek = next;
            if (peek == mText.size() || !Joins(before, c, Unicode::NextCodePoint(mText, peek))) break;
        }
        before = c;
    }
    return end;
}

void TextIterator::DivideByDictionary(size_t start) {
    size_t end = start;
    for (size_t next = end; next < mText.size(); end = next) {
        const char32_t c = Unicode::NextCodePoint(mText, next);
        if (!NeedsDictionary(c) && !IsMark(c)) break;
    }
    // The end of the stretch goes in first, so without an iterator the stretch is one word.
    // Boundaries follow from last to first, without 0: a stretch at 10 with boundaries 0, 2 and 5
    // gives 15, 12, and 12 is taken first.
    mDividedEnds = {end};
    UErrorCode status = U_ZERO_ERROR;
    thread_local const icu::LocalUBreakIteratorPointer iterator(ubrk_open(UBRK_WORD, "", nullptr, 0, &status));
    if (iterator.isNull()) return;
    ubrk_setText(iterator.getAlias(), mText.data() + start, static_cast<int32_t>(end - start), &status);
    ubrk_last(iterator.getAlias());
    for (int32_t boundary; (boundary = ubrk_previous(iterator.getAlias())) > 0;)
        mDividedEnds.push_back(start + boundary);
}

}  // namespace Zelto
