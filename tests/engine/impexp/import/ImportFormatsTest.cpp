/*
 * Imports each supported kind of source into the customers table and compares the stored values
 * with what the source holds: delimited text, XML, database files, dBase tables, ODBC queries and
 * documents or stylesheets from an HTTP server. Some tests export records first and read their own
 * file back, others read files written by a Python script or put together byte by byte. A test
 * adjusts the ScriptedImport through the function given to TryImport, and its profile function
 * sets up the source before it is opened. The rest cover refusals: damaged files, unwanted
 * certificates, answers that are too large or no success, with checks that no records and no
 * temporary files stay behind.
 */
#include <gmock/gmock.h>
#include <libxml/globals.h>

#include <functional>
#include <thread>
#include <utility>

#include "ImportFixture.h"
#include "basekit/core/ErrorString.h"
#include "basekit/io/Directory.h"
#include "datacore/file/DBSession.h"
#include "datacore/net/DBPermittedListManager.h"
#include "datacore/net/DocumentBound.h"
#include "datacore/net/TFURLParser.h"
#include "datacore/records/sets/DBResultSet.h"
#include "engine/dataentry/DataEntryModel.h"
#include "engine/impexp/import/ImportError.h"
#include "engine/impexp/odbc/ODBCXSqlString.h"
#include "engine/impexp/spec/TFODBCConnProfile.h"
#include "engine/impexp/spec/TFXMLImportProfile.h"
#include "support/datacore/HTTPPeer.h"
#include "support/datacore/ODBCSource.h"

