#include <gtest/gtest.h>

#include "basekit/text/Text.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "datacore/security/DBPrivileges.h"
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

}  // namespace
}  // namespace Zelto::Test
