#include "datacore/security/DBPrivileges.h"

#include <algorithm>

#include "basekit/text/Text.h"
#include "datacore/calc/DBCalcFormula.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/schema/MemberData.h"

namespace Zelto {
namespace {

using AccessQuad = DBPrivileges::AccessQuad;
using Selector = DBAccess::Selector;

// Each area has its default under KDefaults and its exceptions below KItems. A table's node there holds its access as
// the value, and its fields and calculations as children.
HBAbstractKey DefaultKey(const HBAbstractKey& area) { return area + KDefaults; }
HBAbstractKey ExceptionsKey(const HBAbstractKey& area) { return area + KItems; }
HBAbstractKey ExceptionKey(const HBAbstractKey& area, const HBAbstractKey& member) {
    return ExceptionsKey(area) + (member.empty() ? KUnknown : member);
}
HBAbstractKey FieldsKey(const HBAbstractKey& table) { return ExceptionKey(KTableDefs, table) + KItems; }
HBAbstractKey CalculationKey(const HBAbstractKey& table, Selector selector) {
    return ExceptionKey(KTableDefs, table) + KFormula + HBInt16Key(static_cast<int>(selector));
}

/// What is no level grants nothing.
DBAccessLevel Sanitized(DBAccessLevel level) {
    return level == DBAccessLevel::kReadOnly || level == DBAccessLevel::kReadWrite ? level : DBAccessLevel::kNone;
}

std::optional<AccessQuad> ReadQuad(const DBPrivileges& set, const HBAbstractKey& key) {
    AccessQuad quad;
    if (!MemberData::Read(set, key, quad.level, quad.dataLevel, quad.third, quad.fourth)) return {};
    return AccessQuad{Sanitized(quad.level), Sanitized(quad.dataLevel), quad.third, quad.fourth};
}

Error WriteQuad(DBPrivileges& set, const HBAbstractKey& key, const AccessQuad& quad) {
    return MemberData::Write(set, key, quad.level, quad.dataLevel, quad.third, quad.fourth);
}

std::optional<DBAccess> ReadAccess(const DBPrivileges& set, const HBAbstractKey& key) {
    DBAccess::RowLevel rows[4] = {};
    auto fields = DBAccessLevel::kNone;
    if (!MemberData::Read(set, key, rows[0], rows[1], rows[2], rows[3], fields)) return {};
    std::ranges::replace_if(
        rows, [](auto level) { return level > DBAccess::RowLevel::kLimited; }, DBAccess::RowLevel::kNone);
    return DBAccess(rows[0], rows[1], rows[2], rows[3], Sanitized(fields));
}

Error WriteAccess(DBPrivileges& set, const HBAbstractKey& key, const DBAccess& access) {
    return MemberData::Write(set, key, access.GetRowAccessLevel(Selector::kCreate),
                             access.GetRowAccessLevel(Selector::kView), access.GetRowAccessLevel(Selector::kEdit),
                             access.GetRowAccessLevel(Selector::kDelete), access.GetFieldAccessLevel());
}

}  // namespace

DBPrivileges::DBPrivileges(const DBFileUser& file, const HBAbstractKey& key)
    : DBPrivileges(file.GetPrivilegesCatalog(), key) {}

DBPrivileges::DBPrivileges(const DBFileUser& file) : DBPrivileges(file, file.GetPrivilegesKey()) {}

uint16_t DBPrivileges::GetFileOptions() const {
    return IsFullAccess() ? uint16_t{Privilege::kAll} : GetMemberDataSwapped<uint16_t>(KFlags);
}

AccessQuad DBPrivileges::GetApplicationAccess(const HBAbstractKey& catalog, const HBAbstractKey& member) const {
    const auto exception = IsFullAccess() ? std::nullopt : ReadQuad(*this, ExceptionKey(catalog, member));
    return exception ? *exception : GetDefaultApplicationAccess(catalog);
}

Error DBPrivileges::SetApplicationAccess(const HBAbstractKey& catalog, const HBAbstractKey& member,
                                         const AccessQuad& access) {
    return WriteQuad(*this, ExceptionKey(catalog, member), access);
}

Error DBPrivileges::ResetApplicationAccess(const HBAbstractKey& catalog, const HBAbstractKey& member) {
    return DeleteMemberData(ExceptionKey(catalog, member));
}

AccessQuad DBPrivileges::GetDefaultApplicationAccess(const HBAbstractKey& catalog) const {
    if (IsFullAccess()) return {DBAccessLevel::kReadWrite, DBAccessLevel::kReadWrite};
    return ReadQuad(*this, DefaultKey(catalog)).value_or(AccessQuad());
}

Error DBPrivileges::SetDefaultApplicationAccess(const HBAbstractKey& catalog, const AccessQuad& access) {
    return WriteQuad(*this, DefaultKey(catalog), access);
}

bool DBPrivileges::AllApplicationAccessDefaulted(const HBAbstractKey& catalog) const {
    return IsFullAccess() || !ReadData().HasChildren(ExceptionsKey(catalog));
}

Error DBPrivileges::SetPasswordRule(const HBAbstractKey& key, uint16_t value) {
    if (value) return SetMemberDataSwapped(key, value);
    if (!IsOpen()) return Error::kNoPrivilege;
    return ReadData().At(key).Exists() ? DeleteMemberData(key) : Error();
}

Error DBPrivileges::ResetAllApplicationAccess(const HBAbstractKey& catalog) {
    return DeleteMemberData(ExceptionsKey(catalog));
}

DBAccessLevel DBPrivileges::GetMaxApplicationAccess(const HBAbstractKey& catalog) const {
    DBAccessLevel highest = GetDefaultApplicationAccess(catalog).level;
    for (HBPosition members = ReadData().At(ExceptionsKey(catalog)); members.GetNext();) {
        highest = std::max(highest, GetApplicationAccess(catalog, members.GetKey()).level);
    }
    return highest;
}

DBAccess DBPrivileges::GetTableAccess(const HBAbstractKey& table) const {
    const auto exception = IsFullAccess() ? std::nullopt : ReadAccess(*this, ExceptionKey(KTableDefs, table));
    return exception ? *exception : GetDefaultTableAccess();
}

Error DBPrivileges::SetTableAccess(const HBAbstractKey& table, const DBAccess& access) {
    return WriteAccess(*this, ExceptionKey(KTableDefs, table), access);
}

DBAccess DBPrivileges::GetDefaultTableAccess() const {
    return IsFullAccess() ? DBAccess::Full() : ReadAccess(*this, DefaultKey(KTableDefs)).value_or(DBAccess());
}

Error DBPrivileges::SetDefaultTableAccess(const DBAccess& access) {
    return WriteAccess(*this, DefaultKey(KTableDefs), access);
}

bool DBPrivileges::AllTableAccessDefaulted() const { return AllApplicationAccessDefaulted(KTableDefs); }

Error DBPrivileges::ResetAllTableAccess() { return DeleteMemberData(ExceptionsKey(KTableDefs)); }

DBAccessLevel DBPrivileges::GetFieldAccess(const HBAbstractKey& table, const HBAbstractKey& field) const {
    auto level = DBAccessLevel::kNone;
    if (!IsFullAccess() && MemberData::Read(*this, FieldsKey(table) + field, level)) return Sanitized(level);
    return GetTableAccess(table).GetFieldAccessLevel();
}

Error DBPrivileges::SetFieldAccess(const HBAbstractKey& table, const HBAbstractKey& field, DBAccessLevel level) {
    return MemberData::Write(*this, FieldsKey(table) + field, level);
}

bool DBPrivileges::AllFieldAccessDefaulted(const HBAbstractKey& table) const {
    return IsFullAccess() || !ReadData().HasChildren(FieldsKey(table));
}

Error DBPrivileges::GetCalculationText(const HBAbstractKey& table, Selector selector, HBAbstractKey& context,
                                       Text& text, const Locale& locale) const {
    return DBCalcFormula::Get(ReadData(), CalculationKey(table, selector), text, context,
                              GetFileUser().GetTableAliasCatalog(), locale);
}

Error DBPrivileges::SetCalculation(const HBAbstractKey& table, Selector selector, const HBAbstractKey& context,
                                   const Text& text, const Locale& locale) {
    if (!IsOpen()) return Error::kNoPrivilege;
    HBPosition data = GetDataPos();
    return DBCalcFormula::Set(data, CalculationKey(table, selector), text, context.IsRealSerialKey() ? context : table,
                              GetFileUser().GetTableAliasCatalog(), locale, DBCalcOption::kTableBound);
}

DBCalcFormulaPtr DBPrivileges::GetCalculation(const HBAbstractKey& table, Selector selector) const {
    return DBCalcFormula::Get(GetFileUser(), ReadData(), CalculationKey(table, selector));
}

Error DBPrivileges::DoDeleteProcessing(InteractiveErrorHandler* handler) {
    return IsPredefined() ? Error::kNoPrivilege : DBCatalogMember::DoDeleteProcessing(handler);
}

}  // namespace Zelto
