/*
 * Answers what formulas ask about a file's schema by passing each question to the catalogs or to a
 * field or function object made for that one call, keeping no state of its own.
 */
#include "datacore/calc/DBCalcSchema.h"

#include "datacore/file/DBFileUser.h"
#include "datacore/schema/DBField.h"
#include "datacore/schema/DBFieldCatalog.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "datacore/schema/DBTableCatalog.h"
#include "datacore/schema/functions/DBFunction.h"

namespace Zelto::DBCalcSchema {

HBSerialKey<5> FindTable(const DBTableAliasCatalog& occurrences, const unistring& name) {
    return occurrences.GetKeyByName(name);
}

HBSerialKey<5> FindField(const DBTableAliasCatalog& occurrences, const HBSerialKey<5>& table, const unistring& name) {
    return occurrences.GetFieldCatalog(table).GetKeyByName(name);
}

unistring GetTableName(const DBTableAliasCatalog& occurrences, const HBSerialKey<5>& table) {
    // The key's kind picks the catalog: occurrences and base tables are named in different ones.
    if (table.IsTableAliasKey()) return occurrences.GetMemberName(table);
    return occurrences.GetTableCatalog().GetMemberName(table);
}

unistring GetFieldName(const DBTableAliasCatalog& occurrences, const DBFieldSpec& field) {
    return occurrences.GetFieldCatalog(field.GetTableKey()).GetMemberName(field.GetFieldKey());
}

int GetRepetitionCount(const DBFileUser& file, const DBFieldSpec& field) {
    // While repetition 3 is calculated, `DBCalcSolver::ReadField` reads a field whose count is 1
    // at repetition 1, not 3.
    return DBField(file, field).GetMaxRepetitions();
}

std::optional<DBCalcPtr> LoadFunctionBody(const DBFileUser& file, const HBSerialKey<5>& key) {
    DBCalcPtr body;
    // Any load error gives nothing, which `CallCustomFunction` reports as `kCalcFunctionNotFound`;
    // a null body still counts as loaded, and the call's result stays cleared.
    if (DBFunction(file, key).LoadBody(body)) return {};
    return body;
}

}  // namespace Zelto::DBCalcSchema
