/*
 * Checks how HLClient describes layouts, table occurrences and value lists to a client. The calls
 * return an error and fill several output parameters, which `OfLayout` gathers into one `Metadata`
 * value. Requests go through the fixture's `spec`, which keeps whatever a test sets in it, so a
 * record id set for one call also applies to the calls after it. `layoutName` holds a layout's
 * name for the layout calls but an occurrence's name for `GetTableMetadata`.
 */
#include "DataServiceFixture.h"

#include "engine/layout/LayoutFlag.h"
#include "engine/layout/objects/ObjectFlags.h"
#include "engine/layout/objects/kinds/FieldLayoutObject.h"
#include "engine/session/TFWindowModel.h"
#include "engine/web/data/client/HLClient.h"

namespace Zelto::Test {
namespace {

class MetadataTest : public DataServiceTest {
protected:
    struct Metadata {
        DBError error;
        std::vector<HLFieldMetaData> fields;
        HLClient::PortalFieldMap portals;
        std::vector<HLValueListInfo> valueLists;
        std::string tableName;
    };

    // Overwrites only the layout name of the request passed in. Its other members stay as the test
    // left them and take part in the call.
    Metadata OfLayout(HLResultSetSpec& request, const std::string& layout) {
        Metadata metadata;
        request.layoutName = layout;
        metadata.error = HLClient::GetLayoutMetadata(request, metadata.fields, metadata.portals, metadata.valueLists,
                                                     metadata.tableName);
        return metadata;
    }

    static std::vector<std::string> Names(const std::vector<HLFieldMetaData>& fields) {
        std::vector<std::string> names;
        for (const HLFieldMetaData& field : fields) names.push_back(field.name);
        return names;
    }
};

TEST_F(MetadataTest, DescribesTheFieldsAndPortalsOfALayout) {
    const Metadata metadata = OfLayout(spec, "Customers");
    EXPECT_EQ(metadata.error, Error::kNone);
    EXPECT_EQ(metadata.tableName, "Customers");
    EXPECT_EQ(Names(metadata.fields), (std::vector<std::string>{"ID", "Name", "City"}));
    // The map's key is the occurrence name in lower case, while the field names inside keep the
    // form "Invoices::Item". The assertion stops the test before `at` would throw on a missing
    // key.
    ASSERT_EQ(metadata.portals.count("invoices"), 1u);
    EXPECT_EQ(Names(metadata.portals.at("invoices")), (std::vector<std::string>{"Invoices::Item", "Invoices::Amount"}));

    const HLFieldMetaData& id = metadata.fields[0];
    EXPECT_EQ(id.fieldType, 1);
    EXPECT_EQ(id.dataType, 2);
    EXPECT_EQ(id.displayType, 0);
    EXPECT_TRUE(id.autoEnter);
    EXPECT_EQ(id.repetitions, 1);
    EXPECT_EQ(id.repetitionStart, 1);
    EXPECT_EQ(id.maxRepetitions, 1);
    EXPECT_EQ(metadata.fields[1].dataType, 1);
    EXPECT_FALSE(metadata.fields[1].autoEnter);

    EXPECT_EQ(OfLayout(spec, "Nowhere").error, Error::kLayoutMissing);
    // The record id stays in the shared request and would make any later call in this test fail
    // too, so this check comes last.
    spec.recordId = "99";
    EXPECT_EQ(OfLayout(spec, "Customers").error, Error::kRecordMissing);
}

TEST_F(MetadataTest, LeavesOutColumnsHiddenInTheTableView) {
    const DBFieldSpec phones = AddField(File(), customers.occurrence, u"Phones", DBDataType::kText,
                                        [](DBField& field) { field.SetMaxRepetitions(3); });
    // A column hidden in the table view is left out only while the layout offers that view. With
    // the view disabled the hidden flag has no effect, and Name is listed again.
    for (const bool tableView : {true, false}) {
        LayoutBuilder form(File(), tableView ? u"With table" : u"Without table", customers.occurrence);
        form.AddField(customers.name).SetFlag(ObjectFlag::kHiddenColumn, true);
        // The object starts at repetition 2 and shows two of the field's three, which gives the
        // start of 2, the count of 2 and the maximum of 3 checked below. Phones is added after
        // Name, so it is the last field on both layouts.
        form.AddField(phones.WithRepetition(2), nullptr, 2);
        // Adds the flag to those already set, so that the layout's other flags are kept.
        if (!tableView) form->SetLayoutFlags(form->GetLayoutFlags() | LayoutFlag::kTableViewDisabled);
        form.Commit();

        const Metadata metadata = OfLayout(spec, tableView ? "With table" : "Without table");
        EXPECT_EQ(metadata.error, Error::kNone);
        EXPECT_EQ(Names(metadata.fields),
                  tableView ? (std::vector<std::string>{"Phones"}) : (std::vector<std::string>{"Name", "Phones"}));
        EXPECT_EQ(metadata.fields.back().repetitions, 2);
        EXPECT_EQ(metadata.fields.back().repetitionStart, 2);
        EXPECT_EQ(metadata.fields.back().maxRepetitions, 3);
    }
}

TEST_F(MetadataTest, ReportsValueListsWithTheirItems) {
    // A return separates the items, so this list has two.
    const HBAbstractKey cities = AddValueList(File(), u"Cities", u"London\rOslo");
    LayoutBuilder form(File(), u"Cities", customers.occurrence);
    form.AddField(customers.city).SetValueListKey(cities);
    // This field is shown as a menu but has no value list of its own. It reports its display type
    // and adds nothing to the lists, so just one is expected below.
    form.AddField(customers.name).SetDisplayType(FieldDisplayType::kPopUpMenu);
    form.Commit();

    const Metadata metadata = OfLayout(spec, "Cities");
    EXPECT_EQ(metadata.error, Error::kNone);
    ASSERT_EQ(metadata.fields.size(), 2u);
    EXPECT_EQ(metadata.fields[0].valueList, "Cities");
    EXPECT_EQ(metadata.fields[1].displayType, 2);
    ASSERT_EQ(metadata.valueLists.size(), 1u);
    EXPECT_EQ(metadata.valueLists[0].name, "Cities");
    EXPECT_EQ(metadata.valueLists[0].type, "customList");
    ASSERT_EQ(metadata.valueLists[0].items.size(), 2u);
    EXPECT_EQ(metadata.valueLists[0].items[1].value, "Oslo");
    EXPECT_EQ(metadata.valueLists[0].items[1].displayValue, "Oslo");

    // Listing the lists of a file gives names and types without items; the layout's metadata above
    // came with the items filled in.
    std::vector<HLValueListInfo> all;
    EXPECT_EQ(HLClient::GetValueLists(File(), all), Error::kNone);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].type, "customList");
    EXPECT_TRUE(all[0].items.empty());

