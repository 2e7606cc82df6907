#include "support/engine/OfficeSolution.h"

#include "basekit/text/Text.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "datacore/schema/functions/DBFunction.h"
#include "datacore/schema/sources/DBFileReference.h"
#include "datacore/security/DBUserAccount.h"
#include "engine/layout/TFLayoutCatalog.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "engine/script/TFScriptCatalog.h"
#include "support/datacore/RecordBuilder.h"

namespace Zelto::Test {
namespace {

using Selector = DBAccess::Selector;
using RowLevel = DBAccess::RowLevel;

void AddFunction(TFFileUser& file, const unistring& name, const unistring& parameters, const unistring& body) {
    DBFunction function(file.GetFunctionCatalog());
    Must(function.Create());
    Must(function.Set(name, parameters, Text(body)));
    Must(function.Commit());
}

HBAbstractKey BaseTable(TFFileUser& file, const HBAbstractKey& occurrence) {
    return file.GetTableAliasCatalog().GetBaseTableKey(occurrence);
}

/// Allows the records of `table` for which `formula` is true, and nothing else of the table.
void LimitViewing(TFFileUser& file, DBPrivileges& set, const HBAbstractKey& table, const unistring& formula) {
    DBAccess access = set.GetDefaultTableAccess();
    access.SetRowAccessLevel(Selector::kView, RowLevel::kLimited);
    Must(set.SetTableAccess(table, access));
    Must(set.SetCalculation(table, Selector::kView, KUnknown, Text(formula), file.GetLocale()));
}

/// Sees and changes the records, but deletes none.
DBAccess ClerksAccess() {
    return {RowLevel::kAll, RowLevel::kAll, RowLevel::kAll, RowLevel::kNone, DBAccessLevel::kReadWrite};
}

void AddAccounts(TFFileUser& file, const HBAbstractKey& clerks, const HBAbstractKey& auditors,
                 const HBAbstractKey& developers) {
    AddAccount(file, u"Clerk", clerks, u"clerk-pw");
    AddAccount(file, u"Auditor", auditors, u"audit-pw");
    AddAccount(file, u"Developer", developers, u"dev-pw");
    AddAccount(file, u"Leaver", clerks, u"leaver-pw");
    DBUserAccount leaver = DBUserAccount::Named(file, u"Leaver");
    Must(leaver.Open());
    Must(leaver.SetEnabled(false));
    Must(leaver.Commit());
}

void AddWarehouse(TFFileUser& file) {
    DBFileReference source(file.GetFileRefCatalog());
    Must(source.Create());
    Must(source.SetName(u"Warehouse"));
    Must(source.SetDsn(u"Warehouse"));
    Must(source.SetOdbcAuthProperties({u"\"clerk\"", u"\"hunter2\"", {}, false, false}));
    Must(source.Commit());
}

}  // namespace

void FurnishOffice(ScriptRunner& office) {
    TFFileUser& file = office.File();
    const HBAbstractKey payroll = AddTable(file, u"Payroll");
    const DBFieldSpec name = AddField(file, payroll, u"Name");
    const DBFieldSpec salary = AddField(file, payroll, u"Salary", DBDataType::kNumber);
    AddRecord(file, {{name, "Ada"}, {salary, "9000"}});
    const HBAbstractKey payrollLayout = AddLayout(file, u"Payroll", payroll, {name, salary});
    const DBFieldSpec rating = AddField(file, office.customers.occurrence, u"Rating");

    AddFunction(file, u"Fmt", u"x", u"Upper(x)");
    AddFunction(file, u"Wrap", u"x", u"\"[\" & Fmt(x) & \"]\"");
    AddFunction(file, u"Twice", u"x", u"x * 2");

    const HBAbstractKey pay = office.Script(u"Pay").Exit(u"Sum(Payroll::Salary)").Commit();
    office.Script(u"Count").WithFullAccess().Exit(u"Fmt(Get(AccountName)) & \" \" & Count(Payroll::Salary)").Commit();
    office.Script(u"Report").WithFullAccess().Exit(u"Wrap(Get(AccountName))").Commit();
    office.Script(u"Connect")
        .WithFullAccess()
        .Add(StepId::kSetLLMAccount)
        .Choice(0)
        .Calc(u"\"Assistant\"", StepSlot::LLMAccount::kName)
        .Calc(u"\"http://127.0.0.1:9/\"", StepSlot::LLMAccount::kEndpoint)
        .Calc(u"\"sk-office-key\"", StepSlot::LLMAccount::kAPIKey)
        .Commit();
    office.Script(u"Hello").Exit(u"\"Hello\"").Commit();
    office.Script(u"Dispatch")
        .Add(StepId::kPerformScript)
        .Flag(StepFlag::PerformScript::kByName)
        .Calc(u"\"Co\" & \"unt\"", StepSlot::PerformScript::kName)
        .Commit();

    const HBAbstractKey clerks = AddPrivilegeSet(file, u"Clerks", [&](DBPrivileges& set) {
        Must(set.SetDescription(u"Keeps the customers"));
        Must(set.SetFileOptions(Privilege::kPrint | Privilege::kChangePassword));
        Must(set.SetDefaultTableAccess(ClerksAccess()));
        LimitViewing(file, set, BaseTable(file, office.customers.occurrence), u"Fmt(Customers::City) <> \"VAULT\"");
        Must(set.SetFieldAccess(BaseTable(file, office.customers.occurrence), rating.GetFieldKey(),
                                DBAccessLevel::kNone));
        Must(set.SetTableAccess(BaseTable(file, payroll), DBAccess()));
        Must(TFLayoutCatalog::SetDefaultPrivileges(set, DBAccessLevel::kReadWrite, DBAccessLevel::kReadWrite));
        Must(set.SetApplicationAccess(KLayoutDefs, payrollLayout, {}));
        Must(TFScriptCatalog::SetDefaultPrivileges(set, DBAccessLevel::kReadOnly));
        Must(set.SetApplicationAccess(KScriptDefs, pay, {}));
    });
    const HBAbstractKey auditors = AddPrivilegeSet(file, u"Auditors", [&](DBPrivileges& set) {
        Must(set.SetDefaultTableAccess(DBAccess::ViewOnly()));
        LimitViewing(file, set, BaseTable(file, office.invoices.occurrence), u"Wrap(Invoices::Item) <> \"[VAULT]\"");
        Must(TFLayoutCatalog::SetDefaultPrivileges(set, DBAccessLevel::kReadOnly, DBAccessLevel::kReadOnly));
        Must(TFScriptCatalog::SetDefaultPrivileges(set, DBAccessLevel::kReadOnly));
    });
    const HBAbstractKey developers = AddPrivilegeSet(file, u"Developers", [&](DBPrivileges& set) {
        Must(set.SetFileOptions(Privilege::kCreateScripts | Privilege::kPrint | Privilege::kExport));
        Must(set.SetDefaultTableAccess(DBAccess::Full()));
        Must(TFLayoutCatalog::SetDefaultPrivileges(set, DBAccessLevel::kReadOnly, DBAccessLevel::kReadWrite));
        Must(TFScriptCatalog::SetDefaultPrivileges(set, DBAccessLevel::kReadWrite));
    });
    AddAccounts(file, clerks, auditors, developers);
    AddWarehouse(file);
}

}  // namespace Zelto::Test
