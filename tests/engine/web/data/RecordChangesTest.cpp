/*
 * Checks the calls of HLClient that change data: creating, editing, duplicating and deleting
 * records, writing portal rows, client transactions and running scripts. Requests are set as JSON
 * text in the fixture's `spec`, and the calls write back into it the record id, the modification
 * count and the new related records. The helpers here read results through a new session, so
 * changes that are still open in the tested one do not count. After a refused request the tests
 * read the data again, since a failure must undo everything the request wrote. `manager` carries
 * an open transaction from one call to the next.
 */
#include "DataServiceFixture.h"

#include "datacore/records/cursor/DBRecordCursor.h"
#include "engine/session/TFWindowModel.h"
#include "engine/web/data/client/HLClient.h"
#include "support/engine/ScriptRunner.h"

namespace Zelto::Test {
namespace {

class RecordChangesTest : public DataServiceTest {
protected:
    /// The modification count of a committed record.
    uint64_t ModCount(const std::string& id) {
        DBRecordCursor cursor(OpenInNewSession(), customers.occurrence);
        cursor.Set(HBAbstractKey::FromSerial(std::stoull(id)));
        return cursor.GetModCount().GetSerialKeyValue();
    }
    /// The items of the committed invoices of a customer, by its number.
    Texts InvoiceItems(const std::string& customerNumber) {
        // Walks all invoices and compares the customer number itself, so the result does not
        // depend on a layout, a portal or a found set. The items come in the order in which the
        // cursor visits the records.
        Texts items;
        DBFileUser& other = OpenInNewSession();
        DBRecordCursor cursor(other, invoices.occurrence);
        while (cursor.GetNext()) {
            if (GetText(cursor, invoices.customerID) == customerNumber) items.push_back(GetText(cursor, invoices.item));
        }
        return items;
    }
    DBError Create(const std::string& fieldData, const std::string& portalData = {}) {
        spec.fieldDataText = fieldData;
        spec.portalDataText = portalData;
        // Cleared first, so that an id left by an earlier call cannot pass for that of the new
        // record. The call then writes the new id into this same member.
        spec.recordId.clear();
        return HLClient::CreateNewRecord(spec, manager.get(), spec.recordId);
    }
    // Sets the record and its data but leaves `hasModId` and `modId` as they are, so a test that
    // wants the modification count checked sets them before calling. Leaving out the portal data
    // clears what an earlier call put there.
    DBError Edit(const std::string& recordId, const std::string& fieldData, const std::string& portalData = {}) {
        spec.recordId = recordId;
        spec.fieldDataText = fieldData;
        spec.portalDataText = portalData;
        return HLClient::EditRecord(spec, manager.get());
    }