namespace Zelto::Test {
namespace {

using namespace std::string_literals;
// Many of these tests import into the table that they exported from, so imported records follow
// the old ones there; Columns exists to look at the newest alone.
class ImportFormatsTest : public ImportFixture {
protected:
    /// The last `count` values of each field, or all of them.
    std::vector<Texts> Columns(const Fields& fields, size_t count = 0) const {
        std::vector<Texts> columns;
        for (const DBFieldSpec& field : fields) {
            Texts values = Values(field);
            // Drops values from the front: of four old and four imported ones, a count of 4 keeps
            // the imported. A shorter list is left whole, since stepping back past its beginning
            // is not allowed.
            if (count > 0 && values.size() > count) values.erase(values.begin(), values.end() - count);
            columns.push_back(values);
        }
        return columns;
    }
};

/// The values that each format must carry through a file and back.
const std::vector<std::vector<std::string>> kAwkwardRows = {
    {"say \"hi\", then; go\tnow", "Zürich", "one", "", "three"},
    {"line one\rline two", "日本語 and עברית", "", "", ""},
    {"", "", "é", "", ""},
    {"'quoted'", "ends in a space ", "", "two", ""},
};

// All five formats run on the same table in turn: each round writes the found set to a file, reads
// it back and compares the four records it added.
TEST_F(ImportFormatsTest, TextXMLAndDatabaseFilesKeepEveryValueThroughAFileAndBack) {
    const DBFieldSpec tags = AddCustomerField(u"Tags", DBDataType::kText, 3);
    const Fields fields{customers.name, customers.city, tags};
    // The tags form one column of the file but three values of a record, so each repetition is
    // compared by itself, the empty one between "one" and "three" included.
    const Fields values{customers.name, customers.city, tags, tags.WithRepetition(2), tags.WithRepetition(3)};
    for (const auto& row : kAwkwardRows) {
        AddRecord(File(), {{customers.name, row[0]},
                           {customers.city, row[1]},
                           {tags, row[2]},
                           {tags.WithRepetition(2), row[3]},
                           {tags.WithRepetition(3), row[4]}});
    }
    const std::vector<Texts> originals = Columns(values);

    // Each import leaves its records as the found set, which the next export writes, so what a format cannot carry
    // stays lost for the formats after it.
    std::vector<Texts> expected = originals;
    // The order matters: the tab-separated file comes next to last because it loses a tab, and the
    // XML export after it starts from records that already lack it.
    for (const QuadChar type : {FTCommaSep, FTMerge, FTTFPro, FTTabSep, FTXMLExport}) {
        SCOPED_TRACE(type.GetQuadAsText().ToUTF8());
        Export(type, fields, [](ScriptedExport& manager) { manager.mergeDelimiter = Locale()->listSeparator; });
        // Moving the file makes sure that the import reads what this round wrote and leaves the
        // target's name free for the next export.
        std::filesystem::rename(Target(), Source());
        const QuadChar importType = type == FTXMLExport ? FTXML : type;
        EXPECT_EQ(TryImport(importType, fields,
                            [&](ScriptedImport& manager) {
                                // A merge file starts with the field names. Unless row 0 is
                                // declared to hold them, it would come in as a fifth record.
                                if (type == FTMerge) manager.namesRow = 0;
                                manager.profile = [](TFTranslationProfile& profile) {
                                    // The pointer is null for the profiles of the other formats,
                                    // which need no setting here.
                                    if (auto* xml = dynamic_cast<TFXMLImportProfile*>(&profile)) {
                                        xml->SetXMLIndex(XMLSourceKind::kFile);
                                    }
                                };
                            }),
                  Error::kNone);
        EXPECT_EQ(lastSummary.imported, 4);
        // A tab separates the columns of a tab-separated file, so a tab within a value becomes a space.
        if (type == FTTabSep) std::ranges::replace(expected[0][0], '\t', ' ');
        // The table grows by four records in each round, hence the last four values.
        EXPECT_EQ(Columns(values, 4), expected);
        std::filesystem::remove(Source());
    }
    // Closing the database file that was read leaves new files allowed.
    EXPECT_EQ(TryExport(FTTFPro, fields), Error::kNone);
}

// The source is a database file that the session already has open in a window. The import must
// then take the records found there, not all that are stored, and must not close the file when
// done.
TEST_F(ImportFormatsTest, AnOpenDatabaseFileGivesTheFoundSetOfItsWindowAndStaysOpen) {
    AddSampleRecords();
    Export(FTTFPro, {customers.name, customers.city});
    DBSession::FileUserPtr source;
    // Opened in the session that the import itself uses, so the import can come upon it as an open
    // file.
    Must(Session().OpenFileUser(UniversalPath::FromPosixPath(Target()), source));
    TFWindowModel* window = Session().OpenWindow(static_cast<TFFileUser&>(*source));
    ASSERT_NE(window, nullptr);
    const std::shared_ptr<DBResultSet> found = window->GetResultSet(kFirstOccurrence);
    const std::vector<DBRecordId> ids = found->GetOrderedIds();
    // The next statement takes the ids at 0 and 2, so it needs all three records.
    ASSERT_EQ(ids.size(), 3u);
    // Leaves out the middle record, which tells the found set apart from the whole table.
    Must(found->SetRecords({ids[0], ids[2]}));

    EXPECT_EQ(TryImport(FTTFPro, {customers.name, customers.city},
                        [&](ScriptedImport& manager) { manager.source = Target(); }),
              Error::kNone);
    EXPECT_EQ(Columns({customers.name, customers.city}, 2),
              (std::vector<Texts>{{"Ada", "Linus"}, {"London", "Helsinki"}}));
    EXPECT_EQ(lastSummary.imported, 2);
    EXPECT_TRUE(source->IsOpen());
}

TEST_F(ImportFormatsTest, DBaseKeepsWhatItsFieldsCanHoldThroughAFileAndBack) {
    // The column takes its decimals from -2.5, so 7 is written with one as well and comes back as
    // 7.0. The empty amount stays empty and does not turn into 0.
    const DBFieldSpec amount = AddCustomerField(u"Amount", DBDataType::kNumber);
    const DBFieldSpec day = AddCustomerField(u"Day", DBDataType::kDate);
    const Fields fields{customers.name, customers.city, amount, day};
    AddRecord(File(), {{customers.name, "say \"hi\", then; go\tnow"}, {customers.city, "Zürich"}, {amount, "-2.5"}});
    AddRecord(File(), {{customers.name, "line one\rline two"}, {amount, "7"}, {day, "2/29/2024"}});
    // The early year checks that all four digits of a year survive, leading zero included.
    AddRecord(File(), {{customers.city, "ends in a space "}, {day, "1/2/0987"}});
    // The file says that it is in a DOS code page. Its fields are padded with spaces, and a number column has one count
    // of decimals.
    const std::vector<Texts> expected{{"say \"hi\", then; go\tnow", "line one\rline two", ""},
                                      {"Zürich", "", "ends in a space"},
                                      {"-2.5", "7.0", ""},
                                      {"", "2/29/2024", "1/2/0987"}};
    // The awkward Japanese and Hebrew values are not used in this test, since a DOS code page with
    // ü cannot hold them all.
    Export(FTDBase, fields, In(ExportCharSet::kDOS));
    std::filesystem::rename(Target(), Source());
    EXPECT_EQ(TryImport(FTDBase, fields), Error::kNone);
    EXPECT_EQ(Columns(fields, 3), expected);
}

/// Files as other programs write them.
constexpr const char* kWriteSources = R"(
import csv, struct, sys
import xml.etree.ElementTree as T
folder = sys.argv[1] + "/"
rows = [["Name", "City"], ["say \"hi\", then", "line one\nline two"], ["", "日本語"], ["x", ""]]
with open(folder + "minimal.csv", "w", newline="", encoding="utf-8") as out:
    csv.writer(out).writerows(rows)
with open(folder + "all.csv", "w", newline="", encoding="utf-8") as out:
    csv.writer(out, quoting=csv.QUOTE_ALL, lineterminator="\n").writerows(rows)

ns = "urn:tessaform:tfpxmlresult"
root = T.Element("{%s}TFPXMLRESULT" % ns)
T.SubElement(root, "{%s}ERRORCODE" % ns).text = "0"
meta = T.SubElement(root, "{%s}METADATA" % ns)
for name in rows[0]:
    T.SubElement(meta, "{%s}FIELD" % ns, NAME=name, TYPE="TEXT", EMPTYOK="YES", MAXREPEAT="1")
result = T.SubElement(root, "{%s}RESULTSET" % ns, FOUND=str(len(rows) - 1))
for row in rows[1:]:
    element = T.SubElement(result, "{%s}ROW" % ns, RECORDID="1", MODID="0")
    for value in row:
        T.SubElement(T.SubElement(element, "{%s}COL" % ns), "{%s}DATA" % ns).text = value
T.ElementTree(root).write(folder + "tree.xml", encoding="utf-8", xml_declaration=True)

def dbase(path, fields, records, memo=None, end=b"\x1a"):
    version = 0x83 if memo is not None else 0x03
    header_size = 32 + 32 * len(fields) + 1
    record_size = 1 + sum(length for _, _, length in fields)
    out = struct.pack("<B3BIHH20x", version, 126, 12, 28, len(records), header_size, record_size)
    for name, kind, length in fields:
        out += struct.pack("<11sc4xB15x", name.encode(), kind.encode(), length)
    out += b"\r"
    for record in records:
        out += b" " + b"".join(value.ljust(length)[:length] for (_, _, length), value in zip(fields, record))
    open(path, "wb").write(out + end)
    if memo is not None:
        open(path[:-1] + "t", "wb").write(memo)

fields = [("NAME", "C", 10), ("AMOUNT", "N", 8), ("DAY", "D", 8), ("OK", "L", 1), ("NOTE", "M", 10)]
block = lambda text: text + b"\x1a\x1a"
memo = struct.pack("<I", 3).ljust(512, b"\0") + block(b"first\r\nsecond").ljust(512, b"\0") + block(b"soft\x8d\nbreak")
# A number too wide for its field is written as asterisks.
records = [[b"Ann", b"12.50", b"20240229", b"T", b"1"], [b"Bob", b"-3", b"", b"F", b"2"], [b"", b"", b"", b"?", b""],
           [b"Cy", b"********", b"", b"T", b""]]
dbase(folder + "plain.dbf", fields, records, memo)
dbase(folder + "unended.dbf", fields, records, memo, end=b"")
)";

TEST_F(ImportFormatsTest, FilesOfOtherProgramsAreRead) {
    // Everything below reads what the script wrote, so the test ends here if it did not run to its
    // end.
    ASSERT_EQ(RunPython(kWriteSources, {Folder().Path().string()}).status, 0);
    const DBFieldSpec amount = AddCustomerField(u"Amount", DBDataType::kNumber);
    const DBFieldSpec day = AddCustomerField(u"Day", DBDataType::kDate);
    // A number field on purpose: the logical column of the table has to be turned into 1 or 0 for
    // it.
    const DBFieldSpec ok = AddCustomerField(u"OK", DBDataType::kNumber);
    const DBFieldSpec note = AddCustomerField(u"Note");
    // The line feed inside the first city arrives as a carriage return, whether it came from a
    // text file or from XML.
    const Texts names{"say \"hi\", then", "", "x"}, cities{"line one\rline two", "日本語", ""};

    struct Case {
        const char* file;
        QuadChar type;
    };
    for (const auto& [file, type] :
         {Case{"minimal.csv", FTCommaSep}, Case{"all.csv", FTCommaSep}, Case{"tree.xml", FTXML}}) {
        SCOPED_TRACE(file);
        // Source() still holds the file of the round before, so the copy has to be allowed to
        // replace it.
        std::filesystem::copy_file(Folder() / file, Source(), std::filesystem::copy_options::overwrite_existing);
        EXPECT_EQ(TryImport(type, {customers.name, customers.city},
                            [&](ScriptedImport& manager) {
                                // The text files name their columns in row 0. The XML file does so
                                // in its METADATA, and its first row is already data.
                                manager.namesRow = type == FTXML ? TFTranslationProfile::kNoNamesRow : 0;
                                manager.profile = [](TFTranslationProfile& profile) {
                                    if (auto* xml = dynamic_cast<TFXMLImportProfile*>(&profile)) {
                                        xml->SetXMLIndex(XMLSourceKind::kFile);
                                    }
                                };
                            }),
                  Error::kNone);
        // All three files hold the same three rows, so a header taken as a record would push the
        // values out of place.
        EXPECT_EQ(Columns({customers.name, customers.city}, 3), (std::vector{names, cities}));
    }

    const Fields dbaseFields{customers.name, amount, day, ok, note};
    // Ann's note names block 1 of the memo file and Bob's block 2. In the first the line end
    // becomes one carriage return; in the second the byte 8D with its line feed is a soft break
    // and disappears. The amount of asterisks reads as empty.
    const std::vector<Texts> dbaseValues{{"Ann", "Bob", "", "Cy"},
                                         {"12.50", "-3", "", ""},
                                         {"2/29/2024", "", "", ""},
                                         // A logical is a number of its truth in a number field; unknown is empty.
                                         {"1", "0", "", "1"},
                                         {"first\rsecond", "softbreak", "", ""}};
    // The second table lacks the closing byte 1A after its records, and must give the same values.
    for (const char* file : {"plain.dbf", "unended.dbf"}) {
        SCOPED_TRACE(file);
        std::filesystem::copy_file(Folder() / file, Source(), std::filesystem::copy_options::overwrite_existing);
        // The memo file is looked for beside the table under the table's own name, so both are
        // copied as "source".
        std::filesystem::copy_file(Folder() / file, Folder() / "source.dbf",
                                   std::filesystem::copy_options::overwrite_existing);
        // Both tables were written with the same memo contents, so one memo file serves the two
        // rounds.
        std::filesystem::copy_file(Folder() / "plain.dbt", Folder() / "source.dbt",
                                   std::filesystem::copy_options::overwrite_existing);
        EXPECT_EQ(
            TryImport(FTDBase, dbaseFields, [&](ScriptedImport& manager) { manager.source = Folder() / "source.dbf"; }),
            Error::kNone);
        EXPECT_EQ(Columns(dbaseFields, 4), dbaseValues);
    }
}

// Names that contain quotes run through the whole path: the query is built as text, sent to a real
// source and its rows imported. After that come a statement that is not allowed and a source that
// does not exist.
TEST_F(ImportFormatsTest, ODBCRowsImportThroughAQueryOnQuotedNames) {
    const ODBCSource source(
        "CREATE TABLE [odd \"t\"]([na\"me] TEXT, city TEXT, n INTEGER);"
        "INSERT INTO [odd \"t\"] VALUES('say \"hi\", then' || char(10) || 'bye', '日本語', 1), (NULL, '', 2),"
        "('x', NULL, 3)");
    // The quotation mark that the source puts around names; inside a name it is doubled.
    ODBCXSqlString query(u'"');
    query.AddColumn(ODBCXString(u"odd \"t\""), ODBCXString(u"na\"me"));
    // A second column of the same table leaves the FROM clause with that table once.
    query.AddColumn(ODBCXString(u"odd \"t\""), ODBCXString(u"city"));
    // The joining word is left out as long as this is the only condition. The expression itself
    // goes into the text as given.
    query.AddWhereExpression(ODBCXString(u"n < 3"), ODBCXString(u"AND"));
    EXPECT_EQ(query.GetText(),
              u"SELECT \"odd \"\"t\"\"\".\"na\"\"me\", \"odd \"\"t\"\"\".\"city\"\r"
              u"FROM \"odd \"\"t\"\"\"\rWHERE n < 3");
    const auto asking = [&](const unistring& sql) {
        // The statement is copied into the function while the source is only referred to, so the
        // source must live until the import has run.
        return [&source, sql](ScriptedImport& manager) {
            manager.profile = [&source, sql](TFTranslationProfile& profile) {
                auto& odbc = dynamic_cast<TFODBCConnProfile&>(profile);
                odbc.SetDsn(source.Name());
                odbc.SetQuery(sql);
                // Keeps the import from asking for a login. The last import of this test leaves
                // the flag out and is asked.
                odbc.SetFlag(TFTranslationProfile::kSuppressDialog, true);
                odbc.SetFlag(TFTranslationProfile::kForImport, true);
            };
        };
    };

    EXPECT_EQ(TryImport(FTODBC, {customers.name, customers.city}, asking(unistring(query.GetText()))), Error::kNone);
    // The condition n < 3 keeps two of the three rows. The NULL name and the empty city both
    // arrive as empty text, and the line feed made by char(10) as a carriage return.
    EXPECT_EQ(Columns({customers.name, customers.city}),
              (std::vector<Texts>{{"say \"hi\", then\rbye", ""}, {"日本語", ""}}));

    EXPECT_EQ(TryImport(FTODBC, {customers.name}, asking(u"DELETE FROM [odd \"t\"]")), Error::kSQLNotAllowed);
    // Asks the source itself, since the error alone would not show that its rows are still there.
    EXPECT_EQ(source.Run("SELECT count(*) FROM [odd \"t\"]"), "3\n");

    // The user is asked three times in all, and told twice that the login failed.
    Alerts().errors.clear();
    EXPECT_EQ(TryImport(FTODBC, {customers.name},
                        [](ScriptedImport& manager) {
                            manager.profile = [](TFTranslationProfile& profile) {
                                // Nothing suppresses the dialog here, so the failing login is
                                // offered again instead of ending the import at once.
                                dynamic_cast<TFODBCConnProfile&>(profile).SetDsn(u"no such source");
                            };
                        }),
              Error::kOperationAbandoned);
    // The third failure is reported as the source's own login error, after which the import counts
    // as abandoned and not as failed.
    EXPECT_EQ(Alerts().errors, (std::vector<int>{Error::kInvalidAccountOrPassword, Error::kInvalidAccountOrPassword,
                                                 Error::kSourceLoginFailed}));
}

TEST_F(ImportFormatsTest, XMLComesFromAServerOrBesideTheFileAndThroughAStylesheet) {
    const std::string document = R"(<TFPXMLRESULT xmlns="urn:tessaform:tfpxmlresult"><METADATA>
        <FIELD NAME="Name" TYPE="TEXT"/></METADATA><RESULTSET FOUND="1"><ROW><COL><DATA>served</DATA></COL></ROW>
        </RESULTSET></TFPXMLRESULT>)";
    HTTPPeer server;
    WriteFile(server.Folder() / "names.xml", document);
    // This goes into the folder of the database file, where a request without a server is looked
    // up.
    WriteFile(std::filesystem::path(Path().GetPosixPath()).parent_path() / "beside.xml", document);
    // Neither element is part of the import's grammar, so this file can come in through a
    // stylesheet alone. The "&amp;" must arrive as a plain "&".
    WriteFile(Folder() / "people.xml", "<people><person name=\"Ann &amp; Bob\"/><person name=\"日本\"/></people>");
    WriteFile(Folder() / "people.xsl", R"(<x:stylesheet version="1.0" xmlns:x="http://www.w3.org/1999/XSL/Transform">
        <x:template match="/"><TFPXMLRESULT xmlns="urn:tessaform:tfpxmlresult"><METADATA><FIELD NAME="Name"/>
        </METADATA><RESULTSET><x:for-each select="//person"><ROW><COL><DATA><x:value-of select="@name"/></DATA>
        </COL></ROW></x:for-each></RESULTSET></TFPXMLRESULT></x:template></x:stylesheet>)");
    const auto from = [&](XMLSourceKind kind, const unistring& request, bool transformed = false) {
        return [=, this](ScriptedImport& manager) {
            // Set for all kinds of source, also where the document comes from elsewhere; the names
            // that are stored tell which one was read.
            manager.source = Folder() / "people.xml";
            manager.profile = [=, this](TFTranslationProfile& profile) {
                auto& xml = dynamic_cast<TFXMLImportProfile&>(profile);
                xml.SetXMLIndex(kind);
                xml.SetXMLHttpString(request);
                // Without this return each import would go through the stylesheet, which looks for
                // person elements and would find none in the served document.
                if (!transformed) return;
                xml.SetXSLIndex(XMLSourceKind::kFile);
                xml.SetXSLUniversalPathList({UniversalPath::FromPosixPath(Folder() / "people.xsl")});
            };
        };
    };

