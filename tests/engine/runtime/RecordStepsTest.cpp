#include <gtest/gtest.h>

#include "datacore/records/sets/DBResultSet.h"
#include "engine/session/TFWindowModel.h"
#include "support/datacore/RecordBuilder.h"
#include "support/engine/ScriptRunner.h"

namespace Zelto::Test {
namespace {

using enum StepId;

namespace Related = StepFlag::GoToRelatedRecord;

class RecordStepsTest : public testing::Test, public ScriptRunner {
protected:
    using ScriptRunner::Run;

    RecordStepsTest() { AddSampleRecords(); }

    /// From the customer with that number. Notes the error, the layout, the found count and the item.
    std::string GoToInvoices(const unistring& customer, uint32_t flags) {
        return Run(Script()
                       .Add(kGoToLayout)
                       .Layout(customers.layout)
                       .Add(kGoToRecord)
                       .Choice(StepChoice::Record::kByCalculation)
                       .Calc(customer)
                       .Add(kGoToRelatedRecord)
                       .Layout(invoices.layout)
                       .Flag(flags)
                       .With([&](ScriptStep& step, ScriptStepList& list) {
                           step.SetTableAliasKey(list, invoices.occurrence, 0);
                       })
                       .NoteError()
                       .Note(u"Get(LayoutName)")
                       .Note(u"Get(FoundCount) & Invoices::Item"));
    }
    Texts FoundNames() { return GetColumn(Window().GetFoundSet(), customers.name); }
};

TEST_F(RecordStepsTest, CreatesChangesAndDeletesRecords) {
    Run(Script()
            .Add(kNewRecord)
            .SetField(customers.name, u"\"Zoe\"")
            .Add(kSetFieldByName)
            .Flag(StepFlag::SetFieldByName::kTargetName)
            .Calc(u"\"Invoices::Item\"", 1)
            .Calc(u"\"Ink\"")
            .Add(kSetNextSerialValue)
            .Field(customers.id)
            .Calc(u"50")
            .Add(kDuplicateRecord)
            .Add(kGoToRecord)
            .Choice(StepChoice::Record::kFirst)
            .Add(kDeleteRecord)
            .Flag(StepFlag::kNoInteract)
            .SetField(customers.name, u"\"reverted\"")
            .Add(kRevertRecord)
            .Flag(StepFlag::kNoInteract));
    EXPECT_EQ(GetColumn(Reopen(), customers.name), (Texts{"Grace", "Linus", "Zoe", "Zoe"}));
    EXPECT_EQ(GetColumn(File(), customers.id), (Texts{"2", "3", "4", "50"}));
    EXPECT_EQ(GetColumn(File(), invoices.item), Texts{"Ink"});
}

TEST_F(RecordStepsTest, GoToRecordStaysWithinTheFoundSet) {
    const HBAbstractKey go = Script()
                                 .Add(kGoToRecord)
                                 .Choice(StepChoice::Record::kByCalculation)
                                 .Calc(u"Get(ScriptParameter)")
                                 .Flag(StepFlag::kExitAfterLast)
                                 .NoteError()
                                 .Note(u"Get(RecordNumber)")
                                 .Commit();
    EXPECT_EQ(Run(go, u"2"), "0 2");
    EXPECT_EQ(Run(go, u"9"), "101 3");
    EXPECT_EQ(Run(go, u"-1"), "101 1");
    // Outside a loop, exiting after the last one ends the script.
    EXPECT_EQ(
        Run(Script().Add(kGoToRecord).Choice(StepChoice::Record::kPrevious).Flag(StepFlag::kExitAfterLast).Note(u"1")),
        "");
}

TEST_F(RecordStepsTest, FindsByRequestsAndByText) {
    EXPECT_EQ(Run(Script()
                      .Add(kEnterFindMode)
                      .SetField(customers.id, u"\">1\"")
                      .Add(kNewRecord)
                      .SetField(customers.name, u"\"Linus\"")
                      .Add(kOmitRecord)
                      .Add(kPerformFind)
                      .Note(u"Get(FoundCount) & Customers::Name")
                      .Add(kPerformQuickFind)
                      .Calc(u"\"nowhere\"")
                      .NoteError()),
              "1Grace 401");
}

TEST_F(RecordStepsTest, InsertsAtTheSelection) {
    EXPECT_EQ(Run(Script()
                      .SetField(customers.name, u"\"e\u0301bc\"")
                      .Add(kSetSelection)
                      .Field(customers.name)
                      .Calc(u"2")
                      .Calc(u"2", 1)
                      .Add(kInsertText)
                      .Literal(u"X")
                      .Add(kCommitRecord)
                      .Note(u"Customers::Name")
                      .SetField(customers.name.WithRepetition(0), u"1")
                      .Calc(u"0", ScriptStep::kTargetRepetitionSlot)
                      .NoteError()),
              "e\u0301Xc 111");
}

TEST_F(RecordStepsTest, WalksThePortalRows) {
    EXPECT_EQ(Run(Script()
                      .Add(kGoToPortalRow)
                      .Choice(StepChoice::Record::kFirst)
                      .Add(kLoop)
                      .Note(u"Get(ActivePortalRow) & Invoices::Item")
                      .Add(kGoToPortalRow)
                      .Choice(StepChoice::Record::kNext)
                      .Flag(StepFlag::kExitAfterLast)
                      .Add(kEndLoop)
                      .SetField(invoices.item, u"\"Ink\"")
                      .Add(kCommitRecord)),
              "1Tea 2Jam 3");
    EXPECT_EQ(GetColumn(File(), invoices.item), (Texts{"Tea", "Jam", "Ink"}));
}

TEST_F(RecordStepsTest, GoesToRelatedRecords) {
    AddRecord(File(), {{invoices.customerID, "3"}, {invoices.item, "Fish"}});
    EXPECT_EQ(GoToInvoices(u"1", Related::kShowOnlyRelated), "0 Invoices 2Tea");
    EXPECT_EQ(GoToInvoices(u"3", 0), "0 Invoices 3Fish");
    EXPECT_EQ(GoToInvoices(u"2", Related::kShowOnlyRelated), "101 Customers 3");
    EXPECT_EQ(GoToInvoices(u"2", Related::kShowOnlyRelated | Related::kMatchAllRecords), "101 Invoices 3Tea");
    EXPECT_EQ(GoToInvoices(u"3", Related::kShowOnlyRelated | Related::kShowInNewWindow), "0 Invoices 1Fish");
    EXPECT_EQ(Session().GetWindowCount(), 2u);
}

TEST_F(RecordStepsTest, ShowsAListOfRecordsInItsOrder) {
    const HBAbstractKey show =
        Script().Add(kGoToRecordList).Choice(StepChoice::Layout::kOriginal).Calc(u"Get(ScriptParameter)", 7).Commit();
    const struct {
        const char16_t* list;
        int error;
        Texts names;
    } kCases[] = {
        {uR"([3, "1-2", {"recordId": "3"}, {}, "x"])", 0, {"Linus", "Ada", "Grace"}},
        {u"3\r1-1", 0, {"Linus", "Ada"}},
        {uR"([{"recordId": 2}, -1])", 101, {"Grace"}},
        {uR"(["2-18446744073709551615"])", 101, {"Grace", "Linus"}},
        {u"3-1", 401, {}},
    };
    for (const auto& [list, error, names] : kCases) {
        Run(show, list);
        EXPECT_EQ(lastError.GetNumber(), error) << unistring(list);
        EXPECT_EQ(FoundNames(), names) << unistring(list);
    }
}

TEST_F(RecordStepsTest, GoesToLayoutsAndBack) {
    EXPECT_EQ(Run(Script()
                      .Add(kGoToLayout)
                      .Choice(StepChoice::Layout::kNameByCalculation)
                      .Calc(u"\"invoices\"", 5)
                      .Note(u"Get(LayoutName)")
                      .Add(kGoToLayout)
                      .Choice(StepChoice::Layout::kNumberByCalculation)
                      .Calc(u"1.5", 5)
                      .NoteError()
                      .Add(kGoToLayout)
                      .Choice(StepChoice::Layout::kOriginal)
                      .Note(u"Get(LayoutName)")
                      .Add(kViewAs)
                      .Choice(StepChoice::View::kCycle)
                      .Note(u"Get(ViewStyle)")),
              "Invoices 105 Customers 1");
}

TEST_F(RecordStepsTest, OpensWindowsAndCards) {
    const auto asCard = [](ScriptStep& step, ScriptStepList& list) {
        step.SetNumericData(list, WindowStyle::kCard, 0);
    };
    EXPECT_EQ(Run(Script()
                      .Add(kNewWindow)
                      .Layout(HBAbstractKey(99))
                      .Calc(u"\"Second\"")
                      .Calc(u"500", 1)
                      .Calc(u"1000", 2)
                      .NoteError()
                      .Note(u"Get(WindowName) & Get(LayoutName)")
                      .Add(kNewWindow)
                      .Choice(StepChoice::Layout::kOriginal)
                      .With(asCard)
                      .Note(u"Round(Get(WindowWidth); 0)")
                      .Add(kNewWindow)
                      .With(asCard)
                      .NoteError()),
              "105 SecondCustomers 800 3");
    EXPECT_EQ(Session().GetWindowCount(), 3u);
}

}  // namespace
}  // namespace Zelto::Test
