/*
 * Builds parameter lists for single script steps and checks them together with what the build
 * leaves in the step. The fixture adds a step to a script, a test sets its flags, slots and
 * formulas, and Build runs a ParameterListFactory over it. Building isn't read-only: it can store
 * defaults, clear flags and rewrite formulas, so setup comes before Build, and a second Build
 * starts from what the first one left. The compatibility mode, the XML support and the plug-in
 * registry outlive a step, so tests that change them put them back.
 */
#include <functional>
#include <set>

#include "basekit/text/Text.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/llm/TFLLMHelper.h"
#include "datacore/plugin/DBPlugIn.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "engine/foundation/xml/TF_XML.h"
#include "engine/script/RunMode.h"
#include "engine/script/StepChoices.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "engine/script/options/TFMailOptions.h"
#include "engine/script/text/lists/ParameterListFactory.h"
#include "engine/script/text/lists/ScriptStepParameterStringBuilder.h"
#include "engine/script/text/parameters/DialogParameter.h"
#include "support/datacore/SchemaBuilder.h"
#include "support/engine/ScriptFixture.h"
#include "support/engine/SolutionBuilder.h"

namespace Zelto {
namespace {

using Parameters = ParameterListFactory::Parameters;
using Mode = ParameterListFactory::Mode;

const unistring& Text129(int id) { return DBResource::GetResourceString(StringTable::kGeneral, id); }

/// A step of a new script, and its parameter list.
class StepListsTest : public Test::StepFixture {
protected:
    ScriptStepList& Steps() { return *mList; }
    // With withDefaults false the step starts without its default options, which lets a test tell
    // what Build itself stores from what was there before.
    ScriptStep& NewStep(StepId id, bool withDefaults = true) { return AddStep(id, withDefaults); }

    // Takes the step by non-const reference because generating parameters may change it. A new
    // factory is made for each call, so the step and its script are what link one build to the
    // next. Several tests call this just for its effect on the step and ignore the result.
    Parameters Build(ScriptStep& step, int mode = Mode::kFull) {
        ParameterListFactory factory(&step, &Steps(), mode);
        factory.GenerateParameters();
        return factory.GetParameters();
    }

    // The last argument of GetStepString is fixed to false here; the password test also calls that
    // function with true, to cover both forms of the line.
    unistring Line(const ScriptStep& step, int mode = Mode::kFull) {
        return ScriptStepParameterStringBuilder::GetStepString(&step, &Steps(), mode, false);
    }

