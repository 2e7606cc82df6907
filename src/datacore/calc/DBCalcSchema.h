#pragma once

#include <optional>

#include "basekit/text/unistring.h"
#include "datacore/calc/DBCalc.h"
#include "datacore/store/Keys.h"

namespace Zelto {
class DBFileUser;
class DBTableAliasCatalog;
}  // namespace Zelto

/// All that formulas need to know of a file's tables, fields and custom functions.
namespace Zelto::DBCalcSchema {

/// Names ignore case; what does not exist is `KUnknown`. `table` is an occurrence or a base table.
HBSerialKey<5> FindTable(const DBTableAliasCatalog& occurrences, const unistring& name);
HBSerialKey<5> FindField(const DBTableAliasCatalog& occurrences, const HBSerialKey<5>& table, const unistring& name);

/// Empty for what does not exist.
unistring GetTableName(const DBTableAliasCatalog& occurrences, const HBSerialKey<5>& table);
unistring GetFieldName(const DBTableAliasCatalog& occurrences, const DBFieldSpec& field);
int GetRepetitionCount(const DBFileUser& file, const DBFieldSpec& field);

/// Nothing when there is no such function; null when its body is empty.
std::optional<DBCalcPtr> LoadFunctionBody(const DBFileUser& file, const HBSerialKey<5>& key);

}  // namespace Zelto::DBCalcSchema
