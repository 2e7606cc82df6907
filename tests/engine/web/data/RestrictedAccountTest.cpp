/*
 * Runs HLClient's actions through an account with few rights and checks both the error that comes
 * back and that the file stays as it was. The fixture's constructor builds the privilege set and
 * signs the clerk in; the tests then fill the clerk's request and pass it, or the clerk's own file
 * and window, to HLClient. Results are verified through the fixture's File(), apart from the
 * clerk's session. Refusals come as errors, while hidden fields in a readable record or layout
 * keep their place and show a no-access text.
 */
#include "DataServiceFixture.h"

#include "datacore/records/cursor/DBRecordCursor.h"
#include "datacore/records/sets/DBResultSet.h"
#include "datacore/schema/DBField.h"
#include "datacore/schema/DBFieldCatalog.h"
#include "datacore/schema/DBTableAlias.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "engine/dataentry/DataEntryModel.h"
#include "engine/layout/TFLayoutCatalog.h"
#include "engine/session/TFWindowModel.h"
#include "engine/web/data/client/HLClient.h"

namespace Zelto::Test {
namespace {

using Level = DBAccess::RowLevel;

/// A clerk who may look at customers and invoices but change none, may not see the cities, and may not use the
/// invoices layout.
class RestrictedAccountTest : public DataServiceTest {
protected:
    RestrictedAccountTest() {
        const HBAbstractKey customerTable = DBTableAlias(File(), customers.occurrence).GetBaseTableKey();
        const HBAbstractKey invoiceTable = DBTableAlias(File(), invoices.occurrence).GetBaseTableKey();
        const HBAbstractKey clerks = AddPrivilegeSet(File(), u"Clerks", [&](DBPrivileges& set) {
            // Of the four row levels only the second is granted, which lets the clerk look at
            // every row; the last value makes the fields read-only.
            const DBAccess lookOnly{Level::kNone, Level::kAll, Level::kNone, Level::kNone, DBAccessLevel::kReadOnly};
            Must(set.SetTableAccess(customerTable, lookOnly));
            Must(set.SetTableAccess(invoiceTable, lookOnly));
            // These field settings narrow the table's read-only level for one field each: the city
            // here and the invoice amount below.
            Must(set.SetFieldAccess(customerTable, customers.city.GetFieldKey(), DBAccessLevel::kNone));
            Must(set.SetFieldAccess(invoiceTable, invoices.amount.GetFieldKey(), DBAccessLevel::kNone));
            // The defaults keep other layouts usable, including ones added later such as Archive;
            // the next line then shuts out the invoices layout alone.
            Must(TFLayoutCatalog::SetDefaultPrivileges(set, DBAccessLevel::kReadOnly, DBAccessLevel::kReadWrite));
            Must(TFLayoutCatalog::SetPrivileges(set, invoices.layout, DBAccessLevel::kNone, DBAccessLevel::kNone));
        });
        clerk = &SignIn(AddAccount(File(), u"Clerk", clerks));
        // Points into the clerk's own spec, so what a test sets stays set for its later calls
        // until it is overwritten or cleared.
        request = &clerk->spec;
    }

    /// Nothing that the clerk tried reached the file.
    void ExpectUnchanged() {
        EXPECT_EQ(Committed(customers.name), (Texts{"Ada", "Grace", "Linus"}));
        EXPECT_EQ(Committed(invoices.item), (Texts{"Tea", "Jam"}));
    }

