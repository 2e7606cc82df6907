#include <gtest/gtest.h>

#include "engine/layout/objects/kinds/ExternalLayoutObject.h"
#include "engine/script/StepSlots.h"
#include "engine/session/webviewer/WebViewerBase.h"
#include "engine/session/webviewer/WebViewerManager.h"
#include "support/engine/ScriptRunner.h"

#include <optional>

namespace Zelto::Test {
namespace {

using enum StepId;

/// A page that keeps the completion of each function call for the test to answer, or answers before it returns.
class Page : public WebViewerBase {
public:
    /// Hands the answer to the completion that was kept, as a page does when its function has finished.
    void Answer(DBError error) {
        DBData result = DBData::FromText(u"done");
        std::exchange(pending, {})(&result, error);
    }

    Completion pending;
    /// The function's name and its parameters, for each call.
    std::vector<std::string> calls;
    std::optional<DBError> answerAtOnce;
    /// The call is taken, and its completion let go at once without an answer.
    bool dropAtOnce = false;

private:
    DBError DoWebCommand(int command, const DBDataVect& arguments, Completion completion, bool) override {
        if (command != kRunJavaScript) return Error::kCommandInvalid;
        std::string call;
        for (const DBData& argument : arguments) call += (call.empty() ? "" : " ") + argument.GetAsUTF8();
        calls.push_back(call);
        if (answerAtOnce) {
            completion(nullptr, *answerAtOnce);
        } else if (!dropAtOnce) {
            pending = std::move(completion);
        }
        return {};
    }
    void LoadURL(const unistring&) override {}
    void LoadData(const void*, uint64_t, const unistring&, const unistring&, bool, bool) override {}
    void SetSourceLoaded(bool) override {}
    void OnSourceChanged() override {}
    void ClearContent() override {}
    void Invalidate() override {}
    void Refresh() override {}
    void GetSourceData(DBData&) override {}
    void GetContentData(DBData&) override {}
    int DoWebAction(int, const DBDataVect&, int) override { return 0; }
};

/// Offers the web script step to the library, as an application that shows web viewers does.
class WebScriptRuntime : public SMScriptRuntime {
public:
    using SMScriptRuntime::SMScriptRuntime;

protected:
    DBError DispatchStep(bool& errorReported) override {
        if (GetCurrentStepID() == kPerformWebScript) return DoPerformWebScript(false, false);
        return SMScriptRuntime::DispatchStep(errorReported);
    }
};

/// A session without a user whose scripts can call the functions of pages.
class WebScriptSession : public SMSession {
protected:
    std::unique_ptr<ScriptRuntimeBase> CreateScriptRuntime() const override {
        return std::make_unique<WebScriptRuntime>(const_cast<WebScriptSession&>(*this));
    }
};

/// Scripts whose web script step ends when the page answers, after the step has returned.
class WaitingStepTest : public testing::Test, public ScriptRunner {
protected:
    WaitingStepTest() : ScriptRunner([] { return std::make_unique<WebScriptSession>(); }) {
        LayoutBuilder form(File(), customers.layout);
        auto& web = form.Add<ExternalLayoutObject>({300, 200});
        web.SetExternalTypeID(QuadChar::kObjType_Webviewer);
        web.SetObjectName(u"web");
        form.Commit();
        AddSampleRecords();
        window = &Window();
        // The window loads its layout when it first has idle time, and makes new viewers then.
        Session().Idle();
        page = AddPage(*window);
    }

    /// A live viewer of the object "web" on the window's current record.
    static Page* AddPage(TFWindowModel& window) {
        const LayoutObject* object = window.GetLayout().GetObjectStore().FindObjectByName(u"web");
        auto viewer = std::make_unique<Page>();
        Page* added = viewer.get();
        window.GetWebViewerManager().SetInstance(window.GetCursor().GetRecordId(), object, std::move(viewer));
        return added;
    }

