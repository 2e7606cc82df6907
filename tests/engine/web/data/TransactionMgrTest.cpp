#include "DataServiceFixture.h"

#include "datacore/records/cursor/DBRecordCursor.h"
#include "engine/session/TFWindowModel.h"
#include "engine/web/data/DummySession.h"
#include "engine/web/data/FieldValue.h"
#include "engine/web/data/HLSavedCursorState.h"
#include "engine/web/data/RecordData.h"

namespace Zelto::Test {
namespace {

TEST(FieldValueTest, WritesNumbersAsAStreamDoes) {
    struct Case {
        double number;
        const char* text;
    };
    for (const Case& c : {Case{0.1, "0.1"}, Case{1.0 / 3, "0.3333333333333333"}, Case{1e20, "1e+20"},
                          Case{-2.5, "-2.5"}, Case{100, "100"}, Case{1.5e-7, "1.5e-07"}}) {
        FieldValue value;
        value.setDoubleValue(c.number);
        EXPECT_EQ(value.getValueAsString(), c.text) << c.number;
    }
    FieldValue big;
    big.setLongLongValue(INT64_MAX);
    EXPECT_EQ(big.getValueAsString(), "9223372036854775807");
}

TEST(FieldValueTest, KeepsTheFieldsOfOtherKinds) {
    FieldValue value;
    EXPECT_TRUE(value.isEmpty());
    value.setLongLongValue(42);
    value.setStringValue("abc");
    EXPECT_EQ(value.kind, FieldValue::kText);
    EXPECT_EQ(value.getValueAsString(), "abc");
    EXPECT_EQ(value.intValue, 42);
    EXPECT_TRUE(value.clear());
    EXPECT_TRUE(value.isEmpty());
    EXPECT_EQ(value.kind, FieldValue::kText);
    EXPECT_EQ(value.text, "abc");
    EXPECT_TRUE(RecordData().recordMetaData.capacity() >= 2);
}

class TransactionMgrTest : public DataServiceTest {
protected:
    /// Adds a customer in the window's transaction, as a record operation does.
    void AddCustomer(const std::string& name) {
        DBRecordCursor& cursor = window->GetRecordCursor();
        Must(cursor.Create(*manager->getTransaction()));
        Must(PutText(*manager->getTransaction(), cursor, customers.name, name));
    }

