/*
 * Converts a list of tab stops to and from text such as "36 decimal '.' '-', 72 left". A reader
 * walks the text once, consuming one stop per call and noting whether a separator followed it. The
 * list appends stops until the reader expects no more, and printing writes the parts in the order
 * the reader takes them.
 */
#include "engine/style/values/ParaStyleTabInfo.h"

#include <algorithm>
#include <optional>

#include "basekit/text/unistring.h"
#include "engine/style/values/CSSText.h"
#include "engine/style/values/Length.h"

namespace TFStyle {
namespace {

using TabInfo = Zelto::ParagraphStyle::TabInfo;
using TabType = Zelto::ParagraphStyle::TabType;

// Has no entry for `TabType::kNone`, so that type can't be parsed.
constexpr Keyword kTabTypes[] = {
    {"left", TabType::kLeft},
    {"center", TabType::kCenter},
    {"right", TabType::kRight},
    {"decimal", TabType::kDecimal},
};

/// The most text that is passed over on the way to the comma after a stop.
constexpr std::size_t kMaxSkipped = 256;

bool IsQuote(char character) { return character == '\'' || character == '"'; }

std::string Quoted(char16_t character) {
    // The reader ends a character at the quote that opened it, so an apostrophe needs double
    // quotes around it.
    const char quote = character == u'\'' ? '"' : '\'';
    return quote + Zelto::unistring(1, character).ToUTF8() + quote;
}

/// Reads one stop after another.
class TabStopReader {
public:
    // Keeps only a view, so the text must outlive the reader.
    explicit TabStopReader(std::string_view text) : mRest(text) {}

    /// Whether another stop must follow the one just read.
    bool ExpectsMore() const { return mSeparated || !mRest.empty(); }

    std::optional<TabInfo> Read() {
        mSeparated = false;
        // When nothing but white space is left, the search gives npos and the minimum removes it
        // all.
        mRest.remove_prefix(std::min(mRest.find_first_not_of(kCSSWhiteSpace), mRest.size()));
        Length position;
        if (!position.InitFromCSS(TakeUntil(kCSSWhiteSpace))) return std::nullopt;

        ParaStyleTabInfo::IgnoreWhitespace(mRest);
        const std::optional<int> type = FindCode(kTabTypes, TakeUntil(", "));
        std::u16string characters;
        if (!type || !ReadCharacters(characters)) return std::nullopt;

        TabInfo stop{position.value, TabType{*type}};
        // A decimal stop must have an alignment character, and it comes first. In the example
        // above '.' aligns and '-' fills.
        if (stop.type == TabType::kDecimal) {
            if (characters.empty()) return std::nullopt;
            stop.alignChar = characters.front();
            characters.erase(0, 1);
        }
        // Reached by a stop that isn't decimal but has two characters; it may have a fill
        // character at most.
        if (characters.size() > 1) return std::nullopt;
        if (!characters.empty()) stop.fillChar = characters.front();
        return stop;
    }

private:
    std::string_view TakeUntil(std::string_view ends) {
        // The ending character stays in the rest, and without one everything left is taken.
        const std::string_view taken = mRest.substr(0, mRest.find_first_of(ends));
        mRest.remove_prefix(taken.size());
        return taken;
    }

    /// Reads up to two quoted characters, and the separator after them.
    bool ReadCharacters(std::u16string& characters) {
        const char next = ParaStyleTabInfo::IgnoreWhitespace(mRest);
        if (mRest.empty()) return true;
        if (next == ',' || next == ';') {
            mRest.remove_prefix(1);
            mSeparated = true;
            return true;
        }
        // Anything but a separator or a quote after the type fails the stop.
        if (!IsQuote(next) || !ReadQuoted(characters)) return false;
        if (IsQuote(ParaStyleTabInfo::IgnoreWhitespace(mRest)) && !ReadQuoted(characters)) return false;

        const std::size_t comma = mRest.substr(0, kMaxSkipped).find(',');
        mSeparated = comma != std::string_view::npos;
        // With no comma within the window, the window is dropped, and text beyond it is read as
        // another stop.
        mRest.remove_prefix(mSeparated ? comma + 1 : std::min(mRest.size(), kMaxSkipped));
        return true;
    }

    bool ReadQuoted(std::u16string& characters) {
        // A view of the opening quote stays valid after the next line, since only the start of the
        // rest moves.
        const std::string_view quote = mRest.substr(0, 1);
        mRest.remove_prefix(1);
        const Zelto::unistring text(TakeUntil(quote));
        // At the end of the text a missing closing quote is accepted.
        if (!mRest.empty()) mRest.remove_prefix(1);
        characters += text.view();
        return text.size() == 1;
    }

    std::string_view mRest;
    // Needed besides the rest: after "36 left," nothing is left, yet the comma calls for another
    // stop.
    bool mSeparated = false;
};

}  // namespace

// Skips spaces only, and returns the next character without consuming it, or a null character at
// the end.
char ParaStyleTabInfo::IgnoreWhitespace(std::string_view& rest) {
    while (rest.starts_with(' ')) rest.remove_prefix(1);
    return rest.empty() ? '\0' : rest.front();
}

bool ParaStyleTabInfo::InitFromCSS(std::string_view text) {
    TabStopReader reader(text);
    do {
        const std::optional<TabInfo> stop = reader.Read();
        if (!stop) return false;
        // Stops are added to those already in the list, and those read before a failure stay.
        push_back(*stop);
    } while (reader.ExpectsMore());
    return true;
}

std::string ParaStyleTabInfo::GetCSS() const {
    std::string text;
    for (const TabInfo& stop : *this) {
        if (stop.type == TabType::kNone) continue;
        text += FormatCSSNumber(static_cast<float>(stop.position)) + ' ';
        text += FindKeyword(kTabTypes, static_cast<int>(stop.type));
        if (stop.type == TabType::kDecimal) text += ' ' + Quoted(stop.alignChar);
        // A null fill character means none and is left out.
        if (stop.fillChar) text += ' ' + Quoted(stop.fillChar);
        if (&stop != &back()) text += ", ";
    }
    return text;
}

}  // namespace TFStyle
