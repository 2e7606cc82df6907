// The steps that open, arrange and dress windows and dialogs.

#include "engine/script/RunMode.h"
#include "engine/script/text/lists/ParameterListFactory.h"
#include "engine/script/text/print/PrintFamilies.h"
#include "engine/session/WindowTypes.h"

namespace Zelto::PrintTexts {
namespace {

namespace Window = Slot::Window;

void FlagsOnly(P& p) { FlagsInBrackets(p); }

void ShowCustomDialog(P& p) { p.step.GetPrintShowCustomDialog(p.list, p.brackets); }

void SetZoomLevel(P& p) { FlagsInBrackets(p, true); }

// The window name has its own append operation instead of the general Calc helper. The label is
// left to the caller, because Set Window Title names the window differently from the other steps.
void WindowName(P& p, ResourceId label) { p.step.AppendWindowNameCalc(p.list, p.brackets, label, Window::kName); }

void WindowPlacement(P& p) {
    Calc(p, Window::kHeight, StringId::kStepHeight);
    Calc(p, Window::kWidth, StringId::kStepWidth);
    Calc(p, Window::kTop, StringId::kStepTop);
    Calc(p, Window::kLeft, StringId::kStepLeft);
}

void MoveResizeWindow(P& p) {
    WindowName(p, StringId::kStepName);
    WindowPlacement(p);
}

/// Close Window and Select Window.
void NamedWindow(P& p) { WindowName(p, StringId::kStepName); }

// The window to be changed is printed before its new title; both are separate slots, so either can
// be filled without the other.
void SetWindowTitle(P& p) {
    WindowName(p, StringId::kStepOfWindow);
    Calc(p, Window::kNewTitle, StringId::kStepNewTitle);
}

void NewWindow(P& p) {
    // The default style stands unless the step has properties and a nonzero style among them. A
    // stored 0 therefore prints as the default, not as a window with everything switched off.
    uint32_t style = WindowStyle::kDefault;
    if (p.step.HasAnyProperty(p.list)) {
        const auto stored = p.step.GetNumericData<uint32_t>(p.list, Window::kStyle);
        if (stored != 0) style = stored;
    }
    // Prints Yes or No for one bit of the style settled above, so the lines agree with the
    // defaults when nothing was stored.
    const auto styleBit = [&](uint32_t bit, ResourceId label) {
        Add(p, (style & bit) != 0 ? StringId::kYes : StringId::kNo, label);
    };
    // Label and style name are joined into one string, which makes them a single piece with no
    // separator between them.
    Add(p, Localized(StringId::kStepWindowStyle) + Localized(ParameterListFactory::GetWindowStyleString(style)));
    Calc(p, Window::kName, StringId::kStepName);
    Add(p, LayoutName(p));
    WindowPlacement(p);
    styleBit(WindowStyle::kClose, StringId::kStepWindowClose);
    styleBit(WindowStyle::kMinimize, StringId::kStepWindowMinimize);
    styleBit(WindowStyle::kMaximize, StringId::kStepWindowMaximize);
    styleBit(WindowStyle::kResize, StringId::kStepWindowResize);
    // Without this bit the printed text ends after the resize line, and the menu bar, dimming and
    // toolbar settings are not mentioned.
    if ((style & WindowStyle::kToolbarsFromStyle) == 0) return;
    styleBit(WindowStyle::kMenuBar, StringId::kStepMenuBar);
    const uint32_t mode = ScriptStep::GetCompatibilityMode();
    // Follows the menu bar line directly because the note belongs to it. It needs a menu bar that
    // is switched off and a mode other than kAll that includes the Mac.
    if ((style & WindowStyle::kMenuBar) == 0 && mode != RunMode::kAll && (mode & RunMode::kMac) != 0) {
        Unchanged(p, u" " + Localized(StringId::kStepIncompatible));
    }
    styleBit(WindowStyle::kDimParentWindow, StringId::kStepWindowDimParent);
    styleBit(WindowStyle::kToolbars, StringId::kStepWindowToolbars);
}

// The name is collected in a plain string first and goes into the brackets; the flags go to the
// second line.
void InstallMenuSet(P& p) {
    unistring menuSet;
    p.step.AppendMenuSetName(p.list, menuSet);
    Add(p, menuSet);
    FlagsBelow(p);
}

constexpr Entry kSteps[] = {
    {StepId::kSetMultiUser, FlagsOnly},
    {StepId::kSetAllowedOrientations, FlagsOnly},
    {StepId::kShowCustomDialog, ShowCustomDialog},
    {StepId::kSetZoomLevel, SetZoomLevel},
    {StepId::kMoveResizeWindow, MoveResizeWindow},
    {StepId::kCloseWindow, NamedWindow},
    {StepId::kNewWindow, NewWindow},
    {StepId::kSelectWindow, NamedWindow},
    {StepId::kSetWindowTitle, SetWindowTitle},
    {StepId::kInstallMenuSet, InstallMenuSet},
};

}  // namespace

std::span<const Entry> WindowSteps() { return kSteps; }

}  // namespace Zelto::PrintTexts
