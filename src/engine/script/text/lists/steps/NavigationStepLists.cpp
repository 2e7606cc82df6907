// The steps that go somewhere: to a layout, a record, a related record, a portal row, a field or a layout object.

#include "engine/script/text/lists/steps/StepFamilies.h"

namespace Zelto::StepLists {
namespace {

namespace Choice = StepChoice::Record;

/// The editor keeps the parameters of these two steps by number.
enum : uint32_t { kFirstNumberedParameter = 100001 };

// Both steps below offer to leave after the last record only for these two choices, so a first,
// last or calculated destination gets no such option.
bool GoesToNeighbour(const Factory& f) { return f.Selection() == Choice::kPrevious || f.Selection() == Choice::kNext; }

// The transition animation belongs to the change of layout, so it follows the layout list in the
// row.
void GoToLayout(Factory& f) {
    f.AppendLayoutList();
    f.AppendLayoutTransitionAnimationList();
}

void GoToRecord(Factory& f) {
    // The numbers do not shift with what is shown: the dialog switch takes 100001, the record list
    // 100002 and the exit option 100003. Without the switch the list still gets 100002, because
    // the increment comes before its use.
    uint32_t id = kFirstNumberedParameter;
    if (f.Selection() == Choice::kByCalculation) f.AppendWithDialogSwitch()->SetParameterID(id);
    f.AppendGoToRecordList()->SetParameterID(++id);
    // The exit option comes last, so returning early here leaves the numbers of the other entries
    // as they are.
    if (f.IsBrief() || !GoesToNeighbour(f)) return;
    f.AppendBoolean({.label = StringId::kStepExitAfterLast,
                     .flag = StepFlag::kExitAfterLast,
                     .importance = kAlways,
                     .byDefault = true})
        ->SetParameterID(++id);
}

// One entry more than in GoToRecord moves the numbers up: select all is 100001, the dialog switch
// 100002, the row list 100003 and the exit option 100004. The exit option also differs in that it
// declares no default of true.
void GoToPortalRow(Factory& f) {
    uint32_t id = kFirstNumberedParameter;
    f.AppendSelectAllSwitch(kAlways)->SetParameterID(id++);
    if (f.Selection() == Choice::kByCalculation) f.AppendWithDialogSwitch()->SetParameterID(id);
    f.AppendGoToRecordList()->SetParameterID(++id);
    if (f.IsBrief() || !GoesToNeighbour(f)) return;
    f.AppendBoolean({.label = StringId::kStepExitAfterLast, .flag = StepFlag::kExitAfterLast, .importance = kAlways})
        ->SetParameterID(++id);
}

void GoToField(Factory& f) {
    f.AppendBoolean({.label = StringId::kStepSelectOrPerform, .flag = StepFlag::kSelectAll});
    OfferToChoose(f.AppendFieldPickerDialog_GotoFieldCheckbox());
}

void GoToRelatedRecord(Factory& f) {
    f.AppendGoToRelatedRecordLabels();
    f.AppendStepSpecificDialog();
}

void GoToRecordList(Factory& f) {
    f.AppendCalcDialog(
        {.label = StringId::kStepRecordIDList, .slot = StepSlot::Layout::kRecordList, .importance = kAlways});
    f.AppendLayoutList();
    // A new window has no layout to animate away from, so a plain label takes the place of the
    // animation list.
    if (f.Has(StepFlag::GoToRelatedRecord::kShowInNewWindow)) {
        f.AppendLabel(StringId::kStepNewWindow);
    } else {
        f.AppendLayoutTransitionAnimationList();
    }
    f.AppendStepSpecificDialog();
}

void NamedObject(Factory& f) {
    f.AppendCommonObjectNameStepLabels(false);
    f.AppendStepSpecificDialog();
}

// Differs from NamedObject only in the argument, which asks the shared labels for the repetition
// as well.
void NamedObjectRepetition(Factory& f) {
    f.AppendCommonObjectNameStepLabels(true);
    f.AppendStepSpecificDialog();
}

void SetWebViewer(Factory& f) {
    f.AppendCommonObjectNameStepLabels(false);
    unistring action;
    const Error error = f.Step().AppendWebViewerString(f.List(), action, false);
    // Only kCommandUnavailable marks the label; any other error leaves it unmarked, with whatever
    // text was written to the action.
    f.AppendLabel(action, error == Error::kCommandUnavailable);
    f.AppendStepSpecificDialog();
}

constexpr Entry kSteps[] = {
    {StepId::kGoToLayout, GoToLayout},       {StepId::kGoToRecord, GoToRecord},
    {StepId::kGoToField, GoToField},         {StepId::kGoToRelatedRecord, GoToRelatedRecord},
    {StepId::kGoToPortalRow, GoToPortalRow}, {StepId::kGoToObject, NamedObject},
    {StepId::kSetWebViewer, SetWebViewer},   {StepId::kRefreshObject, NamedObjectRepetition},
    {StepId::kRefreshPortal, NamedObject},   {StepId::kGoToRecordList, GoToRecordList},
};

}  // namespace

// The span refers to a constant array that lasts as long as the program, so callers may keep it.
std::span<const Entry> NavigationSteps() { return kSteps; }

}  // namespace Zelto::StepLists
