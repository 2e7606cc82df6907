#pragma once

#include <cstdint>
#include <map>
#include <string_view>
#include <unordered_map>

#include "basekit/text/unistring.h"
#include "datacore/store/Keys.h"

namespace Zelto {

class DBFunctionNameRemap;

/// Renames the tables and fields that a formula from another file mentions, before they are looked up.
class DBTableFieldNameRemap {
public:
    virtual ~DBTableFieldNameRemap() = default;

    /// The custom functions of the same import, whose calls the formula follows to their new names; null for none.
    virtual const DBFunctionNameRemap* GetFunctionRemap() const { return nullptr; }

    virtual void RemapTableName(unistring& name) const = 0;
    /// `tableOccurrence` is `KUnknown` when the field's table is not known.
    virtual void RemapFieldName(const HBSerialKey<5>& tableOccurrence, unistring& name) const = 0;
};

/// A custom function as a formula sees it.
struct DBFunctionSignature {
    unistring name;
    HBSerialKey<5> key;
    int16_t arity = 0;
};

/// What the custom functions of another file, by their names there, have become in this one. Each way of finding an
/// entry takes time that does not grow with the entries.
class DBFunctionNameRemap {
public:
    DBFunctionNameRemap() = default;
    DBFunctionNameRemap(const DBFunctionNameRemap&) = delete;
    DBFunctionNameRemap& operator=(const DBFunctionNameRemap&) = delete;

    /// False, changing nothing, when the source name has an entry.
    bool Add(const unistring& sourceName, const DBFunctionSignature& function);
    size_t GetCount() const { return mEntries.size(); }

    /// The entry of exactly that source name; null for none.
    const DBFunctionSignature* Find(std::u16string_view sourceName) const;
    /// These find, of the entries whose source name, key or new name (ignoring case) it is, that of the least source
    /// name; null for none.
    const DBFunctionSignature* FindSourceName(std::u16string_view sourceName) const;
    const DBFunctionSignature* FindKey(const HBSerialKey<5>& key) const;
    const DBFunctionSignature* FindNewName(std::u16string_view name) const;

private:
    using Entry = std::map<unistring, DBFunctionSignature, std::less<>>::value_type;
    using ByName = std::unordered_map<unistring, const Entry*, CaseInsensitiveHash, CaseInsensitiveEqualTo>;

    static void Index(ByName& index, const unistring& name, const Entry& entry);

    std::map<unistring, DBFunctionSignature, std::less<>> mEntries;
    ByName mBySourceName;
    ByName mByNewName;
    std::unordered_map<HBSerialKey<5>, const Entry*> mByKey;
};

}  // namespace Zelto
