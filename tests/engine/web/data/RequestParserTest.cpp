/*
 * Checks how XWBJSON turns the JSON texts of a request into field specs, values, portal rows, find
 * requests, sorts and schema edits. Two things are pinned down for each parser: what it puts in
 * its output containers and which error it answers. Several parsers go on after a bad element, so
 * the containers can hold usable entries although an error comes back, and a caller has to look at
 * the error first. Tests that need only a text stand alone, while sorts and schema edits run
 * against a small solution, because their names are looked up in a file.
 */
#include "engine/web/data/json/XWBJSON.h"

#include "datacore/file/DBFileUser.h"
#include "datacore/schema/DBField.h"
#include "datacore/schema/DBFieldCatalog.h"
#include "support/engine/SolutionBuilder.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cstring>

namespace Zelto::Test {
namespace {

using TFXWB::XWBJSON;

TEST(RequestParserTest, SplitsRepetitionsOffFieldNames) {
    struct Case {
        const char* text;
        Error::Code error;
        const char* name;
        int32_t repetition;
    };
    // Repetition 0 in the result means that none was given or that it was invalid; the error tells
    // which. An invalid repetition still yields the field's name, whereas text after the closing
    // parenthesis clears it. Without a closing parenthesis at the end, as in "Phone(", the whole
    // text is the name. The range ends at 32767: cut to 16 bits, 65537 would become 1.
    const Case cases[] = {
        {"Name", Error::kNone, "Name", 0},
        {"Phone(2)", Error::kNone, "Phone", 2},
        {"T::Phone(32767)", Error::kNone, "T::Phone", 32767},
        {"Phone(0)", Error::kRepetitionInvalid, "Phone", 0},
        {"Phone(x)", Error::kRepetitionInvalid, "Phone", 0},
        // A repetition that does not fit would stand for another one.
        {"Phone(65537)", Error::kRepetitionInvalid, "Phone", 0},
        {"Phone(99999999999999999999)", Error::kRepetitionInvalid, "Phone", 0},
        {"Phone(2)x", Error::kFieldMissing, "", 0},
        {"Phone(", Error::kNone, "Phone(", 0},
        {"Phone)(", Error::kNone, "Phone)(", 0},
    };
    for (const Case& c : cases) {
        // Both outputs start with leftover values, so a case passes only if the parser overwrites
        // them, on errors too.
        std::string name = "old";
        int32_t repetition = 7;
        EXPECT_EQ(XWBJSON::ParseFieldSpec(c.text, name, repetition), c.error) << c.text;
        EXPECT_EQ(name, c.name) << c.text;
        EXPECT_EQ(repetition, c.repetition) << c.text;
    }
    HLFieldSpec spec;
    // This split takes off only the table name and leaves "(2)" in the field name. When it answers
    // false, the whole text stays together as the field name.
    EXPECT_TRUE(XWBJSON::ParseFieldNameIntoHLFieldSpec("Invoices::Item(2)", spec));
    EXPECT_EQ(spec.tableName, "Invoices");
    EXPECT_EQ(spec.fieldName, "Item(2)");
    HLFieldSpec plain;
    EXPECT_FALSE(XWBJSON::ParseFieldNameIntoHLFieldSpec("A:B::C", plain));
    EXPECT_EQ(plain.fieldName, "A:B::C");
    // The ending ".0" after a field name asks for a new portal row; a bare "0" has no name in
    // front and does not count.
    EXPECT_TRUE(XWBJSON::IsPortalFieldCreate("Invoices::Item.0"));
    EXPECT_FALSE(XWBJSON::IsPortalFieldCreate("0"));
}

TEST(RequestParserTest, ReadsFieldValuesAsSent) {
    XWBJSON::FieldValues values;
    XWBJSON::DeleteSpecs deletes;
    bool create = true;
    bool remove = true;
    ASSERT_FALSE(XWBJSON::ParseJSONFieldValues(R"~({"Amount": 12.50, "Name": "12.50", "Invoices::Item.0": "Tea",)~"
                                               R"~( "deleteRelated": ["Invoices.7", "Lines.. 12 "]})~",
                                               values, create, remove, deletes));
    // Three values, not four: deleteRelated goes to the delete specs instead. The number 12.50
    // keeps its last zero, since it is taken as written and not converted and printed again.
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0].second.text, "12.50");
    EXPECT_EQ(values[1].second.text, "12.50");
    EXPECT_EQ(values[2].first, "Invoices::Item.0");
    EXPECT_TRUE(create);
    EXPECT_TRUE(remove);
    // Both dots of "Lines.. 12 " are dropped from the name, but the blanks around 12 are kept.
    EXPECT_EQ(deletes, (XWBJSON::DeleteSpecs{{"Invoices", "7"}, {"Lines", " 12 "}}));

