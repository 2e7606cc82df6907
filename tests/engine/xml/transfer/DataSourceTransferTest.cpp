/*
 * Writes references to data sources, tables, files and value lists into an XML tree and reads them
 * back, comparing the result with the key or definition that went in. An Embed call hangs an
 * element below a parent node, and the matching Extract call is given that same parent, not the
 * element. Some tests alter attributes between the two calls to learn which one decides the match.
 * Two outcomes are kept apart: KNull where nothing is referred to, and KUnknown where a reference
 * is present but matches nothing.
 */
#include "datacore/schema/DBTableAlias.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "datacore/schema/DBTableCatalog.h"
#include "datacore/schema/DBTableIdentity.h"
#include "datacore/schema/sources/DBFileRefCatalog.h"
#include "engine/xml/transfer/TransferFixture.h"

namespace Zelto::Test {
namespace {

namespace OTU = ObjectTransferUtility;

// Lets a pasted occurrence be compared with the original by definition, the pair of data source
// key and table key.
struct DataSourceTransferTest : TransferFixture {
    /// Reads the source of an occurrence into a new one and answers its definition.
    DBTableAlias::Definition ReadSource(TF_XML_Results& xml, TF_XML_Result* parent) {
        // The occurrence is created and named but not committed, so the definition returned is the
        // state the extraction left in this object.
        DBTableAlias pasted(File().GetTableAliasCatalog());
        Must(pasted.Create());
        Must(pasted.SetName(u"Pasted"));
        OTU::ExtractAndSetAliasTableSourceReference(transfer.get(), xml, parent, pasted, nullptr,
                                                    File().GetTableCatalog(), {});
        return pasted.GetDefinition();
    }
};

TEST_F(DataSourceTransferTest, AnOccurrenceOfThisFileNamesItsBaseTable) {
    const DBTableAlias occurrence(File(), customers.occurrence);
    ASSERT_TRUE(OTU::EmbedAliasTableSourceReference(transfer.get(), *tree, root, occurrence));
    const TF_XML_Result* source = tree->GetFirstChild(root);
    EXPECT_EQ(tree->GetAttribute(u"type", source), u"BaseTableReference");
    ASSERT_TRUE(tree->GetFirstChild(source));
    EXPECT_EQ(tree->GetFirstChild(source)->name, u"BaseTableReference");
    EXPECT_FALSE(tree->GetFirstChild(source)->next);
    EXPECT_EQ(ReadSource(*tree, root), occurrence.GetDefinition());
}

TEST_F(DataSourceTransferTest, AnOccurrenceOfAnotherFileNamesItsDataSource) {
    const OtherFile other = AddOtherFile(u"Stock");
    AddTable(*other, u"Parts");
    const HBAbstractKey parts = kFirstTable;
    const HBAbstractKey remote = AddOccurrence(File(), u"Remote Parts", parts, other.reference);
    ASSERT_TRUE(OTU::EmbedAliasTableSourceReference(transfer.get(), *tree, root, DBTableAlias(File(), remote)));
    const TF_XML_Result* source = tree->GetFirstChild(root);
    EXPECT_EQ(tree->GetAttribute(u"type", source), u"ExternalDataSourceReference");
    EXPECT_EQ(tree->GetFirstChild(source)->name, u"DataSourceReference");
    EXPECT_EQ(tree->GetAttribute(u"name", tree->GetFirstChild(source)), u"Stock");
    EXPECT_EQ(ReadSource(*tree, root), (DBTableAlias::Definition{other.reference, parts}));

    // A file out of reach keeps its data source, and its table by the id that this file gives it.
    const HBAbstractKey lost = AddDataSource(u"Lost", u"file:nowhere/lost.tfp12");
    const HBAbstractKey unreachable = AddOccurrence(File(), u"Lost Parts", parts, lost);
    // Document() is compared as a whole below, so the first reference must be gone. The root
    // belongs to its tree and has to be replaced along with it.
    tree = MakeRefCounted<TF_XML_Results>();
    root = tree->AddPeer(u"Root", {});
    ASSERT_TRUE(OTU::EmbedAliasTableSourceReference(transfer.get(), *tree, root, DBTableAlias(File(), unreachable)));
    // The UUID comes from the data source record in this file, so it is available though the file
    // it leads to is out of reach.
    const unistring uuid = DBFileReference(File(), lost).GetUUID().ConvertToHex();
    EXPECT_EQ(Document(),
              "<Root><BaseTableSourceReference type=\"ExternalDataSourceReference\"><DataSourceReference "
              "id=\"" +
                  std::to_string(lost.GetSerialKeyValue()) + "\" name=\"Lost\" UUID=\"" + uuid.ToUTF8() +
                  "\"></DataSourceReference><BaseTableReference id=\"" + std::to_string(parts.GetSerialKeyValue()) +
                  "\"></BaseTableReference></BaseTableSourceReference></Root>");
    // With no remote table to look up, the id in the document is taken as it stands, so the pair
    // equals the one the occurrence was made with.
    EXPECT_EQ(ReadSource(*tree, root), (DBTableAlias::Definition{lost, parts}));
}

TEST_F(DataSourceTransferTest, DataSourcesAreFoundByNameIgnoringCase) {
    const HBAbstractKey sales = AddDataSource(u"Sales", u"file:sales.tfp12");
    ASSERT_TRUE(OTU::EmbedDataSourceReference(transfer.get(), *tree, root, sales, File(), true));
    TF_XML_Result* reference = tree->GetFirstChild(root);
    EXPECT_EQ(tree->GetAttribute(u"UUID", reference), DBFileReference(File(), sales).GetUUID().ConvertToHex());
    // Only the name changes; the UUID written above still belongs to Sales. SALES finds the source
    // and Marketing finds nothing, so a name that fails is not rescued by the UUID.
    tree->SetAttribute(u"name", u"SALES", reference);
    EXPECT_EQ(OTU::ExtractDataSourceReference(transfer.get(), *tree, root, File()), sales);
    tree->SetAttribute(u"name", u"Marketing", reference);
    EXPECT_EQ(OTU::ExtractDataSourceReference(transfer.get(), *tree, root, File()), KUnknown);
    // An id of 0 means no source at all and is honoured although the name is still Marketing;
    // otherwise the answer would stay KUnknown.
    tree->SetAttribute(u"id", u"0", reference);
    EXPECT_EQ(OTU::ExtractDataSourceReference(transfer.get(), *tree, root, File()), KNull);

    // The null source is this file, or unknown.
    TF_XML_Result* current = OTU::EmbedDataSourceReference(transfer.get(), *tree, root, KNull, File(), true);
    // The returned element is inspected, because the root's first child is still the Sales
    // reference.
    EXPECT_EQ(tree->GetAttribute(u"name", current), u"Current file");
    EXPECT_EQ(tree->GetAttribute(u"UUID", current), u"");
    TF_XML_Result* unknown = OTU::EmbedDataSourceReference(transfer.get(), *tree, root, KNull, File(), false);
    EXPECT_EQ(tree->GetAttribute(u"name", unknown), u"<unknown>");
}

TEST_F(DataSourceTransferTest, AnODBCSourceIsFoundByNameAndItsTableBesideIt) {
    DBFileReference odbc(File(), KUnknown);
    Must(odbc.Create());
    Must(odbc.SetName(u"Warehouse"));
    Must(odbc.SetDsn(u"warehouse-dsn"));
    // The source must be committed before it is embedded, because the embedding gets only its key
    // and the file, not this object.
    Must(odbc.Commit());
    const ODBCTableIdentity identity(odbc.GetKey(), u"main", u"public", u"stock");
    TF_XML_Result* reference = OTU::EmbedODBCReference(transfer.get(), *tree, root, File(), odbc.GetKey(), &identity);
    ASSERT_TRUE(reference);
    EXPECT_EQ(tree->GetAttribute(u"dsn", reference), u"warehouse-dsn");
    const TF_XML_Result* remote = tree->GetFirstChild(root);
    EXPECT_EQ(remote->name, u"Source");
    EXPECT_EQ(tree->GetAttribute(u"tableName", remote), u"stock");
    EXPECT_EQ(tree->GetAttribute(u"schemaName", remote), u"public");
    EXPECT_EQ(tree->GetAttribute(u"catalogName", remote), u"main");
    EXPECT_EQ(OTU::ExtractODBCReference(transfer.get(), *tree, root, File().GetFileRefCatalog(), {}, nullptr),
              odbc.GetKey());
    // Handing over the reference itself finds nothing: the search covers the children of the node
    // it gets, and this one holds no ODBC reference.
    EXPECT_EQ(OTU::ExtractODBCReference(transfer.get(), *tree, reference, File().GetFileRefCatalog(), {}, nullptr),
              KNull);

    // An occurrence of the source finds its shadow table by the remote table's name alone.
    TF_XML_Result* source = tree->AddChild(u"BaseTableSourceReference", {}, tree->AddChild(u"Pasted", {}, root));
    // The type attribute selects the ODBC path, the name Warehouse finds the source, and the
    // Source element beside it names the table. No catalog or schema is given.
    tree->SetAttribute(u"type", u"ODBCDataSourceReference", source);
    tree->SetAttribute(u"name", u"Warehouse", tree->AddChild(u"ODBCDataSourceReference", {}, source));
    tree->SetAttribute(u"tableName", u"invoices", tree->AddChild(u"Source", {}, source));
    // ReadSource needs the node above the source reference, here the Pasted element. The expected
    // key is that of the base table behind the fixture's invoices occurrence.
    EXPECT_EQ(ReadSource(*tree, source->parent),
              (DBTableAlias::Definition{odbc.GetKey(), DBTableAlias(File(), invoices.occurrence).GetBaseTableKey()}));
}

TEST_F(DataSourceTransferTest, TheFileOfATriggerIsReadUnderEitherName) {
    const HBAbstractKey sales = AddDataSource(u"Sales", u"file:sales.tfp12\rfile:backup/sales.tfp12");
    TF_XML_Result* trigger = tree->AddChild(u"ScriptTrigger", {}, root);
    TF_XML_Result* written = OTU::EmbedFileReference(transfer.get(), *tree, trigger, File(), sales);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->name, u"DataSourceReference");
    EXPECT_EQ(tree->GetChildNodeValueByNameWithoutCDATAIfPresent(written, u"UniversalPathList"),
              u"file:sales.tfp12\rfile:backup/sales.tfp12");
    EXPECT_EQ(OTU::ExtractFileReference(transfer.get(), *tree, trigger, File().GetFileRefCatalog()), sales);
    // Only the element's name changes, so the reader must accept FileReference as well as
    // DataSourceReference.
    written->name = u"FileReference";
    EXPECT_EQ(OTU::ExtractFileReference(transfer.get(), *tree, trigger, File().GetFileRefCatalog()), sales);
    // The path list still fits Sales, but the name decides, and Other belongs to no source.
    tree->SetAttribute(u"name", u"Other", written);
    EXPECT_EQ(OTU::ExtractFileReference(transfer.get(), *tree, trigger, File().GetFileRefCatalog()), KUnknown);
    // The root has just the ScriptTrigger child; the reference one level further down is not
    // searched for.
    EXPECT_EQ(OTU::ExtractFileReference(transfer.get(), *tree, root, File().GetFileRefCatalog()), KNull);
    EXPECT_FALSE(OTU::EmbedFileReference(transfer.get(), *tree, trigger, File(), KUnknown));
}

TEST_F(DataSourceTransferTest, AValueListOfAnotherFileIsFoundThereByName) {
    const OtherFile other = AddOtherFile(u"Lists");
    const HBAbstractKey colours = AddValueList(*other, u"Colours", u"Red\rBlue");
    ASSERT_TRUE(OTU::EmbedExternalValueListReference(transfer.get(), *tree, root, File(), other.reference, colours));
    EXPECT_EQ(tree->GetAttribute(u"name", tree->GetFirstChild(root)), u"Colours");
    EXPECT_EQ(OTU::ExtractExternalValueListReference(transfer.get(), *tree, root, File(), other.reference), colours);

    // Out of reach, the list is written and read by its id alone, which leads to it once the file is back.
    const HBAbstractKey lost = AddDataSource(u"Lost", u"file:nowhere/lost.tfp12");
    tree = MakeRefCounted<TF_XML_Results>();
    root = tree->AddPeer(u"Root", {});
    TF_XML_Result* unknown = OTU::EmbedExternalValueListReference(transfer.get(), *tree, root, File(), lost, colours);
    ASSERT_TRUE(unknown);
    // FindAttribute tells a missing attribute from an empty one: name and UUID must be left out
    // altogether, since they can't be known here.
    EXPECT_EQ(tree->FindAttribute(u"name", unknown), nullptr);
    EXPECT_EQ(tree->FindAttribute(u"UUID", unknown), nullptr);
    EXPECT_EQ(OTU::ExtractExternalValueListReference(transfer.get(), *tree, root, File(), lost), colours);
    // The lookup uses the data source passed in, not one stored in the element, so the same
    // element can be read against the Lists file.
    EXPECT_EQ(OTU::ExtractExternalValueListReference(transfer.get(), *tree, root, File(), other.reference), colours);
    // No list in the Lists file has the id 999. A reachable file turns such an id into KUnknown,
    // whereas the unreachable one gave the id back unchecked.
    tree->SetAttribute(u"id", u"999", unknown);
    EXPECT_EQ(OTU::ExtractExternalValueListReference(transfer.get(), *tree, root, File(), other.reference), KUnknown);
}

}  // namespace
}  // namespace Zelto::Test