    // A record id, kept as text because requests carry ids that way. Ada's customer number, which
    // `InvoiceItems` takes, is "1" too but is a different value.
    const std::string ada = "1";
    const Texts kNames{"Ada", "Grace", "Linus"};
};

TEST_F(RecordChangesTest, CreatesARecordWithItsIdAndModificationCount) {
    EXPECT_EQ(Create(R"({"Name": "Zoe", "City": "Oslo"})"), Error::kNone);
    EXPECT_EQ(spec.recordId, IdOf(customers.name, "Zoe"));
    // The new record's modification count is written back into the request, ready to be sent with
    // a later edit.
    EXPECT_EQ(spec.modId, ModCount(spec.recordId));
    EXPECT_EQ(Committed(customers.city), (Texts{"London", "London", "Helsinki", "Oslo"}));

    // Without field data the record is empty, whatever the portal data.
    EXPECT_EQ(Create("", R"({"Invoices": [{"Invoices::Item": "Ink"}]})"), Error::kNone);
    EXPECT_FALSE(spec.recordId.empty());
    EXPECT_EQ(Committed(customers.name), (Texts{"Ada", "Grace", "Linus", "Zoe", ""}));
    EXPECT_EQ(Committed(invoices.item), (Texts{"Tea", "Jam"}));
}

TEST_F(RecordChangesTest, ARefusedValueWritesNothingOfTheRequest) {
    struct Case {
        const char* fieldData;
        DBError error;
    };
    // Most cases set a valid Name before the part that is refused, so a call that wrote values as
    // it read them would leave a Zoe behind. The repetition 65537 is 65536 + 1: cut to 16 bits it
    // would become repetition 1, which exists, so the whole number has to be checked. Two literals
    // carry the delimiter j because their text contains a closing bracket followed by a quote,
    // which would end a plain raw string.
    const Case cases[] = {
        {R"({"Name": "Zoe", "Nope": "x"})", Error::kFieldMissing},
        {R"({"Name": "Zoe", "Nope::City": "x"})", Error::kTableMissing},
        {R"j({"Name": "Zoe", "City(2)": "x"})j", Error::kRepetitionInvalid},
        {R"j({"Name": "Zoe", "City(65537)": "x"})j", Error::kRepetitionInvalid},
        {R"({"Name": "Zoe", "City.op": "x"})", Error::kParameterInvalid},
        {R"({"Name": "Zoe", "deleteRelated": "Invoices.1"})", Error::kParameterInvalid},
        {R"({"Name": "Zoe", "City": ["x"]})", Error::kAPIInvalidValue},
        {"not json", Error::kAPIInvalidValue},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Create(c.fieldData), c.error) << c.fieldData;
        EXPECT_EQ(Committed(customers.name), kNames) << c.fieldData;
    }
    // Field data of an edit may not name a field of a related table; such values belong in the
    // portal data. The valid Name beside it is not written either.
    EXPECT_EQ(Edit(ada, R"({"Name": "Eve", "Invoices::Item": "Ink"})"), Error::kAPIInvalidValue);
    EXPECT_EQ(Committed(customers.name), kNames);
    EXPECT_EQ(Committed(invoices.item), (Texts{"Tea", "Jam"}));

    // A text that is no number, in the record's own field or in a portal row's, new or not, once other values are in.
    const Texts amounts = Committed(invoices.amount);
    EXPECT_EQ(Create(R"({"Name": "Zoe", "ID": "12,50"})"), Error::kNumberInvalid);
    const std::string tea = IdOf(invoices.item, "Tea");
    // The bad number stands in a new row, in an existing row, and in the second of two new rows.
    // In the last case the row with "Pen" is valid and comes first, so it must be undone as well.
    const std::string rows[] = {R"({"invoices": [{"Invoices::Item": "Ink", "Invoices::Amount": "12,50"}]})",
                                R"({"invoices": [{"recordId": ")" + tea + R"(", "Invoices::Amount": "1-2"}]})",
                                R"({"invoices": [{"Invoices::Item": "Pen"}, {"Invoices::Amount": "abc"}]})"};
    for (const std::string& portalData : rows) {
        EXPECT_EQ(Edit(ada, R"({"Name": "Eve"})", portalData), Error::kNumberInvalid) << portalData;
        // A new record has no related record of its own to change.
        if (portalData.find("recordId") != std::string::npos) continue;
        EXPECT_EQ(Create(R"({"Name": "Zoe"})", portalData), Error::kNumberInvalid) << portalData;
    }
    EXPECT_EQ(Committed(customers.name), kNames);
    EXPECT_EQ(Committed(invoices.item), (Texts{"Tea", "Jam"}));
    EXPECT_EQ(Committed(invoices.amount), amounts);
}

TEST_F(RecordChangesTest, EditsOnlyARecordWithTheExpectedModificationCount) {
    const uint64_t before = ModCount(ada);
    spec.hasModId = true;
    // One above the real count stands for a client whose copy of the record is not the current
    // one. The edit is refused before it writes anything.
    spec.modId = before + 1;
    EXPECT_EQ(Edit(ada, R"({"Name": "Eve"})"), Error::kModCountMismatch);
    EXPECT_EQ(Committed(customers.name), kNames);

    spec.modId = before;
    EXPECT_EQ(Edit(ada, R"({"Name": "Eve"})"), Error::kNone);
    // A successful edit raises the count by one and hands the new value back, so a client can go
    // on editing without reading the record again.
    EXPECT_EQ(spec.modId, before + 1);
    EXPECT_EQ(ModCount(ada), before + 1);
    EXPECT_EQ(Committed(customers.name), (Texts{"Eve", "Grace", "Linus"}));

    // The count in the request would still be compared with the record's, so the check is switched
    // off for the cases that follow.
    spec.hasModId = false;
    EXPECT_EQ(Edit(ada, ""), Error::kParameterMissing);
    EXPECT_EQ(Edit("99", R"({"Name": "Max"})"), Error::kRecordMissing);
    EXPECT_EQ(Committed(customers.name), (Texts{"Eve", "Grace", "Linus"}));
}

TEST_F(RecordChangesTest, WritesPortalRowsAndReportsNewRelatedRecords) {
    const std::string tea = IdOf(invoices.item, "Tea");
    // A row with a record id changes that related record. A row without one, or with the id "0",
    // adds a new record tied to the customer.
    const std::string portalData = R"({"invoices": [
        {"recordId": ")" + tea + R"(", "Invoices::Item": "Green tea"},
        {"Invoices::Item": "Ink", "Invoices::Amount": "3"},
        {"recordId": "0", "Invoices::Item": "Pen"}]})";
    EXPECT_EQ(Edit(ada, "", portalData), Error::kNone);
    // The changed invoice keeps its place, and the new ones follow in the order of the request.
    EXPECT_EQ(InvoiceItems("1"), (Texts{"Green tea", "Jam", "Ink", "Pen"}));

    // A new row with two values is reported twice, with one record id.
    ASSERT_EQ(spec.newPortalRecords.size(), 3u);
    EXPECT_EQ(spec.newPortalRecords[0].tableOccurrenceName, "Invoices");
    EXPECT_EQ(spec.newPortalRecords[0].recordId, IdOf(invoices.item, "Ink"));
    EXPECT_EQ(spec.newPortalRecords[1].recordId, spec.newPortalRecords[0].recordId);
    EXPECT_EQ(spec.newPortalRecords[2].recordId, IdOf(invoices.item, "Pen"));
}

