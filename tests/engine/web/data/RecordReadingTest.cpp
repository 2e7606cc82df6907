/*
 * Exercises how HLClient reads records: as a range of the found set, as one record with its portal
 * rows, and page by page through a saved cursor. The range tests go through Names, which moves the
 * window to the Customers layout and flattens the records read into one string that can be
 * compared. The paging test first has GetLayoutRowsByCursor fill a state, then hands that same
 * state to successive fetches, each of which goes on where the last one stopped.
 */
#include "DataServiceFixture.h"

#include "datacore/records/cursor/DBRecordCursor.h"
#include "engine/layout/TFLayout.h"
#include "engine/session/TFWindowModel.h"
#include "engine/web/data/HLSavedCursorState.h"
#include "engine/web/data/client/HLClient.h"

namespace Zelto::Test {
namespace {

/// Five customers, and a layout that shows the name twice and an invoice field in its portal.
class RecordReadingTest : public DataServiceTest {
protected:
    RecordReadingTest() {
        // C4 and C5 join Ada, Grace and Linus, so ranges can start, end and overrun inside a set
        // of five.
        for (int i = 4; i <= 5; ++i) AddRecord(File(), {{customers.name, "C" + std::to_string(i)}});
        LayoutBuilder form(File(), u"Twice", customers.occurrence);
        form.AddField(customers.name);
        form.AddField(customers.name);
        form.AddPortal(invoices.occurrence, {invoices.item});
        form.AddField(customers.city);
        form.Commit();
    }

    /// The names of the records that a range read gives, and its error.
    std::pair<Error, std::string> Names(uint64_t recordId, uint64_t offset, uint64_t limit,
                                        const HLClient::RequestParams& params = {}, const std::string& query = {},
                                        bool next = false) {
        EXPECT_FALSE(HLClient::GotoLayoutByName(window, File(), "Customers"));
        std::vector<RecordData> records;
        const Error error =
            HLClient::GetFieldNameValuesForLayout(File(), window->GetLayout(), &window->GetRecordCursor(), params,
                                                  query, "[]", records, recordId, offset, limit, next, false, 0);
        std::string names;
        // On the Customers layout the name is the second field, hence index 1; the trailing blank
        // after each name is part of the expected strings.
        for (const RecordData& record : records) names += record.fieldData[1].second[0].text + " ";
        return {error, names};
    }
};

TEST_F(RecordReadingTest, ReadsRangesOfTheFoundSet) {
    using Result = std::pair<Error, std::string>;
    // A limit of 0 means no limit, and offsets count from 1: offset 2 with limit 2 gives Grace and
    // Linus, while offset 0 starts at the first record as well. A limit past the end, such as 10
    // from offset 4, just gives what is left.
    EXPECT_EQ(Names(0, 0, 0), Result(Error::kNone, "Ada Grace Linus C4 C5 "));
    EXPECT_EQ(Names(0, 2, 2), Result(Error::kNone, "Grace Linus "));
    EXPECT_EQ(Names(0, 4, 10), Result(Error::kNone, "C4 C5 "));
    EXPECT_EQ(Names(3, 0, 1), Result(Error::kNone, "Linus "));
    // Only the lower-case "y" turns the order round, so that C5 comes first; "Y" leaves it as it
    // was.
    EXPECT_EQ(Names(0, 0, 2, {{"zapier", "y"}}), Result(Error::kNone, "C5 C4 "));
    EXPECT_EQ(Names(0, 0, 2, {{"zapier", "Y"}}), Result(Error::kNone, "Ada Grace "));
    // A record id does not go together with an offset, which is a parameter error; id 99 alone is
    // a missing record.
    EXPECT_EQ(Names(12, 3, 0).first, Error::kParameterInvalid);
    EXPECT_EQ(Names(0, 7, 0).first, Error::kRecordMissing);
    // Offset 7 lies past the fifth record. That is an error without a query, but with one it is an
    // empty result.
    EXPECT_EQ(Names(0, 7, 0, {}, "[{}]"), Result(Error::kNone, ""));
    EXPECT_EQ(Names(99, 0, 0).first, Error::kRecordMissing);
    EXPECT_EQ(Names(0, 0, 2, {{"sort", R"([{"fieldName": "Name", "sortOrder": "descend"}])"}}),
              Result(Error::kNone, "Linus Grace "));
}

TEST_F(RecordReadingTest, ReadsEachFieldOnceAndPortalFieldsWithTheirRows) {
    ASSERT_FALSE(HLClient::GotoLayoutByName(window, File(), "Twice"));
    DBRecordCursor& cursor = window->GetRecordCursor();
    std::vector<RecordData> records;
    ASSERT_FALSE(HLClient::GetFieldNameValuesForLayout(File(), window->GetLayout(), &cursor, {}, {}, {}, records, 1, 0,
                                                       1, false, true, 0));
    ASSERT_EQ(records.size(), 1u);
    const RecordData& ada = records[0];
    // The name stands on the layout twice but is read once, and the portal's item field is not
    // listed among the record's own fields.
    ASSERT_EQ(ada.fieldData.size(), 2u);
    EXPECT_EQ(ada.fieldData[0].first, "Name");
    EXPECT_EQ(ada.fieldData[1].first, "City");
    EXPECT_EQ(ada.recordMetaData[0], std::make_pair(kRecordMetaDataRecordId, std::string("1")));
    EXPECT_EQ(ada.recordMetaData[1].first, kRecordMetaDataModId);
    ASSERT_EQ(ada.portalData.size(), 1u);
    EXPECT_EQ(ada.portalData[0].second.size(), 2u);
}

TEST_F(RecordReadingTest, PagesThroughASavedCursor) {
    HLSavedCursorState state;
    state.sortText = R"([{"fieldName": "Name"}])";
    ASSERT_FALSE(HLClient::GetLayoutRowsByCursor(spec, &state));
    std::vector<RecordData> page;
    // A count of 0 reads nothing and leaves the position alone, so the next fetch still begins
    // with Ada.
    EXPECT_FALSE(HLClient::ContinueFetchWithSavedCursorState(File(), window, state, page, 0));
    EXPECT_TRUE(page.empty());
    EXPECT_FALSE(HLClient::ContinueFetchWithSavedCursorState(File(), window, state, page, 2));
    ASSERT_EQ(page.size(), 2u);
    // Named by field id, and sorted by name.
    const std::string nameId = std::to_string(customers.name.GetFieldKey().GetSerialKeyValue());
    EXPECT_EQ(page[0].fieldData[1].first, nameId);
    EXPECT_EQ(page[0].fieldData[1].second[0].text, "Ada");
    EXPECT_EQ(page[1].fieldData[1].second[0].text, "C4");
    page.clear();
    // A count of -1 reads all that remains: five records less the two already read make three.
    // Fetching again at the end gives an empty page and no error.
    EXPECT_FALSE(HLClient::ContinueFetchWithSavedCursorState(File(), window, state, page, -1));
    EXPECT_EQ(page.size(), 3u);
    page.clear();
    EXPECT_FALSE(HLClient::ContinueFetchWithSavedCursorState(File(), window, state, page, -1));
    EXPECT_TRUE(page.empty());

    // A state that GetLayoutRowsByCursor never filled cannot be continued.
    HLSavedCursorState empty;
    EXPECT_EQ(HLClient::ContinueFetchWithSavedCursorState(File(), window, empty, page, 1), Error::kUnknown);
    spec.layoutName = "Nowhere";
    EXPECT_EQ(HLClient::GetLayoutRowsByCursor(spec, &state), Error::kLayoutMissing);
}

}  // namespace
}  // namespace Zelto::Test
