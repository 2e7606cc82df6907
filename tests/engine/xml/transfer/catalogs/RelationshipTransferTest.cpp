/*
 * Writes relationships of one solution file as XML and reads them into a second, then compares
 * occurrences, predicates, options, sorting, UUIDs and tags. A relationship refers to table
 * occurrences and fields, so the tests that paste call CopySchema first. Paste opens the
 * destination's relationship catalog, reads the document and commits, and adds the new keys to the
 * fixture's pasted list without clearing it. The remaining tests cover the exact text of an
 * element, the names of join types and sort orders, refused documents, and Replace on an existing
 * relationship.
 */
#include "datacore/schema/DBRelation.h"
#include "datacore/schema/DBRelationCatalog.h"
#include "datacore/schema/DBTableAlias.h"
#include "datacore/schema/sources/DBFileRefCatalog.h"
#include "datacore/schema/sources/DBFileReference.h"
#include "engine/xml/transfer/ObjectTransferProcessingMode.h"
#include "engine/xml/transfer/ObjectTransferTypes.h"
#include "engine/xml/transfer/catalogs/CopiedSchema.h"
#include "engine/xml/transfer/catalogs/ObjectTransferRelationships.h"

namespace Zelto::Test {
namespace {

using Side = DBRelation::Side;
using JoinType = DBJoinPred::Type;

struct RelationshipTransferTest : CatalogTransferFixture {
    RelationshipTransferTest() {
        TFFileUser& file = File();
        // A second occurrence of the base table behind Invoices. The same field keys are valid
        // through either occurrence, which is what onBuyers relies on when it exchanges only the
        // occurrence.
        buyers = AddOccurrence(file, u"Buyers", DBTableAlias(file, invoices.occurrence).GetBaseTableKey());
        const auto onBuyers = [&](const DBFieldSpec& field) { return DBFieldSpec(buyers, field.GetFieldKey()); };
        // Types that read differently from the other side, between two different occurrences.
        second = Relate(file, customers.name, onBuyers(invoices.item), JoinType::kLess, [&](DBRelation& relation) {
            // Added predicates carry field keys alone; their occurrences are those of the
            // relation's two sides. Order matters, because the tests read the predicates by index:
            // kLess from Relate comes first, then kGreaterOrEqual, then kNotEqual.
            Must(relation.AddJoinPredicate(
                {customers.city.GetFieldKey(), JoinType::kGreaterOrEqual, invoices.amount.GetFieldKey()}));
            Must(relation.AddJoinPredicate(
                {customers.id.GetFieldKey(), JoinType::kNotEqual, invoices.customerID.GetFieldKey()}));
            // Each side gets a different option, and only the right side is sorted, so a copy with
            // its sides exchanged would not compare equal.
            relation.SetOption(DBRelation::kDeleteLeft);
            relation.SetOption(DBRelation::kCreateRight);
            relation.SetSortRelated(Side::kRight, true);
            relation.SetSortSpec(
                Side::kRight, {DBSortSpec::Entry(onBuyers(invoices.item), DBSortSpec::Entry::SortOrder::kDescending)});
            relation.AddTag(u"billing");
        });
    }
    DBRelationCatalog& Relations() const { return File().GetRelationCatalog(); }
    DBRelationCatalog& Pasted() const { return destination->GetRelationCatalog(); }
    std::string Copy(const std::vector<HBAbstractKey>& keys) {
        const auto transfer = MakeTransfer(kObjectTransferType_Relationships, Relations());
        return WriteMembers(*transfer, Relations(), keys, u"RelationshipCatalog");
    }
    // Returns the transfer so that a test can ask for its clash count. The pasted list grows over
    // several calls: after two of them, pasted[1] is the key that the second one created.
    std::unique_ptr<ObjectTransferBase> Paste(const std::string& document,
                                              uint32_t mode = ObjectTransferProcessingMode::kCopyPaste,
                                              const ObjectTransferXMLVersion& version = kCurrentXMLVersion) {
        auto transfer = MakeTransfer(kObjectTransferType_Relationships, Pasted(), nullptr, version);
        SetMode(*transfer, mode);
        transfer->SetKeys(&pasted);
        // Members can be read only into an open catalog; a closed one refuses them, as a test
        // below shows.
        Must(Pasted().Open());
        ReadMembers(*transfer, Pasted(), document);
        Must(Pasted().Commit());
        return transfer;
    }
    // Gathers the four options into one value, so that a single comparison covers both those that
    // are set and those that are not.
    static uint16_t Options(const DBRelation& relation) {
        uint16_t options = 0;
        for (const auto option :
             {DBRelation::kDeleteRight, DBRelation::kDeleteLeft, DBRelation::kCreateRight, DBRelation::kCreateLeft}) {
            if (relation.GetOption(option)) options |= option;
        }
        return options;
    }

