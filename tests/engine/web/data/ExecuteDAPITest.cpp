/*
 * Sends JSON requests to the Data API and checks both the answer and what became of the records.
 * Most requests go through ExecuteDAPIInternal; others take ExecuteLocalDAPI, the formula function
 * RunDataRequest or the script step. Run parses an answer and checks the shape that all answers
 * share, after which Code and Message read its one message. Stored values are mostly read through
 * OpenInNewSession, which shows what was committed rather than what the requesting session holds.
 * The expected values rest on the sample records: customers 1 Ada, 2 Grace and 3 Linus, and Ada's
 * invoices 1 Tea for 5 and 2 Jam for 7.
 */
#include "engine/web/data/ExecuteDAPI.h"

#include "basekit/text/Text.h"
#include "datacore/calc/DBData.h"
#include "datacore/schema/DBField.h"
#include "datacore/schema/DBRelation.h"
#include "datacore/schema/DBTableAlias.h"
#include "datacore/security/DBPrivileges.h"
#include "engine/layout/TFLayoutCatalog.h"
#include "engine/layout/objects/kinds/PortalLayoutObject.h"
#include "engine/runtime/ScriptRuntimeBase.h"
#include "engine/script/StepId.h"
#include "support/engine/ScriptRunner.h"
#include "support/engine/SessionFixture.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <string>

namespace Zelto::Test {
namespace {

// GoogleTest makes a new object for each test, so each one starts from the same sample records and
// may count on their ids.
class ExecuteDAPITest : public testing::Test, public SessionFixture {
protected:
    ExecuteDAPITest() { AddSampleRecords(); }

    /// The answer's text.
    std::string Text(const std::string& request) {
        DBData answer;
        // The request goes in as a text value, the way a formula would give it. Requests whose raw
        // bytes matter are passed as a DAPIRequest instead.
        ExecuteDAPIInternal(&File(), DBData::FromText(unistring(request)), answer);
        return answer.GetAsUTF8();
    }
    Json::Value Run(const std::string& request) {
        const std::string text = Text(request);
        Json::Value root;
        Json::CharReaderBuilder builder;
        std::string errors;
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        // These are EXPECT checks because ASSERT needs a function that returns nothing. A failure
        // is reported here with the answer's text, and the calling test goes on.
        EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &root, &errors)) << text;
        EXPECT_TRUE(root["response"].isObject()) << text;
        // Code and Message read the first message and rely on there being exactly one.
        EXPECT_EQ(root["messages"].size(), 1u) << text;
        return root;
    }
    /// A find of that many requests, its query an array or the text of one.
    static std::string ManyFinds(int count, bool asText = false) {
        std::string requests;
        for (int index = 0; index < count; ++index) requests += std::string(index ? "," : "") + R"({"City": "x"})";
        // In this form the query is a JSON text that holds an array, so its quotes must be escaped
        // once more to sit inside the outer string.
        if (asText) return R"({"layouts": "Customers", "query": ")" + Escaped("[" + requests + "]") + "\"}";
        return R"({"layouts": "Customers", "query": [)" + requests + "]}";
    }
    static std::string Escaped(std::string text) {
        // `at` ends up on the inserted backslash, so a step of 2 passes it and its quote; a step
        // of 1 would find the same quote again and never end. Backslashes already in the text are
        // not escaped, so the input must have none.
        for (size_t at = 0; (at = text.find('"', at)) != std::string::npos; at += 2) text.insert(at, 1, '\\');
        return text;
    }
    // The code is written as a JSON string, which is why the tests compare with "0" and not with
    // 0.
    static std::string Code(const Json::Value& answer) { return answer["messages"][0]["code"].asString(); }
    static std::string Message(const Json::Value& answer) { return answer["messages"][0]["message"].asString(); }
};

TEST_F(ExecuteDAPITest, ReadsTheRecordsOfALayout) {
    const Json::Value answer = Run(R"({"layouts": "Customers"})");
    ASSERT_EQ(Code(answer), "0") << Message(answer);
    EXPECT_EQ(Message(answer), "OK");
    const Json::Value& info = answer["response"]["dataInfo"];
    EXPECT_EQ(info["layout"].asString(), "Customers");
    EXPECT_EQ(info["table"].asString(), "Customers");
    EXPECT_EQ(info["totalRecordCount"].asInt(), 3);
    EXPECT_EQ(info["foundCount"].asInt(), 3);
    EXPECT_EQ(info["returnedCount"].asInt(), 3);
    const Json::Value& data = answer["response"]["data"];
    ASSERT_EQ(data.size(), 3u);
    EXPECT_EQ(data[0]["fieldData"]["Name"].asString(), "Ada");
    EXPECT_EQ(data[2]["fieldData"]["City"].asString(), "Helsinki");
    EXPECT_EQ(data[0]["recordId"].asString(), "1");
    EXPECT_FALSE(data[0]["modId"].asString().empty());
    // Ada's two invoices, each with its own id and modification count.
    const Json::Value& rows = data[0]["portalData"]["invoices"];
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["Invoices::Item"].asString(), "Tea");
    EXPECT_TRUE(rows[1].isMember("modId"));
    EXPECT_EQ(data[0]["portalDataInfo"][0]["foundCount"].asInt(), 2);
    // Grace has no invoices, yet her portal is there with an empty array, so a reader need not ask
    // whether it exists.
    EXPECT_EQ(data[1]["portalData"]["invoices"].size(), 0u);
}