    const Texts kSample{"Ada", "Grace", "Linus"};
};

TEST_F(TransactionMgrTest, OutsideAClientTransactionEachOperationCommitsOrAborts) {
    AddCustomer("Zoe");
    EXPECT_EQ(manager->commitOrAbort(spec, {}), Error::kNone);
    AddCustomer("Max");
    EXPECT_EQ(manager->commitOrAbort(spec, Error::kFieldMissing), Error::kFieldMissing);
    EXPECT_EQ(Committed(customers.name), (Texts{"Ada", "Grace", "Linus", "Zoe"}));
    EXPECT_FALSE(manager->isInTransaction());
    EXPECT_FALSE(manager->isAborted());
}

TEST_F(TransactionMgrTest, AClientTransactionCollectsUntilItsCommit) {
    EXPECT_TRUE(manager->beginTransaction());
    EXPECT_FALSE(manager->beginTransaction());
    AddCustomer("Zoe");
    EXPECT_EQ(manager->commitOrAbort(spec, {}), Error::kNone);
    AddCustomer("Max");
    EXPECT_EQ(manager->commitOrAbort(spec, {}), Error::kNone);
    EXPECT_EQ(Committed(customers.name), kSample);
    EXPECT_EQ(manager->commitTransaction(), Error::kNone);
    EXPECT_FALSE(manager->isInTransaction());
    EXPECT_EQ(Committed(customers.name), (Texts{"Ada", "Grace", "Linus", "Zoe", "Max"}));
}

TEST_F(TransactionMgrTest, AFailedOperationRollsBackTheWholeClientTransaction) {
    ASSERT_TRUE(manager->beginTransaction());
    AddCustomer("Zoe");
    EXPECT_EQ(manager->commitOrAbort(spec, {}), Error::kNone);
    AddCustomer("Max");
    EXPECT_EQ(manager->commitOrAbort(spec, Error::kModCountMismatch), Error::kModCountMismatch);
    EXPECT_TRUE(manager->isInTransaction());
    EXPECT_TRUE(manager->isAborted());
    EXPECT_FALSE(manager->beginTransaction());
    // A failed transaction waits for the client, however long.
    EXPECT_FALSE(manager->getLastActivityTick().IsSet());
    EXPECT_FALSE(manager->isTransactionTimeOut(Tick(Tick::Now().GetValue() + 1'000'000)));

    EXPECT_EQ(manager->commitTransaction(), Error::kNone);
    EXPECT_FALSE(manager->isAborted());
    EXPECT_EQ(Committed(customers.name), kSample);
}

TEST_F(TransactionMgrTest, AbortWithoutClearingKeepsTheTransactionOpen) {
    ASSERT_TRUE(manager->beginTransaction());
    AddCustomer("Zoe");
    EXPECT_EQ(manager->abortTransaction(false), Error::kNone);
    EXPECT_TRUE(manager->isInTransaction());
    EXPECT_FALSE(manager->isTransactionTimeOut(Tick(Tick::Now().GetValue() + 1'000'000)));
    EXPECT_EQ(manager->abortTransaction(true), Error::kNone);
    EXPECT_FALSE(manager->isInTransaction());
    EXPECT_TRUE(manager->beginTransaction());
    EXPECT_EQ(manager->commitTransaction(), Error::kNone);
    EXPECT_EQ(Committed(customers.name), kSample);
}

TEST_F(TransactionMgrTest, AnOpenTransactionTimesOutAfter300Seconds) {
    EXPECT_FALSE(manager->isTransactionTimeOut(Tick(Tick::Now().GetValue() + 1'000'000)));
    ASSERT_TRUE(manager->beginTransaction());
    const uint32_t start = manager->getLastActivityTick().GetValue();
    EXPECT_FALSE(manager->isTransactionTimeOut(Tick(start + 300'999)));
    EXPECT_TRUE(manager->isTransactionTimeOut(Tick(start + 301'000)));

    // Each operation inside the transaction starts the clock again.
    AddCustomer("Zoe");
    EXPECT_EQ(manager->commitOrAbort(spec, {}), Error::kNone);
    EXPECT_FALSE(manager->isTransactionTimeOut(Tick(manager->getLastActivityTick().GetValue() + 300'000)));
    EXPECT_EQ(manager->abortTransaction(true), Error::kNone);
}

TEST_F(TransactionMgrTest, ASessionTimesOutAfter900Seconds) {
    DummySession session(&File(), window);
    EXPECT_FALSE(session.isSessionTimeOut(Tick(Tick::Now().GetValue() + 10'000'000)));
    session.setSessionLastActionTime();
    const uint32_t last = session.getSessionLastActionTime().GetValue();
    EXPECT_FALSE(session.isSessionTimeOut(Tick(last + 900'999)));
    EXPECT_TRUE(session.isSessionTimeOut(Tick(last + 901'000)));
    EXPECT_FALSE(session.isSessionTimeOut());
}

TEST_F(TransactionMgrTest, ASavedCursorStateOwnsItsCursor) {
    HLSavedCursorState state;
    state.SetRecordCursorPtr(new DBRecordCursor(File(), customers.occurrence));
    state.GetRecordCursorPtr()->Get(2);
    HLSavedCursorState copy = state;
    ASSERT_NE(copy.GetRecordCursorPtr(), state.GetRecordCursorPtr());
    EXPECT_EQ(copy.GetRecordCursorPtr()->GetRowOffset(), 2);
    DBRecordCursor* held = state.GetRecordCursorPtr();
    state.SetRecordCursorPtr(held);
    EXPECT_EQ(state.GetRecordCursorPtr(), held);
    state.SetRecordCursorPtr(nullptr);
    EXPECT_EQ(state.GetRecordCursorPtr(), nullptr);
}

}  // namespace
}  // namespace Zelto::Test
