// Styled text as two lists of runs: the characters cut into character-style runs, and the paragraph-style runs that
// are laid over them by length.

#include <algorithm>
#include <cmath>

#include "datacore/library/DBFontCatalog.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/foundation/xml/XMLFonts.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/objects/LayoutObject.h"
#include "engine/layout/symbols/TFTextSymbolAlgorithm.h"
#include "engine/xml/classic/layout/LayoutPieces.h"
#include "engine/xml/classic/layout/LayoutVocabulary.h"
#include "engine/xml/classic/layout/XMLIStreamLayout.h"
#include "engine/xml/classic/layout/XMLOStreamLayout.h"

namespace Zelto {

namespace {

using namespace LayoutPiece;
using Node = TF_XML_Result;

// The Open constants include the bracket and, for the two style elements, run up to the opening
// quote of the mask, because attributes follow before the start tag ends. The bare names serve
// twice: for the start tag through open_tag or open_inline_tag, and again for the end tag.
constexpr const char* kCharacterVectorTag = "CharacterStyleVector";
constexpr const char* kParagraphVectorTag = "ParagraphStyleVector";
constexpr const char* kStyleTag = "Style";
constexpr const char* kDataTag = "Data";
constexpr const char* kCharacterStyleOpen = "<CharacterStyle mask=\"";
constexpr const char* kCharacterStyleTag = "CharacterStyle";
constexpr const char* kFontFamilyOpen = "<Font-family";
constexpr const char* kFontFamilyTag = "Font-family";
// Each attribute constant brings its leading space and its opening quote, so the value written
// after it must be followed by a closing quote.
constexpr const char* kCodeSetAttr = " codeSet=\"";
constexpr const char* kFontIdAttr = " fontId=\"";
constexpr const char* kPostScriptAttr = " postScript=\"";
constexpr const char* kFontSizeTag = "Font-size";
constexpr const char* kFaceTag = "Face";
constexpr const char* kColorTag = "Color";
constexpr const char* kParagraphStyleOpen = "<ParagraphStyle mask=\"";
constexpr const char* kParagraphStyleTag = "ParagraphStyle";
constexpr const char* kUnitsAttr = " units=\"";
constexpr const char* kTabTag = "Tab";

/// The object type whose label carries no character style of its own.
constexpr LayoutObjectType kShortFormType = LayoutObjectType::kTabPanel;

/// The walk over the runs of one kind that both writers share: `write(start, end)` for each run, `end` being kEnd
/// for the last.
template <class Style, class Write>
void ForEachRun(const StyleBuffer<Style>& runs, size_t count, Write write) {
    // The position moves to the end of each run, which is the start of the next. With runs
    // starting at 0 and 5 and a count of 2, the first pass writes 0 to 5 and the second 5 to kEnd.
    // The count, taken by the caller, ends the loop before kEnd is looked up as a position.
    size_t position = 0;
    for (size_t i = 0; i < count; ++i) {
        size_t start = 0;
        // Without stored runs the pair stays 0 to kEnd, so the whole text is reported as one run.
        size_t end = StyleBuffer<Style>::kEnd;
        if (!runs.empty()) {
            start = runs.FindRun(position).start;
            end = runs.GetNextRunStart(start);
            // A run whose end lies before its start is skipped and the position stays where it
            // was; the count still bounds the loop.
            if (end < start) continue;
        }
        write(start, end);
        position = end;
    }
}

// NaN counts as nonzero, so such a measure is written and not taken for an absent one.
bool IsNonZero(double value) { return value != 0 || std::isnan(value); }

}  // namespace

// Writing

void XMLOStreamLayout::ConvertFieldKeysToNameSymbolIDsToName(Text& text) {
    // Rewrites the text in place. Anything measured over the key form, such as a run's start, has
    // to be read again afterwards.
    TFTextSymbolAlgorithm::ConvertMergeFieldKeysToNames(GetFileUser(), text);
    TFTextSymbolAlgorithm::ConvertGetFuncIDsToNames(text);
}

// Converts the caller's text itself, not a copy. That is intended for the paragraph vector written
// next from the same text: its runs are then cut over the name form too, which is what the reader
// measures. A caller that still needs the keys must copy the text first, as the text block writer
// does.
void XMLOStreamLayout::SaveCharacterStyleVector(Text& text, const CharacterStyle& baseStyle, bool convert,
                                                LayoutObject& object) {
    // Returns before the conversion, so a text without character runs writes no element and also
    // stays in key form.
    if (text.CountCharacterStyleRuns() == 0) return;
    open_tag(kCharacterVectorTag, mOut);
    if (convert) {
        ConvertFieldKeysToNameSymbolIDsToName(text);
        // Layout calculations are turned into text only along with the merge symbols; without the
        // convert flag they are left as they are.
        if (object.HasLayoutCalculation_textflag()) {
            TFTextSymbolAlgorithm::ConvertLayCalcsTextToTextFromDBCalcs(text, &object);
        }
    }
    // Counted after the conversions, so that the number belongs to the text the loop walks over.
    const size_t count = text.CountCharacterStyleRuns();
    ForEachRun(text.GetCharacterRuns(), count, [&](size_t start, size_t end) {
        open_tag(kStyleTag, mOut);
        // kEnd is a marker and cannot be subtracted from. The run 0 to 5 asks for 5 characters,
        // the run 5 to kEnd for all that is left.
        const size_t length = end == StyleBuffer<CharacterStyle>::kEnd ? TextBuffer::kEnd : end - start;
        unistring characters;
        (void)text.Get(characters, start, length);
        // The characters must come before their style: the reader only stores them here and
        // appends them when it meets the style element.
        AppendTagAndValueToBuffer(kDataTag, characters);
        // A text of a single run is written with the base style the caller passed in; only with
        // two or more runs does each run's own style count.
        SaveCharacterStyle(count != 1 ? text.GetCharacterStyle(start) : baseStyle, object);
        AppendToBuffer(bEndTag);
        AppendToBuffer(kStyleTag);
        AppendToBuffer(endTag);
        AppendToBuffer(lineFeed);
    });
    AppendToBuffer(bEndTag);
    AppendToBuffer(kCharacterVectorTag);
    AppendToBuffer(endTag);
    AppendToBuffer(lineFeed);
}

// The mask must stay the first attribute, since the reader takes the first one it finds without
// looking at its name.
void XMLOStreamLayout::SaveCharacterStyle(const CharacterStyle& style, LayoutObject& object) {
    AppendToBuffer(kCharacterStyleOpen);
    if (object.GetType() == kShortFormType) {
        // The short form is a mask of 0 and no child elements, so on reading no part of the style
        // counts as set.
        WriteValue<unsigned short>(0);
        AppendToBuffer(quoteWEndTag);
    } else {
        // The child elements below are written whatever the mask says. The mask alone tells which
        // of them the run really sets, and the reader lets it overrule the bits it derives from
        // the elements.
        WriteValue<unsigned short>(style.mask);
        AppendToBuffer(quoteWEndTag);
        AppendToBuffer(lineFeed);

        const StoredFontInfo font = mFonts.FontIdToFontInfo(style.fontID);
        AppendToBuffer(kFontFamilyOpen);
        // A font id the catalogue gives no name for is written without any attributes, and the
        // default font name becomes the element's text. The id is therefore lost in that case.
        if (!font.name.empty()) {
            AppendToBuffer(kCodeSetAttr);
            AppendToBuffer(unistring(MapCodeSetToChar(font.codeset)));
            AppendToBuffer(quote);
            AppendToBuffer(kFontIdAttr);
            WriteValue<unsigned short>(style.fontID);
            AppendToBuffer(quote);
            if (!font.postscript.empty()) {
                AppendToBuffer(kPostScriptAttr);
                // Escaped: a PostScript name may hold what XML reserves.
                AppendAttributeWithEscapes(font.postscript);
                AppendToBuffer(quote);
            }
        }
        AppendToBuffer(endTag);
        AppendToBufferWithEscapes(font.name.empty() ? unistring(kTFXML_DefaultFont) : font.name);
        AppendToBuffer(bEndTag);
        AppendToBuffer(kFontFamilyTag);
        AppendToBuffer(endTag);
        AppendToBuffer(lineFeed);

        // WriteValue takes its type from the argument, so the casts at the calls decide how a
        // number is written.
        const auto element = [this](const char* tag, auto value) {
            open_inline_tag(tag, mOut);
            WriteValue(value);
            AppendToBuffer(bEndTag);
            AppendToBuffer(tag);
            AppendToBuffer(endTag);
            AppendToBuffer(lineFeed);
        };
        element(kFontSizeTag, static_cast<unsigned short>(style.size));
        element(kFaceTag, static_cast<unsigned short>(style.faces));

        // Eight bytes hold the hash sign, six hex digits and the terminator: red 255, green 128
        // and blue 0 give #FF8000.
        char color[8];
        std::snprintf(color, sizeof color, "#%02X%02X%02X", style.color.Red(), style.color.Green(), style.color.Blue());
        open_inline_tag(kColorTag, mOut);
        AppendToBuffer(color);
        AppendToBuffer(bEndTag);
        AppendToBuffer(kColorTag);
        AppendToBuffer(endTag);
        AppendToBuffer(lineFeed);
    }
    AppendToBuffer(bEndTag);
    AppendToBuffer(kCharacterStyleTag);
    AppendToBuffer(endTag);
    AppendToBuffer(lineFeed);
}

// Has to run after the character vector when the text holds merge symbols, because that call puts
// the names into the text. The characters are repeated for each paragraph run, yet the reader uses
// only their length.
void XMLOStreamLayout::SaveParagraphStyleVector(const Text& text) {
    const size_t count = text.CountParagraphStyleRuns();
    if (count == 0) return;
    open_tag(kParagraphVectorTag, mOut);
    ForEachRun(text.GetParagraphRuns(), count, [&](size_t start, size_t end) {
        open_tag(kStyleTag, mOut);
        const size_t length = end == StyleBuffer<ParagraphStyle>::kEnd ? TextBuffer::kEnd : end - start;
        unistring characters;
        (void)text.Get(characters, start, length);
        AppendTagAndValueToBuffer(kDataTag, characters);
        SaveParagraphStyle(text.GetParagraphStyle(start));
        AppendToBuffer(bEndTag);
        AppendToBuffer(kStyleTag);
        AppendToBuffer(endTag);
        AppendToBuffer(lineFeed);
    });
    AppendToBuffer(bEndTag);
    AppendToBuffer(kParagraphVectorTag);
    AppendToBuffer(endTag);
    AppendToBuffer(lineFeed);
}

// Fields at their usual value get no element. A left margin explicitly set to 0 is thus missing
// from the children and survives only as a bit in the mask, which again has to be the first
// attribute.
void XMLOStreamLayout::SaveParagraphStyle(const ParagraphStyle& style) {
    AppendToBuffer(kParagraphStyleOpen);
    WriteValue<unsigned short>(style.mask);
    AppendToBuffer(quoteWEndTag);
    AppendToBuffer(lineFeed);

    // A null units pointer means that the measure has no units attribute.
    const auto element = [this](const char* tag, auto value, const ParagraphStyle::SpaceUnits* units) {
        AppendToBuffer(beginTag);
        AppendToBuffer(tag);
        if (units) {
            AppendToBuffer(kUnitsAttr);
            WriteValue(*units);
            AppendToBuffer(quote);
        }
        AppendToBuffer(endTag);
        WriteValue(value);
        AppendToBuffer(bEndTag);
        AppendToBuffer(tag);
        AppendToBuffer(endTag);
        AppendToBuffer(lineFeed);
    };
    const auto measure = [](Coord value) { return static_cast<float>(value.AsDouble()); };
    if (IsNonZero(style.leftMargin.AsDouble())) element("LeftMargin", measure(style.leftMargin), nullptr);
    if (IsNonZero(style.indent.AsDouble())) element("Indent", measure(style.indent), nullptr);
    if (IsNonZero(style.rightMargin.AsDouble())) element("RightMargin", measure(style.rightMargin), nullptr);
    // Line spacing rests at 1, not 0. A spacing of 1 is left out together with its units, while
    // 1.5 is written with them.
    if (style.lineSpacing.AsDouble() != 1) {
        element("SpaceLeading", measure(style.lineSpacing), &style.lineSpacingUnits);
    }
    // As with line spacing, the units go out only with a value: a space of 0 drops them.
    if (IsNonZero(style.spaceBefore.AsDouble())) {
        element("SpaceBefore", measure(style.spaceBefore), &style.spaceBeforeUnits);
    }
    if (IsNonZero(style.spaceAfter.AsDouble())) {
        element("SpaceAfter", measure(style.spaceAfter), &style.spaceAfterUnits);
    }
    if (style.justification != ParagraphStyle::Justification::kLeft) {
        element("Justification", style.justification, nullptr);
    }
    // Unlike the fields above, a tab writes all four of its parts, zeros included. The two
    // characters go out as numbers, so a full stop as fill character is written as 46.
    for (const ParagraphStyle::TabInfo& tab : style.tabs) {
        open_tag(kTabTag, mOut);
        element("Position", static_cast<float>(tab.position), nullptr);
        element("Type", tab.type, nullptr);
        element("FillChar", static_cast<unsigned short>(tab.fillChar), nullptr);
        element("AlignChar", static_cast<unsigned short>(tab.alignChar), nullptr);
        AppendToBuffer(bEndTag);
        AppendToBuffer(kTabTag);
        AppendToBuffer(endTag);
        AppendToBuffer(lineFeed);
    }
    AppendToBuffer(bEndTag);
    AppendToBuffer(kParagraphStyleTag);
    AppendToBuffer(endTag);
    AppendToBuffer(lineFeed);
}

// Reading

void XMLIStreamLayout::SetCharacterStyleVector(const Node* vectorNode, bool /*convert*/) {
    // Merge symbols stay in name form here: the paragraph runs are measured over that form, and the text block turns
    // the names into keys once all its runs are read.
    for (const Node* run = mTree->GetFirstChild(vectorNode); run; run = run->next) {
        // The name of the run element is not checked; only its children decide what happens.
        for (const Node* child = mTree->GetFirstChild(run); child; child = child->next) {
            if (child->name == kTFXML_LayObjDataTag) {
                // Held in a member until the style element arrives, since that element does the
                // appending. Characters without a style element after them are not added to the
                // text.
                mRunText = child->value;
            } else if (child->name == kTFXML_LayObjCharacterStyleTag) {
                // Starts with no font, black and nothing marked as set, so that the mask reflects
                // only what the element brings.
                CharacterStyle style(kNoFont, 0, 0, BaseCharacterStyle::kColor_Black, 0);
                SetCharacterStyle(style, child);
                // A plain append takes the style of the characters before it, so only a text without runs yet may
                // take the default style that way.
                const bool plain = style == mText.GetDefaultCharacterStyle() && mText.GetCharacterRuns().empty();
                // An empty run has no characters to style and takes the plain path too. For the
                // runs default, bold, default, the first is appended plain, the second with its
                // style, and the third also with its style, because the text has runs by then.
                if (mRunText.empty() || plain) {
                    (void)mText.TextBuffer::Append(mRunText.view());
                } else {
                    (void)mText.Append(style, mRunText.view());
                }
            }
        }
    }
}

// Each known child fills its field and sets the matching mask bit; unknown children are passed
// over. The mask attribute, if there is one, has the last word.
void XMLIStreamLayout::SetCharacterStyle(CharacterStyle& style, const Node* styleNode) {
    for (const Node* child = mTree->GetFirstChild(styleNode); child; child = child->next) {
        const unistring& name = child->name;
        if (name == kTFXML_LayObjFontFamilyTag) {
            StoredFontInfo font;
            // If the font node cannot be loaded, the style keeps the font it came with and the
            // font bit is not set.
            if (mTree->LoadFontInfoFromFontNode(child, font)) {
                style.fontID = mFonts->FontInfoToFontId(font);
                style.mask |= CharacterStyle::Mask::kFont;
            }
        } else if (name == kTFXML_LayObjFontSizeTag) {
            const uint32_t size = mTree->GetNodeValueAsUnsignedNumber(child);
            // A size of 0 means that no size is given: the field keeps its value and the bit is
            // cleared.
            if (size != 0) {
                style.size = static_cast<uint16_t>(size);
                style.mask |= CharacterStyle::Mask::kSize;
            } else {
                style.mask &= ~CharacterStyle::Mask::kSize;
            }
        } else if (name == kTFXML_LayObjFaceTag) {
            style.faces = static_cast<uint16_t>(mTree->GetNodeValueAsUnsignedNumber(child));
            style.mask |= CharacterStyle::Mask::kFaces;
        } else if (name == kTFXML_LayObjColorTag) {
            uint8_t red = 0;
            uint8_t green = 0;
            uint8_t blue = 0;
            mTree->GetNodeHexValueAsRGB(child, red, green, blue);
            style.color = BaseCharacterStyle::Color::FromRGB(red, green, blue, BaseCharacterStyle::kColorChannel_ON);
            style.mask |= CharacterStyle::Mask::kColor;
        }
    }
    // Must come after the loop, as it replaces all the bits gathered there. An element with a font
    // and a size but a mask of 0 ends up with both values stored and neither marked as set.
    // Without an attribute the gathered bits stand.
    if (const Node* first = GetFirstAttributeInDocument(styleNode)) {
        style.mask = static_cast<uint16_t>(mTree->GetNodeValueAsUnsignedNumber(first));
    }
}

// Styles text that is already there, so the character vector has to be read first; over an empty
// text no range is left and nothing is applied.
void XMLIStreamLayout::SetParagraphStyleVector(const Node* vectorNode) {
    size_t position = 0;
    for (const Node* run = mTree->GetFirstChild(vectorNode); run; run = run->next) {
        for (const Node* child = mTree->GetFirstChild(run); child; child = child->next) {
            if (child->name == kTFXML_LayObjDataTag) {
                // Only the length of these characters is used; the text itself came from the
                // character runs.
                mRunText = child->value;
            } else if (child->name == kTFXML_LayObjParagraphStyleTag) {
                ParagraphStyle style;
                SetParagraphStyle(style, child);
                // Lengths come from the document: a range past the end styles only what is there.
                const size_t from = std::min(position, mText.size());
                // With a text of 8 characters and runs of 5 and 6, the ranges are 0 to 5 and 5 to
                // 8, since 11 is cut back to 8.
                const size_t to = std::min(position + mRunText.size(), mText.size());
                if (from < to) mText.SetStyle(style, Text::StyleOption::kApply, from, to);
                // Moves on by the full length, not the cut one, so the runs after one that went
                // past the end come out empty and are skipped.
                position += mRunText.size();
            }
        }
    }
}

void XMLIStreamLayout::SetParagraphStyle(ParagraphStyle& style, const Node* styleNode) {
    using Units = ParagraphStyle::SpaceUnits;
    // Lives across all children: a spacing element without a units attribute takes the units read
    // last, or 0 if none came before it.
    uint32_t units = 0;
    const auto readUnits = [&](const Node* node) {
        // The name is compared again, so that an attribute of another name is not read as units.
        if (const Node* attribute = mTree->FindAttribute(kTFXML_LayObjAttribUnitsTag, node);
            attribute && attribute->name == kTFXML_LayObjAttribUnitsTag) {
            units = mTree->GetNodeValueAsUnsignedNumber(attribute);
        }
        return static_cast<Units>(units);
    };
    for (const Node* child = mTree->GetFirstChild(styleNode); child; child = child->next) {
        const unistring& name = child->name;
        // Read once for all the measures; justification and tabs do not use it and read their
        // nodes themselves.
        const double value = mTree->GetNodeValueAsRealNumber(child);
        if (name == kTFXML_LayObjLeftMarginTag) {
            style.leftMargin = value;
            style.mask |= ParagraphStyle::Mask::kLeftMargin;
        } else if (name == kTFXML_LayObjIndentTag) {
            style.indent = value;
            style.mask |= ParagraphStyle::Mask::kIndent;
        } else if (name == kTFXML_LayObjRightMarginTag) {
            style.rightMargin = value;
            style.mask |= ParagraphStyle::Mask::kRightMargin;
        } else if (name == kTFXML_LayObjSpaceLeadingTag) {
            style.lineSpacing = value;
            style.lineSpacingUnits = readUnits(child);
            style.mask |= ParagraphStyle::Mask::kLineSpacing;
        } else if (name == kTFXML_LayObjSpaceBeforeTag) {
            style.spaceBefore = value;
            style.spaceBeforeUnits = readUnits(child);
            style.mask |= ParagraphStyle::Mask::kSpaceBefore;
        } else if (name == kTFXML_LayObjSpaceAfterTag) {
            style.spaceAfter = value;
            style.spaceAfterUnits = readUnits(child);
            style.mask |= ParagraphStyle::Mask::kSpaceAfter;
        } else if (name == kTFXML_LayObjJustificationTag) {
            style.justification =
                static_cast<ParagraphStyle::Justification>(mTree->GetNodeValueAsUnsignedNumber(child));
            style.mask |= ParagraphStyle::Mask::kJustification;
        } else if (name == kTFXML_LayObjTabTag) {
            SetTabInfo(style, child);
        }
    }
    // Needed because the writer leaves out fields at their usual value: a margin set to 0 has no
    // element, and only this attribute brings its bit back. It replaces the bits set in the loop,
    // so it has to follow it.
    if (const Node* first = GetFirstAttributeInDocument(styleNode)) {
        style.mask = static_cast<uint16_t>(mTree->GetNodeValueAsUnsignedNumber(first));
    }
}

// Parts that are missing keep the starting values: position 0, no type and no characters.
void XMLIStreamLayout::SetTabInfo(ParagraphStyle& style, const Node* tabNode) {
    ParagraphStyle::TabInfo tab{0, ParagraphStyle::TabType::kNone, 0, 0};
    for (const Node* child = mTree->GetFirstChild(tabNode); child; child = child->next) {
        const unistring& name = child->name;
        if (name == kTFXML_LayObjTabPositionTag) {
            tab.position = mTree->GetNodeValueAsRealNumber(child);
        } else if (name == kTFXML_LayObjTabFillCharTag) {
            tab.fillChar = static_cast<unichar>(mTree->GetNodeValueAsUnsignedNumber(child));
        } else if (name == kTFXML_LayObjTabAlignCharTag) {
            tab.alignChar = static_cast<unichar>(mTree->GetNodeValueAsUnsignedNumber(child));
        } else if (name.CaseInsensitiveEqual(kTFXML_LayObjTabTypeTag)) {
            tab.type = static_cast<ParagraphStyle::TabType>(mTree->GetNodeValueAsUnsignedNumber(child));
        }
    }
    // Inserted only after all children are read, so their order inside the element does not
    // matter.
    style.InsertTab(tab);
}

}  // namespace Zelto