    EXPECT_EQ(TryImport(FTXML, {customers.name}, from(XMLSourceKind::kHTTP, server.URL("/files/names.xml"))),
              Error::kNone);
    // A bare file name instead of a URL: it is resolved beside the database file.
    EXPECT_EQ(TryImport(FTXML, {customers.name}, from(XMLSourceKind::kHTTP, u"beside.xml")), Error::kNone);
    EXPECT_EQ(TryImport(FTXML, {customers.name}, from(XMLSourceKind::kFile, {}, true)), Error::kNone);
    // One record each from the server and from beside the file, then two from the stylesheet, in
    // the order of the imports.
    EXPECT_EQ(Values(customers.name), (Texts{"served", "served", "Ann & Bob", "日本"}));
    // A name that leads into a folder is refused for lack of privilege, although no such folder
    // was made, so the error does not stem from a search for the file.
    EXPECT_EQ(TryImport(FTXML, {customers.name}, from(XMLSourceKind::kHTTP, u"sub/beside.xml")), Error::kNoPrivilege);
}

// A stylesheet given as a URL is read from its server, so that what it includes beside it and what it imports by an
// address on that server come too, and its errors name it.
TEST_F(ImportFormatsTest, AStylesheetFromAServerBringsWhatLiesBesideIt) {
    HTTPPeer server;
    WriteFile(Folder() / "people.xml", "<people><person name=\"Ann\"/><person name=\"Bob\"/></people>");
    // Names its two helpers in different ways: label.xsl by a full address, and row.xsl by a
    // relative name that makes sense only from the place where this stylesheet was read.
    WriteFile(
        server.Folder() / "main.xsl", R"(<x:stylesheet version="1.0" xmlns:x="http://www.w3.org/1999/XSL/Transform">
        <x:import href=")" + server.URL("/files/label.xsl").ToUTF8() +
                                          R"("/><x:include href="row.xsl"/>
        <x:template match="/"><TFPXMLRESULT xmlns="urn:tessaform:tfpxmlresult"><METADATA><FIELD NAME="Name"/>
        </METADATA><RESULTSET><x:apply-templates select="//person"/></RESULTSET></TFPXMLRESULT></x:template>
        </x:stylesheet>)");
    // Calls the template "label", which is defined in the other helper, so a row can come out only
    // if both were fetched.
    WriteFile(server.Folder() / "row.xsl",
              R"(<x:stylesheet version="1.0" xmlns:x="http://www.w3.org/1999/XSL/Transform">
        <x:template match="person"><ROW xmlns="urn:tessaform:tfpxmlresult"><COL><DATA><x:call-template name="label"/>
        </DATA></COL></ROW></x:template></x:stylesheet>)");
    WriteFile(server.Folder() / "label.xsl",
              R"(<x:stylesheet version="1.0" xmlns:x="http://www.w3.org/1999/XSL/Transform">
        <x:template name="label"><x:value-of select="@name"/>!</x:template></x:stylesheet>)");
    // Ends within its first tag, so it can be fetched but not parsed.
    WriteFile(server.Folder() / "broken.xsl", "<x:stylesheet");
    // Varies the stylesheet alone; the document stays the local file, so a difference in outcome
    // comes from the server's side.
    const auto through = [&](const char* stylesheet) {
        return [&, stylesheet](ScriptedImport& manager) {
            manager.source = Folder() / "people.xml";
            manager.profile = [&, stylesheet](TFTranslationProfile& profile) {
                auto& xml = dynamic_cast<TFXMLImportProfile&>(profile);
                xml.SetXMLIndex(XMLSourceKind::kFile);
                xml.SetXSLIndex(XMLSourceKind::kHTTP);
                xml.SetXSLHttpString(server.URL(std::string("/files/") + stylesheet));
            };
        };
    };

    EXPECT_EQ(TryImport(FTXML, {customers.name}, through("main.xsl")), Error::kNone);
    // The exclamation marks come from label.xsl, which shows that the import by address worked.
    EXPECT_EQ(Values(customers.name), (Texts{"Ann!", "Bob!"}));
    const Error error = TryImport(FTXML, {customers.name}, through("broken.xsl"));
    EXPECT_EQ(error, Error::kXSLTransformFailed);
    // The message gives the address on the server and not the name of some local copy.
    EXPECT_THAT(ErrorString(error).GetText().ToUTF8(), testing::HasSubstr(server.URL("/files/broken.xsl").ToUTF8()));
    EXPECT_EQ(Values(customers.name), (Texts{"Ann!", "Bob!"}));
    // Neither the import that worked nor the one that failed leaves a temporary file.
    EXPECT_TRUE(std::filesystem::is_empty(Directory::GetTemporaryDirectory().GetPosixPath()));
}

