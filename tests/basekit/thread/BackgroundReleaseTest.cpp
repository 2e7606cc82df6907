#include "basekit/thread/BackgroundRelease.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <thread>

namespace Zelto::Test {
namespace {

/// Counts the copies of it that are destroyed.
struct Counted {
    explicit Counted(std::shared_ptr<std::atomic<size_t>> count) : destroyed(std::move(count)) {}
    Counted(Counted&&) = default;
    ~Counted() {
        if (destroyed) ++*destroyed;
    }
    std::shared_ptr<std::atomic<size_t>> destroyed;
};

TEST(BackgroundReleaseTest, AClearedContainerIsEmptyAtOnceAndEachOfItsElementsIsFreedOnce) {
    for (const size_t count : {size_t{10}, BackgroundRelease::kManyElements + 5}) {
        auto destroyed = std::make_shared<std::atomic<size_t>>(0);
        std::map<size_t, Counted> elements;
        for (size_t index = 0; index < count; ++index) elements.emplace(index, Counted(destroyed));
        destroyed->store(0);
        BackgroundRelease::Clear(elements);
        EXPECT_TRUE(elements.empty()) << count;
        // The thread is let finish; what it is given takes it a few slices.
        while (!BackgroundRelease::IsIdle()) std::this_thread::yield();
        EXPECT_EQ(destroyed->load(), count) << count;
    }
}

}  // namespace
}  // namespace Zelto::Test
