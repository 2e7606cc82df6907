/*
 * Writes scripts through chained calls and runs them in a session. ScriptWriter adds a step and
 * then shapes the last one, so Add, or a method that calls it, must come before Calc, Flag, Field
 * and the like. Commit ends the chain with the key that ScriptRunner::Run takes.
 */
#include "support/engine/ScriptRunner.h"

#include "basekit/text/Text.h"
#include "engine/script/TFScriptCatalog.h"
#include "support/datacore/SchemaBuilder.h"

namespace Zelto::Test {

ScriptWriter::ScriptWriter(TFFileUser& file, const unistring& name)
    : mScript(std::make_unique<TFScript>(file.GetScriptCatalog())) {
    Must(mScript->Create());
    Must(mScript->SetName(name));
    mSteps = mScript->GetStepList();
}

ScriptWriter& ScriptWriter::Add(StepId id) {
    // The step starts without its defaults, so a test sets whatever it needs.
    mSteps->Add(id, false);
    return *this;
}

ScriptWriter& ScriptWriter::Calc(const unistring& formula, int16_t slot) {
    Must(Last().SetCalculation(*mSteps, KUnknown, Text(formula), DBDataType::kText, slot));
    return *this;
}

ScriptWriter& ScriptWriter::Flag(uint32_t flags) {
    Last().SetFlag(flags, true);
    return *this;
}

ScriptWriter& ScriptWriter::Choice(int16_t choice) {
    // The choice takes effect as a pair, the number and the flag that says there is one.
    Last().SetExternalID(choice);
    return Flag(StepFlag::kChoice);
}

ScriptWriter& ScriptWriter::Literal(const unistring& text, int16_t slot) {
    Last().SetTextData(*mSteps, text, slot);
    return *this;
}

ScriptWriter& ScriptWriter::Layout(const HBAbstractKey& layout) {
    Last().SetLayoutKey(layout);
    // Storing the key is not enough: the step must also be told to use the selected layout.
    return Choice(StepChoice::Layout::kSelected);
}

ScriptWriter& ScriptWriter::Field(const DBFieldSpec& field) {
    Last().SetFieldSpec(field);
    return *this;
}

ScriptWriter& ScriptWriter::Variable(const unistring& name) {
    return Field(DBFieldSpec::Variable()).Literal(name, ScriptStep::kTargetVariableSlot);
}

ScriptWriter& ScriptWriter::Paths(const std::vector<std::string>& paths, int16_t slot) {
    std::vector<UniversalPath> list;
    for (const std::string& path : paths) list.push_back(UniversalPath::FromPosixPath(path));
    Last().SetUniversalPathList(*mSteps, list, slot);
    return Flag(StepFlag::kPath);
}

ScriptWriter& ScriptWriter::With(const std::function<void(ScriptStep&, ScriptStepList&)>& configure) {
    configure(Last(), *mSteps);
    return *this;
}

ScriptWriter& ScriptWriter::Set(const unistring& variable, const unistring& value) {
    // Name and value are in different slots of one step, the name as plain text and the value as a
    // formula.
    return Add(StepId::kSetVariable).Literal(variable, ScriptStep::kVariableNameSlot).Calc(value, 1);
}

ScriptWriter& ScriptWriter::SetField(const DBFieldSpec& field, const unistring& value) {
    return Add(StepId::kSetField).Field(field).Calc(value);
}

ScriptWriter& ScriptWriter::Perform(const HBAbstractKey& script, const unistring& parameter) {
    Add(StepId::kPerformScript).Last().SetScriptKey(script);
    // An empty parameter adds no calculation at all, rather than an empty one.
    return parameter.empty() ? *this : Calc(parameter);
}

ScriptWriter& ScriptWriter::WithFullAccess() {
    mScript->SetPrivateMemberFlags(TFScript::kRunWithFullAccess);
    return *this;
}

HBAbstractKey ScriptWriter::Commit() {
    mScript->SetChanged();
    Must(mScript->Commit());
    return mScript->GetKey();
}

// The default is an SMSession because Run needs its script runtime.
ScriptRunner::ScriptRunner(SessionFactory makeSession)
    : SessionFixture(makeSession ? makeSession : [] { return std::make_unique<SMSession>(); }) {}

ScriptWriter ScriptRunner::Script(const unistring& name) {
    // Only unnamed scripts advance the counter, so the first of them is "Script 1" however many
    // named ones precede it.
    return {File(), name.empty() ? u"Script " + unistring::NumToString(++mScripts) : name};
}

std::string ScriptRunner::Run(const HBAbstractKey& key, const unistring& parameter) {
    // Called for its effect, so that the file has its window before the script starts.
    Window();
    // Cleared so that a run without a result does not show the previous one.
    lastResult.clear();
    // The error is kept for the test to check and does not fail it here.
    lastError = Session().GetSMScriptRuntime().ExecuteScript(File(), SMScriptRuntime::EncodeScriptKey(key), parameter,
                                                             &lastResult);
    return TakeLog();
}

}  // namespace Zelto::Test
