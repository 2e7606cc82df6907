#include "datacore/schema/DBTableAliasCatalog.h"
#include "engine/layout/objects/GraphLayoutObjectStore.h"
#include "engine/xml/transfer/ObjectTransferTypes.h"
#include "engine/xml/transfer/catalogs/CatalogTransferFixture.h"
#include "engine/xml/transfer/catalogs/ObjectTransferTableOccurrenceNotes.h"

namespace Zelto::Test {
namespace {

// The notes' text objects are written and read by the layout transfer; these tests keep to what the note transfer
// decides by itself.
struct TableOccurrenceNoteTransferTest : CatalogTransferFixture {
    size_t NoteCount(DBTableAliasCatalog& catalog) const {
        GraphLayoutObjectStore store(catalog);
        store.Load();
        return store.GetRoot().GetPreorderList().size();
    }
};

TEST_F(TableOccurrenceNoteTransferTest, AGraphWithoutNotesWritesNothing) {
    const auto transfer = MakeTransfer(kObjectTransferType_TableOccurrenceNotes, File().GetTableAliasCatalog());
    ASSERT_TRUE(dynamic_cast<ObjectTransferTableOccurrenceNotes*>(transfer.get()));
    EXPECT_EQ(transfer->GetType(), kObjectTransferType_TableOccurrences);
    auto tree = MakeRefCounted<TF_XML_Results>();
    TF_XML_Result* catalog = tree->AddPeer(u"TableOccurrenceCatalog", {});
    EXPECT_FALSE(transfer->CallSerializeToXML(*tree, catalog, transfer.get()));
    EXPECT_EQ(Render(tree), "<TableOccurrenceCatalog></TableOccurrenceCatalog>");
}

TEST_F(TableOccurrenceNoteTransferTest, AListThatCountsNoNotesIsNotRead) {
    DBTableAliasCatalog& occurrences = destination->GetTableAliasCatalog();
    const auto transfer = MakeTransfer(kObjectTransferType_TableOccurrenceNotes, occurrences);
    for (const char* count : {"0", "-2", ""}) {
        const auto tree = Parse(std::string("<TableOccurrenceNotes><ObjectList membercount=\"") + count +
                                "\"><LayoutObject><Text/></LayoutObject></ObjectList></TableOccurrenceNotes>");
        EXPECT_TRUE(transfer->CallDeserializeFromXML(*tree, tree->GetNextPeer(nullptr), transfer.get()));
    }
    EXPECT_FALSE(occurrences.IsOpen());
    destination.Reopen();
    EXPECT_EQ(NoteCount(destination->GetTableAliasCatalog()), 0u);
}

TEST_F(TableOccurrenceNoteTransferTest, ReplaceNeedsANoteOfKeyB) {
    ObjectTransferTableOccurrenceNotes transfer;
    transfer.SetCatalogs(&destination->GetTableAliasCatalog(), nullptr);
    const auto tree = Parse("<TableOccurrenceNotes><LayoutObject><Text/></LayoutObject></TableOccurrenceNotes>");
    TF_XML_Result* element = tree->GetNextPeer(nullptr);
    EXPECT_EQ(transfer.Replace(*tree, element).GetNumber(), -1);
    const HBAbstractKey missing = HBAbstractKey::FromSerial(42);
    transfer.SetReplacementMode(nullptr, &missing);
    EXPECT_EQ(transfer.Replace(*tree, element).GetNumber(), -1);
    EXPECT_EQ(NoteCount(destination->GetTableAliasCatalog()), 0u);
}

}  // namespace
}  // namespace Zelto::Test
