#pragma once

#include "engine/runtime/SMScriptRuntime.h"
#include "engine/runtime/SMSession.h"
#include "engine/script/StepChoices.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/TFScript.h"
#include "support/engine/SessionFixture.h"

#include <memory>
#include <string>
#include <vector>

namespace Zelto::Test {

/// Writes a script, a step at a time. Values are formulas. What fails throws.
///
///     script.Set(u"$i", u"1").Add(StepId::kGoToRecord).Choice(StepChoice::Record::kLast).Note(u"Get(RecordNumber)");
class ScriptWriter {
public:
    ScriptWriter(TFFileUser& file, const unistring& name);

    /// A step without any option.
    ScriptWriter& Add(StepId id);

    // The options of the last step
    ScriptWriter& Calc(const unistring& formula, int16_t slot = 0);
    ScriptWriter& Flag(uint32_t flags);
    ScriptWriter& Choice(int16_t choice);
    ScriptWriter& Literal(const unistring& text, int16_t slot = 0);
    ScriptWriter& Layout(const HBAbstractKey& layout);
    /// The target.
    ScriptWriter& Field(const DBFieldSpec& field);
    ScriptWriter& Variable(const unistring& name);
    /// A path list of files in the operating system's form.
    ScriptWriter& Paths(const std::vector<std::string>& paths, int16_t slot = 0);
    /// For any other.
    ScriptWriter& With(const std::function<void(ScriptStep&, ScriptStepList&)>& configure);

    // Whole steps
    ScriptWriter& Set(const unistring& variable, const unistring& value);
    ScriptWriter& SetField(const DBFieldSpec& field, const unistring& value);
    ScriptWriter& If(const unistring& condition) { return Add(StepId::kIf).Calc(condition); }
    ScriptWriter& ExitLoopIf(const unistring& condition) { return Add(StepId::kExitLoopIf).Calc(condition); }
    ScriptWriter& Perform(const HBAbstractKey& script, const unistring& parameter = {});
    ScriptWriter& Exit(const unistring& result) { return Add(StepId::kExitScript).Calc(result); }
    /// Adds a value to the fixture's log. Like any step, it clears the last error.
    ScriptWriter& Note(const unistring& value) { return Set(u"$$log", u"$$log & \" \" & (" + value + u")"); }
    ScriptWriter& NoteError() { return Note(u"Get(LastError)"); }

    ScriptWriter& WithFullAccess();
    /// The key that the script will have, so that it can call itself.
    const HBAbstractKey& Key() const { return mScript->GetKey(); }
    HBAbstractKey Commit();

private:
    ScriptStep& Last() const { return (*mSteps)[mSteps.GetCount() - 1]; }

    std::unique_ptr<TFScript> mScript;
    ScriptStepListIter mSteps;
};

/// A SessionFixture that runs scripts to their end in an SMSession.
///
///     EXPECT_EQ(Run(Script().Add(StepId::kNewRecord).NoteError().Note(u"Get(FoundCount)")), "0 1");
class ScriptRunner : public SessionFixture {
public:
    /// The sessions must be SMSessions.
    explicit ScriptRunner(SessionFactory makeSession = {});

    SMSession& Session() const { return static_cast<SMSession&>(SessionFixture::Session()); }
    /// By default with a name of its own.
    ScriptWriter Script(const unistring& name = {});
    /// Runs a script in Window(), and gives what it has noted.
    std::string Run(ScriptWriter& script, const unistring& parameter = {}) { return Run(script.Commit(), parameter); }
    std::string Run(const HBAbstractKey& script, const unistring& parameter = {});

    /// Those with which the last Run ended.
    DBError lastError;
    unistring lastResult;

private:
    int mScripts = 0;
};

}  // namespace Zelto::Test
