// The steps that manage accounts and sign in. Passwords print as the mask.

#include "engine/script/text/print/PrintFamilies.h"

namespace Zelto::PrintTexts {
namespace {

namespace Account = Slot::Account;

void ChangePassword(P& p) {
    Secret(p, Slot::ChangePassword::kOld, StringId::kStepOldPassword);
    Secret(p, Slot::ChangePassword::kNew, StringId::kStepNewPassword);
    FlagsBelow(p);
}

/// The authentication kinds of Add Account, by the stored number of the list. Odd kinds name a group.
struct AuthenticationKind {
    int32_t value;
    ResourceId text;
};
constexpr AuthenticationKind kAuthenticationKinds[] = {
    {0, StringId::kStepAccountFile},          {1, StringId::kStepAccountExternal},
    {18, StringId::kStepAccountAmazon},       {26, StringId::kStepAccountGoogle},
    {34, StringId::kStepAccountAzure},        {35, StringId::kStepAccountAzure},
    {50, StringId::kStepAccountAppleConnect}, {51, StringId::kStepAccountAppleConnect},
    {66, StringId::kStepAccountCustomOAuth},  {67, StringId::kStepAccountCustomOAuth},
    {74, StringId::kStepAccountAppleID},
};

void AddAccount(P& p) {
    int32_t kind = 0;
    unistring account;
    (void)p.step.GetCalculationString(p.list, account, Account::kName);
    if (!account.empty()) {
        kind = ListValue(p, Account::kType);
        unistring text;
        for (const AuthenticationKind& known : kAuthenticationKinds) {
            if (known.value == kind) text = Localized(known.text);
        }
        Add(p, text, StringId::kStepAuthenticationKind);
    }
    if (kind % 2 != 0) {
        Calc(p, Account::kName, StringId::kStepGroupName);
    } else {
        Calc(p, Account::kName, StringId::kStepAccountName);
        if (kind == 0) Secret(p, Account::kPassword, StringId::kStepPassword);
    }
    unistring privilegeSet;
    p.step.AppendPrivilegeName(p.list, privilegeSet);
    Add(p, privilegeSet);
    if (p.step.GetExternalID() != 0 && kind == 0) Below(p, StringId::kStepExpirePassword);
}

void DeleteAccount(P& p) { Calc(p, Account::kName, StringId::kStepAccountName); }

void ResetAccountPassword(P& p) {
    Calc(p, Account::kName, StringId::kStepAccountName);
    Secret(p, Account::kPassword, StringId::kStepNewPassword);
    if (p.step.GetExternalID() != 0) Below(p, StringId::kStepExpirePassword);
}

void EnableAccount(P& p) {
    Calc(p, Account::kName, StringId::kStepAccountName);
    Below(p, p.step.GetExternalID() == StepChoice::Account::kActivate ? StringId::kStepActivate
                                                                      : StringId::kStepDeactivate);
}

void Relogin(P& p) {
    Calc(p, Account::kName, StringId::kStepAccountName);
    Secret(p, Account::kPassword, StringId::kStepPassword);
    FlagsBelow(p);
    unistring source;
    p.step.AppendFileReference(p.list, source);
    Add(p, source);
}

constexpr Entry kSteps[] = {
    {StepId::kChangePassword, ChangePassword}, {StepId::kAddAccount, AddAccount},
    {StepId::kDeleteAccount, DeleteAccount},   {StepId::kResetAccountPassword, ResetAccountPassword},
    {StepId::kEnableAccount, EnableAccount},   {StepId::kRelogin, Relogin},
};

}  // namespace

std::span<const Entry> AccountSteps() { return kSteps; }

}  // namespace Zelto::PrintTexts
