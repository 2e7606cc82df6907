#include "DataServiceFixture.h"

#include "datacore/records/cursor/DBRecordCursor.h"
#include "datacore/schema/DBRelation.h"
#include "engine/session/TFWindowModel.h"
#include "engine/web/data/HLUtils.h"
#include "engine/web/data/client/HLClient.h"

namespace Zelto::Test {
namespace {

class FieldWritingTest : public DataServiceTest {
protected:
    FieldWritingTest() {
        Must(window->GotoLayout(customers.layout));
        EXPECT_TRUE(window->GetRecordCursor().Get(1));
    }

    /// Writes one value into Ada through the layout, and commits it.
    DBError Write(const std::string& name, const std::string& text) {
        HLClient::FieldValues values{{name, FieldValue{}}};
        values[0].second.text = text;
        std::vector<HLPortalData> noPortals;
        const DBError error =
            HLClient::SetRecordFields(spec, window->GetLayout(), File(), window->GetRecordCursor(),
                                      *manager->getTransaction(), values, noPortals, false, false, false, nullptr);
        return manager->commitOrAbort(spec, error);
    }
    /// Ada's committed value.
    std::string Stored(const DBFieldSpec& field) { return Committed(field).at(0); }

    const DBFieldSpec born = AddField(File(), customers.occurrence, u"Born", DBDataType::kDate);
    const DBFieldSpec opens = AddField(File(), customers.occurrence, u"Opens", DBDataType::kTime);
    const DBFieldSpec total = AddField(File(), customers.occurrence, u"Total", DBDataType::kNumber);
    const DBFieldSpec seen = AddField(File(), customers.occurrence, u"Seen", DBDataType::kTimeStamp);
    const DBFieldSpec fixed = AddField(File(), customers.occurrence, u"Fixed", DBDataType::kText,
                                       [](DBField& field) { field.SetOption(DBField::kProhibitModification); });
    const DBFieldSpec phones = AddField(File(), customers.occurrence, u"Phones", DBDataType::kText,
                                        [](DBField& field) { field.SetMaxRepetitions(3); });
    const DBFieldSpec shout =
        AddCalculatedField(File(), customers.occurrence, u"Shout", DBDataType::kText, u"Upper(Name)");
    const DBFieldSpec motto = AddField(File(), customers.occurrence, u"Motto", DBDataType::kText,
                                       [](DBField& field) { field.SetOption(DBField::kGlobal); });
};

TEST_F(FieldWritingTest, ResolvesNamesAgainstTheLayout) {
    struct Case {
        const char* name;
        DBError error;
    };
    const Case cases[] = {
        // Qualified with the layout's own occurrence, or not shown on the layout: still the record's own field.
        {"Customers::City", {}},
        {"Born", {}},
        {"Phones(3)", {}},
        {"Phones(4)", Error::kRepetitionInvalid},
        {"Phones(0)", Error::kRepetitionInvalid},
        {"Phones(x)", Error::kRepetitionInvalid},
        {"Phones)(2", Error::kFieldMissing},
        {"Phones(2)x", Error::kFieldMissing},
        {"City.", Error::kParameterInvalid},
        {"Nope", Error::kFieldMissing},
        {"Nope::City", Error::kTableMissing},
        // A related field that the layout does not show.
        {"Invoices::CustomerID", Error::kFieldMissing},
        {"Shout", Error::kFieldNotModifiable},
    };
    for (const Case& c : cases) EXPECT_EQ(Write(c.name, "1/2/2003"), c.error) << c.name;
    EXPECT_EQ(Stored(customers.city), "1/2/2003");
    EXPECT_EQ(Stored(born), "1/2/2003");
    EXPECT_EQ(GetText(window->GetRecordCursor(), phones.WithRepetition(3)), "1/2/2003");
}

TEST_F(FieldWritingTest, ReadsDatesAndTimesInTheRequestsFormat) {
    EXPECT_EQ(Write("Born", "31/1/2020"), Error::kDateInvalid);
    EXPECT_EQ(Write("Opens", "half past"), Error::kTimeInvalid);
    EXPECT_EQ(Write("Seen", "1/31/2020"), Error::kDateInvalid);
    EXPECT_EQ(Write("Born", "1/31/2020"), Error::kNone);
    const std::string canonical = Stored(born);
    EXPECT_EQ(Write("Opens", "13:05:09"), Error::kNone);
    EXPECT_EQ(Write("Seen", "1/31/2020 13:05:09"), Error::kNone);
    EXPECT_NE(Stored(seen), "");

    spec.dateFormats = 2;
    EXPECT_EQ(Write("Born", "1/31/2020"), Error::kDateInvalid);
    EXPECT_EQ(Write("Born", "2020-01-31"), Error::kNone);
    EXPECT_EQ(Stored(born), canonical);
    // Times ignore the date format.
    EXPECT_EQ(Write("Opens", "13:05:10"), Error::kNone);

    // An empty text clears the field.
    EXPECT_EQ(Write("Born", ""), Error::kNone);
    EXPECT_EQ(Stored(born), "");
}

TEST_F(FieldWritingTest, ANumberFieldTakesOnlyATextThatIsANumberWhole) {
    // As an import reads them: "12,50" would read as 1250, since a comma separates thousands.
    for (const char* refused : {"12,50", "abc", "1-2", "2026-01-01", "$12", "1,23,456"}) {
        const DBError error = Write("Total", refused);
        EXPECT_EQ(error, Error::kNumberInvalid) << refused;
        EXPECT_EQ(HLUtils::GetAnswerMessage(error),
                  "The value is not a valid number for the field \"Total\": \"" + std::string(refused) + "\"");
    }
    EXPECT_EQ(Stored(total), "");
    for (const char* number : {"12.50", "-1,234.5", " 7 ", "1e3"}) {
        EXPECT_EQ(Write("Total", number), Error::kNone) << number;
        EXPECT_EQ(Stored(total), number);
    }
    // A date that is no date names its field the same way.
    EXPECT_EQ(HLUtils::GetAnswerMessage(Write("Born", "31/1/2020")),
              "The value is not a valid date for the field \"Born\": \"31/1/2020\"");
}

TEST_F(FieldWritingTest, AFieldThatMayNotBeModifiedTakesValuesOnlyFromScripts) {
    EXPECT_EQ(Write("Fixed", "x"), Error::kFieldNotModifiable);
    spec.prohibitMode = HLResultSetSpec::kScriptMode;
    EXPECT_EQ(Write("Fixed", "x"), Error::kNone);
    EXPECT_EQ(Stored(fixed), "x");
}

TEST_F(FieldWritingTest, WritesGlobalFieldsOnly) {
    const auto apply = [&](const std::string& text) {
        const DBError error = HLClient::ApplyGlobalFieldValues(spec, File(), manager.get(), text);
        return manager->commitOrAbort(spec, error);
    };
    EXPECT_EQ(apply(R"({"Customers::Motto": "Hi"})"), Error::kNone);
    EXPECT_EQ(Evaluate(u"Customers::Motto", window), "Hi");
    // The faulty entries are passed over, and the others written.
    EXPECT_EQ(apply(R"({"Customers::Nope": "x", "Motto": "x", "Customers::Motto": "Ho"})"), Error::kWrongFieldType);
    EXPECT_EQ(apply(R"({"Customers::Name": "x"})"), Error::kWrongFieldType);
    EXPECT_EQ(apply(R"j({"Customers::Motto(70000)": "x"})j"), Error::kRepetitionInvalid);
    EXPECT_EQ(apply(R"({})"), Error::kFieldMissing);
    EXPECT_EQ(apply(R"({"Invoices::Item.0": "x"})"), Error::kFieldMissing);
    EXPECT_EQ(Evaluate(u"Customers::Motto", window), "Ho");
    EXPECT_EQ(Committed(customers.name), (Texts{"Ada", "Grace", "Linus"}));
}

TEST_F(FieldWritingTest, ARelatedFieldOutsidePortalsWritesTheFirstRelatedRecord) {
    LayoutBuilder form(File(), u"Latest", customers.occurrence);
    form.AddField(customers.name);
    form.AddField(invoices.item);
    Must(window->GotoLayout(form.Commit()));
    ASSERT_TRUE(window->GetRecordCursor().Get(1));
    EXPECT_EQ(Write("Invoices::Item", "Green tea"), Error::kNone);
    // Linus has no invoice yet: the value makes one.
    ASSERT_TRUE(window->GetRecordCursor().Get(3));
    EXPECT_EQ(Write("Invoices::Item", "Salt"), Error::kNone);
    EXPECT_EQ(Committed(invoices.item), (Texts{"Green tea", "Jam", "Salt"}));
    EXPECT_EQ(Committed(invoices.customerID).back(), "3");

    // Through a relationship that creates no records, the error says so.
    DBRelation relation(File(), relationship);
    Must(relation.Open());
    relation.SetOption(DBRelation::kCreateRight, false);
    Must(relation.Commit());
    ASSERT_TRUE(window->GetRecordCursor().Get(2));
    const DBError refused = Write("Invoices::Item", "Pepper");
    EXPECT_EQ(refused, Error::kRecordMissing);
    EXPECT_EQ(HLUtils::GetAnswerMessage(refused),
              R"(The relationship to "Invoices" does not allow creating related records)");
    EXPECT_EQ(Committed(invoices.item), (Texts{"Green tea", "Jam", "Salt"}));
}

TEST(FieldNameTest, TakesARepetitionOutOfAGlobalFieldName) {
    struct Case {
        const char* name;
        const char* field;
        int16_t repetition;
    };
    const Case cases[] = {
        {"Motto(2)", "Motto", 2},   {"Motto", "Motto", 1},       {"Motto(x)", "Motto", 1},
        {"Motto(2)b", "Mottob", 2}, {"Mo)tto(2", "Mo)tto(2", 1}, {"Motto(65537)", "Motto", 0},
        {"Motto(-1)", "Motto", 0},  {"Motto(1e2)", "Motto", 0},  {"Motto(2x)", "Motto", 0},
        {"Motto( 2 )", "Motto", 2},
    };
    for (const Case& c : cases) {
        HLFieldSpec spec;
        spec.fieldName = c.name;
        HLClient::SetRepetitionFromFieldName(spec);
        EXPECT_EQ(spec.fieldName, c.field) << c.name;
        EXPECT_EQ(spec.repetition, c.repetition) << c.name;
    }
    EXPECT_TRUE(HLClient::IsFieldOp("Name.op"));
    EXPECT_FALSE(HLClient::IsFieldOp("op"));
    HLFieldSpec related;
    EXPECT_TRUE(HLClient::IsRelatedField("Invoices::Item", related));
    EXPECT_EQ(related.tableName, "Invoices");
    EXPECT_FALSE(HLClient::IsRelatedField("A:B::C", related));
}

}  // namespace
}  // namespace Zelto::Test
