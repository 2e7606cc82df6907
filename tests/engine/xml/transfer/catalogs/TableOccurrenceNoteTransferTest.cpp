/*
 * Tests how notes, the text objects in the graph of a table occurrence catalog, travel from a
 * source file to a destination through an XML document held as a string. The fixture saves notes
 * into the source graph, writes them with one transfer and reads the string into the destination
 * with another. Results are read through a new GraphLayoutObjectStore, and the paste tests reopen
 * the destination first, so they see what was stored. The other cases are an empty graph, a list
 * without a usable count, and a replace that finds no note.
 */
#include "basekit/text/Text.h"
#include "datacore/calc/DBData.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "engine/layout/objects/GraphLayoutObjectStore.h"
#include "engine/layout/objects/kinds/TextLayoutObject.h"
#include "engine/xml/transfer/ObjectTransferTypes.h"
#include "engine/xml/transfer/catalogs/CatalogTransferFixture.h"
#include "engine/xml/transfer/catalogs/CopiedSchema.h"
#include "engine/xml/transfer/catalogs/ObjectTransferTableOccurrenceNotes.h"

namespace Zelto::Test {
namespace {

struct TableOccurrenceNoteTransferTest : CatalogTransferFixture {
    // Counts the objects under the root whatever their kind. The root itself is not in the
    // preorder list, which is why an empty graph counts 0.
    size_t NoteCount(DBTableAliasCatalog& catalog) const {
        GraphLayoutObjectStore store(catalog);
        store.Load();
        return store.GetRoot().GetPreorderList().size();
    }

    /// The texts of the catalog's notes in store order.
    static std::vector<Text> NoteTexts(DBTableAliasCatalog& catalog) {
        GraphLayoutObjectStore store(catalog);
        store.Load();
        std::vector<Text> texts;
        for (const LayoutObject* object : store.GetRoot().GetPreorderList()) {
            DBData data;
            // An object that is not a text note still adds an entry, so positions here stay in
            // step with those of NoteUUIDs.
            if (const auto* note = dynamic_cast<const TextLayoutObject*>(object)) note->LoadData(data);
            texts.push_back(data.GetAsText());
        }
        return texts;
    }

    /// The UUIDs, or the source UUIDs, of the catalog's notes in store order.
    static std::vector<UUniqueID> NoteUUIDs(DBTableAliasCatalog& catalog, bool own) {
        GraphLayoutObjectStore store(catalog);
        store.Load();
        std::vector<UUniqueID> uuids;
        for (const LayoutObject* object : store.GetRoot().GetPreorderList()) {
            uuids.push_back(store.GetUUID(object->GetKey(), own));
        }
        return uuids;
    }

    /// Adds notes of the given texts to the source's graph.
    void AddNotes(const std::vector<Text>& texts) {
        DBTableAliasCatalog& occurrences = File().GetTableAliasCatalog();
        // The order matters: the catalog is opened, the store saves the graph into the catalog's
        // data, and the commit makes that lasting. The inner block ends the store's life before
        // the commit.
        Must(occurrences.Open());
        {
            GraphLayoutObjectStore store(occurrences);
            store.Load();
            for (const Text& text : texts) {
                auto* note = store.GetRoot().AddNew<TextLayoutObject>();
                note->SetBounds({10, 20, 60, 220});
                DBData data;
                Must(data.SetAsText(text, File(), DBDataType::kText));
                note->SaveData(data);
            }
            Must(store.Save());
        }
        Must(occurrences.Commit());
    }

    /// The source's notes as the director writes them.
    std::string WriteNotes() {
        const auto writer = MakeTransfer(kObjectTransferType_TableOccurrenceNotes, File().GetTableAliasCatalog());
        auto tree = MakeRefCounted<TF_XML_Results>();
        // The writer puts its notes element under the parent it is given, and ReadNotes relies on
        // this wrapper being there.
        TF_XML_Result* catalog = tree->AddPeer(u"TableOccurrenceCatalog", {});
        writer->CallSerializeToXML(*tree, catalog, writer.get());
        return Render(tree);
    }

