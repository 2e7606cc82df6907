/*
 * Pins the exact JSON text that the answer writers produce, compared as whole strings, so member
 * order, number tokens and escapes all count. Each test prepares a document with
 * InitAnswerDocument, fills it through the writer calls it is about, and turns it into text with
 * Render. Text, Numeric and Number build the three kinds of field value a record can carry here.
 * The input is built by hand, so no solution or session is involved.
 */
#include "engine/web/data/json/XWBJSON.h"

#include "engine/web/data/json/XWBServiceImpl.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

namespace Zelto::Test {
namespace {

using TFXWB::XWBJSON;

FieldValue Text(const std::string& text) {
    FieldValue value;
    value.text = text;
    return value;
}

// A number that travels as its text: "12.50" is written bare with its last zero kept, which a trip
// through a double would lose. With `empty` set it is written as null.
FieldValue Numeric(const std::string& text, bool empty = false) {
    FieldValue value = Text(text);
    value.kind = FieldValue::kNumericText;
    value.empty = empty;
    return value;
}

// A number held as a double, with no text of its own; 0.5 is written as 0.5.
FieldValue Number(double number) {
    FieldValue value;
    value.kind = FieldValue::kNumber;
    value.isDouble = true;
    value.doubleValue = number;
    value.empty = false;
    return value;
}

std::string Render(const XWBJSON::Document& document) {
    // The string starts out filled, so a writer that appended to it instead of replacing it would
    // fail the comparisons.
    std::string text = "left over";
    XWBJSON::outputJSONString(text, document);
    return text;
}

TEST(AnswerWriterTest, WritesRecordsWithTheirPortalsAndIds) {
    XWBJSON::Document document;
    XWBJSON::InitAnswerDocument(document);
    RecordData record;
    record.fieldData = {
        {"Name", {Text("Ada \"A\"\\\n\t\x1f")}},
        {"Amount", {Numeric("12.50")}},
        {"Phone(1)", {Text("1"), Numeric("2"), Numeric("", true), Number(0.5)}},
    };
    // The row's key, 7, is written first as its recordId. Its modId is passed like a field and so
    // comes out in the place it was given.
    record.portalData = {{"invoices", {{"7", {{"Item", {Text("Tea")}}, {"modId", {Text("3")}}}}}}};
    // The entry of type 5 has no counterpart in the answer and is left out, without disturbing the
    // two around it.
    record.recordMetaData = {
        {kRecordMetaDataRecordId, "1"}, {static_cast<RecordMetaDataType>(5), "x"}, {kRecordMetaDataModId, "2"}};
    // The third text is the portal's object name. The first set has none, so its portalObjectName
    // is missing from the answer rather than empty.
    record.relatedSets = {{"Sales", "Invoices", "", 2, 1}, {"Sales", "Lines", "lines", 0, 0}};
    RecordData empty;
    // Without fields or portals the record still gets empty fieldData and portalData objects, but
    // no portalDataInfo.
    empty.recordMetaData = {{kRecordMetaDataRecordId, "9"}};
    XWBJSON::addResultSetToDocument({"Customers", "Sales", "Customers", 10}, 2, 2, document);
    XWBJSON::addRowResultsToDocument({record, empty}, document);
    // For kNone the text passed along is ignored and the message is OK.
    XWBJSON::setResultErrorString(Zelto::Error::kNone, document, "not this");

    EXPECT_EQ(Render(document),
              R"~({"response":{"dataInfo":{"database":"Sales","layout":"Customers","table":"Customers",)~"
              R"~("totalRecordCount":10,"foundCount":2,"returnedCount":2},"data":[)~"
              R"~({"fieldData":{"Name":"Ada \"A\"\\\n\t\u001F","Amount":12.50,"Phone(1)":["1",2,null,0.5]},)~"
              R"~("portalData":{"invoices":[{"recordId":"7","Item":"Tea","modId":"3"}]},"recordId":"1","modId":"2",)~"
              R"~("portalDataInfo":[{"database":"Sales","table":"Invoices","foundCount":2,"returnedCount":1},)~"
              R"~({"portalObjectName":"lines","database":"Sales","table":"Lines","foundCount":0,"returnedCount":0}]},)~"
              R"~({"fieldData":{},"portalData":{},"recordId":"9"}]},)~"
              R"~("messages":[{"code":"0","message":"OK"}]})~");
}

