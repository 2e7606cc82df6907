/*
 * Builds the styled text of a script step in two stages: pieces are collected in two working
 * texts, and these are then assembled behind the step's name. GetPrintText drives this, using the
 * print case found for the id or else the option-driven path. Finish has to come last, because it
 * only reads what the earlier calls collected. The options worked out in the constructor decide
 * later whether empty brackets are shown.
 */
#include "engine/script/text/print/StepPrintText.h"

#include "basekit/text/ParagraphStyle.h"
#include "datacore/schema/DBFieldSpec.h"
#include "engine/script/RunMode.h"
#include "engine/script/ScriptStep.h"
#include "engine/script/StepSlots.h"
#include "engine/script/StepTextStyles.h"
#include "strings/step_labels.h"
#include "strings/step_text.h"

namespace Zelto {

namespace {

constexpr char16_t kParagraphBreak = u'\r';
constexpr uint32_t kBreakpointState = StepFlag::kDisabledStepCollapsed;

// The indent counts from the left margin of 20. An indent of -20 starts the first line at 0 and
// wrapped lines at 20; an indent of 0 starts them all at 20.
ParagraphStyle MakeParagraph(Coord firstLineIndent) {
    ParagraphStyle style;
    style.leftMargin = Coord(20);
    style.indent = firstLineIndent;
    style.rightMargin = Coord();
    style.lineSpacing = Coord::kOne;
    style.justification = ParagraphStyle::Justification::kLeft;
    style.mask = ParagraphStyle::Mask::kLeftMargin | ParagraphStyle::Mask::kIndent;
    return style;
}

/// The step's own paragraph, whose wrapped lines hang below the name.
const ParagraphStyle& StepParagraph() {
    static const ParagraphStyle style = MakeParagraph(Coord(-20));
    return style;
}

/// The second paragraph, indented as a whole.
const ParagraphStyle& SecondParagraph() {
    static const ParagraphStyle style = MakeParagraph(Coord());
    return style;
}

void StartWorkingText(Text& text, const ParagraphStyle& paragraph) {
    text.SetStyle(paragraph, Text::StyleOption::kApply);
    text.SetDefaultStyle(csPlain);
}

}  // namespace

// Holds references to the step and the list, so both must outlive this object. The working texts
// get their paragraph style and plain default before any piece is added.
StepPrintText::StepPrintText(const ScriptStep& printed, const DBCatalogItemList& items) : step(printed), list(items) {
    StartWorkingText(brackets, StepParagraph());
    StartWorkingText(secondLine, SecondParagraph());
    const auto number = static_cast<int>(step.Id());
    // An id outside this range is not looked up, which leaves applicableOptions at 0. Such a step
    // gets brackets only when they hold text.
    if (number >= 1 && number < kStepIdCount) {
        applicableOptions = ScriptStep::GetApplicableOptions(step.Id(), false) & ~kBreakpointState;
    }
    // The two masks differ in one bit: 0x202407D without 0x4 is 0x2024079. For these two steps,
    // offering only the 0x4 option does not bring up empty brackets.
    if (step.Id() == StepId::kGoToRecord || step.Id() == StepId::kGoToPortalRow) bracketMask = kBracketMaskWithoutText;
}

void StepPrintText::AddToBrackets(const unistring& piece) { ScriptStep::AppendString(brackets, piece); }

void StepPrintText::AddToSecondLine(const unistring& piece) { ScriptStep::AppendString(secondLine, piece); }

// The order of these calls is the order of the printed pieces. Operations that fill a plain string
// go through scratch, which would carry the previous piece into the next one if it were not
// cleared; the others write into the brackets themselves.
void StepPrintText::AppendOptionDrivenPath() {
    scratch.clear();
    step.AppendFlags(scratch, true, nullptr);
    if ((applicableOptions & StepFlag::kHasSwitch) != 0) {
        AddToBrackets(scratch);
    } else {
        AddToSecondLine(scratch);
    }

    scratch.clear();
    (void)step.AppendScriptName(list, scratch, false, true);
    AddToBrackets(scratch);

    step.AppendFieldName(list, brackets, DBFieldSpec());
    step.AppendFileName(list, brackets, {}, StepSlot::kMain, false);

    scratch.clear();
    step.AppendFileReference(list, scratch);
    AddToBrackets(scratch);

    scratch.clear();
    step.AppendTableName(list, scratch);
    AddToBrackets(scratch);

    scratch.clear();
    step.AppendTextData(list, scratch, StepSlot::kMain, false);
    AddToBrackets(scratch);

    step.AppendCalcText(list, brackets, {}, StepSlot::kMain);
    step.AppendSortSpec(list, brackets);
    step.AppendFindRequests(list, brackets);
}

void StepPrintText::Finish(Text& result) const {
    (void)result.Replace(0, result.size(), unistring());
    // Emptying the characters is followed by a reset of the styles, so that nothing of the
    // caller's earlier text shapes the new one.
    result.ResetAllStyleBuffers();
    result.SetStyle(StepParagraph(), Text::StyleOption::kApply);

    // Disabled is tested first, so a step that is both disabled and obsolete shows only the \"//
    // \" marker.
    if (!step.IsStepEnabled()) {
        (void)result.Append(csBold, u"//  ");
    } else if (step.IsStepObsolete(list)) {
        (void)result.Append(csBold, Localized(StringId::kStepTextObsolete));
    }

    // Leaves before the name and the working texts are appended. A disabled comment still has its
    // marker, and an empty one prints no \"#\".
    if (step.Id() == StepId::kComment) {
        const unistring comment = step.GetTextData(list, StepSlot::kMain);
        if (!comment.empty()) {
            (void)result.Append(csItalic, u'#');
            (void)result.Append(csItalic, comment);
        }
        return;
    }
    (void)result.Append(csBold, step.GetName());

    const uint32_t mode = ScriptStep::GetCompatibilityMode();
    // The note needs a mode narrower than kAll that includes at least one of the three listed
    // targets. kAll is ruled out by its own test, ahead of the bit test.
    if (step.Id() == StepId::kNewWindow && mode != RunMode::kAll &&
        (mode & (RunMode::kCustomWeb | RunMode::kWebCanvas | RunMode::kServer)) != 0) {
        (void)result.Append(csBold, Localized(StringId::kStepVirtualWindow));
    }

    // With empty brackets and a matching option the result is \" [  ]\", the two inner spaces
    // coming from the opening and closing pieces.
    if (!brackets.empty() || (applicableOptions & bracketMask) != 0) {
        (void)result.Append(csPlain, u" [ ");
        (void)result.Append(brackets);
        (void)result.Append(csPlain, u" ]");
    }

    if (!secondLine.empty()) {
        (void)result.Append(csPlain, kParagraphBreak);
        // Taken after the paragraph break, so that the second paragraph's style starts at its own
        // first character and leaves the step's paragraph hanging as it was.
        const size_t start = result.size();
        (void)result.Append(csPlain, u"[ ");
        (void)result.Append(secondLine);
        (void)result.Append(csPlain, u" ]");
        result.SetStyle(SecondParagraph(), Text::StyleOption::kApply, start);
    }
}

void ScriptStep::GetPrintText(const DBCatalogItemList& list, Text& text) const {
    StepPrintText print(*this, list);
    if (PrintCase printCase = FindPrintCase(Id())) {
        printCase(print);
    } else {
        print.AppendOptionDrivenPath();
    }
    print.Finish(text);
}

}  // namespace Zelto