/// Does its work once, on another thread, at the first node that libxml2 makes on this thread once `ready` answers
/// true, while it lives.
class AtFirstNode {
public:
    // The hook in place is remembered before the body replaces it. The two functions are stored
    // before Made is installed, so that it cannot be called without them.
    AtFirstNode(std::function<bool()> ready, std::function<void()> work) : mOuter(xmlRegisterNodeDefaultValue) {
        sReady = std::move(ready);
        sWork = std::move(work);
        xmlRegisterNodeDefaultValue = Made;
    }
    // A copy would put the old hook back and clear the functions while the first object still
    // needs them.
    AtFirstNode(const AtFirstNode&) = delete;
    AtFirstNode& operator=(const AtFirstNode&) = delete;
    // Takes the hook out first, then drops the functions. It must run on the thread that
    // constructed the object, as the hook and both functions belong to that thread.
    ~AtFirstNode() {
        xmlRegisterNodeDefaultValue = mOuter;
        sReady = nullptr;
        sWork = nullptr;
    }

private:
    // libxml2 calls a plain function without an object, which is why the state it needs is static.
    static void Made(xmlNode*) {
        // An empty sWork means that the work is done or that nobody is waiting, and then `ready`
        // is not asked any more.
        if (!sWork || !sReady()) return;
        // The exchange empties sWork before the thread starts, so later nodes do nothing. Joining
        // at once holds up the parser until the work is finished, which places the work in the
        // middle of the import and lets it use the test's variables.
        std::thread(std::exchange(sWork, nullptr)).join();
    }

