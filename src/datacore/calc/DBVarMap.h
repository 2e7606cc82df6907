#pragma once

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

    static constexpr size_t kMaxNameLength = 100;

    /// "$" or "$$", a name that a formula can spell, and optionally a whole number in square brackets.
    static bool ValidVariableName(std::u16string_view text);
    static bool IsGlobalName(std::u16string_view text) { return text.starts_with(u"$$"); }

    /// The value, with the map locked for as long as the pointer lives; empty when there is no such variable, unless
    /// `create` makes it. The thread that holds the pointer may go on using the map.
    MutexPtr<DBData> GetVariableValue(std::u16string_view name, bool create = false);
    /// Copies the value out; false, with `value` emptied, when there is no such variable.
    bool GetVariableValue(const Key& key, DBData& value) const;

    /// An empty value deletes the variable.
    void SetVariableValue(std::u16string_view name, const DBData& value) { SetVariableValue(Key(name), value); }
    void SetVariableValue(const Key& key, const DBData& value);
    /// Takes the content over as a move of `DBData` does.
    void SetVariableValue(const Key& key, DBData&& value);

    void DeleteVariable(std::u16string_view name);
    void Clear();

    size_t GetCount() const;
    /// Visits every variable as "$name[repetition]", in no particular order, with the map locked.
    void ForEach(const std::function<void(const unistring& name, const DBData& value)>& visit) const;

private:
    struct KeyHash {
        size_t operator()(const Key& key) const noexcept { return key.GetHash(); }
    };

    mutable Mutex mMutex;
    std::unordered_map<Key, DBData, KeyHash> mValues;
};

}  // namespace Zelto
