/*
 * Joins the characters of TextBuffer with style runs that are allocated when a style is first
 * edited; until then readers get a shared plain set. Edits of characters arrive through
 * OnReplaced, OnSet and OnMoved, which adjust the selection and the runs after the characters have
 * changed. Styling goes through ModifyRuns, which opens a range that reaches the end of the text,
 * so that later text continues it. Typing goes through InputSelection, which fixes the style
 * before the edit and sets it afterwards.
 */
#include "basekit/text/Text.h"

#include "basekit/stream/SwapIStream.h"
#include "basekit/stream/SwapOStream.h"
#include "basekit/text/Unicode.h"

#include <algorithm>
#include <optional>

namespace Zelto {

struct Text::Styles {
    StyleBuffer<CharacterStyle> characterRuns;
    StyleBuffer<ParagraphStyle> paragraphRuns;
    CharacterStyle defaultCharacter;
    ParagraphStyle defaultParagraph;
    /// Chosen at the insertion point, and forgotten when that moves.
    std::optional<CharacterStyle> typing;
};

namespace {

using StyleOption = Text::StyleOption;

template <class Style>
void Assign(Style& own, const Style& other) {
    own = other;
}

template <class Style>
void Overlay(Style& own, const Style& other) {
    own.Apply(other);
}

// Fills in from `below` what `own` leaves unspecified. The argument is a copy, so the attributes
// of `own` can be applied over it and win.
template <class Style>
void Underlay(Style& own, Style below) {
    below.Apply(own);
    own = std::move(below);
}

void Combine(CharacterStyle& own, CharacterStyle style, StyleOption option) {
    using Mask = CharacterStyle::Mask;
    if (option == StyleOption::kReplace) return Assign(own, style);
    if (option == StyleOption::kApply) return own.Apply(style);
    const uint16_t facesOn = style.faces & style.mask.GetEnabledFaces();
    // Only faces that are both on and specified take part. They leave the mask so that Apply does
    // not touch the faces, and AddFace then turns these on without turning others off.
    style.mask &= ~Mask::kFaces;
    if (option == StyleOption::kAdd) {
        own.Apply(style);
        own.AddFace(facesOn);
        return;
    }
    own.faces &= ~facesOn;
    // Stops specifying the removed faces too, except where a face that is still on is covered by
    // the same part of the mask.
    own.Unspecify(style.mask | (Mask::ForFaces(facesOn) & ~Mask::ForFaces(own.faces)));
}

void Combine(ParagraphStyle& own, const ParagraphStyle& style, StyleOption option) {
    if (option == StyleOption::kReplace) return Assign(own, style);
    if (option == StyleOption::kRemove) return own.Unspecify(style.mask);
    own.Apply(style);
}

template <class Style>
size_t CountRuns(const StyleBuffer<Style>& runs, size_t textLength) {
    if (runs.empty()) return textLength > 0;
    // A last run that starts at the end of the text holds no characters yet and is not counted:
    // runs at 0 and 8 count as one in a text of 8 units.
    return runs.size() - (runs.FindRun(textLength).start == textLength);
}

}  // namespace

Text::Text() = default;

Text::Text(unistring characters) : TextBuffer(std::move(characters)) {}

Text::Text(const Text& other) : TextBuffer() { *this = other; }

Text::Text(Text&& other) noexcept { *this = std::move(other); }

Text& Text::operator=(const Text& other) {
    TextBuffer::operator=(other);
    mStyles = other.mStyles ? std::make_unique<Styles>(*other.mStyles) : nullptr;
    mSelectionStart = other.mSelectionStart;
    mSelectionEnd = other.mSelectionEnd;
    return *this;
}

Text& Text::operator=(Text&& other) noexcept {
    if (this == &other) return *this;
    mStyles = std::move(other.mStyles);
    mSelectionStart = std::exchange(other.mSelectionStart, 0);
    mSelectionEnd = std::exchange(other.mSelectionEnd, 0);
    TextBuffer::operator=(std::move(other));
    return *this;
}

Text::~Text() = default;

const Text::Styles& Text::ReadStyles() const {
    static const Styles kPlain;
    return mStyles ? *mStyles : kPlain;
}

Text::Styles& Text::EditStyles() {
    if (!mStyles) mStyles = std::make_unique<Styles>();
    return *mStyles;
}

Error Text::Set(const Text& source, size_t start, size_t length) {
    if (&source == this) return Set(Text(source), start, length);
    Reset();
    return Replace(0, 0, source, start, length);
}

Error Text::Replace(size_t from, size_t to, const Text& source, size_t start, size_t length) {
    // The runs would change while Merge reads them; without styles there are none to read.
    if (&source == this && mStyles) return Replace(from, to, Text(source), start, length);
    from = std::min(from, size());
    const View characters = source.view().substr(std::min(start, source.size()), length);
    if (Error error = Replace(from, to, characters)) return error;
    // Leaves before EditStyles, so that plain text put into plain text allocates no styles.
    if (characters.empty() || (!HasStyles() && !source.HasStyles())) return {};

    const size_t end = from + characters.size();
    const auto copyRuns = [&]<class Style>(StyleBuffer<Style>& runs, const StyleBuffer<Style>& sourceRuns) {
        runs.Merge(from, end, sourceRuns, start, Assign<Style>);
        if (end < size()) return;
        // When the new characters end the text, their last style runs on for what is appended. It
        // is copied into the lambda, as Modify may move the run it comes from.
        runs.Modify(end, kEnd, [last = runs.FindRun(end - 1).style](Style& style) { style = last; });
    };
    copyRuns(EditStyles().characterRuns, source.GetCharacterRuns());
    if (!source.GetParagraphRuns().empty()) copyRuns(mStyles->paragraphRuns, source.GetParagraphRuns());
    return {};
}

Error Text::Append(const Text& source, size_t start, size_t length) {
    return Replace(size(), size(), source, start, length);
}

Error Text::Append(const CharacterStyle& style, View characters) {
    // Without this, the open-ended SetStyle below would restyle what is appended later although
    // nothing came in.
    if (characters.empty()) return {};
    const size_t start = size();
    if (Error error = Append(characters)) return error;
    SetStyle(style, StyleOption::kReplace, start);
    return {};
}

Text& Text::operator+=(View characters) {
    Append(characters);
    return *this;
}

Text& Text::operator+=(unichar character) {
    Append(character);
    return *this;
}

Text& Text::operator+=(const Text& source) {
    Append(source);
    return *this;
}

Text Text::GetRange(size_t start, size_t length) const {
    Text range;
    range.Set(*this, start, length);
    if (mStyles) {
        range.SetDefaultStyle(mStyles->defaultCharacter);
        range.SetDefaultStyle(mStyles->defaultParagraph);
    }
    return range;
}

const StyleBuffer<CharacterStyle>& Text::GetCharacterRuns() const { return ReadStyles().characterRuns; }

const StyleBuffer<ParagraphStyle>& Text::GetParagraphRuns() const { return ReadStyles().paragraphRuns; }

size_t Text::CountCharacterStyleRuns() const { return CountRuns(GetCharacterRuns(), size()); }

size_t Text::CountParagraphStyleRuns() const { return CountRuns(GetParagraphRuns(), size()); }

void Text::GetStyle(CharacterStyle& style, size_t position) const {
    style.Apply(GetDefaultCharacterStyle());
    style.Apply(GetCharacterRuns().FindRun(position).style);
}

void Text::GetStyle(ParagraphStyle& style, size_t position) const {
    style.Apply(GetDefaultParagraphStyle());
    style.Apply(GetParagraphRuns().FindRun(position).style);
}

CharacterStyle Text::GetCharacterStyle(size_t position) const {
    CharacterStyle style;
    GetStyle(style, position);
    return style;
}

ParagraphStyle Text::GetParagraphStyle(size_t position) const {
    ParagraphStyle style;
    GetStyle(style, position);
    return style;
}

template <class Style>
void Text::ModifyRuns(StyleBuffer<Style>& runs, size_t from, size_t to, const std::function<void(Style&)>& change) {
    // A start at the very end is allowed and styles only what is appended later: in a text of 5
    // units, 5 to 5 becomes 5 to kEnd. A start beyond the end does nothing.
    if (from <= size()) runs.Modify(from, OpenEnd(to), change);
}

void Text::SetStyle(const CharacterStyle& style, StyleOption option, size_t from, size_t to) {
    // The style is captured by value, since the caller's reference may point into the runs that
    // are being changed.
    ModifyCharacterStyles([style, option](CharacterStyle& own) { Combine(own, style, option); }, from, to);
}

void Text::SetStyle(const ParagraphStyle& style, StyleOption option, size_t from, size_t to) {
    ModifyRuns<ParagraphStyle>(EditStyles().paragraphRuns, from, to,
                               [style, option](ParagraphStyle& own) { Combine(own, style, option); });
}

void Text::ModifyCharacterStyles(const std::function<void(CharacterStyle&)>& change, size_t from, size_t to) {
    ModifyRuns(EditStyles().characterRuns, from, to, change);
}

void Text::ResetAllStyleBuffers() {
    if (!mStyles) return;
    mStyles->characterRuns.clear();
    mStyles->paragraphRuns.clear();
    mStyles->typing.reset();
}

const CharacterStyle& Text::GetDefaultCharacterStyle() const { return ReadStyles().defaultCharacter; }

const ParagraphStyle& Text::GetDefaultParagraphStyle() const { return ReadStyles().defaultParagraph; }

void Text::SetDefaultStyle(const CharacterStyle& style) { EditStyles().defaultCharacter = style; }

void Text::SetDefaultStyle(const ParagraphStyle& style) { EditStyles().defaultParagraph = style; }

void Text::ApplyDefaultStyles() {
    if (!mStyles) return;
    mStyles->characterRuns.Modify(0, kEnd, [&](CharacterStyle& own) { Underlay(own, mStyles->defaultCharacter); });
    mStyles->paragraphRuns.Modify(0, kEnd, [&](ParagraphStyle& own) { Underlay(own, mStyles->defaultParagraph); });
}

void Text::CleanseForLayoutPaste() {
    // Must come first: a line feed is a control character and would be deleted below if it were
    // not yet a return.
    ReplaceAllNewLines(Unicode::kReturn);
    // Goes backwards, so that a deletion shifts only positions already visited.
    for (size_t position = size(); position-- > 0;) {
        const unichar unit = (*this)[position];
        if (unit < u' ' && unit != Unicode::kTab && unit != Unicode::kReturn) Delete(position, position + 1);
    }
}

Error Text::SetSelection(size_t start, size_t end) {
    mSelectionStart = static_cast<uint32_t>(std::min({start, end, size()}));
    mSelectionEnd = static_cast<uint32_t>(std::min(std::max(start, end), size()));
    if (mStyles) mStyles->typing.reset();
    return {};
}

const CharacterStyle& Text::GetTypingStyle() const {
    if (mStyles && mStyles->typing) return *mStyles->typing;
    // An insertion point inside the text takes the style of the unit before it, as
    // StyleBuffer::Replace does. With runs at 0 and 4 in a text of 9 units, point 4 looks up
    // position 3 and gets the first run. At the end, 9 itself is looked up, so that a run waiting
    // there for appended text is found.
    const bool followsPrevious = IsSelectionEmpty() && mSelectionStart > 0 && mSelectionStart < size();
    return GetCharacterRuns().FindRun(mSelectionStart - followsPrevious).style;
}

Error Text::InputSelection(View characters) {
    const CharacterStyle style = GetTypingStyle();
    const size_t start = mSelectionStart;
    const size_t end = start + characters.size();
    if (Error error = Replace(start, mSelectionEnd, characters)) return error;
    // The check for an empty input matters at the end of the text, where SetStyle would open the
    // range to kEnd and restyle later text.
    if (mStyles && start < end) SetStyle(style, StyleOption::kReplace, start, end);
    return SetSelection(end, end);
}

Error Text::InputSelection(const Text& source) {
    if (&source == this) return InputSelection(Text(source));
    const size_t start = mSelectionStart;
    if (Error error = InputSelection(source.view())) return error;
    if (source.empty() || !source.HasStyles()) return {};
    // At the end of the text the range is opened, so that the source's last run holds for appended
    // text too. Where the source specifies nothing, the insertion style stays.
    const size_t end = OpenEnd(mSelectionEnd);
    EditStyles().characterRuns.Merge(start, end, source.GetCharacterRuns(), 0, Overlay<CharacterStyle>);
    mStyles->paragraphRuns.Merge(start, end, source.GetParagraphRuns(), 0, Overlay<ParagraphStyle>);
    return {};
}

Error Text::EraseSelection(bool keepStyle) {
    const CharacterStyle style = GetTypingStyle();
    const Error error = InputSelection(View());
    // Set last, because the SetSelection inside InputSelection forgets the typing style.
    if (keepStyle && mStyles) mStyles->typing = style;
    return error;
}

CharacterStyle Text::GetInsertionStyle() const {
    CharacterStyle style = GetDefaultCharacterStyle();
    style.Apply(GetTypingStyle());
    return style;
}

void Text::AddStyle(const CharacterStyle& style) {
    // An empty text has no unit to continue, so the style goes into its runs: 0 to 0 opens to
    // kEnd. The old typing style is dropped, or it would hide the new runs.
    if (!IsSelectionEmpty() || empty()) {
        if (mStyles) mStyles->typing.reset();
        return SetStyle(style, StyleOption::kAdd, mSelectionStart, mSelectionEnd);
    }
    CharacterStyle typing = GetTypingStyle();
    Combine(typing, style, StyleOption::kAdd);
    EditStyles().typing = typing;
}

void Text::Update() {}

void Text::OnReplaced(size_t from, size_t to, size_t length) {
    for (uint32_t* edge : {&mSelectionStart, &mSelectionEnd}) {
        // Edges up to `from` stay, those inside the range go to the end of the replacement, and
        // later ones shift. When 3 to 6 become 2 units, edge 5 goes to 5 and edge 8 to 7.
        if (*edge > from) *edge = static_cast<uint32_t>(std::max<size_t>(*edge, to) - to + from + length);
    }
    if (!mStyles) return;
    mStyles->characterRuns.Replace(from, to, length, size());
    mStyles->paragraphRuns.Replace(from, to, length, size());
}

void Text::OnSet() {
    mSelectionStart = mSelectionEnd = 0;
    ResetAllStyleBuffers();
}

void Text::OnMoved(const std::function<size_t(size_t)>& map) {
    SetSelection(map(mSelectionStart), map(mSelectionEnd));
    if (!mStyles) return;
    mStyles->characterRuns.Move(map);
    mStyles->paragraphRuns.Move(map);
}

ByteBuffer Text::EncodeStyles() const {
    if (!HasStyles()) return {};
    SwapOStream out;
    mStyles->characterRuns.Write(out);
    mStyles->paragraphRuns.Write(out);
    return out.TakeBytes();
}

Error Text::DecodeStyles(BlobProxy bytes) {
    ResetAllStyleBuffers();
    if (bytes.empty()) return {};
    SwapIStream in(bytes);
    // The characters must be in place already, because Read checks the starts of the runs against
    // size().
    EditStyles().characterRuns.Read(in, size());
    mStyles->paragraphRuns.Read(in, size());
    if (in) return {};
    ResetAllStyleBuffers();
    return Error::kFileDamaged;
}

bool operator==(const Text& a, const Text& b) {
    return a.view() == b.view() && a.GetCharacterRuns() == b.GetCharacterRuns() &&
           a.GetParagraphRuns() == b.GetParagraphRuns();
}

SwapOStream& operator<<(SwapOStream& out, const Text& text) {
    const ByteBuffer styles = text.EncodeStyles();
    return (out << text.GetString()).WriteVarInt(styles.size()).WriteBytes(styles);
}

SwapIStream& operator>>(SwapIStream& in, Text& text) {
    // Adopt comes first, as it drops the old runs and sets the length that DecodeStyles checks
    // against.
    if (text.Adopt(in.Read<unistring>()) || text.DecodeStyles(in.ReadBytes(in.ReadVarInt()))) in.SetFailed();
    if (!in) text.Reset();
    return in;
}

}  // namespace Zelto
