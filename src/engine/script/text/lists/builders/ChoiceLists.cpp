// The lists of steps that offer one of a few fixed choices, and the names of those choices.

#include "engine/script/RunMode.h"
#include "engine/script/StepChoices.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "engine/script/text/lists/ParameterListFactory.h"
#include "engine/session/WindowTypes.h"
#include "strings/step_labels.h"

namespace Zelto {

namespace {

using Importance = Declare::Importance;

/// The choices of a step whose names are a run of texts, the first of which names `firstValue`.
struct NamedRun {
    StepId id;
    ResourceId first;
    int32_t firstValue;
};

// The texts of a run must have consecutive ids in the same order as the values they name, because
// only the first pair is stored. A choice added in the middle of a run needs its text at the same
// place. GetMenuSelectionValue searches this table after its own special cases.
constexpr NamedRun kNamedRuns[] = {
    {StepId::kToggleStatusArea, StringId::kStepShow, StepChoice::ShowHide::kShow},
    {StepId::kToggleTextRuler, StringId::kStepShow, StepChoice::ShowHide::kShow},
    {StepId::kToggleMenubar, StringId::kStepShow, StepChoice::ShowHide::kShow},
    {StepId::kViewAs, StringId::kStepViewForm, StepChoice::View::kForm},
    {StepId::kAdjustWindow, StringId::kStepResizeToFit, StepChoice::WindowState::kResizeToFit},
    {StepId::kScrollWindow, StringId::kStepScrollHome, StepChoice::Scroll::kHome},
    {StepId::kSetMultiUser, StringId::kStepOn, StepChoice::MultiUser::kOn},
    {StepId::kArrangeAllWindows, StringId::kStepTileHorizontally, StepChoice::Arrangement::kTileHorizontally},
    {StepId::kSaveAsReferenceFile, StringId::kStepBrowsedRecords, StepChoice::Records::kBeingBrowsed},
    {StepId::kSortRecordsByField, StringId::kStepSortAscending, StepChoice::SortOrder::kAscending},
    {StepId::kFindMatchingRecords, StringId::kStepMatchReplace, StepChoice::FindMatching::kReplace},
    {StepId::kSetDictionary, StringId::kStepDictionaryBrazilian, StepChoice::Dictionary::kBrazilianPortuguese},
    {StepId::kPerformScriptOnServerWithCallback, StringId::kStepCallbackContinue, StepChoice::RunningScript::kContinue},
    {StepId::kLLMTrain, StringId::kStepTrainModel, StepChoice::TrainAction::kTrain},
};

unistring NameInRun(ResourceId first, int32_t firstValue, int32_t value) {
    // The distance from the first value is also the distance from the first text: with firstValue
    // 1, value 3 gives the text at first + 2. There is no range check here, so the caller has to
    // pass a value that the run covers.
    return Localized(first + (value - firstValue));
}

/// Save Records as Excel and as PDF name what they save from their flags as well.
unistring NameRecordsToSave(StepId id, uint16_t value, uint32_t flags) {
    namespace Records = StepChoice::Records;
    const bool restores = (flags & StepFlag::kRestore) != 0;
    if (id == StepId::kSaveRecordsAsExcel) {
        // Without kRestore the stored value is ignored: a step with a path is described as saving
        // the browsed records, and one without a path gets no name.
        if (!restores) return (flags & StepFlag::kPath) ? Localized(StringId::kStepBrowsedRecords) : unistring();
        if (value == Records::kBeingBrowsed) return Localized(StringId::kStepBrowsedRecords);
        if (value == Records::kCurrent) return Localized(StringId::kStepCurrentRecord);
        return {};
    }
    // As for Excel, the value counts only with kRestore, but here a target field is enough to get
    // the default name, too.
    if (!restores) {
        return (flags & (StepFlag::kField | StepFlag::kPath)) ? Localized(StringId::kStepPrintBrowsedRecords)
                                                              : unistring();
    }
    // The values from kCurrent to kBlankWithPlaceholders form one run of texts. Whatever lies
    // outside it, kBeingBrowsed included, gets the browsed records text below, where Excel would
    // give an empty name for an unknown value.
    if (value >= Records::kCurrent && value <= Records::kBlankWithPlaceholders) {
        return NameInRun(StringId::kStepPrintCurrentRecord, Records::kCurrent, value);
    }
    return Localized(StringId::kStepPrintBrowsedRecords);
}

}  // namespace

// Gives the name of a step's chosen value, or an empty string if there is nothing to name. The
// order of the tests matters: saving a copy and saving records are handled before the kChoice
// test, so they get names without that flag, while the other steps need it.
unistring ParameterListFactory::GetMenuSelectionValue(StepId id, uint16_t value, uint32_t flags, bool withPrefix) {
    if (id == StepId::kSaveACopyAs) return NameInRun(StringId::kStepCopyKindCopy, StepChoice::SaveACopy::kCopy, value);
    if (id == StepId::kSaveRecordsAsExcel || id == StepId::kSaveRecordsAsPDF)
        return NameRecordsToSave(id, value, flags);
    if ((flags & StepFlag::kChoice) == 0) return {};
    switch (id) {
        case StepId::kGoToRecord:
        case StepId::kGoToPortalRow:
            // A calculation picks the record; the step shows that instead.
            if (value == StepChoice::Record::kByCalculation) return {};
            return NameInRun(StringId::kStepRecordFirst, StepChoice::Record::kFirst, value);
        case StepId::kSetZoomLevel:
            // Values past kOut have no text in the run; without this test NameInRun would return
            // some unrelated text.
            if (value > StepChoice::Zoom::kOut) return {};
            return NameInRun(StringId::kStepZoom25, StepChoice::Zoom::k25Percent, value);
        case StepId::kInsertFromDevice: {
            // This is the one case that looks at withPrefix, which puts the localized label and a
            // colon before the name.
            unistring name = NameInRun(StringId::kStepDeviceMusicLibrary, StepChoice::Device::kMusicLibrary, value);
            return withPrefix ? Localized(StringId::kStepDeviceType) + u": " + name : name;
        }
        case StepId::kToggleTouchKeyboard:
            if (value == StepChoice::ShowHide::kHide) return Localized(StringId::kStepOff);
            if (value == StepChoice::ShowHide::kShow) return Localized(StringId::kStepOn);
            // Any value other than hide and show reads as toggle.
            return Localized(StringId::kStepToggle);
        case StepId::kSetLLMAccount:
            // 20 lies apart from the consecutive values and has its own text, so it must be tested
            // before the run. The others count from 0: value 2 gives the text two places after the
            // first.
            if (value == 20) return Localized(StringId::kStepProviderOther);
            return NameInRun(StringId::kStepProviderOpenAI, 0, value);
        default: break;
    }
    // Steps with a plain run need only a table entry, not a case above. An id found in neither
    // place gets an empty name.
    for (const auto& run : kNamedRuns) {
        if (run.id == id) return NameInRun(run.first, run.firstValue, value);
    }
    return {};
}

ResourceId ParameterListFactory::GetWindowStyleString(uint32_t style) {
    namespace Style = WindowStyle;
    constexpr struct {
        uint32_t bit;
        ResourceId name;
    } kStyles[] = {
        {Style::kDocument, StringId::kStepStyleDocument},
        {Style::kFloating, StringId::kStepStyleFloating},
        {Style::kDialog, StringId::kStepStyleDialog},
        {Style::kCard, StringId::kStepStyleCard},
    };
    // The first matching entry wins, so the order of the table sets the priority: a style with
    // both the document and the dialog bit is named as a document.
    for (const auto& entry : kStyles) {
        if (style & entry.bit) return entry.name;
    }
    // A style with none of the four bits counts as a document window as well.
    return StringId::kStepStyleDocument;
}

void ParameterListFactory::AppendShowHideToggleList() {
    namespace ShowHide = StepChoice::ShowHide;
    // The menubar step starts from hide; the other steps that use this list start from toggle.
    const int32_t byDefault = Id() == StepId::kToggleMenubar ? ShowHide::kHide : ShowHide::kToggle;
    AppendChoiceList({}, byDefault,
                     {{ShowHide::kShow, StringId::kStepShow},
                      {ShowHide::kHide, StringId::kStepHide},
                      {ShowHide::kToggle, StringId::kStepToggle}},
                     StringId::kStepSpecify);
}

void ParameterListFactory::AppendViewAsList() {
    namespace View = StepChoice::View;
    // These choices are named twice: here for the list, and as a run in kNamedRuns for
    // GetMenuSelectionValue. A new view has to be added in both places, with its text next to the
    // others.
    AppendChoiceList({}, View::kCycle,
                     {{View::kForm, StringId::kStepViewForm},
                      {View::kList, StringId::kStepViewList},
                      {View::kTable, StringId::kStepViewTable},
                      {View::kCycle, StringId::kStepViewCycle}},
                     StringId::kStepSpecify);
}

void ParameterListFactory::AppendSaveACopyAsList() {
    namespace Copy = StepChoice::SaveACopy;
    // The list has its own texts. GetMenuSelectionValue names the same values from a separate run
    // that starts at kStepCopyKindCopy, so a new kind of copy needs a text in each.
    AppendChoiceList({}, Copy::kCopy,
                     {{Copy::kCopy, StringId::kStepSaveCopy},
                      {Copy::kCompacted, StringId::kStepSaveCompacted},
                      {Copy::kClone, StringId::kStepSaveClone},
                      {Copy::kSelfContained, StringId::kStepSaveSelfContained}});
}

void ParameterListFactory::AppendUndoRedoList() {
    namespace UndoRedo = StepChoice::UndoRedo;
    // kNamedRuns has no run for these choices; their texts are given only here.
    AppendChoiceList({}, UndoRedo::kToggle,
                     {{UndoRedo::kUndo, StringId::kStepUndo},
                      {UndoRedo::kRedo, StringId::kStepRedo},
                      {UndoRedo::kToggle, StringId::kStepUndoToggle}},
                     StringId::kStepSpecify);
}

void ParameterListFactory::AppendScrollWindowList() {
    namespace Scroll = StepChoice::Scroll;
    // The run for kScrollWindow starts at the same value and text as this list, so values and
    // texts have to stay in step with it.
    AppendChoiceList({}, Scroll::kHome,
                     {{Scroll::kHome, StringId::kStepScrollHome},
                      {Scroll::kEnd, StringId::kStepScrollEnd},
                      {Scroll::kPageUp, StringId::kStepScrollPageUp},
                      {Scroll::kPageDown, StringId::kStepScrollPageDown},
                      {Scroll::kToSelection, StringId::kStepScrollToSelection}},
                     StringId::kStepSpecify);
}

void ParameterListFactory::AppendSetMultiUserList() {
    namespace MultiUser = StepChoice::MultiUser;
    AppendChoiceList({}, MultiUser::kOn,
                     {{MultiUser::kOn, StringId::kStepOn},
                      {MultiUser::kOnHidden, StringId::kStepOnHidden},
                      {MultiUser::kOff, StringId::kStepOff}},
                     StringId::kStepSpecify);
}

void ParameterListFactory::AppendArrangeAllWindowsList() {
    namespace Arrangement = StepChoice::Arrangement;
    AppendChoiceList({}, Arrangement::kTileHorizontally,
                     {{Arrangement::kTileHorizontally, StringId::kStepTileHorizontally},
                      {Arrangement::kTileVertically, StringId::kStepTileVertically},
                      {Arrangement::kCascade, StringId::kStepCascade},
                      {Arrangement::kBringAllToFront, StringId::kStepBringAllToFront}},
                     StringId::kStepSpecify);
}

void ParameterListFactory::AppendOnOffToggleList() {
    namespace ShowHide = StepChoice::ShowHide;
    // Uses the show and hide values under the names on and off, so the stored numbers mean the
    // same as in AppendShowHideToggleList. The touch keyboard starts from off, other steps from
    // toggle.
    const int32_t byDefault = Id() == StepId::kToggleTouchKeyboard ? ShowHide::kHide : ShowHide::kToggle;
    AppendChoiceList({}, byDefault,
                     {{ShowHide::kShow, StringId::kStepOn},
                      {ShowHide::kHide, StringId::kStepOff},
                      {ShowHide::kToggle, StringId::kStepToggle}},
                     StringId::kStepSpecify);
}

void ParameterListFactory::AppendAdjustWindowList() {
    namespace State = StepChoice::WindowState;
    const auto list = AppendChoiceList({}, State::kRestore,
                                       {{State::kResizeToFit, StringId::kStepResizeToFit},
                                        {State::kMaximize, StringId::kStepMaximize},
                                        {State::kMinimize, StringId::kStepMinimize},
                                        {State::kRestore, StringId::kStepRestoreWindow},
                                        {State::kHide, StringId::kStepHideWindow}});
    // A browser has one window, which can only be fitted to its content.
    list->MarkIncompatibleIf(ScriptStep::IsWebCompatible() && Selection() != State::kResizeToFit);
}

void ParameterListFactory::AppendLoopList() {
    namespace Flush = StepChoice::LoopFlush;
    AppendValueList({.label = StringId::kStepFlush,
                     .slot = StepSlot::Loop::kFlushType,
                     .gateFlag = StepFlag::Loop::kFlushType,
                     .byDefault = Flush::kAlways,
                     .readThrough = true,
                     .popover = StringId::kStepFlush},
                    {{Flush::kAlways, StringId::kStepFlushAlways},
                     {Flush::kMinimum, StringId::kStepFlushMinimum},
                     {Flush::kDefer, StringId::kStepFlushDefer}});
    // Loops made before there was a choice flush always; the choice is written down once.
    if (Has(StepFlag::Loop::kFlushType)) return;
    // The value and the flag are written together. The flag makes later builds return above, so a
    // choice that the user makes afterwards is not overwritten with kAlways.
    mStep->SetListValue(*mList, StepSlot::Loop::kFlushType, Flush::kAlways);
    mStep->SetFlag(StepFlag::Loop::kFlushType, true);
}

void ParameterListFactory::AppendZoomLevelList() {
    namespace Zoom = StepChoice::Zoom;
    // Starts without choices, since the names are worked out below: first the fixed levels, then
    // the calculated one.
    const auto list = AppendChoiceList({}, Zoom::k100Percent, {}, StringId::kStepSpecify);
    list->SetUsesStepValue();
    // Relies on the values from k25Percent to kOut having no gaps. The names come straight from
    // NameInRun because GetMenuSelectionValue would return empty ones for a step without kChoice.
    for (int32_t value = Zoom::k25Percent; value <= Zoom::kOut; ++value) {
        AddChoice(*list, value, NameInRun(StringId::kStepZoom25, Zoom::k25Percent, value));
    }
    const unistring percent = CalcText(StepSlot::kMain);
    // A calculation of 150 is offered as "150%". An empty one shows the blank placeholder rather
    // than a lone percent sign.
    AddChoice(*list, Zoom::kByCalculation,
              percent.empty() ? unistring(ScriptStepParameter::kBlankValue) : percent + u"%");
}

// Offers the values 1 to `count` under the names that GetMenuSelectionValue gives for this step,
// so a count of 3 adds 1, 2 and 3. The values must therefore start at 1 and have no gaps.
void ParameterListFactory::AppendNamedSelections(int count) {
    const auto list = AppendChoiceList({}, 1, {}, StringId::kStepSpecify);
    for (int value = 1; value <= count; ++value) {
        // The names depend on the flags as well as the value. Sorting and finding matching
        // records, for instance, get empty names here while kChoice is not set.
        AddChoice(*list, value, GetMenuSelectionValue(Id(), static_cast<uint16_t>(value), mStep->GetFlags(), false));
    }
}

void ParameterListFactory::AppendCurrentRecordBeingBrowsedList() {
    // The highest choice serves as the count, here and in the two methods below. A choice added
    // after it would not be offered until the argument is changed.
    AppendNamedSelections(StepChoice::Records::kCurrent);
}

void ParameterListFactory::AppendSortDirectionList() { AppendNamedSelections(StepChoice::SortOrder::kByValueList); }

void ParameterListFactory::AppendFindConstrainExtendList() { AppendNamedSelections(StepChoice::FindMatching::kExtend); }

void ParameterListFactory::AppendInsertFromDeviceList() {
    // The step shows its source as a label; the list only carries the popover.
    AppendFixedTextList({}, {}, StringId::kStepDeviceSource, Importance::kOptional)->Hide();
}

void ParameterListFactory::AppendToggleMenubarParameters() {
    // Parameters appear in the line in the order in which they are appended, so the lock comes
    // before show or hide. kAlways keeps it in the line even when its value is blank.
    AppendBoolean({.label = StringId::kStepLock,
                   .flag = StepFlag::kLock,
                   .importance = Importance::kAlways,
                   .popover = StringId::kStepLock})
        ->MarkIncompatibleIf(IsCheckedFor(RunMode::kWindows | RunMode::kWebCanvas));
    AppendShowHideToggleList();
}

}  // namespace Zelto
