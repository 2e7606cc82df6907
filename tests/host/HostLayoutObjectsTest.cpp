#include "host/HostLayoutObjects.h"

#include "engine/layout/objects/kinds/ShapeLayoutObject.h"
#include "engine/layout/objects/kinds/TextLayoutObject.h"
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
    const HBAbstractKey boxKey = box.GetKey();
    const HBAbstractKey ringKey = ring.GetKey();
    const HBAbstractKey layoutKey = builder.Commit();

    std::string document;
    ASSERT_FALSE(HostLayoutObjects::Copy(source.File(), layoutKey, {ringKey, boxKey}, document));
    EXPECT_EQ(HostLayoutObjects::Copy(source.File(), layoutKey, {HBAbstractKey(99)}, document).GetCode(),
              Error::kDataMissing);
    ASSERT_FALSE(HostLayoutObjects::Copy(source.File(), layoutKey, {ringKey, boxKey}, document));

    SmallSolution second;
    const CoordPoint where{300, 400};
    std::vector<HBAbstractKey> pasted;
    ASSERT_FALSE(HostLayoutObjects::Paste(second.File(), second.customers.layout, document, &where, &pasted));
    ASSERT_EQ(pasted.size(), 2u);
    EXPECT_EQ(HostLayoutObjects::Paste(second.File(), second.customers.layout, "no document", &where).GetCode(),
              Error::kWrongFileType);

    TFFileUser& reopened = second.Reopen();
    TFLayout layout(reopened.GetLayoutCatalog(), second.customers.layout);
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
    EXPECT_EQ(pastedRing->GetGlobalBounds().top - pastedBox->GetGlobalBounds().top, to.top - from.top);
    EXPECT_EQ(pastedRing->GetGlobalBounds().left - pastedBox->GetGlobalBounds().left, to.left - from.left);
}

}  // namespace
}  // namespace Zelto::Test