    // One pair for each thread, so nodes made on other threads find sWork empty and go on
    // undisturbed.
    static inline thread_local std::function<bool()> sReady;
    static inline thread_local std::function<void()> sWork;
    const xmlRegisterNodeFunc mOuter;
};

// The user's trust in a server's certificate for one import lets the transformation read the stylesheet and what it
// includes from there, and ends with it; without that trust nothing is read. It is this import's alone: meanwhile
// another thread finds the certificate refused, and trust for good that the user gives there stays.
TEST_F(ImportFormatsTest, AStylesheetFromAServerTrustedForOneImportIsReadWhole) {
    // A certificate that signs itself is not trusted by default, so the import has to ask the
    // user.
    HTTPPeer server(ServerCertificate::kSelfSigned);
    WriteFile(Folder() / "people.xml", "<people><person name=\"Ann\"/></people>");
    WriteFile(server.Folder() / "main.xsl",
              R"(<x:stylesheet version="1.0" xmlns:x="http://www.w3.org/1999/XSL/Transform">
        <x:include href="row.xsl"/><x:template match="/"><TFPXMLRESULT xmlns="urn:tessaform:tfpxmlresult"><METADATA>
        <FIELD NAME="Name"/></METADATA><RESULTSET><x:apply-templates select="//person"/></RESULTSET></TFPXMLRESULT>
        </x:template></x:stylesheet>)");
    WriteFile(server.Folder() / "row.xsl",
              R"(<x:stylesheet version="1.0" xmlns:x="http://www.w3.org/1999/XSL/Transform">
        <x:template match="person"><ROW xmlns="urn:tessaform:tfpxmlresult"><COL><DATA><x:value-of select="@name"/>
        </DATA></COL></ROW></x:template></x:stylesheet>)");
    const unistring url = server.URL("/files/main.xsl");
    const auto through = [&](ScriptedImport& manager) {
        manager.source = Folder() / "people.xml";
        manager.profile = [&](TFTranslationProfile& profile) {
            auto& xml = dynamic_cast<TFXMLImportProfile&>(profile);
            xml.SetXMLIndex(XMLSourceKind::kFile);
            xml.SetXSLIndex(XMLSourceKind::kHTTP);
            xml.SetXSLHttpString(url);
        };
    };
    unistring accepted;
    // Permissions are kept under the host's address and not under the full URL.
    const unistring key = TFURLParser(url).GetHostAddress();

    // With the answer that the alerts give by default the import fails after a single question.
    EXPECT_NE(TryImport(FTXML, {customers.name}, through), Error::kNone);
    EXPECT_EQ(Alerts().hostQuestions, 1);
    EXPECT_EQ(Values(customers.name), Texts{});
    // This answer trusts the server for the import under way, without keeping it.
    Alerts().hostTrust = DBSession::HostTrust::kTrusted;
    DBPermittedListManager& permitted = DBPermittedListManager::TheManager();
    // Starts as true so that the check below fails if the work on the other thread never runs.
    bool elsewhere = true;
    {
        // The count reaches 2 when this import has put its question, so the work starts at a node
        // made after that, while the trust for this import is in force. The block takes the hook
        // away again as soon as the import ends.
        const AtFirstNode meanwhile([&] { return Alerts().hostQuestions == 2; },
                                    [&] {
                                        elsewhere = permitted.IsPermitted(key, Alerts().hostProblem);
                                        // Gives lasting permission from the other thread, during
                                        // the import whose own trust is about to end.
                                        permitted.Permit(key, Alerts().hostProblem);
                                    });
        EXPECT_EQ(TryImport(FTXML, {customers.name}, through), Error::kNone);
    }
    EXPECT_EQ(Alerts().hostQuestions, 2);
    EXPECT_EQ(Values(customers.name), Texts{"Ann"});
    // The other thread looked while the import trusted the server and still found the certificate
    // refused.
    EXPECT_FALSE(elsewhere);
    // The end of the import took back its own trust and left the permission given meanwhile.
    EXPECT_TRUE(permitted.IsPermitted(key, Alerts().hostProblem));
    // Without this the next import would find the lasting permission and have no need to ask.
    permitted.DeleteKey(key);
    EXPECT_EQ(TryImport(FTXML, {customers.name}, through), Error::kNone);
    EXPECT_EQ(Alerts().hostQuestions, 3);
    // Trust for one import leaves no entry in the list.
    EXPECT_FALSE(permitted.GetValue(key, accepted));

    // An import that checks no certificates, as a step may say, reads them unasked, as it reads a document.
    Alerts().hostTrust = DBSession::HostTrust::kDeclined;
    const auto unchecked = [&](ScriptedImport& manager) {
        through(manager);
        // SetupImport passes this on in place of the manager's own choice.
        manager.verifies = false;
    };
    EXPECT_EQ(TryImport(FTXML, {customers.name}, unchecked), Error::kNone);
    // Still three questions, although the user would now decline: none was asked.
    EXPECT_EQ(Alerts().hostQuestions, 3);
    // The first import added nothing and the three later ones a record each.
    EXPECT_EQ(Values(customers.name), (Texts{"Ann", "Ann", "Ann"}));
    EXPECT_FALSE(permitted.GetValue(key, accepted));
}

