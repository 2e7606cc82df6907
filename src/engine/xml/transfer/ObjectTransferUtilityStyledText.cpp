// Styled text in transfer documents: the characters, and the runs of paragraph and character styles, each run with the
// characters it covers. Text on layouts carries merge fields and Get() functions by name, since their keys and ids are
// the source file's.

#include "engine/xml/transfer/ObjectTransferUtility.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "basekit/text/DotStringsManager.h"
#include "basekit/text/Text.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/layout/symbols/TFTextSymbolAlgorithm.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"

namespace Zelto {

namespace {

using Node = TF_XML_Result;
using Tab = ParagraphStyle::TabInfo;
using ParagraphMask = ParagraphStyle::Mask;

/// Where a run without a successor ends: the end of the text, whatever its length.
constexpr uint32_t kOpenRunEnd = 0xFFFFFFFF;
constexpr ParagraphStyle::Justification kDefaultJustification = ParagraphStyle::Justification::kLeft;

struct RunRange {
    size_t start;
    size_t end;
};

/// A measure as the document carries it: narrowed to single precision, then cut to a whole number.
int32_t WholePoints(Coord value) {
    const float narrowed = value.AsFloat();
    if (std::isnan(narrowed)) return 0;
    if (narrowed >= static_cast<float>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (narrowed <= static_cast<float>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(narrowed);
}

void SetWholePoints(TF_XML_Results& xml, std::u16string_view name, Coord value, Node* node) {
    xml.SetAttribute(name, unistring::NumToString(WholePoints(value)), node);
}

template <class Number>
void SetNumber(TF_XML_Results& xml, std::u16string_view name, Number value, Node* node) {
    xml.SetAttribute(name, unistring::NumToString(value), node);
}

/// The number of an attribute that is there and not empty.
std::optional<int64_t> NumberAttribute(const TF_XML_Results& xml, std::u16string_view name, const Node* node) {
    const unistring value = xml.GetAttribute(name, node);
    if (value.empty()) return std::nullopt;
    return value.StringToNum();
}

/// The runs of one table as (start, end) pairs, from the start of the text on; the last ends at kOpenRunEnd.
template <class Style>
std::vector<RunRange> CollectRuns(const StyleBuffer<Style>& runs, size_t count) {
    std::vector<RunRange> ranges;
    size_t position = 0;
    for (size_t i = 0; i < count; ++i) {
        const size_t start = runs.FindRun(position).start;
        const size_t next = runs.GetNextRunStart(position);
        const size_t end = next == StyleBuffer<Style>::kEnd ? kOpenRunEnd : next;
        if (end >= start) ranges.push_back({start, end});
        position = end;
    }
    return ranges;
}

unistring RunCharacters(const Text& text, RunRange run) {
    const size_t size = text.size();
    if (run.start >= size) return {};
    return text.GetString().substr(run.start, std::min(run.end, size) - run.start);
}

/// Writes one list of runs below "StyledText". `embedStyle` writes a run's style and returns null when it has nothing
/// to say; such a run is dropped, and so is a list left empty.
template <class Style, class EmbedStyle>
void EmbedRunList(TF_XML_Results& xml, Node* styledText, const Text& text, const StyleBuffer<Style>& runs,
                  size_t runCount, std::u16string_view listName, std::u16string_view runName,
                  const EmbedStyle& embedStyle) {
    if (runCount == 0) return;
    Node* list = xml.AddChild(listName, {}, styledText);
    if (!list) return;
    const std::vector<RunRange> ranges = CollectRuns(runs, runCount);
    int32_t written = 0;
    // Each run goes first, so the last is written first.
    for (auto range = ranges.rbegin(); range != ranges.rend(); ++range) {
        if ((range->start == 0 && range->end == 0) || range->end < range->start) continue;
        Node* run = xml.AddChild(runName, {}, list);
        SetNumber(xml, kXMLEngine_Start_Tag, static_cast<uint32_t>(range->start), run);
        SetNumber(xml, kXMLEngine_End_Tag, static_cast<uint32_t>(range->end), run);
        if (!embedStyle(run, runs.FindRun(range->start).style)) {
            xml.DeleteChild(list, run);
            continue;
        }
        xml.SetValueAsCDATA(xml.AddChild(kXMLEngine_Text_Tag, {}, run), RunCharacters(text, *range));
        ++written;
    }
    if (written == 0) {
        xml.DeleteChild(styledText, list);
    } else {
        SetNumber(xml, kXMLEngine_membercount_Attribute, written, list);
    }
}

/// Reads the runs of one list and styles the text with them. `extractStyle` fills a default style.
template <class Style, class ExtractStyle>
void ExtractRunList(TF_XML_Results& xml, const Node* styledText, Text& text, std::u16string_view listName,
                    std::u16string_view runName, const Style& defaultStyle, const ExtractStyle& extractStyle) {
    const Node* list = xml.GetNextChildByName(listName, styledText);
    if (!list) return;
    for (Node* run = xml.GetNextChildByName(runName, list); run && run->name.CaseInsensitiveEqual(runName);
         run = run->next) {
        const auto start = static_cast<uint32_t>(xml.GetAttribute(kXMLEngine_Start_Tag, run).StringToNum());
        const auto end = static_cast<uint32_t>(xml.GetAttribute(kXMLEngine_End_Tag, run).StringToNum());
        if (end < start) continue;
        Style style = defaultStyle;
        if (extractStyle(run, style)) text.SetStyle(style, Text::StyleOption::kApply, start, end);
    }
}

}  // namespace

Node* ObjectTransferUtility::EmbedLayoutText(IObjectTransfer* transfer, TF_XML_Results& xml, Node* parent,
                                             const Text& text, bool convertSymbols, const DBFileUser& file,
                                             const unistring& localizationKey) {
    if (text.empty() || !parent) return nullptr;
    Node* textNode = xml.AddChild(kXMLEngine_Text_Tag, {}, parent);
    if (!textNode) return nullptr;
    Text copy = text;
    if (convertSymbols) {
        TFTextSymbolAlgorithm::ConvertMergeFieldKeysToNames(file, copy);
        TFTextSymbolAlgorithm::ConvertGetFuncIDsToNames(copy);
    }
    EmbedStyledText(transfer, xml, textNode, copy, file, localizationKey);
    return textNode;
}

bool ObjectTransferUtility::ExtractLayoutText(IObjectTransfer* transfer, TF_XML_Results& xml, Node* parent, Text& text,
                                              bool convertSymbols, const DBFileUser& file,
                                              const HBAbstractKey& occurrence) {
    text = Text();
    if (!parent) return false;
    Node* textNode = xml.GetNextChildByName(kXMLEngine_Text_Tag, parent);
    if (!textNode) return false;
    Text scratch;
    if (!ExtractStyledText(transfer, xml, textNode, scratch, file)) return false;
    if (convertSymbols) {
        TFTextSymbolAlgorithm::ConvertMergeFieldNamesToKeys(file, occurrence, scratch);
        TFTextSymbolAlgorithm::ConvertGetFuncNamesToIDs(scratch);
    }
    text = std::move(scratch);
    return true;
}

Node* ObjectTransferUtility::EmbedStyledText(IObjectTransfer* transfer, TF_XML_Results& xml, Node* parent,
                                             const Text& text, const DBFileUser& file,
                                             const unistring& localizationKey) {
    if (text.empty() || !parent) return nullptr;
    Node* styledText = xml.AddChild(kXMLEngine_StyledText_Tag, {}, parent);
    if (!styledText) return nullptr;
    EmbedRunList(xml, styledText, text, text.GetParagraphRuns(), text.CountParagraphStyleRuns(),
                 kXMLEngine_ParagraphStyleList_Tag, kXMLEngine_ParagraphStyle_Tag,
                 [&](Node* run, const ParagraphStyle& style) {
                     return EmbedParagraphStyle(transfer, xml, run, style) != nullptr;
                 });
    EmbedRunList(xml, styledText, text, text.GetCharacterRuns(), text.CountCharacterStyleRuns(),
                 kXMLEngine_CharacterStyleList_Tag, kXMLEngine_CharacterStyle_Tag,
                 [&](Node* run, const CharacterStyle& style) {
                     return EmbedCharacterStyle(transfer, xml, run, style, file) != nullptr;
                 });
    const unistring data = GetLocalizedTextIfNeeded(transfer, text.GetString(), localizationKey, kDotStringsText);
    xml.SetValueAsCDATA(xml.AddChild(kXMLEngine_Data_Tag, {}, styledText), data);
    return styledText;
}

bool ObjectTransferUtility::ExtractStyledText(IObjectTransfer* transfer, TF_XML_Results& xml, Node* parent, Text& text,
                                              const DBFileUser& file) {
    text = Text();
    if (!parent) return false;
    const Node* styledText = xml.GetNextChildByName(kXMLEngine_StyledText_Tag, parent);
    if (!styledText) return false;
    const Node* data = xml.GetNextChildByName(kXMLEngine_Data_Tag, styledText);
    if (!data) return false;
    text.Set(xml.GetNodeValueWithoutCDATAIfPresent(data));

    CharacterStyle defaultCharacter;
    defaultCharacter.size = BaseCharacterStyle::kDefaultSize;
    defaultCharacter.color = BaseCharacterStyle::kColor_Black;
    ExtractRunList(
        xml, styledText, text, kXMLEngine_CharacterStyleList_Tag, kXMLEngine_CharacterStyle_Tag, defaultCharacter,
        [&](Node* run, CharacterStyle& style) { return ExtractCharacterStyle(transfer, xml, run, style, file); });
    const ParagraphStyle defaultParagraph;
    ExtractRunList(xml, styledText, text, kXMLEngine_ParagraphStyleList_Tag, kXMLEngine_ParagraphStyle_Tag,
                   defaultParagraph,
                   [&](Node* run, ParagraphStyle& style) { return ExtractParagraphStyle(transfer, xml, run, style); });
    return true;
}

Node* ObjectTransferUtility::EmbedParagraphStyle(IObjectTransfer*, TF_XML_Results& xml, Node* element,
                                                 const ParagraphStyle& style) {
    if (!element) return nullptr;
    Node* styleNode = xml.AddChild(kXMLEngine_Style_Tag, {}, element);
    if (!styleNode) return nullptr;

    if (!style.tabs.empty()) {
        Node* tabs = xml.AddChild(kXMLEngine_Tabs_Tag, {}, styleNode);
        for (const Tab& tab : style.tabs) {
            Node* node = xml.AddChild(kXMLEngine_Tab_Tag, {}, tabs);
            SetNumber(xml, kXMLEngine_alignmentCharacter_Attribute, uint16_t{tab.alignChar}, node);
            SetNumber(xml, kXMLEngine_fillCharacter_Attribute, uint16_t{tab.fillChar}, node);
            SetNumber(xml, kXMLEngine_type_Attribute, static_cast<uint32_t>(tab.type), node);
            SetWholePoints(xml, kXMLEngine_position_Attribute, tab.position, node);
        }
    }

    const bool hasSpaceAfter = !style.spaceAfter.IsZero();
    const bool hasSpaceBefore = !style.spaceBefore.IsZero();
    const bool hasLineSpacing = style.lineSpacing != Coord::kOne;
    if (hasSpaceAfter || hasSpaceBefore || hasLineSpacing) {
        Node* spacing = xml.AddChild(kXMLEngine_Spacing_Tag, {}, styleNode);
        if (hasSpaceAfter) {
            SetWholePoints(xml, kXMLEngine_spaceAfter_Attribute, style.spaceAfter, spacing);
            SetNumber(xml, kXMLEngine_spaceAfterUnits_Attribute, static_cast<uint32_t>(style.spaceAfterUnits), spacing);
        }
        if (hasSpaceBefore) {
            SetWholePoints(xml, kXMLEngine_spaceBefore_Attribute, style.spaceBefore, spacing);
            SetNumber(xml, kXMLEngine_spaceBeforeUnits_Attribute, static_cast<uint32_t>(style.spaceBeforeUnits),
                      spacing);
        }
        if (hasLineSpacing) {
            SetWholePoints(xml, kXMLEngine_spaceLeading_Attribute, style.lineSpacing, spacing);
            SetNumber(xml, kXMLEngine_spaceLeadingUnits_Attribute, static_cast<uint32_t>(style.lineSpacingUnits),
                      spacing);
        }
    }

    const bool hasRightMargin = !style.rightMargin.IsZero();
    const bool hasIndent = !style.indent.IsZero();
    const bool hasLeftMargin = !style.leftMargin.IsZero();
    const bool hasAlignment = style.justification != kDefaultJustification;
    if (hasRightMargin || hasIndent || hasLeftMargin || hasAlignment) {
        Node* align = xml.AddChild(kXMLEngine_TextAlign_Tag, {}, styleNode);
        if (hasRightMargin) SetWholePoints(xml, kXMLEngine_rightMargin_Attribute, style.rightMargin, align);
        if (hasIndent) SetWholePoints(xml, kXMLEngine_indent_Attribute, style.indent, align);
        if (hasLeftMargin) SetWholePoints(xml, kXMLEngine_leftMargin_Attribute, style.leftMargin, align);
        if (hasAlignment) {
            SetNumber(xml, kXMLEngine_textAlign_Attribute, static_cast<uint32_t>(style.justification), align);
        }
    }

    if (style.mask != 0) {
        SetNumber(xml, kXMLEngine_value_Attribute, style.mask, xml.AddChild(kXMLEngine_mask_Attribute, {}, styleNode));
    }
    if (xml.GetFirstChild(styleNode)) return styleNode;
    return nullptr;
}

bool ObjectTransferUtility::ExtractParagraphStyle(IObjectTransfer*, TF_XML_Results& xml, Node* element,
                                                  ParagraphStyle& style) {
    if (!element) return false;
    const Node* styleNode = xml.GetNextChildByName(kXMLEngine_Style_Tag, element);
    if (!styleNode) return false;

    if (const Node* mask = xml.GetNextChildByName(kXMLEngine_mask_Attribute, styleNode)) {
        if (const auto value = NumberAttribute(xml, kXMLEngine_value_Attribute, mask)) {
            style.mask = static_cast<uint16_t>(*value);
        }
    }

    if (const Node* align = xml.GetNextChildByName(kXMLEngine_TextAlign_Tag, styleNode)) {
        if (const auto value = NumberAttribute(xml, kXMLEngine_textAlign_Attribute, align)) {
            style.justification = static_cast<ParagraphStyle::Justification>(static_cast<uint32_t>(*value));
            style.mask |= ParagraphMask::kJustification;
        }
        const std::tuple<std::u16string_view, Coord ParagraphStyle::*, uint16_t> margins[] = {
            {kXMLEngine_leftMargin_Attribute, &ParagraphStyle::leftMargin, ParagraphMask::kLeftMargin},
            {kXMLEngine_indent_Attribute, &ParagraphStyle::indent, ParagraphMask::kIndent},
            {kXMLEngine_rightMargin_Attribute, &ParagraphStyle::rightMargin, ParagraphMask::kRightMargin},
        };
        for (const auto& [name, member, bit] : margins) {
            if (const auto value = NumberAttribute(xml, name, align)) {
                style.*member = static_cast<double>(*value);
                style.mask |= bit;
            }
        }
    }

    if (const Node* spacing = xml.GetNextChildByName(kXMLEngine_Spacing_Tag, styleNode)) {
        using Units = ParagraphStyle::SpaceUnits;
        const std::tuple<std::u16string_view, std::u16string_view, Coord ParagraphStyle::*, Units ParagraphStyle::*,
                         uint16_t>
            spaces[] = {
                {kXMLEngine_spaceLeading_Attribute, kXMLEngine_spaceLeadingUnits_Attribute,
                 &ParagraphStyle::lineSpacing, &ParagraphStyle::lineSpacingUnits, ParagraphMask::kLineSpacing},
                {kXMLEngine_spaceBefore_Attribute, kXMLEngine_spaceBeforeUnits_Attribute, &ParagraphStyle::spaceBefore,
                 &ParagraphStyle::spaceBeforeUnits, ParagraphMask::kSpaceBefore},
                {kXMLEngine_spaceAfter_Attribute, kXMLEngine_spaceAfterUnits_Attribute, &ParagraphStyle::spaceAfter,
                 &ParagraphStyle::spaceAfterUnits, ParagraphMask::kSpaceAfter},
            };
        for (const auto& [name, unitsName, member, unitsMember, bit] : spaces) {
            const auto value = NumberAttribute(xml, name, spacing);
            if (!value) continue;
            style.*member = static_cast<double>(*value);
            style.*unitsMember =
                static_cast<Units>(static_cast<uint32_t>(NumberAttribute(xml, unitsName, spacing).value_or(0)));
            style.mask |= bit;
        }
    }

    if (const Node* tabs = xml.GetNextChildByName(kXMLEngine_Tabs_Tag, styleNode)) {
        for (const Node* node = xml.GetNextChildByName(kXMLEngine_Tab_Tag, tabs);
             node && node->name.CaseInsensitiveEqual(kXMLEngine_Tab_Tag); node = node->next) {
            Tab tab{0, ParagraphStyle::TabType::kNone, 0, 0};
            tab.position = static_cast<double>(xml.GetAttribute(kXMLEngine_position_Attribute, node).StringToNum());
            tab.fillChar =
                static_cast<unichar>(xml.GetAttribute(kXMLEngine_fillCharacter_Attribute, node).StringToNum());
            tab.alignChar =
                static_cast<unichar>(xml.GetAttribute(kXMLEngine_alignmentCharacter_Attribute, node).StringToNum());
            tab.type = static_cast<ParagraphStyle::TabType>(
                static_cast<int32_t>(xml.GetAttribute(kXMLEngine_type_Attribute, node).StringToNum()));
            style.InsertTab(tab);
        }
    }
    return true;
}

}  // namespace Zelto
