/*
 * Sends the local style values of a layout object, and the grid settings of a layout part, through
 * XML and checks what arrives. Source and target objects are separate, so a value found in the
 * target can only have come from the document. What is written depends on the transfer passed in:
 * the plain one writes local CSS, while the layout transfer can add the whole style after it.
 */
#include "engine/layout/LayoutPart.h"
#include "engine/layout/objects/kinds/TextLayoutObject.h"
#include "engine/style/properties/PropertyTable.h"
#include "engine/style/store/ObjectStyle.h"
#include "engine/theme/ImageMemoryManager.h"
#include "engine/xml/transfer/TransferFixture.h"
#include "engine/xml/transfer/layouts/ObjectTransferLayouts.h"

namespace Zelto::Test {
namespace {

namespace OTU = ObjectTransferUtility;
using namespace TFStyle;

constexpr Length Pt(double points) { return Length::Points(points); }

struct LocalCSSTransferTest : TransferFixture {
    // Takes the transfer as an argument so that the plain transfer and the layout transfer can
    // both be tried on the fixture's tree.
    TF_XML_Result* Embed(IObjectTransfer* with, const ObjectStyle& style) {
        return OTU::EmbedLocalCSS(with, *tree, root, style, File(), u"LocalCSS", nullptr,
                                  OTU::GetCustomStyleType(style, nullptr));
    }

    ImageMemoryManager images{File()};
    TextLayoutObject source;
    TextLayoutObject target;
};

TEST_F(LocalCSSTransferTest, LocalValuesComeBackWithTheCustomStyleName) {
    ObjectStyle& style = source.GetStyle();
    style.SetValue(kSelf, kNormal, kTextIndent, Pt(5));
    style.SetCustomStyleName(u"caption");
    TF_XML_Result* local = Embed(transfer.get(), style);
    ASSERT_TRUE(local);
    EXPECT_EQ(tree->GetAttribute(u"name", local), u"caption");
    EXPECT_EQ(tree->GetAttribute(u"type", local), u"ObjectCustomStyle");
    EXPECT_EQ(tree->GetAttribute(u"displayName", local), u"");
    EXPECT_FALSE(tree->GetNextChildByName(u"FullCSS", root));

    // Rendering and parsing again tests the text form, not just the tree that was built in memory.
    const auto pasted = Parse(Document());
    EXPECT_TRUE(OTU::ExtractLocalCSS(transfer.get(), *pasted, pasted->GetNextPeer(nullptr), target.GetStyle(), &images,
                                     File(), u"LocalCSS", false));
    EXPECT_EQ(target.GetStyle().GetValue(kSelf, kNormal, kTextIndent), Pt(5));
    EXPECT_EQ(target.GetStyle().GetCustomStyleName(), u"caption");
    // Without an image manager the extraction reports false, even though the tree holds a complete
    // element.
    EXPECT_FALSE(
        OTU::ExtractLocalCSS(transfer.get(), *tree, root, target.GetStyle(), nullptr, File(), u"LocalCSS", false));

    // The last element of the name decides, even after one was applied.
    tree->AppendChild(u"LocalCSS", {}, root);
    EXPECT_FALSE(
        OTU::ExtractLocalCSS(transfer.get(), *tree, root, target.GetStyle(), &images, File(), u"LocalCSS", false));
}

TEST_F(LocalCSSTransferTest, TheLayoutTransferWritesTheWholeStyleWhenAsked) {
    ObjectTransferLayouts layouts;
    // A style with no local values gets no element at all, so null here is not a failure.
    EXPECT_FALSE(Embed(&layouts, source.GetStyle()));
    EXPECT_EQ(Document(), "<Root></Root>");
    layouts.SetFullCSS(true);
    source.GetStyle().SetValue(kSelf, kNormal, kTextIndent, Pt(5));
    TF_XML_Result* local = Embed(&layouts, source.GetStyle());
    ASSERT_TRUE(local);
    // The local CSS stands before the whole style.
    ASSERT_TRUE(local->next);
    EXPECT_EQ(local->next->name, u"FullCSS");
    EXPECT_NE(local->next->value.find(u"text-indent"), unistring::npos);
}

TEST_F(LocalCSSTransferTest, APartGridKeepsItsSizeWhereTheDocumentGivesNone) {
    LayoutPart part(PartType::kBody, 100);
    ObjectStyle& style = part.GetDefinition().style;
    // A part whose style has no grid content yields no Display element.
    EXPECT_FALSE(OTU::EmbedCorvanGrid(*tree, root, part));
    style.SetValue(kSelf, kNormal, kGridContent, std::string("lines"));
    style.SetValue(kSelf, kNormal, kGridSizeWidth, 20);
    style.SetValue(kSelf, kNormal, kGridSizeHeight, 30);
    TF_XML_Result* display = OTU::EmbedCorvanGrid(*tree, root, part);
    ASSERT_TRUE(display);
    EXPECT_EQ(Document(), "<Root><Display height=\"30\" width=\"20\"><![CDATA[lines]]></Display></Root>");

    LayoutPart pasted(PartType::kBody, 100);
    ObjectStyle& read = pasted.GetDefinition().style;
    read.SetValue(kSelf, kNormal, kGridSizeWidth, 7);
    // A width of 0 counts as not given. The part's own 7 therefore stays, while the height of 30
    // and the content are taken from the document.
    tree->SetAttribute(u"width", u"0", display);
    OTU::ExtractAndSetCorvanGrid(*tree, root, pasted);
    EXPECT_EQ(read.GetValue(kSelf, kNormal, kGridContent), "lines");
    EXPECT_EQ(read.GetValue(kSelf, kNormal, kGridSizeWidth), 7);
    EXPECT_EQ(read.GetValue(kSelf, kNormal, kGridSizeHeight), 30);
}

}  // namespace
}  // namespace Zelto::Test