    // Reads back the formula that a slot holds, which is how tests see what Build wrote. The text
    // starts empty, and the prompt template test expects it to stay so for a slot that nothing has
    // filled.
    unistring Formula(const ScriptStep& step, int16_t slot) {
        unistring text;
        step.GetCalculationString(Steps(), text, slot);
        return text;
    }
};

// Keeps the order of the list, so comparing the result with a vector checks order and count as
// well as the numbers.
std::vector<uint32_t> ParameterIDs(const Parameters& parameters) {
    std::vector<uint32_t> ids;
    for (const auto& parameter : parameters) ids.push_back(parameter->GetParameterID());
    return ids;
}

// The dynamic cast also accepts classes derived from Kind. Matches stay in list order, so the
// first or last one can be taken by position; the result is empty when nothing matches.
template <class Kind>
std::vector<std::shared_ptr<Kind>> OfKind(const Parameters& parameters) {
    std::vector<std::shared_ptr<Kind>> found;
    for (const auto& parameter : parameters) {
        if (auto kind = std::dynamic_pointer_cast<Kind>(parameter)) found.push_back(kind);
    }
    return found;
}

// Compares with the label text after its trailing colon is removed, because parameters carry their
// labels without it. The first match is returned, and null means that the list has no such
// parameter. As a wrong label number would also give null, the tests that expect null look for the
// same label elsewhere and expect to find it.
std::shared_ptr<ScriptStepParameter> Labelled(const Parameters& parameters, int label) {
    const unistring text = ParameterListFactory::RemoveTrailingColonForLabel(Text129(label));
    for (const auto& parameter : parameters) {
        if (parameter->GetLabel() == text) return parameter;
    }
    return nullptr;
}

bool Contains(const unistring& text, const unistring& part) { return text.find(part) != unistring::npos; }

TEST_F(StepListsTest, EveryStepWithItsDefaultsHasNamedChoicesAndLabelsInEveryMode) {
    for (int number = 1; number < kStepIdCount; ++number) {
        for (const int mode : {Mode::kFull, Mode::kBrief, Mode::kButton}) {
            // A new step for each mode, since a build may store values in the step and the next
            // mode would then no longer start from the plain defaults.
            ScriptStep& step = NewStep(static_cast<StepId>(number));
            const Parameters parameters = Build(step, mode);
            for (const auto& parameter : parameters) {
                if (parameter->GetType() == ScriptStepParameter::ParameterType::kLabel) {
                    EXPECT_FALSE(parameter->GetDisplayValue().empty()) << number;
                }
                if (const auto list = std::dynamic_pointer_cast<ListParameter>(parameter)) {
                    for (const auto& choice : list->GetParameters()) {
                        EXPECT_FALSE(choice->GetDisplayValue().empty()) << number << " choice " << choice->GetIndex();
                    }
                }
                // A colon followed by another one shows that a label kept its own colon when a
                // separator was added after it.
                EXPECT_FALSE(Contains(parameter->GetLabel(), u": :")) << number;
            }
            EXPECT_TRUE(Line(step, mode).starts_with(ScriptStep::GetName(step.Id()))) << number;
        }
    }
}

// A parameter that is left out leaves a gap in the numbers instead of moving the later ones up:
// kNext has no 100001 for a record, yet its first parameter is still 100002. The portal row lists
// are the record lists moved up by one behind an extra 100001, so {100002, 100003} for kNext
// becomes {100001, 100003, 100004} for kPrevious. The brief and button modes drop the last number
// of these two.
TEST_F(StepListsTest, GoToRecordAndPortalRowNumberTheirParameters) {
    namespace Record = StepChoice::Record;
    const struct {
        StepId id;
        int16_t selection;
        int mode;
        std::vector<uint32_t> ids;
    } cases[] = {
        {StepId::kGoToRecord, Record::kByCalculation, Mode::kFull, {100001, 100002}},
        {StepId::kGoToRecord, Record::kNext, Mode::kFull, {100002, 100003}},
        {StepId::kGoToRecord, Record::kNext, Mode::kBrief, {100002}},
        {StepId::kGoToRecord, Record::kFirst, Mode::kFull, {100002}},
        {StepId::kGoToPortalRow, Record::kByCalculation, Mode::kFull, {100001, 100002, 100003}},
        {StepId::kGoToPortalRow, Record::kPrevious, Mode::kFull, {100001, 100003, 100004}},
        {StepId::kGoToPortalRow, Record::kPrevious, Mode::kButton, {100001, 100003}},
    };
    for (const auto& c : cases) {
        ScriptStep& step = NewStep(c.id);
        step.SetExternalID(c.selection);
        EXPECT_EQ(ParameterIDs(Build(step, c.mode)), c.ids) << static_cast<int>(c.id) << " " << c.selection;
    }
}

// Each absent label is paired with a mode or step where the same label is found, so a null result
// means that the option was left out and not that the label number is wrong. Label 182 is looked
// up in three modes, and label 789 is found for kPerformScript in button mode only.
TEST_F(StepListsTest, BriefListsLeaveOutPausing) {
    for (const StepId id : {StepId::kEnterFindMode, StepId::kEnterPreviewMode, StepId::kEnterBrowseMode}) {
        EXPECT_NE(Labelled(Build(NewStep(id), Mode::kFull), 182), nullptr) << static_cast<int>(id);
        EXPECT_EQ(Labelled(Build(NewStep(id), Mode::kBrief), 182), nullptr) << static_cast<int>(id);
        EXPECT_NE(Labelled(Build(NewStep(id), 2), 182), nullptr) << static_cast<int>(id);
    }
    EXPECT_FALSE(Build(NewStep(StepId::kPauseResumeScript), Mode::kFull).empty());
    // An empty list is a valid result: in button mode this step has nothing to show, though its
    // full list isn't empty.
    EXPECT_TRUE(Build(NewStep(StepId::kPauseResumeScript), Mode::kButton).empty());

    // A button also says what becomes of the running script, but not on the server.
    EXPECT_NE(Labelled(Build(NewStep(StepId::kPerformScript), Mode::kButton), 789), nullptr);
    EXPECT_EQ(Labelled(Build(NewStep(StepId::kPerformScript), Mode::kBrief), 789), nullptr);
    EXPECT_EQ(Labelled(Build(NewStep(StepId::kPerformScriptOnServer), Mode::kButton), 789), nullptr);
}

TEST_F(StepListsTest, SaveAsXMLStartsFromOptionsThatIncludeEveryCatalog) {
    namespace Slot = StepSlot::SaveAsXML;
    // The step has no options formula yet, so the text read below can come only from Build.
    ScriptStep& fresh = NewStep(StepId::kSaveAsXML, false);
    Build(fresh);
    const unistring options = Formula(fresh, Slot::kJSONOptions);
    EXPECT_TRUE(options.starts_with(u"JSONSetElement ( \"{}\" ;\n  [ \"catalogs_included\""));
    EXPECT_TRUE(Contains(options, u"  AccountsCatalog\n  Metadata\"\n  ; \" \" ; JSONString )"));
    EXPECT_TRUE(Contains(options, u"[ \"standalone_binarydata\" ;"));
    EXPECT_TRUE(options.ends_with(u"JSONBoolean ]\n)"));
    // Counting line breaks pins the layout of the whole formula, 27 lines, without spelling it
    // out. A catalog or an option added to the default text changes this number.
    EXPECT_EQ(std::count(options.view().begin(), options.view().end(), u'\n'), 26);

    // A formula that is already there stays exactly as written. It names one option, and the build
    // doesn't add the others from the default text to it.
    ScriptStep& own = NewStep(StepId::kSaveAsXML, false);
    SetFormula(own, Slot::kJSONOptions, u"JSONSetElement ( \"{}\" ; \"split_catalogs\" ; 1 ; JSONNumber )");
    Build(own);
    EXPECT_EQ(Formula(own, Slot::kJSONOptions), u"JSONSetElement ( \"{}\" ; \"split_catalogs\" ; 1 ; JSONNumber )");
}

TEST_F(StepListsTest, BrokenReferencesAreReportedAsProblems) {
    // An index past the end gives kUnknown, which none of the expectations below accepts, so a
    // list that is too short fails as a plain mismatch instead of being read out of range.
    const auto problemOf = [](const Parameters& parameters, size_t index) {
        return index < parameters.size() ? parameters[index]->GetProblem().GetCode() : Error::kUnknown;
    };
    ScriptStep& missingLayout = NewStep(StepId::kGoToLayout);
    missingLayout.SetExternalID(StepChoice::Layout::kSelected);
    // No layout of the new file has this key, so the reference can't be resolved. The list still
    // has its parameter, which shows text 165 in place of a name and carries the problem code.
    missingLayout.SetLayoutKey(HBAbstractKey(4711));
    Parameters parameters = Build(missingLayout);
    EXPECT_EQ(problemOf(parameters, 0), Error::kLayoutMissing);
    EXPECT_EQ(parameters[0]->GetDisplayValue(), Text129(165));

    // Choosing a layout by a calculated name without giving the calculation counts as a missing
    // layout too, but it shows two blanks and not text 165.
    ScriptStep& unnamedLayout = NewStep(StepId::kGoToLayout);
    unnamedLayout.SetExternalID(StepChoice::Layout::kNameByCalculation);
    parameters = Build(unnamedLayout);
    EXPECT_EQ(problemOf(parameters, 0), Error::kLayoutMissing);
    EXPECT_EQ(parameters[0]->GetDisplayValue(), u"  ");

    ScriptStep& uncalculatedRecord = NewStep(StepId::kGoToRecord);
    uncalculatedRecord.SetExternalID(StepChoice::Record::kByCalculation);
    // Here and for the script below the problem sits on the second parameter, not on the first.
    EXPECT_EQ(problemOf(Build(uncalculatedRecord), 1), Error::kRecordMissing);

    ScriptStep& unnamedScript = NewStep(StepId::kPerformScript);
    unnamedScript.SetFlag(StepFlag::PerformScript::kByName, true);
    EXPECT_EQ(problemOf(Build(unnamedScript), 1), Error::kScriptMissing);

    ScriptStep& unnamedTables = NewStep(StepId::kLLMRequest);
    // The tables are to be given by name, but no name is stored. Build must leave the table list
    // flag clear and report the problem on the seventh parameter, at index 6.
    unnamedTables.SetListValue(Steps(), StepSlot::LLMRequest::kTablesSelector, StepChoice::QueryTables::kByName);
    parameters = Build(unnamedTables);
    EXPECT_FALSE(unnamedTables.Has(StepFlag::LLMRequest::kTableList));
    EXPECT_EQ(problemOf(parameters, 6), Error::kTableMissing);
}

TEST_F(StepListsTest, NoListOrLineShowsAPasswordOrAKey) {
    // The formula holds this value in quotes, but the searches look for it without them, so it is
    // found even if a list or a line strips or changes the quotes.
    const unistring secret = u"s3cret-42";
    const struct {
        StepId id;
        std::vector<int16_t> slots;
    } cases[] = {
        {StepId::kSetLLMAccount, {StepSlot::LLMAccount::kAPIKey}},
        {StepId::kConfigureRAGAccount, {StepSlot::LLMAccount::kAPIKey}},
        {StepId::kChangePassword, {StepSlot::ChangePassword::kOld, StepSlot::ChangePassword::kNew}},
        {StepId::kAddAccount, {StepSlot::Account::kPassword}},
        {StepId::kResetAccountPassword, {StepSlot::Account::kPassword}},
        {StepId::kRelogin, {StepSlot::Account::kPassword}},
        {StepId::kAppendPDFFile, {StepSlot::PDFFile::kPassword}},
        {StepId::kOpenPDFFile, {StepSlot::PDFFile::kPassword}},
        {StepId::kPrintPDF, {StepSlot::PrintPDF::kPassword}},
    };
    for (const auto& c : cases) {
        ScriptStep& step = NewStep(c.id);
        for (const int16_t slot : c.slots) SetFormula(step, slot, u"\"" + secret + u"\"");
        // Set for the account steps as well as for the PDF steps, so that one loop can serve all
        // the cases.
        step.SetFlag(StepFlag::PDFFile::kPassword, true);
        for (const int mode : {Mode::kFull, Mode::kBrief}) {
            for (const auto& parameter : Build(step, mode)) {
                EXPECT_FALSE(Contains(parameter->GetDisplayValue(), secret)) << static_cast<int>(c.id);
            }
            EXPECT_FALSE(Contains(Line(step, mode), secret)) << static_cast<int>(c.id);
            // The other form of the line, with the last argument true, must not show the value
            // either.
            EXPECT_FALSE(Contains(ScriptStepParameterStringBuilder::GetStepString(&step, &Steps(), mode, true), secret))
                << static_cast<int>(c.id);
        }
        // Leaving the password out altogether would satisfy the checks above, so the line must
        // also contain text 473.
        EXPECT_TRUE(Contains(Line(step), Text129(473))) << static_cast<int>(c.id);
    }
}

// The steps are made without defaults, so a value found after Build was stored by it. Code that
// reads these slots later can therefore count on a value once the list has been built.
TEST_F(StepListsTest, BuildingStoresTheDefaultsThatAStepLacks) {
    const struct {
        StepId id;
        int16_t slot;
        int32_t value;
    } cases[] = {
        {StepId::kSaveRecordsAsPDF, StepSlot::PDFFile::kSaveType, StepChoice::PDFPlace::kFile},
        {StepId::kInstallRegionMonitor, StepSlot::RegionMonitor::kAction, StepChoice::Region::kBeacon},
        {StepId::kConfigureLocalNotification, StepSlot::LocalNotification::kAction, StepChoice::Notification::kQueue},
        {StepId::kConfigureNFCReading, StepSlot::NFCReading::kAction, StepChoice::NFC::kRead},
        {StepId::kConfigureCoreMLModel, StepSlot::CoreML::kOperation, StepChoice::CoreML::kUninstall},
        {StepId::kFineTuneLLM, StepSlot::FineTuneLLM::kDataSource, StepChoice::FineTuneSource::kTable},
        {StepId::kLLMTrain, StepSlot::LLMTrain::kAction, StepChoice::TrainAction::kTrain},
        {StepId::kRAGSpace, StepSlot::RAGSpace::kAction, StepChoice::RAGAction::kAdd},
        {StepId::kRAGSpace, StepSlot::RAGSpace::kDataSource, StepChoice::RAGSource::kText},
        {StepId::kAppendPDFFile, StepSlot::PDFFile::kSaveType, StepChoice::PDFPlace::kFile},
        {StepId::kClosePDFFile, StepSlot::PDFFile::kSaveType, StepChoice::PDFPlace::kFile},
        {StepId::kConfigureLLMTemplate, StepSlot::LLMTemplate::kRequestType, StepChoice::TemplateType::kSQLQuery},
        {StepId::kLoop, StepSlot::Loop::kFlushType, StepChoice::LoopFlush::kAlways},
    };
    for (const auto& c : cases) {
        ScriptStep& step = NewStep(c.id, false);
        Build(step);
        // An empty slot reads as -1 here, so a default that Build failed to store shows up as -1
        // in the failure message.
        EXPECT_EQ(step.GetListValueOr(Steps(), c.slot, -1), c.value) << static_cast<int>(c.id);
    }
    ScriptStep& loop = NewStep(StepId::kLoop, false);
    Build(loop);
    // For a loop the stored value isn't enough: the flag that goes with the flush type has to be
    // set along with it.
    EXPECT_TRUE(loop.Has(StepFlag::Loop::kFlushType));

    // What is stored decides what follows.
    ScriptStep& geofence = NewStep(StepId::kInstallRegionMonitor, false);
    // Stored before the build, so the default action, kBeacon, must not replace it. With kClear
    // the list ends after two parameters.
    geofence.SetListValue(Steps(), StepSlot::RegionMonitor::kAction, StepChoice::Region::kClear);
    EXPECT_EQ(Build(geofence).size(), 2u);
    ScriptStep& pdfTarget = NewStep(StepId::kSaveRecordsAsPDF, false);
    pdfTarget.SetListValue(Steps(), StepSlot::PDFFile::kSaveType, StepChoice::PDFPlace::kTarget);
    const Parameters toTarget = Build(pdfTarget);
    // The place stored in the step decides which dialog the first dialog parameter opens, here the
    // one for a target.
    EXPECT_EQ(OfKind<DialogParameter>(toTarget)[0]->GetDialogType(), ScriptStepParameter::ParameterDialogType::kTarget);
}

TEST_F(StepListsTest, PrintToPDFDropsOptionsWhoseDataAreMissing) {
    namespace Flag = StepFlag::PDFFile;
    ScriptStep& step = NewStep(StepId::kPrintPDF, false);
    // A build turns source 7 into kFile and stores that in the step, so the bad value doesn't come
    // back with the next build.
    step.SetListValue(Steps(), StepSlot::PrintPDF::kSource, 7);
    // The flags are set together but without a path list or a file of print options behind them,
    // so Build has to clear kPath and kUsePrintOptionsFrom. Flags that stayed set would promise
    // data that the step doesn't hold.
    step.SetFlag(StepFlag::kPath | Flag::kPassword | Flag::kUsePrintOptionsFrom, true);
    SetFormula(step, StepSlot::PrintPDF::kPassword, u"\"  \"");
    Build(step);
    EXPECT_EQ(step.GetListValueOr(Steps(), StepSlot::PrintPDF::kSource, 0), StepChoice::PrintPDFSource::kFile);
    EXPECT_FALSE(step.Has(Flag::kUsePrintOptionsFrom));
    EXPECT_FALSE(step.Has(StepFlag::kPath));  // no path list
}

TEST_F(StepListsTest, AWebScriptWithAnImpossibleParameterCountStillHasAList) {
    ScriptStep& step = NewStep(StepId::kPerformWebScript, false);
    // With a count of 2 the label joins the formulas of two neighbouring slots, starting at
    // kFirstParameter, to give "a", "b" after the label text.
    step.SetNumericData<int32_t>(Steps(), 2, StepSlot::PerformWebScript::kParameterCount);
    SetFormula(step, StepSlot::PerformWebScript::kFirstParameter, u"\"a\"");
    SetFormula(step, StepSlot::PerformWebScript::kFirstParameter + 1, u"\"b\"");
    const auto labels = OfKind<LabelParameter>(Build(step));
    ASSERT_FALSE(labels.empty());
    EXPECT_EQ(labels.back()->GetDisplayValue(),
              ParameterListFactory::RemoveTrailingColonForLabel(Text129(325)) + u": \"a\", \"b\"");

    // Slots are numbered with 16 bits, so a count of INT32_MAX can't be followed literally: the
    // loop over the parameters has to stop by itself, and adding the count to the first slot
    // number must not overflow. The label is still built and ends in a separator.
    step.SetNumericData<int32_t>(Steps(), INT32_MAX, StepSlot::PerformWebScript::kParameterCount);
    const auto many = OfKind<LabelParameter>(Build(step));
    ASSERT_FALSE(many.empty());
    EXPECT_TRUE(many.back()->GetDisplayValue().ends_with(u", "));  // the slots past the last are empty
}

// The definition mixes valid and unusable parameters. Ids 1, 2 and 3 are taken, the second
// parameter with id 3 is dropped in favour of the first, id 10 lies past the ten entries of
// parameterKinds, and the one without an id has no place to be stored. The target needs no id.
// Types are matched without regard to case, as "calc" is accepted beside "Calc".
TEST_F(StepListsTest, APlugInStepShowsTheParametersThatItsPlugInDescribes) {
    using Kind = ScriptStep::ExternalInfo::ParameterKind;
    namespace Flag = StepFlag::PlugIn;
    TF_XML xml;
    ParameterListFactory::SetXMLSupport(&xml);
    DBPlugIn::ScriptStepInfo info;
    info.name = u"Shout";
    info.definition =
        uR"(<PlugInStep>
        <Parameter type="Target" Label="Into"/>
        <Parameter type="Bool" id="1" Label="Loud" default="true" showInline="True"/>
        <Parameter type="calc" id="2" Label="Words" datatype="timestamp" showInline="yes"/>
        <Parameter type="List" id="3" Label="Voice" default="6"><value id="5">Low</value><value>Mid</value><value>High</value></Parameter>
        <Parameter type="Calc" id="3" Label="Again"/>
        <Parameter type="Calc" id="10" Label="Beyond"/>
        <Parameter type="Calc" Label="Nameless"/>
    </PlugInStep>)";
    // The plug-in id and the step number together identify the step; the script step below finds
    // this definition through the same pair, "Tst1" and 3.
    ASSERT_EQ(DBPlugIn::RegisterScriptStep("Tst1", 3, info, [](auto&&...) { return Error(); }), Error::kNone);
    ScriptStep& step = NewStep(StepId::kPlugIn, false);
    step.SetPlugInID("Tst1");
    step.SetExternalID(3);

