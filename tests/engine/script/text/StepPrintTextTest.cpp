/*
 * Checks the styled text that script steps print: names, switch options, sort orders, find
 * requests, PDF settings and file filters. A test adds a step to the fixture's list, sets flags
 * and stored data on it, then prints the whole step or calls one of the append functions directly.
 * Expected strings are put together from the same localized resources that the steps use, so the
 * tests pin order, brackets and separators rather than wording. Flags and data work as a pair: a
 * stored sort order, for instance, stays out of the text until the Restore flag is set.
 */
#include "basekit/io/UniversalPath.h"
#include "basekit/text/Text.h"
#include "datacore/records/sets/DBRequestSet.h"
#include "datacore/schema/DBSortSpec.h"
#include "engine/script/RunMode.h"
#include "engine/script/StepChoices.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "engine/script/StepTextStyles.h"
#include "engine/script/options/FileFilterSpec.h"
#include "engine/script/options/PDFSettings.h"
#include "engine/script/text/StepTextResources.h"
#include "engine/script/text/lists/ParameterListFactory.h"
#include "engine/script/text/print/StepPrintText.h"
#include "strings/common.h"
#include "strings/scripts.h"
#include "strings/step_labels.h"
#include "strings/step_text.h"
#include "support/engine/ScriptFixture.h"

