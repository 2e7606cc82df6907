/*
 * Checks the arithmetic that places layout objects: anchoring, dividing a frame into repetitions,
 * rows, tabs or segments, hit testing, and conversion between the coordinates of nested
 * containers. Rectangles are written as left, top, width and height, and a member's rectangle is
 * relative to its container. The tests first give an object its bounds, style and flags and then
 * ask for a frame, because the answer is worked out from that state. The closing test runs on an
 * open layout, since it asks for layout parts and depends on the layout's base width.
 */
#include "ObjectFixture.h"
#include "engine/layout/attributes/TLayoutObjectAttrs.h"
#include "engine/layout/objects/panels/tcLayoutInfo.h"

namespace Zelto::Test {
namespace {

using namespace ObjectFlag;
using namespace TFStyle;

TEST(ObjectGeometryTest, AnchorsMoveAndStretch) {
    // The right edge moves by 100, the top by 4 and the bottom by 54. An object held on all sides
    // absorbs the difference, so its width is 30 + 100 = 130 and its height 40 + 54 - 4 = 90. An
    // object with no anchor drifts by half: 10 + 50 = 60 and 20 + (4 + 54) / 2 = 49.
    const struct {
        uint32_t anchors;
        // Anchors are honoured within this mask: with 0, an object anchored on all sides is placed
        // like one with the default anchors. Where the mask lacks the top, the bottom anchor does
        // not take hold either, and the object lands at 20 + 4 = 24.
        uint32_t allowed;
        CoordRect expected;
    } cases[] = {
        {kDefaultAnchors, kAllAnchors, {10, 24, 30, 40}},
        {kAllAnchors, kAllAnchors, {10, 24, 130, 90}},
        {kAnchorRight | kAnchorBottom, kAllAnchors, {110, 74, 30, 40}},
        {0, kAllAnchors, {60, 49, 30, 40}},
        {kAllAnchors, 0, {10, 24, 30, 40}},
        {kAnchorRight | kAnchorBottom, kHorizontalAnchors | kAnchorBottom, {110, 24, 30, 40}},
    };
    for (const auto& [anchors, allowed, expected] : cases) {
        TextLayoutObject object;
        object.SetBounds({10, 20, 30, 40});
        object.SetFlags(anchors);
        object.SetDisplayBounds(100, 4, 54, allowed, 0);
        EXPECT_EQ(object.GetDisplayBounds(), expected) << std::hex << anchors << ' ' << allowed;
    }

    // An upright line has no width to stretch. Growing it by 100 would turn it into a slanted
    // line, so the width stays 0 while the height still grows from 40 to 90. The anchors
    // themselves are left as they were set.
    ShapeLayoutObject line(Type::kLine);
    line.SetBounds({10, 20, 0, 40});
    line.SetFlags(kAllAnchors);
    line.SetDisplayBounds(100, 0, 50, kAllAnchors, 0);
    EXPECT_EQ(line.GetDisplayBounds(), CoordRect(10, 20, 0, 90));
    EXPECT_EQ(line.GetFlags(), kAllAnchors);
}

TEST(ObjectGeometryTest, RepetitionsDivideTheFrame) {
    // The cell of a frame away from the origin is measured from its far edge, which need not be the exact quotient.
    const struct {
        CoordRect frame;
        int16_t count;
        // Gaps lie between cells and not around them: three cells in 100 with gaps of 2 leave (100
        // - 2 * 2) / 3 = 32 for a cell, and the step from one cell to the next is 32 + 2 = 34.
        Coord gap;
        Coord cell;
        Coord delta;
    } cases[] = {
        {{0, 0, 100, 100}, -3, 2, 32, 34},
        {{0, 0, 100, 100}, 3, 2, 32, 34},
        {{1e6 + 0.1, 1e6 + 0.1, 100, 100}, 3, 0, (100.0 / 3 + (1e6 + 0.1)) - (1e6 + 0.1), 100.0 / 3},
    };
    for (const auto& [frame, count, gap, cell, delta] : cases) {
        CoordRect across = frame;
        Coord step;
        // The frame is changed in place into that of one cell, hence the fresh copy for each
        // direction. A count of -3 divides the width just as 3 does.
        LayoutObject::ComputeDeltaH(across, step, gap, count);
        // The raw doubles are compared so that the rounding at 1e6 + 0.1 has to match bit for bit.
        EXPECT_EQ(across.width.AsDouble(), cell.AsDouble()) << count;
        EXPECT_EQ(step.AsDouble(), delta.AsDouble()) << count;
        EXPECT_EQ(across.height, frame.height);

        CoordRect down = frame;
        LayoutObject::ComputeDeltaV(down, step, gap, std::abs(count));
        EXPECT_EQ(down.height.AsDouble(), cell.AsDouble()) << count;
        EXPECT_EQ(step.AsDouble(), delta.AsDouble()) << count;
    }
}

TEST(ObjectGeometryTest, HitTesting) {
    const struct {
        Type type;
        // The left and top edges belong to an object and the right one does not: x = 10 hits,
        // while x = 30 misses a box that is 20 wide.
        CoordRect bounds;
        uint32_t flags;
        // A border widens the target of a thin shape. The rectangle that starts at 10 and is 1
        // wide is still hit at 7, but no longer at 6.9.
        double border;
        CoordPoint point;
        // Expanding adds tolerance around the object: 31 then hits a box that ends at 30, and a
        // line is hit from 3.54 away, though not from 7.07.
        bool expand;
        bool hit;
    } cases[] = {
        {Type::kText, {10, 10, 20, 20}, 0, 0, {10, 10}, false, true},
        {Type::kText, {10, 10, 20, 20}, 0, 0, {30, 15}, false, false},
        {Type::kText, {10, 10, 20, 20}, 0, 0, {31, 15}, true, true},
        {Type::kText, {10, 10, 20, 20}, kDeleted, 0, {15, 15}, false, false},
        {Type::kField, {10, 10, 20, 20}, kTableColumn | kHiddenColumn, 0, {15, 15}, false, false},
        {Type::kRect, {10, 10, 1, 20}, 0, 4, {7, 15}, false, true},
        {Type::kRect, {10, 10, 1, 20}, 0, 4, {6.9, 15}, false, false},
        {Type::kOval, {0, 0, 100, 50}, 0, 1, {50, 2}, false, true},
        {Type::kOval, {0, 0, 100, 50}, 0, 1, {5, 5}, false, false},
        // These points are 2.83, 3.54 and 7.07 away from the diagonal.
        {Type::kLine, {0, 0, 100, 100}, 0, 1, {54, 50}, false, true},
        {Type::kLine, {0, 0, 100, 100}, 0, 1, {55, 50}, false, false},
        {Type::kLine, {0, 0, 100, 100}, 0, 1, {55, 50}, true, true},
        {Type::kLine, {0, 0, 100, 100}, 0, 1, {60, 50}, true, false},
        {Type::kLine, {0, 0, 100, 100}, kLineRunsRight, 1, {90, 10}, false, true},
        {Type::kLine, {0, 0, 100, 100}, kLineRunsRight, 1, {10, 10}, false, false},
        {Type::kTab, {0, 0, 100, 100}, 0, 0, {50, 50}, false, false},
        {Type::kGroup, {0, 0, 100, 100}, 0, 0, {50, 50}, false, false},
        {Type::kPortal, {0, 0, 100, 100}, 0, 0, {50, 50}, false, true},
    };
    for (const auto& test : cases) {
        // An oval is tested by its curve, so {5, 5} misses: 0.9² + 0.8² = 1.45 is more than 1. A
        // line with kLineRunsRight climbs from bottom left to top right, which swaps the diagonal
        // that can be hit. An empty tab control or group is not hit within its own bounds, but an
        // empty portal is.
        const auto object = LayoutObjectFactory::Create(test.type);
        object->SetBounds(test.bounds);
        object->SetFlags(test.flags);
        SetBorder(*object, test.border);
        EXPECT_EQ(object->PtInObject(test.point, test.expand), test.hit) << object->GetTypeAsString() << test.point;
    }

    // A group is hit through its members. The text covers 210 to 215 in the space around the
    // group, so the point has to be given in that space and not relative to the group.
    GroupLayoutObject group;
    group.SetBounds({200, 200, 100, 100});
    AddObject(group, Type::kText, {10, 10, 5, 5});
    EXPECT_TRUE(group.PtInObject({212, 212}, false));
    EXPECT_FALSE(group.PtInObject({12, 12}, false));

    TabLayoutObject control;
    TabLayoutObject::Panel& panel = *control.CreatePanel();
    control.SetBounds({300, 300, 100, 100});
    control.SetTabHeight(20);
    panel.SetTabLeftEdge(10);
    panel.SetTabWidth(50);
    // Points for a panel are relative to its control, so the control's origin of 300 plays no
    // part. The panel consists of its tab, from 10 to 60 and 20 high, and the area below the tabs.
    // Beside the tab, at {70, 5}, nothing is hit, nor at the bottom edge of 100.
    EXPECT_TRUE(panel.PtInObject({30, 5}, false));
    EXPECT_TRUE(panel.PtInObject({70, 25}, false));
    EXPECT_FALSE(panel.PtInObject({70, 5}, false));
    EXPECT_FALSE(panel.PtInObject({30, 100}, false));
}

TEST(ObjectGeometryTest, ConvertsThroughContainersAndSnaps) {
    ContainerLayoutObject root;
    // The root's own origin must not show up in any result below, which is why it is far from 0.
    root.SetBounds({1000, 1000, 1, 1});
    auto& portal = Place<PortalLayoutObject>(root, {100, 200, 300, 100});
    SetBorder(portal, 2);
    auto& group = Place<GroupLayoutObject>(portal, {10, 20, 50, 50});
    LayoutObject& text = *AddObject(group, Type::kText);
    // Snapping rounds the near edges down and the far edges up, so the object never shrinks: 10.2
    // to 30.3 becomes 10 to 31, and 5.7 to 15.7 becomes 5 to 16.
    text.SetBounds({10.2, 5.7, 20.1, 10}, true);
    EXPECT_EQ(text.GetBounds(), CoordRect(10, 5, 21, 11));
    // The origins add up along the containers, and the portal's border of 2 shifts what is inside
    // it: 100 + 2 + 10 + 10 = 122 and 200 + 2 + 20 + 5 = 227.
    EXPECT_EQ(text.GetGlobalBounds(), CoordRect(122, 227, 21, 11));
    EXPECT_EQ(root.ConvertPt({122, 227}, &text, false), (CoordPoint{10, 5}));
    // The result is the group's offset within the portal. Neither the portal's position nor its
    // border is added.
    EXPECT_EQ(text.ConvertPt({0, 0}, &portal, true), (CoordPoint{10, 20}));
    EXPECT_TRUE(LayoutObject::CompareByPosition(&portal, &text));

    text.SetBounds({0, 0, 40, 10});
    // Rotation is in tenths of a degree, so this is a quarter turn. The unrotated box swaps width
    // and height around the same centre {20, 5}: 20 - 10 / 2 = 15 and 5 - 40 / 2 = -15.
    text.SetRotation(900);
    EXPECT_EQ(text.GetUnrotatedBounds(), CoordRect(15, -15, 10, 40));

    CoordPoint first;
    CoordPoint second;
    LayoutObject::CalcLineStrokePoints({0, 0, 30, 10}, kLineRunsRight, 8, first, second);
    // The line runs from {0, 10} to {30, 0}, and both ends are pushed outwards along it by 3 and
    // 1. Distances cannot be negative, so a sum near 0 proves both points at once.
    EXPECT_NEAR(first.Distance({-3, 11}).AsDouble() + second.Distance({33, -1}).AsDouble(), 0, 1e-5);
}

TEST(ObjectGeometryTest, ResizingScalesMembers) {
    GroupLayoutObject group;
    group.SetBounds({10, 10, 100, 50});
    const LayoutObject& left = *AddObject(group, Type::kText, {0, 0, 50, 50});
    LayoutObject& right = *AddObject(group, Type::kText, {60, 10, 40, 20});
    // Members scale with the group, here by 2 across and by 0.5 down: 60 becomes 120 and a height
    // of 20 becomes 10.
    group.SetBounds({20, 30, 200, 25});
    EXPECT_EQ(right.GetBounds(), CoordRect(120, 5, 80, 10));
    EXPECT_EQ(group.GetBounds(), CoordRect(20, 30, 200, 25));
    right.SetBounds({-3, -4, 10, 10});
    // The group shrinks or grows to the union of its members, from -3 to 100 and from -4 to 25.
    // Its origin moves by {-3, -4}, and the members are shifted by {3, 4} to make up for it, so
    // they stay where they were on the layout.
    group.UpdateBoundsBasedOnChildren();
    EXPECT_EQ(group.GetBounds(), CoordRect(17, 26, 103, 29));
    EXPECT_EQ(left.GetBounds(), CoordRect(3, 4, 100, 25));

    DotLayoutObject slides;
    DotLayoutObject::Panel& panel = *slides.CreatePanel();
    slides.SetBounds({5, 5, 200, 100});
    LayoutObject& selected = *AddObject(panel, Type::kText, {10, 20, 30, 40});
    const LayoutObject& other = *AddObject(panel, Type::kText, {10, 20, 30, 40});
    selected.Select(true);
    // Unlike a group, a slide control scales just the selected objects in its panel. The panel
    // itself fills the new size.
    slides.SetBounds({5, 5, 400, 100});
    EXPECT_EQ(panel.GetBounds(), CoordRect(0, 0, 400, 100));
    EXPECT_EQ(selected.GetBounds(), CoordRect(20, 20, 60, 40));
    EXPECT_EQ(other.GetBounds(), CoordRect(10, 20, 30, 40));
}

TEST(ObjectGeometryTest, FieldFrames) {
    // Within borders of 2, three cells and two separators of 1 share 98 points: each cell has 32.
    const struct {
        int16_t count;
        int16_t repetition;
        // The outer frame adds the border or separator on either side of a cell. The first of
        // three is 2 + 32 + 1 = 35 high, the middle one 1 + 32 + 1 = 34.
        bool outer;
        CoordRect frame;
        CoordPoint step;
    } cases[] = {
        {1, 1, false, {2, 2, 98 - 12, 98}, {0, 0}}, {1, 1, true, {0, 0, 102, 102}, {0, 99}},
        {3, 2, false, {2, 35, 98, 32}, {0, 33}},    {3, 1, true, {0, 0, 102, 35}, {0, 33}},
        {3, 2, true, {0, 34, 102, 34}, {0, 33}},    {3, 3, true, {0, 67, 102, 35}, {0, 33}},
        {-3, 3, false, {68, 2, 32, 98}, {33, 0}},   {-3, 0, true, {0, 0, 36, 102}, {33, 99}},
    };
    FieldLayoutObject field;
    field.SetBounds({0, 0, 102, 102});
    field.SetFieldFlag(FieldLayoutObject::kFieldFlagScrollBar, true);
    SetBorder(field, 2);
    CoordRect frame;
    for (const auto& test : cases) {
        CoordPoint step;
        field.SetNumOfReps(test.count);
        // Repetitions are numbered from 1, and a negative count lays them out side by side. The
        // scroll bar takes 12 from the single cell, but nothing once the field repeats. Repetition
        // 0 gets a border on both sides, 2 + 32 + 2 = 36.
        field.CalcFieldFrame(test.repetition, step.x, step.y, frame, {.outer = test.outer});
        EXPECT_EQ(frame, test.frame) << test.count << ' ' << test.repetition;
        EXPECT_EQ(step, test.step) << test.count << ' ' << test.repetition;
    }

    CoordPoint step;
    field.SetRotation(900);
    // The field still has its three cells side by side, so the step of {33, 0} turns with the
    // field and points upwards.
    field.CalcFieldFrame(1, step.x, step.y, frame, {.rotate = true});
    EXPECT_EQ(step, (CoordPoint{0, -33}));
    field.SetRotation(0);
    // Changing the count keeps the size of a cell and resizes the field: one framed cell of 36 and
    // four more steps of 33 give a width of 168.
    field.ApplyRepetitions(-5, false);
    EXPECT_EQ(field.GetBounds(), CoordRect(0, 0, 36 + 4 * 33, 102));

    field.SetNumOfReps(1);
    field.SetFieldFlags(0);
    field.SetDisplayType(FieldDisplayType::kPopUpMenu);
    // For a pop-up menu the frame starts at 0 despite the border of 2, and 16 is kept free at the
    // right.
    field.CalcFieldFrame(1, step.x, step.y, frame, {});
    EXPECT_EQ(frame, CoordRect(0, 0, 168 - 16, 102));
}

TEST(ObjectGeometryTest, TextFrameLeavesRoomForBorderAndShadow) {
    TextLayoutObject text;
    SetBorder(text, 2);
    text.GetStyle().SetValue(kSelf, kNormal, kFillEffect, FillEffectValue::kDropShadow);
    CoordRect rect(10, 10, 100, 50);
    // The border takes 2 on each side, and the drop shadow takes 2 more at the right and the
    // bottom: 100 - 4 - 2 = 94.
    TextLayoutObject::CalcTextFrame(text.GetStyle(), TLayoutObjectAttrs(&text), true, rect);
    EXPECT_EQ(rect, CoordRect(12, 12, 94, 44));
    // With false the same amounts are added back to the rectangle just computed, so the two
    // directions must stay exact inverses.
    TextLayoutObject::CalcTextFrame(text.GetStyle(), TLayoutObjectAttrs(&text), false, rect);
    EXPECT_EQ(rect, CoordRect(10, 10, 100, 50));
}

TEST(ObjectGeometryTest, PortalRows) {
    PortalLayoutObject portal;
    portal.SetBounds({0, 0, 204, 104});
    portal.SetRawRowCount(4);
    portal.SetPortalFlag(PortalLayoutObject::kPortalFlagVerticalScroll, true);
    SetBorder(portal, 2);
    SetBorder(portal, 0.5, kPortalRow);
    SetLength(portal, kScrollbarTrack, kWidth, 15);
    const struct {
        bool whole;
        int16_t row;
        CoordRect frame;
    } cases[] = {
        {false, 2, {2, 27, 186, 24}},
        {true, 0, {0, 0, 204, 28}},
        {true, 1, {0, 0, 204, 27}},
        {true, 3, {0, 51, 204, 26}},
    };
    for (const auto& test : cases) {
        Coord height;
        CoordRect frame;
        // Rows count from 1, and 0 stands apart with a frame of its own. The height within the
        // borders is 104 - 4 = 100, shared by four rows of 25, so row 2 begins at 2 + 25 = 27. A
        // whole row spans the full width, scroll bar included.
        portal.CalcPortalFrame(test.whole, test.row, height, frame);
        EXPECT_EQ(frame, test.frame) << test.row;
        EXPECT_EQ(height, 25);
    }
    // The row height is kept and the portal resized: 2 * 25 + 4 = 54.
    portal.ApplyRowCount(2, 0);
    EXPECT_EQ(portal.GetBounds().height, 54);

    portal.SetRawRowCount(2.5);
    EXPECT_EQ(portal.GetRowCount(), 2);
    // In display mode a taller portal shows more rows. At 54 high, 2.5 rows take 50 / 2.5 = 20
    // each, so the new inner height of 100 holds 5. The flag has to be set before the bounds
    // change.
    portal.SetVolatileFlag(VolatileFlag::kDisplayMode, true);
    portal.SetBounds({0, 0, 204, 104});
    EXPECT_EQ(portal.GetRowCount(), 5);
    // A fixed count ignores the added height, and the half row now counts as a row, so 2.5 gives 3
    // and not 2.
    portal.SetPortalFlag(PortalLayoutObject::kPortalFlagFixedRowCount, true);
    EXPECT_EQ(portal.GetRowCount(), 3);
}

TEST(ObjectGeometryTest, TabRow) {
    struct Labels : TabLayoutObject::IPanelTextMetric {
        Coord GetTextWidth(const TabLayoutObject::Panel& panel) override { return panel.GetPanelIndex() ? 60 : 39.2; }
    } labels;
    using Rule = TabLayoutObject::TabWidthRule;
    using Align = TextAlignValue;
    const struct {
        Rule rule;
        int16_t modifier;
        // With 200 to fill, right alignment starts at 200 - 2 * 63 = 74. Centred tabs of 110
        // overflow by 10 on both sides. Justified tabs share the spare 200 - 43 - 63 = 94 equally,
        // 47 each.
        Align align;
        int spacing;
        double border;
        std::vector<int> edgesAndWidths;
        bool reachesLeft;
        bool reachesRight;
    } cases[] = {
        {Rule::kLabel, 0, Align::kLeft, 0, 0, {0, 43, 43, 63}, true, false},
        {Rule::kLabel, 0, Align::kLeft, 2, 0, {0, 43, 45, 63}, true, false},
        {Rule::kLabelWithMargins, 5, Align::kLeft, 0, 0, {0, 50, 50, 70}, true, false},
        {Rule::kWidestLabel, 0, Align::kRight, 0, 0, {74, 63, 137, 63}, false, true},
        {Rule::kLabelAtLeast, 50, Align::kLeft, 0, 0, {0, 50, 50, 63}, true, false},
        {Rule::kFixed, 80, Align::kLeft, 0, 1, {0, 82, 81, 82}, true, false},
        {Rule::kFixed, 110, Align::kCenter, 0, 0, {-10, 110, 100, 110}, true, true},
        {Rule::kLabel, 0, Align::kJustify, 0, 0, {0, 90, 90, 110}, true, true},
    };
    for (const auto& test : cases) {
        TabLayoutObject control;
        TabLayoutObject::Panel& first = *control.CreatePanel();
        const TabLayoutObject::Panel& second = *control.CreatePanel();
        control.SetBounds({0, 0, 200, 100});
        control.SetTabWidthRule(test.rule);
        control.SetTabWidthModifier(test.modifier);
        control.GetStyle().SetValue(kSelf, kNormal, kTextAlign, test.align);
        control.GetStyle().SetValue(kSelf, kNormal, kTabSpacing, test.spacing);
        SetBorder(first, test.border);
        SetLength(first, kTab, kPaddingTop, 3);
        // A label's width is rounded up and gets 3 more, so 39.2 becomes 43. With margins of 5 it
        // is 40 + 2 * 5 = 50 instead. A border of 1 makes a fixed tab 82 wide, and the next one
        // starts at 81 so that the two borders overlap.
        control.LayoutPanels(labels, 14, 0);
        EXPECT_EQ((std::vector<int>{first.GetTabLeftEdge(), first.GetTabWidth(), second.GetTabLeftEdge(),
                                    second.GetTabWidth()}),
                  test.edgesAndWidths);
        // These answers are about the whole row and not the panel asked: the second panel starts
        // at 43 and still reports that the left edge is reached.
        EXPECT_EQ(second.ReachesLeftEdge(), test.reachesLeft);
        EXPECT_EQ(second.ReachesRightEdge(), test.reachesRight);
        // The height is the 14 passed in, the top padding of 3 and the border.
        EXPECT_EQ(control.GetTabHeight(), 17 + test.border);
    }
}

TEST(ObjectGeometryTest, SegmentsAndDividers) {
    using Dividers = std::vector<SegmentedBarLayoutObject::Divider>;
    const struct {
        CoordRect bounds;
        bool vertical;
        unsigned count;
        // With 0 the edges are not aligned to pixels. With 1, thirds of 100 become 34, 33 and 33.
        // With 2 they fall on half points, so 0.2 moves to 0.5 and 25.7 to 26.
        double pixelsPerPoint;
        std::vector<CoordRect> segments;
        Dividers dividers;
    } cases[] = {
        {{9, 9, 202, 32}, false, 2, 0, {{10, 10, 100, 30}, {110, 10, 100, 30}}, {{{110, 12}, {110, 37}}}},
        {{9, 9, 32, 202}, true, 2, 0, {{10, 10, 30, 100}, {10, 110, 30, 100}}, {{{12, 110}, {37, 110}}}},
        {{-1, -1, 102, 7}, false, 3, 1, {{0, 0, 34, 5}, {34, 0, 33, 5}, {67, 0, 33, 5}}, {}},
        {{-0.8, -1, 53, 7}, false, 2, 2, {{0.5, 0, 25.5, 5}, {26, 0, 25, 5}}, {}},
        {{0, 0, 100, 30}, false, 0, 0, {}, {}},
    };
    for (const auto& test : cases) {
        SegmentedBarLayoutObject bar;
        bar.SetBounds(test.bounds);
        bar.SetSegmentedBarFlag(SegmentedBarLayoutObject::kSegmentedBarFlagVertical, test.vertical);
        SetBorder(bar, 1);
        // The padding shortens a divider at its two ends: within 10 to 40 it runs from 12 to 37. A
        // bar only 5 high inside its border has nothing left after 2 + 3, so it gets no divider.
        SetLength(bar, kButtonBarDividers, kPaddingLeft, 2);
        SetLength(bar, kButtonBarDividers, kPaddingRight, 3);
        // Both lists start with a leftover entry, which the call has to clear even when the count
        // is 0.
        std::vector<CoordRect> segments(1);
        Dividers dividers(1);
        bar.GetSegmentAndDividerPositions(segments, dividers, test.count, test.pixelsPerPoint != 0,
                                          {test.pixelsPerPoint, test.pixelsPerPoint});
        EXPECT_EQ(segments, test.segments);
        EXPECT_EQ(dividers, test.dividers);
    }
}

using PlacementTest = OpenLayoutTest;

TEST_F(PlacementTest, APopoverFollowsItsButton) {
    // The portal starts at 600, past the base width of 500, and so lies off the layout.
    layout->SetBaseWidth(500);
    auto& portal = Place<PortalLayoutObject>(Root(), {600, 300, 100, 100});
    auto& popover = Place<PopoverLayoutObject>(Root(), {0, 0, 100, 100});
    const LayoutObject& inside = *AddObject(popover, Type::kText);
    LayoutPartListIter parts = layout->GetPartList();
    // Until a button is linked, the popover is judged by its own place.
    EXPECT_FALSE(inside.IsOffLayout());
    ASSERT_NE(inside.FindPart(parts), portal.FindPart(parts));

    Place<PopoverButtonLayoutObject>(portal).LinkPopover(popover);
    // Once linked, the contents take their whereabouts from the button: they are off the layout,
    // owned by its portal and in the same part.
    EXPECT_TRUE(inside.IsOffLayout());
    EXPECT_EQ(inside.GetOwningPortal(), &portal);
    EXPECT_EQ(inside.FindPart(parts), portal.FindPart(parts));
    EXPECT_EQ(portal.GetConstrainedAutoresizingFlags(kAllAnchors, true), kAnchorRight | kAnchorTop);

    // The text is not a popover button and even lies inside the popover, so this key yields no
    // button to follow and no part is found.
    popover.SetButtonKey(inside.GetKey());
    EXPECT_FALSE(inside.IsOffLayout());
    EXPECT_EQ(inside.FindPart(parts), 0);
}

}  // namespace
}  // namespace Zelto::Test
