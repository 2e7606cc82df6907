#include "datacore/calc/DBVarMap.h"

#include <algorithm>
#include <atomic>
#include <optional>

#include "basekit/text/Unicode.h"
#include "datacore/calc/syntax/DBCalcSyntax.h"

namespace Zelto {

namespace {

std::u16string_view NamePart(std::u16string_view text) { return text.substr(0, text.find(u'[')); }

/// 1 without brackets; nothing when they hold no whole number.
std::optional<int64_t> RepetitionPart(std::u16string_view text) {
    text.remove_prefix(NamePart(text).size());
    if (text.empty()) return 1;
    if (!text.ends_with(u']')) return {};
    return unistring(text.substr(1, text.size() - 2)).ToInteger();
}

/// Versions of all maps, so that no two maps, nor one map before and after a removal, share one; zero is none.
uint64_t NextVersion() {
    static std::atomic<uint64_t> last = 0;
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

/// Whether storing `value` over `stored` leaves the variable as it was.
bool IsSameValue(const DBData& stored, const DBData& value) {
    if (stored.GetDataType() != value.GetDataType() || stored.IsFailure() || value.IsFailure()) return false;
    const FixPt* storedNumber = stored.GetHeldNumber();
    const FixPt* number = value.GetHeldNumber();
    if (storedNumber || number) return storedNumber && number && *storedNumber == *number;
    if (stored.HasBinaryData() || value.HasBinaryData()) return false;
    return stored.GetAsView() == value.GetAsView();
}

}  // namespace

DBVarMap::DBVarMap() : mVersion(NextVersion()) {}

DBVarMap::Key::Key(std::u16string_view text) : Key(NamePart(text), RepetitionPart(text).value_or(1)) {}

DBVarMap::Key::Key(std::u16string_view name, int64_t repetition)
    : mName(Unicode::Trim(name)),
      mRepetition(repetition),
      mHash(CaseInsensitiveHash()(mName) * 31 + repetition),
      mGlobal(IsGlobalName(mName)) {}

bool DBVarMap::Key::operator==(const Key& other) const {
    if (mHash != other.mHash || mRepetition != other.mRepetition) return false;
    // Every variable that a formula reads is looked up, and it is nearly always spelt as it was stored, so units that
    // are all alike settle it before case is compared; a loop for equality alone is shorter than an ordering compare.
    const size_t size = mName.size();
    if (size == other.mName.size()) {
        size_t same = 0;
        while (same < size && mName[same] == other.mName[same]) ++same;
        if (same == size) return true;
    }
    return mName.CaseInsensitiveEqual(other.mName);
}

bool DBVarMap::ValidVariableName(std::u16string_view text) {
    std::u16string_view name = NamePart(text);
    if (!name.starts_with(u'$') || !RepetitionPart(text)) return false;
    name = Unicode::Trim(name);
    const size_t prefix = IsGlobalName(name) ? 2 : 1;
    return name.size() > prefix && name.size() - prefix <= kMaxNameLength && name[prefix] != u'$' &&
           DBCalcSyntax::MeasureName(name) == name.size();
}

MutexPtr<DBData> DBVarMap::GetVariableValue(std::u16string_view name, bool create) {
    const Key key(name);
    const MutexHolder lock(mMutex);
    const auto found = create ? mValues.try_emplace(key).first : mValues.find(key);
    if (found == mValues.end()) return {};
    // Whoever holds the value may change it.
    NoteChange();
    return {&found->second, mMutex};
}

DBData* DBVarMap::Look(const Key& key, Slot* slot) const {
    const auto found = mValues.find(key);
    if (found == mValues.end()) return nullptr;
    // A node of the map keeps its place as others come, so only a removal can move it.
    if (slot) *slot = {mVersion, const_cast<DBData*>(&found->second)};
    return const_cast<DBData*>(&found->second);
}

void DBVarMap::Renew() {
    mVersion = NextVersion();
    NoteChange();
}

bool DBVarMap::GetVariableValue(const Key& key, DBData& value, Slot* slot) const {
    const MutexHolder lock(mMutex);
    const DBData* found = Find(key, slot);
    if (!found) {
        value.Clear();
        return false;
    }
    value = *found;
    return true;
}

void DBVarMap::SetVariableValue(const Key& key, const DBData& value) {
    const MutexHolder lock(mMutex);
    if (value.IsEmpty()) {
        if (mValues.erase(key)) Renew();
        return;
    }
    DBData& stored = mValues[key];
    if (!IsSameValue(stored, value)) NoteChange();
    stored = value;
}

void DBVarMap::SetVariableValue(const Key& key, DBData&& value, Slot* slot) {
    const MutexHolder lock(mMutex);
    if (value.IsEmpty()) {
        if (mValues.erase(key)) Renew();
    } else if (DBData* found = Find(key, slot)) {
        if (!IsSameValue(*found, value)) NoteChange();
        *found = std::move(value);
    } else {
        NoteChange();
        DBData& stored = mValues[key];
        stored = std::move(value);
        if (slot) *slot = {mVersion, &stored};
    }
}

void DBVarMap::DeleteVariable(std::u16string_view name) { SetVariableValue(name, DBData()); }

void DBVarMap::Clear() {
    const MutexHolder lock(mMutex);
    mValues.clear();
    Renew();
}

size_t DBVarMap::GetCount() const {
    const MutexHolder lock(mMutex);
    return mValues.size();
}

void DBVarMap::ForEach(const std::function<void(const unistring& name, const DBData& value)>& visit) const {
    const MutexHolder lock(mMutex);
    for (const auto& [key, value] : mValues) {
        visit(key.GetName() + u'[' + unistring::NumToString(key.GetRepetition()) + u']', value);
    }
}

}  // namespace Zelto
