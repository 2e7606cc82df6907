// The steps that change windows, views and modes, and what the application shows around them.

#include "engine/script/text/lists/steps/StepFamilies.h"

namespace Zelto::StepLists {
namespace {

// Two options with flags of their own, then the choice to show, hide or toggle, which
// ShowHideToggle offers alone.
void ToggleStatusArea(Factory& f) {
    f.AppendBoolean({.label = StringId::kStepLock, .flag = StepFlag::kLock});
    f.AppendBoolean(
        {.label = StringId::kStepIncludeEditToolbar, .flag = StepFlag::ToggleStatusArea::kIncludeEditRecordToolbar});
    f.AppendShowHideToggleList();
}

void ShowHideToggle(Factory& f) { f.AppendShowHideToggleList(); }

void ViewAs(Factory& f) { f.AppendViewAsList(); }

void AdjustWindow(Factory& f) { f.AppendAdjustWindowList(); }

// In a brief list this adds nothing, because the pause is the only entry and AppendPauseSwitch
// leaves it out.
void EnterMode(Factory& f) { AppendPauseSwitch(f); }

// The two caches are flushed independently, so both, one or neither may be chosen.
void RefreshWindow(Factory& f) {
    f.AppendBoolean({.label = StringId::kStepFlushJoins, .flag = StepFlag::RefreshWindow::kFlushJoins});
    f.AppendBoolean({.label = StringId::kStepFlushExternalData, .flag = StepFlag::RefreshWindow::kFlushSQLData});
}

void ScrollWindow(Factory& f) { f.AppendScrollWindowList(); }

void ShowCustomDialog(Factory& f) {
    f.AppendShowCustomDialogLabels();
    f.AppendStepSpecificDialog();
}

void SetZoomLevel(Factory& f) {
    // BoolParameter::IsVisible shows an entry of this importance even when its value is the
    // default, so an unlocked zoom is displayed too.
    f.AppendBoolean({.label = StringId::kStepLock, .flag = StepFlag::kLock, .importance = kAlways});
    f.AppendZoomLevelList();
}

// Shared by the steps that move or resize, close, select and retitle a window; a change here
// reaches all four.
void WindowStep(Factory& f) {
    f.AppendCommonWindowStepLabels();
    f.AppendStepSpecificDialog();
}

void ArrangeAllWindows(Factory& f) { f.AppendArrangeAllWindowsList(); }

// The labels are split in two so that the common window labels stand between them. The three calls
// must keep this order, as it is the order of the row.
void NewWindow(Factory& f) {
    f.AppendNewWindowPreLabels();
    f.AppendCommonWindowStepLabels();
    f.AppendNewWindowPostLabels();
    f.AppendStepSpecificDialog();
}

void InstallMenuSet(Factory& f) { f.AppendMenuSetList(); }

void ToggleMenubar(Factory& f) { f.AppendToggleMenubarParameters(); }

void OnOffToggle(Factory& f) { f.AppendOnOffToggleList(); }

void SetAllowedOrientations(Factory& f) {
    namespace Orientation = StepChoice::Orientation;
    // Each entry pairs a label with its bit in the step's stored choice. The order of the table is
    // the order of the check boxes.
    constexpr struct {
        ResourceId label;
        int16_t bit;
    } kOrientations[] = {
        {StringId::kStepPortrait, Orientation::kPortrait},
        {StringId::kStepPortraitUpsideDown, Orientation::kPortraitUpsideDown},
        {StringId::kStepLandscapeLeft, Orientation::kLandscapeLeft},
        {StringId::kStepLandscapeRight, Orientation::kLandscapeRight},
    };
    for (const auto& orientation : kOrientations) {
        // All four boxes share the flag kChoice and differ only in their bit. They are therefore
        // not alternatives: switching one leaves the bits of the others alone, and any combination
        // can be stored.
        f.AppendBoolean_SetStepValueVariant(
            {.label = orientation.label, .flag = StepFlag::kChoice, .importance = kAlways, .byDefault = true},
            static_cast<uint32_t>(orientation.bit));
    }
}

// Entering Browse and entering Preview use the same builder; Find mode is in the table of the
// record steps, since it also restores a request.
constexpr Entry kSteps[] = {
    {StepId::kToggleStatusArea, ToggleStatusArea},
    {StepId::kViewAs, ViewAs},
    {StepId::kAdjustWindow, AdjustWindow},
    {StepId::kEnterPreviewMode, EnterMode},
    {StepId::kEnterBrowseMode, EnterMode},
    {StepId::kRefreshWindow, RefreshWindow},
    {StepId::kScrollWindow, ScrollWindow},
    {StepId::kShowCustomDialog, ShowCustomDialog},
    {StepId::kToggleTextRuler, ShowHideToggle},
    {StepId::kSetZoomLevel, SetZoomLevel},
    {StepId::kMoveResizeWindow, WindowStep},
    {StepId::kArrangeAllWindows, ArrangeAllWindows},
    {StepId::kCloseWindow, WindowStep},
    {StepId::kNewWindow, NewWindow},
    {StepId::kSelectWindow, WindowStep},
    {StepId::kSetWindowTitle, WindowStep},
    {StepId::kInstallMenuSet, InstallMenuSet},
    {StepId::kToggleMenubar, ToggleMenubar},
    {StepId::kToggleTouchKeyboard, OnOffToggle},
    {StepId::kSetAllowedOrientations, SetAllowedOrientations},
};

}  // namespace

std::span<const Entry> WindowSteps() { return kSteps; }

}  // namespace Zelto::StepLists
