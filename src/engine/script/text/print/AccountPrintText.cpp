// The steps that manage accounts and sign in. Passwords print as the mask.

#include "engine/script/text/AccountTypes.h"
#include "engine/script/text/print/PrintFamilies.h"

namespace Zelto::PrintTexts {
namespace {

namespace Account = Slot::Account;

void ChangePassword(P& p) {
    Secret(p, Slot::ChangePassword::kOld, StringId::kStepOldPassword);
    Secret(p, Slot::ChangePassword::kNew, StringId::kStepNewPassword);
    FlagsBelow(p);
}

void AddAccount(P& p) {
    // The kind stays kFile when the account name calculation is empty. No authentication kind is
    // printed then, but the name and password lines below still follow as for a file account.
    int32_t kind = AccountType::kFile;
    unistring account;
    (void)p.step.GetCalculationString(p.list, account, Account::kName);
    if (!account.empty()) {
        kind = ListValue(p, Account::kType);
        Add(p, AccountType::Name(kind), StringId::kStepAuthenticationKind);
    }
    // A group kind prints the name under the group label and has no password line. Of the other
    // kinds, only kFile prints one.
    if (AccountType::NamesGroup(kind)) {
        Calc(p, Account::kName, StringId::kStepGroupName);
    } else {
        Calc(p, Account::kName, StringId::kStepAccountName);
        if (kind == AccountType::kFile) Secret(p, Account::kPassword, StringId::kStepPassword);
    }
    unistring privilegeSet;
    p.step.AppendPrivilegeName(p.list, privilegeSet);
    Add(p, privilegeSet);
    // The external ID serves as a yes or no here. It counts only for kFile, the one kind that also
    // prints a password; ResetAccountPassword has no kind to test and looks at the ID alone.
    if (p.step.GetExternalID() != 0 && kind == AccountType::kFile) Below(p, StringId::kStepExpirePassword);
}

void DeleteAccount(P& p) { Calc(p, Account::kName, StringId::kStepAccountName); }

void ResetAccountPassword(P& p) {
    Calc(p, Account::kName, StringId::kStepAccountName);
    Secret(p, Account::kPassword, StringId::kStepNewPassword);
    if (p.step.GetExternalID() != 0) Below(p, StringId::kStepExpirePassword);
}

void EnableAccount(P& p) {
    Calc(p, Account::kName, StringId::kStepAccountName);
    // The ID is compared with one choice, so every value other than kActivate prints as
    // deactivation.
    Below(p, p.step.GetExternalID() == StepChoice::Account::kActivate ? StringId::kStepActivate
                                                                      : StringId::kStepDeactivate);
}

void Relogin(P& p) {
    Calc(p, Account::kName, StringId::kStepAccountName);
    Secret(p, Account::kPassword, StringId::kStepPassword);
    FlagsBelow(p);
    // The file reference is appended to a text of its own first, because Add takes a finished
    // piece.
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