    // A field value must be a string or a number. A deleteRelated entry must be a string with a
    // name, a dot and a record number in plain digits, so that "a.1e2" is refused although 1e2 is
    // a JSON number.
    for (const char* text :
         {"[]", "{", R"~({"A": true})~", R"~({"A": null})~", R"~({"A": [1]})~", R"~({"A": {}})~",
          R"~({"deleteRelated": 5})~", R"~({"deleteRelated": "a.b.1"})~", R"~({"deleteRelated": "a.-1"})~",
          R"~({"deleteRelated": ["a.1", 2]})~", R"~({"deleteRelated": "a.x"})~", R"~({"deleteRelated": "a.12abc"})~",
          R"~({"deleteRelated": "a.1e2"})~"}) {
        EXPECT_EQ(XWBJSON::ParseJSONFieldValues(text, values, create, remove, deletes), Error::kAPIInvalidValue)
            << text;
    }
    // The name holds a parenthesis followed by a quote, which would end a raw string without the ~
    // delimiter.
    EXPECT_EQ(XWBJSON::ParseJSONFieldValues(R"~({"A(0)": "x"})~", values, create, remove, deletes),
              Error::kRepetitionInvalid);
}

TEST(RequestParserTest, ReadsPortalRowsAndKeepsWhatCameBeforeAnError) {
    std::vector<HLPortalData> portals;
    EXPECT_FALSE(XWBJSON::ParseJSONPortalFieldValues(
        R"~({"invoices": [{"recordId": "4", "modId": "12abc", "Invoices::Item": "Tea"}, {"modId": "abc"}]})~",
        portals));
    ASSERT_EQ(portals.size(), 1u);
    ASSERT_EQ(portals[0].rows.size(), 2u);
    EXPECT_EQ(portals[0].rows[0].recordId, "4");
    // A modId is read as far as its digits go: "12abc" gives 12 and "abc" gives 0. hasModId is
    // what tells a sent value that came out as 0 from one that was never sent.
    EXPECT_EQ(portals[0].rows[0].modId, 12u);
    EXPECT_TRUE(portals[0].rows[0].hasModId);
    EXPECT_EQ(portals[0].rows[1].modId, 0u);
    EXPECT_TRUE(portals[0].rows[1].hasModId);

    portals.clear();
    EXPECT_EQ(XWBJSON::ParseJSONPortalFieldValues(R"~({"a": [{"x": "1", "y": true, "z": "3"}, {"x": "2"}],)~"
                                                  R"~( "b": {"x": "1"}})~",
                                                  portals),
              Error::kParameterInvalid);
    // The boolean in y ends its own row, so z is not read and one field value is left; the row
    // after it is still read. The object under b is not an array of rows and adds no portal.
    ASSERT_EQ(portals.size(), 1u);
    ASSERT_EQ(portals[0].rows.size(), 2u);
    EXPECT_EQ(portals[0].rows[0].fieldValues.size(), 1u);
    EXPECT_EQ(XWBJSON::ParseJSONPortalFieldValues("[]", portals), Error::kParameterInvalid);

    // A record id that only begins with a number names no record.
    portals.clear();
    EXPECT_EQ(
        XWBJSON::ParseJSONPortalFieldValues(R"~({"a": [{"recordId": "4x", "x": "1"}, {"recordId": " 5 "}]})~", portals),
        Error::kAPIInvalidValue);
    ASSERT_EQ(portals.size(), 1u);
    ASSERT_EQ(portals[0].rows.size(), 2u);
    // The refused id is left empty instead of being cut to 4, and the row itself stays in the
    // list.
    EXPECT_EQ(portals[0].rows[0].recordId, "");
    EXPECT_EQ(portals[0].rows[1].recordId, " 5 ");
}

