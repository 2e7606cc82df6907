/*
 * Turns the sample customers and invoices into an office with payroll, custom functions, scripts,
 * privilege sets and accounts. FurnishOffice runs from top to bottom, since later parts need the
 * keys of earlier ones: fields come before the layouts and scripts that use them, the payroll
 * layout and the script "Pay" before the set that withholds them, and the sets before their
 * accounts. The helpers above it each make or change one kind of object and pass the results of
 * their calls through Must.
 */
#include "support/engine/OfficeSolution.h"

#include <map>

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

// Table and field rights are set on base tables, while the fixture and AddTable hand out
// occurrences, so their keys go through here first.
HBAbstractKey BaseTable(TFFileUser& file, const HBAbstractKey& occurrence) {
    return file.GetTableAliasCatalog().GetBaseTableKey(occurrence);
}

/// Allows the records of `table` for which `formula` is true, and nothing else of the table.
void LimitViewing(TFFileUser& file, DBPrivileges& set, const HBAbstractKey& table, const unistring& formula) {
    // Starts from the set's default access, so SetDefaultTableAccess has to come before this call.
    // Only the view level changes: for the clerks, the customers keep the right to create and
    // edit, and still no right to delete.
    DBAccess access = set.GetDefaultTableAccess();
    access.SetRowAccessLevel(Selector::kView, RowLevel::kLimited);
    Must(set.SetTableAccess(table, access));
    Must(set.SetCalculation(table, Selector::kView, KUnknown, Text(formula), file.GetLocale()));
}

/// Sees and changes the records, but deletes none.
DBAccess ClerksAccess() {
    // The first level is for creating records and the fourth for deleting them, as in LimitToOwn.
    return {RowLevel::kAll, RowLevel::kAll, RowLevel::kAll, RowLevel::kNone, DBAccessLevel::kReadWrite};
}

void AddAccounts(TFFileUser& file, const HBAbstractKey& clerks, const HBAbstractKey& auditors,
                 const HBAbstractKey& developers) {
    AddAccount(file, u"Clerk", clerks, u"clerk-pw");
    AddAccount(file, u"Auditor", auditors, u"audit-pw");
    AddAccount(file, u"Developer", developers, u"dev-pw");
    // Shares the clerks' privilege set, so that being disabled is what sets this account apart
    // from "Clerk", besides name and password.
    AddAccount(file, u"Leaver", clerks, u"leaver-pw");
    // The account is made like the others and then opened again by name, because disabling it is a
    // separate change with its own commit.
    DBUserAccount leaver = DBUserAccount::Named(file, u"Leaver");
    Must(leaver.Open());
    Must(leaver.SetEnabled(false));
    Must(leaver.Commit());
}

/// Allows creating any record, and seeing and changing those for which `formula` is true.
void LimitToOwn(TFFileUser& file, DBPrivileges& set, const HBAbstractKey& occurrence, const unistring& formula) {
    const HBAbstractKey table = BaseTable(file, occurrence);
    // A limited level needs a formula to decide by, so the two limited levels here are the two
    // selectors of the loop below.
    Must(set.SetTableAccess(
        table, {RowLevel::kAll, RowLevel::kLimited, RowLevel::kLimited, RowLevel::kNone, DBAccessLevel::kReadWrite}));
    // Viewing and editing get the same formula, so a seller can change whatever customer or
    // invoice is visible. The occurrence is passed as the context because a formula may name a
    // field without its table, as "Owner = Get(AccountName)" does.
    for (const Selector selector : {Selector::kView, Selector::kEdit})
        Must(set.SetCalculation(table, selector, occurrence, Text(formula), file.GetLocale()));
}

/// The owner and rating of each customer there is, by name.
void RateCustomers(TFFileUser& file, const DBFieldSpec& name, const DBFieldSpec& owner, const DBFieldSpec& rating) {
    // Keyed by the customer's name, with owner and rating as the pair: Ada belongs to "Seller" and
    // is rated "A". With the sellers' formula, the account "Seller" therefore sees Ada and Linus
    // but not Grace.
    const std::map<std::string, std::pair<std::string, std::string>> customers = {
        {"Ada", {"Seller", "A"}}, {"Grace", {"Admin", "B"}}, {"Linus", {"Seller", "C"}}};
    const auto rows = DBResultSet::Create(file, name.GetTableKey());
    for (const auto cursor = rows->MakeCursor(); cursor->GetNext();) {
        const auto found = customers.find(GetText(*cursor, name));
        // A customer who is not in the map keeps an empty owner and rating, as both fields are
        // new.
        if (found == customers.end()) continue;
        EditRecord(file, cursor->GetRowKey(), {{owner, found->second.first}, {rating, found->second.second}});
    }
}

