// Functions on characters, words and values. A character is what the user sees as one.

#include <algorithm>
#include <functional>
#include <vector>

#include "basekit/text/Text.h"
#include "basekit/text/TextIterator.h"
#include "basekit/text/Unicode.h"
#include "datacore/calc/functions/Builtins.h"

namespace Zelto::Builtins {

namespace {

using View = std::u16string_view;

bool NextPiece(TextIterator& pieces, Unit unit, View& piece) {
    return unit == Unit::kWord ? pieces.GetNextWord(piece) : pieces.GetNextValue(piece);
}

int64_t CountOf(View text, Unit unit) {
    if (unit == Unit::kCharacter) return static_cast<int64_t>(Unicode::CountGraphemes(text));
    TextIterator pieces(text);
    int64_t count = 0;
    for (View piece; NextPiece(pieces, unit, piece);) ++count;
    return count;
}

/// The stretch of `text` that holds `count` units after the first `skip`.
View RangeOf(View text, Unit unit, size_t skip, size_t count) {
    if (unit == Unit::kCharacter) {
        text.remove_prefix(Unicode::SkipGraphemes(text, skip));
        return text.substr(0, Unicode::SkipGraphemes(text, count));
    }
    TextIterator pieces(text);
    size_t start = 0, end = 0, index = 0;
    for (View piece; count != 0 && NextPiece(pieces, unit, piece); ++index) {
        if (index < skip) continue;
        if (index == skip) start = pieces.GetStart();
        end = pieces.GetStart() + piece.size();
        --count;
    }
    return text.substr(start, end - start);
}

/// Returns a part of the first argument, with its styles.
Error ReturnPart(Call call, View part) {
    const Text& whole = call.Value(0).GetAsText();
    if (part.empty() || !whole.HasStyles()) return call.ReturnText(part);
    return call.result.SetAsText(whole.GetRange(part.data() - whole.view().data(), part.size()),
                                 call.solver.GetLocale());
}

/// A character as a search compares it: composed, and when the search ignores case folded first, since a capital
/// that has no composed form (J and a caron, the capital of ǰ) folds to a letter that has one.
unistring CharacterKey(View character, bool folds) {
    return Unicode::Compose(folds ? View(Unicode::FoldCodePoints(character)) : character);
}

/// A text as a search sees it: a character matches only as a whole, so that "e" is not found in an "e" that an accent
/// joins, and a composed letter matches the same letter decomposed. A text that stays composed as the search sees it
/// is searched where it lies; any other, a character at a time, as CharacterKey makes it, with where each began.
class SearchedText {
public:
    SearchedText(View text, bool folds) : mText(text), mKey(text) {
        const bool simple = Unicode::HasSimpleGraphemes(text);
        if (simple || Unicode::IsComposed(text)) {
            if (!folds) return;
            unistring folded = Unicode::FoldCodePoints(text);
            if (simple || Unicode::IsComposed(folded)) {
                mKey = mOwnKey = std::move(folded);
                return;
            }
        }
        for (size_t start = 0, end; start < text.size(); start = end) {
            end = Unicode::NextGrapheme(text, start);
            mStarts.push_back({mOwnKey.size(), start});
            mOwnKey += CharacterKey(text.substr(start, end - start), folds);
        }
        mStarts.push_back({mOwnKey.size(), text.size()});
        mKey = mOwnKey;
    }
    SearchedText(const SearchedText&) = delete;
    SearchedText& operator=(const SearchedText&) = delete;

    /// The text to search, in which a match must start and end between characters.
    View Key() const { return mKey; }
    bool IsBoundary(size_t at) const {
        if (mStarts.empty()) return Unicode::IsGraphemeBoundary(mText, at);
        const auto found = Find(at);
        return found != mStarts.end() && found->key == at;
    }
    /// Where a position of the key that lies between characters lies in the text.
    size_t ToText(size_t at) const { return mStarts.empty() ? at : Find(at)->text; }
    /// How many characters come before it.
    size_t CountBefore(size_t at) const {
        return mStarts.empty() ? Unicode::CountGraphemes(mText.substr(0, at)) : Find(at) - mStarts.begin();
    }
    /// Where the character of that number, from 0, starts in the key.
    size_t Skip(size_t characters) const {
        if (mStarts.empty()) return Unicode::SkipGraphemes(mText, characters);
        return mStarts[std::min(characters, mStarts.size() - 1)].key;
    }

private:
    struct Start {
        size_t key;
        size_t text;
    };
    std::vector<Start>::const_iterator Find(size_t at) const {
        return std::ranges::lower_bound(mStarts, at, {}, &Start::key);
    }

