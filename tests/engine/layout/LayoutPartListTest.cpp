/*
 * Checks how the parts of a layout are sorted, measured and resized, and which object takes in
 * another that is placed on a part. The tests reach the parts through GetPartList, whose result
 * serves both as an indexed list with lookups and as a pointer to the list that can be changed.
 * Offsets follow from the sizes of the parts above, so a changed size shows in the positions of
 * objects further down.
 */
#include <gtest/gtest.h>

#include "support/engine/SolutionBuilder.h"

namespace Zelto::Test {
namespace {

using enum PartType;

class LayoutPartListTest : public testing::Test, protected SmallSolution {};

TEST_F(LayoutPartListTest, PartsFindTheirPlacesAndKeepThem) {
    HBAbstractKey key;
    {
        // The inner block destroys the builder before the file is reopened, and only the key is
        // carried over. The parts are added out of order on purpose: their type decides where they
        // go.
        LayoutBuilder builder(File(), u"Report", invoices.occurrence);
        builder.AddPart(kBottomNavigation);
        builder.AddPart(kTrailingSubSummary, customers.city).SetFlag(LayoutPart::kUserAdded, true);
        builder.AddPart(kTrailingSubSummary, invoices.item).GetDefinition().pageBreakAfter = 2;
        builder.AddPart(kHeader).SetFlag(LayoutPart::kDeleted, true);
        builder.AddPart(kHeader);
        builder.AddPart(kTopNavigation);
        key = builder.Commit();
    }
    Reopen();
    const TFLayout layout(Layouts(), key);
    const LayoutPartListIter parts = layout.GetPartList();
    std::vector<std::pair<unistring, Coord>> found;
    for (const LayoutPart& part : parts->GetParts()) found.emplace_back(part.GetName(), part.GetOffset());
    // Parts are 40 high, but the header at index 2 takes no height: it and the body both start at
    // 80. A sub-summary's name carries the table only where the field belongs to another
    // occurrence than the layout's.
    EXPECT_EQ(found, (decltype(found){{u"Top Navigation", 0},
                                      {u"Header", 40},
                                      {u"Header", 80},
                                      {u"Body", 80},
                                      {u"Sub-summary by Customers::City (Trailing)", 120},
                                      {u"Sub-summary by Item (Trailing)", 160},
                                      {u"Bottom Navigation", 200}}));
    EXPECT_EQ(layout.GetLayoutHeight(), 240);
    EXPECT_EQ(parts[5].GetDefinition().pageBreakAfter, 2u);
    // The numbers in the style types run upwards from the bottom: the lower of the two
    // sub-summaries is number 1.
    EXPECT_EQ(parts[5].GetStyle().GetObjectType(), TFStyle::kTrailingSubSummaryPart1);
    EXPECT_EQ(parts[4].GetStyle().GetObjectType(), TFStyle::kTrailingSubSummaryPart2);

    EXPECT_EQ(parts.FindPart(kHeader), 2);
    EXPECT_EQ(parts.FindPart(kFooter), -1);
    // A point above the layout belongs to the first part, and one at the full height of 240 to
    // none. At 80 the empty header is passed over for the body, index 3.
    for (const auto& [y, index] : {std::pair(-5, 0), {79, 1}, {80, 3}, {240, -1}}) {
        EXPECT_EQ(parts.FindPart(CoordPoint{0, y}), index) << y;
    }
    // Seven parts have the indexes 0 to 6, so 7 is refused.
    EXPECT_FALSE(parts->RemovePart(7));
}

TEST_F(LayoutPartListTest, ResizingMovesWhatLiesBelowAndHangingFieldsCount) {
    const TFLayout layout(Layouts(), invoices.layout);
    const LayoutPartListIter parts = layout.GetPartList();
    const LayoutObject& amount = *parts[0].GetObjects().At(2);
    const LayoutObject& total = *parts[1].GetObjects().At(0);
    parts->ResizePart(0, 80, true, false);
    EXPECT_EQ(amount.GetBounds().top, 70);
    EXPECT_EQ(total.GetBounds().top, 90);
    // The body part ends at 80, but the amount field starts at 70 and hangs over that end, so the
    // body is measured to 90.
    EXPECT_EQ(layout.GetBodyHeight(), 90);
    EXPECT_EQ(layout.GetBodyWidth(), 160);
}

TEST_F(LayoutPartListTest, APortalTakesWhatIsPutIntoItsFirstRow) {
    const TFLayout layout(Layouts(), customers.layout);
    const LayoutPart& body = layout.GetPartList()[0];
    auto* portal = layout.GetObjectStore().FindObjectByName(u"invoices");
    CoordRect secondRow(20, 135, 50, 10);
    EXPECT_EQ(body.FindParentObjectIfAny(LayoutObjectType::kField, secondRow), nullptr);
    CoordRect bounds(20, 105, 50, 10);
    // A portal cannot go into another portal, even with bounds that lie in the first row.
    EXPECT_EQ(body.FindParentObjectIfAny(LayoutObjectType::kPortal, bounds), nullptr);
    ASSERT_EQ(body.FindParentObjectIfAny(LayoutObjectType::kField, bounds), portal);
    // The descendent offset turns a place on the layout into one relative to the portal.
    EXPECT_EQ(bounds.Origin() + portal->GetDescendentOffset(), (CoordPoint{10, 5}));
}

}  // namespace
}  // namespace Zelto::Test
