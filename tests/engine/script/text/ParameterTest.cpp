/*
 * Checks the parameters that present a script step's options for editing, and the factory that
 * builds them. A parameter is tied to its step by Init or by the factory and then reads and writes
 * the step's flags, slots and external ID directly. The tests therefore change one side and look
 * at the other, without a separate save or refresh. Later tests add data sources to the database
 * to see how references to other files, and broken ones, are named.
 */
#include "basekit/io/UniversalPath.h"
#include "basekit/text/Text.h"
#include "datacore/schema/sources/DBFileRefCatalog.h"
#include "datacore/schema/sources/DBFileReference.h"
#include "datacore/store/Keys.h"
#include "engine/script/RunMode.h"
#include "engine/script/StepChoices.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "engine/script/text/lists/DataSourcesStepModelHelper.h"
#include "engine/script/text/lists/ParameterListFactory.h"
#include "engine/script/text/parameters/CalcParameter.h"
#include "engine/script/text/parameters/FlagToggleResetBehavior.h"
#include "engine/script/text/parameters/TextParameter.h"
#include "strings/common.h"
#include "strings/step_labels.h"
#include "strings/step_text.h"
#include "support/engine/ScriptFixture.h"

namespace Zelto {
namespace {

using Importance = ScriptStepParameter::ParameterImportance;
using Style = BoolParameter::DisplayValueStyles;

class ParameterTest : public Test::StepFixture {
protected:
    // Makes a new factory with an empty parameter list at each call, so a test that counts or
    // numbers parameters has to keep one factory in a variable.
    ParameterListFactory Factory(ScriptStep& step) { return ParameterListFactory(&step, mList, 0); }
};

TEST_F(ParameterTest, ASwitchShowsItsFlagAndIsOptionalWhileItHasItsDefault) {
    ScriptStep& step = AddStep(StepId::kCommitRecord);
    step.SetFlag(StepFlag::kOption, true);
    BoolParameter plain(u"", false, StepFlag::kOption, Importance::kOptional, Style::kOnOff);
    BoolParameter inverted(u"", true, StepFlag::kOption, Importance::kOptional, Style::kYesNo);
    // Inversion changes what is shown, not what is compared with the default. The flag is set, so
    // the display says No, and since the default is also true the optional parameter stays hidden.
    inverted.SetInverted(true);
    plain.Init(mList, &step);
    inverted.Init(mList, &step);
    EXPECT_EQ(plain.GetDisplayValue(), Localized(StringId::kStepOn));
    EXPECT_EQ(inverted.GetDisplayValue(), Localized(StringId::kStepNo));
    EXPECT_TRUE(plain.IsVisible());
    EXPECT_FALSE(inverted.IsVisible()) << "set, as by default";

    // Toggling writes straight to the step. The value then equals the default of false, which
    // hides the parameter.
    plain.Toggle();
    EXPECT_FALSE(step.Has(StepFlag::kOption));
    EXPECT_FALSE(plain.IsVisible());
    EXPECT_EQ(plain.GetDisplayValue(), Localized(StringId::kStepOff));
}

TEST_F(ParameterTest, TogglingTheSwitchPositionMarksTheStepAsASwitchExceptOnPlugInSteps) {
    for (StepId id : {StepId::kAllowUserAbort, StepId::kPlugIn}) {
        ScriptStep& step = AddStep(id);
        BoolParameter second(u"", false, StepFlag::kSwitchOn, Importance::kAlways, Style::kOnOff);
        second.Init(mList, &step);
        second.Toggle();
        EXPECT_TRUE(step.Has(StepFlag::kSwitchOn));
        // kHasSwitch records that the step has a switch position at all, which a clear kSwitchOn
        // alone could not tell. For a plug-in step toggling sets only kSwitchOn.
        EXPECT_EQ(step.Has(StepFlag::kHasSwitch), id != StepId::kPlugIn) << static_cast<int>(id);
        second.Toggle();
        EXPECT_EQ(step.Has(StepFlag::kHasSwitch), id != StepId::kPlugIn) << "clearing keeps it";
    }
}

TEST_F(ParameterTest, ASwitchOnBitsOfTheExternalIDFlipsThemTogether) {
    ScriptStep& step = AddStep(StepId::kSetAllowedOrientations);
    step.SetExternalID(0b1010);
    BoolParameter both(u"", false, StepFlag::kChoice, 0b0011, Importance::kAlways, Style::kOnOff);
    both.Init(mList, &step);
    // One bit of the mask is enough to count as on: 1010 and 0011 have bit 0010 in common.
    EXPECT_TRUE(both.GetValue());
    both.Toggle();
    // Switching off clears the whole mask, and switching on sets all of it, including bit 0001
    // that was clear at the start. Bit 1000 lies outside the mask and is kept both times.
    EXPECT_EQ(step.GetExternalID(), 0b1000);
    EXPECT_TRUE(step.Has(StepFlag::kChoice));
    both.Toggle();
    EXPECT_EQ(step.GetExternalID(), 0b1011);
}

TEST_F(ParameterTest, AListReadsAndWritesWhereItsStepKeepsTheChoice) {
    ScriptStep& plugIn = AddStep(StepId::kPlugIn);
    ListParameter ofPlugIn(u"", 0, 0, 4, Importance::kAlways, false);
    ofPlugIn.Init(mList, &plugIn);
    // Nothing is stored yet, so the parameter's default of 4 is shown.
    EXPECT_EQ(ofPlugIn.GetSelectedChildValue(), 4);
    ofPlugIn.SetSelectedChildValue(2);
    // A plug-in's choice goes into the list value of its slot, and the external ID is left alone.
    EXPECT_EQ(plugIn.GetExternalID(), 0);
    EXPECT_EQ(plugIn.GetListValueOr(*mList, 0, -1), 2);

    ScriptStep& tuning = AddStep(StepId::kFineTuneLLM);
    ListParameter source(u"", StepSlot::FineTuneLLM::kDataSource, 0, 1, Importance::kAlways, false);
    source.Init(mList, &tuning);
    source.SetSelectedChildValue(StepChoice::FineTuneSource::kFile);
    // For this step the choice between table and file is kept as a flag, so a new source kind
    // would not fit without more storage.
    EXPECT_TRUE(tuning.Has(StepFlag::FineTuneLLM::kFromFile));
    source.SetSelectedChildValue(StepChoice::FineTuneSource::kTable);
    EXPECT_FALSE(tuning.Has(StepFlag::FineTuneLLM::kFromFile));

    ScriptStep& view = AddStep(StepId::kViewAs);
    ListParameter choice(u"", StepChoice::View::kForm, Importance::kAlways);
    choice.Init(mList, &view);
    ParameterListFactory::AddChoice(choice, StepChoice::View::kList, u"List");
    choice.SetIndex(StepChoice::View::kList);
    // This list was made without a slot, and its choice is kept in the external ID.
    EXPECT_EQ(view.GetExternalID(), StepChoice::View::kList);
    EXPECT_EQ(choice.GetDisplayValue(), u"List");
    choice.RemoveParameter(StepChoice::View::kList);
    // The display text comes from the choices that were added, so removing the selected one leaves
    // nothing to show.
    EXPECT_EQ(choice.GetDisplayValue(), u"");
}

TEST_F(ParameterTest, AListWhoseGateIsClearShowsItsDefault) {
    ScriptStep& step = AddStep(StepId::kLoop);
    step.SetListValue(*mList, StepSlot::Loop::kFlushType, 3);
    ListParameter gated(u"", StepSlot::Loop::kFlushType, StepFlag::Loop::kFlushType, 1, Importance::kOptional, false);
    gated.Init(mList, &step);
    // The stored 3 is ignored while the flag is clear, and the default of 1 is reported instead.
    // The value is not erased: setting the flag below brings 3 back, with no new Init.
    EXPECT_EQ(gated.GetSelectedChildValue(), 1);
    EXPECT_FALSE(gated.IsVisible());
    step.SetFlag(StepFlag::Loop::kFlushType, true);
    EXPECT_EQ(gated.GetSelectedChildValue(), 3);
    EXPECT_TRUE(gated.IsVisible());
}

TEST_F(ParameterTest, ACalculationIsStoredOnlyWhenItChanges) {
    ScriptStep& step = AddStep(StepId::kShowCustomDialog);
    CalcParameter title(DBDataType::kText, u"", 0, Importance::kAlways);
    CalcParameter message(DBDataType::kText, u"", 1, Importance::kAlways);
    title.Init(mList, &step);
    message.Init(mList, &step);
    EXPECT_TRUE(title.SetCalcValue(u"\"Hello\""));
    EXPECT_TRUE(message.SetCalcValue(u"\"World\""));
    // Both parameters share this flag although they use slots 0 and 1. It stands for any
    // calculation in the step, so it may be cleared only once the last one is gone.
    EXPECT_TRUE(step.Has(StepFlag::kCalculation));
    // The result tells whether the step changed. The same text again gives false, and so does text
    // that does not compile, so false alone does not mean an error.
    EXPECT_FALSE(title.SetCalcValue(u"\"Hello\""));
    EXPECT_FALSE(title.SetCalcValue(u"1 +")) << "no formula";

    // Clearing one calculation keeps the other readable.
    EXPECT_TRUE(title.SetCalcValue(u""));
    EXPECT_TRUE(step.Has(StepFlag::kCalculation));
    EXPECT_EQ(message.GetDisplayValue(), u"\"World\"");
    EXPECT_TRUE(message.SetCalcValue(u""));
    EXPECT_FALSE(step.Has(StepFlag::kCalculation));

    // Use this to learn why a text is refused, since it returns the error that SetCalcValue hides
    // behind false.
    EXPECT_EQ(title.ValidateCalcValue(u"1 + 2"), Error::kNone);
    EXPECT_NE(title.ValidateCalcValue(u"1 +"), Error::kNone);
}

TEST_F(ParameterTest, ARepetitionCountsOnlyAsAConstantOtherThanOne) {
    ScriptStep& step = AddStep(StepId::kSetVariable);
    TextParameter variable(u"", true, StepFlag::kText, 0, Importance::kAlways);
    variable.Init(mList, &step);
    const struct {
        const char16_t* formula;
        uint16_t repetition;
    } cases[] = {{u"1", 0}, {u"3", 3}, {u"1 + 2", 0}};
    for (const auto& c : cases) {
        ASSERT_EQ(step.SetCalculation(*mList, KUnknown, Text(c.formula), DBDataType::kNumber,
                                      ScriptStep::kVariableRepetitionSlot),
                  Error::kNone);
        // 0 means that there is no repetition to show. 1 + 2 has the value 3 but is not a
        // constant, so it is not evaluated and also gives 0.
        EXPECT_EQ(variable.GetRepetition(), c.repetition) << unistring(c.formula).ToUTF8();
    }
}

TEST_F(ParameterTest, TheFactoryNumbersItsParametersAndMakesNoEmptyLabels) {
    ScriptStep& step = AddStep(StepId::kNewRecord);
    ParameterListFactory factory = Factory(step);
    // Nothing is appended for a null result, so these two calls use up no number and the label one
    // still gets 0.
    EXPECT_EQ(factory.AppendLabel(unistring()), nullptr);
    EXPECT_EQ(factory.AppendStandardCalcAsLabel(Declare::Label(u"Calc"), 0), nullptr);
    factory.AppendLabel(u"one");
    auto fixed = std::make_shared<LabelParameter>(u"two");
    fixed->SetParameterID(100001);
    factory.AppendParameter(fixed);
    factory.AppendLabel(u"three");
    ASSERT_EQ(factory.GetParameters().size(), 3u);
    EXPECT_EQ(factory.GetParameters()[0]->GetParameterID(), 0u);
    EXPECT_EQ(factory.GetParameters()[1]->GetParameterID(), 100001u);
    // The number is the position in the list, not the previous number plus one. The fixed 100001
    // is kept as it is, yet that parameter still takes up position 1.
    EXPECT_EQ(factory.GetParameters()[2]->GetParameterID(), 2u);

    // The step has no text, but here a label is made all the same and shows an empty pair of
    // quotes. Compare the missing calculation above, which gives no label.
    const auto quoted = factory.AppendStandardTextAsLabel(Declare::Label(u"Text"), true);
    ASSERT_NE(quoted, nullptr);
    EXPECT_EQ(quoted->GetDisplayValue(),
              u"Text: " + Localized(StringId::kStepOpenQuote) + Localized(StringId::kStepCloseQuote));
}

TEST_F(ParameterTest, TrailingColonsAndBlanksLeaveALabelButNotItsFirstCharacter) {
    const struct {
        const char16_t* label;
        const char16_t* stripped;
    } cases[] = {{u"Target: ", u"Target"}, {u": ", u":"}, {u"", u""}, {u"a:b", u"a:b"}};
    // The first character is never removed, so a colon and a blank become a lone colon. The colon
    // in a:b is not at the end and stays.
    for (const auto& c : cases) EXPECT_EQ(ParameterListFactory::RemoveTrailingColonForLabel(c.label), c.stripped);
}

TEST_F(ParameterTest, TheWithDialogSwitchIsMarkedWhereItsDialogCannotShow) {
    ScriptStep& step = AddStep(StepId::kExecuteSQL);
    // The flag has the opposite sense of the label: while kNoInteract is clear, the step runs with
    // its dialog.
    const Declare::Switch withDialog{.label = StringId::kStepWithDialog,
                                     .flag = StepFlag::kNoInteract,
                                     .importance = Declare::Importance::kAlways,
                                     .popover = StringId::kStepConfirmWithDialog};
    // The mode is static and so is shared by all steps. It has to be set back to kAll below, or it
    // would outlast this step.
    ScriptStep::SetCompatibilityMode(RunMode::kWebCanvas);
    auto shown = Factory(step).AppendBoolean(withDialog);
    EXPECT_FALSE(shown->IsCompatible());
    EXPECT_EQ(shown->GetProblem(), Error::kCommandUnavailable);

    step.SetFlag(StepFlag::kNoInteract, true);
    // The step itself is allowed in this mode. Only its dialog is the problem, so setting the flag
    // makes the parameter compatible again.
    EXPECT_TRUE(Factory(step).AppendBoolean(withDialog)->IsCompatible()) << "without its dialog";
    step.SetFlag(StepFlag::kNoInteract, false);
    ScriptStep::SetCompatibilityMode(RunMode::kAll);
    EXPECT_TRUE(Factory(step).AppendBoolean(withDialog)->IsCompatible());
}

TEST_F(ParameterTest, AScriptDialogNotesAScriptThatIsGone) {
    const HBAbstractKey gone = AddScript(u"Gone");
    ScriptStep& step = AddStep(StepId::kPerformScript);
    step.SetScriptKey(gone);
    // The step still holds the key after the script is deleted. The dialog has to look the script
    // up to notice that it is gone.
    ASSERT_EQ(TFScript(Scripts(), gone).Delete(), Error::kNone);
    auto dialog = Factory(step).AppendScriptPickerDialog({});
    EXPECT_EQ(dialog->GetProblem(), Error::kScriptMissing);
    EXPECT_EQ(dialog->GetDisplayValue(), Localized(StringId::kMissingItem));
}

TEST_F(ParameterTest, ACalculationDialogShowsBlanksForNothingAndAMaskForASecret) {
    ScriptStep& step = AddStep(StepId::kPrintPDF);
    auto password = Factory(step).AppendCalcDialog_withCheckbox(
        {.flag = StepFlag::PDFFile::kPassword, .slot = StepSlot::PrintPDF::kPassword});
    EXPECT_EQ(password->GetDisplayValue(), ScriptStepParameter::kBlankValue);
    ASSERT_EQ(
        step.SetCalculation(*mList, KUnknown, Text(u"\"secret\""), DBDataType::kText, StepSlot::PrintPDF::kPassword),
        Error::kNone);
    // Masking depends on the flag and not on the slot: while the flag is clear, the stored formula
    // is shown as typed.
    EXPECT_EQ(password->GetDisplayValue(), u"\"secret\"") << "flag clear";
    step.SetFlag(StepFlag::PDFFile::kPassword, true);
    EXPECT_EQ(password->GetDisplayValue(), Localized(StringId::kStepPasswordMask));
    password->ResetToDefault();
    EXPECT_FALSE(step.Has(StepFlag::PDFFile::kPassword));
}

}  // namespace
}  // namespace Zelto