/// An invoice's field that looks up a customer's.
DBFieldSpec AddLookup(TFFileUser& file, const HBAbstractKey& invoices, const unistring& name,
                      const DBFieldSpec& source) {
    return AddField(file, invoices, name, DBDataType::kText, [&](DBField& field) {
        field.SetOptions(DBField::kEnterLookup);
        // An invoice without a matching customer gets nothing copied. The last member is the
        // occurrence from which the source field is looked up.
        field.SetLookupDef({DBField::LookupDef::NoMatch::kDoNotCopy, false, source, invoices});
    });
}

void AddWarehouse(TFFileUser& file) {
    DBFileReference source(file.GetFileRefCatalog());
    Must(source.Create());
    Must(source.SetName(u"Warehouse"));
    Must(source.SetDsn(u"Warehouse"));
    // The inner quotes make user name and password text literals of a formula, so the user name
    // evaluates to clerk and is not taken for a field.
    Must(source.SetOdbcAuthProperties({u"\"clerk\"", u"\"hunter2\"", {}, false, false}));
    Must(source.Commit());
}

}  // namespace

// Expects the sample records to be there already, because RateCustomers edits existing customers
// and adds none. Call it once for a file, since it creates its tables, scripts and accounts
// without looking for earlier ones.
void FurnishOffice(ScriptRunner& office) {
    TFFileUser& file = office.File();
    const HBAbstractKey payroll = AddTable(file, u"Payroll");
    const DBFieldSpec name = AddField(file, payroll, u"Name");
    const DBFieldSpec salary = AddField(file, payroll, u"Salary", DBDataType::kNumber);
    // The only payroll record, and its name matches the customer Ada. Through "Staff", an invoice
    // for Ada thus enters the salary 9000.
    AddRecord(file, {{name, "Ada"}, {salary, "9000"}});
    const HBAbstractKey payrollLayout = AddLayout(file, u"Payroll", payroll, {name, salary});
    const DBFieldSpec rating = AddField(file, office.customers.occurrence, u"Rating");
    const DBFieldSpec owner = AddField(file, office.customers.occurrence, u"Owner");
    RateCustomers(file, office.customers.name, owner, rating);
    // A second occurrence of the payroll table, related to the customers by name. It lets an
    // invoice reach a salary by way of its customer, while the occurrence "Payroll" is given no
    // relation here.
    const HBAbstractKey staff = AddOccurrence(file, u"Staff", BaseTable(file, payroll));
    Relate(file, office.customers.name, {staff, name.GetFieldKey()});
    const HBAbstractKey invoices = office.invoices.occurrence;
    const DBFieldSpec city = AddLookup(file, invoices, u"City", office.customers.city);
    const DBFieldSpec invoiceRating = AddLookup(file, invoices, u"Rating", rating);
    // Entered by calculation and not looked up: the formula starts at the invoices and goes
    // through the customer to Staff. The value is then stored in a field of the invoices, outside
    // the payroll table that the privilege sets guard.
    const DBFieldSpec pay = AddField(file, invoices, u"Salary", DBDataType::kNumber, [&](DBField& field) {
        field.SetOptions(DBField::kEnterCalculation);
        Must(field.SetCalculation(DBField::CalculationSelector::kFormula, invoices, Text(u"Staff::Salary")));
    });
    const HBAbstractKey orders = AddLayout(
        file, u"Orders", invoices, {office.invoices.customerID, office.invoices.item, city, invoiceRating, pay});

    AddFunction(file, u"Fmt", u"x", u"Upper(x)");
    // Calls Fmt, so a formula that uses Wrap depends on both functions: Wrap("Pen") gives "[PEN]".
    AddFunction(file, u"Wrap", u"x", u"\"[\" & Fmt(x) & \"]\"");
    AddFunction(file, u"Twice", u"x", u"x * 2");

    // The key is kept because the clerks' set withholds this one script by its key.
    const HBAbstractKey payScript = office.Script(u"Pay").Exit(u"Sum(Payroll::Salary)").Commit();
    office.Script(u"Count").WithFullAccess().Exit(u"Fmt(Get(AccountName)) & \" \" & Count(Payroll::Salary)").Commit();
    // With full access the rights change but not the account's name: run by "Clerk", it gives
    // "[CLERK]".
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
    // The layout comes first because the new record belongs to the current layout's table. The
    // variable reads the looked-up and calculated fields before the commit, and the customer's ID
    // must be set before that, since all three depend on it. Run with full rights for Ada, the
    // result ends in "/A/9000".
    office.Script(u"Order")
        .Add(StepId::kGoToLayout)
        .Layout(orders)
        .Add(StepId::kNewRecord)
        .SetField(office.invoices.customerID, u"Get(ScriptParameter)")
        .SetField(office.invoices.item, u"\"Pen\"")
        .Set(u"$made", u"Invoices::City & \"/\" & Invoices::Rating & \"/\" & Invoices::Salary")
        .Add(StepId::kCommitRecord)
        .Exit(u"$made")
        .Commit();
    // The name is put together only when the step runs, so nothing in the stored step refers to
    // the script "Count" by key or by its whole name. Renaming that script would leave this one
    // without its target.
    office.Script(u"Dispatch")
        .Add(StepId::kPerformScript)
        .Flag(StepFlag::PerformScript::kByName)
        .Calc(u"\"Co\" & \"unt\"", StepSlot::PerformScript::kName)
        .Commit();

    const HBAbstractKey clerks = AddPrivilegeSet(file, u"Clerks", [&](DBPrivileges& set) {
        Must(set.SetDescription(u"Keeps the customers"));
        Must(set.SetFileOptions(Privilege::kPrint | Privilege::kChangePassword));
        // The defaults are set first and the exceptions for single tables, layouts and scripts
        // after them; LimitViewing reads this default.
        Must(set.SetDefaultTableAccess(ClerksAccess()));
        // Fmt turns the city into capitals before comparing, so a customer in "Vault" or "vault"
        // is hidden just like one in "VAULT".
        LimitViewing(file, set, BaseTable(file, office.customers.occurrence), u"Fmt(Customers::City) <> \"VAULT\"");
        Must(set.SetFieldAccess(BaseTable(file, office.customers.occurrence), rating.GetFieldKey(),
                                DBAccessLevel::kNone));
        Must(set.SetTableAccess(BaseTable(file, payroll), DBAccess()));
        Must(TFLayoutCatalog::SetDefaultPrivileges(set, DBAccessLevel::kReadWrite, DBAccessLevel::kReadWrite));
        // The empty access takes this one layout out of the default above, as the same call below
        // does for the script "Pay".
        Must(set.SetApplicationAccess(KLayoutDefs, payrollLayout, {}));
        Must(TFScriptCatalog::SetDefaultPrivileges(set, DBAccessLevel::kReadOnly));
        Must(set.SetApplicationAccess(KScriptDefs, payScript, {}));
    });
    const HBAbstractKey auditors = AddPrivilegeSet(file, u"Auditors", [&](DBPrivileges& set) {
        Must(set.SetDefaultTableAccess(DBAccess::ViewOnly()));
        // The item "Vault" becomes "[VAULT]" and its invoice is hidden, while "Pen" becomes
        // "[PEN]" and stays visible. The rule goes through Wrap to Fmt, so a change to either
        // function changes what auditors see.
        LimitViewing(file, set, BaseTable(file, office.invoices.occurrence), u"Wrap(Invoices::Item) <> \"[VAULT]\"");
        Must(TFLayoutCatalog::SetDefaultPrivileges(set, DBAccessLevel::kReadOnly, DBAccessLevel::kReadOnly));
        Must(TFScriptCatalog::SetDefaultPrivileges(set, DBAccessLevel::kReadOnly));
    });
    const HBAbstractKey developers = AddPrivilegeSet(file, u"Developers", [&](DBPrivileges& set) {
        // The flags are joined into one value, so a further right has to be added to this
        // expression.
        Must(set.SetFileOptions(Privilege::kCreateScripts | Privilege::kPrint | Privilege::kExport));
        Must(set.SetDefaultTableAccess(DBAccess::Full()));
        Must(TFLayoutCatalog::SetDefaultPrivileges(set, DBAccessLevel::kReadOnly, DBAccessLevel::kReadWrite));
        Must(TFScriptCatalog::SetDefaultPrivileges(set, DBAccessLevel::kReadWrite));
    });
    const HBAbstractKey sellers = AddPrivilegeSet(file, u"Sellers", [&](DBPrivileges& set) {
        // No default table access is set here, so the payroll stays at what a new privilege set
        // allows. Customers and invoices get their rights one by one.
        LimitToOwn(file, set, office.customers.occurrence, u"Owner = Get(AccountName)");
        // The invoice has no owner of its own, so the formula asks its customer's: an invoice for
        // Grace, whose owner is "Admin", stays hidden from "Seller".
        LimitToOwn(file, set, invoices, u"Customers::Owner = Get(AccountName)");
        Must(set.SetFieldAccess(BaseTable(file, office.customers.occurrence), rating.GetFieldKey(),
                                DBAccessLevel::kNone));
        Must(TFLayoutCatalog::SetDefaultPrivileges(set, DBAccessLevel::kReadOnly, DBAccessLevel::kReadWrite));
        Must(TFScriptCatalog::SetDefaultPrivileges(set, DBAccessLevel::kReadOnly));
    });
    AddAccounts(file, clerks, auditors, developers);
    AddAccount(file, u"Seller", sellers, u"sell-pw");
    AddWarehouse(file);
}

}  // namespace Zelto::Test
