/*
 * Checks which related rows `GetPortalNameValues` reads through a portal, how it names their
 * fields and which counts it reports. Most tests add a customer with numbered invoices and then
 * let `ReadPortal` build a layout for that customer, show it, list its portals and read the rows
 * for a cursor on the customer's record. `AddCustomerWithInvoices` has to run first, since it
 * stores the record id that `ReadPortal` works on. The last tests call HLClient directly to cover
 * repetitions, a cursor without a record and the cursor behind a field reference.
 */
#include "DataServiceFixture.h"

#include "datacore/records/cursor/DBRecordCursor.h"
#include "engine/layout/index/LayoutReferenceList.h"
#include "engine/layout/objects/kinds/PortalLayoutObject.h"
#include "engine/session/TFWindowModel.h"
#include "engine/web/data/client/HLClient.h"

namespace Zelto::Test {
namespace {

class PortalRowsTest : public DataServiceTest {
protected:
    struct Portal {
        int16_t rows = 5;
        bool scrolls = false;
        uint16_t initialRow = 1;
    };
    struct Read {
        DBError error;
        /// The items of the rows, in order.
        Texts items;
        uint64_t foundCount = 0;
        uint64_t returnedCount = 0;
        size_t relatedSets = 0;
        size_t portals = 0;
    };

    /// Adds a customer with that many invoices, whose items are I1, I2 ...
    void AddCustomerWithInvoices(int invoiceCount) {
        // The counter makes each name unique, so looking the record up by name finds the one just
        // added.
        const std::string name = "C" + std::to_string(++mCustomers);
        AddRecord(File(), {{customers.name, name}});
        mCustomer = IdOf(customers.name, name);
        DBRecordCursor customer(File(), customers.occurrence);
        customer.Set(HBAbstractKey::FromSerial(std::stoull(mCustomer)));
        // Invoices are tied to the ID field of the customer, which was not given when the record
        // was added. The value is therefore read back from the record; the record id serves only
        // to reach it.
        const std::string number = GetText(customer, customers.id);
        for (int i = 1; i <= invoiceCount; ++i) {
            AddRecord(File(), {{invoices.customerID, number}, {invoices.item, "I" + std::to_string(i)}});
        }
    }

    /// Reads the portal of a new layout for the last customer, with a request range.
    Read ReadPortal(const Portal& settings, int64_t offset = -1, int64_t limit = -1) {
        // The record id in the name gives each customer's layout a name of its own when one test
        // builds several.
        LayoutBuilder form(File(), u"Portal " + unistring::FromUTF8(mCustomer), customers.occurrence);
        form.AddField(customers.name);
        PortalLayoutObject& portal = form.AddPortal(invoices.occurrence, {invoices.item}, settings.rows);
        portal.SetPortalFlag(PortalLayoutObject::kPortalFlagVerticalScroll, settings.scrolls);
        portal.SetInitialRow(settings.initialRow);
        Must(window->GotoLayout(form.Commit()));
        DBRecordCursor record(File(), customers.occurrence);
        record.Set(HBAbstractKey::FromSerial(std::stoull(mCustomer)));

        std::vector<HLPortalInfo> portals;
        // The portals are listed without a range, and the range to test is then put straight into
        // the entry. This leaves the parsing of range parameters out of these tests.
        Must(HLClient::GetPortalObjectList(window->GetLayout(), File(), {}, "", portals));
        EXPECT_EQ(portals.size(), 1u);
        // `at` throws if the list is empty, so a failed count check above cannot lead to a read
        // past the end.
        portals.at(0).rowOffset = offset;
        portals.at(0).rowLimit = limit;

        Read read;
        std::vector<HLPortalEntry> data;
        std::vector<HLRelatedSetSpec> related;
        read.error = HLClient::GetPortalNameValues(File(), window->GetLayout(), record, portals[0], data, related, 0);
        read.portals = data.size();
        read.relatedSets = related.size();
        if (!data.empty()) {
            EXPECT_EQ(data[0].first, "Invoices");
            // A row pairs the related record's id with its entries. The fields come first, and an
            // entry "modId" closes the row.
            for (const HLPortalRow& row : data[0].second) {
                EXPECT_EQ(row.second.at(0).first, "Invoices::Item");
                read.items.push_back(row.second.at(0).second.at(0).text);
                EXPECT_EQ(row.second.back().first, "modId");
                // The row's id is that of the related record.
                DBRecordCursor invoice(File(), invoices.occurrence);
                invoice.Set(HBAbstractKey::FromSerial(std::stoull(row.first)));
                EXPECT_EQ(GetText(invoice, invoices.item), read.items.back());
            }
        }
        if (!related.empty()) {
            read.foundCount = related[0].foundCount;
            read.returnedCount = related[0].returnedCount;
            EXPECT_EQ(related[0].tableOccurrenceName, "Invoices");
        }
        return read;
    }