// Looks at the raw text, since that shows whether the quotes are there. The comma after the 1
// makes sure that the whole number was matched and not the start of a longer one.
TEST_F(ExecuteDAPITest, WritesNumbersAsBareTokens) {
    const std::string text = Text(R"({"layouts": "Customers", "limit": 1})");
    EXPECT_NE(text.find(R"("ID":1,)"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("Invoices::Amount":5)"), std::string::npos) << text;
}

TEST_F(ExecuteDAPITest, ReadsByRecordIdAndByRange) {
    Json::Value answer = Run(R"({"layouts": "Customers", "recordId": "2"})");
    ASSERT_EQ(Code(answer), "0") << Message(answer);
    ASSERT_EQ(answer["response"]["data"].size(), 1u);
    EXPECT_EQ(answer["response"]["data"][0]["fieldData"]["Name"].asString(), "Grace");
    EXPECT_EQ(answer["response"]["dataInfo"]["foundCount"].asInt(), 1);

    // The offset counts from 1, so 2 skips Ada. The limit may exceed what is left: 10 asked for,
    // two returned.
    answer = Run(R"({"layouts": "Customers", "offset": 2, "limit": "10"})");
    ASSERT_EQ(Code(answer), "0") << Message(answer);
    ASSERT_EQ(answer["response"]["data"].size(), 2u);
    EXPECT_EQ(answer["response"]["data"][0]["fieldData"]["Name"].asString(), "Grace");
    EXPECT_EQ(answer["response"]["dataInfo"]["returnedCount"].asInt(), 2);

    // An offset past the last found record gives the same code as a record id that does not exist,
    // 101. An unknown layout has its own, 105.
    EXPECT_EQ(Code(Run(R"({"layouts": "Customers", "offset": 7})")), "101");
    EXPECT_EQ(Code(Run(R"({"layouts": "Customers", "recordId": 99})")), "101");
    EXPECT_EQ(Code(Run(R"({"layouts": "Nowhere"})")), "105");
}

TEST_F(ExecuteDAPITest, SummarizesTheRecordsThatItFound) {
    // Tea 5 and Jam 7: a read by id finds the one record, and its summary totals that record alone.
    Json::Value answer = Run(R"({"layouts": "Invoices", "recordId": "2"})");
    ASSERT_EQ(Code(answer), "0") << Message(answer);
    EXPECT_EQ(answer["response"]["dataInfo"]["foundCount"].asInt(), 1);
    // The total still counts all the invoices; only the found count, and with it the summary,
    // narrows to the one record.
    EXPECT_EQ(answer["response"]["dataInfo"]["totalRecordCount"].asInt(), 2);
    ASSERT_EQ(answer["response"]["data"].size(), 1u);
    EXPECT_EQ(answer["response"]["data"][0]["fieldData"]["Item"].asString(), "Jam");
    EXPECT_EQ(answer["response"]["data"][0]["fieldData"]["Total"].asInt(), 7);

    // A limit cuts what is returned, not what is found. One record comes back, but its Total is 5
    // + 7 = 12, over both found records.
    answer = Run(R"({"layouts": "Invoices", "limit": 1})");
    ASSERT_EQ(Code(answer), "0") << Message(answer);
    EXPECT_EQ(answer["response"]["dataInfo"]["foundCount"].asInt(), 2);
    EXPECT_EQ(answer["response"]["data"][0]["fieldData"]["Total"].asInt(), 12);
    // A find does narrow the set, so the Total is that of Tea alone.
    answer = Run(R"({"layouts": "Invoices", "query": [{"Item": "Tea"}]})");
    ASSERT_EQ(Code(answer), "0") << Message(answer);
    EXPECT_EQ(answer["response"]["data"][0]["fieldData"]["Total"].asInt(), 5);
}

TEST_F(ExecuteDAPITest, AnswersBadRequestsWithACodeAndAMessage) {
    struct Case {
        std::string request;
        std::string code;
        std::string message;
    };
    // Offsets count from 0: the text that breaks off after "layouts": is 12 bytes long, and the
    // parser reports offset 12. The largest number accepted is tried with the one just above it,
    // and with one too long for 64 bits. The dateformats value 4294967296 is 2 to the power of 32,
    // which would pass as 0 if it were cut to 32 bits. A thousand and one finds are refused in
    // both forms of a query, though with different messages.
    const Case cases[] = {
        {"", "1710", "The document is empty at offset 0"},
        {"{\"layouts\": ", "1710", "Invalid value at offset 12"},
        {"[1, 2]", "1710", "Missing root json object"},
        {R"({"layouts": "Customers"} 5)", "1710",
         "The document root must not be followed by other values at offset 25"},
        {R"({"layouts": "Customers", "colour": 1})", "1708", "Unknown key (colour)"},
        {R"({"layouts": "Customers", "script.presort": "x"})", "3", "Unsupported key (script.presort)"},
        {R"({"layouts": "Customers", "action": "jump"})", "1708", "Unknown action (jump)"},
        {R"({"layouts": "Customers", "action": "update"})", "1708", "Record ID required"},
        {R"({"action": "read"})", "1708", "Layout name required"},
        {R"({"action": "metaData"})", "1708", "Layout name required"},
        {R"({"layouts": "Customers", "recordId": 0})", "1708",
         "Value must be an integer with a value of 1 through 72624976668147839"},
        {R"({"layouts": "Customers", "recordId": "-1"})", "1708",
         "Value must be an integer with a value of 1 through 72624976668147839"},
        {R"({"layouts": "Customers", "limit": "ten"})", "1708",
         "Value must be an integer with a value of 1 through 72624976668147839"},
        {R"({"layouts": "Customers", "limit": 99999999999999999999999999})", "1708",
         "Value must be an integer with a value of 1 through 72624976668147839"},
        {R"({"layouts": "Customers", "offset": 72624976668147840})", "1708",
         "Value must be an integer with a value of 1 through 72624976668147839"},
        {R"({"layouts": "Customers", "dateformats": 3})", "1708",
         "The dateformats must be an integer with value 0, 1 or 2"},
        {R"({"layouts": "Customers", "dateformats": 4294967296})", "1708",
         "The dateformats must be an integer with value 0, 1 or 2"},
        {std::string(100000, '[') + std::string(100000, ']'), "1710", "Terminate parsing due to Handler error"},
        {ManyFinds(1001), "1708", "A query may have no more than 1000 find requests"},
        {ManyFinds(10000), "1708", "A query may have no more than 1000 find requests"},
        {ManyFinds(1001, true), "1708", "A value of the request is not valid"},
    };
    for (const Case& c : cases) {
        const Json::Value answer = Run(c.request);
        EXPECT_EQ(Code(answer), c.code) << c.request.substr(0, 80);
        // Compares only the start of the message, so an expected text may leave out what follows
        // it. The request is cut to 80 characters because some of them are very long.
        EXPECT_EQ(Message(answer).substr(0, c.message.size()), c.message) << c.request.substr(0, 80);
    }
    // Nothing was read or changed by any of them.
    EXPECT_EQ(GetColumn(File(), customers.name), (Texts{"Ada", "Grace", "Linus"}));
}

TEST_F(ExecuteDAPITest, TakesNumbersAndTextsAlike) {
    // Blanks around the digits of a quoted number are allowed.
    for (const char* limit : {"1", "\"1\"", "\" 1 \""}) {
        const Json::Value answer = Run(std::string(R"({"layouts": "Customers", "limit": )") + limit + "}");
        ASSERT_EQ(Code(answer), "0") << limit;
        EXPECT_EQ(answer["response"]["data"].size(), 1u) << limit;
    }
    // An Authorization key is accepted beside the known ones, where a key such as colour would be
    // refused.
    EXPECT_EQ(Code(Run(R"({"layouts": "Customers", "dateformats": "2", "Authorization": "x"})")), "0");
}

TEST_F(ExecuteDAPITest, TakesOnlyWholeDecimalNumbers) {
    const std::string invalid = "Value must be an integer with a value of 1 through 72624976668147839";
    // The action is a delete so that a number read too generously would cost a record, which the
    // check of the names at the end would show. The form counts and not the value: 1e2 is the
    // whole number 100 and is still refused. The long negative number is 1 minus 2 to the power of
    // 64, which becomes 1 in unsigned 64-bit arithmetic.
    for (const char* key : {"recordId", "modId", "limit", "offset"}) {
        for (const char* number : {"1e2", "1.5", "\"12abc\"", "\"1 record\"", "\"+-1\"", "\"0x10\"", "\"x1\"", "\"+1\"",
                                   "\"-18446744073709551615\""}) {
            // A key given twice is refused as such.
            const std::string record = key == std::string_view("recordId") ? "" : R"("recordId": 2, )";
            const std::string request =
                R"({"action": "delete", "layouts": "Customers", )" + record + "\"" + key + "\": " + number + "}";
            const Json::Value answer = Run(request);
            EXPECT_EQ(Code(answer), "1708") << request;
            EXPECT_EQ(Message(answer), invalid) << request;
        }
    }
    // Not record 1, which the leading digit names.
    EXPECT_EQ(Code(Run(R"({"action": "delete", "layouts": "Customers", "recordId": 1e2})")), "1708");
    // Nor the number that a minus wraps round to.
    EXPECT_EQ(Code(Run(R"({"action": "delete", "layouts": "Customers", "recordId": "-18446744073709551615"})")),
              "1708");
    EXPECT_EQ(GetColumn(OpenInNewSession(), customers.name), (Texts{"Ada", "Grace", "Linus"}));
}

TEST_F(ExecuteDAPITest, TakesOnlyWholeNumbersForPortalRanges) {
    const std::string read = R"({"layouts": "Customers", "recordId": 1, ")";
    // The message repeats the key as the request spelled it, capital letter included.
    for (const char* key : {"offset.invoices", "limit.Invoices"}) {
        // Neither an empty text nor an array counts as a number, and twenty nines are more than 64
        // bits can hold.
        for (const char* number : {"1e2", "1.5", "\"12abc\"", "\" +2x\"", "\"1 2\"", "\"+-1\"", "\"0x10\"", "\"\"",
                                   "\"99999999999999999999\"", "[1]"}) {
            const std::string request = read + key + "\": " + number + "}";
            const Json::Value answer = Run(request);
            EXPECT_EQ(Code(answer), "1708") << request;
            EXPECT_EQ(Message(answer),
                      std::string("The offset and limit of a portal must be whole numbers (") + key + ")")
                << request;
        }
    }
    // Ada's invoices are Tea and Jam; 0 or less stands for a range not given.
    const std::pair<const char*, Texts> ranges[] = {
        {R"("offset.invoices": " +2 ")", {"Jam"}},
        {R"("offset.invoices": 2, "limit.invoices": "1")", {"Jam"}},
        {R"("limit.invoices": 1)", {"Tea"}},
        {R"("offset.invoices": 0, "limit.invoices": -1)", {"Tea", "Jam"}},
    };
    // Portal ranges are looser than the limit and offset of the records: a plus sign, 0 and
    // negative numbers are taken here and refused there. An offset of 2 starts at Jam, and a limit
    // of 1 alone stops after Tea.
    for (const auto& [range, items] : ranges) {
        const std::string request = std::string(R"({"layouts": "Customers", "recordId": 1, )") + range + "}";
        const Json::Value answer = Run(request);
        ASSERT_EQ(Code(answer), "0") << request << Message(answer);
        Texts read;
        for (const Json::Value& row : answer["response"]["data"][0]["portalData"]["invoices"]) {
            read.push_back(row["Invoices::Item"].asString());
        }
        EXPECT_EQ(read, items) << request;
    }
}

TEST_F(ExecuteDAPITest, TakesOnlyWholeDecimalNumbersInBodies) {
    // Each names Ada's first invoice by a text that only begins with its id, 1.
    for (const char* id : {"1e2", "1x", "1.5", "1 2", "+1", "-1"}) {
        const std::string update = R"({"action": "update", "layouts": "Customers", "recordId": 1, "fieldData": )";
        // The three places where a body names a related record: the recordId of a portal row, a
        // single deleteRelated, and a list of them. In the list the first entry is a valid one,
        // Jam, so finding Jam afterwards shows that nothing is deleted before the whole list has
        // been accepted.
        for (const std::string& request : {
                 update + R"({"Name": "Zoe"}, "portalData": {"invoices": [{"recordId": ")" + id +
                     R"(", "Invoices::Item": "Ink"}]}})",
                 update + R"({"Name": "Zoe", "deleteRelated": "Invoices.)" + id + R"("}})",
                 update + R"({"Name": "Zoe", "deleteRelated": ["Invoices.2", "Invoices.)" + id + R"("]}})",
             }) {
            EXPECT_EQ(Code(Run(request)), "1708") << request;
        }
    }
    EXPECT_EQ(GetColumn(OpenInNewSession(), customers.name), (Texts{"Ada", "Grace", "Linus"}));
    EXPECT_EQ(GetColumn(OpenInNewSession(), invoices.item), (Texts{"Tea", "Jam"}));
    // Blanks around the id are no part of it; 0 is a new row.
    const Json::Value answer = Run(
        R"({"action": "update", "layouts": "Customers", "recordId": 1, "fieldData": {"deleteRelated": "Invoices. 2 "},)"
        R"( "portalData": {"invoices": [{"recordId": " 1 ", "Invoices::Item": "Ink"}, {"recordId": "0", "Invoices::Item": "Pen"}]}})");
    ASSERT_EQ(Code(answer), "0") << Message(answer);
    // Tea, row 1, was renamed to Ink; Jam, row 2, was deleted through deleteRelated; and the row
    // with id 0 was added as Pen. All three came from one request.
    EXPECT_EQ(GetColumn(OpenInNewSession(), invoices.item), (Texts{"Ink", "Pen"}));

    // 1e0 and "1.0" both equal 1, which is an allowed value, but they are not written as whole
    // decimal numbers.
    for (const char* formats : {"\"2x\"", "1e0", "\"1.0\""}) {
        const std::string request = std::string(R"({"layouts": "Customers", "dateformats": )") + formats + "}";
        EXPECT_EQ(Message(Run(request)), "The dateformats must be an integer with value 0, 1 or 2") << request;
    }
    EXPECT_EQ(Code(Run(R"({"layouts": "Customers", "dateformats": " 2 "})")), "0");
}