    const Parameters parameters = Build(step);
    // The checks that follow index into the list, so a wrong size has to end the test here.
    ASSERT_EQ(parameters.size(), 5u);  // select all, the target, and three parameters
    EXPECT_EQ(parameters[1]->GetLabel(), u"Into");
    EXPECT_EQ(parameters[2]->GetLabel(), u"Loud");
    EXPECT_FALSE(parameters[2]->IsHidden());
    const auto words = std::dynamic_pointer_cast<DialogParameter>(parameters[3]);
    ASSERT_NE(words, nullptr);
    EXPECT_EQ(words->GetResultType(), DBDataType::kTimeStamp);
    // The dialog argument is one more than the parameter's id: 2 gives 3.
    EXPECT_EQ(words->GetDialogArgument(), 3u);
    const auto voice = std::dynamic_pointer_cast<ListParameter>(parameters[4]);
    ASSERT_NE(voice, nullptr);
    // A parameter without showInline is hidden but still part of the list.
    EXPECT_TRUE(voice->IsHidden());
    EXPECT_EQ(voice->GetDefaultValue(), 6);
    std::vector<uint16_t> values;
    for (const auto& choice : voice->GetParameters()) values.push_back(choice->GetIndex());
    // A value without an id takes the one after its predecessor, so the ids 5, none and none give
    // 5, 6 and 7. That is why the default of 6 means the second value, "Mid".
    EXPECT_EQ(values, (std::vector<uint16_t>{5, 6, 7}));