TEST(RequestParserTest, ReadsFindRequests) {
    std::vector<HLFindRequest> requests;
    EXPECT_FALSE(XWBJSON::ParseJSONQueryFieldValues(
        R"~([{"City": "London"}, {"omit": "true", "Name": "Ada"}, {"omit": "false"}])~", requests));
    // Three objects make two requests, because an object that holds nothing but "omit": "false"
    // has no criteria and adds none.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_FALSE(requests[0].omit);
    EXPECT_TRUE(requests[1].omit);
    EXPECT_EQ(requests[1].criteria[0].second.text, "Ada");

    requests.clear();
    // The omit flag has to be the text "true" or "false"; a JSON boolean is an error, yet both
    // requests are still delivered.
    EXPECT_EQ(XWBJSON::ParseJSONQueryFieldValues(R"~([{"City": "London", "omit": true}, {"Name": "Ada"}])~", requests),
              Error::kFindValueInvalid);
    EXPECT_EQ(requests.size(), 2u);
    EXPECT_EQ(XWBJSON::ParseJSONQueryFieldValues(R"~([{"Name(2)x": "Ada"}])~", requests), Error::kFieldMissing);
    for (const char* text : {"{}", "[1]", R"~([{"Name": null}])~"}) {
        EXPECT_EQ(XWBJSON::ParseJSONQueryFieldValues(text, requests), Error::kAPIInvalidValue) << text;
    }
}

// The whole text must be one number, so even the trailing blank in "1 " makes it fail.
TEST(RequestParserTest, KnowsJSONNumbers) {
    for (const char* text : {"0", "-0.5e+3", "10E2", "12.50", "-7"}) EXPECT_TRUE(XWBJSON::IsValidJSONNNumber(text));
    for (const char* text : {"01", "1.", ".5", "+1", "1 ", "", "-", "1e", "0x1", "1,5"}) {
        EXPECT_FALSE(XWBJSON::IsValidJSONNNumber(text)) << text;
    }
}

// Each tail is the start of a UTF-8 character that lacks at least one byte, such as two of the
// three bytes that \xE2 announces.
TEST(RequestParserTest, RefusesATextThatEndsInsideACharacterWithoutReadingPastIt) {
    // Each text is longer than a string keeps in itself, so that the address checks see a read past its end.
    for (const char* tail : {"\xC3", "\xE2\x82", "\xF0", "\xF0\x9F\x98"}) {
        const std::string text = std::string("{\"name\": \"Jorgensen ") + tail;
        XWBJSON::Document document;
        int code = 0;
        size_t offset = 0;
        EXPECT_FALSE(XWBJSON::ParseRequestText(text, document, &code, &offset)) << text;
        EXPECT_EQ(code, rapidjson::kParseErrorStringInvalidEncoding) << text;
        // The offset names the character's first byte, not the place where bytes ran out. The text
        // before the tail has 20 bytes, so each case expects 20.
        EXPECT_EQ(offset, text.size() - std::strlen(tail)) << text;
        // Parsing in place writes into its buffer, so it gets a copy and text stays intact for the
        // message.
        std::string inPlace(text.data(), text.size());
        EXPECT_FALSE(XWBJSON::ParseRequestTextInPlace(inPlace, document, &code, &offset)) << text;
        EXPECT_EQ(code, rapidjson::kParseErrorStringInvalidEncoding) << text;
    }
}

// Adds a file with customers and invoices, for parsers that look up value lists or fields.
class RequestParserFileTest : public testing::Test, public SmallSolution {};

