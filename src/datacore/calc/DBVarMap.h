#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <unordered_map>

#include "basekit/text/unistring.h"
#include "basekit/thread/Mutex.h"
#include "basekit/thread/MutexPtr.h"
#include "datacore/calc/DBData.h"

namespace Zelto {

/// The variables of a script or of a file. Names ignore case, and "$x" is "$x[1]". Thread-safe.
class DBVarMap {
public:
    /// A name and a repetition, prepared for looking up many times.
    class Key {
    public:
        /// From "$name" or "$name[repetition]".
        explicit Key(std::u16string_view text);
        Key(std::u16string_view name, int64_t repetition);

        const unistring& GetName() const { return mName; }
        int64_t GetRepetition() const { return mRepetition; }
        size_t GetHash() const { return mHash; }
        /// Whether the name is that of a global variable, "$$name".
        bool IsGlobal() const { return mGlobal; }
        bool operator==(const Key& other) const;

    private:
        unistring mName;
        int64_t mRepetition = 1;
        size_t mHash = 0;
        bool mGlobal = false;
    };

    /// Where one variable's value was found, so that the next access of the same variable in the same map goes
    /// straight to it. It holds for as long as the map removes nothing: every map in every state that follows a removal
    /// has a version that no other has had. Empty until a lookup fills it.
    struct Slot {
        uint64_t version = 0;
        DBData* value = nullptr;
    };
    /// The slots of a few readers, each known by its address; a reader that was not added has none.
    class SlotCache {
    public:
        /// False when the cache is full.
        bool Add(const void* reader) {
            if (mCount == mEntries.size()) return false;
            mEntries[mCount++] = {reader, {}};
            return true;
        }
        Slot* For(const void* reader) {
            for (size_t i = 0; i < mCount; ++i) {
                if (mEntries[i].reader == reader) return &mEntries[i].slot;
            }
            return nullptr;
        }
        void Clear() { mCount = 0; }

    private:
        struct Entry {
            const void* reader = nullptr;
            Slot slot;
        };
        std::array<Entry, 4> mEntries{};
        size_t mCount = 0;
    };

    static constexpr size_t kMaxNameLength = 100;

    DBVarMap();
    DBVarMap(const DBVarMap&) = delete;
    DBVarMap& operator=(const DBVarMap&) = delete;

    /// "$" or "$$", a name that a formula can spell, and optionally a whole number in square brackets.
    static bool ValidVariableName(std::u16string_view text);
    static bool IsGlobalName(std::u16string_view text) { return text.starts_with(u"$$"); }

    /// The value, with the map locked for as long as the pointer lives; empty when there is no such variable, unless
    /// `create` makes it. The thread that holds the pointer may go on using the map.
    MutexPtr<DBData> GetVariableValue(std::u16string_view name, bool create = false);
    /// Copies the value out; false, with `value` emptied, when there is no such variable. A `slot` that was filled for
    /// `key` spares the lookup, and is filled by it.
    bool GetVariableValue(const Key& key, DBData& value, Slot* slot = nullptr) const;

    /// An empty value deletes the variable.
    void SetVariableValue(std::u16string_view name, const DBData& value) { SetVariableValue(Key(name), value); }
    void SetVariableValue(const Key& key, const DBData& value);
    /// Takes the content over as a move of `DBData` does. `slot` as for `GetVariableValue`.
    void SetVariableValue(const Key& key, DBData&& value, Slot* slot = nullptr);

    void DeleteVariable(std::u16string_view name);
    void Clear();

    /// Raised by every change to the value of any variable of any map, so that a calculation can tell whether the
    /// variables are as they were; storing the value a variable has is no change.
    static uint64_t GetChangeCount() { return sChanges.load(std::memory_order_relaxed); }

    size_t GetCount() const;
    /// Visits every variable as "$name[repetition]", in no particular order, with the map locked.
    void ForEach(const std::function<void(const unistring& name, const DBData& value)>& visit) const;

private:
    struct KeyHash {
        size_t operator()(const Key& key) const noexcept { return key.GetHash(); }
    };

    /// The value's place when `slot` was filled for this map in its present state; else finds it, or null.
    DBData* Find(const Key& key, Slot* slot) const {
        return slot && slot->version == mVersion ? slot->value : Look(key, slot);
    }
    /// Looks the value up, and fills `slot`.
    DBData* Look(const Key& key, Slot* slot) const;
    /// After a removal, which may have freed a value that a slot holds.
    void Renew();

    static void NoteChange() { sChanges.fetch_add(1, std::memory_order_relaxed); }

    static inline std::atomic<uint64_t> sChanges = 0;
    mutable Mutex mMutex;
    std::unordered_map<Key, DBData, KeyHash> mValues;
    uint64_t mVersion;
};

}  // namespace Zelto
