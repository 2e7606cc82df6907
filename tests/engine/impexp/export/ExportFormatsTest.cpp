/*
 * Runs exports of a small customer and invoice database and compares the bytes written with
 * literals, or hands the file to a Python reader where structure matters more than bytes. A test
 * first fills the database through the fixture, then calls Export, which gives back the content,
 * or TryExport, which gives back the error. An optional last argument changes the ScriptedExport
 * before it runs. The target path is shared: Python reads the file of the latest export, and
 * failures are checked against what an earlier export or WriteFile left there, so the order of the
 * calls matters.
 */
#include "basekit/core/ErrorString.h"
#include "basekit/io/Directory.h"
#include "datacore/library/DBBinaryData.h"
#include "datacore/net/DocumentBound.h"
#include "datacore/net/TFURLParser.h"
#include "datacore/records/cursor/DBRecordCursor.h"
#include "datacore/records/edit/DBTransaction.h"
#include "datacore/records/sets/DBResultSet.h"
#include "engine/impexp/export/XMLWriter.h"
#include "engine/layout/attributes/TLayoutObjectAttrs.h"
#include "support/datacore/HTTPPeer.h"
#include "support/engine/ExportFixture.h"

namespace Zelto::Test {
namespace {

using namespace std::string_literals;
using testing::EndsWith;
using testing::HasSubstr;
using ExportFormatsTest = ExportFixture;

TEST_F(ExportFormatsTest, TextKeepsEachValueInItsColumn) {
    const DBFieldSpec tags = AddCustomerField(u"a;\"b\"", DBDataType::kText, 3);
    // The values hold the very characters that separate columns and rows. In tab-separated text a
    // tab inside a value becomes a space and a return becomes a vertical tab, so the remaining
    // tabs and returns are real separators. The third repetition of the tags stays empty and still
    // gets its group separator, so three repetitions give two \x1D.
    AddRecord(File(), {{customers.name, "a\tb\rc"}, {tags, "\"é\","}, {tags.WithRepetition(2), "x\ty\"\rz"}});
    const Fields fields{customers.name, customers.city, tags};

    EXPECT_EQ(Export(FTTabSep, fields), "a b\vc\t\t\"é\",\x1Dx y\"\vz\x1D\r");
    EXPECT_EQ(Export(FTCommaSep, fields), "\"a\tb\vc\",\"\",\"\"\"é\"\",\x1Dx\ty\"\"\vz\x1D\"\r");
    // The returned text is ignored because a real CSV reader judges this format. It has to find a
    // header row and semicolons as delimiters, and a semicolon and quotes within a field name must
    // not split the header.
    Export(FTMerge, fields);
    EXPECT_EQ(Python("import csv\nprint(list(csv.reader(open(path, newline='', encoding='utf-8'), delimiter=';')))"),
              R"([['Name', 'City', 'a;"b"'], ['a\tb\x0bc', '', '"é",\x1dx\ty"\x0bz\x1d']])"
              "\n");
}

TEST_F(ExportFormatsTest, TextIsEscapedTheSameWhateverItHolds) {
    const DBFieldSpec tags = AddCustomerField(u"Tags", DBDataType::kText, 2);
    // Each case pairs a value with its form in tab-separated text and its form in comma-separated
    // text, the latter without the enclosing quotes. A return followed by a line feed counts as
    // one line break, so "\r\r\n" becomes two vertical tabs and not three.
    const struct {
        const char* value;
        const char* tabbed;
        const char* quoted;
    } cases[] = {
        {"plain ~ text!", "plain ~ text!", "plain ~ text!"},
        {"say \"hi\"", "say \"hi\"", "say \"\"hi\"\""},
        {"a\tb", "a b", "a\tb"},
        {"1\r\n2\n3\r4\r\r\n5", "1\v2\v3\v4\v\v5", "1\v2\v3\v4\v\v5"},
        {"x\u2028y\u2029", "x\vy\v", "x\vy\v"},
        {"\x1F\x7F", "\x1F\x7F", "\x1F\x7F"},
        {" ", " ", " "},
        {"", "", ""},
        {"Zoë \"山田\"\t😀", "Zoë \"山田\" 😀", "Zoë \"\"山田\"\"\t😀"},
    };
    // The expected files grow along with the records, so one export at the end checks the whole
    // table of cases at once.
    std::string tabbed, quoted, names;
    for (size_t index = 0; index < std::size(cases); ++index) {
        const auto& [value, tabbedValue, quotedValue] = cases[index];
        // This runs before the last record is added, so the file then holds the first eight
        // values, which are plain ASCII once escaped. Their bytes are therefore the same in the
        // Windows set as in the literals. Added any earlier, the Japanese text of the last case
        // would spoil the comparison.
        if (index + 1 == std::size(cases)) {
            // In a character set of single bytes, up to a value that it has no room for.
            EXPECT_EQ(Export(FTCommaSep, {customers.name}, In(ExportCharSet::kWindows)), names);
        }
        // The value goes in twice, once as a whole column and once after a group separator,
        // because escaping must not depend on where in a column the text begins.
        AddRecord(File(), {{customers.name, value}, {tags, "p"}, {tags.WithRepetition(2), value}});
        // The s suffix is needed here: without it two plain character pointers would be added,
        // which does not compile.
        tabbed += tabbedValue + "\tp\x1D"s + tabbedValue + "\r";
        quoted += "\""s + quotedValue + "\",\"p\x1D" + quotedValue + "\"\r";
        names += "\""s + quotedValue + "\"\r";
    }
    EXPECT_EQ(Export(FTTabSep, {customers.name, tags}), tabbed);
    EXPECT_EQ(Export(FTCommaSep, {customers.name, tags}), quoted);
}

TEST_F(ExportFormatsTest, TextIsWrittenInTheChosenCharacterSet) {
    AddRecord(File(), {{customers.name, "é"}, {customers.city, "a"}});
    const Fields fields{customers.name, customers.city};
    // The same letter é is a different single byte in the three older sets, which shows that the
    // choice reaches the writer.
    EXPECT_EQ(Export(FTTabSep, fields, In(ExportCharSet::kWindows)), "\xE9\ta\r");
    EXPECT_EQ(Export(FTTabSep, fields, In(ExportCharSet::kMacintosh)), "\x8E\ta\r");
    EXPECT_EQ(Export(FTTabSep, fields, In(ExportCharSet::kDOS)), "\x82\ta\r");
    // The Unicode form is UTF-16 with the low byte first, led by a byte order mark: 2 bytes for
    // the mark and 2 for each of the four characters make 10. The s suffix keeps the zero bytes,
    // at the first of which a plain literal would end.
    EXPECT_EQ(Export(FTTabSep, fields, In(ExportCharSet::kUnicode)), "\xFF\xFE\xE9\0\t\0a\0\r\0"s);
}

TEST_F(ExportFormatsTest, NumbersAreAsTypedOrPlainOrAsTheLayoutShowsThem) {
    const DBFieldSpec price = AddCustomerField(u"Price", DBDataType::kNumber);
    LayoutBuilder layout(File(), customers.layout);
    FieldLayoutObject& object = layout.AddField(price);
    TLayoutObjectAttrs attrs;
    // The attributes are read, changed and written back, so that the object keeps its other
    // settings. The layout has to be committed before the export can find the new format.
    object.GetExtendedAttrs(attrs);
    attrs.numberFormat.flags = TNumericStyle::kFixedDigits;
    attrs.numberFormat.decimalDigits = 3;
    object.SetBaseExtendedAttrs(attrs);
    layout.Commit();
    // The three texts are a number with a unit and a trailing zero, a text without digits and an
    // empty value, which still has to produce a row.
    for (const char* text : {"12.50 kg", "none", ""}) AddRecord(File(), {{price, text}});
    AddRecord(File(), {{price, "7"}});

    EXPECT_EQ(Export(FTTabSep, {price}), "12.50 kg\rnone\r\r7\r");
    // Comma-separated text takes the number out of what was typed, so "12.50 kg" becomes 12.5,
    // while "none" has no number in it and stays as it is.
    EXPECT_EQ(Export(FTCommaSep, {price}), "\"12.5\"\r\"none\"\r\"\"\r\"7\"\r");
    // Three fixed decimals turn the 7 of the last record into 7.000. The leading return in the
    // pattern makes sure that nothing stands before the number in its row.
    EXPECT_THAT(Export(FTTabSep, {price}, [](auto& manager) { manager.choices.options.formatUsingLayout = true; }),
                EndsWith("\r7.000\r"));
}

TEST_F(ExportFormatsTest, HTMLEscapesMarkupEvenInsideACluster) {
    const DBFieldSpec pair = AddCustomerField(u"A&B", DBDataType::kText, 2);
    // The last < is followed by a combining accent, so the two form one user-perceived character.
    // A writer that looked at whole clusters would miss the < and let markup through. The
    // repeating field becomes a table within its cell, with a line break element in place of the
    // empty second repetition.
    AddRecord(File(), {{customers.name, "1<2 & \"3\"\r\u00A0<\u0301"}, {pair, "x"}});
    EXPECT_EQ(Export(FTHTML, {customers.name, pair}),
              "<HTML>\r<HEAD><META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html;CHARSET=UTF-8\"></HEAD>\r"
              "<BODY><TABLE BORDER=1>\r<TR>\r<TH>Name</TH>\r<TH>A&amp;B</TH>\r</TR>\r"
              "<TR>\r<TD>1&lt;2 &amp; &quot;3&quot;<BR>&nbsp;&lt;\u0301</TD>\r"
              "<TD><TABLE BORDER=1><TR><TD>x</TD><TD><BR></TD></TR></TABLE></TD>\r</TR>\r"
              "</TABLE></BODY></HTML>\r");
}

TEST_F(ExportFormatsTest, FurtherRelatedRecordsGetRowsOfTheirOwn) {
    AddSampleRecords();
    const Fields fields{customers.name, invoices.item};
    // Ada has two invoices and so takes two rows, the second without her name, while Grace and
    // Linus have none and still keep a row each. Three records thus give four rows.
    EXPECT_EQ(Export(FTMerge, fields),
              "Name;Invoices::Item\r\"Ada\";\"Tea\"\r\"\";\"Jam\"\r\"Grace\";\"\"\r\"Linus\";\"\"\r");
    // A dBase header keeps the record count in bytes 4 to 7, lowest byte first. It must count the
    // four rows written and not the three customers, or a reader would stop too soon.
    EXPECT_EQ(Export(FTDBase, fields).substr(4, 4), "\4\0\0\0"s);
    EXPECT_EQ(Python("import dbfread\nprint([list(r.values()) for r in dbfread.DBF(path)])"),
              "[['Ada', 'Tea'], ['', 'Jam'], ['Grace', ''], ['Linus', '']]\n");
}

TEST_F(ExportFormatsTest, AGroupedExportHasOneRowForEachGroup) {
    for (const auto& [customer, item, amount] :
         {std::tuple{"1", "Jam", "1"}, {"1", "Jam", "2"}, {"1", "Tea", "4"}, {"2", "Tea", "8"}, {"2", "Tea", "16"}}) {
        AddRecord(File(), {{invoices.customerID, customer}, {invoices.item, item}, {invoices.amount, amount}});
    }
    // The export takes the found set of the current layout, so the window has to show invoices
    // before they can be sorted and grouped.
    Must(Window().GotoLayout(invoices.layout));
    // The sort fields are the same two, in the same order, as those in groupBy below.
    Must(Window().GetFoundSet()->Sort({DBSortSpec::Entry(invoices.customerID), DBSortSpec::Entry(invoices.item)}));
    const auto group = [&](ScriptedExport& manager) {
        manager.choices.groupBy = {{invoices.customerID, true}, {invoices.item, true}};
        for (const DBFieldSpec& by : {invoices.item, invoices.customerID, invoices.amount}) {
            manager.choices.entries.push_back({invoices.total, by});  // The last is not sorted on, and is dropped.
        }
    };
    // The first column is the grand total, 1+2+4+8+16 = 31, and appears once. The fourth is the
    // total by item, 1+2 = 3 for the Jam of customer 1, and the fifth the total by customer, 1+2+4
    // = 7. A value that spans several rows stands only in the first of them, so the Tea row of
    // customer 1 repeats neither the customer nor the 7.
    EXPECT_EQ(Export(FTTabSep, {invoices.total, invoices.customerID, invoices.item}, group),
              "31\t1\tJam\t3\t7\r\t\tTea\t4\t\r\t2\tTea\t24\t24\r");
}

TEST_F(ExportFormatsTest, DBaseFieldsAreAsWideAsTheirValues) {
    const DBFieldSpec total = AddCustomerField(u"2nd total amount", DBDataType::kNumber);
    const DBFieldSpec day = AddCustomerField(u"Day", DBDataType::kDate);
    AddRecord(File(), {{customers.name, "Zoë\rx"}, {total, "12.5"}, {day, "12/19/2026"}});
    // A year before 1000 has to keep its leading zero, because a dBase date is always eight
    // digits.
    AddRecord(File(), {{total, "-3"}, {day, "1/2/0987"}});
    AddRecord(File(), {{customers.name, "日本"}});

    const std::string bytes = Export(FTDBase, {customers.name, total, day});
    // After the count of 3 records come the header length, 32 + 3*32 + 1 = 129 or 0x81, and the
    // record length, 1 + 6 + 5 + 8 = 20 or 0x14: the deletion mark, the name, the number and the
    // date. The name is measured in UTF-8 bytes, and both "Zoë\rx" and "日本" take 6.
    EXPECT_EQ(bytes.substr(4, 8), "\3\0\0\0\x81\0\x14\0"s);
    // Byte 128 is the return that ends the header. The number column is 5 wide, with room for a
    // sign, two digits, the point and one decimal, so 12.5 gets a space in front and -3 is written
    // as -3.0. The third record has neither number nor date, which leaves 13 spaces before the end
    // mark.
    EXPECT_EQ(bytes.substr(128), "\r Zoë\rx 12.520261219        -3.009870102 日本             \x1A");
    // The second field name begins with a digit and is too long for dBase, so it gets a letter in
    // front, underscores for spaces and a cut after ten characters.
    EXPECT_EQ(Python("import dbfread\ntable = dbfread.DBF(path, encoding='utf-8')\n"
                     "print(table.field_names, [[str(v) for v in r.values()] for r in table])"),
              R"(['NAME', 'X2ND_TOTAL', 'DAY'] [['Zoë\rx', '12.5', '2026-12-19'], ['', '-3.0', '0987-01-02'], )"
              "['日本', 'None', 'None']]\n");
    EXPECT_TRUE(Alerts().errors.empty());
}

TEST_F(ExportFormatsTest, DBaseWarnsOfWhatDoesNotFit) {
    const DBFieldSpec number = AddCustomerField(u"N", DBDataType::kNumber);
    const DBFieldSpec nines = AddCustomerField(u"M", DBDataType::kNumber);
    std::string text = "x";
    // The text is one byte plus 200 letters of two bytes, 401 in all. The odd first byte makes a
    // cut at an even length fall in the middle of a letter.
    for (int count = 0; count < 200; ++count) text += "é";
    AddRecord(File(), {{customers.name, text},
                       {customers.city, std::string(254, 'c')},
                       {number, "123456789012345678901"},
                       {nines, "9.9999999999999999"}});

    // Of the 254 bytes in the field, 253 are filled by the x and 126 whole letters. The last byte
    // would be half an é, so a space takes its place.
    EXPECT_THAT(Export(FTDBase, {customers.name}), EndsWith("\r " + text.substr(0, 253) + " \x1A"));
    // Only 15 of the 17 fields are written: a header of 16 blocks of 32 bytes and its end mark,
    // one record of 1 + 15*254 = 3811 bytes and the end mark of the file. A sixteenth field would
    // bring the record to 4065 bytes.
    EXPECT_EQ(Export(FTDBase, Fields(17, customers.city)).size(), 16 * 32 + 1 + (1 + 15 * 254) + 1);
    // The surplus digit is cut off and not rounded, since rounding would turn the value into 10.
    EXPECT_THAT(Export(FTDBase, {nines}), EndsWith("\r 9.999999999999999\x1A"));
    // The last digit of the nines has no room among the decimals that a field can have.
    EXPECT_EQ(Alerts().errors, std::vector(3, 736));
    // No number field holds so many digits, and one that kept some of them would hold another number.
    const Error tooLong = TryExport(FTDBase, {nines, number});
    EXPECT_EQ(tooLong, Error::kExportNumberTooLong);
    EXPECT_EQ(ErrorString(tooLong).GetText(),
              u"Field \"N\", record 1: 21 digits before the point, where a dBase number "
              u"holds at most 19");
    EXPECT_EQ(TryExport(FTDBase, {AddCustomerField(u"R", DBDataType::kText, 2)}), Error::kRepeatingFieldsNotSupported);
    // The two refused exports have not removed the file that was there.
    EXPECT_TRUE(exists(Target()));
}

TEST_F(ExportFormatsTest, BothXMLGrammarsAreWellFormedAndKeepTheValues) {
    const DBFieldSpec odd = AddCustomerField(u"1 <a&b>", DBDataType::kText, 2);
    AddSampleRecords();
    // The value mixes markup characters, a line break, Japanese text and a control character, so
    // that one record covers both what must be escaped and what must be dropped.
    EditRecord(File(), HBAbstractKey::FromSerial(1), {{odd, "<\"&\">\r日本\x01"}});
    const Fields fields{customers.name, odd, invoices.amount};
    const std::string parse =
        "import xml.etree.ElementTree as T\nroot = T.parse(path).getroot()\n"
        "row = root.find('.//{*}ROW')\n";

    // XML cannot carry U+0001, which is left out with a warning that names the place, as a script's last error
    // detail tells it.
    const Error lost = TryExport(FTXMLExport, fields, In(ExportCharSet::kDOS));
    // This error does not mean that the export failed: the file is there, and the script below
    // reads it. The Japanese text comes through as well, although the DOS set has no such letters.
    EXPECT_EQ(lost, Error::kExportCharactersLost);
    EXPECT_EQ(ErrorString(lost).GetText(), u"Field \"1 <a&b>\", record 1 lost characters that XML cannot carry");
    EXPECT_EQ(Python(parse + "print([list(f.attrib.values()) for f in root.iterfind('.//{*}FIELD')][1:])\n"
                             "print(root.find('{*}RESULTSET').attrib, row.attrib, [[d.text for d in c] for c in row])"),
              "[['YES', '2', '1 <a&b>', 'TEXT'], ['YES', '1', 'Invoices::Amount', 'NUMBER']]\n"
              R"({'FOUND': '3'} {'MODID': '2', 'RECORDID': '1'} [['Ada'], ['<"&">\r日本', None], ['5', '7']])"
              "\n");

    // In this grammar the elements are named after the fields, so a name that is no valid XML name
    // has to be rewritten: "1 <a&b>" becomes _1__a_b_, with an underscore in front of the digit. A
    // column of one value holds its text directly, one of several values holds a child for each.
    EXPECT_EQ(TryExport(FTXMLExport, fields,
                        [](auto& manager) { manager.xml.SetGrammar(TFXMLExportProfile::Grammar::kDSOResult); }),
              Error::kExportCharactersLost);
    EXPECT_EQ(Python(parse + "print([(c.tag.split('}')[1], c.text, len(c)) for c in row])"),
              "[('Name', 'Ada', 0), ('_1__a_b_', None, 2), ('Amount', None, 2)]\n");
    // The first two colons are read as the table separator and become a point. The third colon and
    // the space become underscores.
    EXPECT_EQ(GetFieldElementName(u"a:::b c"), u"a._b_c");
}

TEST_F(ExportFormatsTest, AStylesheetComesFromAFileOrAServer) {
    AddSampleRecords();
    HTTPPeer server;
    // The stylesheet prints every data element in brackets, so the output shows both that it was
    // applied and which values it saw.
    const std::string sheet = R"(<stylesheet version="1.0" xmlns="http://www.w3.org/1999/XSL/Transform"
        xmlns:r="urn:tessaform:tfpxmlresult"><output method="text"/><template match="/">
        <for-each select="//r:DATA">[<value-of select="."/>]</for-each></template></stylesheet>)";
    WriteFile(Folder() / "names.xsl", sheet);
    WriteFile(Folder() / "broken.xsl", "<stylesheet");
    WriteFile(server.Folder() / "names.xsl", sheet);
    const auto file = [](const char* name) -> Configure {
        return [name](ScriptedExport& manager) {
            manager.xml.GetStylesheet().kind = XMLSourceKind::kFile;
            manager.xml.GetStylesheet().paths = {UniversalPath::FromPosixPath(name)};
        };
    };

