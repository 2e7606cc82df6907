#include "engine/web/data/client/HLClient.h"

#include "basekit/locale/Locale.h"
#include "datacore/calc/DBData.h"
#include "datacore/records/cursor/DBRecordCursor.h"
#include "datacore/schema/DBField.h"
#include "engine/layout/TFLayout.h"
#include "support/datacore/RecordBuilder.h"
#include "support/engine/SolutionBuilder.h"

#include <gtest/gtest.h>

namespace Zelto::Test {
namespace {

/// Customers with a number, a timestamp and a phone of five repetitions, in a file that writes 1.234,5.
class FieldValuesTest : public testing::Test, public SmallSolution {
protected:
    FieldValuesTest() : SmallSolution(Locale(LocaleType::kGerman)) {
        number = AddField(File(), customers.occurrence, u"Score", DBDataType::kNumber);
        born = AddField(File(), customers.occurrence, u"Born", DBDataType::kTimeStamp);
        phone = AddField(File(), customers.occurrence, u"Phone", DBDataType::kText,
                         [](DBField& field) { field.SetMaxRepetitions(5); });
    }

    /// The values of a field of the first customer, shown with so many repetitions from `first` on.
    HLFieldEntries Read(DBFieldSpec field, uint32_t dateFormats = 0, int16_t repetitions = 1, int16_t first = 1,
                        HLDataOutputMode mode = kOutputByFieldName) {
        DBRecordCursor cursor(File(), customers.occurrence);
        cursor.GetNext();
        const TFLayout layout(Layouts(), customers.layout);
        field.SetRepetition(first);
        DBData buffer(File());
        HLFieldEntries values;
        HLClient::GetFieldValues(File(), layout, cursor, repetitions, DBField(File(), field), field, "Phone", values,
                                 buffer, mode, dateFormats);
        return values;
    }

    DBFieldSpec number;
    DBFieldSpec born;
    DBFieldSpec phone;
};

TEST_F(FieldValuesTest, WritesNumbersAsJSONNumbersWhateverTheFileSeparators) {
    struct Case {
        const char* stored;
        const char* text;
        int32_t kind;
    };
    for (const Case& c :
         {Case{"1.234,5", "1234.5", FieldValue::kNumericText}, Case{",5", "0.5", FieldValue::kNumericText},
          Case{"-,5", "-0.5", FieldValue::kNumericText}, Case{"12 kg", "12 kg", FieldValue::kText}}) {
        const HBAbstractKey record = AddRecord(File(), {{customers.name, "Ada"}});
        EditRecord(File(), record, {{number, c.stored}});
        DBRecordCursor cursor(File(), customers.occurrence, record);
        const TFLayout layout(Layouts(), customers.layout);
        DBData buffer(File());
        HLFieldEntries values;
        DBFieldSpec field = number;
        HLClient::GetFieldValues(File(), layout, cursor, 1, DBField(File(), field), field, "Score", values, buffer,
                                 kOutputByFieldName, 0);
        ASSERT_EQ(values.size(), 1u);
        EXPECT_EQ(values[0].second[0].text, c.text) << c.stored;
        EXPECT_EQ(values[0].second[0].kind, c.kind) << c.stored;
        EXPECT_FALSE(values[0].second[0].isEmpty()) << c.stored;
    }
}

TEST_F(FieldValuesTest, WritesTimestampsInTheChosenDateFormat) {
    AddRecord(File(), {{customers.name, "Ada"}, {born, "31.12.2024 13:05:09"}});
    EXPECT_EQ(Read(born, 0)[0].second[0].text, "12/31/2024 13:05:09");
    EXPECT_EQ(Read(born, 7)[0].second[0].text, "12/31/2024 13:05:09");
    EXPECT_EQ(Read(born, 2)[0].second[0].text, "2024-12-31T13:05:09");
    EXPECT_EQ(Read(born, 1)[0].second[0].text, "31.12.2024 13:05:09");
}

TEST_F(FieldValuesTest, NamesEachShownRepetition) {
    AddRecord(File(), {{customers.name, "Ada"}});
    HLFieldEntries values = Read(phone, 0, 3, 2);
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0].first, "Phone(2)");
    EXPECT_EQ(values[2].first, "Phone(4)");
    EXPECT_TRUE(values[1].second[0].isEmpty());
    values = Read(phone, 0, 2, 1, kOutputByFieldId);
    EXPECT_EQ(values[1].first, "Phone_2");
    EXPECT_EQ(Read(phone, 0, 1, 3)[0].first, "Phone");
}

}  // namespace
}  // namespace Zelto::Test