TEST_F(ExecuteDAPITest, QuotesALongKeyOrActionInPart) {
    // Just over a million characters, ending in a letter of its own, so that a message holding the
    // whole key could not be taken for a shortened one.
    const std::string key = "k" + std::string(1 << 20, 'e') + "y";
    for (const auto& [request, start] : {
             std::pair{R"({"layouts": "Customers", ")" + key + R"(": 1})", std::string("Unknown key (ke")},
             std::pair{R"({"layouts": "Customers", "script)" + key + R"(": 1})",
                       std::string("Unsupported key (scriptke")},
             std::pair{R"({"layouts": "Customers", "action": ")" + key + R"("})", std::string("Unknown action (ke")},
         }) {
        const std::string message = Message(Run(request));
        EXPECT_EQ(message.substr(0, start.size()), start);
        EXPECT_LT(message.size(), 400u) << message.substr(0, 400);
        // The ellipsis takes three bytes in UTF-8 and the closing parenthesis one, hence the last
        // four.
        EXPECT_EQ(message.substr(message.size() - 4), "\u2026)");
    }
    // A cut never splits a character.
    std::string accents;
    for (int count = 0; count < 1000; ++count) accents += "\u00e9";
    const std::string message = Message(Run(R"({")" + accents + R"(": 1})"));
    // The text before the key takes 13 bytes and the first accented letter two.
    EXPECT_EQ(message.substr(0, 15), "Unknown key (\u00e9");
    // A cut inside one of the two-byte letters would leave half of it at the end, and such a text
    // would not survive the way through unistring and back.
    EXPECT_EQ(unistring::FromUTF8(message).ToUTF8(), message);
    // Nor a grapheme: the accents stay with their letter.
    const std::string split =
        Message(Run(R"({"layouts": "Customers", ")" + std::string(199, 'k') + "e\u0301\u0301z\": 1}"));
    // The e and its two combining accents form one group. It is dropped whole, rather than leaving
    // a bare e after the 199 letters.
    EXPECT_EQ(split, "Unknown key (" + std::string(199, 'k') + "\u2026)");
}