    HLValueListInfo missing{"Nope", {}, {}};
    EXPECT_EQ(HLClient::GetValueListValues(File(), window, missing), Error::kValueListMissing);
    EXPECT_EQ(HLClient::ValueListTypeToString(static_cast<DBValueList::ValueListType>(4)), "");
}

TEST_F(MetadataTest, TheFlatFormListsTheFieldsOutsidePortalsWithTheirIds) {
    std::vector<HLFieldMetaData> fields;
    EXPECT_EQ(HLClient::GetFlatLayoutMetadata(spec, fields), Error::kNone);
    EXPECT_EQ(Names(fields), (std::vector<std::string>{"ID", "Name", "City"}));
    EXPECT_EQ(fields[1].fieldId, customers.name.GetFieldKey().GetSerialKeyValue());
    // The flat form does not report how a field is shown and marks this with a constant of its
    // own, whereas the full form gave 0 for ID.
    EXPECT_EQ(fields[1].displayType, HLFieldMetaData::kNoDisplayType);
}

TEST_F(MetadataTest, DescribesATableOccurrence) {
    Metadata metadata;
    // Set beforehand so that a call that leaves the data source untouched is noticed below.
    std::string dataSource = "stale";
    spec.layoutName = "Invoices";
    EXPECT_EQ(HLClient::GetTableMetadata(spec, metadata.fields, metadata.portals, metadata.valueLists,
                                         metadata.tableName, dataSource),
              Error::kNone);
    // An occurrence lists all four fields, including CustomerID and Total, which the portal on the
    // Customers layout does not show.
    EXPECT_EQ(Names(metadata.fields), (std::vector<std::string>{"CustomerID", "Item", "Amount", "Total"}));
    EXPECT_EQ(metadata.fields[3].fieldType, 3);
    EXPECT_EQ(metadata.fields[0].displayType, HLFieldMetaData::kNoDisplayType);
    EXPECT_EQ(metadata.tableName, "Invoices");
    EXPECT_EQ(dataSource, "");

    spec.layoutName = "Nowhere";
    EXPECT_EQ(HLClient::GetTableMetadata(spec, metadata.fields, metadata.portals, metadata.valueLists,
                                         metadata.tableName, dataSource),
              Error::kLayoutMissing);
}

}  // namespace
}  // namespace Zelto::Test
