/*
 * Checks how objects of a layout close up when those above or beside them need less room than
 * their frames. The layout tests report what an object gives up, have the deltas worked out and
 * then ask for the resulting frames. That order matters, since a frame is answered from what the
 * one SlideMgr of the fixture has recorded so far.
 */
#include "engine/dataentry/display/SlideMgr.h"
#include "engine/layout/objects/ObjectFlags.h"
#include "engine/layout/objects/kinds/TextLayoutObject.h"
#include "support/engine/DataEntryFixture.h"

namespace Zelto::Test {
namespace {

constexpr uint32_t kUp = ObjectFlag::kSlidesUp | ObjectFlag::kSlideShrinksPart;
constexpr uint32_t kLeft = ObjectFlag::kSlidesLeft;

/// Objects of a layout by name, each with its frame and how it slides.
class SlideMgrTest : public DataEntryFixture {
protected:
    struct Placed {
        const char16_t* name;
        // Left, top, width and height: {10, 40, 100, 20} reaches from 40 down to 60.
        CoordRect frame;
        uint32_t flags;
    };

    void Place(std::initializer_list<Placed> objects) {
        EditLayout([&](LayoutBuilder& layout) {
            for (const Placed& placed : objects) {
                TextLayoutObject& text = layout.AddText(u"x");
                text.SetObjectName(placed.name);
                text.SetBounds(placed.frame);
                text.SetFlags(text.GetFlags() | placed.flags);
            }
        });
    }
    const LayoutObject& Object(const char16_t* name) { return Named<LayoutObject>(Window().GetLayout(), name); }
    // Takes the place of laying out the object: it records, for repetition 1, how much width and
    // height go unused. The full frame goes in, not the shrunk one.
    void Report(const char16_t* name, Coord shrinkH, Coord shrinkV) {
        const LayoutObject& object = Object(name);
        slides.ShrinkUpdate(object.GetGlobalBounds(), 1, shrinkH, shrinkV, false, object, false);
    }
    CoordRect Slid(const char16_t* name) {
        const LayoutObject& object = Object(name);
        const CoordRect frame = object.GetGlobalBounds();
        return slides.ApplySliding({frame.Right(), frame.Bottom()}, frame, 1, object);
    }

