/*
 * Checks that references to fields, table occurrences, base tables and value lists can be written
 * to transfer XML and read back to the same keys. An Embed function adds a reference element below
 * a parent, and the matching Extract function searches below that parent, so checks that must not
 * see each other's references use parents of their own. The small solution supplies the customers
 * and invoices occurrences that the references point to. Other tests cover missing members, names
 * replaced by keys of a strings manager, and a field whose table belongs to another file.
 */
#include "basekit/core/ByteBuffer.h"
#include "basekit/text/DotStringsManager.h"
#include "datacore/schema/DBField.h"
#include "datacore/schema/DBFieldCatalog.h"
#include "datacore/schema/DBTable.h"
#include "datacore/schema/DBTableAlias.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "datacore/schema/DBTableCatalog.h"
#include "datacore/schema/sources/DBFileReference.h"
#include "datacore/schema/valuelists/DBValueList.h"
#include "datacore/schema/valuelists/DBValueListCatalog.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/xml/transfer/ObjectTransferBase.h"
#include "engine/xml/transfer/ObjectTransferServicesBase.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"
#include "support/datacore/SchemaBuilder.h"
#include "support/engine/SolutionBuilder.h"

#include "TransferRender.h"

#include <gtest/gtest.h>

namespace Zelto::Test {
namespace {

namespace OTU = ObjectTransferUtility;

// Takes the common base class, so that fields, tables and occurrences can all be passed when
// expected XML is put together.
std::string UUIDOf(const DBCatalogCommon& member) { return member.GetUUID().ConvertToHex().ToUTF8(); }

std::string Serial(const HBAbstractKey& key) { return std::to_string(key.GetSerialKeyValue()); }

// One transfer, made for the field type, writes all the kinds of reference in these tests, since
// the Embed functions also accept it for tables and value lists.
struct ObjectTransferReferencesTest : testing::Test, SmallSolution {
    // Parents stay in the shared tree as further top-level elements; a new one keeps a check from
    // reading a reference written by an earlier one.
    TF_XML_Result* NewParent() { return xml.AddPeer(u"Parent", {}); }

    DBTableAliasCatalog& Occurrences() const { return File().GetTableAliasCatalog(); }
    // Several occurrences may stand for one base table, so this goes one way only; the way back
    // has to settle for the first occurrence.
    HBAbstractKey BaseTableOf(const HBAbstractKey& occurrence) const {
        return Occurrences().GetBaseTableKey(occurrence);
    }