TEST_F(ExecuteDAPITest, ARefusedCreateTakesNoSerialNumber) {
    // The value that the next accepted create must receive, noted before the refused ones are
    // tried.
    const unistring next = DBField(File(), customers.id).GetNextSerialValue();
    // Three ways to fail: an unknown field, a repetition that the field does not have, and an
    // object where a value belongs. The first two come after a valid Name, so the refusal falls in
    // the middle of the body.
    for (const auto& [fieldData, code] :
         {std::pair{R"({"Name": "Zoe", "Colour": 1})", "102"}, std::pair{R"~({"Name": "Zoe", "ID(2)": 1})~", "111"},
          std::pair{R"({"Name": {"first": "Zoe"}})", "1708"}}) {
        const std::string request =
            std::string(R"({"action": "create", "layouts": "Customers", "fieldData": )") + fieldData + "}";
        EXPECT_EQ(Code(Run(request)), code) << request;
        EXPECT_EQ(DBField(OpenInNewSession(), customers.id).GetNextSerialValue(), next) << request;
    }
    const Json::Value answer = Run(R"({"action": "create", "layouts": "Customers", "fieldData": {"Name": "Zoe"}})");
    ASSERT_EQ(Code(answer), "0") << Message(answer);
    // Zoe gets the number noted at the start, so the three refusals left no gap in the series.
    EXPECT_EQ(GetColumn(OpenInNewSession(), customers.id), (Texts{"1", "2", "3", next.ToUTF8()}));
}

TEST_F(ExecuteDAPITest, RefusesARequestPastItsBoundUnreadAndTakesOneWithinIt) {
    // Lowers the bound to 200 bytes for the requests below. The second RequestLimit further down
    // raises it again while this one is still in scope.
    const RequestLimit limit(200);
    // A create of one value, `bytes` of UTF-8 long in all, in letters of `letter`.
    const auto create = [](size_t bytes, const std::string& letter) {
        const std::string head = R"({"action": "create", "layouts": "Customers", "fieldData": {"Name": ")";
        const std::string tail = "\"}}";
        std::string value;
        while (head.size() + value.size() + letter.size() + tail.size() <= bytes) value += letter;
        // The loop stops before the letter that would go too far, so the size is met exactly only
        // if the letters fit evenly. Head and tail take 71 bytes: 239 leaves 168, which is 84
        // letters of two bytes, and 200 leaves 129 of one.
        EXPECT_EQ(head.size() + value.size() + tail.size(), bytes);
        return head + value + tail;
    };
    Json::Value answer = Run(create(200, "a"));
    ASSERT_EQ(Code(answer), "0") << Message(answer);
    // By its bytes of UTF-8, not by its characters, of which the second holds some 160.
    for (const std::string& request : {create(201, "a"), create(239, "\u00e9"), std::string(5000, ' ')}) {
        answer = Run(request);
        EXPECT_EQ(Code(answer), "1711") << request;
        EXPECT_EQ(Message(answer), "The request is larger than its limit (200 bytes)");
        // An oversized request counts as one that only reads, even where its text spells out a
        // create, because its content is not looked at.
        EXPECT_TRUE(DAPIRequest(request).OnlyReads());
    }
    // The three sample customers and the one from the request of exactly 200 bytes.
    EXPECT_EQ(GetColumn(OpenInNewSession(), customers.name).size(), 4u);
    const RequestLimit larger(1 << 20);
    // The same request that was refused above passes under the larger bound, so it was its size
    // alone that counted.
    EXPECT_EQ(Code(Run(create(239, "\u00e9"))), "0");
}

TEST_F(ExecuteDAPITest, FindsSortsAndAnswersAFailedSort) {
    Json::Value answer = Run(R"({"layouts": "Customers", "query": [{"City": "London"}], "limit": 1,)"
                             R"( "sort": [{"fieldName": "Name", "sortOrder": "descend"}]})");
    ASSERT_EQ(Code(answer), "0") << Message(answer);
    // Ada and Grace are both found, though the limit returns one. Descending by name puts Grace
    // first.
    EXPECT_EQ(answer["response"]["dataInfo"]["foundCount"].asInt(), 2);
    EXPECT_EQ(answer["response"]["data"][0]["fieldData"]["Name"].asString(), "Grace");

    // The sort fails; switching to the answer's layout afterwards must not hide that.
    answer = Run(R"({"layouts": "Customers", "layout.response": "Invoices", "sort": [{"fieldName": "Colour"}]})");
    EXPECT_EQ(Code(answer), "102");
    // The records themselves were readable, but without the requested order none are given.
    EXPECT_FALSE(answer["response"].isMember("data"));
    // A find without a match is an error of its own, 401, and not an empty answer. A query that is
    // a bare object instead of an array is refused before any find.
    EXPECT_EQ(Code(Run(R"({"layouts": "Customers", "query": [{"City": "Oslo"}]})")), "401");
    EXPECT_EQ(Code(Run(R"({"layouts": "Customers", "query": {"City": "London"}})")), "1708");
    // The most requests that a find may have, as an array or as its text.
    for (const bool asText : {false, true}) {
        answer = Run(ManyFinds(1000, asText));
        // 401 means that the find was carried out and matched no city. One request more would have
        // been refused with 1708.
        EXPECT_EQ(Code(answer), "401") << Message(answer);
    }
}

TEST_F(ExecuteDAPITest, RefusesARequestThatIsNotUTF8OrNamesAKeyTwice) {
    const auto create = [](const std::string& name) {
        return R"({"action": "create", "layouts": "Customers", "fieldData": {"Name": ")" + name + "\"}}";
    };
    // The first three are malformed as bytes: values that UTF-8 does not use, an overlong form,
    // and a surrogate encoded as if it were a character. The next two are well-formed bytes whose
    // escapes name half a pair. The value starts at byte 68, which is the offset reported for the
    // bad bytes. A repeated key is refused at the top, inside fieldData and inside a find request
    // alike.
    const struct {
        std::string request;
        std::string message;
    } cases[] = {
        {create("\xFF\xFE"), "Invalid encoding in string at offset 68"},
        {create("\xC0\xAF"), "Invalid encoding in string at offset 68"},
        {create("\xED\xB0\x80"), "Invalid encoding in string at offset 68"},
        {create("\\udc00"), "The surrogate pair in string is invalid at offset 75"},
        {create("\\ud800"), "The surrogate pair in string is invalid at offset 68"},
        {R"({"action": "read", "layouts": "Customers", "action": "delete", "recordId": 1})", "Repeated key (action)"},
        {R"({"action": "create", "layouts": "Customers", "fieldData": {"Name": "Zoe", "Name": "Al"}})",
         "Repeated key (Name)"},
        {R"({"layouts": "Customers", "query": [{"Name": "Ada"}, {"City": "x", "City": "y"}]})", "Repeated key (City)"},
    };
    DBData answer;
    // The whole answer is compared, so a refusal must also leave the response empty.
    const auto refused = [&](const std::string& message) {
        return R"({"response":{},"messages":[{"code":"1710","message":")" + message + "\"}]}";
    };
    for (const auto& [request, message] : cases) {
        ExecuteDAPIInternal(&File(), DAPIRequest(request), answer);
        EXPECT_EQ(answer.GetAsUTF8(), refused(message)) << request;
        // The bytes that a host hands to the file's user are read as the command line's are.
        File().ExecuteLocalDAPI(request, answer);
        EXPECT_EQ(answer.GetAsUTF8(), refused(message)) << request;
    }
    // A value, as a formula or a script step gives one, cannot hold bytes, but it can hold half a pair, which is
    // refused where its UTF-8 would stand; a whole pair and U+FFFD itself are characters like any other.
    for (const unichar half : {unichar(0xD800), unichar(0xDC00)}) {
        unistring request(create("x"));
        // The first x of the request is the one in the value, since neither the keys nor the names
        // before it have that letter. The half pair goes in just ahead of it, at offset 68.
        request.insert(request.find(u'x'), 1, half);
        File().ExecuteLocalDAPI(DBData::FromText(request), answer);
        EXPECT_EQ(answer.GetAsUTF8(), refused("Invalid encoding in string at offset 68"));
    }
    EXPECT_EQ(GetColumn(OpenInNewSession(), customers.name), (Texts{"Ada", "Grace", "Linus"}));
    File().ExecuteLocalDAPI(DBData::FromText(unistring(create("\uFFFD"))), answer);
    // Searches for the code alone, because the rest of the answer holds the ids of the new record.
    EXPECT_NE(answer.GetAsUTF8().find(R"("code":"0")"), std::string::npos) << answer.GetAsUTF8();
    EXPECT_EQ(GetColumn(OpenInNewSession(), customers.name).back(), "\uFFFD");
    // Characters beyond the first plane, written or escaped as a pair, are whole.
    ExecuteDAPIInternal(&File(), DAPIRequest(create("caf\xC3\xA9 \xF0\x9F\x98\x80 \\ud83d\\ude00")), answer);
    EXPECT_NE(answer.GetAsUTF8().find(R"("code":"0")"), std::string::npos) << answer.GetAsUTF8();
    // The same character was sent once as four bytes of UTF-8 and once as two escapes, and both
    // are stored alike.
    EXPECT_EQ(GetColumn(OpenInNewSession(), customers.name).back(), "caf\u00E9 \U0001F600 \U0001F600");
}

