// Joining the pieces of a step's line and of its printed text.

#include "basekit/text/Text.h"
#include "basekit/text/Unicode.h"
#include "datacore/calc/DBCalcFormula.h"
#include "datacore/catalog/DBCatalogItemList.h"
#include "datacore/schema/DBFieldSpec.h"
#include "engine/script/ScriptStep.h"
#include "engine/script/StepChoices.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepTextStyles.h"
#include "engine/script/text/lists/ParameterListFactory.h"
#include "strings/common.h"
#include "strings/scripts.h"
#include "strings/step_labels.h"

namespace Zelto {

namespace {

// Marks the end of a line inside a text. AppendText looks for it to tell whether it stands at the
// start of a fresh line.
constexpr char16_t kReturn = u'\r';

// An id of 0 means no label, and must not be looked up as a string.
unistring LabelText(ResourceId label) { return label.id != 0 ? Localized(label) : unistring(); }

/// The style of the text's last character, over twelve points, plain and black.
CharacterStyle EndStyle(const Text& text) {
    // These values stand when the text is empty. The test matters, since size() - 1 would wrap
    // around to a huge position there.
    CharacterStyle style(kNoFont, CharacterStyle::kDefaultSize, CharacterStyle::kPlain, CharacterStyle::kColor_Black);
    if (!text.empty()) text.GetStyle(style, text.size() - 1);
    return style;
}

/// Go to Record and Go to Portal Row have their calculation only while they go to a calculated record.
bool HasCalculatedRecord(const ScriptStep& step) {
    // Both the plain and the styled output ask this, so that a formula left in a step that goes to
    // the first record, for example, appears in neither. For other steps the answer is true.
    const StepId id = step.Id();
    return (id != StepId::kGoToRecord && id != StepId::kGoToPortalRow) ||
           step.GetExternalID() == StepChoice::Record::kByCalculation;
}

}  // namespace

// Plain lines

void ScriptStep::AppendString(unistring& line, const unistring& value, ResourceId label, char16_t separator) {
    // An empty value adds neither separator nor label, so callers pass optional parts without
    // testing them. With "a" in the line, "b" and a semicolon give "a; b", and a separator of 0
    // gives "a b". The label is joined directly to the value and has to bring its own colon and
    // space.
    if (value.empty()) return;
    if (!line.empty()) {
        if (separator != 0) line += separator;
        line += u' ';
    }
    if (label.id != 0) line += Localized(label);
    line += value;
}

// Unlike AppendString, this puts labelSeparator and a space between label and value, for labels
// stored as bare words.
void ScriptStep::AppendStringAndLabel(unistring& line, const unistring& value, ResourceId label, char16_t separator,
                                      char16_t labelSeparator) {
    if (value.empty()) return;
    if (!line.empty()) {
        if (separator != 0) line += separator;
        line += u' ';
    }
    if (label.id != 0) {
        line += Localized(label);
        line += labelSeparator;
        line += u' ';
    }
    line += value;
}

// Styled text

bool ScriptStep::AppendText(Text& text, const Text& value, const unistring& label, bool quoted, char16_t separator) {
    // False tells the caller that nothing was added, not even the label.
    if (value.empty()) return false;
    // The label and the separator take the font, size and colour of what stands before them, but no face.
    CharacterStyle labelStyle = EndStyle(text);
    labelStyle.mask &= ~CharacterStyle::Mask::kFaces;
    // At the start of the text or right after a return, no separator is put in, so a line never
    // begins with one.
    if (!text.empty() && text[text.size() - 1] != kReturn) {
        if (separator != 0) (void)text.Append(labelStyle, separator);
        (void)text.Append(labelStyle, u' ');
    }
    if (!label.empty()) (void)text.Append(labelStyle, label);

    // Works on a copy, as quotes and styles are added to it. Quoting must come before the search
    // for the first return, because the opening mark shifts the positions.
    Text piece = value;
    if (quoted) ParameterListFactory::WrapInLocalizedSmartQuotes(piece);
    if (!text.empty()) {
        // Continuation lines of a value start at the margin, not at the indent of the paragraph's first line.
        ParagraphStyle paragraph = text.GetParagraphStyle(text.size() - 1);
        const size_t firstReturn = piece.GetString().find(kReturn);
        // For "ab\rcd" the return is at 2, so the unindented paragraph style applies from 3 on and
        // "ab" keeps the indent of the line it continues.
        if (paragraph.indent != Coord() && firstReturn != unistring::npos) {
            paragraph.SetIndent(Coord());
            piece.SetStyle(paragraph, Text::StyleOption::kApply, firstReturn + 1);
        }
    }
    piece.SetStyle(labelStyle);
    (void)text.Append(piece);
    return true;
}

bool ScriptStep::AppendText(Text& text, const Text& value, ResourceId label, bool quoted, char16_t separator) {
    return AppendText(text, value, LabelText(label), quoted, separator);
}

// Whether something was added is not reported by the forms that take a plain string; a caller that
// needs to know uses AppendText.
void ScriptStep::AppendString(Text& text, const unistring& value, const unistring& label, bool quoted,
                              char16_t separator) {
    AppendText(text, Text(value), label, quoted, separator);
}

void ScriptStep::AppendString(Text& text, const unistring& value, ResourceId label, bool quoted, char16_t separator) {
    // The value gets the plain style explicitly here, where the overload above builds the text
    // from the characters alone.
    Text piece;
    (void)piece.Append(csPlain, value);
    AppendText(text, piece, label, quoted, separator);
}

// Calculations

unistring ScriptStep::GetCalcString(const DBCatalogItemList& list, int16_t slot, size_t maxLength) const {
    // A calculation that cannot be read gives an empty string, which callers treat as having none.
    // A maxLength of 0 means no limit.
    unistring text;
    if (GetCalculationString(list, text, slot)) return {};
    if (maxLength != 0 && text.size() > maxLength) {
        // A text constant that is cut still ends in its closing quote.
        const bool endsInQuote = text.back() == u'"';
        Unicode::TruncateGraphemes(text, maxLength, Unicode::Truncation::kEllipsis);
        if (endsInQuote) text += u'"';
    }
    return text;
}

void ScriptStep::AppendCalcString(const DBCatalogItemList& list, unistring& line, ResourceId label, int16_t slot,
                                  size_t maxLength, bool withoutLineBreaks) const {
    if (!Has(StepFlag::kCalculation)) return;
    const StepId id = Id();
    // Without a script, these three steps show only the calculation in slot 1; what the other
    // slots hold is left out.
    if ((id == StepId::kInstallTimerScript || id == StepId::kInstallRegionMonitor ||
         id == StepId::kConfigureLocalNotification) &&
        !Has(StepFlag::kScript) && slot != 1) {
        return;
    }
    if (!HasCalculatedRecord(*this)) return;
    unistring text = GetCalcString(list, slot, maxLength);
    // Must come before the label is chosen, as a piece with a label alone would not be empty and
    // would be printed.
    if (text.empty()) return;
    if (withoutLineBreaks) text.ReplaceAll(kReturn, u' ');

    unistring piece;
    // The caller's label comes first. Without one, a step that has a script calls the value its
    // parameter, except for the steps listed in ownLabel. Perform Script, for instance, gets the
    // label when its script is chosen from the list, but not when it is given by name.
    if (label.id != 0) {
        piece = Localized(label);
    } else if (Has(StepFlag::kScript)) {
        const bool ownLabel = id == StepId::kInstallTimerScript || id == StepId::kAVPlayerPlay ||
                              id == StepId::kAVPlayerSetOptions || id == StepId::kPerformScriptOnServerWithCallback ||
                              id == StepId::kExecuteURL ||
                              ((id == StepId::kPerformScript || id == StepId::kPerformScriptOnServer) &&
                               Has(StepFlag::PerformScript::kByName));
        if (!ownLabel) piece = Localized(StringId::kFrameParameter);
    }
    piece += text;
    AppendString(line, piece);
}

void ScriptStep::AppendCalcStringWithoutCR(const DBCatalogItemList& list, unistring& line, ResourceId label,
                                           int16_t slot, size_t maxLength) const {
    AppendCalcString(list, line, label, slot, maxLength, true);
}

// Close to AppendCalcString, but it tests neither the calculation flag nor the script flag, so the
// formula in the slot is shown whenever it has text. The parameter label is the default for every
// step but the one with a callback.
void ScriptStep::AppendScriptParameterString(const DBCatalogItemList& list, unistring& line, ResourceId label,
                                             int16_t slot, size_t maxLength, bool withoutLineBreaks) const {
    unistring text = GetCalcString(list, slot, maxLength);
    if (text.empty()) return;
    if (withoutLineBreaks) text.ReplaceAll(kReturn, u' ');
    unistring piece;
    if (label.id != 0) {
        piece = Localized(label);
    } else if (Id() != StepId::kPerformScriptOnServerWithCallback) {
        piece = Localized(StringId::kFrameParameter);
    }
    piece += text;
    AppendString(line, piece);
}

// The formula is read only to learn whether there is one. Its text never enters the line; the mask
// stands in its place and so gives away neither content nor length.
void ScriptStep::AppendPasswordString(const DBCatalogItemList& list, unistring& line, ResourceId label,
                                      int16_t slot) const {
    if (!Has(StepFlag::kCalculation) || GetCalcString(list, slot, 0).empty()) return;
    unistring piece = LabelText(label);
    piece += Localized(StringId::kStepPasswordMask);
    AppendString(line, piece);
}

bool ScriptStep::AppendCalcText(const DBCatalogItemList& list, Text& text, ResourceId label, int16_t slot,
                                char16_t separator, const unistring& labelSuffix) const {
    if (!Has(StepFlag::kCalculation) || !HasCalculatedRecord(*this)) return false;
    // Taken before anything is appended, so it describes what stands in front of the calculation.
    // Faces are reset to plain, so a bold heading does not make the formula bold.
    CharacterStyle destination = EndStyle(text);
    destination.faces = CharacterStyle::kPlain;
    destination.mask |= CharacterStyle::Mask::kFaces;

    Text formula;
    HBAbstractKey context;
    // A formula that fails to load is emptied, and AppendText then adds nothing and returns false.
    if (GetCalculationText(list, context, formula, slot)) formula = Text();
    // A calculation keeps the look it was written with, and takes that of the line where it has none.
    CharacterStyle own = formula.empty() ? CharacterStyle() : formula.GetCharacterStyle(formula.size() - 1);
    // Each attribute is filled in by itself: a formula with its own font but no size keeps the
    // font and takes the size of the text before it. The size is skipped when that text reports 0.
    if (!own.mask.Has(CharacterStyle::Mask::kSize) && destination.size != 0) own.SetSize(destination.size);
    if (!own.mask.Has(CharacterStyle::Mask::kFaces)) own.SetFaces(CharacterStyle::kPlain);
    if (!own.mask.Has(CharacterStyle::Mask::kFont)) own.SetFont(destination.fontID);
    if (!own.mask.Has(CharacterStyle::Mask::kColor)) own.SetColor(destination.color);
    formula.SetStyle(own);

    // The suffix is joined to the label before the call, so both get the label's style and both
    // vanish with an empty formula.
    unistring fullLabel = LabelText(label);
    fullLabel += labelSuffix;
    return AppendText(text, formula, fullLabel, false, separator);
}

void ScriptStep::AppendWindowNameCalc(const DBCatalogItemList& list, unistring& line, ResourceId label,
                                      int16_t slot) const {
    // The current window needs no name, so neither a formula left in the slot nor the limit to the
    // current file is shown.
    if (GetExternalID() == StepChoice::Window::kCurrent) {
        AppendString(line, Localized(StringId::kStepCurrentWindow));
        return;
    }
    AppendCalcString(list, line, label, slot, kMaxCalcLength, false);
    if (Has(StepFlag::kLimitToCurrentFile)) AppendString(line, Localized(StringId::kStepCurrentFileOnly));
}

void ScriptStep::AppendWindowNameCalc(const DBCatalogItemList& list, Text& text, ResourceId label, int16_t slot) const {
    // Built in an empty line of its own, so no separator comes before the first piece. None is
    // added between it and the existing text either; the caller has to provide one.
    unistring line;
    AppendWindowNameCalc(list, line, label, slot);
    (void)text.Append(line);
}

unistring ScriptStep::GetFieldName(const DBCatalogItemList& list, const DBFieldSpec& field) const {
    unistring name = field.GetName(list.GetFileUser());
    // Only a calculated repetition, stored as 0, is added here, with its formula in brackets.
    // AppendFieldName relies on this for fields and calls AppendRepetition for variables alone.
    if (field.GetRepetition() == 0) {
        name += u'[';
        name += GetCalcString(list, kTargetRepetitionSlot);
        name += u']';
    }
    return name;
}

}  // namespace Zelto
