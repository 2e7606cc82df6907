/*
 * Runs a small solution in live engine sessions, so that tests can open windows, type into fields,
 * evaluate formulas and watch scripts fire. The test session records the numbers of errors and
 * questions as they pass through. Scripts made here append words to the variable $$log. TakeLog
 * lets pending scripts run with Idle, then reads that variable through Evaluate.
 */
#include "support/engine/SessionFixture.h"

#include "basekit/text/Text.h"
#include "datacore/calc/DBCalcFormula.h"
#include "datacore/calc/DBData.h"
#include "engine/dataentry/ActiveObjectBase.h"
#include "engine/dataentry/DataEntryModel.h"
#include "engine/layout/triggers/ScriptTrigger.h"
#include "engine/runtime/ScriptRuntimeBase.h"
#include "engine/script/ScriptStepList.h"

#include <stdexcept>

namespace Zelto::Test {
namespace {

constexpr int kMostIdleSteps = 1000;

}  // namespace

TestSession::TestSession() { GetScriptRuntime().GetModel().SetUserTriggersEnabled(true); }

void TestSession::HandleError(const DBError& error, const AlertContext& context) const {
    if (error) errors.push_back(error.GetNumber());
    TFSession::HandleError(error, context);
}

int TestSession::ConfirmAction(const DBError& question, const AlertContext& context) const {
    questions.push_back(question.GetNumber());
    // The continuation gets the same answer as the caller and runs before this returns. The base
    // class isn't asked.
    if (context.continuation) context.continuation(answer);
    return answer;
}

SessionFixture::SessionFixture(SessionFactory makeSession)
    : SmallSolution(
          Locale(), makeSession ? makeSession : [] { return std::make_unique<TestSession>(); }) {}

TFWindowModel& SessionFixture::Window() {
    TFWindowModel* window = File().GetDefaultWindow();
    return window ? *window : OpenWindow(customers.layout);
}

TFWindowModel& SessionFixture::OpenWindow(const HBAbstractKey& layout, DocWndAdvancedStyle style, TFFileUser* file) {
    TFFileUser& shown = file ? *file : File();
    TFWindowModel* window =
        shown.GetEngineSession()->OpenWindow(shown, nullptr, nullptr, nullptr, false, true, &layout, style);
    if (!window) throw std::runtime_error("no window was opened");
    return *window;
}

void SessionFixture::Idle(TFSession* session) const {
    TFSession& idling = session ? *session : Session();
    const ScriptRuntimeBase& runtime = idling.GetScriptRuntime();
    size_t quietSteps = 0;
    // Ends after a run of quiet steps two longer than the window count: with one window, three in
    // a row. A running or pending script sets the count back to 0, so a script that starts another
    // is waited for too. After 1000 steps without such a run it throws instead of hanging.
    for (int step = 0; quietSteps <= idling.GetWindowCount() + 1; ++step) {
        if (step == kMostIdleSteps) throw std::runtime_error("the scripts do not end");
        idling.OnIdle();
        quietSteps = runtime.IsRunning() || runtime.IsStartPending() ? 0 : quietSteps + 1;
    }
}

void SessionFixture::AddSampleRecords() const {
    AddRecord(File(), {{customers.name, "Ada"}, {customers.city, "London"}});
    AddRecord(File(), {{customers.name, "Grace"}, {customers.city, "London"}});
    AddRecord(File(), {{customers.name, "Linus"}, {customers.city, "Helsinki"}});
    // The 1 is Ada's serial ID, so she must be the first customer added to the file.
    AddRecord(File(), {{invoices.customerID, "1"}, {invoices.item, "Tea"}, {invoices.amount, "5"}});
    AddRecord(File(), {{invoices.customerID, "1"}, {invoices.item, "Jam"}, {invoices.amount, "7"}});
}

void SessionFixture::Type(TFWindowModel& window, const DBFieldSpec& field, const unistring& text) {
    // InsertData goes to the window's active object, so the field has to be entered first.
    Must(window.GetDataEntryModel().GotoField(window.GetFileUser(), field));
    DBData value = DBData::FromText(text, window.GetLocale());
    Must(window.GetActive().InsertData(UndoOperations::kInsert, value, true));
}

std::string SessionFixture::Evaluate(const unistring& formula, const TFWindowModel* window) const {
    // Without any window, the formula is compiled against the file with no table as context, and
    // solved without a record.
    if (!window) window = File().GetDefaultWindow();
    DBCalcFormula compiled(window ? window->GetFileUser() : File());
    Must(compiled.Set(formula, window ? window->GetLayout().GetTableAliasKey() : KUnknown));
    DBData result;
    Must(window ? Error(window->SolveCalculation(result, &compiled, 1, false)) : compiled.Solve(result));
    return result.GetAsUTF8();
}

HBAbstractKey SessionFixture::AddLoggingScript(const unistring& word, bool result) const {
    // For the word "enter" and true this gives Let($$log = $$log & " enter"; 1). The word lands
    // inside a quoted literal, so it can't contain a quotation mark itself.
    const unistring formula = u"Let($$log = $$log & \" " + word + u"\"; " + unistring::NumToString(int{result}) + u")";
    return AddScript(File(), word, [&](ScriptStepList& steps) {
        ScriptStep& exit = steps[steps.Add(StepId::kExitScript)];
        Must(exit.SetCalculation(steps, KUnknown, Text(formula), DBDataType::kText, 0));
        exit.SetFlag(StepFlag::kCalculation, true);
    });
}

void SessionFixture::LogTrigger(const HBAbstractKey& layout, uint16_t event, const unistring& word, bool result) const {
    ScriptTrigger trigger = MakeTrigger(event, AddLoggingScript(word, result));
    trigger.SetFlags(ScriptTrigger::kAllModes);
    LayoutBuilder editor(File(), layout);
    editor->SetScriptTrigger(trigger);
    editor.Commit();
}

std::string SessionFixture::TakeLog() const {
    Idle();
    // The log is copied before it is overwritten, so the order of the two assignments matters.
    // Each word was noted with a space before it, and the first of these is cut off below: " a b"
    // becomes "a b".
    const std::string log = Evaluate(u"Let([log = $$log; $$log = \"\"]; log)");
    return log.empty() ? log : log.substr(1);
}

}  // namespace Zelto::Test