    const auto stored = step.GetExternalInfo(Steps());
    EXPECT_EQ(stored.plugInID, QuadChar("Tst1"));
    // The kinds are indexed by parameter id, so entry 0 stays kNone here and the list with id 3
    // holds entry 3, not the calculation that repeats the id.
    EXPECT_EQ(stored.parameterKinds,
              (std::array<Kind, 10>{Kind::kNone, Kind::kBoolean, Kind::kCalculation, Kind::kList}));
    EXPECT_TRUE(step.Has(Flag::kHasTarget | Flag::kDefaultsApplied));
    // The flag of a Boolean parameter is kFirstParameter moved left by its id, here 1. The
    // definition's default="true" sets it on the first build, and kDefaultsApplied records that
    // this has been done.
    EXPECT_TRUE(step.Has(Flag::kFirstParameter << 1));  // its default

    // The user's choice survives later builds.
    step.SetFlag(Flag::kFirstParameter << 1, false);
    Build(step);
    EXPECT_FALSE(step.Has(Flag::kFirstParameter << 1));

    // While the plug-in is missing, or describes its step badly, the step keeps what it knew.
    DBPlugIn::UnRegisterScriptStep("Tst1", 3);
    // Without a definition there is nothing to list, but the stored kinds and flags must stay.
    // Clearing them would lose the step's settings for good, even if the plug-in were installed
    // again later.
    EXPECT_TRUE(Build(step).empty());
    EXPECT_EQ(step.GetExternalInfo(Steps()).parameterKinds, stored.parameterKinds);
    EXPECT_TRUE(step.Has(StepFlag::kCalculation | Flag::kHasTarget));