    SlideMgr slides;
};

TEST_F(SlideMgrTest, ObjectsSlideUpIntoTheRoomAboveThemAndThePartShrinks) {
    // B gives up all of its 20; C slides up by that, and so does the bottom of the part.
    Place({{u"A", {10, 10, 100, 20}, 0}, {u"B", {10, 40, 100, 20}, kUp}, {u"C", {10, 70, 100, 20}, kUp}});
    Report(u"A", 0, 0);
    Report(u"B", 0, 20);
    Report(u"C", 0, 0);
    slides.CalcSlideDeltas(100, false);
    EXPECT_EQ(Slid(u"A"), CoordRect(10, 10, 100, 20));
    EXPECT_EQ(Slid(u"B"), CoordRect(10, 40, 100, 0));
    // B ended at 60 and C began at 70; B now ends at 40 and C begins at 50, so the gap of 10
    // between them survives.
    EXPECT_EQ(Slid(u"C"), CoordRect(10, 50, 100, 20));
    EXPECT_EQ(slides.GetPartShrink(), Coord(20));
    // The deltas are worked out anew from the same records, and with true the part shrinks by 0
    // instead of the 20 before.
    slides.CalcSlideDeltas(100, true);
    EXPECT_EQ(slides.GetPartShrink(), Coord(0));
}

TEST_F(SlideMgrTest, AnObjectThatStaysStopsWhatIsBelowIt) {
    // D, between B and C, does not slide, so C has nothing to slide into.
    Place({{u"A", {10, 10, 100, 20}, 0},
           {u"B", {10, 40, 100, 20}, kUp},
           {u"D", {10, 62, 100, 5}, 0},
           {u"C", {10, 70, 100, 20}, kUp}});
    for (const char16_t* name : {u"A", u"D", u"C"}) Report(name, 0, 0);
    Report(u"B", 0, 20);
    slides.CalcSlideDeltas(100, false);
    EXPECT_EQ(Slid(u"C"), CoordRect(10, 70, 100, 20));
}

TEST_F(SlideMgrTest, ObjectsSlideLeftAndFollowAContainer) {
    // L's text needs 20 of its 50; R moves left by the 30 that L gave up.
    Place({{u"L", {10, 10, 50, 20}, kLeft}, {u"R", {70, 10, 50, 20}, kLeft}, {u"far", {70, 100, 50, 20}, kLeft}});
    Report(u"L", 30, 0);
    Report(u"R", 0, 0);
    Report(u"far", 0, 0);
    slides.CalcSlideDeltas(200, false);
    EXPECT_EQ(Slid(u"L"), CoordRect(10, 10, 20, 20));
    EXPECT_EQ(Slid(u"R"), CoordRect(40, 10, 50, 20));
    // This one slides left as well and starts at the same left edge as R, but it lies between 100
    // and 120, clear of L's 10 to 30, and so it stays.
    EXPECT_EQ(Slid(u"far"), CoordRect(70, 100, 50, 20));

    // While the objects of a container are laid out, they move with it and record nothing.
    SlideRecord right;
    ASSERT_TRUE(slides.GetLayoutObjShrinkItem(Object(u"R"), 1, kHorizontalSlide, right));
    slides.Reset(0);
    slides.SetFollowDepth(1);
    Report(u"L", 30, 0);
    int16_t count = 0;
    slides.GetSlideHdl(kHorizontalSlide, count);
    EXPECT_EQ(count, 0);
    SlideRecord any = HorzSlideRecord();
    // Set to something other than 0, so that the 0 below is known to come from the call. The list
    // is empty at this point, yet the lookup succeeds.
    any.shrink = 5;
    EXPECT_TRUE(slides.GetShrinkItem(any, kHorizontalSlide));
    EXPECT_EQ(any.delta, 30);
    EXPECT_EQ(any.shrink, 0);
}

TEST_F(SlideMgrTest, RepetitionsAddUpTheirShrinkAndShowWhichAreVisible) {
    FieldLayoutObject& field = Named(Window().GetLayout(), u"name");
    field.SetFlags(field.GetFlags() | kUp);
    // With nothing recorded the minimum is 32767 and not 0, so it must not be taken for a shrink
    // that every repetition can give.
    EXPECT_EQ(slides.CalcMinRepsShrink(kVerticalSlide, field), Coord(32767));
    EXPECT_EQ(slides.CalcTotalRepsShrink(kVerticalSlide, field), Coord(0));

    // All at one corner, so that each is told apart by its repetition.
    const CoordRect frame = field.GetGlobalBounds();
    slides.ShrinkUpdate(frame, 1, 0, 5, false, field, false);
    slides.ShrinkUpdate(frame, 2, 0, 7, false, field, false);
    // Neither this one, with true as its last argument, nor repetition 0 counts: the minimum is 5
    // instead of 1, and the total is 5 + 7 = 12 instead of 15.
    slides.ShrinkUpdate(frame, 3, 0, 1, false, field, true);
    slides.ShrinkUpdate(frame, 0, 0, 2, false, field, false);
    EXPECT_EQ(slides.CalcMinRepsShrink(kVerticalSlide, field), Coord(5));
    EXPECT_EQ(slides.CalcTotalRepsShrink(kVerticalSlide, field), Coord(12));
    std::vector<SlideRecord> records;
    EXPECT_EQ(slides.FindShrinkRepsByLayoutKey(kVerticalSlide, field.GetKey(), records), 2);
    // A second report for a repetition replaces the first: 5 + 9 = 14, not 5 + 7 + 9 = 21.
    slides.ShrinkUpdate(frame, 2, 0, 9, false, field, false);
    EXPECT_EQ(slides.CalcTotalRepsShrink(kVerticalSlide, field), Coord(14));

    // The field shows one repetition: the first.
    int16_t first = 0;
    int16_t last = 0;
    slides.CalcVisibleRepetitions(kVerticalSlide, field, first, last);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 1);
    slides.CalcSlideDeltas(1000, false);
    EXPECT_EQ(slides.ApplyShrinkage(field, 1, frame, false),
              CoordRect(frame.left, frame.top, frame.width, frame.height - 5));
}

TEST(SlideRecKeyTest, OrdersEachDirectionByItsOwnEdgeFirst) {
    const SlideRecKey lowLeft = HorzSlideKey({50, 100}, KUnknown, 1);
    const SlideRecKey highRight = HorzSlideKey({60, 20}, KUnknown, 1);
    EXPECT_LT(lowLeft, highRight);
    // Horizontally 50 comes before 60; vertically 100 comes after 20, so the same two corners sort
    // the other way round.
    EXPECT_GT(VertSlideKey({50, 100}, KUnknown, 1), VertSlideKey({60, 20}, KUnknown, 1));
    // At an equal corner the KUnknown key does not sort ahead of object 9, even though its
    // repetition is the lower one.
    EXPECT_FALSE(lowLeft < HorzSlideKey({50, 100}, HBAbstractKey::FromSerial(9), 2));
}

}  // namespace
}  // namespace Zelto::Test
