#include <gtest/gtest.h>

#include "basekit/text/Text.h"
#include "datacore/schema/DBField.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "datacore/security/DBPrivileges.h"
#include "engine/dataentry/ReplaceSettings.h"
#include "engine/layout/TFLayoutCatalog.h"
#include "engine/script/TFScriptCatalog.h"
#include "support/datacore/RecordBuilder.h"
#include "support/engine/ScriptRunner.h"

namespace Zelto::Test {
namespace {

using enum StepId;
using Level = DBAccess::RowLevel;
using Selector = DBAccess::Selector;

/// A seller may create and change only the customers that it owns, Ada among them, and the invoices of those
/// customers; it sees every record.
class LimitedRecordsTest : public testing::Test, public ScriptRunner {
protected:
    using ScriptRunner::Run;

    LimitedRecordsTest() {
        AddSampleRecords();
        EditRecord(File(), HBAbstractKey::FromSerial(1), {{owner, "Seller"}});
        const HBAbstractKey sellers = AddPrivilegeSet(File(), u"Sellers", [&](DBPrivileges& set) {
            const DBAccess access(Level::kLimited, Level::kAll, Level::kLimited, Level::kNone,
                                  DBAccessLevel::kReadWrite);
            const auto limit = [&](const HBAbstractKey& occurrence, const unistring& formula) {
                const HBAbstractKey table = File().GetTableAliasCatalog().GetBaseTableKey(occurrence);
                Must(set.SetTableAccess(table, access));
                for (const Selector selector : {Selector::kCreate, Selector::kEdit})
                    Must(set.SetCalculation(table, selector, occurrence, Text(formula), File().GetLocale()));
            };
            limit(customers.occurrence, u"Owner = Get(AccountName)");
            limit(invoices.occurrence, u"Customers::Owner = Get(AccountName)");
            Must(TFLayoutCatalog::SetDefaultPrivileges(set, DBAccessLevel::kReadOnly, DBAccessLevel::kReadWrite));
            Must(TFScriptCatalog::SetDefaultPrivileges(set, DBAccessLevel::kReadOnly));
        });
        seller = AddAccount(File(), u"Seller", sellers, u"sell-pw");
    }

    /// On Ada, the seller's own customer.
    ScriptWriter OnAda() {
        ScriptWriter script = Script();
        script.Add(kGoToLayout).Layout(customers.layout).Add(kGoToRecord).Choice(StepChoice::Record::kFirst);
        return script;
    }
    static ScriptWriter& SetByName(ScriptWriter& script, const unistring& field, const unistring& value) {
        return script.Add(kSetFieldByName)
            .Flag(StepFlag::SetFieldByName::kTargetName)
            .Calc(u"\"" + field + u"\"", 1)
            .Calc(u"\"" + value + u"\"");
    }
    static ScriptWriter& CommitAndNote(ScriptWriter& script) {
        return script.Add(kCommitRecord).Flag(StepFlag::kNoInteract).NoteError();
    }

