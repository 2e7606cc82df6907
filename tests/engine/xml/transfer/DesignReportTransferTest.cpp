/*
 * Checks the report section DDR_INFO, where a calculation, a step text or a data source is stored
 * as an entry while the item that uses it gets just a short reference. The Embed calls look for
 * the section in the tree, so it has to be there before they run. Entries are grouped by kind, in
 * an ObjectList below the group. For calculations and step texts the entry's name is the given
 * name with an underscore in front.
 */
#include "engine/xml/transfer/TransferFixture.h"

namespace Zelto::Test {
namespace {

namespace OTU = ObjectTransferUtility;

struct DesignReportTransferTest : TransferFixture {
    // These initialisers run after the fixture base is constructed, so its tree and root can be
    // used here.
    TF_XML_Result* ddr = tree->CreateQuickMapNode(u"DDR_INFO", root);
    TF_XML_Result* item = tree->AddChild(u"Item", {}, root);

    TF_XML_Result* Embed(const unistring& formula, const unistring& name) {
        return OTU::EmbedCalculation_ChunksOnly(transfer.get(), *tree, item, Text(formula), customers.occurrence,
                                                File(), name);
    }
    /// Each chunk as "type:text".
    std::vector<std::string> Chunks(const unistring& entryName) {
        // Reads from the inside out: Calculation, then its ObjectList, then the entry, whose
        // ChunkList child holds the chunks in formula order.
        const TF_XML_Result* entry = tree->GetNextChildByName(
            entryName, tree->GetNextChildByName(u"ObjectList", tree->GetNextChildByName(u"Calculation", ddr)));
        std::vector<std::string> chunks;
        for (const TF_XML_Result* chunk = tree->GetFirstChild(tree->GetNextChildByName(u"ChunkList", entry)); chunk;
             chunk = chunk->next) {
            chunks.push_back(tree->GetAttribute(u"type", chunk).ToUTF8() + ":" + chunk->value.ToUTF8());
        }
        return chunks;
    }
};

TEST_F(DesignReportTransferTest, ACalculationIsCutIntoTypedChunksWithItsContext) {
    const TF_XML_Result* reference = Embed(u"Name & \"!\"", u"calc1");
    ASSERT_TRUE(reference);
    EXPECT_EQ(reference->name, u"DDRREF");
    EXPECT_EQ(reference->value, u"_calc1");
    EXPECT_EQ(tree->GetAttribute(u"kind", reference), u"ChunkList");
    // The field chunk has no text of its own, because a child element names the field; the plain
    // text keeps its leading space.
    EXPECT_EQ(Chunks(u"_calc1"), (std::vector<std::string>{"FieldRef:", "NoRef: & \"!\""}));
    const TF_XML_Result* entry = tree->GetNextChildByName(u"_calc1", tree->GetFirstChild(tree->GetFirstChild(ddr)));
    EXPECT_EQ(tree->GetAttribute(u"datatype", entry), u"ChunkList");
    EXPECT_EQ(tree->GetAttribute(u"hash", entry), tree->GetAttribute(u"hash", reference));
    EXPECT_EQ(tree->GetAttribute(u"hash", entry).size(), 32U);
    EXPECT_EQ(tree->GetFirstChild(entry)->name, u"TableOccurrenceReference");
    const TF_XML_Result* field =
        tree->GetFirstChild(tree->GetFirstChild(tree->GetNextChildByName(u"ChunkList", entry)));
    EXPECT_EQ(tree->GetAttribute(u"name", field), u"Name");

    // The same formula gives the same check value; an item that has its entry gets a reference without one.
    EXPECT_EQ(tree->GetAttribute(u"hash", Embed(u"Name & \"!\"", u"calc2")), tree->GetAttribute(u"hash", reference));
    // calc1 already has its entry, so City does not replace it and the chunks of the first formula
    // stay. A different formula therefore needs a name of its own.
    const TF_XML_Result* again = Embed(u"City", u"calc1");
    EXPECT_EQ(tree->GetAttribute(u"hash", again), u"");
    EXPECT_EQ(Chunks(u"_calc1"), (std::vector<std::string>{"FieldRef:", "NoRef: & \"!\""}));
}

TEST_F(DesignReportTransferTest, TextBeforeACommentOrAFunctionStaysInTheList) {
    // Pending plain text is closed off before a comment or a function begins. Joined in order, the
    // six chunk texts give back the formula, including the single space between the comment and
    // Abs.
    Embed(u"1 + /* note */ Abs ( -2 ) // end", u"calc");
    EXPECT_EQ(Chunks(u"_calc"), (std::vector<std::string>{"NoRef:1 + ", "Comment:/* note */", "NoRef: ",
                                                          "FunctionRef:Abs", "NoRef: ( -2 ) ", "Comment:// end"}));
}

TEST_F(DesignReportTransferTest, StepTextsAndDataSourcesGetEntriesOfTheirOwn) {
    // Unlike a calculation, a step text whose name is already in use gets a second entry, so two
    // identical calls leave two _step elements in the list.
    EXPECT_TRUE(OTU::EmbedScript_StepTextOnly(*tree, item, u"Beep", u"h1", u"step"));
    EXPECT_TRUE(OTU::EmbedScript_StepTextOnly(*tree, item, u"Beep", u"h1", u"step"));
    const TF_XML_Result* steps = tree->GetNextChildByName(u"ObjectList", tree->GetNextChildByName(u"Script", ddr));
    ASSERT_TRUE(steps);
    EXPECT_EQ(tree->GetFirstChild(steps)->name, u"_step");
    EXPECT_EQ(tree->GetFirstChild(steps)->next->name, u"_step");

    const TF_XML_Result* source =
        OTU::EmbedExternal_DataSourceReferenceOnly(transfer.get(), *tree, item, KNull, File(), u"h2", true, u"field");
    ASSERT_TRUE(source);
    EXPECT_EQ(tree->GetAttribute(u"kind", source), u"DataSourceReference");
    const TF_XML_Result* entry =
        tree->GetFirstChild(tree->GetNextChildByName(u"ObjectList", tree->GetNextChildByName(u"FieldReference", ddr)));
    EXPECT_EQ(tree->GetAttribute(u"name", entry), u"Current file");
    EXPECT_EQ(tree->GetAttribute(u"datatype", entry), u"DataSourceReference");
    EXPECT_EQ(tree->GetAttribute(u"hash", entry), u"h2");
}

TEST_F(DesignReportTransferTest, WithoutTheSectionNothingIsWritten) {
    // The new tree has no DDR_INFO. The item must be made anew as well, since Embed writes below
    // it.
    tree = MakeRefCounted<TF_XML_Results>();
    root = tree->AddPeer(u"Root", {});
    item = tree->AddChild(u"Item", {}, root);
    EXPECT_FALSE(Embed(u"1", u"calc"));
    EXPECT_FALSE(OTU::EmbedScript_StepTextOnly(*tree, item, u"Beep", u"h", u"step"));
    EXPECT_FALSE(
        OTU::EmbedExternal_DataSourceReferenceOnly(transfer.get(), *tree, item, KNull, File(), u"h", true, u"field"));
    // No reference may be left in the item either, since it would name an entry that does not
    // exist.
    EXPECT_EQ(Document(), "<Root><Item></Item></Root>");
}

}  // namespace
}  // namespace Zelto::Test