TEST_F(ExecuteDAPITest, ChangesRecordsOnlyWhenTheWholeRequestSucceeds) {
    Json::Value answer = Run(R"({"action": "create", "layouts": "Customers", "fieldData": {"Name": "Alan"}})");
    ASSERT_EQ(Code(answer), "0") << Message(answer);
    const std::string id = answer["response"]["recordId"].asString();
    // A new record starts with a modification count of 1; the updates below must name it.
    EXPECT_EQ(answer["response"]["modId"].asString(), "1");
    EXPECT_EQ(GetColumn(OpenInNewSession(), customers.name), (Texts{"Ada", "Grace", "Linus", "Alan"}));

    // A later value that is refused takes the earlier ones with it.
    EXPECT_EQ(Code(Run(R"({"action": "create", "layouts": "Customers", "fieldData": {"Name": "Zoe", "Colour": 1}})")),
              "102");
    // The modId is right and City is a valid change, but ID has no second repetition, so the city
    // must not be kept either.
    answer = Run(R"({"action": "update", "layouts": "Customers", "recordId": )" + id +
                 R"~(, "modId": 1, "fieldData": {"City": "Paris", "ID(2)": 1}})~");
    EXPECT_EQ(Code(answer), "111");
    // This modId is refused with 306 because the failed update before it did not raise the count:
    // the record is still at 1.
    answer = Run(R"({"action": "update", "layouts": "Customers", "recordId": )" + id +
                 R"(, "modId": 2, "fieldData": {"City": "Paris"}})");
    EXPECT_EQ(Code(answer), "306");
    // Alan's city is still empty after both refusals.
    EXPECT_EQ(GetColumn(OpenInNewSession(), customers.city), (Texts{"London", "London", "Helsinki", ""}));

    answer = Run(R"({"action": "update", "layouts": "Customers", "recordId": )" + id +
                 R"(, "modId": 1, "fieldData": {"City": "Paris"}})");
    ASSERT_EQ(Code(answer), "0") << Message(answer);
    // The first update to succeed raises the count from 1 to 2.
    EXPECT_EQ(answer["response"]["modId"].asString(), "2");
    answer = Run(R"({"action": "duplicate", "layouts": "Customers", "recordId": )" + id + "}");
    ASSERT_EQ(Code(answer), "0") << Message(answer);
    EXPECT_EQ(Code(Run(R"({"action": "delete", "layouts": "Customers", "recordId": 99})")), "101");
    EXPECT_EQ(Code(Run(R"({"action": "delete", "layouts": "Customers", "recordId": 3})")), "0");
    // Ada and Grace in London, then Alan and his copy in Paris. Linus of Helsinki is gone, and the
    // failed delete of record 99 took nothing.
    EXPECT_EQ(GetColumn(OpenInNewSession(), customers.city), (Texts{"London", "London", "Paris", "Paris"}));
}

TEST_F(ExecuteDAPITest, ARefusedRequestLeavesGlobalValuesAsTheyWere) {
    // A global field has a value that belongs to no single record, so taking back a record's
    // changes does not by itself bring it back. That is what the requests below try.
    const DBFieldSpec motto = AddField(File(), customers.occurrence, u"Motto", DBDataType::kText,
                                       [](DBField& field) { field.SetOption(DBField::kGlobal); });
    // The row's modId does not match, so the request fails in the portal, after the fields of the
    // record itself.
    const std::string tea = R"({"recordId": "1", "modId": 9, "Invoices::Item": "Ink"})";
    // The refusals come at different moments: at a later field, in a portal row, for a record that
    // does not exist, and in a create. Each must leave the motto empty.
    for (const auto& [request, code] : std::initializer_list<std::pair<std::string, const char*>>{
             {R"({"action": "update", "layouts": "Customers", "recordId": 1, "fieldData": {"Motto": "x", "Nope": 1}})",
              "102"},
             {R"({"action": "update", "layouts": "Customers", "recordId": 1, "fieldData": {"Motto": "x"},)"
              R"( "portalData": {"invoices": [)" +
                  tea + "]}}",
              "306"},
             {R"({"action": "update", "layouts": "Customers", "recordId": 99, "fieldData": {"Motto": "x"}})", "101"},
             {R"({"action": "create", "layouts": "Customers", "fieldData": {"Motto": "x", "Colour": 1}})", "102"},
         }) {
        EXPECT_EQ(Code(Run(request)), code) << request;
        // Read through the session that made the request, where a value left behind would show.
        EXPECT_EQ(GetColumn(File(), motto).at(0), "") << request;
    }
    const Json::Value kept =
        Run(R"({"action": "update", "layouts": "Customers", "recordId": 1, "fieldData": {"Motto": "kept"}})");
    ASSERT_EQ(Code(kept), "0") << Message(kept);
    EXPECT_EQ(GetColumn(File(), motto).at(0), "kept");
    EXPECT_EQ(
        Code(Run(
            R"({"action": "update", "layouts": "Customers", "recordId": 1, "fieldData": {"Motto": "y", "Nope": 1}})")),
        "102");
    // With a value already there, a refusal must bring back that value and not merely clear the
    // field.
    EXPECT_EQ(GetColumn(File(), motto).at(0), "kept");
}

TEST_F(ExecuteDAPITest, AStaleModIdRefusesADeleteAsItDoesAnUpdate) {
    // Linus has a count of 1, as the accepted delete below shows, so 9 does not match.
    Json::Value answer = Run(R"({"action": "delete", "layouts": "Customers", "recordId": 3, "modId": 9})");
    EXPECT_EQ(Code(answer), "306");
    EXPECT_EQ(GetColumn(OpenInNewSession(), customers.name), (Texts{"Ada", "Grace", "Linus"}));
    answer = Run(R"({"action": "delete", "layouts": "Customers", "recordId": 3, "modId": 1})");
    ASSERT_EQ(Code(answer), "0") << Message(answer);
    EXPECT_EQ(GetColumn(OpenInNewSession(), customers.name), (Texts{"Ada", "Grace"}));
}

