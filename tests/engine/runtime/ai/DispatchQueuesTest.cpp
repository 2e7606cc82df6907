/*
 * Tests the queues that run script steps asynchronously: one instance of a group serves the whole
 * process, a queued field write reports through pointers, and a queued model request that succeeds
 * commits the window's open change. The helpers enqueue an object and wait for its queue to drain,
 * so a test reads results and window state after the work has ended. The fixture's peer plays the
 * provider and keeps the requests that reach it.
 */
#include <gtest/gtest.h>

#include <thread>

#include "datacore/records/cursor/DBRecordCursor.h"
#include "datacore/records/edit/DBTransaction.h"
#include "engine/dataentry/ActiveObjectBase.h"
#include "engine/runtime/ai/LLMResultCallback.h"
#include "engine/runtime/ai/ScriptStepDispatchQueues.h"
#include "support/datacore/LLMPeer.h"
#include "support/engine/ScriptRunner.h"

namespace Zelto::Test {
namespace {

using TFLLM::LLMType;

TEST(ScriptStepDispatchQueueGroupTest, EachGroupIsMadeOnceForTheProcess) {
    std::vector<std::thread> threads;
    std::vector<DispatchQueueGroupBase*> groups(8);
    // The vector has its full size before the threads start, so each thread writes its own slot
    // and needs no lock. All are joined before the pointers are compared.
    for (size_t i = 0; i < groups.size(); ++i) {
        threads.emplace_back([&, i] { groups[i] = &ScriptStepDispatchQueueGroup::GetInstance(); });
    }
    for (std::thread& thread : threads) thread.join();
    for (DispatchQueueGroupBase* group : groups) EXPECT_EQ(group, groups.front());
    // Both serial groups bear one name, and still each has its own queue.
    EXPECT_NE(static_cast<DispatchQueueGroupBase*>(&ScriptStepDispatchSerialQueueGroup::GetInstance()),
              static_cast<DispatchQueueGroupBase*>(&ScriptStepBulkDispatchSerialQueueGroup::GetInstance()));
}

class DispatchQueuesTest : public testing::Test, public ScriptRunner {
protected:
    void SetUp() override { AddSampleRecords(); }

    DBRecordCursor Current() { return dynamic_cast<DBRecordCursor&>(Window().GetCursor()); }

    /// Writes the name of the window's record through the serial queue, and gives the write's error.
    int32_t WriteName(TFFileUser* file, int windowId, const unistring& name) {
        // The queued object writes to these two locals by pointer, so WaitAll must return before
        // this frame ends. The result starts at -1, which is also what the null file is expected
        // to give; the zero in pending is what shows that the object was worked off.
        std::atomic<int32_t> pending = 1;
        int32_t result = -1;
        auto& queue = ScriptStepDispatchSerialQueueGroup::GetInstance();
        queue.DoScriptStepAsync(new SetFieldDispatchSerialQueueObject(file, windowId, customers.name, Current(),
                                                                      DBData::FromText(name, Window().GetLocale()),
                                                                      &pending, &result));
        queue.WaitAll();
        EXPECT_EQ(pending, 0);
        return result;
    }

    void Ask(const unistring& endpoint, const unistring& prompt) {
        static const unistring kNoTemplate;
        auto* item = new LLMRequestDispatchQueueObject(
            &File(), static_cast<int>(Window().GetWindowID()), u"", customers.city, Current(), unistring(LLMPeer::kKey),
            endpoint, true, LLMType::kOther, u"m", u"", prompt, u"", 0, TFLLM::PromptActionType::kNone,
            TFLLM::PromptRangeType::kDefault, TFLLM::PromptReturnType::kDefault, false, false, 214, kNoTemplate);
        item->callback = &gSyncLLMCallback;
        ScriptStepDispatchQueueGroup::GetInstance().DoScriptStepAsync(item);
        ScriptStepDispatchQueueGroup::GetInstance().WaitAll();
    }

    LLMPeer peer;
};

TEST_F(DispatchQueuesTest, AFieldWriteStoresItsResultAndCountsDown) {
    const int window = static_cast<int>(Window().GetWindowID());
    EXPECT_EQ(WriteName(nullptr, window, u"Nobody"), -1);
    EXPECT_EQ(WriteName(&File(), window + 1000, u"Nobody"), Error::kWindowMissing);
    EXPECT_EQ(WriteName(&File(), window, u"Ada Lovelace"), 0);
    EXPECT_TRUE(Window().GetTransaction(false).HasChanges());
    EXPECT_EQ(Evaluate(u"Customers::Name"), "Ada Lovelace");
}

TEST_F(DispatchQueuesTest, ASuccessfulRequestCommitsTheWindowsChange) {
    const int window = static_cast<int>(Window().GetWindowID());
    ASSERT_EQ(WriteName(&File(), window, u"Ada Lovelace"), 0);
    // Nothing is expected to listen on port 1, so the connection fails and the written name stays
    // an open change.
    Ask(u"http://127.0.0.1:1/v1/", u"refused");
    EXPECT_TRUE(Window().GetTransaction(false).HasChanges());  // a failed request commits nothing

    // With nothing active the record is entered, and its change stays open as an edit would leave it.
    Ask(peer.Endpoint(LLMType::kOther), u"hello");
    EXPECT_TRUE(Window().GetTransaction(false).HasChanges());
    EXPECT_NE(Window().GetActive().GetKind(), ActiveObjectBase::Kind::kNone);

    // The first success left the record entered, and with that in place the second one commits.
    Ask(peer.Endpoint(LLMType::kOther), u"hello again");
    EXPECT_FALSE(Window().GetTransaction(false).HasChanges());
    // The refused request went to another port, so the peer saw two of the three.
    EXPECT_EQ(peer.Requests().size(), 2u);
    // Abort drops what is still open, so a name that outlives it was committed.
    Window().GetTransaction(false).Abort();
    EXPECT_EQ(Evaluate(u"Customers::Name"), "Ada Lovelace");
}

}  // namespace
}  // namespace Zelto::Test
