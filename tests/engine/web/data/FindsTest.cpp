/*
 * Checks how HLClient reads find, sort and portal-selection requests and applies them to an open
 * window. Operators and name lists are tested as plain text functions, while the other tests run
 * on the file, window and records of the data service fixture. A find goes in as JSON through
 * `spec.queryText` and its result is read back from the window's found set, so later steps of a
 * test see what an earlier find left there. Portal selection reads the layout the window is
 * showing, which the fixture's constructor must open first. Several calls fill their output and
 * still return an error, so both are compared.
 */
#include "DataServiceFixture.h"

#include "engine/dataentry/DataEntryModel.h"
#include "engine/layout/objects/kinds/PortalLayoutObject.h"
#include "engine/session/TFWindowModel.h"
#include "engine/web/data/client/HLClient.h"

namespace Zelto::Test {
namespace {

// The operator decides where the wildcard or comparison sign goes: "bw" turns "ab" into "ab*" and
// "ew" into "*ab". Operators are matched by exact case, so "EQ" is not taken for "eq".
TEST(QueryOperatorTest, MakesFindCriteria) {
    const std::pair<const char*, const char*> cases[] = {
        {"cn", "*ab*"},  {"eq", "=ab"}, {"neq", "==ab"}, {"bw", "ab*"}, {"ew", "*ab"}, {"gt", ">ab"},
        {"gte", ">=ab"}, {"lt", "<ab"}, {"lte", "<=ab"}, {"EQ", ""},    {"^", ""},
    };
    for (const auto& [op, criteria] : cases) EXPECT_EQ(HLClient::ApplyOpToFieldValue(op, "ab"), criteria) << op;
}

TEST(PortalNameListTest, ReadsQuotedNames) {
    struct Case {
        const char* text;
        DBError error;
        std::vector<std::string> names;
    };
    // Names come back in lower case, so "A" is read as "a", and a trailing comma is accepted. A
    // name is stored as soon as it is read: `["a", b]` fails at the unquoted b but still leaves
    // "a" in the output, so callers must look at the error before they use the names.
    const Case cases[] = {
        {R"(["A", "b"])", {}, {"a", "b"}},     {"[]", {}, {}},
        {R"([ "x" , ])", {}, {"x"}},           {R"("a")", Error::kInvalidName, {}},
        {R"(]"a"[)", Error::kInvalidName, {}}, {R"(["a", b])", Error::kInvalidName, {"a"}},
        {R"(["a])", Error::kInvalidName, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> names;
        EXPECT_EQ(HLClient::ParsePortalNameParam(c.text, names), c.error) << c.text;
        EXPECT_EQ(names, c.names) << c.text;
    }
}

class PortalListTest : public DataServiceTest {
protected:
    /// A layout with the portals "B", "a" and one without a name, all of the invoices.
    PortalListTest() {
        // The first two portals share one occurrence, so only their object names tell them apart.
        // The third gets no name and can be reached only through the occurrence.
        LayoutBuilder form(File(), u"Portals", customers.occurrence);
        form.AddPortal(invoices.occurrence, {invoices.item}).SetObjectName(u"B");
        form.AddPortal(invoices.occurrence, {invoices.item}).SetObjectName(u"a");
        form.AddPortal(invoices.occurrence, {invoices.amount});
        // Selection works on the window's current layout, so the new layout has to be committed
        // and shown before a test calls `Select`.
        Must(window->GotoLayout(form.Commit()));
    }

