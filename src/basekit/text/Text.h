#pragma once

#include "basekit/core/ByteBuffer.h"
#include "basekit/text/CharacterStyle.h"
#include "basekit/text/ParagraphStyle.h"
#include "basekit/text/StyleBuffer.h"
#include "basekit/text/TextBuffer.h"

#include <functional>
#include <memory>

namespace Zelto {

/// Styled text: characters, runs of character styles and of paragraph styles, the default styles that show where the
/// runs specify nothing, and a selection. A plain text allocates nothing but its characters. Not thread-safe.
///
/// Plain characters that are put in take the style of those they replace, or else of the one before them; a style
/// that is set on an empty text, or up to the end of a text, holds for what is appended later.
class Text : public TextBuffer {
public:
    enum class StyleOption : uint8_t {
        kApply = 0,    ///< the attributes that the style specifies replace those of the range
        kAdd = 1,      ///< the same, except that faces are only turned on
        kRemove = 2,   ///< the range stops specifying them; of the faces, only those that are on in the style go
        kReplace = 3,  ///< the range gets exactly this style
    };

    Text();
    explicit Text(unistring characters);
    Text(const Text& other);
    Text(Text&& other) noexcept;
    Text& operator=(const Text& other);
    Text& operator=(Text&& other) noexcept;
    ~Text() override;

    // Content. Another text brings its runs along, but neither its default styles nor its selection.

    using TextBuffer::Append;
    using TextBuffer::Insert;
    using TextBuffer::Replace;
    using TextBuffer::Set;
    Error Set(const Text& source, size_t start = 0, size_t length = kEnd);
    /// A source without paragraph styles continues those that it comes to stand in.
    Error Replace(size_t from, size_t to, const Text& source, size_t start = 0, size_t length = kEnd);
    Error Insert(const Text& source, size_t position) { return Replace(position, position, source); }
    Error Append(const Text& source, size_t start = 0, size_t length = kEnd);
    /// The characters get exactly this style.
    Error Append(const CharacterStyle& style, View characters);
    Error Append(const CharacterStyle& style, unichar character) { return Append(style, View(&character, 1)); }
    Error Append(const CharacterStyle& style, const unichar* characters, size_t count) {
        return Append(style, View(characters, count));
    }
    Text& operator+=(View characters);
    Text& operator+=(unichar character);
    Text& operator+=(const Text& source);
    /// A copy of a range with its runs and the default styles.
    Text GetRange(size_t start, size_t length = kEnd) const;

    // Styles

    bool HasStyles() const { return !GetCharacterRuns().empty() || !GetParagraphRuns().empty(); }
    const StyleBuffer<CharacterStyle>& GetCharacterRuns() const;
    const StyleBuffer<ParagraphStyle>& GetParagraphRuns() const;
    /// The runs that hold characters. A plain text counts one, although its buffer has none; an empty one, none.
    size_t CountCharacterStyleRuns() const;
    size_t CountParagraphStyleRuns() const;

    /// Applies to `style` the default style and then the run at the position.
    void GetStyle(CharacterStyle& style, size_t position) const;
    void GetStyle(ParagraphStyle& style, size_t position) const;
    /// The same over a style that specifies nothing.
    CharacterStyle GetCharacterStyle(size_t position) const;
    ParagraphStyle GetParagraphStyle(size_t position) const;

    void SetStyle(const CharacterStyle& style, StyleOption option = StyleOption::kApply, size_t from = 0,
                  size_t to = kEnd);
    /// Styles exactly the range, whether or not it is made of whole paragraphs.
    void SetStyle(const ParagraphStyle& style, StyleOption option = StyleOption::kApply, size_t from = 0,
                  size_t to = kEnd);
    /// Calls `change` on the style of each run within the range.
    void ModifyCharacterStyles(const std::function<void(CharacterStyle&)>& change, size_t from = 0, size_t to = kEnd);
    /// Drops all runs; the default styles stay.
    void ResetAllStyleBuffers();

    const CharacterStyle& GetDefaultCharacterStyle() const;
    const ParagraphStyle& GetDefaultParagraphStyle() const;
    void SetDefaultStyle(const CharacterStyle& style);
    void SetDefaultStyle(const ParagraphStyle& style);
    /// Writes the default styles into the runs, so that the text keeps its looks wherever it is put.
    void ApplyDefaultStyles();
    /// Readies a foreign text for a layout: lines end in carriage returns, control characters other than the tab go.
    void CleanseForLayoutPaste();

    // The selection, which follows edits. Its end is exclusive.

    size_t GetSelectionStart() const { return mSelectionStart; }
    size_t GetSelectionEnd() const { return mSelectionEnd; }
    bool IsSelectionEmpty() const { return mSelectionStart == mSelectionEnd; }
    /// The positions may come in either order and may pass the end.
    Error SetSelection(size_t start, size_t end);
    /// Replaces the selection, in the insertion style, and leaves the insertion point after what came in.
    Error InputSelection(View characters);
    /// The same, with the source's runs applied over the insertion style.
    Error InputSelection(const Text& source);
    /// With `keepStyle`, what is typed next has the style of what was erased.
    Error EraseSelection(bool keepStyle = false);
    /// The style that typed characters get, default style included.
    CharacterStyle GetInsertionStyle() const;
    /// Adds the style to the selection or, when that is empty, to what is typed next.
    void AddStyle(const CharacterStyle& style);

    /// Asks a text that is being shown to bring its display up to date. Does nothing here.
    virtual void Update();

    // Storing: characters and runs only

    /// The runs alone, for keeping beside the characters; nothing for a plain text.
    ByteBuffer EncodeStyles() const;
    /// Damaged runs give kFileDamaged and leave the text plain.
    Error DecodeStyles(BlobProxy bytes);

    /// Compares characters and runs.
    friend bool operator==(const Text& a, const Text& b);

protected:
    void OnReplaced(size_t from, size_t to, size_t length) override;
    void OnSet() override;
    void OnMoved(const std::function<size_t(size_t)>& map) override;

private:
    struct Styles;
    const Styles& ReadStyles() const;
    Styles& EditStyles();
    size_t OpenEnd(size_t to) const { return to >= size() ? kEnd : to; }
    template <class Style>
    void ModifyRuns(StyleBuffer<Style>& runs, size_t from, size_t to, const std::function<void(Style&)>& change);
    const CharacterStyle& GetTypingStyle() const;

    std::unique_ptr<Styles> mStyles;
    uint32_t mSelectionStart = 0;
    uint32_t mSelectionEnd = 0;
};

SwapOStream& operator<<(SwapOStream& out, const Text& text);
/// A failure leaves the text empty.
SwapIStream& operator>>(SwapIStream& in, Text& text);

}  // namespace Zelto
