#include <gtest/gtest.h>
#include <json/json.h>

#include <unistd.h>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "basekit/text/Text.h"
#include "basekit/thread/TaskHandler.h"
#include "basekit/thread/Thread.h"
#include "datacore/calc/DBCalcFormula.h"
#include "datacore/calc/DBData.h"
#include "datacore/llm/TFLLMTypes.h"
#include "datacore/records/table/DBTableProxy.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "datacore/schema/sources/DBFileReference.h"
#include "engine/impexp/spec/TFImportOptions.h"
#include "engine/impexp/spec/TFODBCConnProfile.h"
#include "engine/impexp/spec/TFTranslationData.h"
#include "engine/impexp/spec/TFTranslationProfile.h"
#include "engine/impexp/spec/TFXMLImportProfile.h"
#include "engine/runtime/SMScriptRuntime.h"
#include "engine/script/StepSlots.h"
#include "engine/script/options/TFMailOptions.h"
#include "engine/session/TFFileUser.h"
#include "host/HostEnvironment.h"
#include "host/HostError.h"
#include "host/HostSession.h"
#include "host/commands/ImportCommand.h"
#include "support/datacore/FileHolder.h"
#include "support/datacore/HTTPPeer.h"
#include "support/datacore/LLMPeer.h"
#include "support/datacore/ODBCSource.h"
#include "support/datacore/RecordBuilder.h"
#include "support/engine/SMTPPeer.h"
#include "support/engine/ScriptRunner.h"
#include "support/engine/SessionFixture.h"

namespace Zelto::Test {
namespace {

/// The environment comes before the sessions, as in a program.
struct Environment {
    const HostEnvironment environment;
};

/// A host of several threads around the sample customers and invoices, in sessions of the host.
class ManyThreadsTest : public testing::Test, public Environment, public SessionFixture {
protected:
    static constexpr int kThreads = 4;

    ManyThreadsTest() : SessionFixture([] { return std::make_unique<HostSession>(); }) { AddSampleRecords(); }

    /// The code of the answer to a request through `file`, and the answer where it is not 0.
    static std::string Request(TFFileUser& file, const std::string& request) {
        DBData answer;
        file.ExecuteLocalDAPI(DBData::FromText(unistring(request)), answer);
        Json::Value root;
        std::istringstream(answer.GetAsUTF8()) >> root;
        const std::string code = root["messages"][0]["code"].asString();
        return code == "0" ? code : code + ": " + answer.GetAsUTF8();
    }

    /// The code of the answer to a read through `file`, and how many records it found.
    static std::string Read(TFFileUser& file, const std::string& request) {
        DBData answer;
        file.ExecuteLocalDAPI(DBData::FromText(unistring(request)), answer);
        Json::Value root;
        std::istringstream(answer.GetAsUTF8()) >> root;
        return root["messages"][0]["code"].asString() + " " +
               root["response"]["dataInfo"]["foundCount"].toStyledString();
    }

    /// Waits, at most a minute, for what another process does.
    template <class Condition>
    static bool Eventually(const Condition& condition) {
        for (int tries = 0; tries < 6000 && !condition(); ++tries)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return condition();
    }

