/*
 * Copies objects of a layout into a document and pastes that document into a layout of a second
 * solution; the string is what carries them across. One test follows keys and positions through
 * the round trip. The other puts formulas that are nested too deeply into the document and expects
 * the paste to succeed, with each formula reported by the place where it stood.
 */
#include "host/HostLayoutObjects.h"

#include "engine/layout/objects/kinds/ShapeLayoutObject.h"
#include "engine/layout/objects/kinds/TextLayoutObject.h"
#include "host/HostError.h"
#include "support/engine/SolutionBuilder.h"

#include <gtest/gtest.h>

namespace Zelto::Test {
namespace {

TEST(HostLayoutObjectsTest, ASelectionPastedIntoAnotherFileLandsWhereItIsPut) {
    SmallSolution source;
    LayoutBuilder builder(source.File(), u"Shapes", source.customers.occurrence);
    auto& box = builder.Add<ShapeLayoutObject>({100, 30}, nullptr, LayoutObjectType::kRect);
    box.SetObjectName(u"box");
    builder.AddText(u"Hello").SetObjectName(u"hello");
    auto& ring = builder.Add<ShapeLayoutObject>({40, 40}, nullptr, LayoutObjectType::kOval);
    ring.SetObjectName(u"ring");
    // These keys are taken before the commit and still name the objects after it: both Copy and
    // the layout opened at the end look them up.
    const HBAbstractKey boxKey = box.GetKey();
    const HBAbstractKey ringKey = ring.GetKey();
    const HBAbstractKey layoutKey = builder.Commit();

    std::string document;
    ASSERT_FALSE(HostLayoutObjects::Copy(source.File(), layoutKey, {ringKey, boxKey}, document));
    EXPECT_EQ(HostLayoutObjects::Copy(source.File(), layoutKey, {HBAbstractKey(99)}, document).GetCode(),
              Error::kDataMissing);
    // The failed copy was given the same string, so it is filled again before the paste relies on
    // it.
    ASSERT_FALSE(HostLayoutObjects::Copy(source.File(), layoutKey, {ringKey, boxKey}, document));

    SmallSolution second;
    // The point is x, then y: left 300 and top 400 for the selection as a whole, not for each
    // object in it.
    const CoordPoint where{300, 400};
    std::vector<HBAbstractKey> pasted;
    ASSERT_FALSE(HostLayoutObjects::Paste(second.File(), second.customers.layout, document, &where, &pasted));
    ASSERT_EQ(pasted.size(), 2u);
    EXPECT_EQ(HostLayoutObjects::Paste(second.File(), second.customers.layout, "no document", &where).GetCode(),
              Error::kWrongFileType);

    TFFileUser& reopened = second.Reopen();
    TFLayout layout(reopened.GetLayoutCatalog(), second.customers.layout);
    // The pasted keys come in the order of the keys given to Copy, ring before box, although the
    // box was added to the layout first.
    const LayoutObject* pastedRing = layout.GetObjectStore().Get(pasted[0]);
    const LayoutObject* pastedBox = layout.GetObjectStore().Get(pasted[1]);
    ASSERT_TRUE(pastedRing && pastedBox);
    EXPECT_EQ(pastedRing->GetObjectName(), u"ring");
    // The box stood above the ring, so it takes the top left corner; the ring keeps its place beside it.
    EXPECT_EQ(pastedBox->GetGlobalBounds().top, Coord(400));
    EXPECT_EQ(pastedBox->GetGlobalBounds().left, Coord(300));
    TFLayout original(source->GetLayoutCatalog(), layoutKey);
    const CoordRect from = original.GetObjectStore().Get(boxKey)->GetGlobalBounds();
    const CoordRect to = original.GetObjectStore().Get(ringKey)->GetGlobalBounds();
    // The selection moves as one, so the ring's distance from the box must be the same as in the
    // source layout, whatever the point was.
    EXPECT_EQ(pastedRing->GetGlobalBounds().top - pastedBox->GetGlobalBounds().top, to.top - from.top);
    EXPECT_EQ(pastedRing->GetGlobalBounds().left - pastedBox->GetGlobalBounds().left, to.left - from.left);
}

TEST(HostLayoutObjectsTest, AFormulaThatNoFileCouldKeepIsKeptAsACommentNamingWhereItStands) {
    SmallSolution source;
    LayoutBuilder builder(source.File(), u"Shapes", source.customers.occurrence);
    builder.AddButton(u"Go", source.script).SetObjectName(u"box");
    const HBAbstractKey layoutKey = builder.Commit();
    std::string document;
    // No keys are named here, and the copy still holds the button that was added.
    ASSERT_FALSE(HostLayoutObjects::Copy(source.File(), layoutKey, {}, document));
    // What is inserted before this closing tag becomes part of the button. Each case changes its
    // own copy of the document, so the position stays right for all three.
    const size_t end = document.find("</Object>");
    ASSERT_NE(end, std::string::npos) << document;

    SmallSolution second;
    // Loads the layout anew at each call, so that the count includes what the last paste added.
    const auto objects = [&] {
        TFLayout layout(second.File().GetLayoutCatalog(), second.customers.layout);
        EXPECT_FALSE(layout.LoadLayout());
        size_t count = 0;
        for (const LayoutObject* object : layout.GetObjectStore().GetRoot()) count += object != nullptr;
        return count;
    };
    const size_t before = objects();
    // A 1 inside 501 pairs of parentheses: balanced, but deeper than a calculation may be nested.
    const std::string deep = "<Calculation>" + std::string(501, '(') + "1" + std::string(501, ')') + "</Calculation>";
    struct Case {
        const char* before;
        const char* after;
        const char* place;
    };
    const Case cases[] = {
        {"<ToolTip>", "</ToolTip>", "\"box\", ToolTip"},
        {"<ScriptTriggers><Trigger id=\"1\"><Script>", "</Script></Trigger></ScriptTriggers>",
         "\"box\", ScriptTriggers"},
        {"<ConditionalFormatting><Item><Condition>", "</Condition></Item></ConditionalFormatting>",
         "\"box\", ConditionalFormatting"},
    };
    // The pastes add up in one layout: with n objects before, the cases leave n + 1, n + 2 and n +
    // 3. A formula that cannot be kept must not cost the button that holds it.
    size_t count = before;
    for (const Case& c : cases) {
        std::string hostile = document;
        hostile.insert(end, c.before + deep + c.after);
        std::vector<unistring> commentedOut;
        EXPECT_FALSE(
            HostLayoutObjects::Paste(second.File(), second.customers.layout, hostile, nullptr, nullptr, &commentedOut))
            << c.before;
        ASSERT_EQ(commentedOut.size(), 1u) << c.before;
        const std::string line = commentedOut[0].ToUTF8();
        EXPECT_NE(line.find(std::string(c.place) + " cannot be kept as written, and is kept as a comment: The "
                                                   "calculation is nested too deeply."),
                  std::string::npos)
            << line;
        EXPECT_EQ(objects(), ++count) << c.before;
    }
}

}  // namespace
}  // namespace Zelto::Test