TEST_F(RequestParserFileTest, ReadsSortsAndAnswersTheFirstError) {
    AddValueList(File(), u"Cities", u"Helsinki\rLondon");
    std::vector<HLSortFieldSpec> fields;
    EXPECT_FALSE(XWBJSON::ParseJSONSortFieldValues(
        File(),
        R"~([{"fieldName": "Invoices::Item", "sortOrder": "descend"}, {"fieldName": "City", "sortOrder": "Cities"},)~"
        R"~( {"fieldName": "Name"}])~",
        fields));
    ASSERT_EQ(fields.size(), 3u);
    // The qualified name arrives split into table and field. A sortOrder that is no known keyword
    // is taken for a value list's name, and a missing one means ascending.
    EXPECT_EQ(fields[0].tableName, "Invoices");
    EXPECT_EQ(fields[0].fieldName, "Item");
    EXPECT_EQ(fields[0].sortOrder, HLSortFieldSpec::kDescend);
    EXPECT_EQ(fields[1].sortOrder, HLSortFieldSpec::kByValueList);
    EXPECT_EQ(fields[1].valueListName, "Cities");
    EXPECT_EQ(fields[2].sortOrder, HLSortFieldSpec::kAscend);

    // A failed element is not dropped silently by a later one that succeeds.
    fields.clear();
    EXPECT_EQ(XWBJSON::ParseJSONSortFieldValues(
                  File(), R"~([{"fieldName": "Name", "sortOrder": ""}, {"fieldName": "City"}])~", fields),
              Error::kAPIInvalidValue);
    EXPECT_EQ(fields.size(), 1u);
    struct Case {
        const char* text;
        Error::Code error;
    };
    // Keys and keywords are case-sensitive: "SortOrder" is an unknown key, while "Ascend" is
    // looked up as a value list, and no list has that name.
    for (const Case& c :
         {Case{R"~([{"fieldName": "Name", "SortOrder": "ascend"}])~", Error::kParameterInvalid},
          Case{R"~([{"fieldName": 5.0e1, "sortOrder": {}}])~", Error::kParameterInvalid},
          Case{R"~([{"sortOrder": "Ascend"}])~", Error::kValueListMissing},
          Case{R"~([5, {"fieldName": "Name"}])~", Error::kAPIInvalidValue}, Case{"{}", Error::kAPIInvalidValue}}) {
        EXPECT_EQ(XWBJSON::ParseJSONSortFieldValues(File(), c.text, fields), c.error) << c.text;
    }
}

TEST_F(RequestParserFileTest, ReadsSchemaEdits) {
    DBFieldCatalog& catalog = File().GetFieldCatalog(customers.occurrence);
    std::vector<HLFieldMetaData> additions;
    std::vector<std::pair<HBAbstractKey, std::string>> deletions;
    std::map<HBAbstractKey, HLFieldMetaData> changes;
    // The parser only collects the edits and resolves names to field keys. The lookup ignores
    // case, so "city" finds City, and the unknown key "other" is passed over.
    EXPECT_FALSE(XWBJSON::ParseJSONEditTableValues(
        R"~({"add": [{"name": "Phone", "type": "normal", "result": "number", "global": "true", "repetitions": 3}],)~"
        R"~( "edit": [{"name": "city", "newName": "Town"}], "delete": [{"name": "Name"}], "other": 1})~",
        additions, deletions, changes, catalog));
    ASSERT_EQ(additions.size(), 1u);
    EXPECT_EQ(additions[0].dataType, static_cast<int32_t>(DBDataType::kNumber));
    EXPECT_EQ(additions[0].fieldType, 1);
    EXPECT_TRUE(additions[0].isGlobal);
    EXPECT_EQ(additions[0].repetitions, 3);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes.begin()->first, customers.city.GetFieldKey());
    EXPECT_EQ(changes.begin()->second.newName, "Town");
    ASSERT_EQ(deletions.size(), 1u);
    EXPECT_EQ(deletions[0].first, customers.name.GetFieldKey());

    struct Case {
        const char* text;
        Error::Code error;
    };
    // A later part that succeeds does not hide an earlier error: the missing field in "delete" is
    // still reported after "edit" has found City.
    for (const Case& c :
         {Case{R"~({"edit": [{"name": "Nothing"}]})~", Error::kFieldMissing},
          Case{R"~({"delete": [{"name": "Nothing"}], "add": []})~", Error::kFieldMissing},
          Case{R"~({"add": {"name": "A"}})~", Error::kAPIInvalidValue},
          Case{R"~({"add": [5]})~", Error::kAPIInvalidValue},
          Case{R"~({"add": [{"name": ["A"]}]})~", Error::kAPIInvalidValue},
          Case{R"~({"add": [{"name": "A", "repetitions": "many"}]})~", Error::kAPIInvalidValue},
          Case{R"~({"delete": [{"name": "Nothing"}], "edit": [{"name": "City"}]})~", Error::kFieldMissing},
          Case{"[]", Error::kAPIInvalidValue}}) {
        EXPECT_EQ(XWBJSON::ParseJSONEditTableValues(c.text, additions, deletions, changes, catalog), c.error) << c.text;
    }
}

}  // namespace
}  // namespace Zelto::Test