TEST_F(ExecuteDAPITest, ANewPortalRowThroughARelationshipThatCreatesNoRecordsSaysSo) {
    DBRelation relation(File(), relationship);
    Must(relation.Open());
    // Takes away the right to create records through the relationship, while the portal that uses
    // it stays on the layout.
    relation.SetOption(DBRelation::kCreateRight, false);
    Must(relation.Commit());
    const Json::Value answer = Run(R"({"action": "update", "layouts": "Customers", "recordId": 2,)"
                                   R"( "portalData": {"invoices": [{"Invoices::Item": "Ink"}]}})");
    EXPECT_EQ(Code(answer), "101");
    // The code is the one for a missing record, so the message has to tell the real cause and name
    // the portal.
    EXPECT_EQ(Message(answer), R"(The relationship of the portal "invoices" does not allow creating related records)");
    EXPECT_EQ(GetColumn(OpenInNewSession(), invoices.item), (Texts{"Tea", "Jam"}));
}

TEST_F(ExecuteDAPITest, RefusesMalformedBodiesAndChangesNothing) {
    // The requests fail in different places: the shape of the body, a deleteRelated without an id,
    // a number beyond the range of a double, a portal row or portal that does not exist, and keys
    // of the wrong type. Where a request carries a valid Name as well, that name must not be
    // stored.
    for (const char* request : {
             R"({"action": "create", "layouts": "Customers", "fieldData": "Name"})",
             R"({"action": "create", "layouts": "Customers", "fieldData": {"Name": {"first": "Zoe"}}})",
             R"({"action": "create", "layouts": "Customers", "fieldData": {"Name": "Zoe", "deleteRelated": "x"}})",
             R"({"action": "create", "layouts": "Customers", "fieldData": {"ID": 1e999999, "Name": "Zoe", "A.B": 1}})",
             R"({"action": "create", "layouts": "Customers", "fieldData": {"Name": "Zoe"}, "portalData": [1]})",
             R"({"action": "update", "layouts": "Customers", "recordId": 1, "fieldData": {"Name": "Zoe"},)"
             R"( "portalData": {"invoices": [{"recordId": "99", "Invoices::Item": "Ink"}]}})",
             R"({"action": "update", "layouts": "Customers", "recordId": 1, "fieldData": {"Name": "Zoe"},)"
             R"( "portalData": {"nowhere": [{"Invoices::Item": "Ink"}]}})",
             R"({"layouts": "Customers", "offset.invoices": {"a": 1}})",
             R"({"layouts": "Customers", "portal": "invoices"})",
             R"({"layouts": "Customers", "sort": "Name"})",
             R"({"layouts": "Customers", "query": [{"Nothing": "x"}]})",
         }) {
        const Json::Value answer = Run(request);
        // Asks only for some error with some text, so these cases do not fix which code belongs to
        // which mistake.
        EXPECT_NE(Code(answer), "0") << request;
        EXPECT_FALSE(Message(answer).empty()) << request;
    }
    // Both tables are checked, because two of the requests would change an invoice.
    EXPECT_EQ(GetColumn(OpenInNewSession(), customers.name), (Texts{"Ada", "Grace", "Linus"}));
    EXPECT_EQ(GetColumn(OpenInNewSession(), invoices.item), (Texts{"Tea", "Jam"}));
}

TEST_F(ExecuteDAPITest, DescribesLayoutsAndTables) {
    Json::Value answer = Run(R"({"action": "metaData", "layouts": "Customers"})");
    ASSERT_EQ(Code(answer), "0") << Message(answer);
    EXPECT_EQ(answer["response"]["table"].asString(), "Customers");
    EXPECT_EQ(answer["response"]["fieldMetaData"].size(), 3u);
    // The portal goes by its object name, while its fields carry the name of the related
    // occurrence.
    EXPECT_EQ(answer["response"]["portalMetaData"]["invoices"][0]["name"].asString(), "Invoices::Item");

    answer = Run(R"({"action": "metaData", "tables": "Invoices"})");
    ASSERT_EQ(Code(answer), "0") << Message(answer);
    // A table is described by the name of its base table, a layout by the table it shows.
    EXPECT_EQ(answer["response"]["baseTable"].asString(), "Invoices");
    EXPECT_EQ(answer["response"]["fieldMetaData"][0]["name"].asString(), "CustomerID");
    EXPECT_EQ(Code(Run(R"({"action": "metaData", "tables": "Nowhere"})")), "105");
    EXPECT_EQ(Code(Run(R"({"action": "metaData", "layouts": "Nowhere"})")), "105");
}

TEST_F(ExecuteDAPITest, KeepsBracketsThatBelongToANameAndDropsTheRepetition) {
    // Ada's order, related by her name, has a price in its second and third repetitions.
    const HBAbstractKey orders = AddOccurrence(File(), u"Orders [web]", invoices.occurrence);
    const DBFieldSpec price = AddField(File(), invoices.occurrence, u"Price [USD]", DBDataType::kNumber,
                                       [](DBField& field) { field.SetMaxRepetitions(3); });
    // The same field as `price`, seen through the new occurrence, so that it is reached from a
    // customer by way of the relationship.
    const DBFieldSpec orderPrice(orders, price.GetFieldKey());
    // Relates a customer's name to an order's item, which is why the record below has Ada as its
    // item.
    Relate(File(), customers.name, DBFieldSpec(orders, invoices.item.GetFieldKey()));
    AddRecord(File(), {{invoices.item, "Ada"}, {price.WithRepetition(2), "9"}, {price.WithRepetition(3), "11"}});
    LayoutBuilder form(File(), u"Prices", customers.occurrence);
    form.AddField(customers.name);
    // Shows the second repetition alone.
    form.AddField(orderPrice.WithRepetition(2));
    PortalLayoutObject& portal = form.AddPortal(orders, {});
    portal.SetObjectName(u"orders");
    // Shows two repetitions, starting from the second.
    form.AddField(orderPrice.WithRepetition(2), &portal, 2);
    form.Commit();

    Json::Value answer = Run(R"({"action": "metaData", "layouts": "Prices"})");
    ASSERT_EQ(Code(answer), "0") << Message(answer);
    // The layout shows the field's second repetition, but the description gives the plain name
    // with the brackets kept.
    EXPECT_EQ(answer["response"]["fieldMetaData"][1]["name"].asString(), "Orders [web]::Price [USD]");
    EXPECT_EQ(answer["response"]["portalMetaData"]["orders"][0]["name"].asString(), "Orders [web]::Price [USD]");

    answer = Run(R"({"layouts": "Prices", "limit": 1})");
    ASSERT_EQ(Code(answer), "0") << Message(answer);
    const Json::Value& ada = answer["response"]["data"][0];
    // With one repetition shown, the key has no number, even though the value, 9, is that of the
    // second.
    EXPECT_EQ(ada["fieldData"]["Orders [web]::Price [USD]"].asInt(), 9) << ada;
    const Json::Value& row = ada["portalData"]["orders"][0];
    // With two shown, each gets its own key, numbered by the repetition in the field: 2 and 3, not
    // 1 and 2.
    EXPECT_EQ(row["Orders [web]::Price [USD](2)"].asInt(), 9) << row;
    EXPECT_EQ(row["Orders [web]::Price [USD](3)"].asInt(), 11) << row;
}