    // The two failures come first, because the check for a missing target would mean nothing after
    // a successful export.
    EXPECT_EQ(TryExport(FTXMLExport, {customers.name}, file("missing.xsl")), Error::kFileMissing);
    EXPECT_EQ(TryExport(FTXMLExport, {customers.name}, file("broken.xsl")), Error::kXSLTransformFailed);
    EXPECT_FALSE(exists(Target()));
    EXPECT_EQ(Export(FTXMLExport, {customers.name}, file("names.xsl")), "[Ada][Grace][Linus]");
    // Another field is exported this time, so that the result cannot be mistaken for the file left
    // by the export before.
    EXPECT_EQ(Export(FTXMLExport, {customers.id},
                     [&](ScriptedExport& manager) {
                         manager.xml.GetStylesheet().kind = XMLSourceKind::kHTTP;
                         manager.xml.SetHTTPRequest(server.URL("/files/names.xsl"));
                     }),
              "[1][2][3]");
}

// A stylesheet given as a URL is read from its server, so that what it includes beside it and what it imports by an
// address on that server come too, and its errors name it.
TEST_F(ExportFormatsTest, AStylesheetFromAServerBringsWhatLiesBesideIt) {
    AddSampleRecords();
    HTTPPeer server;
    WriteFile(server.Folder() / "main.xsl", R"(<stylesheet version="1.0" xmlns="http://www.w3.org/1999/XSL/Transform"
        xmlns:r="urn:tessaform:tfpxmlresult"><import href=")" +
                                                server.URL("/files/label.xsl").ToUTF8() +
                                                R"("/><include href="data.xsl"/><output method="text"/>
        <template match="/"><apply-templates select="//r:DATA"/></template></stylesheet>)");
    // The template called here is defined only in label.xsl, which main.xsl imports by its full
    // address, while this file is included by a relative name. Brackets in the output therefore
    // prove that both were fetched.
    WriteFile(server.Folder() / "data.xsl", R"(<stylesheet version="1.0" xmlns="http://www.w3.org/1999/XSL/Transform"
        xmlns:r="urn:tessaform:tfpxmlresult"><template match="r:DATA"><call-template name="label"/></template>
        </stylesheet>)");
    WriteFile(server.Folder() / "label.xsl", R"(<stylesheet version="1.0" xmlns="http://www.w3.org/1999/XSL/Transform">
        <template name="label">[<value-of select="."/>]</template></stylesheet>)");
    WriteFile(server.Folder() / "broken.xsl", "<stylesheet");
    const auto through = [&](const char* stylesheet) -> Configure {
        // The pointer is captured by value because the parameter is gone once the outer lambda
        // returns. The server can be captured by reference, as it outlives the exports.
        return [&, stylesheet](ScriptedExport& manager) {
            manager.xml.GetStylesheet().kind = XMLSourceKind::kHTTP;
            manager.xml.SetHTTPRequest(server.URL(std::string("/files/") + stylesheet));
        };
    };

    EXPECT_EQ(Export(FTXMLExport, {customers.name}, through("main.xsl")), "[Ada][Grace][Linus]");
    const Error error = TryExport(FTXMLExport, {customers.name}, through("broken.xsl"));
    EXPECT_EQ(error, Error::kXSLTransformFailed);
    EXPECT_THAT(ErrorString(error).GetText().ToUTF8(), HasSubstr(server.URL("/files/broken.xsl").ToUTF8()));
    // The failed transformation leaves the earlier result as it was, and no temporary file remains
    // either.
    EXPECT_EQ(ReadFile(Target()), "[Ada][Grace][Linus]");
    EXPECT_TRUE(std::filesystem::is_empty(Directory::GetTemporaryDirectory().GetPosixPath()));
}

TEST_F(ExportFormatsTest, AStylesheetPastItsBoundFailsTheExportAndLeavesNoFile) {
    AddSampleRecords();
    HTTPPeer server;
    // The bound of 65536 bytes is what the message below reports as 64 KiB. The object has to stay
    // in scope until the export is done.
    const DocumentBound::Limit limit(64 << 10);
    WriteFile(Target(), "an earlier file");
    const Error error = TryExport(FTXMLExport, {customers.name}, [&](ScriptedExport& manager) {
        manager.xml.GetStylesheet().kind = XMLSourceKind::kHTTP;
        manager.xml.SetHTTPRequest(server.URL("/endless"));
    });
    EXPECT_EQ(error, Error::kURLAnswerTooLarge);
    EXPECT_EQ(ErrorString(error).GetText(), u"The answer is larger than 64 KiB.");
    EXPECT_EQ(ReadFile(Target()), "an earlier file");
    EXPECT_TRUE(std::filesystem::is_empty(Directory::GetTemporaryDirectory().GetPosixPath()));
}

TEST_F(ExportFormatsTest, AStylesheetThatAServerAnswersWithoutSuccessIsNotUsed) {
    AddSampleRecords();
    HTTPPeer server;
    // The body is a valid stylesheet that would write an x, so nothing but the status can make the
    // export fail.
    const std::string sheet = R"(<stylesheet version="1.0" xmlns="http://www.w3.org/1999/XSL/Transform">
        <output method="text"/><template match="/">x</template></stylesheet>)";
    WriteFile(Target(), "an earlier file");
    for (const int status : {404, 500}) {
        SCOPED_TRACE(status);
        // The stylesheet travels inside the query and has to be encoded, or its own reserved
        // characters would break up the address.
        const unistring url =
            server.URL("/answer?status=" + std::to_string(status) + "&body=" + TFURLParser::PercentEncode(sheet));
        const Error error = TryExport(FTXMLExport, {customers.name}, [&](ScriptedExport& manager) {
            manager.xml.GetStylesheet().kind = XMLSourceKind::kHTTP;
            manager.xml.SetHTTPRequest(url);
        });
        EXPECT_EQ(error, Error::kXSLTransformFailed);
        EXPECT_THAT(ErrorString(error).GetText().ToUTF8(), HasSubstr("with HTTP status " + std::to_string(status)));
        EXPECT_EQ(ReadFile(Target()), "an earlier file");
    }
    EXPECT_TRUE(std::filesystem::is_empty(Directory::GetTemporaryDirectory().GetPosixPath()));
}