TEST_F(ImportFormatsTest, AnXMLAnswerPastItsBoundFailsTheImportAndLeavesNoFile) {
    HTTPPeer server;
    // 64 << 10 is 65536 bytes, the 64 KiB that the message names. The bound is lowered for this
    // test so that it is reached quickly.
    const DocumentBound::Limit limit(64 << 10);
    const std::filesystem::path temporary = Directory::GetTemporaryDirectory().GetPosixPath();
    const auto fromServer = [&](const char* documentPath, const char* stylesheetPath) {
        return [=, &server](ScriptedImport& manager) {
            manager.profile = [=, &server](TFTranslationProfile& profile) {
                auto& xml = dynamic_cast<TFXMLImportProfile&>(profile);
                xml.SetXMLIndex(XMLSourceKind::kHTTP);
                xml.SetXMLHttpString(server.URL(documentPath));
                // A null path means that the document is imported as it comes.
                if (!stylesheetPath) return;
                xml.SetXSLIndex(XMLSourceKind::kHTTP);
                xml.SetXSLHttpString(server.URL(stylesheetPath));
            };
        };
    };
    // Small enough to pass the bound, so that in the second case it is the stylesheet that goes
    // beyond it.
    WriteFile(server.Folder() / "names.xml", "<people/>");
    // A record that must be the only one left at the end.
    AddRecord(File(), {{customers.name, "kept"}});

    WriteFile(Source(), "<people/>");
    // The same bound has to hold for both downloads: first the document runs past it, then the
    // stylesheet.
    for (const auto& [document, stylesheet] :
         {std::pair<const char*, const char*>{"/endless", nullptr}, {"/files/names.xml", "/endless"}}) {
        const Error error = TryImport(FTXML, {customers.name}, fromServer(document, stylesheet));
        EXPECT_EQ(error, Error::kURLAnswerTooLarge) << document;
        EXPECT_EQ(ErrorString(error).GetText(), u"The answer is larger than 64 KiB.");
        // Looked at after each case, so that a file left by the first cannot be blamed on the
        // second.
        EXPECT_TRUE(std::filesystem::is_empty(temporary)) << document;
    }
    EXPECT_EQ(Values(customers.name), Texts{"kept"});
}

TEST_F(ImportFormatsTest, AnAnswerThatIsNoSuccessIsNeverImportedOrUsedAsAStylesheet) {
    HTTPPeer server;
    // Both this document and the stylesheet below are valid, so the status alone can be the reason
    // for refusing them.
    const std::string document = R"(<TFPXMLRESULT xmlns="urn:tessaform:tfpxmlresult"><METADATA>
        <FIELD NAME="Name" TYPE="TEXT"/></METADATA><RESULTSET><ROW><COL><DATA>served</DATA></COL></ROW>
        </RESULTSET></TFPXMLRESULT>)";
    const std::string stylesheet = R"(<x:stylesheet version="1.0" xmlns:x="http://www.w3.org/1999/XSL/Transform">
        <x:template match="/"><TFPXMLRESULT xmlns="urn:tessaform:tfpxmlresult"><METADATA><FIELD NAME="Name"/>
        </METADATA><RESULTSET><ROW><COL><DATA>styled</DATA></COL></ROW></RESULTSET></TFPXMLRESULT></x:template>
        </x:stylesheet>)";
    WriteFile(Folder() / "people.xml", "<people/>");
    const auto answer = [&](int status, const std::string& body) {
        // The body travels within the address, and its own "&", "<" and quotes would break up the
        // query if they were not encoded.
        return server.URL("/answer?status=" + std::to_string(status) + "&body=" + TFURLParser::PercentEncode(body));
    };
    const auto from = [&](const unistring& documentURL, const unistring& stylesheetURL) {
        return [=, this](ScriptedImport& manager) {
            manager.source = Folder() / "people.xml";
            manager.profile = [=, this](TFTranslationProfile& profile) {
                auto& xml = dynamic_cast<TFXMLImportProfile&>(profile);
                // An empty document address stands for the local file, which the cases with a
                // stylesheet use.
                xml.SetXMLIndex(documentURL.empty() ? XMLSourceKind::kFile : XMLSourceKind::kHTTP);
                xml.SetXMLHttpString(documentURL);
                if (stylesheetURL.empty()) return;
                xml.SetXSLIndex(XMLSourceKind::kHTTP);
                xml.SetXSLHttpString(stylesheetURL);
            };
        };
    };
    AddRecord(File(), {{customers.name, "kept"}});

    // An error of the request, an error of the server and a redirection. Each comes with a body
    // that could be imported if the status were ignored.
    for (const int status : {404, 500, 301}) {
        SCOPED_TRACE(status);
        // Exactly one address of a pair is set, which is why the message below can be built by
        // joining the two.
        for (const auto& [documentURL, stylesheetURL] :
             {std::pair{answer(status, document), unistring()}, {unistring(), answer(status, stylesheet)}}) {
            const Error error = TryImport(FTXML, {customers.name}, from(documentURL, stylesheetURL));
            EXPECT_EQ(error, Error::kFileNotFound);
            EXPECT_EQ(ErrorString(error).GetText(), u"The server answered " + documentURL + stylesheetURL +
                                                        u" with HTTP status " + unistring::NumToString(status) + u".");
        }
    }
    EXPECT_EQ(Values(customers.name), Texts{"kept"});
    // Refused answers leave no temporary file either.
    EXPECT_TRUE(std::filesystem::is_empty(Directory::GetTemporaryDirectory().GetPosixPath()));
    // Success comes in.
    EXPECT_EQ(TryImport(FTXML, {customers.name}, from(answer(200, document), answer(203, stylesheet))), Error::kNone);
    // The value is "styled" and not "served": the document came with status 200, the stylesheet
    // with 203, and both were used.
    EXPECT_EQ(Values(customers.name), (Texts{"kept", "styled"}));
}