    std::unique_ptr<ObjectTransferBase> transfer =
        ObjectTransferServicesBase::CREATE(kObjectTransferType_Fields, kCurrentXMLVersion, nullptr);
    TF_XML_Results xml;
};

TEST_F(ObjectTransferReferencesTest, FieldReferencesAreWrittenWithTheirTable) {
    TF_XML_Result* parent = NewParent();
    // A repetition other than 1 shows that the attribute is taken from the spec and is not a
    // default.
    const DBFieldSpec city = customers.city.WithRepetition(3);
    const TF_XML_Result* reference = OTU::EmbedFieldReference(transfer.get(), xml, parent, city, File());
    const DBTableAlias occurrence(Occurrences(), customers.occurrence);
    const DBField field(File(), city);
    // The occurrence is nested inside the field's element, and both carry id, name and UUID, which
    // gives a reader more than one way to match them.
    EXPECT_EQ(Render(reference), "<FieldReference id=\"" + Serial(city.GetFieldKey()) +
                                     "\" name=\"City\" repetition=\"3\" UUID=\"" + UUIDOf(field) +
                                     "\"><TableOccurrenceReference id=\"" + Serial(customers.occurrence) +
                                     "\" name=\"Customers\" UUID=\"" + UUIDOf(occurrence) +
                                     "\"></TableOccurrenceReference></FieldReference>");

    // The closing true leaves the repetition attribute out altogether.
    const TF_XML_Result* bare =
        OTU::EmbedFieldReference(transfer.get(), xml, NewParent(), customers.name, File(), true);
    EXPECT_EQ(xml.FindAttribute(kXMLEngine_repetition_Attribute, bare), nullptr);

    const HBAbstractKey table = BaseTableOf(customers.occurrence);
    // This overload takes a field and the key of its base table instead of a spec, and therefore
    // nests a BaseTableReference where the other nests an occurrence.
    const TF_XML_Result* ofTable = OTU::EmbedFieldReference(transfer.get(), xml, NewParent(), field, table, 1);
    EXPECT_EQ(Render(ofTable->FirstChild()), "<BaseTableReference id=\"" + Serial(table) +
                                                 "\" name=\"Customers\" UUID=\"" + UUIDOf(DBTable(File(), table)) +
                                                 "\"></BaseTableReference>");

    // A null transfer or a null parent is answered with null.
    EXPECT_EQ(OTU::EmbedFieldReference(nullptr, xml, NewParent(), city, File()), nullptr);
    EXPECT_EQ(OTU::EmbedFieldReference(transfer.get(), xml, nullptr, city, File()), nullptr);
}

TEST_F(ObjectTransferReferencesTest, EveryKindOfReferenceReadsBackEqual) {
    const HBAbstractKey customersTable = BaseTableOf(customers.occurrence);
    const HBAbstractKey tea = AddValueList(File(), u"Tea", u"Green\rBlack");
    // Each row pairs a writer with the reader that has to undo it. The readers get a null
    // transfer, so reading does not depend on the object that did the writing.
    const struct {
        const char* what;
        std::function<void(TF_XML_Result*)> embed;
        std::function<bool(TF_XML_Result*)> readsBack;
    } cases[] = {
        {"a field of an occurrence",
         [&](TF_XML_Result* p) { OTU::EmbedFieldReference(transfer.get(), xml, p, invoices.amount, File()); },
         [&](TF_XML_Result* p) {
             return OTU::ExtractFieldReference(nullptr, xml, p, Occurrences(), {}) == invoices.amount;
         }},
        {"a repetition",
         [&](TF_XML_Result* p) {
             OTU::EmbedFieldReference(transfer.get(), xml, p, invoices.item.WithRepetition(5), File());
         },
         [&](TF_XML_Result* p) {
             return OTU::ExtractFieldReference(nullptr, xml, p, Occurrences(), {}) == invoices.item.WithRepetition(5);
         }},
        {"a field of a base table, through its first occurrence",
         [&](TF_XML_Result* p) {
             OTU::EmbedFieldReference(transfer.get(), xml, p, DBField(File(), customers.name), customersTable, 1);
         },
         [&](TF_XML_Result* p) {
             // The field catalog is fetched through an occurrence, yet the spec that comes back
             // names the base table: customersTable and not customers.occurrence.
             const DBFieldSpec read =
                 OTU::ExtractFieldReference(nullptr, xml, p, File().GetFieldCatalog(customers.occurrence), {});
             return read == DBFieldSpec(customersTable, customers.name.GetFieldKey(), 1);
         }},
        {"an occurrence",
         [&](TF_XML_Result* p) {
             // False says that the key passed is an occurrence's own key.
             OTU::EmbedTableAliasReference(transfer.get(), xml, p, Occurrences(), &invoices.occurrence, false);
         },
         [&](TF_XML_Result* p) {
             return OTU::ExtractTableAliasReference(nullptr, xml, p, Occurrences(), {}) == invoices.occurrence;
         }},
        {"the first occurrence of a base table",
         [&](TF_XML_Result* p) {
             // True says that the key is a base table's, so the writer has to pick an occurrence
             // of it; the reader below gets customers.occurrence.
             OTU::EmbedTableAliasReference(transfer.get(), xml, p, Occurrences(), &customersTable, true);
         },
         [&](TF_XML_Result* p) {
             return OTU::ExtractTableAliasReference(nullptr, xml, p, Occurrences(), {}) == customers.occurrence;
         }},
        {"a base table",
         [&](TF_XML_Result* p) { OTU::EmbedBaseOrAliasTableReference(transfer.get(), xml, p, File(), customersTable); },
         [&](TF_XML_Result* p) {
             // Starts as the opposite of what is expected, so a reader that never sets it fails
             // the row.
             bool isOccurrence = true;
             HBAbstractKey base;
             const HBAbstractKey read =
                 OTU::ExtractBaseOrAliasTableReference(nullptr, xml, p, File(), {}, isOccurrence, &base);
             return read == customersTable && base == customersTable && !isOccurrence;
         }},
        {"an occurrence and its base table",
         [&](TF_XML_Result* p) {
             OTU::EmbedBaseOrAliasTableReference(transfer.get(), xml, p, File(), customers.occurrence);
         },
         [&](TF_XML_Result* p) {
             bool isOccurrence = false;
             HBAbstractKey base;
             // For an occurrence the two results differ: the return value is the occurrence and
             // base receives the table beneath it. For a base table both are the same key.
             const HBAbstractKey read =
                 OTU::ExtractBaseOrAliasTableReference(nullptr, xml, p, File(), {}, isOccurrence, &base);
             return read == customers.occurrence && base == customersTable && isOccurrence;
         }},
        {"a value list",
         [&](TF_XML_Result* p) {
             OTU::EmbedValueListReference(transfer.get(), xml, p, &tea, File().GetValueListCatalog());
         },
         [&](TF_XML_Result* p) {
             return OTU::ExtractValueListReference(nullptr, xml, p, File().GetValueListCatalog()) == tea;
         }},
    };
    for (const auto& c : cases) {
        // All rows write into one tree, so each gets a new parent and cannot read the reference of
        // the row before.
        TF_XML_Result* parent = NewParent();
        c.embed(parent);
        EXPECT_TRUE(c.readsBack(parent)) << c.what << ": " << Render(parent);
    }
}

TEST_F(ObjectTransferReferencesTest, MissingMembersAreWrittenAndReadAsUnresolved) {
    TF_XML_Result* parent = NewParent();
    // A null key, an unknown key and a null pointer all mean that there is no occurrence, and then
    // no element is written. A key whose member was deleted is different and leaves a placeholder,
    // as shown below.
    EXPECT_EQ(OTU::EmbedTableAliasReference(transfer.get(), xml, parent, Occurrences(), &KNull, false), nullptr);
    EXPECT_EQ(OTU::EmbedTableAliasReference(transfer.get(), xml, parent, Occurrences(), &KUnknown, false), nullptr);
    EXPECT_EQ(OTU::EmbedTableAliasReference(transfer.get(), xml, parent, Occurrences(), nullptr, false), nullptr);
    EXPECT_EQ(parent->FirstChild(), nullptr);

    // Makes an occurrence just to delete it, which leaves a real key with no member behind it.
    const HBAbstractKey gone = AddOccurrence(File(), u"Gone", BaseTableOf(customers.occurrence));
    DBTableAlias occurrence(Occurrences(), gone);
    Must(occurrence.Open());
    Must(occurrence.Delete());
    const TF_XML_Result* reference =
        OTU::EmbedTableAliasReference(transfer.get(), xml, parent, Occurrences(), &gone, false);
    ASSERT_NE(reference, nullptr);
    // Id -1 together with a fixed name marks the reference as unresolved, and reading it gives
    // KUnknown instead of some other occurrence.
    EXPECT_EQ(xml.GetAttribute(kXMLEngine_id_Attribute, reference), u"-1");
    EXPECT_EQ(xml.GetAttribute(kXMLEngine_name_Attribute, reference), u"<Table Missing>");
    EXPECT_EQ(OTU::ExtractTableAliasReference(nullptr, xml, parent, Occurrences(), {}), KUnknown);

    // Value lists differ from occurrences here: even a null pointer writes an element, with id -1
    // and empty name and UUID.
    const TF_XML_Result* list =
        OTU::EmbedValueListReference(transfer.get(), xml, NewParent(), nullptr, File().GetValueListCatalog());
    EXPECT_EQ(Render(list), R"(<ValueListReference id="-1" name="" UUID=""></ValueListReference>)");

    TF_XML_Result* empty = NewParent();
    // When the parent holds no reference at all, a value list reads as KNull but an occurrence as
    // KUnknown. A field gets KUnknown for both keys and repetition 1.
    EXPECT_EQ(OTU::ExtractValueListReference(nullptr, xml, empty, File().GetValueListCatalog()), KNull);
    EXPECT_EQ(OTU::ExtractTableAliasReference(nullptr, xml, empty, Occurrences(), {}), KUnknown);
    EXPECT_EQ(OTU::ExtractFieldReference(nullptr, xml, empty, Occurrences(), {}), DBFieldSpec(KUnknown, KUnknown, 1));
    // No table has this key, and for a base table that means no element, not a placeholder.
    EXPECT_EQ(OTU::EmbedBaseTableReference(transfer.get(), xml, empty, DBTable(File(), HBAbstractKey(9999))), nullptr);
}

TEST_F(ObjectTransferReferencesTest, NamesPassThroughTheStringsManager) {
    // Has to be set before anything is embedded, since names are exchanged for keys while they are
    // being written.
    transfer->SetStringsManager(std::make_shared<DotStringsManager>());
    TF_XML_Result* parent = NewParent();
    const TF_XML_Result* field = OTU::EmbedFieldReference(transfer.get(), xml, parent, customers.name, File());
    // The key is a prefix for the kind of object followed by the qualified name. The transfer
    // keeps the plain text, so looking up TableOccurrenceField.Customers::Name gives Name.
    EXPECT_EQ(xml.GetAttribute(kXMLEngine_name_Attribute, field), u"TableOccurrenceField.Customers::Name");
    EXPECT_EQ(xml.GetAttribute(kXMLEngine_name_Attribute, field->FirstChild()), u"TableOccurrence.Customers");
    EXPECT_EQ(transfer->GetValueFromMap(u"TableOccurrenceField.Customers::Name"), u"Name");
}

TEST_F(ObjectTransferReferencesTest, AFieldOfAnotherFileKeepsItsIdAndRepetition) {
    // The data source has to be created first, because the occurrence below is tied to it through
    // its key.
    DBFileReference source(File(), KUnknown);
    Must(source.Create());
    Must(source.SetName(u"Towns"));
    source.SetUniversalPathListFromString(u"file:Towns.tfp12");
    Must(source.Commit());
    const HBAbstractKey town = AddOccurrence(File(), u"Town", kFirstTable, source.GetKey());

    TF_XML_Result* parent = NewParent();
    // The reference is put together by hand, as the field Mayor belongs to a table of the other
    // file and is not made here.
    TF_XML_Result* reference = xml.AddChild(kXMLEngine_FieldReference_Tag, {}, parent);
    OTU::EmbedTableAliasReference(transfer.get(), xml, reference, Occurrences(), &town, false);
    xml.SetAttribute(kXMLEngine_repetition_Attribute, u"3", reference);
    xml.SetAttribute(kXMLEngine_name_Attribute, u"Mayor", reference);
    xml.SetAttribute(kXMLEngine_id_Attribute, u"7", reference);
    // The reader takes id 7 and repetition 3 as they stand, without finding such a field in this
    // file; only the occurrence is matched to a key.
    EXPECT_EQ(OTU::ExtractFieldReference(nullptr, xml, parent, Occurrences(), {}),
              DBFieldSpec(town, HBAbstractKey(7), 3));

    // Empty repetition text reads as 1, the same value as for a reference that is absent.
    xml.SetAttribute(kXMLEngine_repetition_Attribute, u"", reference);
    EXPECT_EQ(OTU::ExtractFieldReference(nullptr, xml, parent, Occurrences(), {}),
              DBFieldSpec(town, HBAbstractKey(7), 1));

    // Its data source goes into the design report, when the document has one.
    const DBFieldSpec mayor(town, HBAbstractKey(7), 1);
    // The last argument asks for an entry in the design report. The tree has no report node yet,
    // so the request has no effect.
    const TF_XML_Result* plain = OTU::EmbedFieldReference(transfer.get(), xml, NewParent(), mayor, File(), false, true);
    EXPECT_EQ(xml.GetNextChildByName(kXMLEngine_DDRREF_Tag, plain), nullptr);
    xml.CreateQuickMapNode(kXMLEngine_DDR_INFO_Tag, NewParent());
    // Same call as before; the DDR_INFO node added above is what makes the difference.
    const TF_XML_Result* reported =
        OTU::EmbedFieldReference(transfer.get(), xml, NewParent(), mayor, File(), false, true);
    EXPECT_NE(xml.GetNextChildByName(kXMLEngine_DDRREF_Tag, reported), nullptr) << Render(reported);
    // A field of this file has no outside data source to report, so it gets no DDRREF even though
    // the report node is there.
    const TF_XML_Result* local =
        OTU::EmbedFieldReference(transfer.get(), xml, NewParent(), customers.name, File(), false, true);
    EXPECT_EQ(xml.GetNextChildByName(kXMLEngine_DDRREF_Tag, local), nullptr);
}

}  // namespace
}  // namespace Zelto::Test
