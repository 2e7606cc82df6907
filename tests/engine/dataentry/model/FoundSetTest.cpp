/*
 * Checks which records a window shows after finds, sorts, omissions and replacements, and which of
 * them is current afterwards. The data starts as three customers, Ada and Grace in London and
 * Linus in Helsinki. A typed find goes through find mode, where a request is filled in like a
 * record and FindRecords turns it into a found set. Replace and relookup go from record to record,
 * and their tests read the committed values to see which ones were reached.
 */
#include "basekit/thread/Task.h"
#include "basekit/thread/TaskHandler.h"
#include "basekit/thread/Thread.h"
#include "datacore/calc/DBCalcFormula.h"
#include "support/engine/DataEntryFixture.h"

namespace Zelto::Test {
namespace {

class FoundSetTest : public DataEntryFixture {
protected:
    enum How { kFind, kConstrain, kExtend };

    // Neither flag is set for kFind, which starts afresh; the other two work on the found set that
    // is there. The error is handed back unchecked, as several tests expect one.
    DBError Find(How how, const DBFieldSpec& field, const unistring& criterion) {
        Must(Window().EnterFindMode(true));
        Fill(field, criterion);
        return Model().FindRecords(how == kConstrain, how == kExtend);
    }

    void ReplaceWithFormula(const unistring& text) {
        // Copies the text, because the callback runs later, when the replace asks for its
        // settings.
        Host().specifyReplace = [this, text](ReplaceSettings& settings) {
            DBCalcFormulaPtr formula(new DBCalcFormula(File()));
            Must(formula->Set(text, customers.occurrence));
            settings.kind = ReplaceSettings::Kind::kCalculation;
            settings.AdoptCalcFormula(formula);
        };
    }
};

TEST_F(FoundSetTest, FindsConstrainsAndExtends) {
    Must(Find(kFind, customers.city, u"London"));
    EXPECT_EQ(FoundNames(), (Texts{"Ada", "Grace"}));
    EXPECT_TRUE(Window().IsInMode(UserMode::kBrowse));
    Must(Find(kConstrain, customers.id, u">1"));
    EXPECT_EQ(FoundNames(), Texts{"Grace"});
    // A criterion on a related field finds the parent: Ada has an invoice for Tea. She joins Grace
    // in record order, not in the order found.
    Must(Find(kExtend, invoices.item, u"Tea"));
    EXPECT_EQ(FoundNames(), (Texts{"Ada", "Grace"}));
    Must(Model().FindOmittedRecords());
    EXPECT_EQ(CurrentName(), "Linus");

    EXPECT_EQ(Find(kFind, customers.city, u""), Error::kFindCriteriaEmpty);
    EXPECT_EQ(FoundNames(), Texts{"Linus"});
    Must(Model().FindAllRecords());
    EXPECT_EQ(Window().GetCursor().GetRowOffset(), 3);
    EXPECT_EQ(Find(kFind, customers.city, u"Rome"), Error::kNoRecordsMatch);
    EXPECT_EQ(FoundNames(), Texts{});
}

TEST_F(FoundSetTest, AnOmitRequestTakesAwayFromTheOthers) {
    Must(Window().EnterFindMode(true));
    Fill(customers.city, u"London");
    Must(Model().CreateRow(true, false, false, true));
    EXPECT_EQ(Focus(), "city");
    Fill(customers.name, u"Ada");
    // Applies to the current request, the second one, so it has to follow CreateRow. London gives
    // Ada and Grace, and the omit request takes Ada away.
    Model().SetOmitRequest(true, false);
    Must(Model().FindRecords(false, false));
    EXPECT_EQ(FoundNames(), Texts{"Grace"});
}

TEST_F(FoundSetTest, ModifyingAFailedFindKeepsTheRequestAndTheFoundSet) {
    Host().modifiesFailedFinds = true;
    EXPECT_EQ(Find(kFind, customers.city, u"Rome"), Error::kRetry);
    EXPECT_TRUE(Window().IsInMode(UserMode::kFind));
    EXPECT_EQ(Edited(), "Rome");
    EXPECT_EQ(FoundNames().size(), 3u);
}

TEST_F(FoundSetTest, ACancelledFindPutsTheFoundSetBackButAnExtendStands) {
    Must(Find(kFind, customers.city, u"London"));
    Host().cancelsFinds = true;
    EXPECT_EQ(Find(kConstrain, customers.id, u">2"), Error::kUserCanceled);
    EXPECT_EQ(FoundNames(), (Texts{"Ada", "Grace"}));
    EXPECT_TRUE(Window().IsInMode(UserMode::kBrowse));
    // Extending only adds records, so nothing is kept to put back.
    EXPECT_EQ(Find(kExtend, customers.city, u"Helsinki"), Error::kUserCanceled);
    EXPECT_EQ(FoundNames().size(), 3u);
}

TEST_F(FoundSetTest, AsksOnceWhetherTheTenthRequestIsMeant) {
    Must(Window().EnterFindMode(true));
    Alerts().answer = 2;
    // One request exists already, so the ninth call would make the tenth. It is declined without
    // an error, and the two calls after it go through unasked: 1 + 11 - 1 = 11.
    for (int i = 0; i < 11; ++i) Must(Model().CreateRow(true, false, false, true));
    EXPECT_EQ(Alerts().questions, Numbers{3306});
    EXPECT_EQ(Window().GetCursor().GetRowCount(), 11);
}

TEST_F(FoundSetTest, FindsWhatMatchesTheSelectionOrAQuickFind) {
    EXPECT_EQ(Model().FindMatchingRecords(false, false, nullptr), Error::kCommandInvalid);
    Must(Enter(customers.city));
    // Only the selected L counts; London begins with it, while Helsinki merely contains one.
    Active().DoSetSelection(0, 1);
    Must(Model().FindMatchingRecords(false, false, nullptr));
    EXPECT_EQ(FoundNames(), (Texts{"Ada", "Grace"}));

    EXPECT_EQ(Model().QuickFind(u""), Error::kQuickFindEmpty);
    EXPECT_EQ(Model().QuickFind(u"nobody"), Error::kQuickFindNoMatch);
    EXPECT_EQ(FoundNames(), (Texts{"Ada", "Grace"}));
    EXPECT_EQ(CurrentName(), "Ada");
    // Reaches Linus although he is outside the found set of two, and matches the start of Helsinki
    // without regard to case.
    Must(Model().QuickFind(u"hels"));
    EXPECT_EQ(CurrentName(), "Linus");
}

TEST_F(FoundSetTest, SortsAndOmitsFromTheCurrentRecordOn) {
    const DBSortSpec byName{DBSortSpec::Entry(customers.name, DBSortSpec::Entry::SortOrder::kDescending)};
    Fill(customers.name, u"Hedy");
    Must(Model().SortRecords(false, &byName));
    EXPECT_EQ(FoundNames(), (Texts{"Linus", "Hedy", "Grace"}));
    Must(Model().UnsortRecords());
    EXPECT_EQ(FoundNames(), (Texts{"Hedy", "Grace", "Linus"}));
    Must(Model().SortRecords(false, nullptr));

    // The null sort repeated the order by name, in which Hedy is second of three, so Hedy and
    // Grace can go. In record order it would be 3.
    EXPECT_EQ(Model().GetOmitMaximum(), 2);
    Must(Model().OmitRecords(false, -1));
    // Ten is cut down to what remains from the current record on; Linus sorts ahead of it and
    // stays.
    Must(Model().OmitRecords(false, 10));
    EXPECT_EQ(FoundNames(), Texts{"Linus"});
    EXPECT_EQ(CurrentName(), "Linus");

    Must(Window().EnterFindMode(true));
    EXPECT_EQ(Model().SortRecords(false, &byName), Error::kCommandUnavailable);
    EXPECT_EQ(Model().OmitRecords(false, 1), Error::kCommandUnavailable);
}

TEST_F(FoundSetTest, ReplacePassesOverALockedRecordAndCountsIt) {
    EXPECT_EQ(Model().ReplaceRecords(), Error::kCommandInvalid);
    // Has to be kept in a variable, since the lock lasts only as long as this value does.
    const auto lock = LockCustomer(2);
    Fill(customers.city, u"Oslo");
    EXPECT_EQ(Model().ReplaceRecords(), Error::kRecordLocked);
    EXPECT_EQ(Host().failedRecords, u"1");
    Must(Model().Commit());
    EXPECT_EQ(Committed(customers.city), (Texts{"Oslo", "London", "Oslo"}));
}

TEST_F(FoundSetTest, ReplaceNumbersTheRecordsAndCalculatesRelatedOnes) {
    Host().specifyReplace = [](ReplaceSettings& settings) {
        settings.kind = ReplaceSettings::Kind::kSerialNumbers;
        settings.SetSerialStartValue(u"1");
        settings.increment = 10;
        settings.updateNextSerial = true;
    };
    Must(Enter(customers.id));
    Must(Model().ReplaceRecords());
    // Start 1 and step 10 give 1, 11 and 21, and 31 becomes the next serial value. Ada keeps 1, so
    // her invoices still belong to her in the half below.
    EXPECT_EQ(Committed(customers.id), (Texts{"1", "11", "21"}));
    EXPECT_EQ(DBField(File(), customers.id).GetNextSerialValue(), u"31");

    ReplaceWithFormula(u"Name & Invoices::Amount");
    Must(Enter(invoices.item, 1));
    Must(Model().ReplaceRecords());
    EXPECT_EQ(Committed(invoices.item), (Texts{"Ada5", "Ada7"}));
    // What is shown must not be written back over the new value.
    EXPECT_EQ(Edited(), "Ada5");
}

TEST_F(FoundSetTest, ACancelledReplaceKeepsItsWholeBatches) {
    struct CancelsLate : TaskHandler {
        // Stops the task at 1200 of 1303 records, in the middle of the second batch. The 1000 of
        // the first batch are kept, and those after them are undone.
        bool Continue(Task& task) override { return task.GetCurrent() < 1200; }
    } handler;
    DBTransaction filling(true);
    DBRecordCursor cursor(File(), customers.occurrence);
    for (int i = 0; i < 1300; ++i) Must(cursor.Create(filling));
    Must(filling.Commit());

    ReplaceWithFormula(u"\"Oslo\"");
    Must(Enter(customers.city));
    const ScopedTaskHandler cancelling(&handler);
    EXPECT_EQ(Model().ReplaceRecords(), Error::kUserCanceled);
    EXPECT_EQ(std::ranges::count(Committed(customers.city), "Oslo"), 1000);
}

TEST_F(FoundSetTest, RelookupPassesOverALockedRecordAndCountsIt) {
    const DBFieldSpec shipTo = AddField(File(), invoices.occurrence, u"ShipTo", DBDataType::kText, [&](DBField& field) {
        field.SetOption(DBField::kEnterLookup);
        field.SetLookupDef({.source = customers.city, .context = invoices.occurrence});
    });
    DBTransaction lock;
    DBRecordCursor first(OtherUser(), invoices.occurrence);
    first.Get(1);
    Must(lock.Add(first));

    Must(Window().GotoLayout(invoices.layout));
    Must(Enter(invoices.item));
    EXPECT_EQ(Model().RelookupRecords(), Error::kNotLookupMatchField);
    Must(Enter(invoices.customerID));
    EXPECT_EQ(Model().RelookupRecords(), Error::kRecordLocked);
    EXPECT_EQ(Host().failedRecords, u"1");
    // The locked first invoice keeps the empty value it has had since the field was added; the
    // second gets the city of customer 1.
    EXPECT_EQ(Committed(shipTo), (Texts{"", "London"}));
}

}  // namespace
}  // namespace Zelto::Test
