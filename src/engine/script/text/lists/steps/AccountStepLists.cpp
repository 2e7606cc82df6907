// The steps that manage accounts and sign in.

#include "engine/script/text/lists/steps/StepFamilies.h"

namespace Zelto::StepLists {
namespace {

// The dialog switch gets an explicit false here, while Relogin takes its default argument.
void ChangePassword(Factory& f) {
    f.AppendChangePasswordLabels();
    f.AppendWithDialogSwitch(false);
    f.AppendStepSpecificDialog();
}

void AccountStep(Factory& f) {
    f.AppendCommonAccountStepLabels();
    f.AppendStepSpecificDialog();
}

void Relogin(Factory& f) {
    f.AppendCommonAccountStepLabels();
    f.AppendWithDialogSwitch();
    f.AppendFileRefDataSourceList();
    f.AppendStepSpecificDialog();
}

// Four ids share AccountStep, so a change to it reaches adding, deleting, resetting and enabling.
constexpr Entry kSteps[] = {
    {StepId::kChangePassword, ChangePassword}, {StepId::kAddAccount, AccountStep},
    {StepId::kDeleteAccount, AccountStep},     {StepId::kResetAccountPassword, AccountStep},
    {StepId::kEnableAccount, AccountStep},     {StepId::kRelogin, Relogin},
};

}  // namespace

// The span views a constant with static storage, so it stays valid after the call.
std::span<const Entry> AccountSteps() { return kSteps; }

}  // namespace Zelto::StepLists
