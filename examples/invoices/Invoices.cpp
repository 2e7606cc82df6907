// Uses the library as an application would: makes its environment before its first session, makes a file with two
// related tables, a calculated field, layouts, a script and a few records, and then runs the script.
//
//     invoices FILE

#include <iostream>
#include <stdexcept>

#include "basekit/io/UniversalPath.h"
#include "basekit/text/Text.h"
#include "datacore/calc/DBData.h"
#include "datacore/records/cursor/DBRecordCursor.h"
#include "datacore/records/edit/DBTransaction.h"
#include "datacore/resource/ErrorMessages.h"
#include "datacore/schema/DBField.h"
#include "datacore/schema/DBRelation.h"
#include "datacore/schema/DBTable.h"
#include "datacore/schema/DBTableAlias.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/TFLayoutCatalog.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/layout/objects/kinds/FieldLayoutObject.h"
#include "engine/layout/objects/kinds/PortalLayoutObject.h"
#include "engine/script/ScriptStepList.h"
#include "engine/script/StepChoices.h"
#include "engine/script/TFScript.h"
#include "engine/script/TFScriptCatalog.h"
#include "engine/session/TFFileUser.h"
#include "host/HostEnvironment.h"
#include "host/HostSession.h"

using namespace Zelto;

namespace {

// The two keys are those of table occurrences, as AddTable returns them, and not of the tables
// themselves. `name` and `balance` are fields of the customers, `customer` and `amount` of the
// invoices.
struct Schema {
    HBAbstractKey customers, invoices;
    DBFieldSpec name, balance, customer, amount;
};

/// The library's failures are values; this program stops at the first.
void Check(const Error& error) {
    // An Error tests true when something failed. The exception ends in main, which prints its
    // message and returns 1.
    if (error) throw std::runtime_error(GetErrorMessage(error).ToUTF8());
}

/// Makes a table and the occurrence through which layouts, relationships and formulas refer to it.
HBAbstractKey AddTable(TFFileUser& file, const unistring& name) {
    DBTable table(file.GetTableCatalog());
    Check(table.Create());
    Check(table.SetName(name));
    Check(table.Commit());

    DBTableAlias occurrence(file.GetTableAliasCatalog());
    Check(occurrence.Create());
    Check(occurrence.SetName(name));
    // Ties the occurrence to the table just committed. Both carry the same name, but formulas such
    // as Invoices::Amount go by the occurrence's.
    occurrence.SetBaseTableKey(table.GetKey());
    Check(occurrence.Commit());
    return occurrence.GetKey();
}

DBFieldSpec AddField(TFFileUser& file, const HBAbstractKey& table, const unistring& name, DBDataType type,
                     const unistring& formula = {}) {
    DBField field(file.GetFieldCatalog(table));
    Check(field.Create());
    Check(field.SetName(name));
    field.SetDataType(type);
    // Without a formula the field is an ordinary one that records are given values for. With one
    // it becomes an unstored calculation, whose formula is read from the point of view of `table`.
    if (!formula.empty()) {
        field.SetFieldType(DBField::FieldType::kCalculated);
        field.SetOption(DBField::kUnstored);
        Check(field.SetCalculation(DBField::CalculationSelector::kFormula, table, Text(formula)));
    }
    Check(field.Commit());
    return {table, field.GetKey()};
}

Schema AddSchema(TFFileUser& file) {
    Schema schema{AddTable(file, u"Customers"), AddTable(file, u"Invoices")};
    schema.name = AddField(file, schema.customers, u"Name", DBDataType::kText);
    schema.customer = AddField(file, schema.invoices, u"Customer", DBDataType::kText);
    schema.amount = AddField(file, schema.invoices, u"Amount", DBDataType::kNumber);

    DBRelation relationship(file.GetRelationCatalog());
    Check(relationship.Create());
    // The order of the tables is that of the predicate below: the customers with their name on the
    // left, the invoices with their customer on the right.
    Check(relationship.SetTables(schema.customers, schema.invoices));
    Check(relationship.AddJoinPredicate(
        {schema.name.GetFieldKey(), DBJoinPred::Type::kEqual, schema.customer.GetFieldKey()}));
    Check(relationship.Commit());

    // Must come last: the formula names the amount field, and reaches the invoices from a customer
    // through the relationship made above.
    schema.balance = AddField(file, schema.customers, u"Balance", DBDataType::kNumber, u"Sum ( Invoices::Amount )");
    return schema;
}

template <class Object>
Object& Place(ContainerLayoutObject& container, const CoordRect& bounds) {
    // The container takes ownership, so the returned reference holds only while the container
    // keeps the object. The cast is sound because the object was made as an Object on this very
    // line.
    auto& object = static_cast<Object&>(*container.Add(std::make_unique<Object>()));
    object.SetBounds(bounds);
    return object;
}

/// A customer's name and balance, above a portal to the invoices.
void AddCustomerLayout(TFFileUser& file, const Schema& schema) {
    TFLayout layout(file.GetLayoutCatalog());
    Check(layout.Create(u"Customers", schema.customers));
    layout.AddDefaultParts(400);

    ContainerLayoutObject& root = layout.GetObjectStore().GetRoot();
    Place<FieldLayoutObject>(root, {20, 120, 200, 24}).SetFieldSpec(schema.name);
    Place<FieldLayoutObject>(root, {240, 120, 100, 24}).SetFieldSpec(schema.balance);
    auto& portal = Place<PortalLayoutObject>(root, {20, 160, 320, 120});
    // The rows come from the invoices, as seen from the customers, the table that the layout
    // itself shows.
    portal.SetTableAliasKey(schema.invoices);
    portal.SetTableContextKey(schema.customers);
    portal.SetRawRowCount(4);
    // Placed in the portal and measured from its corner, not the layout's: 220 + 100 ends at the
    // portal's width of 320.
    Place<FieldLayoutObject>(portal, {220, 2, 100, 24}).SetFieldSpec(schema.amount);

    // The objects were added through the store, so the layout is marked as changed before it is
    // committed.
    layout.SetChanged();
    Check(layout.Commit());
}

/// Walks through the customers and answers a line for each.
void AddBalancesScript(TFFileUser& file, const Schema& schema) {
    TFScript script(file.GetScriptCatalog());
    Check(script.Create());
    Check(script.SetName(u"Balances"));

    ScriptStepList& steps = *script.GetStepList();
    // Adds a step at the end and, if there is a formula, stores it in the given slot and sets the
    // flag that goes with it. The returned reference lets the caller finish the step, and is used
    // before the next one is added.
    const auto add = [&](StepId id, const unistring& formula = {}, int16_t slot = 0) -> ScriptStep& {
        ScriptStep& step = steps[steps.Add(id)];
        if (!formula.empty()) {
            Check(step.SetCalculation(steps, schema.customers, Text(formula), DBDataType::kText, slot));
            step.SetFlag(StepFlag::kCalculation, true);
        }
        return step;
    };
    add(StepId::kShowAllRecords);
    add(StepId::kGoToRecord).SetExternalID(StepChoice::Record::kFirst);
    add(StepId::kLoop);
    // The value goes into slot 1, while the variable's name is text in a slot of its own. Each
    // pass appends one line to what $lines already holds.
    add(StepId::kSetVariable, u"List ( $lines ; Customers::Name & \" owes \" & Customers::Balance )", 1)
        .SetTextData(steps, u"$lines", ScriptStep::kVariableNameSlot);
    // Tested after the line is added and before the move, so the last customer is included. With
    // two customers, the first pass compares 1 with 2 and goes on, and the second compares 2 with
    // 2 and leaves.
    add(StepId::kExitLoopIf, u"Get ( RecordNumber ) = Get ( FoundCount )");
    add(StepId::kGoToRecord).SetExternalID(StepChoice::Record::kNext);
    add(StepId::kEndLoop);
    // Hands the lines over as the script's result, which RunScript receives.
    add(StepId::kExitScript, u"$lines");
    Check(script.Commit());
}

/// All of these records are stored, or none.
void AddRecords(TFFileUser& file, const Schema& schema) {
    // Shared by all the records below and committed once at the end. If a Check throws before
    // that, the commit is never reached.
    DBTransaction transaction;
    const auto add = [&](std::initializer_list<std::pair<DBFieldSpec, unistring>> values) {
        // The table is taken from the first value's field, so a list must not be empty and its
        // fields must belong to one table.
        DBRecordCursor cursor(file, values.begin()->first.GetTableKey());
        Check(cursor.Create(transaction));
        for (const auto& [field, text] : values) {
            // The amounts are given as text with a decimal point, so the locale is fixed to
            // English and not left to the machine's.
            DBData value = DBData::FromText(text, Locale(LocaleType::kEnglish));
            Check(cursor.PutData(transaction, value, field, nullptr, true));
        }
    };
    add({{schema.name, u"Ada Berg"}});
    add({{schema.name, u"Luis Castro"}});
    // The customer's text has to equal a name above, for that is what the relationship compares.
    // Ada Berg's two amounts make 199.3, and Luis Castro's single one 45.
    add({{schema.customer, u"Ada Berg"}, {schema.amount, u"120.10"}});
    add({{schema.customer, u"Ada Berg"}, {schema.amount, u"79.20"}});
    add({{schema.customer, u"Luis Castro"}, {schema.amount, u"45"}});
    Check(transaction.Commit(nullptr, true));
}

void MakeSolution(const UniversalPath& path) {
    HostSession session;
    DBSession::FileUserPtr created;
    Check(session.CreateFileUser(path, Locale(LocaleType::kEnglish), created));
    // Refers to the object that `created` holds, so `file` must not be used once the session has
    // closed it below.
    auto& file = static_cast<TFFileUser&>(*created);

    const Schema schema = AddSchema(file);
    AddCustomerLayout(file, schema);
    AddBalancesScript(file, schema);
    AddRecords(file, schema);
    Check(session.CloseFileUser(created));
}

unistring RunScript(const UniversalPath& path, const unistring& name) {
    DBAuthenticationInfo credentials;
    unistring result;
    // Runs in a session of its own that lasts for this one statement, after MakeSolution has
    // closed the file. A failure throws, so a result is returned only from a run that succeeded.
    Check(HostSession().RunScriptAndClose(path, credentials, name, {}, &result));
    return result;
}

}  // namespace

// The try covers the whole function, so by the time the handler runs, the environment and the
// other locals are already destroyed.
int main(int argc, char** argv) try {
    if (argc != 2) throw std::runtime_error("Usage: invoices FILE");
    // It outlives every session.
    const HostEnvironment environment;
    const UniversalPath path = UniversalPath::FromPosixPath(argv[1]);
    MakeSolution(path);

    unistring lines = RunScript(path, u"Balances");
    // The script's lines are parted by carriage returns, which on a terminal would print them over
    // one another.
    lines.ReplaceAll(u'\r', u'\n');
    std::cout << lines.ToUTF8() << '\n';
    return 0;
} catch (const std::exception& failure) {
    std::cerr << failure.what() << '\n';
    return 1;
}