    View mText;
    /// The text itself, or what is made of it.
    View mKey;
    unistring mOwnKey;
    /// Empty while the key lies as the text does; else each character's start in both, and then both ends.
    std::vector<Start> mStarts;
};

/// The pattern as a search of `text` looks for it.
unistring PatternKey(View pattern, bool folds) {
    if (!Unicode::HasSimpleGraphemes(pattern)) return CharacterKey(pattern, folds);
    return folds ? Unicode::FoldCodePoints(pattern) : unistring(pattern);
}

bool MatchesAt(const SearchedText& text, size_t at, size_t length) {
    return text.IsBoundary(at) && text.IsBoundary(at + length);
}

/// Where `pattern` starts in the key of `text`, without overlaps.
std::vector<size_t> FindAll(const SearchedText& text, View pattern) {
    std::vector<size_t> starts;
    if (pattern.empty()) return starts;
    const View key = text.Key();
    for (size_t at = key.find(pattern); at != View::npos;) {
        if (!MatchesAt(text, at, pattern.size())) {
            at = key.find(pattern, at + 1);
            continue;
        }
        starts.push_back(at);
        at = key.find(pattern, at + pattern.size());
    }
    return starts;
}

/// Returns the first argument in another case, keeping its styles unless the length changes.
Error ReturnRecased(Call call, const unistring& recased) {
    const Text& original = call.Value(0).GetAsText();
    if (Error error = call.ReturnText(recased)) return error;
    if (!original.HasStyles() || original.size() != recased.size()) return {};
    return call.result.GetWritableText().DecodeStyles(original.EncodeStyles());
}

}  // namespace

std::vector<View> SplitAtEach(View text, View separator) {
    const SearchedText searched(text, false);
    const unistring pattern = PatternKey(separator, false);
    std::vector<View> pieces;
    size_t done = 0;
    for (const size_t start : FindAll(searched, pattern)) {
        pieces.push_back(text.substr(done, searched.ToText(start) - done));
        done = searched.ToText(start + pattern.size());
    }
    pieces.push_back(text.substr(done));
    return pieces;
}

Error CountUnits(Call call, Unit unit) { return call.Return(CountOf(call.View(0), unit)); }

Error Slice(Call call, Unit unit, Side side) {
    const View text = call.View(0);
    const int64_t count = std::max<int64_t>(call.Integer(side == Side::kMiddle ? 2 : 1), 0);
    int64_t skip = 0;
    if (side == Side::kMiddle) skip = std::max<int64_t>(call.Integer(1), 1) - 1;
    if (side == Side::kRight) skip = std::max<int64_t>(CountOf(text, unit) - count, 0);
    return ReturnPart(call, RangeOf(text, unit, skip, count));
}

Error Position(Call call) {
    const SearchedText text(call.View(0), true);
    const unistring pattern = PatternKey(call.View(1), true);
    int64_t remaining = call.Integer(3, 1);
    if (pattern.empty() || remaining == 0) return call.Return(0);

    const bool forward = remaining > 0;
    const View key = text.Key();
    size_t at = text.Skip(std::max<int64_t>(call.Integer(2, 1), 1) - 1);
    while ((at = forward ? key.find(pattern, at) : key.rfind(pattern, at)) != View::npos) {
        if (MatchesAt(text, at, pattern.size())) {
            remaining += forward ? -1 : 1;
            if (remaining == 0) return call.Return(text.CountBefore(at) + 1);
        }
        if (!forward && at == 0) break;
        at += forward ? 1 : -1;
    }
    return call.Return(0);
}

Error Occurrences(Call call) {
    return call.Return(FindAll(SearchedText(call.View(0), true), PatternKey(call.View(1), true)).size());
}

Error Replace(Call call) {
    const Text& text = call.Value(0).GetAsText();
    const Text& replacement = call.Value(2).GetAsText();
    const SearchedText searched(text.view(), false);
    const unistring pattern = PatternKey(call.View(1), false);
    const std::vector<size_t> starts = FindAll(searched, pattern);
    size_t length = text.size();
    for (const size_t start : starts) {
        length += replacement.size() - (searched.ToText(start + pattern.size()) - searched.ToText(start));
    }
    if (length > DBCalcSolver::kMaxTextLength) return Error::kOutOfMemory;

    call.ReturnText({});
    Text& out = call.result.GetWritableText();
    size_t done = 0;
    for (const size_t start : starts) {
        const size_t from = searched.ToText(start);
        out.Append(text, done, from - done);
        out.Append(replacement);
        done = searched.ToText(start + pattern.size());
    }
    return out.Append(text, done);
}

Error Trim(Call call) {
    const View text = call.View(0);
    const View trimmed = Unicode::Trim(text);
    // A space that a mark after it sits on is part of a character, and stays with it.
    size_t start = trimmed.data() - text.data();
    if (!Unicode::IsGraphemeBoundary(text, start)) start = Unicode::PreviousGrapheme(text, start);
    return ReturnPart(call, text.substr(start, trimmed.data() + trimmed.size() - text.data() - start));
}

Error Upper(Call call) { return ReturnRecased(call, unistring(call.View(0)).Uppercase()); }

Error Lower(Call call) { return ReturnRecased(call, unistring(call.View(0)).Lowercase()); }

Error TitleCase(Call call) {
    const unistring lower = unistring(call.View(0)).Lowercased();
    unistring text;
    size_t done = 0;
    TextIterator words(lower);
    for (View word; words.GetNextWord(word);) {
        text += lower.view().substr(done, words.GetStart() - done);
        done = words.GetStart();
        text += Unicode::ToTitle(Unicode::NextCodePoint(lower, done));
    }
    text += lower.view().substr(done);
    return ReturnRecased(call, text);
}

Error Exact(Call call) {
    const bool binary = call.Value(0).HasBinaryData() && call.Value(1).HasBinaryData();
    if (binary) return call.Return(call.Value(0).Compare(call.Value(1)) == 0);
    return call.Return(call.View(0) == call.View(1) ||
                       PatternKey(call.View(0), false) == PatternKey(call.View(1), false));
}

Error ValueAt(Call call) {
    const int64_t index = call.Integer(1);
    return ReturnPart(call, index < 1 ? View() : RangeOf(call.View(0), Unit::kValue, index - 1, 1));
}

Error ValuePosition(Call call) {
    TextIterator values(call.View(0));
    const unistring wanted = PatternKey(call.View(1), true);
    int64_t index = 1;
    for (View value; values.GetNextValue(value); ++index) {
        // Where every unit is a character, the units fold as the characters do.
        const bool equal = Unicode::HasSimpleGraphemes(value) ? Unicode::CaseInsensitiveEqual(value, wanted)
                                                              : PatternKey(value, true) == wanted;
        if (equal) return call.Return(index);
    }
    return call.Return(0);
}

}  // namespace Zelto::Builtins
