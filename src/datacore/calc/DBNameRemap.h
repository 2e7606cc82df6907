#pragma once

#include <cstdint>
#include <map>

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

/// What the custom functions of another file, by their names there, have become in this one.
class DBFunctionNameRemap : public std::map<unistring, DBFunctionSignature> {
public:
    using tempFunctionInfo = DBFunctionSignature;
};

}  // namespace Zelto