TEST(AnswerWriterTest, TellsAnErrorByItsOwnTextOrTheStandardOne) {
    struct Case {
        Zelto::Error::Code code;
        std::string message;
        std::string expected;
    };
    const Case cases[] = {
        {Zelto::Error::kRecordMissing, "", R"~({"code":"101","message":"The record is missing"})~"},
        {Zelto::Error::kAPIInvalidValue, "Unknown key (x)", R"~({"code":"1708","message":"Unknown key (x)"})~"},
        {Zelto::Error::kUnknown, "", R"~({"code":"-1","message":"An unknown error occurred"})~"},
        // No error table entry: the service's own text.
        {static_cast<Zelto::Error::Code>(1702), "",
         R"~({"code":"1702","message":"Authentication information wasn't provided in the correct format; verify the )~"
         R"~(value of the Authorization header"})~"},
        // Neither knows it.
        {static_cast<Zelto::Error::Code>(31999), "", R"~({"code":"31999","message":""})~"},
    };
    for (const Case& c : cases) {
        XWBJSON::Document document;
        XWBJSON::InitAnswerDocument(document);
        // A text given by the caller wins; an empty one asks for the standard text of the code.
        // The response stays an empty object in each case.
        XWBJSON::setResultErrorString(c.code, document, c.message);
        EXPECT_EQ(Render(document), R"~({"response":{},"messages":[)~" + c.expected + "]}");
    }
}

TEST(AnswerWriterTest, WritesLayoutAndScriptFolders) {
    XWBJSON::Document document;
    XWBJSON::InitAnswerDocument(document);
    // A folder lists its layouts and names no table. E shows that an empty folder still gets its
    // empty list.
    HLLayoutInfo folder{"F", "", true, {{"B", "Invoices", false, {}}}};
    XWBJSON::addLayoutList({{"A", "Customers", false, {}}, folder, {"E", "", true, {}}}, document);
    // Unlike a layout, a script outside the folder role states isFolder as false.
    HLHierarchicalScriptListItem scripts{"S", 1, {{"Greet", 0, {}}}};
    XWBJSON::addScriptNames({scripts}, document);
    EXPECT_EQ(Render(document),
              R"~({"response":{"layouts":[{"name":"A","table":"Customers"},)~"
              R"~({"name":"F","isFolder":true,"folderLayoutNames":[{"name":"B","table":"Invoices"}]},)~"
              R"~({"name":"E","isFolder":true,"folderLayoutNames":[]}],)~"
              R"~("scripts":[{"name":"S","folderScriptNames":[{"name":"Greet","isFolder":false}],"isFolder":true}]},)~"
              R"~("messages":[]})~");
}

TEST(AnswerWriterTest, WritesFieldMetadata) {
    XWBJSON::Document document;
    XWBJSON::InitAnswerDocument(document);
    HLFieldMetaData name;
    name.name = "Name";
    name.fieldType = 1;
    name.dataType = 1;
    name.displayType = 0;
    name.valueList = "Cities";
    name.repetitions = 3;
    // Three repetitions from the second on end at 2 + 3 - 1 = 4. The maximum, 5, is reported
    // separately as maxRepeat.
    name.repetitionStart = 2;
    name.maxRepetitions = 5;
    // Keeps the defaults: type and result come out as invalid, displayType and valueList are left
    // out, and the repetitions run from 1 to 1.
    HLFieldMetaData item;
    item.name = "Invoices::Item";
    std::vector<HLFieldMetaData> fields{name};
    // The first text of a pair is the display value, left out when empty as for London.
    std::vector<HLValueListInfo> lists{{"Cities", "customList", {{"", "London"}, {"Fin", "Helsinki"}}}};
    // The portals go in as b, a and come out as a, b; the one without fields keeps an empty list.
    XWBServiceImpl::addCompleteLayoutMetaData(fields, {{"b", {item}}, {"a", {}}}, lists, document);
    EXPECT_EQ(Render(document),
              R"~({"response":{"fieldMetaData":[{"name":"Name","type":"normal","displayType":"editText",)~"
              R"~("result":"text","global":false,"autoEnter":false,"fourDigitYear":false,"maxRepeat":5,)~"
              R"~("maxCharacters":0,"notEmpty":false,"numeric":false,"timeOfDay":false,"valueList":"Cities",)~"
              R"~("repetitionStart":2,"repetitionEnd":4}],"portalMetaData":{"a":[],"b":[{"name":"Invoices::Item",)~"
              R"~("type":"invalid","result":"invalid","global":false,"autoEnter":false,"fourDigitYear":false,)~"
              R"~("maxRepeat":0,"maxCharacters":0,"notEmpty":false,"numeric":false,"timeOfDay":false,)~"
              R"~("repetitionStart":1,"repetitionEnd":1}]},"valueLists":[{"name":"Cities","type":"customList",)~"
              R"~("values":[{"value":"London"},{"displayValue":"Fin","value":"Helsinki"}]}]},"messages":[]})~");
}

}  // namespace
}  // namespace Zelto::Test
