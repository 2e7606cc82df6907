#include "basekit/text/DBObjectTags.h"
#include "engine/script/TFScript.h"
#include "engine/script/TFScriptCatalog.h"
#include "engine/xml/transfer/TransferFixture.h"

namespace Zelto::Test {
namespace {

namespace OTU = ObjectTransferUtility;
using Tags = DBObjectTags;

struct TagTransferTest : TransferFixture {
    std::vector<unistring> Read(TF_XML_Results& xml, TF_XML_Result* element) {
        std::vector<unistring> tags;
        EXPECT_TRUE(OTU::ExtractTagList(transfer.get(), xml, element, tags));
        return tags;
    }
};

TEST_F(TagTransferTest, IdentityMarksStayAndTheSpecialTagsBecomeAttributes) {
    const unistring text = u"a " + unistring(Tags::kGUIDTagPrefix) + u"1234 " + unistring(Tags::kPrimaryTag) + u" b " +
                           unistring(Tags::kPossibleSecondaryTag);
    ASSERT_TRUE(OTU::EmbedTagList(transfer.get(), *tree, root, text, false));
    EXPECT_EQ(Document(), "<Root><TagList primary=\"True\" secondary=\"True\">a b</TagList></Root>");
    const auto pasted = Parse(Document());
    EXPECT_EQ(
        Read(*pasted, pasted->GetNextPeer(nullptr)),
        (std::vector<unistring>{unistring(Tags::kPrimaryTag), unistring(Tags::kPossibleSecondaryTag), u"a", u"b"}));
}

TEST_F(TagTransferTest, OnlySpecialTagsAreWrittenOnlyWhenAsked) {
    const unistring primary(Tags::kPrimaryTag);
    EXPECT_FALSE(OTU::EmbedTagList(transfer.get(), *tree, root, primary, false));
    EXPECT_FALSE(OTU::EmbedTagList(transfer.get(), *tree, root, {}, false));
    EXPECT_EQ(Document(), "<Root></Root>");
    ASSERT_TRUE(OTU::EmbedTagList(transfer.get(), *tree, root, primary, true));
    EXPECT_EQ(Document(), "<Root><TagList primary=\"True\"></TagList></Root>");
    std::vector<unistring> tags;
    EXPECT_FALSE(OTU::ExtractTagList(transfer.get(), *tree, tree->AddChild(u"Empty", {}, root), tags));
}

TEST_F(TagTransferTest, AMemberTakesTheTagsButNoIdentityOfAnotherFile) {
    TF_XML_Result* list = tree->AddChild(
        u"TagList",
        u"Red " + unistring(Tags::kGUIDTagPrefix) + u"AB " + unistring(Tags::kSecondaryGUIDTagPrefix) + u"CD", root);
    tree->SetAttribute(u"primary", u"TRUE", list);
    TFScript member(File().GetScriptCatalog(), script);
    Must(member.Open());
    OTU::ExtractAndSetTagList(transfer.get(), *tree, root, &member);
    Must(member.Commit());
    const TFScript stored(File().GetScriptCatalog(), script);
    EXPECT_EQ(stored.GetTagListString(), u"#_TF_Primary Red");
    OTU::ExtractAndSetTagList(transfer.get(), *tree, root, nullptr);
}

}  // namespace
}  // namespace Zelto::Test