/// A dBase table of two text fields, with `count` in its header and these records after it.
std::string DBaseTable(uint32_t count, const std::vector<std::string>& records, std::string_view end = "\x1A",
                       uint8_t version = 0x03, uint8_t length = 4) {
    std::string bytes(32, '\0');
    bytes[0] = char(version);
    // The count is stored lowest byte first: 10 becomes 0A 00 00 00, and 1000000000 becomes 00 CA
    // 9A 3B.
    for (int shift = 0; shift < 32; shift += 8) bytes[4 + shift / 8] = char(count >> shift);
    // The header is 32 bytes, one descriptor of 32 for each of the two fields and an end mark, 97
    // in all. A record is a mark and two fields, 9 bytes with the default length.
    const uint16_t headerSize = 32 + 2 * 32 + 1, recordSize = 1 + 2 * length;
    // The record size gets its low byte alone, so a length up to 127 is the most that fits: 1 + 2
    // * 127 is 255.
    bytes[8] = char(headerSize), bytes[9] = char(headerSize >> 8), bytes[10] = char(recordSize);
    for (const char* name : {"A", "NOTE"}) {
        std::string descriptor(32, '\0');
        // Puts the name at the start of the descriptor; the zeros after it end the name.
        descriptor.replace(0, strlen(name), name);
        // The first field is text in the table itself, the second refers to a block of the memo
        // file.
        descriptor[11] = name[0] == 'A' ? 'C' : 'M';
        descriptor[16] = char(length);
        bytes += descriptor;
    }
    // Ends the list of descriptors, whose number the header does not state.
    bytes += '\r';
    // Records are taken as they are, without a check of their length. A whole one has 9
    // characters, as in " abcd1   ", and the tests for damage pass shorter ones on purpose.
    for (const std::string& record : records) bytes += record;
    return bytes += end;
}