namespace Zelto {
namespace {

// Adds data sources to the fixture, for tests of steps that refer to other files.
class ReferenceListTest : public ParameterTest {
protected:
    HBAbstractKey AddDataSource(const unistring& name, const unistring& paths) {
        DBFileReference reference(mDatabase->GetFileRefCatalog());
        // These checks have to be EXPECT, because a failing ASSERT returns without a value and
        // does not compile in a function that returns a key.
        EXPECT_EQ(reference.Create(), Error::kNone);
        EXPECT_EQ(reference.SetName(name), Error::kNone);
        EXPECT_EQ(reference.SetUniversalPathListFromString(paths), Error::kNone);
        EXPECT_EQ(reference.Commit(), Error::kNone);
        return reference.GetKey();
    }
};

TEST_F(ReferenceListTest, DataSourcesAreFoundByTheirPlaceAndNamed) {
    AddDataSource(u"First", u"file:First");
    const HBAbstractKey second = AddDataSource(u"Second", u"file:Missing");
    ScriptStep& close = AddStep(StepId::kCloseFile);
    ListParameter sources(u"", 0, Importance::kAlways);
    sources.Init(mList, &close);
    // A step without a file reference means the current file, which has index 0.
    EXPECT_EQ(sources.FindFileRefIndex(), 0);
    unistring line;
    close.AppendFileReference(*mList, line);
    EXPECT_EQ(line, Localized(StringId::kStepCurrentFile));

    close.SetFileReferenceKey(*mList, second);
    // This is a place in the list that is offered, not among the data sources: Second is 3 here,
    // although it is the second of the two sources listed by the helper below.
    EXPECT_EQ(sources.GetSelectedChildValue(), 3);
    // AppendFileReference adds to the string, so the earlier text has to be removed first.
    line.clear();
    close.AppendFileReference(*mList, line);
    EXPECT_EQ(line, ParameterListFactory::WrapInLocalizedSmartQuotes(u"Second"));

    close.SetFileReferenceKey(*mList, HBAbstractKey(4711));
    // An unknown key gives -1, which must not be mixed up with 0 for the current file.
    EXPECT_EQ(sources.FindFileRefIndex(), -1);

    DataSourcesStepModelHelper helper(&close, *mList);
    helper.RebuildDataSourcesList();
    // The helper lists only the data sources, without an entry for the current file. Its keys have
    // the same order, so the last one belongs to Second.
    EXPECT_EQ(helper.GetNames(), (std::vector<unistring>{u"First", u"Second"}));
    EXPECT_EQ(helper.GetKeys().back(), second);
}

TEST_F(ReferenceListTest, AScriptInAFileThatCannotOpenSaysSo) {
    const HBAbstractKey away = AddDataSource(u"Away", u"file:Nowhere");
    ScriptStep& step = AddStep(StepId::kPerformScript);
    step.SetScriptKey(HBAbstractKey(7));
    step.SetFileReferenceKey(*mList, away);
    unistring line;
    // The call both fails and fills the line. The text names the missing script and the file it
    // should come from, so callers can show it despite the error.
    EXPECT_NE(step.AppendScriptName(*mList, line, false, false), Error::kNone);
    EXPECT_EQ(line, Localized(StringId::kMissingItem) + Localized(StringId::kStepTextFromFile) +
                        ParameterListFactory::WrapInLocalizedSmartQuotes(u"Away") + u" " +
                        Localized(StringId::kStepTextFileUnavailable));
}

TEST_F(ReferenceListTest, AnImportWithoutItsPathIsNotSpecified) {
    ScriptStep& import = AddStep(StepId::kImportRecords);
    import.SetExternalID(StepChoice::DataSource::kFile);
    import.SetFlag(StepFlag::kPath, true);
    FlagToggleResetBehavior source(StepFlag::kPath, false, import, *mList);
    // The flag alone does not count. A file source is specified only once a path is stored as
    // well.
    EXPECT_FALSE(source.IsSpecified());
    import.SetUniversalPathList(*mList, {UniversalPath::FromUserEntryFormat(u"file:data.tab")}, StepSlot::kMain);
    EXPECT_TRUE(source.IsSpecified());
    source.ResetToDefault();
    EXPECT_FALSE(import.Has(StepFlag::kPath));
    // Resetting also removes the stored path. Otherwise the old path would come back as soon as
    // the flag was set again.
    EXPECT_FALSE(import.HasProperty(*mList, KPathString));
}

}  // namespace
}  // namespace Zelto