    const DBFieldSpec owner = AddField(File(), customers.occurrence, u"Owner");
    DBAuthenticationInfo seller;
};

// Each road by which a script makes or changes a record judges the record as it is committed, and one that the
// seller's rights refuse is neither made nor changed: the commit fails with 200, which Get(LastError) gives.
TEST_F(LimitedRecordsTest, AScriptMakesAndChangesOnlyWhatTheRightsAllowAsCommitted) {
    const struct {
        const char* road;
        std::function<void(ScriptWriter&)> steps;
        const char* noted;
    } cases[] = {
        {"new record, own",
         [](ScriptWriter& s) { CommitAndNote(SetByName(s.Add(kNewRecord), u"Customers::Owner", u"Seller")); }, "0"},
        {"new record, handed over",
         [](ScriptWriter& s) { CommitAndNote(SetByName(s.Add(kNewRecord), u"Customers::Owner", u"Admin")); }, "200"},
        {"new record, no owner", [](ScriptWriter& s) { CommitAndNote(s.Add(kNewRecord)); }, "200"},
        {"duplicate, handed over",
         [](ScriptWriter& s) { CommitAndNote(SetByName(s.Add(kDuplicateRecord), u"Customers::Owner", u"Admin")); },
         "200"},
        {"own record, handed over", [](ScriptWriter& s) { CommitAndNote(SetByName(s, u"Customers::Owner", u"Admin")); },
         "200"},
        {"portal row of a handed over customer",
         [](ScriptWriter& s) {
             CommitAndNote(SetByName(SetByName(s, u"Invoices::Item", u"Box"), u"Customers::Owner", u"Admin"));
         },
         "200"},
        // Reverting it ends the script.
        {"reverted transaction",
         [](ScriptWriter& s) {
             SetByName(s.Add(kOpenTransaction).Add(kNewRecord), u"Customers::Owner", u"Admin").Add(kAbortTransaction);
         },
         ""},
        {"transaction that fails part of the way",
         [](ScriptWriter& s) {
             SetByName(
                 SetByName(s.Add(kOpenTransaction).Add(kNewRecord), u"Customers::Owner", u"Seller").Add(kNewRecord),
                 u"Customers::Owner", u"Admin")
                 .Add(kCommitTransaction)
                 .NoteError();
         },
         "200"},
    };
    std::vector<HBAbstractKey> scripts;
    for (const auto& test : cases) {
        ScriptWriter script = OnAda();
        test.steps(script);
        scripts.push_back(script.Commit());
    }
    // A refused record stays open in the window, as it was when the commit failed, until it is reverted.
    const HBAbstractKey revert = Script().Add(kRevertRecord).Flag(StepFlag::kNoInteract).Commit();
    Reopen(seller);
    for (size_t index = 0; index < scripts.size(); ++index) {
        EXPECT_EQ(Run(scripts[index]), cases[index].noted) << cases[index].road;
        Run(revert);
    }
    Reopen();
    EXPECT_EQ(GetColumn(File(), customers.name), (Texts{"Ada", "Grace", "Linus", ""}));
    EXPECT_EQ(GetColumn(File(), owner), (Texts{"Seller", "", "", "Seller"}));
    EXPECT_EQ(GetColumn(File(), invoices.item), (Texts{"Tea", "Jam"}));
}

/// A clerk sees the customers that are not private and changes only its own, Linus and the many that follow him; the
/// same for their invoices. Ada, the first, is not even seen, and Grace may be seen and not changed. Invoices::ShipTo
/// looks up the customer's city.
class LimitedBulkTest : public testing::Test, public ScriptRunner {
protected:
    using ScriptRunner::Run;

    /// More than a batch of either bulk step.
    static constexpr int kMany = 600;

    LimitedBulkTest() {
        AddSampleRecords();
        EditRecord(File(), HBAbstractKey::FromSerial(1), {{owner, "Private"}});
        EditRecord(File(), HBAbstractKey::FromSerial(3), {{owner, "Clerk"}});
        DBTransaction filling;
        DBRecordCursor customer(File(), customers.occurrence);
        DBRecordCursor invoice(File(), invoices.occurrence);
        for (int i = 0; i < kMany; ++i) {
            Must(customer.Create(filling));
            Must(PutText(filling, customer, customers.city, "Paris"));
            Must(PutText(filling, customer, owner, "Clerk"));
        }
        // After Ada's two, one of Grace's and many of Linus's.
        Must(invoice.Create(filling));
        Must(PutText(filling, invoice, invoices.customerID, "2"));
        for (int i = 0; i < kMany; ++i) {
            Must(invoice.Create(filling));
            Must(PutText(filling, invoice, invoices.customerID, "3"));
        }
        Must(filling.Commit());
        // Linus has moved since his invoices were made.
        EditRecord(File(), HBAbstractKey::FromSerial(3), {{customers.city, "Turku"}});

        const HBAbstractKey clerks = AddPrivilegeSet(File(), u"Clerks", [&](DBPrivileges& set) {
            const DBAccess access(Level::kLimited, Level::kLimited, Level::kLimited, Level::kNone,
                                  DBAccessLevel::kReadWrite);
            const auto limit = [&](const HBAbstractKey& occurrence, const unistring& prefix) {
                const HBAbstractKey table = File().GetTableAliasCatalog().GetBaseTableKey(occurrence);
                Must(set.SetTableAccess(table, access));
                const auto formula = [&](const char16_t* rule) { return Text(prefix + rule); };
                Must(set.SetCalculation(table, Selector::kView, occurrence, formula(u"Owner <> \"Private\""),
                                        File().GetLocale()));
                for (const Selector selector : {Selector::kCreate, Selector::kEdit}) {
                    Must(set.SetCalculation(table, selector, occurrence, formula(u"Owner = Get(AccountName)"),
                                            File().GetLocale()));
                }
            };
            limit(customers.occurrence, u"");
            limit(invoices.occurrence, u"Customers::");
            Must(TFLayoutCatalog::SetDefaultPrivileges(set, DBAccessLevel::kReadOnly, DBAccessLevel::kReadWrite));
            Must(TFScriptCatalog::SetDefaultPrivileges(set, DBAccessLevel::kReadOnly));
        });
        clerk = AddAccount(File(), u"Clerk", clerks, u"clerk-pw");
    }