    Client* clerk = nullptr;
    HLResultSetSpec* request = nullptr;
};

TEST_F(RestrictedAccountTest, ChangesNothingThroughAnyAction) {
    std::string id;
    request->fieldDataText = R"({"Name": "Zoe"})";
    // Creating, duplicating and deleting are refused for the record as a whole; an edit is refused
    // for the field.
    EXPECT_EQ(HLClient::CreateNewRecord(*request, clerk->manager.get(), id), Error::kRecordAccessDenied);
    ExpectUnchanged();

    request->recordId = "1";
    EXPECT_EQ(HLClient::EditRecord(*request, clerk->manager.get()), Error::kFieldNotModifiable);
    ExpectUnchanged();

    // The city is hidden as well as locked, yet an edit answers the same error as for the visible
    // name.
    request->fieldDataText = R"({"City": "Oslo"})";
    EXPECT_EQ(HLClient::EditRecord(*request, clerk->manager.get()), Error::kFieldNotModifiable);
    ExpectUnchanged();

    // Cleared so that the portal row is the only change left in the request, and the refusal must
    // come from it.
    request->fieldDataText.clear();
    request->portalDataText = R"({"invoices": [{"Invoices::Item": "Ink"}]})";
    EXPECT_EQ(HLClient::EditRecord(*request, clerk->manager.get()), Error::kFieldNotModifiable);
    ExpectUnchanged();

    EXPECT_EQ(HLClient::DuplicateRecord(*request, clerk->manager.get(), id), Error::kRecordAccessDenied);
    ExpectUnchanged();
    EXPECT_EQ(HLClient::DeleteRecord(*request, clerk->manager.get()), Error::kRecordAccessDenied);
    ExpectUnchanged();
    EXPECT_EQ(HLClient::DeleteAllRecords("Customers", clerk->window, *clerk->file), Error::kRecordAccessDenied);
    ExpectUnchanged();
}

TEST_F(RestrictedAccountTest, ChangesNoSchema) {
    // Schema edits throw what the storage engine refuses at commit; either way nothing may change.
    auto refused = [](auto edit) {
        // Counts a returned error and a thrown DBError alike. Success in either form gives false
        // and fails the caller's check.
        try {
            return edit() != Error::kNone;
        } catch (const DBError& error) {
            return error != Error::kNone;
        }
    };
    HLFieldMetaData notes;
    notes.name = "Notes";
    notes.fieldType = 1;
    notes.dataType = 1;
    EXPECT_TRUE(refused(
        [&] { return HLClient::CreateFieldFromFieldDef(clerk->file->GetFieldCatalog(customers.occurrence), notes); }));
    HLFieldMetaData rename;
    rename.name = "Town";
    DBField city(*clerk->file, customers.city);
    EXPECT_TRUE(refused([&] {
        // The commit runs only if the edit itself was accepted, since the refusal may come from
        // either step; the first error is the one returned.
        const DBError error = HLClient::EditField(city, rename);
        return error ? error : DBError(city.Commit());
    }));
    EXPECT_TRUE(refused([&] { return HLClient::DeleteTable(*clerk->file, "Invoices"); }));

    std::vector<HLFieldMetaData> fields;
    // Read through File() and not the clerk's file: neither Notes nor Town may appear, and City
    // must still be there.
    EXPECT_EQ(HLClient::GetTableMetadata(File(), "Customers", fields), Error::kNone);
    std::vector<std::string> names;
    for (const HLFieldMetaData& field : fields) names.push_back(field.name);
    EXPECT_EQ(names, (std::vector<std::string>{"ID", "Name", "City"}));
    HBAbstractKey key;
    EXPECT_TRUE(File().GetTableAliasCatalog().GetKeyByName(u"Invoices", key));
    ExpectUnchanged();
}

TEST_F(RestrictedAccountTest, ReadsNothingThatIsDenied) {
    std::vector<HLFieldMetaData> fields;
    HLClient::PortalFieldMap portals;
    std::vector<HLValueListInfo> valueLists;
    std::string table;
    request->layoutName = "Invoices";
    EXPECT_EQ(HLClient::GetLayoutMetadata(*request, fields, portals, valueLists, table), Error::kNoPrivilege);
    EXPECT_EQ(HLClient::GetFlatLayoutMetadata(*request, fields), Error::kNoPrivilege);
    // Neither of the two refused calls may leave field descriptions behind in its output.
    EXPECT_TRUE(fields.empty());

    request->layoutName = "Customers";
    EXPECT_EQ(HLClient::GetLayoutMetadata(*request, fields, portals, valueLists, table), Error::kNone);
    ASSERT_EQ(fields.size(), 3u);
    // The hidden city still takes the third place, so positions match the layout. A related field
    // keeps its occurrence's name, and only the part after the qualifier is replaced.
    EXPECT_EQ(fields[2].name, "<No Access>");
    ASSERT_EQ(portals["invoices"].size(), 2u);
    EXPECT_EQ(portals["invoices"][1].name, "Invoices::<No Access>");

    // Records and portal rows show the no-access text in place of the values.
    std::vector<RecordData> records;
    EXPECT_EQ(HLClient::GetFieldNameValuesForLayout(*clerk->file, clerk->window->GetLayout(),
                                                    &clerk->window->GetRecordCursor(), {}, "", "", records, 1, 0, 1,
                                                    false, true, 0),
              Error::kNone);
    ASSERT_EQ(records.size(), 1u);
    ASSERT_EQ(records[0].fieldData.size(), 3u);
    EXPECT_EQ(records[0].fieldData[2].second.at(0).text, "<No Access>");
    ASSERT_EQ(records[0].portalData.size(), 1u);
    ASSERT_EQ(records[0].portalData[0].second.size(), 2u);
    // Takes the first row of the only portal; its entries follow the portal's fields, with the
    // item at 0 and the hidden amount at 1.
    const HLFieldEntries& row = records[0].portalData[0].second[0].second;
    EXPECT_EQ(row.at(0).second.at(0).text, "Tea");
    EXPECT_EQ(row.at(1).second.at(0).text, "<No Access>");

    // A find or a sort by a field that the account may not see would tell its values.
    request->queryText = R"([{"City": "London"}])";
    EXPECT_EQ(HLClient::PerformFindUsingQueryParams(*request), Error::kFieldAccessDenied);
    // The refused find leaves an empty found set, not the records from before.
    EXPECT_EQ(clerk->window->GetFoundSet()->GetRowCount(), 0);
    DBRecordCursor& cursor = clerk->window->GetRecordCursor();
    // Brings all records back, so that the sort is refused because of its field and not tried on
    // an empty set.
    clerk->window->GetDataEntryModel().FindAllRecords();
    EXPECT_EQ(HLClient::ApplySort(*clerk->file, &cursor, R"([{"fieldName": "City"}])"), Error::kSortFieldAccessDenied);
}

TEST_F(RestrictedAccountTest, NamesAHiddenRelatedFieldByItsWholeOccurrence) {
    // An occurrence's name may hold the qualifier; only the field's own name gives way to the no-access text.
    const HBAbstractKey archive = AddOccurrence(File(), u"Archive::Invoices", invoices.occurrence);
    Relate(File(), customers.id, DBFieldSpec(archive, invoices.customerID.GetFieldKey()));
    LayoutBuilder form(File(), u"Archive", customers.occurrence);
    form.AddPortal(archive, {DBFieldSpec(archive, invoices.item.GetFieldKey()),
                             DBFieldSpec(archive, invoices.amount.GetFieldKey())})
        .SetObjectName(u"archive");
    form.Commit();

    std::vector<HLFieldMetaData> fields;
    HLClient::PortalFieldMap portals;
    std::vector<HLValueListInfo> valueLists;
    std::string table;
    request->layoutName = "Archive";
    ASSERT_EQ(HLClient::GetLayoutMetadata(*request, fields, portals, valueLists, table), Error::kNone);
    ASSERT_EQ(portals["archive"].size(), 2u);
    EXPECT_EQ(portals["archive"][0].name, "Archive::Invoices::Item");
    // Cutting at the first qualifier instead of the last would give "Archive::<No Access>" and
    // lose half of the occurrence's name.
    EXPECT_EQ(portals["archive"][1].name, "Archive::Invoices::<No Access>");
}

}  // namespace
}  // namespace Zelto::Test