TEST_F(RecordChangesTest, RefusesPortalRowsThatDoNotBelong) {
    const std::string tea = IdOf(invoices.item, "Tea");
    // This invoice belongs to customer 2, Grace. It exists, so only a check against the rows
    // related to Ada can refuse it.
    AddRecord(File(), {{invoices.customerID, "2"}, {invoices.item, "Grace's"}});
    const std::string graces = IdOf(invoices.item, "Grace's");
    struct Case {
        std::string portalData;
        DBError error;
    };
    // A row is refused as well when its modification count differs, or when it gives a count but
    // no record id. One unknown portal fails the whole request, although the portal named after it
    // is valid.
    const Case cases[] = {
        // Another customer's invoice, and one that does not exist.
        {R"({"invoices": [{"recordId": ")" + graces + R"(", "Invoices::Item": "x"}]})", Error::kRecordMissing},
        {R"({"invoices": [{"recordId": "99", "Invoices::Item": "x"}]})", Error::kRecordMissing},
        {R"({"invoices": [{"recordId": ")" + tea + R"(", "modId": "99", "Invoices::Item": "x"}]})",
         Error::kModCountMismatch},
        {R"({"invoices": [{"modId": "1", "Invoices::Item": "x"}]})", Error::kAPIInvalidValue},
        {R"({"nowhere": [{"Invoices::Item": "x"}], "invoices": [{"Invoices::Item": "x"}]})", Error::kFieldMissing},
    };
    for (const Case& c : cases) {
        // Each request also changes the name, so the checks below show that the record's own field
        // is undone together with the portal rows.
        EXPECT_EQ(Edit(ada, R"({"Name": "Eve"})", c.portalData), c.error) << c.portalData;
        EXPECT_EQ(Committed(customers.name), kNames);
        EXPECT_EQ(InvoiceItems("1"), (Texts{"Tea", "Jam"}));
    }
}