    /// Every record of the layout's table, and then the step.
    static ScriptWriter& OnAll(ScriptWriter& script, const HBAbstractKey& layout, bool inTransaction) {
        if (inTransaction) script.Add(kOpenTransaction);
        return script.Add(kGoToLayout).Layout(layout).Add(kShowAllRecords);
    }
    ScriptWriter& AddReplace(ScriptWriter& script) const {
        ReplaceSettings settings;
        settings.kind = ReplaceSettings::Kind::kCalculation;
        settings.table = customers.occurrence;
        settings.SetCalcFormulaText(Text(u"\"Oslo\""));
        script.Add(kReplaceFieldContents).Field(customers.city).Flag(StepFlag::kNoInteract);
        return script.With([&](ScriptStep& step, ScriptStepList& list) { settings.SaveSettings(list, step); });
    }
    static ScriptWriter& Finish(ScriptWriter& script, bool inTransaction) {
        script.NoteError();
        return inTransaction ? script.Add(kCommitTransaction).NoteError() : script;
    }

    const DBFieldSpec owner = AddField(File(), customers.occurrence, u"Owner");
    const DBFieldSpec shipTo = AddField(File(), invoices.occurrence, u"ShipTo", DBDataType::kText, [&](DBField& field) {
        field.SetOption(DBField::kEnterLookup);
        field.SetLookupDef({.source = customers.city, .context = invoices.occurrence});
    });
    DBAuthenticationInfo clerk;
};

// Over a found set that holds records that the clerk may not change, and one that it may not even see, each bulk step
// writes every record that it may and counts the others; inside a script transaction the first refusal ends the step,
// and the transaction changes nothing.
TEST_F(LimitedBulkTest, ABulkStepWritesEveryRecordThatTheRightsAllow) {
    ScriptWriter replace = Script();
    Finish(AddReplace(OnAll(replace, customers.layout, false)), false);
    ScriptWriter replaceInTransaction = Script();
    Finish(AddReplace(OnAll(replaceInTransaction, customers.layout, true)), true);
    ScriptWriter relookup = Script();
    Finish(OnAll(relookup, invoices.layout, false)
               .Add(kRelookupFieldContents)
               .Field(invoices.customerID)
               .Flag(StepFlag::kNoInteract),
           false);
    ScriptWriter relookupInTransaction = Script();
    Finish(OnAll(relookupInTransaction, invoices.layout, true)
               .Add(kRelookupFieldContents)
               .Field(invoices.customerID)
               .Flag(StepFlag::kNoInteract),
           true);
    const HBAbstractKey scripts[] = {replace.Commit(), replaceInTransaction.Commit(), relookup.Commit(),
                                     relookupInTransaction.Commit()};
    const auto count = [](const Texts& column, const char* text) { return std::ranges::count(column, text); };

    // The records as they were made: Ada's invoices look up London, Grace's London and Linus's Helsinki.
    Reopen(clerk);
    EXPECT_EQ(Run(scripts[1]), "200");
    EXPECT_EQ(Run(scripts[3]), "200");
    Reopen();
    EXPECT_EQ(count(GetColumn(File(), customers.city), "Oslo"), 0);
    EXPECT_EQ(count(GetColumn(File(), shipTo), "Helsinki"), kMany);

    Reopen(clerk);
    EXPECT_EQ(Run(scripts[2]), "200");
    EXPECT_EQ(Run(scripts[0]), "200");
    Reopen();
    const Texts cities = GetColumn(File(), customers.city);
    EXPECT_EQ(Texts(cities.begin(), cities.begin() + 3), (Texts{"London", "London", "Oslo"}));
    EXPECT_EQ(count(cities, "Oslo"), kMany + 1);
    const Texts shipped = GetColumn(File(), shipTo);
    EXPECT_EQ(Texts(shipped.begin(), shipped.begin() + 4), (Texts{"London", "London", "London", "Turku"}));
    EXPECT_EQ(count(shipped, "Turku"), kMany);
}

}  // namespace
}  // namespace Zelto::Test