TEST_F(ExecuteDAPITest, GivesARestrictedAccountNothingItsPrivilegesDeny) {
    using Level = DBAccess::RowLevel;
    // Privileges are set for the base table, so its key is needed in place of the occurrence's.
    const HBAbstractKey customerTable = DBTableAlias(File(), customers.occurrence).GetBaseTableKey();
    const HBAbstractKey clerks = AddPrivilegeSet(File(), u"Clerks", [&](DBPrivileges& set) {
        // The account can read every customer but not create, change or delete one. On top of that
        // come a city it may not see and an Invoices layout it may not use.
        Must(set.SetTableAccess(customerTable,
                                {Level::kNone, Level::kAll, Level::kNone, Level::kNone, DBAccessLevel::kReadOnly}));
        Must(set.SetFieldAccess(customerTable, customers.city.GetFieldKey(), DBAccessLevel::kNone));
        Must(TFLayoutCatalog::SetDefaultPrivileges(set, DBAccessLevel::kReadOnly, DBAccessLevel::kReadWrite));
        Must(TFLayoutCatalog::SetPrivileges(set, invoices.layout, DBAccessLevel::kNone, DBAccessLevel::kNone));
    });
    TFFileUser& clerk = OpenInNewSession(AddAccount(File(), u"Clerk", clerks));
    auto run = [&](const std::string& request) {
        DBData answer;
        ExecuteDAPIInternal(&clerk, DBData::FromText(unistring(request)), answer);
        Json::Value root;
        Json::Reader().parse(answer.GetAsUTF8(), root);
        return root;
    };
    // An empty portal list asks for no portals, which keeps the answer to the customer's own
    // fields.
    const Json::Value read = run(R"({"layouts": "Customers", "limit": 1, "portal": []})");
    ASSERT_EQ(Code(read), "0") << Message(read);
    // A field without access stays in the record with this text as its value, so the other fields
    // can still be read.
    EXPECT_EQ(read["response"]["data"][0]["fieldData"]["City"].asString(), "<No Access>");
    EXPECT_EQ(read["response"]["data"][0]["fieldData"]["Name"].asString(), "Ada");
    const Json::Value layouts = run(R"({"action": "metaData", "layouts": ""})");
    // The layout without access is missing from the list, so its name is not given away.
    EXPECT_EQ(layouts["response"]["layouts"].size(), 1u) << layouts.toStyledString();
    EXPECT_EQ(layouts["response"]["layouts"][0]["name"].asString(), "Customers");
    // A find by City is refused too: its result would tell who lives where, although the city
    // itself is hidden. The updates show both reasons for a refusal, the record's level and the
    // field's.
    for (const char* request : {
             R"({"layouts": "Invoices"})",
             R"({"action": "metaData", "layouts": "Invoices"})",
             R"({"layouts": "Customers", "query": [{"City": "London"}]})",
             R"({"action": "create", "layouts": "Customers", "fieldData": {"Name": "Zoe"}})",
             R"({"action": "update", "layouts": "Customers", "recordId": 1, "fieldData": {"Name": "Zoe"}})",
             R"({"action": "update", "layouts": "Customers", "recordId": 1, "fieldData": {"City": "Oslo"}})",
             R"({"action": "duplicate", "layouts": "Customers", "recordId": 1})",
             R"({"action": "delete", "layouts": "Customers", "recordId": 1})",
         }) {
        EXPECT_NE(Code(run(request)), "0") << request;
    }
    // Read in a session with the rights to see the true values, which the clerk's own would hide.
    EXPECT_EQ(GetColumn(OpenInNewSession(), customers.name), (Texts{"Ada", "Grace", "Linus"}));
    EXPECT_EQ(GetColumn(OpenInNewSession(), customers.city), (Texts{"London", "London", "Helsinki"}));
}

TEST_F(ExecuteDAPITest, GivesNoRecordThatTheAccountMayNotSeeOrChange) {
    // The clerk sees the customers of London and changes Ada only.
    using Level = DBAccess::RowLevel;
    using Selector = DBAccess::Selector;
    const HBAbstractKey customerTable = DBTableAlias(File(), customers.occurrence).GetBaseTableKey();
    const HBAbstractKey clerks = AddPrivilegeSet(File(), u"Clerks", [&](DBPrivileges& set) {
        Must(set.SetTableAccess(customerTable, {Level::kAll, Level::kLimited, Level::kLimited, Level::kLimited,
                                                DBAccessLevel::kReadWrite}));
        // Text is qualified because the fixture has a method of that name, which would be found
        // first.
        Must(set.SetCalculation(customerTable, Selector::kView, customers.occurrence, Zelto::Text(u"City = \"London\""),
                                File().GetLocale()));
        // Edit and delete share one formula, which leaves Grace visible but unchangeable and Linus
        // out of reach altogether.
        for (Selector change : {Selector::kEdit, Selector::kDelete}) {
            Must(set.SetCalculation(customerTable, change, customers.occurrence, Zelto::Text(u"Name = \"Ada\""),
                                    File().GetLocale()));
        }
        Must(TFLayoutCatalog::SetDefaultPrivileges(set, DBAccessLevel::kReadWrite, DBAccessLevel::kReadWrite));
    });
    TFFileUser& clerk = OpenInNewSession(AddAccount(File(), u"Clerk", clerks));
    auto run = [&](const std::string& request) {
        DBData answer;
        ExecuteDAPIInternal(&clerk, DBData::FromText(unistring(request)), answer);
        return answer.GetAsUTF8();
    };
    // Ways that might lead to Linus: the whole list, an offset just past the two visible
    // customers, his id, his name, his city, and another layout.
    for (const char* request : {
             R"({"layouts": "Customers", "portal": []})",
             R"({"layouts": "Customers", "offset": 3, "portal": []})",
             R"({"layouts": "Customers", "recordId": 3})",
             R"({"layouts": "Customers", "query": [{"Name": "Linus"}]})",
             R"({"layouts": "Customers", "query": [{"City": "Helsinki"}]})",
             R"({"layouts": "Invoices", "portal": []})",
         }) {
        const std::string answer = run(request);
        // Searches the whole text of the answer, so a name or city given away in an error message
        // would count as well.
        EXPECT_EQ(answer.find("Helsinki"), std::string::npos) << request << " answered " << answer;
        EXPECT_EQ(answer.find("Linus"), std::string::npos) << request << " answered " << answer;
    }
    // Record 2 can be seen but not changed; record 3 cannot even be seen, so it must not be copied
    // either.
    for (const char* request : {
             R"({"action": "update", "layouts": "Customers", "recordId": 2, "fieldData": {"Name": "Zoe"}})",
             R"({"action": "update", "layouts": "Customers", "recordId": 3, "fieldData": {"Name": "Zoe"}})",
             R"({"action": "delete", "layouts": "Customers", "recordId": 2})",
             R"({"action": "delete", "layouts": "Customers", "recordId": 3})",
             R"({"action": "duplicate", "layouts": "Customers", "recordId": 3})",
         }) {
        const std::string answer = run(request);
        EXPECT_EQ(answer.find(R"("code":"0")"), std::string::npos) << request << " answered " << answer;
    }
    // The refusal comes whatever the update names: only a global value, or only new portal rows.
    AddField(File(), customers.occurrence, u"Motto", DBDataType::kText,
             [](DBField& field) { field.SetOption(DBField::kGlobal); });
    // Neither a global value nor a new invoice is stored in the customer's own row, so the right
    // to change that customer has to be checked for its own sake.
    for (const char* request : {
             R"({"action": "update", "layouts": "Customers", "recordId": 3, "fieldData": {"Motto": "x"}})",
             R"({"action": "update", "layouts": "Customers", "recordId": 3,)"
             R"( "portalData": {"invoices": [{"Invoices::Item": "Ink"}]}})",
             R"({"action": "update", "layouts": "Customers", "recordId": 2, "fieldData": {"Motto": "x"}})",
         }) {
        const std::string answer = run(request);
        EXPECT_EQ(answer.find(R"("code":"0")"), std::string::npos) << request << " answered " << answer;
    }
    EXPECT_EQ(GetColumn(OpenInNewSession(), invoices.item), (Texts{"Tea", "Jam"}));
    EXPECT_EQ(GetColumn(OpenInNewSession(), customers.name), (Texts{"Ada", "Grace", "Linus"}));
    EXPECT_EQ(GetColumn(OpenInNewSession(), customers.city), (Texts{"London", "London", "Helsinki"}));
}

