/*
 * Tests how the interpreter runs a script: branches and loops, calls with their own variables, the
 * bound on the stack, errors, pauses, and the error log. Most tests build a script with
 * ScriptWriter, run it to its end and compare the log that its notes left; those about pauses call
 * the script and drive the session by hand, to look at the runtime in between. Helper scripts are
 * committed before the script that calls them runs, and a recursive one takes its own key while it
 * is still being written. Two tests at the end leave the script log aside: one writes the error
 * log directly, the other replaces the runtime to read connection options.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "basekit/io/Directory.h"
#include "basekit/io/File.h"
#include "datacore/net/URLOptions.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/runtime/errors/ScriptErrorLog.h"
#include "engine/runtime/frames/ScriptStackElementScript.h"
#include "engine/session/TFWindowModel.h"
#include "support/datacore/RecordBuilder.h"
#include "support/engine/ScriptRunner.h"

namespace Zelto::Test {
namespace {

using enum StepId;

class InterpreterTest : public testing::Test, public ScriptRunner {
protected:
    using ScriptRunner::Run;

    // Calls the script and gives the session one turn, which takes it as far as its first pause.
    // Run would not do here, as it carries on to the end.
    void Start(ScriptWriter& script) {
        Must(Runtime().CallScript(Window(), script.Commit()));
        Session().OnIdle();
    }
    // Reads the log and leaves it as it is, so a later TakeLog still returns these notes as well.
    std::string LogSoFar() const { return Evaluate(u"Trim($$log)"); }
};

TEST_F(InterpreterTest, TakesExactlyOneBranch) {
    // The parameter 3 is the telling case. It enters the branch for $n < 4, where the inner If
    // fails, and must then go past the branch for $n < 5, although that condition holds too. The
    // inner End If must not be taken for the end of the outer block.
    const HBAbstractKey choose = Script()
                                     .Set(u"$n", u"Get(ScriptParameter)")
                                     .If(u"$n = 1")
                                     .Add(kElseIf)
                                     .Calc(u"$n < 4")
                                     .If(u"$n = 2")
                                     .Note(u"\"two\"")
                                     .Add(kEndIf)
                                     .Add(kElseIf)
                                     .Calc(u"$n < 5")
                                     .Note(u"\"four\"")
                                     .Add(kElse)
                                     .Note(u"\"other\"")
                                     .Add(kEndIf)
                                     .Note(u"\"end\"")
                                     .Commit();
    const std::pair<const char16_t*, const char*> kCases[] = {
        {u"1", "end"}, {u"2", "two end"}, {u"3", "end"}, {u"4", "four end"}, {u"5", "other end"}};
    for (const auto& [parameter, log] : kCases) EXPECT_EQ(Run(choose, parameter), log);
}

TEST_F(InterpreterTest, LoopsNestAndPassOverDisabledSteps) {
    // The outer round 1 notes 11 and round 2 notes 21 and 22; round 3 leaves before the inner
    // loop, so the last note is 3. The inner exit must leave just the inner loop. With() works on
    // the step added last, here the note that is switched off.
    EXPECT_EQ(Run(Script()
                      .Add(kLoop)
                      .Set(u"$i", u"$i + 1")
                      .ExitLoopIf(u"$i > 2")
                      .Set(u"$j", u"0")
                      .Add(kLoop)
                      .Set(u"$j", u"$j + 1")
                      .Note(u"$i & $j")
                      .ExitLoopIf(u"$j = $i")
                      .Add(kEndLoop)
                      .Add(kComment)
                      .Note(u"\"disabled\"")
                      .With([](ScriptStep& step, ScriptStepList&) { step.SetStepEnabled(false); })
                      .Add(kEndLoop)
                      .Note(u"$i")),
              "11 21 22 3");
}

TEST_F(InterpreterTest, ABlockThatIsNeverClosedEndsTheScript) {
    // With no End If to go to, the false condition passes over the rest of the script, and the
    // second note with it.
    EXPECT_EQ(Run(Script().Note(u"1").If(u"0").Note(u"2")), "1");
}

TEST_F(InterpreterTest, AScriptWhoseStepsDoNotFitItsBlocksDoesNotRun) {
    // A lone End Loop would go back to the first step for ever, and a second Else would run both branches.
    const HBAbstractKey lone = Script().Note(u"1").Add(kEndLoop).Commit();
    // Steps are counted from 1 and each note is one step, which makes the second Else step 5.
    const HBAbstractKey elses = Script().If(u"0").Note(u"1").Add(kElse).Note(u"2").Add(kElse).Add(kEndIf).Commit();
    const HBAbstractKey exit = Script().Note(u"1").ExitLoopIf(u"1").Commit();
    for (const auto& [key, named] : {std::pair{lone, u"Step 2, End Loop,"}, std::pair{elses, u"Step 5, Else,"},
                                     std::pair{exit, u"Step 2, Exit Loop If,"}}) {
        const Error error = Runtime().CallScript(Window(), key);
        EXPECT_EQ(error, Error::kScriptStructureInvalid);
        ASSERT_NE(error.GetExtendedError(), nullptr);
        EXPECT_TRUE(error.GetExtendedError()->GetText().starts_with(named)) << error.GetExtendedError()->GetText();
        // Not even the note in step 1 is logged, so the blocks are checked before the first step
        // runs.
        EXPECT_EQ(Run(key), "");
    }
    // A script that performs one fails that step, and goes on.
    EXPECT_EQ(Run(Script().Note(u"0").Perform(lone).Note(u"2")), "0 2");
}

TEST_F(InterpreterTest, SubScriptsHaveParametersResultsAndVariablesOfTheirOwn) {
    ScriptWriter factorial = Script(u"Factorial");
    // $n is read again after the call returns, so the product comes out right only if the deeper
    // calls have left this frame's $n alone: 5 * 4 * 3 * 2 * 1 = 120.
    factorial.Set(u"$n", u"Get(ScriptParameter)")
        .If(u"$n = 1")
        .Exit(u"1")
        .Add(kEndIf)
        .Perform(factorial.Key(), u"$n - 1")
        .Exit(u"$n * Get(ScriptResult)")
        .Commit();
    // Slot 2 holds the script's name, found here without regard to case, and the default slot
    // holds the parameter. The 7 in the caller's $n must still be there afterwards.
    EXPECT_EQ(Run(Script()
                      .Set(u"$n", u"7")
                      .Add(kPerformScript)
                      .Flag(StepFlag::PerformScript::kByName)
                      .Calc(u"\"::factorial\"", 2)
                      .Calc(u"5")
                      .Note(u"Get(ScriptResult)")
                      .Note(u"$n")
                      .Exit(u"\"done\"")),
              "120 7");
    EXPECT_EQ(lastResult, u"done");
}

// Steps in a loop keep where they last found their variables; each round must still read and write the variables as
// they are then, in the frame that runs the step.
TEST_F(InterpreterTest, StepsInALoopFollowVariablesThatComeAndGoAndFramesThatRecurse) {
    // $v goes 10, empty, 30, 70: round 2 empties it and round 3 has to start from nothing. $w
    // gains one repetition a round, and $w[0] in round 1 gives no text. $more is set at
    // repetitions 101, 201, 301 and 401, so it has to grow in every round between the uses of the
    // others.
    EXPECT_EQ(Run(Script()
                      .Add(kLoop)
                      .Set(u"$i", u"$i + 1")
                      .Set(u"$v", u"If($i = 2; \"\"; $v + $i * 10)")
                      .Set(u"$w", u"$i")
                      .Calc(u"$i", ScriptStep::kVariableRepetitionSlot)
                      .Set(u"$more", u"$i")
                      .Calc(u"$i * 100 + 1", ScriptStep::kVariableRepetitionSlot)
                      .Note(u"$v & \":\" & $w[$i - 1] & $w[$i]")
                      .ExitLoopIf(u"$i >= 4")
                      .Add(kEndLoop)),
              "10:1 :12 30:23 70:34");

    // Each call sets and reads its own $n with the same steps; the deeper calls must not leave theirs behind.
    ScriptWriter countdown = Script();
    // Called with 1, it goes down to 4, where the loop ends at once and 4 is noted. Each frame
    // above then takes 10 from its own 3, 2 and 1, which gives -7, -8 and -9. A step that kept
    // hold of a deeper frame's $n would note something else.
    countdown.Set(u"$n", u"Get(ScriptParameter)")
        .Add(kLoop)
        .ExitLoopIf(u"$n < 1 or $n > 3")
        .Perform(countdown.Key(), u"$n + 1")
        .Set(u"$n", u"$n - 10")
        .Add(kEndLoop)
        .Note(u"$n")
        .Commit();
    EXPECT_EQ(Run(countdown, u"1"), "4 -7 -8 -9");
}

TEST_F(InterpreterTest, AnEndlessRecursionRunsOutOfStackAndUnwinds) {
    // A small budget makes the recursion fail soon.
    Runtime().GetModel().SetStackBudget(1'000'000);
    ScriptWriter endless = Script();
    // Just the deepest call fails. The note resets the last error, so the frames that it returns
    // to see 0 and the log holds a single 2.
    endless.Perform(endless.Key()).If(u"Get(LastError)").NoteError().Add(kEndIf);
    EXPECT_EQ(Run(endless), "2");
    EXPECT_TRUE(Runtime().GetModel().GetStack().empty());

    // Once the scripts above it have unwound, the script that the run started with calls again as it would have.
    ScriptWriter report = Script(u"Report");
    report.Set(u"$$reported", u"$$reported + 1").Commit();
    ScriptWriter endlessly = Script(u"Endlessly");
    // Nothing follows the call here, so no step resets the error, and the 2 of the deepest call is
    // still the last error when the first script goes on.
    endlessly.Perform(endlessly.Key()).Commit();
    // $refused has to be set straight after the call, because that step clears the error. The call
    // of Report then succeeds with 0 and counts 1, which shows that the stack is free again.
    EXPECT_EQ(Run(Script()
                      .Set(u"$$reported", u"0")
                      .Perform(endlessly.Key())
                      .Set(u"$refused", u"Get(LastError)")
                      .Perform(report.Key())
                      .Note(u"$refused & \" \" & Get(LastError) & \" \" & $$reported")),
              "2 0 1");
}

// Past the bound, calls fail however many each script makes, so the stack goes no deeper than one call in each frame
// takes it: $$calls counts the scripts that ran, and $$refused the calls that failed for want of stack.
TEST_F(InterpreterTest, EveryCallPastTheStacksBoundFailsWhoeverMakesIt) {
    Runtime().GetModel().SetStackBudget(1'000'000);
    // Builds a script that counts itself and then makes the given calls. The limit of 5000 stops a
    // run whose calls would otherwise double at each level; such a run ends with a count that
    // matches no expected depth.
    const auto counted = [](ScriptWriter& script, const std::vector<HBAbstractKey>& calls) {
        script.Set(u"$$calls", u"$$calls + 1").If(u"$$calls > 5000").Add(kHaltScript).Add(kEndIf);
        for (const HBAbstractKey& call : calls)
            script.Perform(call).Set(u"$$refused", u"$$refused + (Get(LastError) = 2)");
        script.Commit();
    };
    // The counters are global because every frame adds to them, so they start from 0 in each run.
    // The script that sets them is not counted itself.
    const auto run = [&](const HBAbstractKey& script) {
        Run(Script().Set(u"$$calls", u"0").Set(u"$$refused", u"0").Perform(script));
        return std::pair{Evaluate(u"$$calls"), Evaluate(u"$$refused")};
    };
    ScriptWriter once = Script(u"Once");
    counted(once, {once.Key()});
    const auto [depth, refusedOnce] = run(once.Key());
    // A run that failed after a few calls would make the comparisons below say little, so a real
    // depth is required first.
    ASSERT_GT(std::stoi(depth), 100);
    EXPECT_EQ(refusedOnce, "1");
    // The deepest frame's calls fail, and so does the second call of every frame below it.
    const std::string refusedTwice = std::to_string(std::stoi(depth) + 1);

    ScriptWriter twice = Script(u"Twice");
    // With a depth of 200, the last frame would have 2 calls refused and each of the 199 below it
    // 1, in all 201, which is the depth plus 1. The second calls must be refused although the
    // first ones have returned.
    counted(twice, {twice.Key(), twice.Key()});
    EXPECT_EQ(run(twice.Key()), std::pair(depth, refusedTwice));

    ScriptWriter first = Script(u"First");
    ScriptWriter second = Script(u"Second");
    // Two scripts that call each other must reach the same depth as one that calls itself, so the
    // bound cannot depend on a script meeting itself on the stack.
    counted(first, {second.Key(), second.Key()});
    counted(second, {first.Key(), first.Key()});
    EXPECT_EQ(run(first.Key()), std::pair(depth, refusedTwice));
    EXPECT_TRUE(Runtime().GetModel().GetStack().empty());
    // The next run starts afresh.
    EXPECT_EQ(run(once.Key()), std::pair(depth, std::string("1")));
}

TEST_F(InterpreterTest, VariablesRepeatAppendAndRefuseBadNames) {
    // The first value goes to repetition 2, so $a alone is empty and the note is "/x". Inserting
    // into a variable appends to it, abc and then def, unless the flag to select everything is
    // set, which replaces the text with "new". A name without a dollar sign and a repetition of
    // 1.5 both give 5.
    EXPECT_EQ(Run(Script()
                      .Set(u"$a", u"\"x\"")
                      .Calc(u"1 + 1", ScriptStep::kVariableRepetitionSlot)
                      .Note(u"$a & \"/\" & $a[2]")
                      .Add(kInsertText)
                      .Variable(u"$b")
                      .Literal(u"abc")
                      .Add(kInsertCalculatedResult)
                      .Variable(u"$b")
                      .Calc(u"\"def\"")
                      .Note(u"$b")
                      .Add(kInsertText)
                      .Variable(u"$b")
                      .Literal(u"new")
                      .Flag(StepFlag::kSelectAll)
                      .Note(u"$b")
                      .Set(u"no dollar", u"1")
                      .NoteError()
                      .Set(u"$a", u"1")
                      .Calc(u"1.5", ScriptStep::kVariableRepetitionSlot)
                      .NoteError()),
              "/x abcdef new 5 5");
}

TEST_F(InterpreterTest, AnErrorIsRecordedWithItsPlaceAndTheScriptGoesOn) {
    // The call in step 3 finds no script and gives 104, and the location holds the script, the
    // step's name and its number on three lines. If leaves the error in place for the note inside
    // it, while the note resets it, hence the 0 that follows. The missing layout gives 105 and the
    // missing field 102.
    EXPECT_EQ(Run(Script(u"Faulty")
                      .Add(kSetErrorCapture)
                      .Flag(StepFlag::kSwitchOn)
                      .Note(u"Get(ErrorCapture)")
                      .Perform(HBAbstractKey(99))
                      .If(u"1")
                      .Note(u"Get(LastError) & Get(LastErrorLocation)")
                      .Add(kEndIf)
                      .NoteError()
                      .Add(kGoToLayout)
                      .Layout(HBAbstractKey(99))
                      .NoteError()
                      .SetField({customers.occurrence, HBAbstractKey(99)}, u"1")
                      .NoteError()
                      .Add(kShowCustomDialog)),
              "1 104Faulty\rPerform Script\r3 0 105 102");
    EXPECT_EQ(lastError, Error::kCommandUnavailable);
    // Error capture was switched on by the script and must not outlast it.
    EXPECT_FALSE(Runtime().GetErrorCapture());
}

TEST_F(InterpreterTest, EveryCodeButTheRuntimesSignalsBecomesTheLastError) {
    // The raised code comes first, then the one that a script sees. 2024 and 2052 turn into 100
    // and 401, while 3000, 3001 and 4100 all turn into 5001; the other five stay as they are.
    const std::pair<int, int> kCases[] = {{2024, 100},  {2052, 401},  {2057, 2057},   {5001, 5001},   {3000, 5001},
                                          {4100, 5001}, {3001, 5001}, {20405, 20405}, {20401, 20401}, {8003, 8003}};
    for (const auto& [raised, seen] : kCases) {
        Runtime().SetLastError(DBError(raised), false, true);
        EXPECT_EQ(Runtime().GetLastError().GetNumber(), seen) << raised;
    }
}

TEST_F(InterpreterTest, HaltEndsEveryScript) {
    const HBAbstractKey inner = Script().Note(u"1").Add(kHaltScript).Note(u"2").Commit();
    // Exit would end just the inner script and let the caller note 3. Halt ends the caller too, so
    // neither 2 nor 3 is logged.
    EXPECT_EQ(Run(Script().Perform(inner).Note(u"3")), "1");
}

TEST_F(InterpreterTest, AnObsoleteStepAbortsAScriptThatAllowsIt) {
    // Allow User Abort without its flag switches aborting off, so the script survives the obsolete
    // step and notes 4. In the second run aborting is still allowed, and the script ends before
    // its note.
    EXPECT_EQ(Run(Script().Add(kAllowUserAbort).Add(kInsertMovie).NoteError()), "4");
    EXPECT_EQ(Run(Script().Add(kInsertMovie).NoteError()), "");
    EXPECT_EQ(lastError, Error::kCommandUnknown);
}

TEST_F(InterpreterTest, APausedScriptLetsAnotherRunAndPausesAgain) {
    const HBAbstractKey other = Script().Note(u"\"other\"").Commit();
    Start(Script().Note(u"1").Add(kPauseResumeScript).Calc(u"600").Note(u"2"));
    ASSERT_TRUE(Runtime().IsPausedByScript());

    // The second script runs on top of the paused one. When it has ended, the first must be paused
    // again with its 600 seconds, and not go on by itself.
    Must(Runtime().CallScript(Window(), other));
    Session().OnIdle();
    EXPECT_EQ(LogSoFar(), "1 other");
    EXPECT_TRUE(Runtime().IsPausedByScript());
    EXPECT_EQ(Runtime().GetPauseTime(), 600);

    Runtime().ResumeScript();
    EXPECT_EQ(TakeLog(), "1 other 2");
    // Run has nobody to resume the script, so a pause without a duration must not hold it up.
    EXPECT_EQ(Run(Script().Add(kPauseResumeScript).Note(u"\"unattended\"")), "unattended");
}

TEST_F(InterpreterTest, AbortEndsAPausedScript) {
    Start(Script().Add(kPauseResumeScript).Calc(u"600").Note(u"1"));
    // The request alone ends nothing here; it takes effect when the session next runs the script.
    Session().RequestAbort();
    Session().CompleteScript();
    EXPECT_EQ(Runtime().GetLastError(), Error::kUserCanceled);
    EXPECT_EQ(TakeLog(), "");
}

TEST_F(InterpreterTest, AQueuedScriptRunsLastWithItsOwnResult) {
    const HBAbstractKey queued = Script().Note(u"Get(ScriptResult)").Commit();
    // Both scripts are called before either runs. The first ends with the result "lost", which the
    // second must not see, as it was given the result "answer" to start with.
    Must(Runtime().CallScript(Window(), Script().Note(u"\"first\"").Exit(u"\"lost\"").Commit()));
    const DBData result = DBData::FromText(u"answer");
    Must(Runtime().CallScript(Window(), queued, nullptr, 0, true, nullptr, nullptr, &result));
    EXPECT_EQ(TakeLog(), "first answer");
}

TEST_F(InterpreterTest, AButtonCanEndThePausedScript) {
    const HBAbstractKey called = Script(u"Called").Note(u"\"called\"").Commit();
    const HBAbstractKey outer = Script()
                                    .Perform(Script().Add(kPauseResumeScript).Calc(u"600").Note(u"\"inner\"").Commit())
                                    .Note(u"\"outer\"")
                                    .Commit();
    Must(Runtime().CallScript(Window(), outer));
    Session().OnIdle();

    ScriptStep button;
    button.SetId(kPerformScript);
    button.SetScriptKey(called);
    // For this step the external ID carries the choice of what happens to the running script, here
    // that it ends.
    button.SetExternalID(StepChoice::RunningScript::kExit);
    Runtime().ExecuteScriptStep(Window(), button, Window().GetLayout().GetObjectStore(), u"Go");
    EXPECT_EQ(Runtime().GetModel().GetStack().back()->GetTooltipString(true).ToUTF8(),
              "Button: Go\nScript: Called\nLayout: Customers\nFile: " + File().GetDisplayName().ToUTF8());
    // The button ends only the paused inner script, so its note is missing. The outer one goes on
    // once the called script has finished.
    EXPECT_EQ(TakeLog(), "called outer");
}

TEST_F(InterpreterTest, ClosingTheFileEndsItsScripts) {
    // Both scripts would make a record after the application is told to exit. The empty column at
    // the end shows that neither got that far.
    const HBAbstractKey inner = Script().Add(kExitApplication).Add(kNewRecord).Commit();
    Must(Runtime().CallScript(Window(), Script().Perform(inner).Add(kNewRecord).Commit()));
    Session().CompleteScript();
    EXPECT_TRUE(Session().GetOpenFileUsers().empty());
    EXPECT_TRUE(Runtime().GetModel().GetStack().empty());
    EXPECT_TRUE(GetColumn(Reopen(), customers.id).empty());
}

TEST_F(InterpreterTest, ErrorsAreLoggedWhileTheFileAsksForIt) {
    const Directory folder(Path());
    // The log goes to the documents folder. This setting is shared by the whole process, so it is
    // put back below, or later tests would write here too.
    Directory::SetDirectory(DirectoryType::kDocuments, folder);
    // Three steps fail and one is logged: the first dialog comes before logging is on and the last
    // after it is off again. The missing script between them is step 3, the number in brackets.
    Run(Script(u"Logged")
            .Add(kShowCustomDialog)
            .Add(kSetErrorLogging)
            .Flag(StepFlag::SetErrorLogging::kOn)
            .Calc(u"\"a¶b\"")
            .Perform(HBAbstractKey(99))
            .Add(kSetErrorLogging)
            .Add(kShowCustomDialog));
    Directory::SetDirectory(DirectoryType::kDocuments, {});

    std::string log;
    Must(Zelto::File::ReadAll(folder.MakeUniversalPath(u"ScriptErrors.log"), log));
    // The text before the first tab is dropped, as it varies from run to run. The rest is compared
    // up to the end of the file, so a second entry would fail the test as well. The line break in
    // the added text is logged as a space, which keeps the entry on one line.
    EXPECT_EQ(log.substr(log.find('\t')),
              "\t@\t" + Path().GetName().ToUTF8() + "\tAdmin\tLogged [2]\tPerform Script [3]\t104\ta b\n");
}

TEST_F(InterpreterTest, TheErrorLogStartsAgainWhenItIsGoneOrFull) {
    const Directory folder(Path());
    const UniversalPath path = folder.MakeUniversalPath(u"ScriptErrors.log");
    Directory::SetDirectory(DirectoryType::kDocuments, folder);
    ScriptErrorLog log;
    log.Write(u"first");
    // The file goes away while the log object lives on, so the next write has to create it again.
    // If it did not, resize_file below would throw.
    Must(Zelto::File(path).Delete());
    log.Write(u"second");
    // One byte more than 40 MiB, that is 41943041 bytes. The next write then moves the full file
    // to ScriptErrors.1.log and starts a short one.
    std::filesystem::resize_file(path.GetPosixPath(), (40 << 20) + 1);
    log.Write(u"third");
    Directory::SetDirectory(DirectoryType::kDocuments, {});

    EXPECT_LT(std::filesystem::file_size(path.GetPosixPath()), 100u);
    EXPECT_TRUE(folder.MakeUniversalPath(u"ScriptErrors.1.log").Exists());
}

/// Takes over Trigger Connection, to read its options as a request would.
class OptionsSession : public SMSession {
public:
    // Shuts down here and not in the base class's destructor, where the options would be gone and
    // the overrides of this class no longer called.
    ~OptionsSession() override { Shutdown(); }

    URLOptions options;

private:
    struct OptionsRuntime : SMScriptRuntime {
        using SMScriptRuntime::SMScriptRuntime;
        // Answers for any step without looking which one it is, so the script under test should
        // hold only the connection step. A failure to parse becomes the error of that step.
        DBError DispatchStep(bool&) override {
            DBData text;
            Must(SolveCalculation_TriggerConnectCURL(text));
            return static_cast<OptionsSession&>(GetSession()).options.Parse(text.GetAsUTF8(), {});
        }
    };

    std::unique_ptr<ScriptRuntimeBase> CreateScriptRuntime() const override {
        // The method is const but a runtime needs a session that it can change. The cast is
        // allowed because the session itself was not created const.
        return std::make_unique<OptionsRuntime>(const_cast<OptionsSession&>(*this));
    }
};

TEST(ConnectionOptionsTest, DataNeverBecomesAnOption) {
    ScriptRunner runner([] { return std::make_unique<OptionsSession>(); });
    // Holds a quote after a backslash, an option in the form that curl takes for an output file,
    // and a backslash at the end, which could swallow a closing quote.
    const std::string hostile = R"(a\" -o 'x' \)";
    runner.Run(runner.Script()
                   .Add(kTriggerConnection)
                   .Calc(u"\"--data \"", 1)
                   .Calc(u"Get(ScriptParameter)", 2)
                   .Calc(u"\"ann:\" & Get(ScriptParameter)", 3),
               unistring(hostile));
    EXPECT_FALSE(runner.lastError);
    // The whole text must arrive as one piece of data with its characters unchanged, and the -o
    // within it must not have set an output file.
    const URLOptions& options = static_cast<OptionsSession&>(runner.Session()).options;
    ASSERT_EQ(options.data.size(), 1u);
    EXPECT_EQ(options.data[0].text, R"({"action":"script","information":)" + hostile + "}");
    EXPECT_EQ(options.outputFile, "");
}

}  // namespace
}  // namespace Zelto::Test