// A download that fails is not tried again by the transformation, which would take an answer without bound.
TEST_F(ExportFormatsTest, AStylesheetThatCouldNotBeDownloadedFailsTheTransformationWithTheReason) {
    AddSampleRecords();
    HTTPPeer server;
    const std::string sheet = R"(<stylesheet version="1.0" xmlns="http://www.w3.org/1999/XSL/Transform">
        <output method="text"/><template match="/">x</template></stylesheet>)";
    // The server announces 99999 bytes and sends far fewer, so the download breaks off although
    // the part received is a complete stylesheet.
    const std::string path = "/answer?Content-Length=99999&body=" + TFURLParser::PercentEncode(sheet);
    WriteFile(Target(), "an earlier file");
    const Error error = TryExport(FTXMLExport, {customers.name}, [&](ScriptedExport& manager) {
        manager.xml.GetStylesheet().kind = XMLSourceKind::kHTTP;
        manager.xml.SetHTTPRequest(server.URL(path));
    });
    EXPECT_EQ(error, Error::kXSLTransformFailed);
    EXPECT_THAT(ErrorString(error).GetText().ToUTF8(), HasSubstr("The connection failed"));
    // Exactly one request is logged, which shows that nothing fetched the address a second time.
    EXPECT_EQ(server.Log(), "GET " + path + "\n");
    EXPECT_EQ(ReadFile(Target()), "an earlier file");
    EXPECT_TRUE(std::filesystem::is_empty(Directory::GetTemporaryDirectory().GetPosixPath()));
}

