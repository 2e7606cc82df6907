#include <gtest/gtest.h>
#include <json/json.h>

#include <atomic>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "datacore/calc/DBCalcFormula.h"
#include "datacore/calc/DBData.h"
#include "engine/session/TFFileUser.h"
#include "host/HostEnvironment.h"
#include "host/HostSession.h"
#include "support/datacore/RecordBuilder.h"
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