    /// The object names of the portals selected, with their ranges.
    std::string Select(const HLClient::RequestParams& params, const std::string& list, DBError* error = nullptr) {
        // Writes each portal as name(offset,limit), with "-" for a portal without a name. A bound
        // of -1 means that the request gave none.
        std::vector<HLPortalInfo> portals;
        const DBError result = HLClient::GetPortalObjectList(window->GetLayout(), File(), params, list, portals);
        if (error) *error = result;
        std::string names;
        for (const HLPortalInfo& portal : portals) {
            const std::string name = portal.portalObject->GetObjectName().ToUTF8();
            names += (name.empty() ? "-" : name) + "(" + std::to_string(portal.rowOffset) + "," +
                     std::to_string(portal.rowLimit) + ") ";
        }
        return names;
    }
};

TEST_F(PortalListTest, SelectsNamedPortalsInLayoutOrder) {
    DBError error;
    // The list asks for "A" before "b", yet B comes first: the result follows the layout, and
    // names match without regard to case.
    EXPECT_EQ(Select({}, R"(["A", "b"])", &error), "B(-1,-1) a(-1,-1) ");
    EXPECT_EQ(error, Error::kNone);
    EXPECT_EQ(Select({}, ""), "B(-1,-1) a(-1,-1) -(-1,-1) ");
    EXPECT_EQ(Select({}, "[]", &error), "");
    EXPECT_EQ(error, Error::kNone);
    // A named portal is not selected by its occurrence; the one without a name is.
    EXPECT_EQ(Select({}, R"(["invoices"])", &error), "-(-1,-1) ");
    EXPECT_EQ(error, Error::kNone);
    // No portal answers to "c". The one that matched is still returned, together with the error.
    EXPECT_EQ(Select({}, R"(["a", "c"])", &error), "a(-1,-1) ");
    EXPECT_EQ(error, Error::kRelatedTablesMissing);
}

TEST_F(PortalListTest, TakesRangesByObjectOrOccurrenceName) {
    DBError error;
    // B takes the range given under its own name. `limit.invoices` names the occurrence and goes
    // to "a" alone; the third portal stands on the same occurrence but stays at -1.
    EXPECT_EQ(Select({{"offset.b", "2"}, {"limit.b", "3"}, {"limit.invoices", "4"}}, "", &error),
              "B(2,3) a(-1,4) -(-1,-1) ");
    EXPECT_EQ(error, Error::kNone);
    // A range is a whole signed number; blanks may stand around it.
    EXPECT_EQ(Select({{"offset.b", " +2 "}, {"limit.b", "\t-1"}}, "", &error), "B(2,-1) a(-1,-1) -(-1,-1) ");
    EXPECT_EQ(error, Error::kNone);
    // A range that names no portal, or that is no whole number, is refused; the portals are still listed.
    EXPECT_EQ(Select({{"offset.x", "2"}}, "", &error), "B(-1,-1) a(-1,-1) -(-1,-1) ");
    EXPECT_EQ(error, Error::kRelatedTablesMissing);
    // The byte A0 and the digit 2 are separate literals because a hex escape takes in every hex
    // digit that follows it. The run of twenty nines is a whole number but exceeds 64 bits, so it
    // must be refused and not wrapped.
    for (const char* number : {"two", "+-2", "+ 2", "", " ",
                               "\xA0"
                               "2",
                               "99999999999999999999", " +2x", "1e2", "1.5", "12abc", "1 2", "0x10"}) {
        Select({{"offset.a", number}}, "", &error);
        EXPECT_EQ(error, Error::kRelatedTablesMissing) << number;
    }
}

class FindTest : public DataServiceTest {
protected:
    DBError Find(const std::string& query) {
        spec.queryText = query;
        return HLClient::PerformFindUsingQueryParams(spec);
    }
    Texts Found() { return GetColumn(window->GetFoundSet(), customers.name); }
    // Starts from all records, so the expected order does not depend on what an earlier find left
    // in the found set.
    DBError Sort(const std::string& order) {
        window->GetDataEntryModel().FindAllRecords();
        return HLClient::ApplySort(File(), &window->GetRecordCursor(), order);
    }