TEST_F(ImportFormatsTest, DBaseSkipsDeletedRecordsAndCutsLongMemos) {
    const DBFieldSpec note = AddCustomerField(u"Note");
    std::vector<std::string> records;
    for (int record = 0; record < 10; ++record) {
        // The first, one in the middle and the last are deleted, so skipping is tried at both ends
        // of the table too.
        const bool deleted = record == 0 || record == 5 || record == 9;
        // A record is its mark, a name filled up to four characters and a block number. Record 1
        // becomes " r1  1   " and is the only one with a memo.
        records.push_back((deleted ? "*" : " ") + ("r" + std::to_string(record) + "  ").substr(0, 4) +
                          (record == 1 ? "1   " : "    "));
    }
    // The extensions are in capitals, and the table and its memo file still have to find each
    // other.
    WriteFile(Folder() / "table.DBF", DBaseTable(10, records, "\x1A", 0x83));
    // The first 512 bytes are block 0, so the text starts at block 1, which record 1 names. It is
    // longer than the 64000 characters that are kept.
    WriteFile(Folder() / "table.DBT", std::string(512, '\0') + std::string(70'000, 'm') + "\x1A\x1A");
    // The memo file was chosen.
    EXPECT_EQ(TryImport(FTDBase, {customers.name, note},
                        [&](ScriptedImport& manager) { manager.source = Folder() / "table.DBT"; }),
              Error::kNone);
    // Skipped records are left out altogether: seven of ten remain, in their order.
    EXPECT_EQ(Values(customers.name), (Texts{"r1", "r2", "r3", "r4", "r6", "r7", "r8"}));
    EXPECT_EQ(Values(note).front(), std::string(64'000, 'm'));
}

TEST_F(ImportFormatsTest, DamagedFilesEndInAnErrorOrInRefusedRecords) {
    const DBFieldSpec note = AddCustomerField(u"Note");
    // The suffix keeps the zero bytes, at which a plain literal would end. Block 0 takes 4 + 508
    // bytes, and block 1 begins with the FF bytes. The text "abc" is a literal of its own, since
    // its letters would otherwise be read as part of the hex escape. The whole is 523 bytes long,
    // so block 9999 lies far outside.
    const std::string memo = "\x02\0\0\0"s + std::string(508, '\0') + "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF" + "abc";
    // The error is a plain number because the cases expect codes from two sets, Error and
    // ImportError. A null notice means that the reader must have nothing to tell.
    struct Case {
        const char* name;
        QuadChar type;
        std::string bytes;
        int error;
        int64_t imported;
        int64_t failed;
        const char* notice = nullptr;
    };
    // Three outcomes are kept apart: a source that cannot be read at all gives its own error and
    // no records; one that is read in part gives kIncomplete with what it held; and one with odd
    // contents only, such as zero bytes or a surplus column, imports without an error. A record
    // with a bad mark counts as failed, while records that are announced but absent yield a
    // notice.
    const Case cases[] = {
        {"an open quote", FTCommaSep, "a,\"b\r\nc,d\r\n", int(Error::kWrongFileType), 0, 0},
        {"nothing", FTCommaSep, "", int(Error::kImportSourceEmpty), 0, 0},
        {"zero bytes", FTTabSep, "a\0b\tc\r\0\0\0"s, 0, 2, 0},
        {"bytes of no character set", FTTabSep, "\xFF\xFE\xFF\xC3\x28\t\x80\r", 0, 1, 0},
        {"a short header", FTDBase, "\x03\x7E\x0C\x1C\x05\0\0\0"s, int(Error::kWrongFileType), 0, 0},
        {"an unknown version", FTDBase, DBaseTable(1, {" abcd1   "}, "\x1A", 0x07), int(Error::kWrongFileType), 0, 0},
        // The records that a header claims and the file does not hold were never there to be refused.
        {"more records announced than stored", FTDBase, DBaseTable(1'000'000'000, {" abcd    ", " efgh    "}),
         int(ImportError::kIncomplete), 2, 0,
         "The table's header gives 1000000000 records, but the file holds 2 records"},
        {"a cut record", FTDBase, DBaseTable(2, {" abcd    ", " ef"}, ""), int(ImportError::kIncomplete), 1, 0,
         "The table's header gives 2 records, but the file holds 1 record"},
        {"a bad record mark", FTDBase, DBaseTable(2, {"#abcd    ", " efgh    "}), int(ImportError::kIncomplete), 1, 1},
        {"memos beyond the memo file", FTDBase, DBaseTable(2, {" abcd1   ", " efgh9999"}, "\x1A", 0x8B), 0, 2, 0},
        {"unended XML", FTXML, "<TFPXMLRESULT><METADATA><FIELD NAME=\"a\"", int(Error::kXMLParseFailed), 0, 0},
        {"XML of another grammar", FTXML, "<a><b>c</b></a>", int(Error::kXMLInsufficient), 0, 0},
        {"XML with a column too many", FTXML,
         "<TFPXMLRESULT><METADATA><FIELD NAME=\"a\"/></METADATA><RESULTSET><ROW><COL><DATA>1</DATA></COL>"
         "<COL><DATA>2</DATA></COL></ROW><ROW><COL><DATA>3</DATA></COL></ROW></RESULTSET></TFPXMLRESULT>",
         0, 2, 0},
    };
    for (const Case& damaged : cases) {
        SCOPED_TRACE(damaged.name);
        Alerts().errors.clear();
        // Text and XML use this name as well. The type given to the import decides how the bytes
        // are read, and the dBase cases need the memo file of the same name beside it.
        const std::filesystem::path source = Folder() / "damaged.dbf";
        WriteFile(source, damaged.bytes);
        WriteFile(Folder() / "damaged.dbt", memo);
        // The table keeps the records of earlier cases, so the growth is what counts.
        const int64_t before = std::ssize(Values(customers.name));
        const Error error = TryImport(damaged.type, {customers.name, note}, [&](ScriptedImport& manager) {
            manager.source = source;
            manager.profile = [](TFTranslationProfile& profile) {
                if (auto* xml = dynamic_cast<TFXMLImportProfile*>(&profile)) xml->SetXMLIndex(XMLSourceKind::kFile);
            };
        });
        EXPECT_EQ(int(error.GetCode()), damaged.error);
        // TryImport starts each time with a new manager, so an import that ends before its summary
        // leaves zeros and no notices here.
        EXPECT_EQ(lastSummary.imported, damaged.imported);
        EXPECT_EQ(lastSummary.failed, damaged.failed);
        if (damaged.notice) {
            EXPECT_THAT(lastSummary.notices, ::testing::ElementsAre(damaged.notice));
        } else {
            EXPECT_THAT(lastSummary.notices, ::testing::IsEmpty());
        }
        // The summary has to agree with what was really stored, also after an error.
        EXPECT_EQ(std::ssize(Values(customers.name)) - before, damaged.imported);
    }
}

// Cuts a good file at many lengths and changes single bytes in it. Which error comes out is left
// open; what must hold is that no more than the six records come in and that the summary tells
// their number truly.
TEST_F(ImportFormatsTest, CutOrGarbledFilesNeverImportMoreThanTheyHold) {
    const DBFieldSpec tags = AddCustomerField(u"Tags", DBDataType::kText, 2);
    for (int record = 0; record < 6; ++record) {
        // Quotes, a comma, a carriage return and characters of several bytes give the cuts and
        // changes many places to fall within a value.
        AddRecord(File(), {{customers.name, "name \"" + std::to_string(record) + "\",\r日本"}, {tags, "a\tb"}});
    }
    // Two fields are mapped although the export below writes one column, so a byte that turns into
    // a separator has a field to go to.
    const Fields fields{customers.name, tags};
    for (const QuadChar type : {FTCommaSep, FTDBase, FTXMLExport}) {
        SCOPED_TRACE(type.GetQuadAsText().ToUTF8());
        // Six records at most: the first export finds the six made above, and a later one the set
        // that the imports before it left.
        const std::string whole = Export(type, {customers.name});
        const QuadChar importType = type == FTXMLExport ? FTXML : type;
        const auto importing = [&](const std::string& bytes) {
            WriteFile(Folder() / "damaged.dbf", bytes);
            const int64_t before = std::ssize(Values(customers.name));
            // The result is dropped on purpose, since a damaged file may fail or still import.
            static_cast<void>(TryImport(importType, fields, [&](ScriptedImport& manager) {
                manager.source = Folder() / "damaged.dbf";
                manager.profile = [](TFTranslationProfile& profile) {
                    if (auto* xml = dynamic_cast<TFXMLImportProfile*>(&profile)) xml->SetXMLIndex(XMLSourceKind::kFile);
                };
            }));
            const int64_t added = std::ssize(Values(customers.name)) - before;
            EXPECT_LE(added, 6) << bytes.size();
            // Holds for failed imports too: without a summary the count is 0, and then nothing may
            // have been added.
            EXPECT_EQ(added, lastSummary.imported) << bytes.size();
        };
        // The step keeps this to at most 40 imports, whatever the size of the file: 400 bytes give
        // a step of 11 and 37 lengths, beginning with an empty file.
        for (size_t length = 0; length < whole.size(); length += 1 + whole.size() / 40)
            importing(whole.substr(0, length));
        for (size_t at = 0; at < whole.size(); at += 1 + whole.size() / 40) {
            // A fresh copy for each round, so that one byte at a time is wrong.
            std::string garbled = whole;
            // XOR with a value other than 0 changes the byte in every case; an "a", 61, becomes
            // C4.
            garbled[at] = static_cast<char>(garbled[at] ^ 0xA5);
            importing(garbled);
        }
    }
}

}  // namespace
}  // namespace Zelto::Test