TEST_F(RecordChangesTest, DeletesRelatedRecordsAllOrNone) {
    const std::string tea = IdOf(invoices.item, "Tea");
    const std::string jam = IdOf(invoices.item, "Jam");
    // Entries have the form occurrence, dot, record id, and may come as a list or as a single
    // text. The id 99 does not exist, so the valid Tea entry after it must not be deleted either.
    EXPECT_EQ(Edit(ada, R"({"deleteRelated": ["Invoices.99", "Invoices.)" + tea + R"("]})"), Error::kRecordMissing);
    EXPECT_EQ(Edit(ada, R"({"deleteRelated": "Nowhere.)" + tea + R"("})"), Error::kRelatedTablesMissing);
    EXPECT_EQ(InvoiceItems("1"), (Texts{"Tea", "Jam"}));
    EXPECT_EQ(Edit(ada, R"({"deleteRelated": ["Invoices.)" + tea + R"(", "Invoices.)" + jam + R"("]})"), Error::kNone);
    EXPECT_EQ(InvoiceItems("1"), Texts{});
}

TEST_F(RecordChangesTest, DuplicatesARecordWithItsModificationCount) {
    spec.recordId = ada;
    // A value the copy will not have, so the comparison below holds only if the call writes the
    // copy's own count into the request.
    spec.modId = 12345;
    std::string copy;
    EXPECT_EQ(HLClient::DuplicateRecord(spec, manager.get(), copy), Error::kNone);
    EXPECT_NE(copy, ada);
    EXPECT_FALSE(copy.empty());
    EXPECT_EQ(spec.modId, ModCount(copy));
    EXPECT_EQ(Committed(customers.name), (Texts{"Ada", "Grace", "Linus", "Ada"}));

    spec.recordId = "99";
    EXPECT_EQ(HLClient::DuplicateRecord(spec, manager.get(), copy), Error::kRecordMissing);
}

TEST_F(RecordChangesTest, DeletesARecord) {
    // The missing record is tried first, and the list after the second call shows that just
    // Grace's record has gone.
    spec.recordId = "99";
    EXPECT_EQ(HLClient::DeleteRecord(spec, manager.get()), Error::kRecordMissing);
    spec.recordId = IdOf(customers.name, "Grace");
    EXPECT_EQ(HLClient::DeleteRecord(spec, manager.get()), Error::kNone);
    EXPECT_EQ(Committed(customers.name), (Texts{"Ada", "Linus"}));
}

TEST_F(RecordChangesTest, AClientTransactionCommitsAllOrNothing) {
    ASSERT_TRUE(manager->beginTransaction());
    // Inside a client transaction each call reports its own success, but nothing is committed yet.
    EXPECT_EQ(Create(R"({"Name": "Zoe"})"), Error::kNone);
    EXPECT_EQ(Edit(ada, R"({"Name": "Eve"})"), Error::kNone);
    spec.recordId = ada;
    std::string copy;
    // The copy is taken from the record as the transaction has changed it, so the new record is
    // called Eve too and not Ada.
    EXPECT_EQ(HLClient::DuplicateRecord(spec, manager.get(), copy), Error::kNone);
    // Other sessions still see the old names. The new record, the edit and the copy all appear
    // with the commit.
    EXPECT_EQ(Committed(customers.name), kNames);
    EXPECT_EQ(manager->commitTransaction(), Error::kNone);
    EXPECT_EQ(Committed(customers.name), (Texts{"Eve", "Grace", "Linus", "Zoe", "Eve"}));

    ASSERT_TRUE(manager->beginTransaction());
    EXPECT_EQ(Create(R"({"Name": "Max"})"), Error::kNone);
    // One failed operation aborts the whole transaction, so the record Max, created without error
    // just before, is dropped as well.
    EXPECT_EQ(Edit(ada, R"({"Nope": "x"})"), Error::kFieldMissing);
    EXPECT_TRUE(manager->isAborted());
    // A script cannot run in a failed transaction, nor in an open one.
    EXPECT_EQ(HLClient::ExecuteScript("Customers", manager.get(), window, File(), {{"scriptName", "Greet"}}),
              Error::kUserCanceled);
    // Committing an aborted transaction only closes it and still returns no error. To learn
    // whether anything was written, ask `isAborted` before the commit, as above.
    EXPECT_EQ(manager->commitTransaction(), Error::kNone);
    EXPECT_EQ(Committed(customers.name), (Texts{"Eve", "Grace", "Linus", "Zoe", "Eve"}));
}

