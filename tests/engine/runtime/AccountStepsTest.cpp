/*
 * Runs short scripts made of account steps in a test file and checks what they note, along with
 * the accounts they leave behind. A run gives its notes in the order of the steps, separated by
 * spaces, so a string such as "5 Ann 213 0" is read step by step. The fixture adds a privilege set
 * and an account to sign in with, while the last test uses a session of its own that answers the
 * password question.
 */
#include <gtest/gtest.h>

#include "datacore/security/DBPrivileges.h"
#include "datacore/security/DBUserAccount.h"
#include "engine/layout/TFLayoutCatalog.h"
#include "engine/script/TFScriptCatalog.h"
#include "support/datacore/RecordBuilder.h"
#include "support/engine/ScriptRunner.h"

namespace Zelto::Test {
namespace {

using enum StepId;

// Both bases have a member called Run, so a using declaration picks the script runner's; without
// it the name would be ambiguous.
class AccountStepsTest : public testing::Test, public ScriptRunner {
protected:
    using ScriptRunner::Run;

    // The name is a calculation, so a literal one needs its own quotes, as in u"\"Bob\"". The step
    // notes its error, and so adds one number to the result of the run.
    ScriptWriter& AddAccountStep(ScriptWriter& writer, const unistring& name, const HBAbstractKey& privileges) {
        return writer.Add(kAddAccount)
            .Calc(name)
            .With([&](ScriptStep& step, ScriptStepList&) { step.SetPrivilegeKey(privileges); })
            .NoteError();
    }

    // Declared before ann, whose account uses this key, since members are initialized in order.
    // The set may change passwords but only read scripts.
    const HBAbstractKey clerks = AddPrivilegeSet(File(), u"Clerks", [](DBPrivileges& set) {
        Must(set.SetFileOptions(Privilege::kChangePassword));
        Must(TFScriptCatalog::SetDefaultPrivileges(set, DBAccessLevel::kReadOnly));
        Must(TFLayoutCatalog::SetDefaultPrivileges(set, DBAccessLevel::kReadOnly, DBAccessLevel::kReadWrite));
    });
    const DBAuthenticationInfo ann = AddAccount(File(), u"Ann", clerks);
};

TEST_F(AccountStepsTest, ManageAccountsButNoneWithFullAccess) {
    ScriptWriter manage = Script();
    AddAccountStep(manage, u"\"Bob\"", clerks);
    AddAccountStep(manage, u"\"Root\"", DBPrivileges::kFullAccess);
    // By position: Bob is created (0), an account with full access is refused (5), Bob is
    // deactivated and reset (0 0), Ann is deleted (0), and deleting Admin (217) or a missing
    // account (212) fails. The checks below read the accounts again to show that the zeros had an
    // effect.
    EXPECT_EQ(Run(manage.Add(kEnableAccount)
                      .Calc(u"\"Bob\"")
                      .Choice(StepChoice::Account::kDeactivate)
                      .NoteError()
                      .Add(kResetAccountPassword)
                      .Calc(u"\"Bob\"")
                      .Choice(1)
                      .NoteError()
                      .Add(kDeleteAccount)
                      .Calc(u"\"Ann\"")
                      .NoteError()
                      .Add(kDeleteAccount)
                      .Calc(u"\"Admin\"")
                      .NoteError()
                      .Add(kDeleteAccount)
                      .Calc(u"\"Nobody\"")
                      .NoteError()),
              "0 5 0 0 0 217 212");
    const DBUserAccount bob = DBUserAccount::Named(File(), u"Bob");
    EXPECT_FALSE(bob.IsEnabled());
    EXPECT_TRUE(bob.IsForceExpire());
    EXPECT_FALSE(DBUserAccount::Named(File(), u"Ann").Exists());
}

TEST_F(AccountStepsTest, AreRefusedWithoutTheRightUnlessTheScriptHasIt) {
    const HBAbstractKey plain = AddAccountStep(Script().Add(kComment), u"\"Bob\"", clerks)
                                    .Add(kResetAccountPassword)
                                    .Calc(u"\"Admin\"")
                                    .NoteError()
                                    .Add(kEnableAccount)
                                    .Calc(u"\"Ann\"")
                                    .Choice(StepChoice::Account::kDeactivate)
                                    .NoteError()
                                    .Add(kDeleteAccount)
                                    .Calc(u"\"Ann\"")
                                    .NoteError()
                                    .Commit();
    const HBAbstractKey trusted = AddAccountStep(Script().WithFullAccess().Perform(plain), u"\"Eve\"", clerks).Commit();
    // Both scripts are committed first, because Ann's privileges let her only read scripts.
    Reopen(ann);
    // Full access is not handed down to the script that is called.
    EXPECT_EQ(Run(trusted), "9 9 9 9 0");
    // The access given to the script must end with it and not stay with Ann's session.
    EXPECT_FALSE(File().HasGlobalAccess());
}

TEST_F(AccountStepsTest, SignInAgainAndChangeThePassword) {
    // For a password change, calculation 0 is the old password and 1 the new one. Signing in
    // without a name fails with 5, a wrong old password gives 213, and leaving the old one out
    // works. Reopening with the new password proves the change.
    EXPECT_EQ(Run(Script()
                      .Add(kRelogin)
                      .Flag(StepFlag::kNoInteract)
                      .NoteError()
                      .Add(kRelogin)
                      .Flag(StepFlag::kNoInteract)
                      .Calc(u"\"Ann\"")
                      .Note(u"Get(AccountName)")
                      .Add(kChangePassword)
                      .Flag(StepFlag::kNoInteract)
                      .Calc(u"\"wrong\"")
                      .Calc(u"\"secret\"", 1)
                      .NoteError()
                      .Add(kChangePassword)
                      .Flag(StepFlag::kNoInteract)
                      .Calc(u"\"secret\"", 1)
                      .NoteError()),
              "5 Ann 213 0");
    EXPECT_FALSE(TryReopen({u"Ann", u"secret"}));
}

/// Its user gets the old password wrong so many times.
class ForgetfulSession : public SMSession {
public:
    // Shuts down while the object is still a ForgetfulSession; in the base destructor, virtual
    // calls would no longer reach the override below.
    ~ForgetfulSession() override { Shutdown(); }