    // With `last` below `first` the list is empty, which is how the cases without rows are
    // written: 1 to 0.
    static Texts Items(int first, int last) {
        Texts items;
        for (int i = first; i <= last; ++i) items.push_back("I" + std::to_string(i));
        return items;
    }

    int mCustomers = 0;
    /// The record id of the last customer added.
    std::string mCustomer;
};

TEST_F(PortalRowsTest, ShowsTheRowsOfThePortalOrOfTheRequest) {
    struct Case {
        const char* what;
        int invoices;
        Portal portal;
        int64_t offset, limit;
        int first, last;
        uint64_t found;
    };
    // A portal that does not scroll gives the rows it shows, 5 of 12, but counts all 12 as found.
    // With offset 3 and limit 4 the range would run to row 6 and stops at the fifth and last. An
    // initial row of 3 among 10 records leaves 10 - 3 + 1 = 8 found, of which 3 to 6 are shown. An
    // offset past the last row brings the found count down to 0 as well.
    const Case cases[] = {
        {"the rows shown", 12, {5, false, 1}, -1, -1, 1, 5, 12},
        {"scrolling: all of them", 12, {5, true, 1}, -1, -1, 1, 12, 12},
        {"a range of the request", 5, {5, false, 1}, 3, 4, 3, 5, 5},
        {"an offset beyond the rows", 5, {5, false, 1}, 9, -1, 1, 0, 0},
        {"from the portal's initial row", 10, {4, false, 3}, -1, -1, 3, 6, 8},
        // The limit counts from the initial row, not from the records left after it.
        {"a limit from the initial row", 10, {4, false, 3}, -1, 10, 3, 10, 8},
        {"no related records", 0, {5, true, 1}, -1, -1, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Records pile up over the cases, but each customer sees just its own invoices, so the
        // counts do not mix.
        AddCustomerWithInvoices(c.invoices);
        const Read read = ReadPortal(c.portal, c.offset, c.limit);
        EXPECT_EQ(read.error, Error::kNone);
        EXPECT_EQ(read.items, Items(c.first, c.last));
        EXPECT_EQ(read.foundCount, c.found);
        EXPECT_EQ(read.returnedCount, read.items.size());
        // The portal and its related set are reported even when there are no rows, so a client can
        // tell an empty portal from one that was not read.
        EXPECT_EQ(read.portals, 1u);
        EXPECT_EQ(read.relatedSets, 1u);
    }
}

TEST_F(PortalRowsTest, GivesAtMostFiftyRowsWithoutALimit) {
    AddCustomerWithInvoices(120);
    // A scrolling portal would otherwise give all 120 rows. The cap of 50 applies to the rows
    // returned, while the found count still tells how many there are.
    const Read read = ReadPortal({5, true, 1});
    EXPECT_EQ(read.items.size(), 50u);
    EXPECT_EQ(read.foundCount, 120u);
    EXPECT_EQ(read.returnedCount, 50u);
}

TEST_F(PortalRowsTest, CountsTheRowsOfAnOffsetWithoutALimit) {
    AddCustomerWithInvoices(10);
    // Rows 8, 9 and 10 remain, so three are returned. A request's offset leaves the found count at
    // 10, unlike a portal's initial row, which lowers it.
    const Read read = ReadPortal({5, true, 1}, 8);
    EXPECT_EQ(read.items, Items(8, 10));
    EXPECT_EQ(read.foundCount, 10u);
    EXPECT_EQ(read.returnedCount, 3u);
}

TEST_F(PortalRowsTest, NamesEachShownRepetitionOfAField) {
    const DBFieldSpec notes = AddField(File(), invoices.occurrence, u"Notes", DBDataType::kText,
                                       [](DBField& field) { field.SetMaxRepetitions(3); });
    LayoutBuilder form(File(), u"Notes", customers.occurrence);
    // The portal starts without fields, because the field objects added next need a start
    // repetition and a count of their own.
    PortalLayoutObject& portal = form.AddPortal(invoices.occurrence, {});
    form.AddField(notes.WithRepetition(2), &portal, 2);
    // The same field twice in one portal is read once.
    form.AddField(notes.WithRepetition(2), &portal, 2);
    Must(window->GotoLayout(form.Commit()));
    DBRecordCursor& record = window->GetRecordCursor();
    // The first customer, Ada, has two invoices, hence the two rows expected below.
    ASSERT_TRUE(record.Get(1));

    std::vector<HLPortalInfo> portals;
    Must(HLClient::GetPortalObjectList(window->GetLayout(), File(), {}, "", portals));
    std::vector<HLPortalEntry> data;
    std::vector<HLRelatedSetSpec> related;
    ASSERT_EQ(portals.size(), 1u);
    EXPECT_EQ(HLClient::GetPortalNameValues(File(), window->GetLayout(), record, portals[0], data, related, 0),
              Error::kNone);
    ASSERT_EQ(data.at(0).second.size(), 2u);
    std::vector<std::string> keys;
    for (const HLFieldEntry& entry : data[0].second[0].second) keys.push_back(entry.first);
    // Two repetitions from the second on give the names with (2) and (3). Each name appears once
    // although two objects show the field.
    EXPECT_EQ(keys, (std::vector<std::string>{"Invoices::Notes(2)", "Invoices::Notes(3)", "modId"}));
}

TEST_F(PortalRowsTest, AppendsNothingForARecordCursorOnNoRecord) {
    std::vector<HLPortalInfo> portals;
    Must(HLClient::GetPortalObjectList(window->GetLayout(), File(), {}, "", portals));
    ASSERT_EQ(portals.size(), 1u);
    // A new cursor stands on no record until one is set, and here none is. The call must fail
    // before it adds to either output list.
    DBRecordCursor record(File(), customers.occurrence);
    std::vector<HLPortalEntry> data;
    std::vector<HLRelatedSetSpec> related;
    EXPECT_EQ(HLClient::GetPortalNameValues(File(), window->GetLayout(), record, portals[0], data, related, 0),
              Error::kRecordMissing);
    EXPECT_TRUE(data.empty());
    EXPECT_TRUE(related.empty());
}

TEST_F(PortalRowsTest, ACursorForAFieldReference) {
    DBRecordCursor& record = window->GetRecordCursor();
    ASSERT_TRUE(record.Get(1));
    DBRecordCursor result;
    DBFieldSpec own = customers.name;
    // A field of the record's own table needs no layout object: the result stands on the same
    // record, as the name shows.
    EXPECT_EQ(HLClient::GetRelatedCursor(own, nullptr, record, result), Error::kNone);
    EXPECT_EQ(GetText(result, customers.name), "Ada");

    DBFieldSpec related = invoices.item;
    // A related field is reached through the object that shows it. Without the object the call
    // cannot tell which relation to follow and reports the field as missing.
    EXPECT_EQ(HLClient::GetRelatedCursor(related, nullptr, record, result), Error::kFieldMissing);
    FieldLayoutObject* object = LayoutReferenceList::FindField(window->GetLayout(), invoices.item);
    // A null object would only repeat the failing call above, so the test stops here if the layout
    // does not hold the field.
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(HLClient::GetRelatedCursor(related, object, record, result), Error::kNone);
    // The cursor covers both of Ada's invoices, not just the first.
    EXPECT_EQ(result.GetRowCount(), 2);
}

}  // namespace
}  // namespace Zelto::Test