    /// Calls the page's function "greet" with `name`.
    static ScriptWriter& CallPage(ScriptWriter& script, const unistring& name = u"\"Ada\"") {
        namespace Slot = StepSlot::PerformWebScript;
        return script.Add(kPerformWebScript)
            .Calc(u"\"web\"", Slot::kObjectName)
            .Calc(u"\"greet\"", Slot::kFunctionName)
            .With([](ScriptStep& step, ScriptStepList& steps) {
                step.SetNumericData<int16_t>(steps, 1, Slot::kParameterCount);
            })
            .Calc(name, Slot::kFirstParameter);
    }

    /// Starts a script, and gives the session idle time until it waits or has ended.
    void Start(const HBAbstractKey& script) {
        Must(Runtime().CallScript(*window, script));
        for (int round = 0; round < 5 && Runtime().IsBusy() && !Runtime().IsWaitingForStep(); ++round) Session().Idle();
    }
    /// A few rounds of idle time, in which a waiting script must stay where it is.
    void IdleAWhile() {
        for (int round = 0; round < 3; ++round) Session().Idle();
    }
    std::string LogSoFar() const { return Evaluate(u"Trim($$log)"); }

    TFWindowModel* window = nullptr;
    Page* page = nullptr;
};

/// The last error and where it arose, on one line.
constexpr const char16_t* kErrorAndPlace =
    u"Let(place = Get(LastErrorLocation); Get(LastError) & \"@\" & ValueAt(place; 1) & \"/\" & ValueAt(place; 2) & "
    u"\"/\" & ValueAt(place; 3))";

TEST_F(WaitingStepTest, GoesOnWithTheNextStepOnceThePageHasAnswered) {
    struct Case {
        DBError answer;
        bool capture;
        const char* noted;
    };
    const Case kCases[] = {
        {Error::kNone, false, "before 0@// after"},
        {Error::kNone, true, "before 0@// after"},
        {Error::kCommandInvalid, false, "before 5@Caller/Perform Web Script/3 after"},
        {Error::kCommandInvalid, true, "before 5@Caller/Perform Web Script/3 after"},
        // The headless session aborts a script whose step it does not know, even while errors are captured.
        {Error::kCommandUnknown, true, "before"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.answer.GetNumber() << (c.capture ? " captured" : ""));
        ScriptWriter script = Script(u"Caller");
        script.Note(u"\"before\"").Add(kSetErrorCapture);
        if (c.capture) script.Flag(StepFlag::kSwitchOn);
        CallPage(script).Note(kErrorAndPlace).Note(u"\"after\"");
        Start(script.Commit());
        ASSERT_TRUE(Runtime().IsWaitingForStep());
        IdleAWhile();
        EXPECT_TRUE(Runtime().IsWaitingForStep());
        EXPECT_EQ(LogSoFar(), "before");
        EXPECT_EQ(page->calls, std::vector<std::string>{"greet Ada"});

        page->Answer(c.answer);
        EXPECT_FALSE(Runtime().IsWaitingForStep());
        EXPECT_EQ(TakeLog(), c.noted);
        EXPECT_FALSE(Runtime().IsBusy());
        page->calls.clear();
    }
}

TEST_F(WaitingStepTest, APageThatAnswersAtOnceEndsTheStepAtOnce) {
    for (const DBError& answer : {DBError(Error::kNone), DBError(Error::kCommandInvalid)}) {
        page->answerAtOnce = answer;
        ScriptWriter script = Script(u"Caller");
        Start(CallPage(script).Note(kErrorAndPlace).Commit());
        EXPECT_FALSE(Runtime().IsWaitingForStep()) << answer.GetNumber();
        EXPECT_EQ(TakeLog(), answer ? "5@Caller/Perform Web Script/1" : "0@//");
    }
}

TEST_F(WaitingStepTest, ASubScriptThatWaitsReturnsToItsCallerOnceThePageHasAnswered) {
    ScriptWriter inner = Script(u"Inner");
    inner.Note(u"\"in\"");
    CallPage(inner, u"Get(ScriptParameter)").NoteError().Exit(u"\"back\"");
    const HBAbstractKey callee = inner.Commit();
    ScriptWriter outer = Script(u"Outer");
    outer.Perform(callee, u"\"Grace\"").Note(u"Get(ScriptResult)").Note(u"Get(ScriptName)");

    Start(outer.Commit());
    ASSERT_TRUE(Runtime().IsWaitingForStep());
    IdleAWhile();
    EXPECT_EQ(LogSoFar(), "in");
    EXPECT_EQ(Runtime().GetModel().GetStack().size(), 2u);
    EXPECT_EQ(page->calls, std::vector<std::string>{"greet Grace"});

    page->Answer({});
    EXPECT_EQ(TakeLog(), "in 0 back Outer");
    EXPECT_FALSE(Runtime().IsBusy());
}

TEST_F(WaitingStepTest, AnAbortedScriptRunsNoFurtherAndItsLateAnswerEndsNoOtherStep) {
    ScriptWriter inner = Script(u"Inner");
    CallPage(inner).Note(u"\"inner\"");
    const HBAbstractKey callee = inner.Commit();
    ScriptWriter outer = Script(u"Outer");
    outer.Perform(callee).Note(u"\"outer\"");
    Start(outer.Commit());
    ASSERT_TRUE(Runtime().IsWaitingForStep());
    Runtime().AbortScript();
    EXPECT_FALSE(Runtime().IsBusy());
    EXPECT_FALSE(Runtime().IsWaitingForStep());
    EXPECT_EQ(Evaluate(u"Get(LastError)"), "1");
    Page::Completion late = std::exchange(page->pending, {});

    // Another script waits on the page, and the answer to the aborted call comes only then.
    ScriptWriter next = Script(u"Next");
    CallPage(next, u"\"Linus\"").Note(u"\"next\"");
    Start(next.Commit());
    ASSERT_TRUE(Runtime().IsWaitingForStep());
    late(nullptr, {});
    IdleAWhile();
    EXPECT_TRUE(Runtime().IsWaitingForStep());
    EXPECT_EQ(LogSoFar(), "");

    page->Answer({});
    EXPECT_EQ(TakeLog(), "next");
    EXPECT_EQ(page->calls, (std::vector<std::string>{"greet Ada", "greet Linus"}));
}

TEST_F(WaitingStepTest, AStepWhoseViewerGoesUnansweredFailsAndTheScriptGoesOn) {
    TFWindowModel& other = OpenWindow(customers.layout);
    ScriptWriter script = Script(u"Caller");
    CallPage(script).Note(kErrorAndPlace).Note(u"Get(WindowName) = \"" + other.GetWindowName() + u"\"");
    Start(script.Commit());
    ASSERT_TRUE(Runtime().IsWaitingForStep());

    // The viewer goes with its window, and with it the completion that was to end the step.
    Must(Session().CloseWindow(*std::exchange(window, nullptr), false));
    page = nullptr;
    EXPECT_EQ(TakeLog(), "5@Caller/Perform Web Script/1 1");
    EXPECT_FALSE(Runtime().IsBusy());
}

TEST_F(WaitingStepTest, AStepWhoseCallTheViewerLetsGoAtOnceFailsAndTheScriptGoesOn) {
    page->dropAtOnce = true;
    ScriptWriter script = Script(u"Caller");
    Start(CallPage(script).Note(kErrorAndPlace).Note(u"\"after\"").Commit());
    EXPECT_FALSE(Runtime().IsWaitingForStep());
    EXPECT_EQ(TakeLog(), "5@Caller/Perform Web Script/1 after");
    EXPECT_FALSE(Runtime().IsBusy());
}

TEST_F(WaitingStepTest, AScriptWhoseFileClosesWhileItsStepWaitsRunsNoFurther) {
    ScriptWriter script = Script(u"Caller");
    CallPage(script).Note(u"\"after\"");
    Start(script.Commit());
    ASSERT_TRUE(Runtime().IsWaitingForStep());
    Page::Completion late = page->pending;

    Must(Session().CloseWindow(*std::exchange(window, nullptr), true));
    page = nullptr;
    IdleAWhile();
    EXPECT_FALSE(Runtime().IsBusy());
    EXPECT_FALSE(Runtime().IsWaitingForStep());
    late(nullptr, {});
    IdleAWhile();
    EXPECT_FALSE(Runtime().IsBusy());
}

}  // namespace
}  // namespace Zelto::Test