TEST_F(ExecuteDAPITest, AnswersFormulas) {
    Window();
    // The quotes are escaped twice, for C++ and for the formula, so that RunDataRequest receives
    // plain JSON. Its result is the answer's text, which JSONGetElement can take apart directly.
    EXPECT_EQ(Evaluate(u"JSONGetElement(RunDataRequest(\"{\\\"layouts\\\": \\\"Customers\\\", \\\"recordId\\\": 3}\");"
                       u" \"response.data[0].fieldData.Name\")"),
              "Linus");
}

TEST_F(ExecuteDAPITest, ValidatesUnlessAScriptEnters) {
    AddField(File(), customers.occurrence, u"Code", DBDataType::kText,
             [](DBField& field) { field.SetValidationOptions(DBFieldDefinition::kNotEmpty); });
    // The closing brace is left off so that options can be added before it.
    const std::string create = R"({"action": "create", "layouts": "Customers", "fieldData": {"Name": "Zoe"})";
    // Code may not be empty and the request does not give it, so validation refuses the record. In
    // script entry mode the same body is accepted.
    EXPECT_NE(Code(Run(create + "}")), "0");
    EXPECT_EQ(Code(Run(create + R"(, "options": {"entrymode": "script"}})")), "0");
    // One Zoe, from the second request; the refused create left no record.
    EXPECT_EQ(GetColumn(OpenInNewSession(), customers.name), (Texts{"Ada", "Grace", "Linus", "Zoe"}));
}

TEST_F(ExecuteDAPITest, AnswersANullFile) {
    DBData answer;
    ExecuteDAPIInternal(nullptr, DBData::FromText(u"{}"), answer);
    // Without a file the request is not looked at, and the answer still has the usual shape for a
    // caller to parse.
    EXPECT_EQ(answer.GetAsUTF8(),
              R"({"response":{},"messages":[{"code":"-1","message":"An unknown error occurred"}]})");
}

TEST_F(ExecuteDAPITest, RefusesEveryRequestToAClosedFile) {
    // Keeps the file user alive after it is closed, so that the requests below reach a closed file
    // and not a destroyed object.
    const DBSession::FileUserPtr closed = File().GetSharedPtr();
    // A false result means that the close succeeded. The test stops here otherwise, since the
    // refusals would mean nothing on an open file.
    ASSERT_FALSE(Session().CloseFileUser(closed));
    // Reads, changes, descriptions and a request with a script are all tried, including the two
    // lists that name no layout or table.
    for (const char* request : {
             R"({"action": "metaData", "layouts": ""})",
             R"({"action": "metaData", "tables": ""})",
             R"({"action": "metaData", "layouts": "Customers"})",
             R"({"layouts": "Customers"})",
             R"({"layouts": "Customers", "query": [{"Name": "Ada"}]})",
             R"({"action": "create", "layouts": "Customers", "fieldData": {"Name": "Alan"}})",
             R"({"action": "update", "layouts": "Customers", "recordId": 1, "fieldData": {"Name": "Alan"}})",
             R"({"action": "duplicate", "layouts": "Customers", "recordId": 1})",
             R"({"action": "delete", "layouts": "Customers", "recordId": 1})",
             R"({"layouts": "Customers", "script": "Any"})",
         }) {
        DBData answer;
        EXPECT_FALSE(static_cast<TFFileUser&>(*closed).ExecuteLocalDAPI(std::string(request), answer));
        // The answer is the same whatever was asked, so it tells nothing about the file's layouts
        // or records.
        EXPECT_EQ(answer.GetAsUTF8(),
                  R"({"response":{},"messages":[{"code":"20404","message":"The file is not open"}]})")
            << request;
    }
}

TEST_F(ExecuteDAPITest, RestoresTriggersAndErrorCapture) {
    ScriptRuntimeBase& runtime = Runtime();
    // Sets both switches to known values first, so that the checks below can tell whether a
    // request put them back.
    runtime.SetErrorCapture(false);
    runtime.SetMasterTriggerSwitch(true);
    const size_t windows = Session().GetWindowCount();
    // One request succeeds, one fails on its layout and one does not parse, so each way out has to
    // clean up.
    for (const char* request : {R"({"layouts": "Customers"})", R"({"layouts": "Nowhere"})", "{"}) Run(request);
    EXPECT_FALSE(runtime.GetErrorCapture());
    EXPECT_TRUE(runtime.GetMasterTriggerSwitch());
    // The error of a failed request belongs to its answer and must not stay behind as the last
    // error of the script runtime.
    EXPECT_FALSE(runtime.GetLastError());
    // A window opened to carry out a request must be closed again by the end of it, failed or not.
    EXPECT_EQ(Session().GetWindowCount(), windows);
}

}  // namespace
}  // namespace Zelto::Test

namespace Zelto::Test {
namespace {

// Runs Data API requests as script steps. The using declaration is needed because testing::Test
// has a member named Run too, and without it the name would be ambiguous between the two bases.
class DataAPIStepTest : public testing::Test, public ScriptRunner {
protected:
    using ScriptRunner::Run;
};

TEST_F(DataAPIStepTest, StoresTheAnswerAndReportsItsError) {
    AddSampleRecords();
    ScriptWriter script = Script();
    // The step runs twice into the same variable, first with a request for record 2 and then for
    // an unknown layout. After each run the script notes the step's error and then a value taken
    // from the answer, so the second answer must have replaced the first.
    script.Add(StepId::kExecuteDataAPI)
        .Variable(u"$answer")
        .Flag(StepFlag::kSelectAll)
        .Calc(u"JSONSetElement(\"{}\"; [\"layouts\"; \"Customers\"; JSONString]; [\"recordId\"; 2; JSONNumber])")
        .NoteError()
        .Note(u"JSONGetElement($answer; \"response.data[0].fieldData.Name\")")
        .Add(StepId::kExecuteDataAPI)
        .Variable(u"$answer")
        .Flag(StepFlag::kSelectAll)
        .Calc(u"\"{\\\"layouts\\\": \\\"Nowhere\\\"}\"")
        .NoteError()
        .Note(u"JSONGetElement($answer; \"messages[0].code\")")
        .Note(u"Get(LayoutName) & Get(RecordNumber)");
    // The notes in order: error 0 and Grace from the first step, then 105 as the step's error and
    // again as the code in the answer. The last note shows the script's own window still on
    // Customers at record 1, moved neither by the read of record 2 nor by the failed request.
    EXPECT_EQ(Run(script), "0 Grace 105 105 Customers1");
}

}  // namespace
}  // namespace Zelto::Test