    // Goes down by one at each question, even below zero, so it also tells how often the user was
    // asked.
    int mistakes = 0;

private:
    struct AskingRuntime : SMScriptRuntime {
        using SMScriptRuntime::SMScriptRuntime;
        // Gives a wrong old password while mistakes remain; after that it leaves the passwords as
        // they came. The cast holds because only ForgetfulSession creates this runtime, with
        // itself as the session.
        DBError AskForPasswords(unistring& oldPassword, unistring&) override {
            if (static_cast<ForgetfulSession&>(GetSession()).mistakes-- > 0) oldPassword = u"wrong";
            return {};
        }
    };

    // The override is const, but the runtime has to count down the session's mistakes, hence the
    // const_cast.
    std::unique_ptr<ScriptRuntimeBase> CreateScriptRuntime() const override {
        return std::make_unique<AskingRuntime>(const_cast<ForgetfulSession&>(*this));
    }
};

TEST(ChangePasswordTest, AllowsFiveAttempts) {
    ScriptRunner runner([] { return std::make_unique<ForgetfulSession>(); });
    for (const int mistakes : {4, 5}) {
        static_cast<ForgetfulSession&>(runner.Session()).mistakes = mistakes;
        runner.Run(runner.Script().Add(kChangePassword));
        EXPECT_EQ(runner.lastError.IsOK(), mistakes == 4);
        // Both rounds ask five times. With 4 mistakes the fifth answer is right and the count ends
        // at -1; with 5 all are wrong, it ends at 0, and the step fails without a sixth question.
        EXPECT_EQ(static_cast<ForgetfulSession&>(runner.Session()).mistakes, mistakes - 5);
    }
}

}  // namespace
}  // namespace Zelto::Test
