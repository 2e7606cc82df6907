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

/// Where `pattern` starts in `text`, without overlaps.
std::vector<size_t> FindAll(View text, View pattern) {
    std::vector<size_t> starts;
    if (pattern.empty()) return starts;
    for (size_t at = text.find(pattern); at != View::npos; at = text.find(pattern, at + pattern.size()))
        starts.push_back(at);
    return starts;
}

unistring Folded(View text) { return unistring(text).Folded(); }

/// Returns the first argument in another case, keeping its styles unless the length changes.
Error ReturnRecased(Call call, const unistring& recased) {
    const Text& original = call.Value(0).GetAsText();
    if (Error error = call.ReturnText(recased)) return error;
    if (!original.HasStyles() || original.size() != recased.size()) return {};
    return call.result.GetWritableText().DecodeStyles(original.EncodeStyles());
}

}  // namespace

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
    const unistring text = Folded(call.View(0));
    const unistring pattern = Folded(call.View(1));
    int64_t remaining = call.Integer(3, 1);
    if (pattern.empty() || remaining == 0) return call.Return(0);

    const bool forward = remaining > 0;
    size_t at = Unicode::SkipGraphemes(call.View(0), std::max<int64_t>(call.Integer(2, 1), 1) - 1);
    while ((at = forward ? text.find(pattern, at) : text.rfind(pattern, at)) != unistring::npos) {
        remaining += forward ? -1 : 1;
        if (remaining == 0) return call.Return(Unicode::CountGraphemes(call.View(0).substr(0, at)) + 1);
        if (!forward && at == 0) break;
        at += forward ? 1 : -1;
    }
    return call.Return(0);
}

Error Occurrences(Call call) { return call.Return(FindAll(Folded(call.View(0)), Folded(call.View(1))).size()); }

Error Replace(Call call) {
    const Text& text = call.Value(0).GetAsText();
    const Text& replacement = call.Value(2).GetAsText();
    const size_t patternLength = call.View(1).size();
    const std::vector<size_t> starts = FindAll(text.view(), call.View(1));
    if (text.size() + starts.size() * replacement.size() - starts.size() * patternLength >
        DBCalcSolver::kMaxTextLength) {
        return Error::kOutOfMemory;
    }

    call.ReturnText({});
    Text& out = call.result.GetWritableText();
    size_t done = 0;
    for (const size_t start : starts) {
        out.Append(text, done, start - done);
        out.Append(replacement);
        done = start + patternLength;
    }
    return out.Append(text, done);
}

Error Trim(Call call) { return ReturnPart(call, Unicode::Trim(call.View(0))); }

Error Upper(Call call) { return ReturnRecased(call, unistring(call.View(0)).Uppercase()); }

Error Lower(Call call) { return ReturnRecased(call, unistring(call.View(0)).Lowercase()); }

Error TitleCase(Call call) {
    const unistring lower = unistring(call.View(0)).Lowercased();
    unistring text = lower;
    TextIterator words(lower);
    for (View word; words.GetNextWord(word);) text[words.GetStart()] = Unicode::ToUpper(word.front());
    return ReturnRecased(call, text);
}

Error Exact(Call call) {
    const bool binary = call.Value(0).HasBinaryData() && call.Value(1).HasBinaryData();
    return call.Return(binary ? call.Value(0).Compare(call.Value(1)) == 0 : call.View(0) == call.View(1));
}

Error ValueAt(Call call) {
    const int64_t index = call.Integer(1);
    return ReturnPart(call, index < 1 ? View() : RangeOf(call.View(0), Unit::kValue, index - 1, 1));
}

Error ValuePosition(Call call) {
    TextIterator values(call.View(0));
    int64_t index = 1;
    for (View value; values.GetNextValue(value); ++index) {
        if (Unicode::CaseInsensitiveEqual(value, call.View(1))) return call.Return(index);
    }
    return call.Return(0);
}

}  // namespace Zelto::Builtins
