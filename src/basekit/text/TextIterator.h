#pragma once

#include "basekit/text/unistring.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace Zelto {

/// Walks the values (lines) or the words of a text, which must outlive it.
class TextIterator {
public:
    using View = std::u16string_view;

    explicit TextIterator(View text) : mText(text) {}
    static std::vector<View> GetValues(View text);
    static std::vector<View> GetWords(View text);

    /// The next value, empty ones included; false at the end. A line break ends a value (CR LF is one break), so one
    /// at the very end starts no other.
    bool GetNextValue(View& value);
    bool GetNextValue(unistring& value);

    /// The next word; false at the end. A word is made of letters, digits and marks. An apostrophe or a period between
    /// letters and any of . , : / - between digits keeps it whole. Scripts that are written without spaces are
    /// divided by dictionary.
    bool GetNextWord(View& word);

    /// Where the last value or word starts and ends.
    size_t GetStart() const { return mStart; }
    size_t GetEnd() const { return mEnd; }

private:
    size_t FindWordEnd(size_t start) const;
    void DivideByDictionary(size_t start);

    View mText;
    size_t mPosition = 0;
    size_t mStart = 0;
    size_t mEnd = 0;
    /// The ends of the words still to come in a stretch without spaces, the last first.
    std::vector<size_t> mDividedEnds;
};

}  // namespace Zelto