TEST_F(ExportFormatsTest, ANewDatabaseGetsPlainFieldsWithAllValues) {
    const DBFieldSpec pair = AddCustomerField(u"Pair", DBDataType::kNumber, 2);
    const DBFieldSpec photo = AddCustomerField(u"Photo", DBDataType::kContainer);
    const DBFieldSpec loud =
        AddCalculatedField(File(), customers.occurrence, u"Loud", DBDataType::kText, u"Upper(Name)");
    AddSampleRecords();
    DBTransaction transaction;
    DBRecordCursor cursor(File(), customers.occurrence);
    // With the three sample records this makes 208, and the second invoice of Ada adds a row,
    // hence 209 rows in the copy. The cursor stays on the last record created, so the values put
    // below end up in the last row.
    for (int count = 0; count < 205; ++count) Must(cursor.Create(transaction));
    Must(PutText(transaction, cursor, pair.WithRepetition(2), "8"));
    DBData picture;
    Must(picture.GetWritableBinaryData().LoadFromBytes({}, QuadChar::kType_FILE, std::string_view("bytes")));
    Must(cursor.PutData(transaction, picture, photo));
    Must(transaction.Commit());

    WriteFile(Target(), "an earlier file");
    // The calculated field is listed twice to force a clash of names: the second column becomes
    // Loud1.
    Export(FTTFPro, {loud, loud, pair, photo, invoices.item});
    DBSession session;
    DBSession::FileUserPtr copy;
    Must(session.OpenFileUser(UniversalPath::FromPosixPath(Target()), copy));
    const auto field = [&](const char16_t* name) { return DBFieldSpec(*copy, name, kFirstOccurrence); };
    // The copy stores the calculated result as ordinary data, with no formula that would need the
    // fields left behind.
    EXPECT_TRUE(DBField(*copy, field(u"Loud")).GetFieldDefinition().IsNormal());
    DBRecordCursor copied(*copy, kFirstOccurrence);
    ASSERT_EQ(copied.GetRowCount(), 209);
    copied.Get(1);
    EXPECT_EQ(GetText(copied, field(u"Loud1")), "ADA");
    copied.Get(2);
    EXPECT_EQ(GetText(copied, field(u"Invoices:Item")), "Jam");
    copied.Get(209);
    EXPECT_EQ(GetText(copied, field(u"Pair[2]")), "8");
    DBData value;
    Must(copied.GetData(value, field(u"Photo")));
    EXPECT_EQ(value.GetBinaryData().GetTotalSize(), 5u);
}

}  // namespace
}  // namespace Zelto::Test
