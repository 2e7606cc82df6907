#pragma once

#include <atomic>
#include <cstdint>

namespace Zelto {

/// Two counters for the whole process, by which a cache learns from one load that nothing it could depend on has
/// changed, in whatever file. Each is raised after its change is made, and read before what it guards.
class RecordEpoch {
public:
    /// Raised by every change to a value or a row, pending or committed, and with the other.
    static uint64_t GetData() { return sData.load(std::memory_order_acquire); }
    /// Raised by every change to a schema or to a user's rights, and when a file closes.
    static uint64_t GetDefinitions() { return sDefinitions.load(std::memory_order_acquire); }

    static void NoteDataChange() { ++sData; }
    static void NoteDefinitionChange() {
        ++sDefinitions;
        ++sData;
    }

private:
    static inline std::atomic<uint64_t> sData = 1;
    static inline std::atomic<uint64_t> sDefinitions = 1;
};

}  // namespace Zelto
