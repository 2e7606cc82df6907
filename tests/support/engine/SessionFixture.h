#pragma once

#include "engine/session/TFSession.h"
#include "engine/session/TFWindowModel.h"
#include "support/datacore/RecordBuilder.h"
#include "support/datacore/SchemaBuilder.h"
#include "support/engine/SolutionBuilder.h"

#include <string>
#include <vector>

namespace Zelto::Test {

/// A session that remembers what it was asked to show, and gives a set answer. What a test does in it fires triggers.
class TestSession : public TFSession {
public:
    TestSession();
    ~TestSession() override { Shutdown(); }

    void HandleError(const DBError& error, const AlertContext& context = {}) const override;
    int ConfirmAction(const DBError& question, const AlertContext& context = {}) const override;
    /// Counts the question, keeps its problem and gives `hostTrust`, to be remembered as `rememberHost` says.
    HostTrust AskHostPermission(DBError& problem, const unistring&, const Certificate&, bool& remember) override {
        ++hostQuestions;
        hostProblem = problem;
        remember = rememberHost;
        return hostTrust;
    }

    /// Their numbers.
    mutable std::vector<int> errors;
    mutable std::vector<int> questions;
    int answer = kConfirmed;
    HostTrust hostTrust = HostTrust::kDeclined;
    bool rememberHost = false;
    int hostQuestions = 0;
    Error hostProblem;
};

/// A SmallSolution in sessions of the engine, which a test class derives from or holds. What fails throws.
class SessionFixture : public SmallSolution {
public:
    /// By default the sessions are TestSessions.
    explicit SessionFixture(SessionFactory makeSession = {});

    TFSession& Session() const { return static_cast<TFSession&>(SmallSolution::Session()); }
    TestSession& Alerts() const { return dynamic_cast<TestSession&>(Session()); }
    ScriptRuntimeBase& Runtime() const { return Session().GetScriptRuntime(); }

    /// The file's default window. When there is none, one is opened on the customers.
    TFWindowModel& Window();
    /// A further window, of `file` if one is given.
    TFWindowModel& OpenWindow(const HBAbstractKey& layout, DocWndAdvancedStyle style = WindowStyle::kDefault,
                              TFFileUser* file = nullptr);
    /// Gives a session, or the first, idle time until its scripts have ended or paused and every window had its turn.
    void Idle(TFSession* session = nullptr) const;

    /// Ada and Grace of London, and Linus of Helsinki, with the ids 1 to 3. Ada has the invoices Tea 5 and Jam 7.
    void AddSampleRecords() const;
    /// Replaces the value of a field in a window as a user would, and stays in the field.
    static void Type(TFWindowModel& window, const DBFieldSpec& field, const unistring& text);
    /// The result of a formula in a window, or else in the file's default one if it has any.
    std::string Evaluate(const unistring& formula, const TFWindowModel* window = nullptr) const;

    /// A script that notes `word` in the log, and exits with `result`.
    HBAbstractKey AddLoggingScript(const unistring& word, bool result = true) const;
    /// Has an event of a layout, in any mode, run such a script.
    void LogTrigger(const HBAbstractKey& layout, uint16_t event, const unistring& word, bool result = true) const;
    /// After Idle, the words that were noted since the last call, with spaces between them.
    std::string TakeLog() const;
};

}  // namespace Zelto::Test
