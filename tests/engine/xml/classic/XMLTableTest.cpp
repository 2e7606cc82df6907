/*
 * Checks the classic XML for base tables, table occurrences, file references, ODBC sources and
 * base directories. The fixture supplies a small solution and a clipboard-form document; tests add
 * data sources or occurrences to the solution, run a writer below the document's root and search
 * the text. Some results are inspected as elements instead, above all where a second tree without
 * the clipboard flag shows a different form of the same object. Output gathers in one document, so
 * later searches in a test also see what earlier calls wrote.
 */
#include "engine/xml/classic/XMLTable.h"

#include "ClassicFixture.h"
#include "datacore/schema/DBTable.h"
#include "datacore/schema/DBTableAlias.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "datacore/schema/DBTableCatalog.h"
#include "datacore/schema/sources/DBBaseDirectoryCatalog.h"
#include "datacore/schema/sources/DBFileRefCatalog.h"
#include "datacore/schema/sources/DBFileReference.h"
#include "engine/xml/classic/TF_XML_Translation.h"
#include "engine/xml/classic/XMLBaseDirectory.h"
#include "engine/xml/classic/XMLFileReference.h"
#include "engine/xml/classic/XMLTableAlias.h"
#include "support/engine/SolutionBuilder.h"

#include <gtest/gtest.h>

namespace Zelto::Test {
namespace {

struct XMLTableTest : testing::Test, SmallSolution {
    // Makes a file reference in the solution and returns its key. The callback runs after the name
    // is set and before the commit, so whatever it sets is stored along with the new reference.
    HBAbstractKey AddSource(const unistring& name, const std::function<void(DBFileReference&)>& configure) {
        DBFileReference reference(File().GetFileRefCatalog(), KUnknown);
        Must(reference.Create());
        Must(reference.SetName(name));
        configure(reference);
        Must(reference.Commit());
        return reference.GetKey();
    }
    std::string Written() const { return WriteDocument(tree); }