    /// Runs `work` on that many threads at once, each given its number, and joins them.
    template <class Work>
    static void OnThreads(int count, const Work& work) {
        std::atomic<int> waiting = count;
        std::vector<std::jthread> threads;
        for (int number = 0; number < count; ++number) {
            threads.emplace_back([&, number] {
                // They start together, so that their work overlaps.
                for (--waiting; waiting > 0;) std::this_thread::yield();
                work(number);
            });
        }
    }
};

// Threads of a host may share one session's one user of a file: each request runs whole, in a window of its own, and
// none of them sees another half done.
TEST_F(ManyThreadsTest, ThreadsFindAndCreateThroughOneUserOfAFile) {
    constexpr int kRounds = 25;
    std::vector<std::vector<std::string>> failures(kThreads);
    OnThreads(kThreads, [&](int number) {
        for (int round = 0; round < kRounds; ++round) {
            const std::string item = "\"t" + std::to_string(number) + "-" + std::to_string(round) + "\"";
            const std::string requests[] = {
                R"({"layouts": "Customers", "query": [{"City": "London"}]})",
                R"({"action": "create", "layouts": "Invoices", "fieldData": {"CustomerID": 2, "Item": )" + item + "}}",
                R"({"layouts": "Invoices", "query": [{"Item": )" + item + "}]}",
                R"({"layouts": "Customers", "recordId": 1})"};
            for (const std::string& request : requests) {
                if (std::string code = Request(File(), request); code != "0") failures[number].push_back(code);
            }
        }
    });
    for (const auto& failed : failures) EXPECT_TRUE(failed.empty()) << failed.front();
    // Every create is there once.
    EXPECT_EQ(GetColumn(File(), invoices.item).size(), 2u + kThreads * kRounds);
    EXPECT_EQ(File().GetWindowCount(), 0u);
}

// A host imports into new tables of one user of a file while other threads create records through it. The import
// holds the file's storage from the table that it makes to its records, and opens a window on them meanwhile; a
// request's window reads the file under its sets; neither ever waits for the other in the opposite order.
TEST_F(ManyThreadsTest, ImportsIntoNewTablesTakeTheirTurnsWithRequestsThatCreate) {
    constexpr int kRounds = 4;
    const std::filesystem::path source = Folder() / "lines.csv";
    std::ofstream(source) << "Item,Amount\nTea,5\nJam,7\n";
    auto& session = static_cast<HostSession&>(Session());
    std::vector<std::vector<std::string>> failures(kThreads);
    OnThreads(kThreads, [&](int number) {
        for (int round = 0; round < kRounds; ++round) {
            if (number == 0) {
                const ImportCommand import{.source = UniversalPath::FromPosixPath(source.string()),
                                           .table = u"Lines" + unistring::NumToString(round)};
                const auto work = session.HoldWork();
                if (const Error error = import.Run(session, File()))
                    failures[number].push_back("import: " + HostError::Describe(error).ToUTF8());
                continue;
            }
            const std::string code =
                Request(File(), R"({"action": "create", "layouts": "Invoices", "fieldData": {"Item": "x"}})");
            if (code != "0") failures[number].push_back(code);
        }
    });
    for (const auto& failed : failures) EXPECT_TRUE(failed.empty()) << failed.front();
    for (int round = 0; round < kRounds; ++round) {
        HBAbstractKey lines;
        ASSERT_TRUE(File().GetTableAliasCatalog().GetKeyByName(u"Lines" + unistring::NumToString(round), lines));
        EXPECT_EQ(File().GetTableProxy(lines).GetRowCount(), 2) << round;
    }
    EXPECT_EQ(GetColumn(File(), invoices.item).size(), 2u + (kThreads - 1) * kRounds);
}

// Threads read the records and the schema of one user of a file beside each other.
TEST_F(ManyThreadsTest, ThreadsReadThroughOneUserOfAFile) {
    std::vector<std::vector<std::string>> failures(kThreads);
    OnThreads(kThreads, [&](int number) {
        for (int round = 0; round < 25; ++round) {
            if (GetColumn(File(), customers.name) != Texts{"Ada", "Grace", "Linus"})
                failures[number].push_back("names");
            DBCalcFormula formula(File());
            DBData result;
            const Error error = formula.Set(u"Get ( LayoutCount ) & \" \" & Get ( FileName )", KUnknown);
            if (error || formula.Solve(result) || result.GetAsUTF8() != "2 " + Path().GetBasename().ToUTF8()) {
                failures[number].push_back("formula: " + std::to_string(error.GetCode()) + " " + result.GetAsUTF8());
            }
        }
    });
    for (const auto& failed : failures) EXPECT_TRUE(failed.empty()) << failed.front();
}

// The formulas of several threads are the first to ask for their session's script runtime, which is made once.
TEST_F(ManyThreadsTest, ThreadsWhoseFormulasFirstAskForTheRuntimeShareOne) {
    Close();
    for (int round = 0; round < 10; ++round) {
        HostSession session;
        std::shared_ptr<TFFileUser> file;
        ASSERT_FALSE(session.Open(Path(), file, {.readOnly = true}));
        ASSERT_EQ(session.FindScriptRuntime(), nullptr);
        std::vector<std::string> failures(kThreads);
        OnThreads(kThreads, [&](int number) {
            DBCalcFormula formula(*file);
            DBData result;
            if (formula.Set(u"AddonInfo ( \"x\" )", customers.occurrence) || formula.Solve(result))
                failures[number] = "formula";
        });
        for (const auto& failed : failures) EXPECT_EQ(failed, "");
        EXPECT_EQ(&session.GetScriptRuntime(), session.FindScriptRuntime());
    }
}

// A host runs a script on the file that it holds open, from the thread that opened it, while other threads' requests
// go on: each takes its turn, and the script sees no request half done.
TEST_F(ManyThreadsTest, AScriptOfTheHostTakesItsTurnWithTheRequestsOfOtherThreads) {
    auto& session = static_cast<HostSession&>(Session());
    TFWindowModel* window = nullptr;
    ASSERT_FALSE(session.OpenLayout(File(), u"Customers", window));
    constexpr int kRounds = 20;
    std::vector<std::vector<std::string>> failures(kThreads);
    OnThreads(kThreads, [&](int number) {
        for (int round = 0; round < kRounds; ++round) {
            if (number == 0) {
                unistring result;
                const Error error = session.GetSMScriptRuntime().ExecuteScript(File(), u"Greet", {}, &result);
                if (error || result != u"Hello") failures[number].push_back("script: " + result.ToUTF8());
                continue;
            }
            const std::string code =
                Request(File(), R"({"action": "create", "layouts": "Invoices", "fieldData": {"Item": "x"}})");
            if (code != "0") failures[number].push_back(code);
        }
    });
    for (const auto& failed : failures) EXPECT_TRUE(failed.empty()) << failed.front();
    EXPECT_EQ(GetColumn(File(), invoices.item).size(), 2u + (kThreads - 1) * kRounds);
    EXPECT_EQ(File().GetWindows(), std::vector{window});
}

// A request waits while another thread's work holds the session, and a host that stops the waiting thread's work
// has the request answer that it was cancelled, having done nothing.
TEST_F(ManyThreadsTest, ARequestThatWaitsForTheSessionHearsAStop) {
    auto& session = static_cast<HostSession&>(Session());
    const auto work = session.HoldWork();
    TaskHandler handler;
    std::string code;
    std::jthread waiting([&] {
        const ScopedTaskHandler stoppable(&handler);
        code = Request(File(), R"({"action": "create", "layouts": "Invoices", "fieldData": {"Item": "late"}})");
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(code.empty());
    handler.SetTerminated(true);
    waiting.join();
    EXPECT_EQ(code.substr(0, code.find(':')), std::to_string(Error::kUserCanceled));
    EXPECT_EQ(GetColumn(File(), invoices.item).size(), 2u);
}

// A request waits for the session no longer than its work wait: past it, the request is refused as in use (13),
// having done nothing, and the next request runs once the work is done.
TEST_F(ManyThreadsTest, ARequestThatWaitsForTheSessionPastItsWaitIsRefused) {
    auto& session = static_cast<HostSession&>(Session());
    session.SetWorkWait(std::chrono::milliseconds(100));
    auto work = session.HoldWork();
    const std::string create = R"({"action": "create", "layouts": "Invoices", "fieldData": {"Item": "late"}})";
    auto waiting = std::async(std::launch::async, [&] { return Request(File(), create); });
    const bool answered = waiting.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    work.unlock();
    const std::string code = waiting.get();
    ASSERT_TRUE(answered) << "the request waited past its bound";
    EXPECT_EQ(code.substr(0, code.find(':')), std::to_string(Error::kInUse));
    EXPECT_EQ(GetColumn(File(), invoices.item).size(), 2u);
    EXPECT_EQ(std::async(std::launch::async, [&] { return Request(File(), create); }).get(), "0");
}

// A script that waits for a server lets go of the session meanwhile: a request of another thread answers while the
// script waits, and the answer of the server goes into the script's field once the script has the session back.
TEST_F(ManyThreadsTest, ARequestAnswersWhileAScriptWaitsForAServer) {
    const HTTPPeer server;
    auto& session = static_cast<HostSession&>(Session());
    // Where the script held the session through its wait, the request would be refused at once.
    session.SetWorkWait(std::chrono::milliseconds(500));
    TFWindowModel* window = nullptr;
    ASSERT_FALSE(session.OpenLayout(File(), u"Customers", window));
    ScriptWriter script(File(), u"Fetch");
    script.Add(StepId::kInsertFromURL)
        .Calc(u"\"" + server.URL("/gate?body=Zed") + u"\"")
        .Flag(StepFlag::kNoInteract | StepFlag::kSelectAll)
        .Field(customers.name)
        .Set(u"$error", u"Get(LastError)")
        .Add(StepId::kCommitRecord)
        .Exit(u"$error & \" \" & Customers::Name");
    script.Commit();

    auto fetching = std::async(std::launch::async, [&] {
        unistring result;
        const Error error = session.GetSMScriptRuntime().ExecuteScript(File(), u"Fetch", {}, &result);
        return std::to_string(error.GetCode()) + ": " + result.ToUTF8();
    });
    ASSERT_TRUE(Eventually([&] { return server.Log().find("/gate") != std::string::npos; }));
    EXPECT_EQ(Request(File(), R"({"action": "create", "layouts": "Invoices", "fieldData": {"Item": "meanwhile"}})"),
              "0");
    EXPECT_EQ(fetching.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
    // The runtime stays the waiting script's: a script of another thread waits for it to end.
    session.SetWorkWait(TFSession::kWorkWait);
    auto greeting = std::async(std::launch::async, [&] {
        unistring result;
        const Error error = session.GetSMScriptRuntime().ExecuteScript(File(), u"Greet", {}, &result);
        return std::to_string(error.GetCode()) + ": " + result.ToUTF8();
    });
    EXPECT_EQ(greeting.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    server.OpenGate();
    EXPECT_EQ(fetching.get(), "0: 0 Zed");
    EXPECT_EQ(greeting.get(), "0: Hello");
    EXPECT_EQ(GetColumn(File(), customers.name), (Texts{"Zed", "Grace", "Linus"}));
    EXPECT_EQ(GetColumn(File(), invoices.item), (Texts{"Tea", "Jam", "meanwhile"}));
}

// A script that sends a mail lets go of the session while the mail server answers: a request of another thread
// answers meanwhile.
TEST_F(ManyThreadsTest, ARequestAnswersWhileAScriptWaitsForAMailServer) {
    const SMTPPeer server(SMTPPeer::Mode::kGated);
    auto& session = static_cast<HostSession&>(Session());
    session.SetWorkWait(std::chrono::milliseconds(500));
    TFWindowModel* window = nullptr;
    ASSERT_FALSE(session.OpenLayout(File(), u"Customers", window));
    ScriptWriter script(File(), u"Mail");
    script.Add(StepId::kSendMail)
        .Flag(StepFlag::kNoInteract)
        .With([&](ScriptStep& step, ScriptStepList& list) {
            using Slot = TFMailOptions::CalculationSlot;
            TFMailOptions options;
            options.viaSMTP = true;
            options.calculations[Slot::kSMTPServer].text = Text(u"\"127.0.0.1\"");
            options.calculations[Slot::kSMTPPort].text = Text(unistring::NumToString(server.Port()));
            options.calculations[Slot::kSenderAddress].text = Text(u"\"desk@example.test\"");
            options.calculations[Slot::kTo].text = Text(u"\"ada@example.test\"");
            ASSERT_TRUE(options.SaveSettings(step, list));
        })
        .Exit(u"Get(LastError)");
    script.Commit();

    auto mailing = std::async(std::launch::async, [&] {
        unistring result;
        const Error error = session.GetSMScriptRuntime().ExecuteScript(File(), u"Mail", {}, &result);
        return std::to_string(error.GetCode()) + ": " + result.ToUTF8();
    });
    ASSERT_TRUE(Eventually([&] { return std::filesystem::exists(server.MessageFile()); }));
    EXPECT_EQ(Request(File(), R"({"layouts": "Customers", "recordId": 1})"), "0");
    EXPECT_EQ(mailing.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
    server.OpenGate();
    EXPECT_EQ(mailing.get(), "0: 0");
}

// A script that asks a language model lets go of the session while the model's server answers: a request of another
// thread answers meanwhile, and the answer goes into the script's variable once the script has the session back.
TEST_F(ManyThreadsTest, ARequestAnswersWhileAScriptWaitsForAModel) {
    const LLMPeer model;
    constexpr auto kType = TFLLM::LLMType::kOpenAI;
    File().InsertLLMEndpoint(u"AI", LLMEndpointInfo(kType, model.Endpoint(kType), unistring(LLMPeer::kKey), true));
    auto& session = static_cast<HostSession&>(Session());
    session.SetWorkWait(std::chrono::milliseconds(500));
    TFWindowModel* window = nullptr;
    ASSERT_FALSE(session.OpenLayout(File(), u"Customers", window));
    ScriptWriter script(File(), u"Ask");
    script.Add(StepId::kLLMRequest)
        .Calc(u"\"AI\"", StepSlot::LLM::kAccount)
        .Calc(u"\"model-1\"", StepSlot::LLM::kModel)
        .Calc(u"\"[gate] hello\"", StepSlot::LLMRequest::kPrompt)
        .Variable(u"$answer")
        .Exit(u"Get(LastError) & \" \" & $answer");
    script.Commit();

    auto asking = std::async(std::launch::async, [&] {
        unistring result;
        const Error error = session.GetSMScriptRuntime().ExecuteScript(File(), u"Ask", {}, &result);
        return std::to_string(error.GetCode()) + ": " + result.ToUTF8();
    });
    ASSERT_TRUE(Eventually([&] { return model.Log().find("[gate]") != std::string::npos; }));
    EXPECT_EQ(Request(File(), R"({"layouts": "Customers", "recordId": 1})"), "0");
    EXPECT_EQ(asking.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
    model.OpenGate();
    EXPECT_EQ(asking.get(), "0: 0 Echo: [gate] hello");
}

// A script whose SQL waits for a data source that another process writes lets go of the session meanwhile: a request
// of another thread answers while the statement waits, and the statement runs once the other process lets go.
TEST_F(ManyThreadsTest, ARequestAnswersWhileAScriptWaitsForAnODBCSource) {
    const ODBCSource source("CREATE TABLE t(a TEXT)");
    auto& session = static_cast<HostSession&>(Session());
    TFWindowModel* window = nullptr;
    ASSERT_FALSE(session.OpenLayout(File(), u"Customers", window));
    ScriptWriter script(File(), u"Insert");
    // What the script does first tells that it has begun.
    script.SetField(customers.city, u"\"Begun\"").Add(StepId::kCommitRecord);
    script.Add(StepId::kExecuteSQL)
        .Flag(StepFlag::kNoInteract)
        .With([&](ScriptStep& step, ScriptStepList& list) {
            TFODBCConnProfile profile;
            profile.SetDsn(source.Name());
            profile.SetFlag(TFTranslationProfile::kSpecifyDSN, true);
            profile.SetQueryType(TFODBCConnProfile::QueryType::kText);
            profile.SetQuery(u"INSERT INTO t VALUES ('late')");
            step.SetProfile(list, profile);
        })
        .Exit(u"Get(LastError)");
    script.Commit();

    FileHolder writer(source.File(), FileHolder::Kind::kSQLite);
    auto inserting = std::async(std::launch::async, [&] {
        unistring result;
        const Error error = session.GetSMScriptRuntime().ExecuteScript(File(), u"Insert", {}, &result);
        return std::to_string(error.GetCode()) + ": " + result.ToUTF8();
    });
    ASSERT_TRUE(Eventually([&] { return GetColumn(File(), customers.city).front() == "Begun"; }));
    // Where the script held the session through its wait, every request would be refused.
    session.SetWorkWait(std::chrono::milliseconds(50));
    const std::string read = R"({"layouts": "Customers", "recordId": 1})";
    bool answered = false;
    for (int tries = 0; tries < 100 && !answered; ++tries) answered = Request(File(), read) == "0";
    EXPECT_TRUE(answered);
    EXPECT_EQ(inserting.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
    writer.Stop();
    EXPECT_EQ(inserting.get(), "0: 0");
    EXPECT_EQ(source.Run("SELECT a FROM t"), "late\n");
}

// A script that imports an XML document from a server lets go of the session while the server answers: a request of
// another thread answers meanwhile, and the import goes on once the script has the session back.
TEST_F(ManyThreadsTest, ARequestAnswersWhileAScriptWaitsForADocumentToImport) {
    const HTTPPeer server;
    auto& session = static_cast<HostSession&>(Session());
    session.SetWorkWait(std::chrono::milliseconds(500));
    TFWindowModel* window = nullptr;
    ASSERT_FALSE(session.OpenLayout(File(), u"Customers", window));
    const std::string document =
        "%3CTFPXMLRESULT%20xmlns%3D%22urn%3Atessaform%3Atfpxmlresult%22%3E%3CMETADATA%3E"
        "%3CFIELD%20NAME%3D%22Name%22%20TYPE%3D%22TEXT%22%2F%3E%3C%2FMETADATA%3E%3CRESULTSET%3E"
        "%3CROW%3E%3CCOL%3E%3CDATA%3Eserved%3C%2FDATA%3E%3C%2FCOL%3E%3C%2FROW%3E%3C%2FRESULTSET"
        "%3E%3C%2FTFPXMLRESULT%3E";
    ScriptWriter script(File(), u"Import");
    script.Add(StepId::kImportRecords)
        .Flag(StepFlag::kNoInteract)
        .With([&](ScriptStep& step, ScriptStepList& list) {
            const auto profile = TFTranslationProfile::Create(TFTranslationData::FTXML);
            auto& xml = dynamic_cast<TFXMLImportProfile&>(*profile);
            xml.SetXMLIndex(XMLSourceKind::kHTTP);
            xml.SetXMLHttpString(server.URL("/gate?Content-Type=text/xml&body=" + document));
            step.SetProfile(list, xml);
            TFImportOptions options(File());
            options.SetTableKey(TFImportOptions::KNewTable);
            step.SetImportSpec(list, options);
        })
        .Exit(u"Get(LastError)");
    script.Commit();

    auto importing = std::async(std::launch::async, [&] {
        unistring result;
        const Error error = session.GetSMScriptRuntime().ExecuteScript(File(), u"Import", {}, &result);
        return std::to_string(error.GetCode()) + ": " + result.ToUTF8();
    });
    ASSERT_TRUE(Eventually([&] { return server.Log().find("/gate") != std::string::npos; }));
    EXPECT_EQ(Request(File(), R"({"layouts": "Customers", "recordId": 1})"), "0");
    EXPECT_EQ(importing.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
    server.OpenGate();
    EXPECT_EQ(importing.get(), "0: 0");
}

// A thread whose own work holds the session, and that runs a script while another thread's script has let go of the
// session for a server, waits for the runtime without the session: the first script takes the session back and ends,
// and the second runs after it, where each waited for what the other held until the second was refused.
TEST_F(ManyThreadsTest, AScriptOfAThreadThatHoldsTheSessionWaitsForTheRuntimeWithoutIt) {
    const HTTPPeer server;
    auto& session = static_cast<HostSession&>(Session());
    TFWindowModel* window = nullptr;
    ASSERT_FALSE(session.OpenLayout(File(), u"Customers", window));
    ScriptWriter script(File(), u"Fetch");
    script.Add(StepId::kInsertFromURL)
        .Calc(u"\"" + server.URL("/gate?body=Zed") + u"\"")
        .Flag(StepFlag::kNoInteract | StepFlag::kSelectAll)
        .Field(customers.name)
        .Set(u"$error", u"Get(LastError)")
        .Add(StepId::kCommitRecord)
        .Exit(u"$error & \" \" & Customers::Name");
    script.Commit();
    const auto run = [&](const unistring& name) {
        unistring result;
        const Error error = session.GetSMScriptRuntime().ExecuteScript(File(), name, {}, &result);
        return std::to_string(error.GetCode()) + ": " + result.ToUTF8();
    };

    auto fetching = std::async(std::launch::async, run, u"Fetch");
    ASSERT_TRUE(Eventually([&] { return server.Log().find("/gate") != std::string::npos; }));
    std::promise<void> holding;
    auto greeting = std::async(std::launch::async, [&] {
        const auto work = session.HoldWork();
        holding.set_value();
        return run(u"Greet");
    });
    holding.get_future().wait();
    server.OpenGate();
    EXPECT_EQ(fetching.get(), "0: 0 Zed");
    EXPECT_EQ(greeting.get(), "0: Hello");
}

// A request that opens a related file, which a writer of another process holds, waits for it apart from the session:
// a request of another thread answers meanwhile, and the first reads the file once the writer has let go of it.
TEST_F(ManyThreadsTest, ARequestAnswersWhileAnotherWaitsForARelatedFileThatAnotherProcessWrites) {
    const UniversalPath otherPath = UniversalPath::FromUserEntryFormat(Path().GetUserEntryFormat() + u".other.tfp12");
    {
        DBSession::FileUserPtr other;
        Must(Session().CreateFileUser(otherPath, Locale(), other));
        AddRecord(*other, {{AddField(*other, kFirstOccurrence, u"Word"), "far"}});
        ASSERT_FALSE(Session().CloseFileUser(other));
    }
    DBFileReference reference(File(), KUnknown);
    Must(reference.Create());
    Must(reference.SetName(u"Other"));
    Must(reference.SetUniversalPathListFromString(otherPath.GetUserEntryFormat()));
    Must(reference.Commit());
    AddLayout(File(), u"Elsewhere", AddOccurrence(File(), u"Elsewhere", kFirstTable, reference.GetKey()));
    // A reader waits for the writer for long, and the request that waits for the session for little.
    TFFileUser& file = Reopen({}, {.readOnly = true});
    Session().SetWorkWait(std::chrono::milliseconds(500));

    FileHolder writer(otherPath.GetPosixPath());
    const auto readElsewhere = [&] { return Read(file, R"({"layouts": "Elsewhere"})"); };
    auto opening = std::async(std::launch::async, readElsewhere);
    ASSERT_TRUE(Eventually([&] { return writer.IsAwaited(); }));
    // A second thread that reads there waits for the same file beside the first, and finds the user that the first
    // made of it.
    auto alsoOpening = std::async(std::launch::async, readElsewhere);
    for (int round = 0; round < 3; ++round) EXPECT_EQ(Request(file, R"({"layouts": "Customers", "recordId": 1})"), "0");
    EXPECT_EQ(opening.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
    writer.Stop();
    EXPECT_EQ(opening.get(), "0 1\n");
    EXPECT_EQ(alsoOpening.get(), "0 1\n");
    EXPECT_EQ(Session().GetOpenFileUsers().size(), 2u);
}

// A change whose calculation first reaches a related file, which a writer of another process holds, keeps the session
// while it waits for the file: a request of another thread waits its turn and never reads the change half made, and
// the change is stored whole once the writer lets go.
TEST_F(ManyThreadsTest, AChangeThatWaitsForARelatedFileKeepsTheSessionUntilItIsStored) {
    const UniversalPath otherPath = UniversalPath::FromUserEntryFormat(Path().GetUserEntryFormat() + u".other.tfp12");
    DBFieldSpec word;
    {
        DBSession::FileUserPtr other;
        Must(Session().CreateFileUser(otherPath, Locale(), other));
        word = AddField(*other, kFirstOccurrence, u"Word");
        AddRecord(*other, {{word, "Oslo"}});
        ASSERT_FALSE(Session().CloseFileUser(other));
    }
    DBFileReference reference(File(), KUnknown);
    Must(reference.Create());
    Must(reference.SetName(u"Other"));
    Must(reference.SetUniversalPathListFromString(otherPath.GetUserEntryFormat()));
    Must(reference.Commit());
    const HBAbstractKey elsewhere = AddOccurrence(File(), u"Elsewhere", kFirstTable, reference.GetKey());
    Relate(File(), customers.city, DBFieldSpec(elsewhere, word.GetFieldKey()));
    const DBFieldSpec copied =
        AddField(File(), customers.occurrence, u"Copied", DBDataType::kText, [&](DBField& field) {
            field.SetOptions(DBField::Option::kEnterCalculation | DBField::Option::kOverwriteExisting);
            Must(field.SetCalculation(DBField::CalculationSelector::kAutoEnter, customers.occurrence,
                                      Text(u"Elsewhere::Word")));
        });
    AddLayout(File(), u"Near", customers.occurrence, {customers.name, customers.city, copied});
    TFFileUser& file = Reopen();
    Session().SetWorkWait(std::chrono::milliseconds(500));

    FileHolder writer(otherPath.GetPosixPath());
    auto changing = std::async(std::launch::async, [&] {
        return Request(file,
                       R"({"action": "update", "layouts": "Near", "recordId": 2, "fieldData": {"City": "Oslo"}})");
    });
    ASSERT_TRUE(Eventually([&] { return writer.IsAwaited(); }));
    DBData meanwhile;
    file.ExecuteLocalDAPI(DBData::FromText(u"{\"layouts\": \"Near\", \"recordId\": 2}"), meanwhile);
    EXPECT_EQ(meanwhile.GetAsUTF8().find("Oslo"), std::string::npos) << meanwhile.GetAsUTF8();
    EXPECT_EQ(changing.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
    writer.Stop();
    EXPECT_EQ(changing.get(), "0");
    EXPECT_EQ(GetColumn(File(), customers.city), (Texts{"London", "Oslo", "Helsinki"}));
    EXPECT_EQ(GetColumn(File(), copied), (Texts{"", "Oslo", ""}));
}

// Each thread makes and ends sessions of its own while their formulas ask for an add-on: the sessions' add-on
// managers come and go beside each other.
TEST_F(ManyThreadsTest, SessionsComeAndGoWhileTheirFormulasAskForAddons) {
    Close();
    constexpr int kRounds = 100;
    std::vector<std::vector<std::string>> failures(kThreads);
    OnThreads(kThreads, [&](int number) {
        for (int round = 0; round < kRounds; ++round) {
            HostSession session;
            std::shared_ptr<TFFileUser> file;
            if (Error error = session.Open(Path(), file, {.readOnly = true})) {
                failures[number].push_back("open: " + std::to_string(error.GetCode()));
                continue;
            }
            DBCalcFormula formula(*file);
            DBData result;
            if (Error error = formula.Set(u"AddonInfo ( \"x\" )", customers.occurrence)) {
                failures[number].push_back("formula: " + std::to_string(error.GetCode()));
            } else if (error = formula.Solve(result); error || result.GetAsUTF8().find("\"x\"") == std::string::npos) {
                failures[number].push_back(std::to_string(error.GetCode()) + ": " + result.GetAsUTF8());
            }
        }
    });
    for (const auto& failed : failures) EXPECT_TRUE(failed.empty()) << failed.front();
}

}  // namespace
}  // namespace Zelto::Test