    // The definition breaks off inside a tag and can't be parsed. In contrast to a missing plug-in
    // this gives one label with a message, while the stored kinds remain as they were.
    info.definition = u"<PlugInStep><Parameter";
    ASSERT_EQ(DBPlugIn::RegisterScriptStep("Tst1", 3, info, [](auto&&...) { return Error(); }), Error::kNone);
    const Parameters broken = Build(step);
    ASSERT_EQ(broken.size(), 1u);
    EXPECT_EQ(broken[0]->GetType(), ScriptStepParameter::ParameterType::kLabel);
    EXPECT_FALSE(broken[0]->GetDisplayValue().empty());
    EXPECT_EQ(step.GetExternalInfo(Steps()).parameterKinds, stored.parameterKinds);
    EXPECT_TRUE(step.Has(Flag::kHasTarget));

    // The registry is shared by the whole process, so the entry is removed to keep it from
    // reaching other tests.
    DBPlugIn::UnRegisterScriptStep("Tst1", 3);
    // The factory holds this pointer statically, and xml ends with the test, so it has to be
    // cleared before then.
    ParameterListFactory::SetXMLSupport(nullptr);
}

TEST_F(StepListsTest, APromptTemplateFollowsTheDefaultPromptsUntilItWordsThemItself) {
    using TFLLM::CustomTemplateType;
    using TFLLM::LLMType;
    namespace Slot = StepSlot::LLMTemplate;
    namespace Flag = StepFlag::LLMTemplate;
    // Turns a default prompt into the formula that Build is expected to store: a carriage return
    // becomes ¶ and a quote gets a backslash. The outer quotes come last, as they would otherwise
    // be escaped too. For example, say "a" becomes "say \"a\"".
    const auto literal = [](CustomTemplateType kind, LLMType provider = LLMType::kOpenAI) {
        unistring text = TFLLM::TFLLMHelper::GetModelPromptDefaults(provider, kind);
        text.ReplaceAll(u"\r", u"¶");
        text.ReplaceAll(u"\"", u"\\\"");
        return u"\"" + text + u"\"";
    };
    ScriptStep& step = NewStep(StepId::kConfigureLLMTemplate, false);
    // No prompt flag is set, so both prompts are filled with the defaults. The literals are those
    // of kOpenAI, though no provider was chosen.
    Build(step);
    EXPECT_EQ(Formula(step, Slot::kQueryPrompt), literal(CustomTemplateType::kQuery));
    EXPECT_EQ(Formula(step, Slot::kNaturalLanguagePrompt), literal(CustomTemplateType::kNaturalLanguage));

    // Worded by the template: kept, unless it still reads as the default, which then follows the default.
    step.SetFlag(Flag::kQueryPrompt | Flag::kNaturalLanguagePrompt, true);
    SetFormula(step, Slot::kQueryPrompt, u"\"Only SELECT.\"");
    SetFormula(step, Slot::kNaturalLanguagePrompt, u"\"Be brief.\"");
    Build(step);
    EXPECT_EQ(Formula(step, Slot::kQueryPrompt), u"\"Only SELECT.\"");
    EXPECT_EQ(Formula(step, Slot::kNaturalLanguagePrompt), u"\"Be brief.\"");

    ScriptStep& find = NewStep(StepId::kConfigureLLMTemplate, false);
    find.SetListValue(Steps(), Slot::kRequestType, StepChoice::TemplateType::kFindRequest);
    find.SetFlag(Flag::kFindPrompt, true);
    Build(find);
    // The flag says that the template words this prompt itself, so the build leaves it empty and
    // doesn't fill in the default.
    EXPECT_EQ(Formula(find, Slot::kFindPrompt), u"");
    unistring shouted = literal(CustomTemplateType::kCreateFind);
    // Differs from the default only in upper and lower case. The build must still take it for the
    // default and write the default's own spelling back.
    shouted.ReplaceAll(u"find requests", u"FIND REQUESTS");
    SetFormula(find, Slot::kFindPrompt, shouted);
    Build(find);
    EXPECT_EQ(Formula(find, Slot::kFindPrompt), literal(CustomTemplateType::kCreateFind));

    // Retrieval prompts go to none of these providers.
    ScriptStep& retrieval = NewStep(StepId::kConfigureLLMTemplate, false);
    retrieval.SetListValue(Steps(), Slot::kRequestType, StepChoice::TemplateType::kRAGPrompt);
    // This provider isn't offered for retrieval prompts. The build must change the stored choice
    // to 0, the first one offered, and not just leave it out of the list, or the step would hold a
    // provider that the user can't see.
    retrieval.SetListValue(Steps(), Slot::kProvider, static_cast<int32_t>(LLMType::kCohere));
    const auto providers = OfKind<ListParameter>(Build(retrieval))[0];
    std::vector<uint16_t> offered;
    for (const auto& choice : providers->GetParameters()) offered.push_back(choice->GetIndex());
    EXPECT_EQ(offered, (std::vector<uint16_t>{0, 4, 20}));
    EXPECT_EQ(retrieval.GetListValueOr(Steps(), Slot::kProvider, -1), 0);
    EXPECT_EQ(Formula(retrieval, Slot::kRAGPrompt), literal(CustomTemplateType::kRetrieval));
}

TEST_F(StepListsTest, BuildingClearsOptionsThatCannotApply) {
    const struct {
        StepId id;
        uint32_t before;
        uint32_t cleared;
    } cases[] = {
        // A completion field needs a table, and the JSON Lines step a table unless it formats for fine-tuning.
        {StepId::kSaveRecordsAsJSONL, StepFlag::kField, StepFlag::kField},
        {StepId::kFineTuneLLM, StepFlag::FineTuneLLM::kTrainingField, StepFlag::FineTuneLLM::kTrainingField},
        // Only a verbose log has messages to cut.
        {StepId::kLLMDebugLog, StepFlag::LLMDebugLog::kTruncateMessages, StepFlag::LLMDebugLog::kTruncateMessages},
        {StepId::kLLMDebugLog, StepFlag::LLMDebugLog::kTruncateMessages | StepFlag::LLMDebugLog::kVerbose, 0},
        {StepId::kSaveRecordsAsJSONL, StepFlag::kField | StepFlag::SaveRecordsAsJSONL::kTable, 0},
    };
    for (const auto& c : cases) {
        ScriptStep& step = NewStep(c.id, false);
        step.SetFlag(c.before, true);
        Build(step);
        // Only the flags set beforehand are compared, since a build may set others of its own. For
        // kLLMDebugLog, kTruncateMessages alone comes out as 0, but both flags remain when
        // kVerbose is set with it.
        EXPECT_EQ(step.GetFlags() & c.before, c.before & ~c.cleared) << static_cast<int>(c.id);
    }
}

// The count includes the hidden parameters: "no threshold" has 11, of which 3 are hidden, so 8 can
// be seen. Several rows form pairs in which one setting changes the list, such as a user
// dictionary that takes it from 2 to 3, or an unencoded URL that takes it from 6 to 7. Rows with
// an empty setUp show a step as Build completes it without defaults.
TEST_F(StepListsTest, WhatTheStepHoldsDecidesWhatItsListShows) {
    namespace Slot = StepSlot;
    const struct {
        const char* name;
        StepId id;
        std::function<void(ScriptStep&, ScriptStepList&)> setUp;
        size_t count;
        size_t hidden;
    } cases[] = {
        {"custom provider", StepId::kSetLLMAccount, [](ScriptStep& s, ScriptStepList&) { s.SetExternalID(20); }, 5, 0},
        {"provider", StepId::kSetLLMAccount, [](ScriptStep& s, ScriptStepList&) { s.SetExternalID(1); }, 3, 0},
        {"removing from a space", StepId::kRAGSpace,
         [](ScriptStep& s, ScriptStepList& l) {
             s.SetListValue(l, Slot::RAGSpace::kAction, StepChoice::RAGAction::kRemove);
         },
         4, 0},
        {"adding text to a space", StepId::kRAGSpace, [](ScriptStep&, ScriptStepList&) {}, 7, 0},
        {"no threshold", StepId::kLLMSemanticSearch, [](ScriptStep&, ScriptStepList&) {}, 11, 3},
        {"a vector", StepId::kLLMSemanticSearch,
         [](ScriptStep& s, ScriptStepList& l) {
             s.SetListValue(l, Slot::LLMSemanticSearch::kSource, StepChoice::SearchSource::kVector);
         },
         9, 3},
        {"saving a model", StepId::kLLMTrain,
         [](ScriptStep& s, ScriptStepList& l) {
             s.SetListValue(l, Slot::LLMTrain::kAction, StepChoice::TrainAction::kSave);
         },
         3, 0},
        {"unloading a model", StepId::kLLMTrain,
         [](ScriptStep& s, ScriptStepList& l) {
             s.SetListValue(l, Slot::LLMTrain::kAction, StepChoice::TrainAction::kUnload);
         },
         2, 0},
        {"a dictionary without a user dictionary", StepId::kSetDictionary, [](ScriptStep&, ScriptStepList&) {}, 2, 1},
        {"a dictionary with one", StepId::kSetDictionary,
         [](ScriptStep& s, ScriptStepList&) { s.SetFlag(StepFlag::kPath, true); }, 3, 1},
        {"cURL options unused", StepId::kInsertFromURL, [](ScriptStep&, ScriptStepList&) {}, 6, 2},
        {"unencoded", StepId::kInsertFromURL,
         [](ScriptStep& s, ScriptStepList&) { s.SetFlag(StepFlag::InsertFromURL::kDontEncodeURL, true); }, 7, 2},
        {"a closed data file", StepId::kCloseDataFile, [](ScriptStep&, ScriptStepList&) {}, 2, 0},
        {"a web viewer's callback", StepId::kLLMRequest,
         [](ScriptStep& s, ScriptStepList&) { s.SetFlag(StepFlag::LLMRequest::kWebViewerCallback, true); }, 13, 1},
    };
    for (const auto& c : cases) {
        ScriptStep& step = NewStep(c.id, false);
        c.setUp(step, Steps());
        const Parameters parameters = Build(step);
        EXPECT_EQ(parameters.size(), c.count) << c.name;
        EXPECT_EQ(std::ranges::count_if(parameters, [](const auto& p) { return p->IsHidden(); }), c.hidden) << c.name;
    }
}

TEST_F(StepListsTest, OptionsThatTheModeRulesOutAreMarked) {
    // The marks are set while the list is built, so the compatibility mode must be chosen before
    // this is called. The place is stored for the steps that aren't PDF steps too, as one lambda
    // serves all the rows.
    const auto incompatible = [this](StepId id, int32_t pdfPlace = StepChoice::PDFPlace::kFile) {
        ScriptStep& step = NewStep(id, false);
        step.SetListValue(Steps(), StepSlot::PDFFile::kSaveType, pdfPlace);
        const Parameters parameters = Build(step);
        return std::ranges::count_if(parameters, [](const auto& p) { return !p->IsCompatible(); });
    };
    // The rows for kAll have to come last: the mode is static, and the last row leaves it at the
    // value that other tests expect.
    const struct {
        uint32_t mode;
        StepId id;
        int32_t pdfPlace;
        // Signed, like the result of count_if that it is compared with.
        long marked;
    } cases[] = {
        {RunMode::kServer, StepId::kOpenURL, 0, 1},                                   // in an external browser
        {RunMode::kServer, StepId::kConfigureLocalNotification, 0, 1},                // shown in the foreground
        {RunMode::kWebCanvas, StepId::kOpenPDFFile, StepChoice::PDFPlace::kFile, 3},  // the choice, file, password
        {RunMode::kWebCanvas, StepId::kOpenPDFFile, StepChoice::PDFPlace::kTarget, 0},
        {RunMode::kAll, StepId::kOpenURL, 0, 0},
        {RunMode::kAll, StepId::kConfigureLocalNotification, 0, 0},
        {RunMode::kAll, StepId::kOpenPDFFile, StepChoice::PDFPlace::kFile, 0},
    };
    for (const auto& c : cases) {
        ScriptStep::SetCompatibilityMode(c.mode);
        EXPECT_EQ(incompatible(c.id, c.pdfPlace), c.marked) << c.mode << " " << static_cast<int>(c.id);
    }
}

std::vector<unistring> LabelTexts(const Parameters& parameters) {
    std::vector<unistring> texts;
    for (const auto& label : OfKind<LabelParameter>(parameters)) texts.push_back(label->GetDisplayValue());
    return texts;
}

TEST_F(StepListsTest, ALayoutIsNamedWithItsOccurrenceOnceTheFileHasSeveral) {
    // A new file has one table, with its occurrence.
    const DBTableAliasCatalog& occurrences = mDatabase.File().GetTableAliasCatalog();
    // The test depends on starting with exactly one occurrence: it makes the key below valid to
    // read, and the first expectation needs a file where the occurrence goes without saying.
    ASSERT_EQ(occurrences.GetMemberCount(false), 1u);
    const HBAbstractKey items = occurrences.GetMemberKeys().front();
    const HBAbstractKey layout = Zelto::Test::AddLayout(mDatabase.File(), u"Item List", items);
    // Makes and builds a new step on each call, so the second call sees the catalog as it is after
    // the new occurrence was added.
    const auto layoutText = [&] {
        ScriptStep& step = NewStep(StepId::kGoToLayout, false);
        step.SetExternalID(StepChoice::Layout::kSelected);
        step.SetLayoutKey(layout);
        const Parameters parameters = Build(step);
        EXPECT_EQ(parameters[0]->GetProblem(), Error::kNone);
        return parameters[0]->GetDisplayValue();
    };
    EXPECT_EQ(layoutText(), ParameterListFactory::WrapInLocalizedSmartQuotes(u"Item List"));
    // With a second occurrence in the file the layout's name alone no longer tells which one it
    // shows, so the name of its own occurrence follows in parentheses. The layout itself hasn't
    // changed.
    Zelto::Test::AddOccurrence(mDatabase.File(), u"Other Items", items);
    EXPECT_EQ(layoutText(), ParameterListFactory::WrapInLocalizedSmartQuotes(u"Item List") + u" (" +
                                occurrences.GetMemberName(items) + u")");
}

TEST_F(StepListsTest, SummaryLabelsSayWhatTheDialogsSet) {
    // Mail sent by a server needs no dialog, and names where it goes.
    ScriptStep& mail = NewStep(StepId::kSendMail, false);
    mail.SetNumericData(Steps(), true, TFMailOptions::kViaSMTPSlot);
    // Both values are stored as numbers in slots, not as flags. They lead to the labels 211 and
    // 158, followed by the recipient's formula as typed, quotes included.
    mail.SetNumericData(Steps(), true, TFMailOptions::kViaOAuthSlot);
    SetFormula(mail, TFMailOptions::kTo, u"\"a@example.com\"");
    EXPECT_EQ(LabelTexts(Build(mail)), (std::vector<unistring>{Text129(211), Text129(158), u"To: \"a@example.com\""}));
    EXPECT_EQ(OfKind<BoolParameter>(Build(mail)).size(), 0u);

    // Mail through a client can't be sent in server mode, so the same step without the two
    // settings gets label 212, marked as incompatible.
    ScriptStep::SetCompatibilityMode(RunMode::kServer);
    ScriptStep& client = NewStep(StepId::kSendMail, false);
    const auto viaClient = OfKind<LabelParameter>(Build(client));
    ASSERT_FALSE(viaClient.empty());
    EXPECT_EQ(viaClient[0]->GetDisplayValue(), Text129(212));
    EXPECT_FALSE(viaClient[0]->IsCompatible());
    // The mode is static and would otherwise apply to the steps built below and in later tests.
    ScriptStep::SetCompatibilityMode(RunMode::kAll);

    // The kind of replacement is kept as a number in a slot, and kRestore is set with it; the
    // labels then name the serial numbers kind.
    ScriptStep& replace = NewStep(StepId::kReplaceFieldContents, false);
    replace.SetNumericData<int32_t>(Steps(), StepChoice::Replacement::kSerialNumbers, StepSlot::Replace::kKind);
    replace.SetFlag(StepFlag::kRestore, true);
    EXPECT_EQ(LabelTexts(Build(replace)), (std::vector<unistring>{Text129(660), Text129(321)}));

    ScriptStep& findReplace = NewStep(StepId::kPerformFindReplace, false);
    SetFormula(findReplace, StepSlot::FindReplace::kFind, u"\"old\"");
    findReplace.SetNumericData<int32_t>(Steps(), StepChoice::FindReplace::kReplaceAll,
                                        StepSlot::FindReplace::kOperation);
    EXPECT_EQ(LabelTexts(Build(findReplace)), (std::vector<unistring>{u"\"old\"", Text129(893)}));

    ScriptStep& account = NewStep(StepId::kAddAccount, false);
    SetFormula(account, StepSlot::Account::kName, u"\"Sales\"");
    // Type 35 gives text 1658 after the type label, and the name is introduced by text 1659 in
    // front of its formula. That text and the formula are joined without a separator, as with text
    // 262 for the window below.
    account.SetListValue(Steps(), StepSlot::Account::kType, 35);
    const std::vector<unistring> group = LabelTexts(Build(account));
    // Other labels may follow, so just the first two are checked, but both must exist before they
    // are read.
    ASSERT_GE(group.size(), 2u);
    EXPECT_EQ(group[0], ParameterListFactory::RemoveTrailingColonForLabel(Text129(1649)) + u": " + Text129(1658));
    EXPECT_EQ(group[1], Text129(1659) + u"\"Sales\"");

    ScriptStep& window = NewStep(StepId::kSetWindowTitle, false);
    SetFormula(window, StepSlot::Window::kNewTitle, u"\"Report\"");
    EXPECT_EQ(LabelTexts(Build(window)), (std::vector<unistring>{Text129(661), Text129(262) + u"\"Report\""}));
}

}  // namespace
}  // namespace Zelto