namespace Zelto {
namespace {

// Uses the same quoting function as the lists, so expectations hold whichever quote marks the
// current language calls for.
unistring Quoted(const unistring& text) { return ParameterListFactory::WrapInLocalizedSmartQuotes(text); }

class StepPrintTextTest : public Test::StepFixture {
protected:
    Text Print(const ScriptStep& step) {
        // The text starts out filled, so an exact comparison fails if GetPrintText appends to what
        // it is given instead of replacing it.
        Text text(u"left over");
        step.GetPrintText(*mList, text);
        return text;
    }
};

TEST_F(StepPrintTextTest, TheNameIsBoldAndADisabledStepMarked) {
    ScriptStep& step = AddStep(StepId::kGoToField);
    const Text enabled = Print(step);
    // No field has been set, yet the brackets still print with two blanks between them. Bold
    // covers the name, while the closing bracket is plain.
    EXPECT_EQ(enabled.GetString(), ScriptStep::GetName(StepId::kGoToField) + u" [  ]") << "it could name a field";
    EXPECT_TRUE(enabled.GetCharacterStyle(0).HasFace(CharacterStyle::kBold));
    EXPECT_FALSE(enabled.GetCharacterStyle(enabled.size() - 1).HasFace(CharacterStyle::kBold));

    step.SetStepEnabled(false);
    EXPECT_TRUE(Print(step).GetString().starts_with(u"//  " + step.GetName()));

    // The obsolete marker comes before the name while the step is enabled. Disabling the step
    // drops the marker altogether.
    ScriptStep& obsolete = AddStep(StepId::kApplySchemaXML);
    EXPECT_TRUE(Print(obsolete).GetString().starts_with(Localized(StringId::kStepTextObsolete)));
    obsolete.SetStepEnabled(false);
    EXPECT_FALSE(Print(obsolete).GetString().contains(Localized(StringId::kStepTextObsolete)));
}

TEST_F(StepPrintTextTest, ACommentIsItsTextInItalics) {
    ScriptStep& comment = AddStep(StepId::kComment);
    // An enabled comment without text prints nothing, not even its "#". Disabled, it prints just
    // the "//" and two blanks; the "#" arrives together with the text.
    EXPECT_EQ(Print(comment).GetString(), u"");
    comment.SetStepEnabled(false);
    EXPECT_EQ(Print(comment).GetString(), u"//  ");
    comment.SetTextData(*mList, u"Explain", StepSlot::kMain);
    const Text text = Print(comment);
    EXPECT_EQ(text.GetString(), u"//  #Explain");
    EXPECT_TRUE(text.GetCharacterStyle(text.size() - 1).HasFace(CharacterStyle::kItalic));
}

TEST_F(StepPrintTextTest, OptionsOfASwitchStayInTheBracketsAndOthersGoBelow) {
    ScriptStep& abort = AddStep(StepId::kAllowUserAbort);
    // Two bits make up the switch: one says that there is a switch, the other that it is on. Its
    // state stays on the line of the name, unlike the option of the commit step below.
    abort.SetFlag(StepFlag::kHasSwitch | StepFlag::kSwitchOn, true);
    EXPECT_EQ(Print(abort).GetString(), abort.GetName() + u" [ " + Localized(StringId::kStepOn) + u" ]");

    ScriptStep& commit = AddStep(StepId::kCommitRecord);
    commit.SetFlag(StepFlag::kOption, true);
    const Text text = Print(commit);
    // "\r" starts a new paragraph, so the option has a paragraph style of its own. The name's
    // paragraph has an indent of -20 and the option's has none.
    const unistring expected = commit.GetName() + u"\r[ " + Localized(StringId::kStepSkipValidation) + u" ]";
    EXPECT_EQ(text.GetString(), expected);
    EXPECT_EQ(text.GetParagraphStyle(text.size() - 1).indent, Coord());
    EXPECT_EQ(text.GetParagraphStyle(0).indent, Coord(-20));
}

TEST_F(StepPrintTextTest, NewWindowIsVirtualWhereNoWindowsAreShown) {
    ScriptStep& step = AddStep(StepId::kNewWindow);
    EXPECT_FALSE(Print(step).GetString().contains(Localized(StringId::kStepVirtualWindow)));
    // The mode is set on the class, not on one step, so the step that has just been printed
    // changes its text without being touched.
    ScriptStep::SetCompatibilityMode(RunMode::kServer);
    EXPECT_TRUE(Print(step).GetString().starts_with(step.GetName() + Localized(StringId::kStepVirtualWindow)));
}

TEST_F(StepPrintTextTest, SortOrdersAndRequestsArePrintedWhenTheStepRestoresThem) {
    const DBFieldSpec city = AddField(u"City");
    ScriptStep& sort = AddStep(StepId::kSortRecords);
    sort.SetSortSpec(*mList, DBSortSpec{DBSortSpec::Entry(city, DBSortSpec::Entry::SortOrder::kDescending)});
    // The sort order is already stored here, but without the Restore flag nothing is appended.
    Text unused;
    sort.AppendSortSpec(*mList, unused);
    EXPECT_EQ(unused.GetString(), u"") << "without Restore";
    sort.SetFlag(StepFlag::kRestore, true);
    Text text;
    sort.AppendSortSpec(*mList, text);
    EXPECT_EQ(text.GetString(), Localized(StringId::kStepTextKeepSorted) + u"; " +
                                    Localized(StringId::kStepTextSortOrder) + u"Items::City; " +
                                    Localized(StringId::kStepTextDescending));

    // The entry now carries a language, whose quoted name must close the text. Restore is still
    // set from above, so storing the new order is enough to change what prints.
    DBSortSpec::Entry byLanguage(city);
    byLanguage.language = LocaleType::kSimplifiedChinese;
    sort.SetSortSpec(*mList, DBSortSpec{byLanguage});
    Text inChinese;
    sort.AppendSortSpec(*mList, inChinese);
    EXPECT_TRUE(inChinese.GetString().ends_with(Localized(StringId::kStepTextSortLanguage) +
                                                Quoted(DBResource::GetResourceString(StringTable::kLanguages, 45))))
        << inChinese.GetString().ToUTF8();

    ScriptStep& find = AddStep(StepId::kPerformFind);
    const auto requests = DBRequestSet::Create(mDatabase.File());
    // The second member of a request decides its heading: false for Oslo gives a find request,
    // true for Rome an omit request. The two are parted by "\r", with no break before the first.
    requests->AddRequest({{{city, u"Oslo"}}, false});
    requests->AddRequest({{{city, u"Rome"}}, true});
    find.SetFindRequestSet(*mList, *requests);
    find.SetFlag(StepFlag::kRestore, true);
    Text found;
    find.AppendFindRequests(*mList, found);
    EXPECT_EQ(found.GetString(), Localized(StringId::kStepTextFindRequests) +
                                     Localized(StringId::kStepTextFindRequest) + u"; " +
                                     Localized(StringId::kStepTextCriteria) + u"Items::City: " + Quoted(u"Oslo") +
                                     u"\r" + Localized(StringId::kStepTextOmitRequest) + u"; " +
                                     Localized(StringId::kStepTextCriteria) + u"Items::City: " + Quoted(u"Rome"));
}

TEST_F(StepPrintTextTest, PDFDefaultsPrintInSections) {
    ScriptStep& step = AddStep(StepId::kSaveRecordsAsPDF);
    // Without the path flag nothing is appended, even though the last argument is true. Once the
    // flag is set, a step with no stored options prints the defaults: numbering from 1 and all
    // pages.
    Text none;
    step.AppendPDFSpec(*mList, none, true);
    EXPECT_EQ(none.GetString(), u"");
    step.SetFlag(StepFlag::kPath, true);
    Text text;
    step.AppendPDFSpec(*mList, text, true);
    // Sections are parted by " ]\r[ ". The appended text has no opening bracket of its own, so it
    // has to go into a bracket that is already open.
    const unistring pages = u" ]\r[ " + Localized(StringId::kStepTextPDFPages) + u"1; " +
                            Localized(StringId::kStepTextPDFPageRange) + Localized(StringId::kStepTextPDFAllPages);
    EXPECT_TRUE(text.GetString().contains(pages)) << text.GetString().ToUTF8();
    EXPECT_TRUE(text.GetString().starts_with(Localized(StringId::kStepPrintBrowsedRecords) + u" ]\r[ "));
}

TEST_F(StepPrintTextTest, StoredPDFOptionsShowTheirChoicesAndNothingForAnUnknownOne) {
    ScriptStep& step = AddStep(StepId::kSaveRecordsAsPDF);
    step.SetFlag(StepFlag::kRestore, true);
    ASSERT_EQ(step.SetCalculation(*mList, KUnknown, Text(u"\"Report\""), DBDataType::kText, 0), Error::kNone);
    step.SetNumericData<uint16_t>(*mList, 1, 4);  // printing at low resolution
    // Slot 1 shows that a stored number is not an offset into the strings: 4 prints the entry at
    // offset 1 of the printing run. For the 9 stored here there is no entry, so the label is left
    // out along with the value.
    step.SetNumericData<uint16_t>(*mList, 5, 9);  // a page layout that does not exist
    Text text;
    step.AppendPDFSpec(*mList, text, false);
    const unistring printed = text.GetString();
    EXPECT_TRUE(printed.starts_with(u" ]\r[ " + Localized(StringId::kStepTextPDFDocument) + u" " +
                                    Localized(StringId::kStepTextPDFTitle) + u"\"Report\""))
        << printed.ToUTF8();
    EXPECT_TRUE(printed.contains(Localized(StringId::kStepTextPDFPrinting) + Localized(StepTextRun::kPDFPrinting + 1)));
    EXPECT_FALSE(printed.contains(Localized(StringId::kStepTextPDFPageLayout))) << printed.ToUTF8();
    EXPECT_TRUE(
        printed.ends_with(Localized(StringId::kStepTextPDFMagnification) + Localized(StepTextRun::kPDFMagnification)));
    EXPECT_FALSE(printed.contains(Localized(StringId::kResourceLanguage))) << printed.ToUTF8();
}

TEST_F(StepPrintTextTest, AStoredMagnificationIsNamedByItsOwnNumber) {
    ScriptStep& step = AddStep(StepId::kSaveRecordsAsPDF);
    step.SetFlag(StepFlag::kPath, true);
    // Taken before Restore is set and before a magnification is stored, so it holds the text of a
    // new step for the 100% case below.
    Text defaults;
    step.AppendPDFSpec(*mList, defaults, false);
    step.SetFlag(StepFlag::kRestore, true);
    const unistring label = Localized(StringId::kStepTextPDFMagnification);
    const struct {
        PDFSettings::Magnification stored;
        std::u16string_view percent;
    } cases[] = {{PDFSettings::k25Percent, u"25%"},   {PDFSettings::k50Percent, u"50%"},
                 {PDFSettings::k100Percent, u"100%"}, {PDFSettings::k125Percent, u"125%"},
                 {PDFSettings::k200Percent, u"200%"}, {PDFSettings::k800Percent, u"800%"}};
    for (const auto& c : cases) {
        step.SetNumericData<uint16_t>(*mList, c.stored, PDFSettings::kMagnificationSlot);
        Text text;
        step.AppendPDFSpec(*mList, text, false);
        // The label belongs in the comparison: "125%" also ends with "25%", so the percentage
        // alone could match the wrong choice.
        EXPECT_TRUE(text.GetString().ends_with(label + unistring(c.percent))) << text.GetString().ToUTF8();
        // A new step starts at 100%, and says so as the stored number does.
        if (c.stored == PDFSettings::k100Percent) {
            EXPECT_TRUE(defaults.GetString().ends_with(label + unistring(c.percent))) << defaults.GetString().ToUTF8();
        }
    }
}

TEST_F(StepPrintTextTest, AStoredPDFSourceWinsOverThePathFlag) {
    ScriptStep& step = AddStep(StepId::kPrintPDF);
    // With no stored source the path flag decides: clear means container, set means file. A stored
    // source then overrides the flag. Without a list the stored value is not used, and the flag,
    // still set, gives file again.
    EXPECT_EQ(GetPrintContainerPDFSourceType(step, mList), StepChoice::PrintPDFSource::kContainer);
    step.SetFlag(StepFlag::kPath, true);
    EXPECT_EQ(GetPrintContainerPDFSourceType(step, mList), StepChoice::PrintPDFSource::kFile);
    step.SetListValue(*mList, StepSlot::PrintPDF::kSource, StepChoice::PrintPDFSource::kContainer);
    EXPECT_EQ(GetPrintContainerPDFSourceType(step, mList), StepChoice::PrintPDFSource::kContainer);
    EXPECT_EQ(GetPrintContainerPDFSourceType(step, nullptr), StepChoice::PrintPDFSource::kFile);
}

TEST_F(StepPrintTextTest, TheFileFilterOfInsertFileListsItsFilters) {
    ScriptStep& step = AddStep(StepId::kInsertFile);
    FileFilterSpec filter;
    filter.AppendSolvedFilter(u"Images", u"png jpg");
    filter.AppendSolvedFilter(u"Text", u"txt");
    ASSERT_TRUE(step.SetFileFilterSpec(*mList, filter));
    step.SetFlag(StepFlag::InsertFile::kDialogOptions, true);
    Text text;
    step.AppendFileFilterSpec(*mList, text);
    const unistring printed = text.GetString();
    // The heading closes its own bracket, then a filter gets a line indented by two blanks:
    // "Images" with "png jpg" becomes [ "Images": ( png jpg ) ]. These quotes are plain ones, not
    // the localized pair.
    EXPECT_TRUE(
        printed.starts_with(u" ]\r[ " + Localized(StringId::kStepFilters) + u" ]\r  [ \"Images\": ( png jpg ) ]\r  [ "))
        << printed.ToUTF8();
    // The test sets no compression, and the text then ends by leaving that choice to the user.
    EXPECT_TRUE(printed.ends_with(Localized(StringId::kStepTextCompression) +
                                  Localized(StringId::kStepTextCompressionUserChoice)));
}

}  // namespace
}  // namespace Zelto
