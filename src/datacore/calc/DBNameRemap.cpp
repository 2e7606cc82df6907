/*
 * Keeps each function once, in an ordered map, and reaches it through three hash indexes that hold
 * pointers into that map. Add fills the map first and then the indexes, and the lookups only read
 * them. The pointers stay good because map nodes do not move on insertion and no entry is ever
 * removed.
 */
#include "datacore/calc/DBNameRemap.h"

namespace Zelto {

void DBFunctionNameRemap::Index(ByName& index, const unistring& name, const Entry& entry) {
    const auto [known, added] = index.try_emplace(name, &entry);
    // The least source name wins whatever the order of adding: if "Beta" and then "Alpha" both
    // become "F", "F" ends up at "Alpha".
    if (!added && entry.first < known->second->first) known->second = &entry;
}

bool DBFunctionNameRemap::Add(const unistring& sourceName, const DBFunctionSignature& function) {
    const auto [entry, added] = mEntries.try_emplace(sourceName, function);
    // Leaving before the indexes are touched keeps them in step with the map.
    if (!added) return false;
    Index(mBySourceName, sourceName, *entry);
    Index(mByNewName, function.name, *entry);
    const auto [known, keyAdded] = mByKey.try_emplace(function.key, &*entry);
    if (!keyAdded && sourceName < known->second->first) known->second = &*entry;
    return true;
}

const DBFunctionSignature* DBFunctionNameRemap::Find(std::u16string_view sourceName) const {
    const auto found = mEntries.find(sourceName);
    return found == mEntries.end() ? nullptr : &found->second;
}

const DBFunctionSignature* DBFunctionNameRemap::FindSourceName(std::u16string_view sourceName) const {
    const auto found = mBySourceName.find(sourceName);
    // The first `second` is the indexed entry, the next its signature, which lives as long as this
    // object.
    return found == mBySourceName.end() ? nullptr : &found->second->second;
}

const DBFunctionSignature* DBFunctionNameRemap::FindKey(const HBSerialKey<5>& key) const {
    const auto found = mByKey.find(key);
    return found == mByKey.end() ? nullptr : &found->second->second;
}

const DBFunctionSignature* DBFunctionNameRemap::FindNewName(std::u16string_view name) const {
    const auto found = mByNewName.find(name);
    return found == mByNewName.end() ? nullptr : &found->second->second;
}

}  // namespace Zelto
