/*
 * Checks the calculation functions that describe a file's design, mostly as pairs of a formula and
 * the text it must give. A test first builds the fields, layouts, value lists or relationships it
 * needs, then passes its pairs to a helper that opens a window and evaluates them. One test breaks
 * off long value lists through a task handler instead, and the last does without the fixture to
 * tie the functions to the life of sessions.
 */
#include "basekit/thread/TaskHandler.h"
#include "basekit/thread/Thread.h"
#include "datacore/calc/DBCalcFormula.h"
#include "datacore/schema/valuelists/DBValueList.h"
#include "engine/layout/objects/kinds/FieldLayoutObject.h"
#include "support/engine/SessionFixture.h"

#include <gtest/gtest.h>

namespace Zelto::Test {
namespace {

struct DesignFunctionsTest : testing::Test, SessionFixture {
    // The window is opened before the first formula because some answers, such as WindowNames,
    // come from the session's windows. Each failure prints its formula, which finds the case in a
    // long table.
    void Expect(std::initializer_list<std::pair<unistring, std::string>> cases) {
        Window();
        for (const auto& [formula, result] : cases) EXPECT_EQ(Evaluate(formula), result) << formula;
    }
    // The ID functions give keys as decimal serial values, so expected results are built the same
    // way rather than written as fixed numbers.
    static std::string ID(const HBAbstractKey& key) { return std::to_string(key.GetSerialKeyValue()); }
    std::string FileName() const { return Path().GetBasename().ToUTF8(); }
};

TEST_F(DesignFunctionsTest, ListWhatAFileHolds) {
    const HBAbstractKey sizes = AddValueList(File(), u"Sizes", u"S\rM");
    AddValueList(File(), u"Colours", u"red");
    Window().SetWindowName(u"Front");
    TFWindowModel& hidden = OpenWindow(invoices.layout);
    hidden.SetWindowName(u"Hidden");
    // A hidden window is still listed by WindowNames, after the one in front.
    hidden.HideWindow();
    // A related field's ID is prefixed with that of its table occurrence, just as its name is with
    // the occurrence's name. Invoices::Item stands fourth on the layout, so the fourth ID must
    // carry this prefix.
    const std::string related = ID(invoices.occurrence) + "::";
    Expect({
        {u"DatabaseNames", FileName()},
        {u"WindowNames", "Front\rHidden"},
        {u"LayoutNames(Get(FileName))", "Customers\rInvoices"},
        {u"LayoutIDs(\"\")", ID(customers.layout) + "\r" + ID(invoices.layout)},
        {u"LayoutNames(\"No such file\")", ""},
        {u"ScriptNames(\"\")", "Greet"},
        {u"Left(TableNames(\"\"); 9)", "Customers"},
        {u"ValueListNames(\"\")", "Sizes\rColours"},
        {u"ValueAt(ValueListIDs(\"\"); 1)", ID(sizes)},
        {u"ValueListItems(\"\"; \"sizes\")", "S\rM"},
        {u"FieldNames(\"\"; \"Customers\")", "ID\rName\rCity\rInvoices::Item\rInvoices::Amount"},
        {u"ValueAt(FieldIDs(\"\"; \"Customers\"); 4)", related + ID(invoices.item.GetFieldKey())},
        {u"FieldNames(\"\"; \"Nothing\")", ""},
        {u"LayoutObjectNames(\"\"; \"Customers\")", "id\rname\rcity\rinvoices\r<\ritem\ramount\r>"},
    });
}

TEST_F(DesignFunctionsTest, TheItemsOfALongValueListHearAStop) {
    /// Lets the work go on for its first report only.
    class StopAtSecond : public TaskHandler {
    public:
        // The first report counts 1 and goes on, the second counts 2 and stops. A third report
        // would mean that the stop was not heard.
        bool Continue(Task&) override { return ++reports < 2; }
        int reports = 0;
    };
    unistring values;
    // The list has to be long enough for the work to report at least twice; a short one would be
    // finished before the stop.
    for (int i = 0; i < 100'000; ++i) values += u"v" + unistring::NumToString(i) + u"\r";
    AddValueList(File(), u"Many", values);
    // The values of a field's list may all come from one record's text.
    AddRecord(File(), {{customers.name, values.ToUTF8()}});
    // Created without values and then switched to take them from the Name field, where the single
    // long record supplies them all.
    const HBAbstractKey names = AddValueList(File(), u"Names", {});
    DBValueList list(File(), names);
    Must(list.Open());
    list.SetType(DBValueList::ValueListType::kField);
    list.SetPrimaryFieldSpec(customers.name);
    Must(list.Commit());

    TFWindowModel& window = Window();
    for (const char16_t* name : {u"Many", u"Names"}) {
        SCOPED_TRACE(unistring(name).ToUTF8());
        DBCalcFormula items(File());
        Must(items.Set(u"ValueListItems(\"\"; \"" + unistring(name) + u"\")", window.GetLayout().GetTableAliasKey()));
        // A new handler for each list, so that both start counting at zero. It is declared before
        // its scope and therefore outlives it.
        StopAtSecond handler;
        const ScopedTaskHandler scope(&handler);
        DBData result;
        EXPECT_EQ(Error(window.SolveCalculation(result, &items, 1, false)), Error::kUserCanceled);
        EXPECT_EQ(handler.reports, 2);
    }
}

TEST_F(DesignFunctionsTest, DescribeFieldsAndTheirObjects) {
    const DBFieldSpec tags = AddField(File(), customers.occurrence, u"Tags", DBDataType::kText, [](DBField& field) {
        field.SetMaxRepetitions(4);
        field.SetIndexingChoice(DBField::IndexChoice::kAll);
        field.SetMemberData(KDescription, unistring(u"Free words"));
    });
    AddCalculatedField(File(), customers.occurrence, u"Now", DBDataType::kDate, u"1", DBField::kUnstored);
    LayoutBuilder card(File(), u"Card", customers.occurrence);
    FieldLayoutObject& object = card.AddField(tags);
    // A negative number of repetitions lays them out horizontally: -3 is reported as "3
    // horizontal". The field itself has 4, which is what FieldType gives.
    object.SetNumOfReps(-3);
    // Set as left, top, width and height, but reported as left, top, right, bottom and rotation:
    // 10 + 30 = 40 and 20 + 40 = 60, hence "10 20 40 60 0".
    object.SetBounds({10, 20, 30, 40});
    object.SetDisplayType(FieldDisplayType::kDropDownCalendar);
    card.Commit();
    // Three customers take the serial numbers 1 to 3, so the next value is 4.
    AddSampleRecords();
    Expect({
        {u"FieldType(\"\"; \"Tags\")", "Standard Text Indexed 4"},
        {u"FieldType(\"\"; \"Now\")", "UnstoredCalc Date Unindexed 1"},
        {u"FieldType(\"\"; \"Invoices::Total\")", "Summary Number Unindexed 1"},
        {u"FieldType(\"\"; \"Nothing\")", ""},
        {u"FieldComment(\"\"; \"Tags\")", "Free words"},
        {u"GetNextSerialValue(\"\"; \"ID\")", "4"},
        {u"GetNextSerialValue(\"\"; \"Name\")", ""},
        {u"FieldBounds(\"\"; \"Card\"; \"Tags\")", "10 20 40 60 0"},
        {u"FieldRepetitions(\"\"; \"Card\"; \"Tags\")", "3 horizontal"},
        {u"FieldStyle(\"\"; \"Card\"; \"Tags\")", "Calendar "},
        {u"FieldStyle(\"\"; \"Card\"; \"Name\")", ""},
    });
}

// Each relationship is told from the side of the occurrence asked about, with the related field on
// the left. Amount less than Dearer's amount therefore reads Dearer::Amount > Invoices::Amount
// from Invoices. The Delete and Create options show up only when looking from Customers towards
// Invoices.
TEST_F(DesignFunctionsTest, DescribeRelationshipsFromEitherSide) {
    const HBAbstractKey dearer = AddOccurrence(File(), u"Dearer", invoices.occurrence);
    Relate(File(), invoices.amount, {dearer, invoices.amount.GetFieldKey()}, DBJoinPred::Type::kLess);
    const std::string source = "Source:" + FileName();
    Expect({
        {u"RelationInfo(\"\"; \"Customers\")",
         source + "\rTable:Invoices\rOptions:Delete Create\rInvoices::CustomerID = Customers::ID"},
        {u"RelationInfo(\"\"; \"Invoices\")",
         source + "\rTable:Customers\rOptions:\rCustomers::ID = Invoices::CustomerID\r\r" + source +
             "\rTable:Dearer\rOptions:\rDearer::Amount > Invoices::Amount"},
        {u"FieldNames(\"\"; \"Dearer\")", "CustomerID\rItem\rAmount\rTotal"},
    });
}

TEST(DesignFunctionsInstallTest, LastAsLongAsAnySession) {
    const EngineDatabase database;
    // Only parses the formula and evaluates nothing, so it tells whether the function name is
    // known at that moment.
    const auto parses = [&] { return DBCalcFormula(database.File()).Set(u"LayoutNames(\"\")", KUnknown).IsOK(); };
    {
        // Two sessions overlap, and the end of the inner one must not take the functions away from
        // the outer. They go when the outer ends, and the same formula then fails to parse.
        const TFSession outer;
        { const TFSession inner; }
        EXPECT_TRUE(parses());
    }
    EXPECT_FALSE(parses());
}

}  // namespace
}  // namespace Zelto::Test