TEST_F(RecordChangesTest, WhatAFailureRollsBackTakesItsGlobalValuesWithIt) {
    // A global field holds one value that does not belong to a record, so undoing the record
    // changes alone would not bring the old value back.
    AddField(File(), customers.occurrence, u"Motto", DBDataType::kText,
             [](DBField& field) { field.SetOption(DBField::kGlobal); });
    // Evaluates the field again at each call and in the tested window, so it shows the value this
    // session sees at that moment.
    const auto motto = [&] { return Evaluate(u"Customers::Motto", window); };
    // Motto is valid and comes before the unknown field, so it could already be written when the
    // request fails.
    EXPECT_EQ(Edit(ada, R"({"Motto": "x", "Nope": 1})"), Error::kFieldMissing);
    EXPECT_EQ(Create(R"({"Motto": "x", "Nope": 1})"), Error::kFieldMissing);
    EXPECT_EQ(motto(), "");
    // Gives the field a known value, so the rollbacks below have to restore this one and not
    // merely clear the field.
    EXPECT_EQ(Edit(ada, R"({"Motto": "kept"})"), Error::kNone);
    EXPECT_EQ(motto(), "kept");

    // A client transaction puts back all that it wrote, when an operation fails or the client aborts it.
    ASSERT_TRUE(manager->beginTransaction());
    EXPECT_EQ(Edit(ada, R"({"Motto": "y"})"), Error::kNone);
    EXPECT_EQ(Edit(ada, R"({"Nope": "x"})"), Error::kFieldMissing);
    // The value is back as soon as the operation fails, before the client ends the transaction.
    EXPECT_EQ(motto(), "kept");
    // The failed transaction still has to be closed before the next one can begin.
    EXPECT_EQ(manager->commitTransaction(), Error::kNone);
    ASSERT_TRUE(manager->beginTransaction());
    EXPECT_EQ(Create(R"({"Motto": "z"})"), Error::kNone);
    EXPECT_EQ(manager->abortTransaction(true), Error::kNone);
    EXPECT_EQ(motto(), "kept");
    ASSERT_TRUE(manager->beginTransaction());
    EXPECT_EQ(Edit(ada, R"({"Motto": "committed"})"), Error::kNone);
    EXPECT_EQ(manager->commitTransaction(), Error::kNone);
    EXPECT_EQ(motto(), "committed");
    // Neither the refused creations nor the aborted one left a record behind; the edits touched
    // nothing but the global field.
    EXPECT_EQ(Committed(customers.name), kNames);
}

TEST_F(RecordChangesTest, RunsAScriptByName) {
    // Without a script name there is nothing to run, and that counts as success.
    EXPECT_EQ(HLClient::ExecuteScript("Customers", manager.get(), window, File(), {}), Error::kNone);
    EXPECT_EQ(HLClient::ExecuteScript("Customers", manager.get(), window, File(), {{"scriptName", "Nope"}}),
              Error::kScriptMissing);
    // The layout has to exist as well, even though the script is found by its name alone.
    EXPECT_EQ(HLClient::ExecuteScript("Nowhere", manager.get(), window, File(), {{"scriptName", "Greet"}}),
              Error::kLayoutMissing);

    // The parameter reaches the script as text, not as a formula; a pilcrow stays a pilcrow, a return a return.
    ScriptWriter(File(), u"Keep").Set(u"$$kept", u"Get(ScriptParameter)").Commit();
    // The first parameter has a quote, a backslash and an operator, which would change or break a
    // formula it was pasted into. The second mixes pilcrows, backslashes and a real return, which
    // have to stay distinct.
    for (const std::string parameter : {R"(1 + "\" & 2)", "a¶b\\¶\rc"}) {
        EXPECT_EQ(HLClient::ExecuteScript("Customers", manager.get(), window, File(),
                                          {{"scriptName", "Keep"}, {"scriptParam", parameter}}),
                  Error::kNone);
        EXPECT_EQ(Evaluate(u"$$kept", window), parameter);
    }
}

}  // namespace
}  // namespace Zelto::Test
