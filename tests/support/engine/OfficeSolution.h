#pragma once

// A small office's file, whose accounts may each do a different part of the work: the file of the tests of who may
// do what.

#include "support/engine/ScriptRunner.h"

namespace Zelto::Test {

/// Gives the customers and invoices of `office`, with their sample records, the rights of an office:
/// - the table "Payroll" (Name, Salary) with a record, its layout "Payroll" and the script "Pay";
/// - the custom functions "Fmt" (x) = Upper(x), "Wrap" (x) = "[" & Fmt(x) & "]", which calls it, and "Twice" (x),
///   which nothing that decides rights calls;
/// - the scripts "Count" and "Report", which run with full access: Count calls Fmt and Report calls Wrap; "Connect",
///   which runs with full access too and sets up the AI account "Assistant" with its key; "Hello", which runs with
///   the account's own rights, and "Dispatch", which performs the script that a calculation names ("Co" & "unt");
/// - the privilege set "Clerks": the customers for whom Fmt(City) is not "VAULT", their field "Rating" hidden, no
///   payroll, nor its layout or its script, no deleting and no exporting; "Auditors": the invoices for which
///   Wrap(Item) is not "[VAULT]"; and "Developers", who may create and edit scripts;
/// - the accounts "Clerk" (password "clerk-pw"), "Auditor" ("audit-pw"), "Developer" ("dev-pw") and "Leaver"
///   ("leaver-pw", disabled), beside the file's own "Admin", who has full access and no password;
/// - the ODBC data source "Warehouse", which signs in as "clerk" with the password "hunter2";
/// - the customers' "Owner", "Seller" for Ada and Linus and "Admin" for Grace, and "Rating", A, B and C; the
///   occurrence "Staff" of the payroll, related to the customers by name; the invoices' "City" and "Rating", which
///   look up their customer's, and "Salary", which enters Staff::Salary; the layout "Orders" of the invoices with
///   these and the first two fields, and the script "Order", which makes an invoice there for the customer whose ID
///   is its parameter and gives its City, Rating and Salary;
/// - the privilege set "Sellers", who see and change the customers whose Owner is their account and the invoices of
///   those customers (Customers::Owner = Get(AccountName)), create any, delete none, may not see the customers'
///   Rating nor anything of the payroll, and may run the scripts; and its account "Seller" ("sell-pw").
void FurnishOffice(ScriptRunner& office);

}  // namespace Zelto::Test
