// The labels that sum up the options of window, custom dialog, account, variable and layout object steps.

#include "engine/script/RunMode.h"
#include "engine/script/StepChoices.h"
#include "engine/script/StepSlots.h"
#include "engine/script/text/AccountTypes.h"
#include "engine/script/text/lists/ParameterListFactory.h"
#include "engine/session/WindowTypes.h"
#include "strings/common.h"
#include "strings/step_labels.h"

namespace Zelto {

void ParameterListFactory::AppendChangePasswordLabels() {
    namespace Slot = StepSlot::ChangePassword;
    for (const auto& [label, slot] :
         {std::pair{StringId::kStepOldPassword, Slot::kOld}, std::pair{StringId::kStepPassword, Slot::kNew}}) {
        // Starts empty for each of the two passwords: AppendPasswordString adds to the string, so
        // one shared by both passes would carry the old password's text into the second label.
        unistring masked;
        mStep->AppendPasswordString(*mList, masked, label, slot);
        AppendLabel(masked);
    }
}

void ParameterListFactory::AppendShowCustomDialogLabels() {
    namespace Dialog = StepSlot::CustomDialog;
    constexpr size_t kMaxTitleLength = 32;
    constexpr size_t kMaxMessageLength = 100;
    AppendLabel(CalcText(Dialog::kTitle, {}, kMaxTitleLength));
    AppendLabel(CalcText(Dialog::kMessage, {}, kMaxMessageLength));
    // Both bounds are included, and the input field slots must be consecutive numbers for the loop
    // to reach them all.
    for (int16_t slot = Dialog::kFirstInputField; slot <= Dialog::kLastInputField; ++slot) {
        unistring field;
        mStep->AppendIndexFieldName(*mList, field, slot);
        AppendLabel(field);
    }
    // Only devices size and place the dialog.
    const bool incompatible = IsCheckedFor(RunMode::kMobile);
    AppendLabel(CalcText(Dialog::kHeight, StringId::kStepHeight), incompatible);
    AppendLabel(CalcText(Dialog::kWidth, StringId::kStepWidth), incompatible);
    AppendLabel(CalcText(Dialog::kTop, StringId::kStepTop), incompatible);
    AppendLabel(CalcText(Dialog::kLeft, StringId::kStepLeft), incompatible);
}

void ParameterListFactory::AppendCommonWindowStepLabels() {
    namespace Window = StepSlot::Window;
    const StepId id = Id();
    // New Window shows its layout here; its name label is added by AppendNewWindowPreLabels.
    if (id == StepId::kNewWindow) {
        unistring layout;
        mStep->AppendLayoutName(*mList, layout, nullptr);
        AppendLabel(layout);
    } else if (Selection() != StepChoice::Window::kCurrent) {
        const ResourceId label = id == StepId::kSetWindowTitle ? StringId::kStepOfWindow : StringId::kStepName;
        AppendLabel(CalcText(Window::kName, label));
        // Belongs to a window chosen by name; for the current window the flag is ignored.
        if (Has(StepFlag::kLimitToCurrentFile)) AppendLabel(StringId::kStepCurrentFileOnly);
    } else {
        AppendLabel(StringId::kStepCurrentWindow);
    }
    if (id == StepId::kMoveResizeWindow || id == StepId::kNewWindow) {
        AppendLabel(CalcText(Window::kHeight, StringId::kStepHeight));
        AppendLabel(CalcText(Window::kWidth, StringId::kStepWidth));
        AppendLabel(CalcText(Window::kTop, StringId::kStepTop));
        AppendLabel(CalcText(Window::kLeft, StringId::kStepLeft));
    }
    // This step works with two texts: kName, shown above, says which window is meant, and
    // kNewTitle is the title it is to get.
    if (id == StepId::kSetWindowTitle) AppendLabel(CalcText(Window::kNewTitle, StringId::kStepNewTitle));
}

namespace {

/// The style of the window that New Window opens.
uint32_t NewWindowStyle(const ScriptStep& step, const DBCatalogItemList& list) {
    if (!step.HasAnyProperty(list)) return WindowStyle::kDefault;
    const auto style = step.GetNumericData<uint32_t>(list, StepSlot::Window::kStyle);
    // Covers a step that has properties but no style set: a stored 0 reads the same as having no
    // properties, and both callers see the default.
    return style == 0 ? WindowStyle::kDefault : style;
}

}  // namespace

void ParameterListFactory::AppendNewWindowPreLabels() {
    // Where no window can be opened, the window is made without being shown.
    if (ScriptStep::IsWebCompatible() || ScriptStep::IsServerCompatible()) {
        AppendLabel(Localized(StringId::kStepVirtualWindow), false, true);
    }
    const uint32_t style = NewWindowStyle(*mStep, *mList);
    // The card style is marked as incompatible when server compatibility is on; a style without
    // that bit is not.
    AppendLabel(Localized(StringId::kStepWindowStyle) + Localized(GetWindowStyleString(style)),
                (style & WindowStyle::kCard) != 0 && ScriptStep::IsServerCompatible());
    AppendLabel(CalcText(StepSlot::Window::kName, StringId::kStepName));
}

void ParameterListFactory::AppendNewWindowPostLabels() {
    const uint32_t style = NewWindowStyle(*mStep, *mList);
    // A clear kMenuBar bit counts only if kToolbarsFromStyle is set. With both clear, the style
    // says nothing about the menu bar and no label is added.
    const bool hidesMenuBar = (style & WindowStyle::kToolbarsFromStyle) != 0 && (style & WindowStyle::kMenuBar) == 0;
    // Only on a Mac does a window have no menu bar of its own to hide.
    if (!hidesMenuBar || !IsCheckedFor(RunMode::kMac)) return;
    // Marked without a test of its own, since the return above has already let through nothing but
    // the Mac check.
    AppendLabel(Localized(StringId::kStepMenuBar) + Localized(StringId::kNo), true);
}

void ParameterListFactory::AppendCommonAccountStepLabels() {
    namespace Account = StepSlot::Account;
    const StepId id = Id();
    // Read ahead for all steps, yet kEnableAccount uses the same selection for activate or
    // deactivate, so that step has to return before the expiry label.
    const bool expires = Selection() != 0;
    const auto appendPassword = [this] {
        unistring masked;
        mStep->AppendPasswordString(*mList, masked, StringId::kStepPassword, Account::kPassword);
        AppendLabel(masked);
    };
    if (id == StepId::kAddAccount) {
        // Stays kFile unless a name is given and a type can be read, and it steers what follows: a
        // file account shows its password and perhaps the expiry, other types neither.
        int32_t type = AccountType::kFile;
        unistring name;
        mStep->GetCalculationString(*mList, name, Account::kName);
        if (!name.empty()) {
            // A true result is taken as no usable type, so the default is put back in case `type`
            // was overwritten.
            if (mStep->GetListValue(*mList, Account::kType, type)) type = AccountType::kFile;
            AppendLabel(StringId::kStepAuthenticateVia, AccountType::Name(type));
        }
        AppendLabel(CalcText(Account::kName,
                             AccountType::NamesGroup(type) ? StringId::kStepGroupName : StringId::kStepAccountName));
        if (type == AccountType::kFile) appendPassword();
        unistring privileges;
        mStep->AppendPrivilegeName(*mList, privileges);
        AppendLabel(privileges);
        if (expires && type == AccountType::kFile) AppendLabel(StringId::kStepExpirePassword);
        return;
    }
    AppendLabel(CalcText(Account::kName, StringId::kStepAccountName));
    if (id == StepId::kEnableAccount) {
        AppendLabel(Selection() == StepChoice::Account::kActivate ? StringId::kStepActivate
                                                                  : StringId::kStepDeactivate);
        return;
    }
    if (id == StepId::kResetAccountPassword || id == StepId::kRelogin) appendPassword();
    if (expires) AppendLabel(StringId::kStepExpirePassword);
}

void ParameterListFactory::AppendCommonVariableStepLabels() {
    if (!mStep->HasDataKey()) return;
    AppendLabel(mStep->GetVariableString(*mList));
    AppendStandardCalcAsLabel(StringId::kStepValue, StepSlot::Variable::kValue);
}

void ParameterListFactory::AppendCommonObjectNameStepLabels(bool withRepetition) {
    // A step without data still gets a repetition label if one is asked for. With data, the
    // repetition call is made in both cases and the flag is passed on.
    if (!mStep->HasDataKey()) {
        if (withRepetition) AppendRepetitionLabel(true);
        return;
    }
    AppendLabel(CalcText(StepSlot::Object::kName, StringId::kStepObjectName));
    AppendRepetitionLabel(withRepetition);
}

}  // namespace Zelto