    /// Reads the notes element of the document into the destination's graph.
    void ReadNotes(const std::string& document) {
        const auto reader = MakeTransfer(kObjectTransferType_TableOccurrenceNotes, destination->GetTableAliasCatalog());
        const auto tree = Parse(document);
        // GetNextPeer(nullptr) yields the first top-level element, here the wrapper made by
        // WriteNotes, so the notes element is its first child.
        TF_XML_Result* notes = tree->GetFirstChild(tree->GetNextPeer(nullptr));
        EXPECT_TRUE(reader->CallDeserializeFromXML(*tree, notes, reader.get()));
    }
};

TEST_F(TableOccurrenceNoteTransferTest, NotesArriveInAnotherFileWithTheirWholeText) {
    // Long, several paragraphs, characters the markup must escape or a CDATA section must split, and styled runs.
    unistring long_text;
    // Each line has 18 characters besides its number, so the 200 lines come to 3600 + 490 = 4090
    // characters.
    for (int line = 0; line < 200; ++line) long_text += u"Line " + unistring::NumToString(line) + u" of the note\r";
    Text styled(u"Orders & <Lines> ]]> \"quoted\"\rSecond paragraph \U0001F600 end");
    CharacterStyle bold;
    bold.SetFaces(BaseCharacterStyle::kBold);
    // Offsets 0 to 6 span "Orders". Below, offset 30 is the S of "Second", right after the return
    // at 29, and 47 is where the emoji starts, so the styles lie in different paragraphs.
    styled.SetStyle(bold, Text::StyleOption::kApply, 0, 6);
    CharacterStyle big;
    big.SetSize(24);
    styled.SetStyle(big, Text::StyleOption::kApply, 30, 47);
    const std::vector<Text> texts{styled, Text(long_text), Text(u"x")};
    AddNotes(texts);

    const std::string document = WriteNotes();
    // As in a template, the occurrences come first: the notes lie in their catalog's data.
    CopySchema(*this);
    ReadNotes(document);
    destination.Reopen();
    std::vector<Text> read = NoteTexts(destination->GetTableAliasCatalog());
    // Stops the test on a wrong count, since the loop below uses one index for both vectors.
    ASSERT_EQ(read.size(), texts.size());
    // The document lists the notes last first, and the reader adds them in document order.
    std::reverse(read.begin(), read.end());
    // The source order styled, long, "x" became "x", long, styled in the document and in the
    // destination. After the reversal, index i is the same note on both sides.
    for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(read[i].GetString(), texts[i].GetString()) << i;
        EXPECT_EQ(read[i].GetCharacterRuns(), texts[i].GetCharacterRuns()) << i;
    }
    GraphLayoutObjectStore store(destination->GetTableAliasCatalog());
    store.Load();
    for (const LayoutObject* note : store.GetRoot().GetPreorderList()) {
        // The notes were all given this one rectangle, so their order does not matter here.
        EXPECT_EQ(note->GetBounds(), (CoordRect{10, 20, 60, 220}));
    }
    // Each note keeps the UUID it had as its source UUID, and has one of its own.
    std::vector<UUniqueID> sources = NoteUUIDs(destination->GetTableAliasCatalog(), false);
    std::reverse(sources.begin(), sources.end());
    EXPECT_EQ(sources, NoteUUIDs(File().GetTableAliasCatalog(), true));
    for (const UUniqueID& own : NoteUUIDs(destination->GetTableAliasCatalog(), true)) EXPECT_FALSE(own.IsNull());

    // A second paste adds the notes again.
    ReadNotes(document);
    destination.Reopen();
    // UUIDs already present do not hold the notes back: 3 from the first paste and 3 from the
    // second make 6.
    EXPECT_EQ(NoteCount(destination->GetTableAliasCatalog()), 2 * texts.size());
}

TEST_F(TableOccurrenceNoteTransferTest, AGraphWithoutNotesWritesNothing) {
    const auto transfer = MakeTransfer(kObjectTransferType_TableOccurrenceNotes, File().GetTableAliasCatalog());
    // The cast is what identifies the notes transfer, because its GetType reports the type of the
    // occurrences.
    ASSERT_TRUE(dynamic_cast<ObjectTransferTableOccurrenceNotes*>(transfer.get()));
    EXPECT_EQ(transfer->GetType(), kObjectTransferType_TableOccurrences);
    auto tree = MakeRefCounted<TF_XML_Results>();
    TF_XML_Result* catalog = tree->AddPeer(u"TableOccurrenceCatalog", {});
    // False tells the caller that nothing was written, and the parent element stays without
    // children.
    EXPECT_FALSE(transfer->CallSerializeToXML(*tree, catalog, transfer.get()));
    EXPECT_EQ(Render(tree), "<TableOccurrenceCatalog></TableOccurrenceCatalog>");
}

TEST_F(TableOccurrenceNoteTransferTest, AListThatCountsNoNotesIsNotRead) {
    DBTableAliasCatalog& occurrences = destination->GetTableAliasCatalog();
    const auto transfer = MakeTransfer(kObjectTransferType_TableOccurrenceNotes, occurrences);
    // The list does hold a LayoutObject, so it is the count alone that keeps it out. Zero, a
    // negative number and an empty text are treated alike, and the call still returns true.
    for (const char* count : {"0", "-2", ""}) {
        const auto tree = Parse(std::string("<TableOccurrenceNotes><ObjectList membercount=\"") + count +
                                "\"><LayoutObject><Text/></LayoutObject></ObjectList></TableOccurrenceNotes>");
        EXPECT_TRUE(transfer->CallDeserializeFromXML(*tree, tree->GetNextPeer(nullptr), transfer.get()));
    }
    // Without notes to add, the reader does not leave the catalog open.
    EXPECT_FALSE(occurrences.IsOpen());
    destination.Reopen();
    EXPECT_EQ(NoteCount(destination->GetTableAliasCatalog()), 0u);
}

TEST_F(TableOccurrenceNoteTransferTest, ReplaceNeedsANoteOfKeyB) {
    ObjectTransferTableOccurrenceNotes transfer;
    transfer.SetCatalogs(&destination->GetTableAliasCatalog(), nullptr);
    const auto tree = Parse("<TableOccurrenceNotes><LayoutObject><Text/></LayoutObject></TableOccurrenceNotes>");
    TF_XML_Result* element = tree->GetNextPeer(nullptr);
    // No replacement key has been set yet, so there is nothing to replace.
    EXPECT_EQ(transfer.Replace(*tree, element).GetNumber(), -1);
    const HBAbstractKey missing = HBAbstractKey::FromSerial(42);
    transfer.SetReplacementMode(nullptr, &missing);
    // Now a key is set, but the graph has no notes, so serial 42 matches none and the result is
    // the same -1.
    EXPECT_EQ(transfer.Replace(*tree, element).GetNumber(), -1);
    // Neither failed call fell back to adding the note as a new one.
    EXPECT_EQ(NoteCount(destination->GetTableAliasCatalog()), 0u);
}

}  // namespace
}  // namespace Zelto::Test