    HBAbstractKey buyers, second;
};

// CopySchema comes first because the relationships need their occurrences in the destination. The
// occurrences keep their keys there, so left and right tables can be compared directly across the
// two files.
TEST_F(RelationshipTransferTest, RelationshipsReachThePastedOccurrencesWithTheirPredicatesInOrder) {
    CopySchema(*this);
    const std::vector<HBAbstractKey> keys{relationship, second};
    Paste(Copy(keys));
    EXPECT_EQ(pasted, keys);

    destination.Reopen();
    for (const HBAbstractKey& key : keys) {
        const DBRelation source(File(), key);
        const DBRelation copy(destination.File(), key);
        ASSERT_TRUE(copy.Exists());
        EXPECT_EQ(copy.GetLeftTable(), source.GetLeftTable());
        EXPECT_EQ(copy.GetRightTable(), source.GetRightTable());
        EXPECT_EQ(copy.GetJoinPredicates(), source.GetJoinPredicates());
        EXPECT_EQ(Options(copy), Options(source));
        for (const Side side : {Side::kLeft, Side::kRight}) {
            EXPECT_EQ(copy.GetSortRelated(side), source.GetSortRelated(side));
            EXPECT_EQ(copy.GetSortSpec(side), source.GetSortSpec(side));
        }
        EXPECT_EQ(copy.GetUUID(false), source.GetUUID(true));
        EXPECT_EQ(copy.GetTagListString(), source.GetTagListString());
    }
    const DBRelation copy(destination.File(), second);
    // Fixed values beside the comparison with the source: if the source itself had lost an option
    // or a predicate, both sides above would still agree.
    EXPECT_EQ(Options(copy), DBRelation::kDeleteLeft | DBRelation::kCreateRight);
    ASSERT_EQ(copy.GetJoinPredicates().size(), 3u);
    EXPECT_EQ(copy.GetJoinPredicates()[0].type, JoinType::kLess);
    EXPECT_EQ(copy.GetJoinPredicates()[1].type, JoinType::kGreaterOrEqual);
}

TEST_F(RelationshipTransferTest, AFieldOfAnotherFilesTableIsTakenByItsId) {
    DBFileReference shop(File().GetFileRefCatalog(), KUnknown);
    Must(shop.Create());
    Must(shop.SetName(u"Shop"));
    Must(shop.SetUniversalPathListFromString(u"file:Missing Shop.tfp12"));
    // Stored before the occurrence below refers to the file reference by its key.
    Must(shop.Commit());
    const HBAbstractKey remote = AddOccurrence(File(), u"Remote", invoices.occurrence, shop.GetKey());
    // The key is made from a plain number and not taken from a field. The copy therefore has to
    // carry the id itself, and 77 must arrive unchanged.
    const HBAbstractKey remoteField = HBAbstractKey::FromSerial(77);
    const HBAbstractKey external = Relate(File(), customers.id, DBFieldSpec(remote, remoteField));
    // Pasted before the schema, since the occurrence Remote refers to this data source.
    CopyMembers(kObjectTransferType_ExternalDataSources, File().GetFileRefCatalog(), destination->GetFileRefCatalog(),
                {shop.GetKey()}, u"ExternalDataSourceCatalog");
    CopySchema(*this);
    const std::string document = Copy({external});
    EXPECT_NE(document.find("type=\"External\""), std::string::npos) << document;
    Paste(document);

    const DBRelation copy(destination.File(), external);
    ASSERT_TRUE(copy.Exists());
    EXPECT_EQ(copy.GetRightTable(), remote);
    ASSERT_EQ(copy.GetJoinPredicates().size(), 1u);
    EXPECT_EQ(copy.GetJoinPredicates()[0].leftField, customers.id.GetFieldKey());
    EXPECT_EQ(copy.GetJoinPredicates()[0].rightField, remoteField);
}

// Compares the whole text, with UUIDs blanked. The occurrence reference appears twice per side,
// once in the table element and once inside the field reference, so each is built once and reused.
TEST_F(RelationshipTransferTest, ARelationshipIsWrittenAsItsElement) {
    const auto id = [](const HBAbstractKey& key) { return std::to_string(key.GetSerialKeyValue()); };
    const std::string customersRef = "<TableOccurrenceReference id=\"" + id(customers.occurrence) +
                                     "\" name=\"Customers\" UUID=\"\"></TableOccurrenceReference>";
    const std::string invoicesRef = "<TableOccurrenceReference id=\"" + id(invoices.occurrence) +
                                    "\" name=\"Invoices\" UUID=\"\"></TableOccurrenceReference>";
    const std::string document = WithoutUUIDs(Copy({relationship}));
    EXPECT_EQ(
        document,
        "<TFObjectTransfer version=\"2.3.0.0\"><RelationshipCatalog><Relationship id=\"" + id(relationship) +
            "\"><UUID/>"
            "<LeftTable cascadeCreate=\"False\" cascadeDelete=\"False\" type=\"Local\">" +
            customersRef +
            "</LeftTable>"
            "<RightTable cascadeCreate=\"True\" cascadeDelete=\"True\" type=\"Local\">" +
            invoicesRef +
            "</RightTable>"
            "<JoinPredicateList membercount=\"1\"><JoinPredicate type=\"Equal\"><LeftField><FieldReference id=\"" +
            id(customers.id.GetFieldKey()) + "\" name=\"ID\" UUID=\"\">" + customersRef +
            "</FieldReference></LeftField><RightField><FieldReference id=\"" + id(invoices.customerID.GetFieldKey()) +
            "\" name=\"CustomerID\" UUID=\"\">" + invoicesRef +
            "</FieldReference></RightField></JoinPredicate></JoinPredicateList>"
            "<TagList></TagList></Relationship></RelationshipCatalog></TFObjectTransfer>");
}

TEST_F(RelationshipTransferTest, JoinTypesReadAndWriteByTheirNames) {
    const struct {
        JoinType type;
        const char16_t* text;
    } cases[] = {
        {JoinType::kEqual, u"Equal"},
        {JoinType::kNotEqual, u"NotEqual"},
        {JoinType::kLess, u"Less"},
        {JoinType::kLessOrEqual, u"LessOrEqual"},
        {JoinType::kGreater, u"Greater"},
        {JoinType::kGreaterOrEqual, u"GreaterOrEqual"},
        {JoinType::kCartesian, u"CartesianProduct"},
        {JoinType::kInvalid, u"Invalid"},
        {JoinType::kBetween, u"Between"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ObjectTransferRelationships::GetJoinTypeValue(c.type), c.text);
        // The name is looked up in upper case, so the names written above have to be recognised in
        // that form too.
        EXPECT_EQ(ObjectTransferRelationships::GetJoinTypeType(unistring(c.text).Uppercased()), c.type);
    }
    // Values outside the table have fixed answers: a join type without a name writes an empty
    // text, and an unknown name reads as kEqual.
    EXPECT_EQ(ObjectTransferRelationships::GetJoinTypeValue(static_cast<JoinType>(9)), u"");
    EXPECT_EQ(ObjectTransferRelationships::GetJoinTypeType(u"Near"), JoinType::kEqual);
    // Sort orders do not mirror each other as join types do: 4 writes "Custom", but that name
    // reads as 2, and "Unknown" is written for 3 but reads as 0.
    EXPECT_EQ(ObjectTransferRelationships::GetSortOrderValue(3), u"Unknown");
    EXPECT_EQ(ObjectTransferRelationships::GetSortOrderValue(4), u"Custom");
    EXPECT_EQ(ObjectTransferRelationships::GetSortOrder(u"custom"), 2);
    EXPECT_EQ(ObjectTransferRelationships::GetSortOrder(u"Unknown"), 0);
}

TEST_F(RelationshipTransferTest, ATakenIdIsRefusedAndLoggedUnlessAnAddOnMakesNewKeys) {
    CopySchema(*this);
    const std::string document = Copy({relationship});
    Paste(document);
    const auto transfer = Paste(document);
    // The first paste added its key and the second added none, since the list is not cleared
    // between them.
    EXPECT_EQ(pasted.size(), 1u);
    EXPECT_EQ(transfer->GetClashCount(), 1u);
    ASSERT_EQ(logger->entries.size(), 1u);
    EXPECT_EQ(logger->entries[0].message, (ResourceId{165, 4}));
    EXPECT_EQ(logger->entries[0].code, 10016);
    const unistring uuid = DBRelation(File(), relationship).GetUUID(true).ConvertToHex();
    const unistring existing = DBRelation(destination.File(), relationship).GetUUID(true).ConvertToHex();
    // The UUID of the incoming relationship comes first, then that of the one already holding the
    // id.
    EXPECT_EQ(logger->entries[0].parameters, (std::vector<unistring>{uuid, existing}));

    // In this mode the same document is stored under a new key, with equal predicates, where a
    // plain paste was refused.
    Paste(document, ObjectTransferProcessingMode::kAddonUpdate);
    ASSERT_EQ(pasted.size(), 2u);
    EXPECT_NE(pasted[1], relationship);
    EXPECT_EQ(DBRelation(destination.File(), pasted[1]).GetJoinPredicates(),
              DBRelation(File(), relationship).GetJoinPredicates());
}

TEST_F(RelationshipTransferTest, IncompleteOrOlderDocumentsStoreNothing) {
    CopySchema(*this);
    const std::string document = Copy({second});
    // The document is the same as below; only the version given to the transfer is older, and that
    // alone makes it store nothing.
    Paste(document, ObjectTransferProcessingMode::kCopyPaste, kTamrinXMLVersion);
    EXPECT_TRUE(pasted.empty());

    // Without its predicates the relationship is read but not stored.
    auto parsed = FirstMember(document);
    parsed.tree->DeleteChild(parsed.element, parsed.tree->GetNextChildByName(u"JoinPredicateList", parsed.element));
    auto transfer = MakeTransfer(kObjectTransferType_Relationships, Pasted());
    Must(Pasted().Open());
    // The return value is true although nothing is stored, so only the lookup after the commit
    // shows the outcome.
    EXPECT_TRUE(transfer->CallDeserializeFromXML(*parsed.tree, parsed.element, transfer.get()));
    Must(Pasted().Commit());
    EXPECT_FALSE(DBRelation(destination.File(), second).Exists());

    // A closed catalog takes nothing.
    EXPECT_FALSE(MakeTransfer(kObjectTransferType_Relationships, Pasted())
                     ->CallDeserializeFromXML(*parsed.tree, parsed.element, nullptr));
}

TEST_F(RelationshipTransferTest, ReplaceRewritesTheRelationshipOfKeyB) {
    CopySchema(*this);
    Paste(Copy({relationship}));
    const auto parsed = FirstMember(Copy({second}));
    auto replacer = MakeTransfer(kObjectTransferType_Relationships, Pasted());
    // No relationship has been named as the target yet, so Replace answers -1.
    EXPECT_EQ(replacer->Replace(*parsed.tree, parsed.element).GetNumber(), -1);
    replacer->SetReplacementMode(nullptr, &relationship);
    Must(Pasted().Open());
    EXPECT_TRUE(replacer->Replace(*parsed.tree, parsed.element).IsOK());
    Must(Pasted().Commit());

    destination.Reopen();
    const DBRelation replaced(destination.File(), relationship);
    // The content is that of second, but it stays under the key of relationship: the right side
    // moves from Invoices to Buyers, and no member with the key of second appears.
    EXPECT_EQ(replaced.GetJoinPredicates(), DBRelation(File(), second).GetJoinPredicates());
    EXPECT_EQ(replaced.GetRightTable(), buyers);
    EXPECT_EQ(Options(replaced), DBRelation::kDeleteLeft | DBRelation::kCreateRight);
    EXPECT_FALSE(DBRelation(destination.File(), second).Exists());

    // An element without its predicates replaces nothing, and the replace says so.
    const auto incomplete = FirstMember(Copy({relationship}));
    TF_XML_Result* predicates = incomplete.tree->GetNextChildByName(u"JoinPredicateList", incomplete.element);
    ASSERT_TRUE(predicates);
    // Renaming the element in the tree hides the predicate list from the reader while the rest of
    // the relationship stays as written.
    predicates->name = u"Ignored";
    const auto again = MakeTransfer(kObjectTransferType_Relationships, Pasted());
    again->SetReplacementMode(nullptr, &relationship);
    Must(Pasted().Open());
    EXPECT_EQ(again->Replace(*incomplete.tree, incomplete.element).GetNumber(), -1);
    Must(Pasted().Commit());
    destination.Reopen();
    // The earlier replacement is still in place, so the refused one did not leave a half rewritten
    // relationship behind.
    EXPECT_EQ(DBRelation(destination.File(), relationship).GetJoinPredicates(),
              DBRelation(File(), second).GetJoinPredicates());
}

}  // namespace
}  // namespace Zelto::Test
