#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace Zelto {

/// Frees what it is given on a thread of its own, for callers that must not wait while hundreds of thousands of small
/// blocks are freed, as a stop that drops a large pending change must not. It frees a slice at a time and pauses in
/// between, so that a thread that allocates or frees meanwhile is seldom kept waiting for the allocator. What is given
/// must need nothing of the caller to be destroyed, and nothing may refer to it any more. Where no thread can be had it
/// is freed at once, here. What is still waiting when the program ends is left to the system. Thread-safe.
class BackgroundRelease {
public:
    /// So many elements take a while to free.
    static constexpr size_t kManyElements = 65536;
    /// How many elements go in one slice.
    static constexpr size_t kElementsPerSlice = 4096;

    /// Calls `freeSlice` until it says that nothing is left, with pauses in between.
    static void Release(std::function<bool()> freeSlice);

    /// Empties a container, whose elements go on the thread, a slice at a time, when they are many.
    template <class Container>
    static void Clear(Container& container) {
        if (container.size() >= kManyElements) {
            Release([held = std::make_shared<Container>(std::exchange(container, {}))] {
                for (size_t count = 0; count < kElementsPerSlice && !held->empty(); ++count) held->erase(held->begin());
                return !held->empty();
            });
        }
        container.clear();
    }

    /// Whether everything that was given has been freed. For tests.
    static bool IsIdle();
};

}  // namespace Zelto