    // These initializers run once the base fixture has been built, so the file and the occurrence
    // they need already exist. Each test gets its own fixture object and so adds the fields anew.
    const DBFieldSpec born = AddField(File(), customers.occurrence, u"Born", DBDataType::kDate);
    const DBFieldSpec motto = AddField(File(), customers.occurrence, u"Motto", DBDataType::kText,
                                       [](DBField& field) { field.SetOption(DBField::kGlobal); });
};

TEST_F(FindTest, FindsWithRequestsThatOmit) {
    // The first request finds the London customers, Ada and Grace; the second takes Ada out again,
    // which leaves Grace.
    EXPECT_EQ(Find(R"([{"City": "London"}, {"Name": "Ada", "omit": "true"}])"), Error::kNone);
    EXPECT_EQ(Found(), (Texts{"Grace"}));
    EXPECT_EQ(Find(R"([{"City": "=Helsinki"}])"), Error::kNone);
    EXPECT_EQ(Found(), (Texts{"Linus"}));

    // A malformed query finds nothing and leaves the found set alone.
    EXPECT_EQ(Find(R"({"City": "London"})"), Error::kAPIInvalidValue);
    EXPECT_EQ(Found(), (Texts{"Linus"}));
}

TEST_F(FindTest, ACriterionReachesTheRequestAsSent) {
    // Record 2 is Grace. Her date falls inside the range searched for below, which works only if
    // the slashes and the three dots reach the find unchanged.
    EditRecord(File(), HBAbstractKey::FromSerial(2), {{born, "6/1/2020"}});
    EXPECT_EQ(Find(R"([{"Born": "1/1/2020...12/31/2020"}])"), Error::kNone);
    EXPECT_EQ(Found(), (Texts{"Grace"}));
}

TEST_F(FindTest, AFailedFindLeavesNoRecordsFound) {
    // A global field cannot be searched. Unlike a malformed query, this request gets as far as the
    // find, so the earlier found set is replaced by an empty one.
    EXPECT_EQ(Find(R"([{"Motto": "x"}])"), Error::kParameterInvalid);
    EXPECT_EQ(Found(), Texts{});
    EXPECT_EQ(Find(R"([{"Nope": "x"}])"), Error::kFieldMissing);
    EXPECT_EQ(Find(R"([{"City": "Paris"}])"), Error::kNoRecordsMatch);
    EXPECT_EQ(Found(), Texts{});
}

TEST_F(FindTest, SortsByFieldsInTheirOrder) {
    // Helsinki sorts before London, so Linus leads. Grace and Ada share a city, and the descending
    // name puts Grace first.
    EXPECT_EQ(Sort(R"([{"fieldName": "City"}, {"fieldName": "Name", "sortOrder": "descend"}])"), Error::kNone);
    EXPECT_EQ(Found(), (Texts{"Linus", "Grace", "Ada"}));
    // A field named again orders nothing that its first naming left together.
    EXPECT_EQ(Sort(R"([{"fieldName": "City"}, {"fieldName": "City", "sortOrder": "descend"},)"
                   R"( {"fieldName": "Name", "sortOrder": "descend"}])"),
              Error::kNone);
    EXPECT_EQ(Found(), (Texts{"Linus", "Grace", "Ada"}));
    // A sort order that is not a direction is looked up as a value list, whose items set the
    // order. London stands first here, so Ada and Grace come before Linus, the reverse of the
    // alphabetical order of the cities.
    AddValueList(File(), u"Order", u"London\rHelsinki");
    EXPECT_EQ(Sort(R"([{"fieldName": "City", "sortOrder": "Order"}, {"fieldName": "Customers::Name"}])"), Error::kNone);
    EXPECT_EQ(Found(), (Texts{"Ada", "Grace", "Linus"}));

    EXPECT_EQ(Sort(R"([{"fieldName": "Nope::City"}])"), Error::kTableMissing);
    EXPECT_EQ(Sort(R"([{"fieldName": "Nope"}])"), Error::kFieldMissing);
    EXPECT_EQ(Sort(R"([{"fieldName": "City", "sortOrder": "Nope"}])"), Error::kValueListMissing);
    EXPECT_EQ(Sort("[]"), Error::kNone);
}

}  // namespace
}  // namespace Zelto::Test
