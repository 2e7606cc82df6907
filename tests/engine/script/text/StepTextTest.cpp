/*
 * Checks the building blocks of a step's text: joining pieces, shortening and masking
 * calculations, naming fields, files, scripts, layouts and menu sets, and spelling out flags. Most
 * of the functions append to a line the caller passes in, so a test clears that line before
 * comparing a second result. Several also return an error, and may still write a placeholder or a
 * note to the line when they do. The compatibility mode is set on the ScriptStep class, so
 * changing it alters the text of steps that already exist.
 */
#include "basekit/io/UniversalPath.h"
#include "basekit/text/Text.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "datacore/security/DBPrivileges.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/TFLayoutCatalog.h"
#include "engine/script/LayoutTransitionAnimations.h"
#include "engine/script/RunMode.h"
#include "engine/script/StepChoices.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "engine/script/StepTextStyles.h"
#include "engine/script/text/lists/ParameterListFactory.h"
#include "strings/common.h"
#include "strings/scripts.h"
#include "strings/step_labels.h"
#include "strings/step_text.h"
#include "support/datacore/SchemaBuilder.h"
#include "support/engine/ScriptFixture.h"
#include "support/engine/SolutionBuilder.h"

namespace Zelto {
namespace {

// Expected names go through the same quoting as the steps' own, so no particular quote marks are
// assumed.
unistring Quoted(const unistring& text) { return ParameterListFactory::WrapInLocalizedSmartQuotes(text); }

class StepTextTest : public Test::StepFixture {
protected:
    // Starts from an empty line, so the result holds what AppendFlags wrote and no separator in
    // front of it.
    unistring Flags(const ScriptStep& step) {
        unistring line;
        step.AppendFlags(line, true, mList);
        return line;
    }
};

TEST(StepTextJoinTest, PiecesAreSetOffBySeparatorAndBlank) {
    // A separator needs text on both sides: "a" and "b" give "a; b", while an empty line or an
    // empty value leaves "a" alone, with nothing dangling. A separator of 0 still leaves the
    // blank, giving "a b".
    const struct {
        const char16_t* line;
        const char16_t* value;
        char16_t separator;
        const char16_t* joined;
    } cases[] = {
        {u"", u"a", u';', u"a"},
        {u"a", u"b", u';', u"a; b"},
        {u"a", u"", u';', u"a"},
        {u"a", u"b", 0, u"a b"},
    };
    for (const auto& c : cases) {
        unistring line = c.line;
        ScriptStep::AppendString(line, c.value, {}, c.separator);
        EXPECT_EQ(line, c.joined) << unistring(c.value).ToUTF8();
    }
    unistring labelled = u"a";
    // No separator is passed here, and the pieces are still parted by "; ". The label goes before
    // the value, followed by a colon and a blank.
    ScriptStep::AppendStringAndLabel(labelled, u"b", StringId::kStepAnimation);
    EXPECT_EQ(labelled, u"a; " + Localized(StringId::kStepAnimation) + u": b");
}

TEST(StepTextJoinTest, StyledValuesStartFlushAfterALineBreakAndKeepTheirFace) {
    Text text;
    (void)text.Append(csBold, u"Name");
    Text value;
    (void)value.Append(csUnderline, u"Field");
    // The result tells whether anything was added. An empty value gives false and drops its label
    // too, which is why "Gone: " is missing from the final string.
    EXPECT_TRUE(ScriptStep::AppendText(text, value, u"In: ", false, u';'));
    EXPECT_EQ(text.GetString(), u"Name; In: Field");
    EXPECT_TRUE(text.GetCharacterStyle(text.size() - 1).HasFace(CharacterStyle::kUnderline));
    // Position 6 is the "I" of "In: ", after the four letters of "Name", the semicolon and the
    // blank. The label must not pick up the bold of the name before it.
    EXPECT_FALSE(text.GetCharacterStyle(6).HasFace(CharacterStyle::kBold)) << "the label has no face of its own";
    EXPECT_FALSE(ScriptStep::AppendText(text, Text(), u"Gone: ", false, u';'));

    (void)text.Append(u'\r');
    // After "\r" the line counts as empty: neither the separator passed here nor a blank is
    // written before "next".
    ScriptStep::AppendString(text, u"next", ResourceId{}, false, u';');
    EXPECT_EQ(text.GetString(), u"Name; In: Field\rnext");
}

TEST_F(StepTextTest, ACalculationIsCutBetweenGraphemesAndKeepsItsClosingQuote) {
    ScriptStep& step = AddStep(StepId::kSetField);
    // With its two quotes the formula is 12 characters long, so a limit of 12 leaves it whole, and
    // 0 means no limit.
    SetFormula(step, 0, u"\"abcdefghij\"");
    EXPECT_EQ(step.GetCalcString(*mList, 0, 12), u"\"abcdefghij\"");
    EXPECT_EQ(step.GetCalcString(*mList, 0, 0), u"\"abcdefghij\"");
    const unistring cut = step.GetCalcString(*mList, 0, 6);
    // A limit of 6 may yield 7 characters, because the closing quote is put back after the cut.
    // Code that sizes a buffer or column by the limit has to allow for it.
    EXPECT_LE(cut.size(), 7u);
    EXPECT_EQ(cut.back(), u'"');
    EXPECT_TRUE(cut.starts_with(u"\"abc"));
}

TEST_F(StepTextTest, GoToRecordShowsItsCalculationOnlyWhenItGoesByOne) {
    ScriptStep& step = AddStep(StepId::kGoToRecord);
    SetFormula(step, 0, u"7");
    // The formula stays stored while the step goes to the next record, but it is not printed.
    // Switching to the calculated choice brings it back without setting it again.
    step.SetExternalID(StepChoice::Record::kNext);
    unistring line;
    step.AppendCalcString(*mList, line, {}, 0);
    EXPECT_EQ(line, u"");
    step.SetExternalID(StepChoice::Record::kByCalculation);
    step.AppendCalcString(*mList, line, {}, 0);
    EXPECT_EQ(line, u"7");
}

TEST_F(StepTextTest, APasswordIsMaskedAndAScriptParameterLabelled) {
    ScriptStep& step = AddStep(StepId::kRelogin);
    unistring line;
    // With no formula in slot 1 not even the label is written. Once there is one, the mask stands
    // in for the whole formula, so neither the password nor its quotes reach the line.
    step.AppendPasswordString(*mList, line, StringId::kStepValue, 1);
    EXPECT_EQ(line, u"");
    SetFormula(step, 1, u"\"hunter2\"");
    step.AppendPasswordString(*mList, line, StringId::kStepValue, 1);
    EXPECT_EQ(line, Localized(StringId::kStepValue) + Localized(StringId::kStepPasswordMask));

    ScriptStep& perform = AddStep(StepId::kPerformScript);
    // The line break inside the formula prints as a blank, which keeps the parameter on one line:
    // "x", break, "& 1" becomes "x" & 1.
    SetFormula(perform, 0, u"\"x\"\r& 1");
    unistring parameter;
    perform.AppendScriptParameterString(*mList, parameter, {}, 0, ScriptStep::kMaxCalcLength, true);
    EXPECT_EQ(parameter, Localized(StringId::kFrameParameter) + u"\"x\" & 1");
}

TEST_F(StepTextTest, FieldNamesShowTheirRepetitionAndVariablesTheirName) {
    const DBFieldSpec city = AddField(u"City");
    ScriptStep& step = AddStep(StepId::kSetField);
    step.SetFieldSpec(city.WithRepetition(3));
    unistring line;
    EXPECT_EQ(step.AppendFieldName(*mList, line), Error::kNone);
    EXPECT_EQ(line, u"Items::City[3]");

    // Repetition 0 stands for a calculated one. The brackets stay empty until the repetition slot
    // holds a formula, and then show its text, 2 + 1, not the result 3.
    step.SetFieldSpec(city.WithRepetition(0));
    EXPECT_EQ(step.GetFieldName(*mList, step.GetFieldSpec()), u"Items::City[]");
    SetFormula(step, ScriptStep::kTargetRepetitionSlot, u"2 + 1");
    EXPECT_EQ(step.GetFieldName(*mList, step.GetFieldSpec()), u"Items::City[2 + 1]");

    Text styled;
    // An empty field spec makes the step fall back on its own field, so the styled text matches
    // the plain name above.
    step.AppendFieldName(*mList, styled, DBFieldSpec());
    EXPECT_EQ(styled.GetString(), u"Items::City[2 + 1]");
    EXPECT_TRUE(styled.GetCharacterStyle(0).HasFace(CharacterStyle::kUnderline));
}

TEST_F(StepTextTest, FilesAreNamedAndAttachmentsCounted) {
    ScriptStep& mail = AddStep(StepId::kSendMail);
    const std::vector<UniversalPath> paths{UniversalPath::FromUserEntryFormat(u"file:a.txt"),
                                           UniversalPath::FromUserEntryFormat(u"file:b.txt"),
                                           UniversalPath::FromUserEntryFormat(u"file:c.txt")};
    mail.SetUniversalPathList(*mList, paths, 0);
    mail.SetFlag(StepFlag::kPath, true);
    unistring line;
    // Three paths on a mail step print as a count, not as names.
    mail.AppendFileNameOnly(*mList, line);
    EXPECT_EQ(line, u"3 " + Localized(StringId::kStepTextAttachments));

    ScriptStep& open = AddStep(StepId::kOpenDataFile);
    open.SetUniversalPathList(*mList, {paths[0], paths[1]}, 0);
    open.SetFlag(StepFlag::kPath | StepFlag::kCreateEmail, true);
    line.clear();
    // For a step that opens a file, the short form names the first path alone, without its "file:"
    // prefix, and leaves out the email option. The full form below lists both paths with their
    // prefixes, then the option.
    open.AppendFileNameOnly(*mList, line);
    EXPECT_EQ(line, Quoted(u"a.txt"));
    Text styled;
    open.AppendFileName(*mList, styled, {}, 0, false);
    EXPECT_EQ(styled.GetString(), Quoted(u"file:a.txt") + Localized(StringId::kStepTextPathAlternative) +
                                      Quoted(u"file:b.txt") + u"; " + Localized(StringId::kStepCreateEmail));

    ScriptStep::SetCompatibilityMode(RunMode::kServer);
    line.clear();
    // The error does not mean an empty line: the text is still written and ends with the note that
    // the step is incompatible.
    EXPECT_EQ(open.AppendFileName(*mList, line, true), Error::kCommandUnavailable);
    EXPECT_TRUE(line.ends_with(Localized(StringId::kStepIncompatible)));
}

TEST_F(StepTextTest, RepetitionStringsReplaceTheLineOnlyWhenThereIsACalculation) {
    ScriptStep& step = AddStep(StepId::kGoToObject);
    // GetRepetitionString assigns where the append functions add. Without a calculation it leaves
    // the line as it was, so a caller that reuses a line can be left with old text.
    unistring line = u"kept";
    step.GetRepetitionString(*mList, line, 1);
    EXPECT_EQ(line, u"kept");
    ASSERT_EQ(step.SetCalculation(*mList, KUnknown, Text(u"4"), DBDataType::kNumber, 1), Error::kNone);
    step.GetRepetitionString(*mList, line, 1);
    EXPECT_EQ(line, Localized(StringId::kStepRepetition) + u"4");
}

TEST_F(StepTextTest, ScriptsAreNamedInQuotesAndMissingOnesAsUnknown) {
    const HBAbstractKey target = AddScript(u"Target");
    ScriptStep& step = AddStep(StepId::kPerformScript);
    unistring line;
    // Without a script the call reports an error and writes the missing-item text, unquoted. With
    // both arguments true it writes an empty pair of quotes instead.
    EXPECT_EQ(step.AppendScriptName(*mList, line, false, false), Error::kCommandInvalid);
    EXPECT_EQ(line, Localized(StringId::kMissingItem));
    line.clear();
    step.AppendScriptName(*mList, line, true, true);
    EXPECT_EQ(line, Quoted(u"")) << "name only, without a script";

    step.SetScriptKey(target);
    line.clear();
    EXPECT_EQ(step.AppendScriptName(*mList, line, false, false), Error::kNone);
    EXPECT_EQ(line, Quoted(u"Target"));
}

TEST_F(StepTextTest, LayoutsAreNamedWithTheirOccurrenceWhenThereAreSeveral) {
    const DBFieldSpec city = AddField(u"City");
    const HBAbstractKey layout = Zelto::Test::AddLayout(mDatabase.File(), u"Cities", city.GetTableKey());
    ScriptStep& step = AddStep(StepId::kGoToLayout);
    step.SetExternalID(StepChoice::Layout::kSelected);
    step.SetLayoutKey(layout);
    // The bare name can be checked only while the file has a single table occurrence. If the
    // fixture starts with more, that check is skipped.
    const bool alone = mDatabase->GetTableAliasCatalog().GetMemberCount() == 1;
    unistring line;
    EXPECT_EQ(step.AppendLayoutName(*mList, line, nullptr), Error::kNone);
    if (alone) {
        EXPECT_EQ(line, Quoted(u"Cities"));
    }

    // A second table makes the layout's name ambiguous as to its context, so the occurrence
    // follows in parentheses: "Items", the table of the City field.
    Zelto::Test::AddTable(mDatabase.File(), u"Other");
    line.clear();
    step.AppendLayoutName(*mList, line, nullptr);
    EXPECT_EQ(line, Quoted(u"Cities") + u" (Items)");

    // The step keeps the key of the deleted layout, so the lookup fails at the moment the text is
    // built, with an error and the missing-item text.
    ASSERT_EQ(TFLayout(mDatabase->GetLayoutCatalog(), layout).Delete(), Error::kNone);
    line.clear();
    EXPECT_EQ(step.AppendLayoutName(*mList, line, nullptr), Error::kLayoutMissing);
    EXPECT_EQ(line, Localized(StringId::kMissingItem));

    // The original layout needs no key: the line names the current layout, behind a label for the
    // layout in use.
    ScriptStep& related = AddStep(StepId::kGoToRelatedRecord);
    related.SetExternalID(StepChoice::Layout::kOriginal);
    line.clear();
    related.AppendLayoutName(*mList, line, nullptr);
    EXPECT_EQ(line, Localized(StringId::kStepUsingLayout) + Localized(StringId::kStepCurrentLayout));
}

TEST_F(StepTextTest, PrivilegeSetsAndMenuSetsAreQuoted) {
    ScriptStep& privilege = AddStep(StepId::kRelogin);
    privilege.SetPrivilegeKey(DBPrivileges::kDataEntryOnly);
    unistring line;
    privilege.AppendPrivilegeName(*mList, line);
    EXPECT_EQ(line, Localized(StringId::kStepTextPrivilegeSet) + Quoted(Localized(StringId::kDataEntrySetName)));

    ScriptStep& menus = AddStep(StepId::kInstallMenuSet);
    // Two cases that are easily mixed up: KUnknown means that no menu set was chosen, while 999 is
    // a key that matches none. They print different texts, both in quotes.
    menus.SetMenuSetKey(KUnknown);
    line.clear();
    menus.AppendMenuSetName(*mList, line);
    EXPECT_EQ(line, Quoted(Localized(StringId::kStepTextNoMenuSet)));
    menus.SetMenuSetKey(HBAbstractKey(999));
    line.clear();
    menus.AppendMenuSetName(*mList, line);
    EXPECT_EQ(line, Quoted(Localized(StringId::kStepTextMissingMenuSet)));
}

TEST_F(StepTextTest, OptionTextsFollowTheFlagsInOrder) {
    ScriptStep& abort = AddStep(StepId::kAllowUserAbort);
    // A switch that is present but not on prints "off" rather than nothing.
    abort.SetFlag(StepFlag::kHasSwitch, true);
    EXPECT_EQ(Flags(abort), Localized(StringId::kStepOff));
    abort.SetFlag(StepFlag::kSwitchOn, true);
    EXPECT_EQ(Flags(abort), Localized(StringId::kStepOn));

    ScriptStep& orientations = AddStep(StepId::kSetAllowedOrientations);
    // All four orientations are listed even though one is chosen, so portrait reads on and the
    // other three off. Name and state are joined by a bare colon, without a blank.
    orientations.SetExternalID(StepChoice::Orientation::kPortrait);
    EXPECT_EQ(Flags(orientations), Localized(StringId::kStepPortrait) + u":" + Localized(StringId::kStepOn) + u"; " +
                                       Localized(StringId::kStepPortraitUpsideDown) + u":" +
                                       Localized(StringId::kStepOff) + u"; " + Localized(StringId::kStepLandscapeLeft) +
                                       u":" + Localized(StringId::kStepOff) + u"; " +
                                       Localized(StringId::kStepLandscapeRight) + u":" + Localized(StringId::kStepOff));

    ScriptStep& zoom = AddStep(StepId::kSetZoomLevel);
    zoom.SetFlag(StepFlag::kChoice, true);
    // The flags supply just the percent sign here; the number is not part of this text.
    zoom.SetExternalID(StepChoice::Zoom::kByCalculation);
    EXPECT_EQ(Flags(zoom), u"%");

    ScriptStep& record = AddStep(StepId::kGoToRecord);
    record.SetFlag(StepFlag::kChoice, true);
    record.SetExternalID(StepChoice::Record::kByCalculation);
    // A calculated record adds nothing through the flags, since its text comes from
    // AppendCalcString. A fixed choice such as the last record does print here.
    EXPECT_EQ(Flags(record), u"");
    record.SetExternalID(StepChoice::Record::kLast);
    EXPECT_EQ(Flags(record), Localized(StringId::kStepRecordLast));
}

TEST_F(StepTextTest, TheDialogNoteAppearsOnlyWhereStepsAreChecked) {
    ScriptStep& step = AddStep(StepId::kDeleteRecord);
    EXPECT_EQ(Flags(step), u"");
    // The note depends on the mode and not just on the step: it is absent at first, appears for
    // the server and goes away for the browser. With kNoInteract set, the text says instead that
    // the step runs without a dialog.
    ScriptStep::SetCompatibilityMode(RunMode::kServer);
    EXPECT_EQ(Flags(step), Localized(StringId::kStepTextDialogNotSupported));
    ScriptStep::SetCompatibilityMode(RunMode::kWebCanvas);
    EXPECT_EQ(Flags(step), u"") << "the browser shows this dialog";
    step.SetFlag(StepFlag::kNoInteract, true);
    EXPECT_EQ(Flags(step), Localized(StringId::kStepWithoutDialog));
}

TEST_F(StepTextTest, AnimationsAreNamedAndNoteWhereTheyDoNotPlay) {
    ScriptStep& step = AddStep(StepId::kGoToLayout);
    unistring line;
    EXPECT_EQ(step.AppendAnimationName(*mList, line, true, false), Error::kNone);
    EXPECT_EQ(line, u"");
    // The number 3 matches no animation. It is treated like an empty slot, with no text and no
    // error, so the line is still empty for the check that follows.
    step.SetListValue(*mList, ScriptStep::kAnimationSlot, 3);
    EXPECT_EQ(step.AppendAnimationName(*mList, line, true, false), Error::kNone) << "no such animation";
    EXPECT_EQ(line, u"");
    step.SetListValue(*mList, ScriptStep::kAnimationSlot, LayoutTransitionAnimations::kZoomIn);
    ScriptStep::SetCompatibilityMode(RunMode::kMobile);
    EXPECT_EQ(step.AppendAnimationName(*mList, line, true, false), Error::kNone);
    EXPECT_EQ(line, Localized(StringId::kAnimationZoomIn));
    ScriptStep::SetCompatibilityMode(RunMode::kServer);
    line.clear();
    // On the server the animation is still named, with the note after a blank, although the call
    // returns an error. The last argument, true this time, adds the label in front.
    EXPECT_EQ(step.AppendAnimationName(*mList, line, true, true), Error::kCommandUnavailable);
    EXPECT_EQ(line, Localized(StringId::kStepAnimation) + u": " + Localized(StringId::kAnimationZoomIn) + u" " +
                        Localized(StringId::kStepIncompatible));
}

TEST_F(StepTextTest, DeviceOptionsListEveryBarcodeTypeWhenNoneIsChosen) {
    ScriptStep& step = AddStep(StepId::kInsertFromDevice);
    unistring defaults, asCamera;
    // No device has been chosen yet, and the text must equal the one for an explicit camera.
    step.AppendDeviceOptions(*mList, defaults, false);
    step.SetExternalID(StepChoice::Device::kCamera);
    step.AppendDeviceOptions(*mList, asCamera, false);
    EXPECT_EQ(defaults, asCamera);
    EXPECT_TRUE(defaults.starts_with(Localized(StringId::kStepTextCamera) + u": ")) << defaults.ToUTF8();

    step.SetExternalID(StepChoice::Device::kBarcode);
    step.SetNumericData<int32_t>(*mList, 3, 3);
    unistring barcodes;
    step.AppendDeviceOptions(*mList, barcodes, true);
    // Searching for fragments leaves the rest of the list open. The first one also pins that
    // neighbouring types are joined by a comma and a blank.
    EXPECT_NE(barcodes.find(u"EAN-8, EAN-13"), unistring::npos);
    EXPECT_NE(barcodes.find(u"EAN-5 add-on"), unistring::npos);
}

}  // namespace
}  // namespace Zelto
