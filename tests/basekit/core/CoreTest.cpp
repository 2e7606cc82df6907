/*
 * Checks the rules of ownership, errors, buffers, type codes and notification that the core
 * classes keep in their edge cases. Each test builds its own objects and shares no state with the
 * others. Two small helpers make lifetimes visible: one counts its destruction instead of being
 * freed, the other runs a given action when it is notified. The notification tests use such
 * actions to change or destroy the subject and its observers in the middle of a round.
 */
#include <gtest/gtest.h>

#include "basekit/core/ByteBuffer.h"
#include "basekit/core/ErrorCount.h"
#include "basekit/core/ErrorDetail.h"
#include "basekit/core/ErrorString.h"
#include "basekit/core/QuadChar.h"
#include "basekit/core/ScopedSetter.h"
#include "basekit/core/Subject.h"

namespace Zelto {
namespace {

struct Counted : RefCountedObj {
    // Counting instead of deleting lets the object live on the stack and be inspected after its
    // last reference is gone.
    void DestroyObject() override { ++destroyed; }
    int destroyed = 0;
};

struct Observer : NotificationObserver {
    explicit Observer(std::function<void()> onUpdate) : action(std::move(onUpdate)) {}
    // Runs a copy, since the action may destroy this observer and with it the function that would
    // still be running.
    void Update(NotificationSubject*, void*) override { std::invoke(std::function<void()>(action)); }
    std::function<void()> action;
};

TEST(RefCountedObjTest, TheLastReferenceDestroysAllButEmbeddedObjects) {
    for (bool embedded : {false, true}) {
        Counted object;
        if (embedded) object.SetEmbedded();
        RefCountedObjPtr<Counted> first = &object;
        RefCountedObjPtr<const RefCountedObj> second = first;
        first = first.get();
        EXPECT_EQ(object.GetReferenceCount(), 2u);
        // A copied object starts without references; the two belong to the original.
        EXPECT_EQ(Counted(object).GetReferenceCount(), 0u);
        first = nullptr;
        EXPECT_EQ(object.destroyed, 0);
        second.reset();
        EXPECT_EQ(object.destroyed, embedded ? 0 : 1);
    }
}

TEST(ErrorTest, ADetailSurvivesCopyingAndIsRetrievedByClass) {
    Error copy;
    {
        const Error error = ErrorString(Error::kDataMissing, u"no such key");
        copy = error;
    }
    // The first error is gone by now, so the copy alone must keep the detail alive.
    EXPECT_EQ(copy, Error::kDataMissing);
    EXPECT_EQ(copy.GetExtendedError<ErrorDetail>(), nullptr);
    EXPECT_EQ(ErrorString(copy).GetText(), u"no such key");
    copy = Error::kUserCanceled;
    EXPECT_EQ(copy.GetExtendedError(), nullptr);
    EXPECT_EQ(Error(65535), Error::kUnknown);
}

TEST(ErrorTest, ACountKeepsTheFirstFailure) {
    ErrorCount count;
    // kNone is not counted, and the later kNoPrivilege raises the count to 2 without replacing the
    // first error.
    for (Error error : {Error::kNone, Error::kRecordLocked, Error::kNone, Error::kNoPrivilege}) count += error;
    EXPECT_EQ(count.GetError(), Error::kRecordLocked);
    EXPECT_EQ(count.GetCount(), 2u);
}

TEST(ByteBufferTest, AppendsItselfAndRefusesImpossibleSizes) {
    ByteBuffer bytes("0123456789");
    // The source is the buffer's own storage, which may move as it grows.
    EXPECT_FALSE(bytes.Append(bytes));
    EXPECT_EQ(bytes.Reset(SIZE_MAX), Error::kOutOfMemory);
    EXPECT_EQ(bytes.SetWindowSize(SIZE_MAX - 5), Error::kOutOfMemory);
    // The refused sizes left the content as it was.
    EXPECT_EQ(bytes.AsString(), "01234567890123456789");
    EXPECT_FALSE(bytes.Reset(100));
    EXPECT_TRUE(bytes.empty());
    // Bytes compare as unsigned: as signed chars, 0x80 would be -128 and sort before 0x7F.
    EXPECT_LT(ByteBuffer({0x7F}), ByteBuffer({0x80}));

    // A growth that the string would double stays where it is asked to.
    ByteBuffer grown(std::string(1000, 'x').data(), 1000);
    ASSERT_FALSE(grown.GrowTo(grown.capacity() + 1));
    const size_t asked = grown.capacity();
    // Growth by a single byte past a full capacity is where a string would typically double, to
    // about 2000 here.
    ASSERT_FALSE(grown.GrowTo(asked + 1));
    EXPECT_EQ(grown.capacity(), asked + 1);
    EXPECT_EQ(grown.AsString(), std::string(1000, 'x'));
}

TEST(QuadCharTest, ConvertsToTextNumbersAndExtensions) {
    // The first character is the highest byte: X is 0x58, and the closing space 0x20.
    EXPECT_EQ(QuadChar("XML ").AsUInt32(), 0x584D4C20u);
    EXPECT_EQ(QuadChar::FromText(u"XML").GetQuadAsText(), u"XML ");
    // Short text is padded with spaces, but empty text stays empty.
    EXPECT_EQ(QuadChar::FromText(u"").GetQuadAsText(), u"");
    EXPECT_EQ(QuadChar::GetTypeFromFileExtension(u"my.photo.JPEG").GetFileExtension(), u".jpg");
    EXPECT_TRUE(QuadChar::GetTypeFromFileExtension(u"svg").IsGlyphType());
    EXPECT_EQ(QuadChar::GetTypeFromFileExtension(u".xyz"), QuadChar::kType_None);
    EXPECT_EQ(QuadChar::GetTypeFromMIMEType("Image/PNG; q=1"), QuadChar::kType_PNG);
    EXPECT_EQ(QuadChar::GetTypeFromMIMEType("application/octet-stream"), QuadChar::kType_None);
}

TEST(ScopedSetterTest, RestoresAVariableOrCallsASetter) {
    int value = 1;
    std::vector<int> calls;
    {
        ScopedSetter direct(value, 2);
        // The setter receives 3 first and 4 last, so here the second argument is the value left
        // behind.
        ScopedSetter<int> indirect(3, 4, [&](int given) { calls.push_back(given); });
        EXPECT_EQ(value, 2);
    }
    EXPECT_EQ(value, 1);
    EXPECT_EQ(calls, (std::vector{3, 4}));
}

TEST(NotificationTest, ObserversMayComeAndGoWhileBeingTold) {
    Subject<int> subject;
    std::string told;
    Observer late([&] { told += 'l'; });
    Observer last([&] { told += 'c'; });
    auto second = std::make_unique<Observer>([&] { told += 'b'; });
    std::unique_ptr<Observer> first = std::make_unique<Observer>([&] {
        told += 'a';
        subject.Register(&late);
        second.reset();
        first.reset();
    });
    for (Observer* observer : {first.get(), second.get(), &last, &last}) subject.Register(observer);
    // The first 1 tells `first` (a), which destroys `second` before its turn, then `last` (c),
    // once despite its double registration; `late` waits for the next round. The repeated 1
    // changes nothing and tells nobody. The 2 tells `last` and `late` (cl).
    for (int value : {1, 1, 2}) subject.Set(value);
    EXPECT_EQ(told, "accl");
}

TEST(NotificationTest, AnObserverMayDestroyTheSubject) {
    auto subject = std::make_unique<NotificationSubject>();
    // Notify must stop without touching the destroyed subject or going on to `next`; both
    // observers also outlive the subject.
    Observer destroyer([&] { subject.reset(); });
    Observer next([] { ADD_FAILURE(); });
    subject->Register(&destroyer);
    subject->Register(&next);
    subject->Notify();
    EXPECT_FALSE(subject);
}

}  // namespace
}  // namespace Zelto