    RefCountedObjPtr<TF_XML_Results> tree = MakeRefCounted<TF_XML_Results>(TF_XML_Results::kClipboardForms);
    // Initialised from `tree`, which therefore has to be declared first.
    TF_XML_Result* root = SetupDestinationXMLDocument(tree);
};

TEST_F(XMLTableTest, ATableIsWrittenWithItsFieldsAndOccurrences) {
    // The solution exposes the occurrence, not the base table, so the table's key is reached
    // through the alias.
    const DBTable invoicesTable(File(), DBTableAlias(File(), invoices.occurrence).GetBaseTableKey());
    const XMLTable writer(tree, invoicesTable);
    TF_XML_Result* element = writer.GetNode(root, true, true);
    EXPECT_EQ(tree->FindAttribute(u"shadow", element), nullptr);
    EXPECT_EQ(tree->GetAttribute(u"records", element), u"0");
    // An ordinary table of this file has neither a shadow mark nor a reference to a data source.
    EXPECT_EQ(FindChildNamed(element, u"DataSourceRef"), nullptr);
    // Added after the writer was built and still listed below: the occurrences are gathered when
    // the list is asked for, not when the writer is made.
    AddOccurrence(File(), u"More Invoices", invoices.occurrence);
    const TF_XML_Result* aliases = writer.GetTableAliasListNode(root);
    ASSERT_NE(aliases, nullptr);
    // The new occurrence shares the base table with the original one and comes second in the list.
    EXPECT_EQ(aliases->FirstChild()->next->name, u"Table");
    EXPECT_EQ(tree->GetAttribute(u"name", aliases->FirstChild()->next), u"More Invoices");

    XMLTable::GetCatalogNode(root, tree, File().GetTableCatalog());
    EXPECT_NE(Written().find("<BaseTable id=\"" + std::to_string(invoicesTable.GetKey().GetSerialKeyValue()) +
                             "\" records=\"0\" comment=\"\" name=\"Invoices\"><FieldCatalog><Field id=\"1\""),
              std::string::npos)
        << Written();
    EXPECT_TRUE(IsWellFormed(Written()));
}

TEST_F(XMLTableTest, OccurrencesNameTheirDataSources) {
    const HBAbstractKey shop = AddSource(u"Shop", [](DBFileReference& reference) {
        // Two paths in one string, parted by a carriage return; the first is the current file and
        // the second an older name.
        Must(reference.SetUniversalPathListFromString(u"file:Shop.tfp12\rfile:Old Shop.tfp12"));
    });
    const HBAbstractKey remote = AddOccurrence(File(), u"Remote", invoices.occurrence, shop);
    XMLTableAlias::GetCatalogNode(root, tree, File().GetTableAliasCatalog());
    const std::string written = Written();
    EXPECT_NE(written.find("<Table id=\"" + std::to_string(remote.GetSerialKeyValue()) + "\" color=\"#777777\""),
              std::string::npos)
        << written;
    EXPECT_NE(written.find("<FileReference id=\"" + std::to_string(shop.GetSerialKeyValue()) +
                           "\" name=\"Shop\"></FileReference>"),
              std::string::npos)
        << written;

    XMLFileReference::GetCatalogNode(root, tree, File().GetFileRefCatalog());
    // In the clipboard form the paths sit in an attribute, with the carriage return as a character
    // reference. A raw one would be turned into a space by an XML parser, and the two paths would
    // run together.
    EXPECT_NE(Written().find("<FileReference id=\"" + std::to_string(shop.GetSerialKeyValue()) +
                             "\" pathList=\"file:Shop.tfp12&#13;file:Old Shop.tfp12\" name=\"Shop\">"),
              std::string::npos)
        << Written();

    // A tree without the clipboard flag gives the other form: the element is called
    // DataSourceReference, carries a UUID, and holds the paths in a child element with the plain
    // carriage return.
    auto other = MakeRefCounted<TF_XML_Results>();
    const DBFileReference reference(File().GetFileRefCatalog(), shop);
    const TF_XML_Result* element = XMLFileReference(other, reference).GetNode(nullptr, false, true, false);
    EXPECT_EQ(element->name, u"DataSourceReference");
    EXPECT_EQ(other->GetAttribute(u"UUID", element), reference.GetUUID(true).ConvertToHex(true));
    EXPECT_EQ(FindChildNamed(element, u"UniversalPathList")->value, u"file:Shop.tfp12\rfile:Old Shop.tfp12");
}

// The clipboard is readable by any program, so an ODBC source's password is never written.
TEST_F(XMLTableTest, AnOdbcSourceSaysHowItSignsInButNotItsPassword) {
    // Both sources get the same user name and password and differ only in name and in whether they
    // prompt, so any difference in the output comes from the prompt flag.
    const auto odbc = [&](const unistring& name, bool prompt) {
        return AddSource(name, [&](DBFileReference& reference) {
            Must(reference.SetDsn(u"Warehouse"));
            Must(reference.SetOdbcAuthProperties({u"\"clerk\"", u"\"secret\"", {}, prompt, false}));
            Must(reference.SetOdbcFilterProperties({u"main", u"", u"Parts%", true, true, false, true}));
        });
    };
    const DBFileReference signing(File().GetFileRefCatalog(), odbc(u"Signing", false));
    const DBFileReference prompting(File().GetFileRefCatalog(), odbc(u"Prompting", true));
    XMLFileReference(tree, signing).GetNode(root, false, true, false);
    XMLFileReference(tree, prompting).GetNode(root, false, true, false);
    // The first source again with only the last flag changed, so the searches for the password
    // cover both settings.
    XMLFileReference(tree, signing).GetNode(root, false, true, true);
    const std::string written = Written();
    EXPECT_EQ(written.find("secret"), std::string::npos) << written;
    EXPECT_EQ(written.find("Password"), std::string::npos) << written;
    EXPECT_NE(written.find("useSso=\"False\" promptForLogin=\"False\" DSN=\"Warehouse\""), std::string::npos)
        << written;
    // The user name is written as a calculation, and the value stored above is accordingly a
    // quoted text literal.
    EXPECT_NE(written.find("<Username><DisplayCalculation>"), std::string::npos) << written;
    EXPECT_NE(
        written.find("<FilterTables retrieveSystemTables=\"True\" retrieveViews=\"False\" retrieveTables=\"True\" "
                     "typeBasedFilter=\"True\" catalogName=\"main\" schemaName=\"\" tableName=\"Parts%\">"),
        std::string::npos)
        << written;
    // Searches from the prompting source to the end of the document. A source that prompts leaves
    // out the user name it has stored, and nothing after it may bring the name back.
    EXPECT_EQ(written.find("Username", written.find("name=\"Prompting\"")), std::string::npos) << written;
    EXPECT_TRUE(IsWellFormed(written));
}

TEST_F(XMLTableTest, AnEmptyBaseDirectoryCatalogStillHasItsOptions) {
    const TF_XML_Result* catalog = XMLBaseDirectory::GetCatalogNodeIf(
        root, tree, File().GetBaseDirectoryCatalog(), XMLBaseDirectory::Functor(), CatalogMemberXMLConditionFunctor());
    ASSERT_NE(catalog, nullptr);
    // The whole document can be compared because nothing in it carries an id. Thumbnail options
    // and an empty list are written even though the solution has no base directories.
    EXPECT_EQ(Written(),
              "<tfxmlsnippet type=\"TFObjectList\"><BaseDirectoryCatalog><Options>"
              "<Thumbnails type=\"Temporary\" state=\"True\"></Thumbnails></Options>"
              "<BaseDirectoryList></BaseDirectoryList></BaseDirectoryCatalog></tfxmlsnippet>");
    // The same call without a parent element yields nothing.
    EXPECT_EQ(XMLBaseDirectory::GetCatalogNodeIf(nullptr, tree, File().GetBaseDirectoryCatalog(),
                                                 XMLBaseDirectory::Functor(), CatalogMemberXMLConditionFunctor()),
              nullptr);
}

}  // namespace
}  // namespace Zelto::Test
