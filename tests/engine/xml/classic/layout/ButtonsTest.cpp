/*
 * Builds buttons, segmented bars and popovers in one small solution, copies the layout to
 * clipboard XML, pastes it into a second solution and compares the two. Objects are matched by
 * object name, because a pasted object gets a key of its own; a check on a link therefore compares
 * two keys read from the pasted layout. The layout has to be committed before it is copied, since
 * the copy starts from the key that the commit returns. One test drives the XML writer directly to
 * reach its selection options, and one pastes a handwritten snippet that must yield nothing.
 */
#include "LayoutClipboardFixture.h"
#include "engine/layout/objects/buttons/PopoverButtonLayoutObject.h"
#include "engine/layout/objects/buttons/PopoverLayoutObject.h"
#include "engine/layout/objects/buttons/ScriptStepButtonLayoutObject.h"
#include "engine/layout/objects/buttons/SegmentedBarLayoutObject.h"
#include "engine/layout/objects/kinds/FieldLayoutObject.h"
#include "engine/script/StepId.h"

namespace Zelto::Test {
namespace {

// GoogleTest constructs the fixture anew for each test, so layouts pasted by one test are not
// there for the next.
struct ButtonsTest : LayoutClipboardFixture {
    /// A bar of four segments, the third active and the third a popover button with a popover holding a field.
    HBAbstractKey BarLayout() {
        LayoutBuilder builder(source.File(), u"Bar", source.customers.occurrence);
        auto& bar = builder.Add<SegmentedBarLayoutObject>({400, 30});
        bar.SetObjectName(u"bar");
        bar.SetSegmentedBarFlags(SegmentedBarLayoutObject::kSegmentedBarFlagActiveSegmentCalc | 0x1);
        // The text is a formula, so the string literal carries its own quotes; it yields the name
        // of the segment that is also made active by key below.
        Must(bar.SetActiveSegmentCalcText(Text(u"\"third\"")));
        for (const char16_t* name : {u"first", u"second", u"third", u"fourth"}) {
            ButtonLayoutObject* segment = nullptr;
            if (unistring(name) == u"third") {
                // The opener is a child of the bar like the other segments, but the popover on the
                // next line is added without a parent. The link between them is kept by key, not
                // by nesting.
                auto& opener = builder.Add<PopoverButtonLayoutObject>({100, 30}, &bar);
                auto& popover = builder.Add<PopoverLayoutObject>({290, 200});
                popover.SetObjectName(u"popover");
                // The value uses the top and the bottom bit of 32, so a trip through a narrower
                // number would alter it and show up when the flags are compared.
                popover.SetPopoverFlags(0x80010001);
                popover.SetPosition(PopoverLayoutObject::Edge::kBottom);
                Must(popover.SetTitleCalcText(Text(u"\"Details\"")));
                // Linking needs both objects to exist already. Afterwards each holds the key of
                // the other, which the bar test reads back from both sides.
                opener.LinkPopover(popover);
                builder.AddField(source.customers.name, &popover).SetObjectName(u"in popover");
                // The active segment is stored as an object key, so it can be set only once the
                // opener has been added.
                bar.SetActiveSegmentKey(opener.GetKey());
                segment = &opener;
            } else {
                auto& button = builder.Add<ScriptStepButtonLayoutObject>({100, 30}, &bar);
                button.GetScriptStep().SetId(StepId::kGoToLayout);
                segment = &button;
            }
            // Both branches leave their object in the common base pointer, so the name and icon
            // size are set once for either kind. The name is what the tests later look the segment
            // up by.
            segment->SetObjectName(name);
            segment->SetIconSize(12);
        }
        return builder.Commit();
    }

    // The file that the layouts are built in and copied from.
    SmallSolution source;
    // The file pasted into. It is built by the same class as source, so a script and a customers
    // occurrence are there for pasted references to resolve to.
    SmallSolution second;
};

// Covers two kinds of label side by side: "greet" is labelled by a formula, "plain" by the text
// given to AddButton.
TEST_F(ButtonsTest, AButtonKeepsItsStepLabelAndLabelCalculation) {
    LayoutBuilder builder(source.File(), u"Buttons", source.customers.occurrence);
    auto& button = builder.AddButton(u"Greet them", source.script);
    button.SetObjectName(u"greet");
    // The flag and the formula are separate settings: the flag says that the label is a
    // calculation, the next line supplies its text. Both are checked after the paste.
    button.SetButtonFlags(ButtonLayoutObject::kButtonFlagLabelCalc);
    Must(button.SetLabelCalcText(Text(u"\"Hi \" & Customers::Name")));
    button.SetDisplayType(ButtonLayoutObject::DisplayType::kIconAbove);
    button.SetIconSize(20);
    // The contrast case: it has no label formula, so the document should hold a single LabelCalc
    // element, and searching from the front and from the back then gives the same position.
    auto& plain = builder.AddButton(u"Plain", source.script);
    plain.SetObjectName(u"plain");
    const HBAbstractKey layoutKey = builder.Commit();

    const std::string document = Copy(source.File(), layoutKey);
    EXPECT_TRUE(IsWellFormed(document)) << document;
    // Only a label that is a calculation writes one.
    EXPECT_EQ(document.find("<LabelCalc>"), document.rfind("<LabelCalc>")) << document;
    uint32_t count = 0;
    const HBAbstractKey pastedKey = Paste(second.File(), second.customers.occurrence, document, &count);
    EXPECT_EQ(count, 2u);

    // The checks read the layout through the file user that Reopen returns, not through the one
    // the paste was given.
    TFFileUser& reopened = second.Reopen();
    TFLayout pasted(reopened.GetLayoutCatalog(), pastedKey);
    // The cast gives null both for a missing object and for one of another kind, so the assertion
    // after it covers the two failures before anything is dereferenced.
    auto* greet = dynamic_cast<ScriptStepButtonLayoutObject*>(Named(pasted, u"greet"));
    auto* plainCopy = dynamic_cast<ScriptStepButtonLayoutObject*>(Named(pasted, u"plain"));
    ASSERT_TRUE(greet && plainCopy);
    EXPECT_EQ(greet->GetScriptStep().GetSignedID(), int16_t(StepId::kPerformScript));
    // The script is the one of that name in the file pasted into.
    EXPECT_EQ(greet->GetScriptStep().GetReferenceKey(), second.script);
    TFLayout original(source->GetLayoutCatalog(), layoutKey);
    // The whole flag word is compared with the stored original, so a bit that the paste adds or
    // drops is noticed; the next line then makes sure that the label bit is really among them.
    EXPECT_EQ(greet->GetButtonFlags(), static_cast<ButtonLayoutObject*>(Named(original, u"greet"))->GetButtonFlags());
    EXPECT_TRUE(greet->HasButtonFlag(ButtonLayoutObject::kButtonFlagLabelCalc));
    EXPECT_EQ(greet->GetDisplayType(), ButtonLayoutObject::DisplayType::kIconAbove);
    EXPECT_EQ(greet->GetIconSize(), 20u);
    // An icon size was set but no picture, so the size has to arrive without a library key
    // appearing beside it.
    EXPECT_EQ(greet->GetLibraryKey(), KNull);
    Text label;
    Must(greet->GetLabelCalcText(label));
    EXPECT_EQ(label.GetString(), u"\"Hi \" & Customers::Name");
    // Each side is rendered with its own file, since the two buttons belong to different ones.
    EXPECT_EQ(Comparable(reopened, *plainCopy),
              Comparable(source.File(), *Named(original, u"plain")->As<IExtendedData>()));
}

// The opener must stay inside the bar while its popover ends up directly under the root, with the
// links between the three objects carried over to the new keys.
TEST_F(ButtonsTest, ABarKeepsItsActiveSegmentAndItsPopoverGoesToTheTop) {
    const HBAbstractKey layoutKey = BarLayout();
    const std::string document = Copy(source.File(), layoutKey);
    EXPECT_TRUE(IsWellFormed(document)) << document;
    uint32_t count = 0;
    const HBAbstractKey pastedKey = Paste(second.File(), second.customers.occurrence, document, &count);
    // The bar, four segments, the popover and its field.
    EXPECT_EQ(count, 7u);

    TFFileUser& reopened = second.Reopen();
    TFLayout pasted(reopened.GetLayoutCatalog(), pastedKey);
    auto* bar = dynamic_cast<SegmentedBarLayoutObject*>(Named(pasted, u"bar"));
    auto* opener = dynamic_cast<PopoverButtonLayoutObject*>(Named(pasted, u"third"));
    auto* popover = dynamic_cast<PopoverLayoutObject*>(Named(pasted, u"popover"));
    ASSERT_TRUE(bar && opener && popover);
    // Both keys come from the pasted layout. Comparing with the original's key would be wrong, as
    // the paste may number the objects differently.
    EXPECT_EQ(bar->GetActiveSegmentKey(), opener->GetKey());
    EXPECT_EQ(bar->Size(), 4u);
    EXPECT_EQ(opener->GetParent(), bar);
    EXPECT_EQ(popover->GetParent(), &pasted.GetObjectStore().GetRoot());
    // The link runs both ways, and a paste that restored just one direction would pass one of
    // these two checks and fail the other.
    EXPECT_EQ(opener->GetPopoverKey(), popover->GetKey());
    EXPECT_EQ(popover->GetButtonKey(), opener->GetKey());
    TFLayout original(source->GetLayoutCatalog(), layoutKey);
    EXPECT_EQ(popover->GetPopoverFlags(),
              static_cast<PopoverLayoutObject*>(Named(original, u"popover"))->GetPopoverFlags());
    EXPECT_EQ(popover->GetPosition(), PopoverLayoutObject::Edge::kBottom);
    EXPECT_EQ(Named(pasted, u"in popover")->GetParent(), popover);
    Text title;
    Must(popover->GetTitleCalcText(title));
    EXPECT_EQ(title.GetString(), u"\"Details\"");
    Text active;
    Must(bar->GetActiveSegmentCalcText(active));
    EXPECT_EQ(active.GetString(), u"\"third\"");
    // The third segment is left out here because it was built as a popover button and given no
    // step.
    for (const char16_t* name : {u"first", u"second", u"fourth"}) {
        auto* segment = dynamic_cast<ScriptStepButtonLayoutObject*>(Named(pasted, name));
        ASSERT_TRUE(segment);
        EXPECT_EQ(segment->GetScriptStep().GetSignedID(), int16_t(StepId::kGoToLayout));
        EXPECT_EQ(segment->GetIconSize(), 12u);
    }
}

// Selects the first and fourth segments together with the bar itself, then copies the same
// selection under three settings of the writer.
TEST_F(ButtonsTest, ACopyOfSelectedSegmentsTakesOnlyThoseUnlessWholeBarsAreAsked) {
    const HBAbstractKey layoutKey = BarLayout();
    TFLayout layout(source->GetLayoutCatalog(), layoutKey);
    // Selection is made on this open layout and not committed, so the writer below has to be
    // handed this very object rather than one loaded again by key.
    Named(layout, u"first")->Select(true);
    Named(layout, u"fourth")->Select(true);
    Named(layout, u"bar")->Select(true);
    // Drives the writer by hand to reach the two options. They are set before the list begins, and
    // the objects are saved between its begin and its end.
    const auto copy = [&](bool subSelection, bool wholeBars) {
        ByteBuffer bytes;
        XMLOStreamLayout writer(&xml, layout, source->GetFontCatalog(), bytes, false, false);
        writer.SetSubSelectionCopy(subSelection);
        writer.SetCopyWholeBars(wholeBars);
        writer.BeginListForClipboardXML({});
        writer.SaveLayoutObjects(*Named(layout, u"bar"), true, false);
        writer.EndListForClipboardXML();
        // The buffer is local to the lambda, so its contents are copied into a string before it
        // goes away.
        return std::string(bytes.AsStringView());
    };
    struct Case {
        bool subSelection;
        bool wholeBars;
        // Names of the segments expected in the pasted bar, in bar order.
        std::vector<const char16_t*> segments;
    };
    // With a sub-selection, only the two selected segments travel; asking for whole bars brings
    // back all four despite it. Without a sub-selection the selection has no effect.
    const Case cases[] = {
        {false, false, {u"first", u"second", u"third", u"fourth"}},
        {true, false, {u"first", u"fourth"}},
        {true, true, {u"first", u"second", u"third", u"fourth"}},
    };
    for (const Case& c : cases) {
        // Prints the two switches as digits, so "10" stands for a sub-selection copy without whole
        // bars.
        SCOPED_TRACE(std::to_string(c.subSelection) + std::to_string(c.wholeBars));
        const HBAbstractKey pastedKey =
            Paste(second.File(), second.customers.occurrence, copy(c.subSelection, c.wholeBars));
        TFLayout pasted(second->GetLayoutCatalog(), pastedKey);
        auto* bar = dynamic_cast<SegmentedBarLayoutObject*>(Named(pasted, u"bar"));
        ASSERT_TRUE(bar);
        std::vector<unistring> names;
        for (LayoutObject* segment : *bar) names.push_back(segment->GetObjectName());
        EXPECT_EQ(names, std::vector<unistring>(c.segments.begin(), c.segments.end()));
        // The active segment is left out with the others, and then no segment is active.
        const bool withThird = c.segments.size() == 4;
        // Four segments mean that the third, active one was copied, so the key must be set; with
        // the two selected ones it must be kNoObjectKey.
        EXPECT_EQ(bar->GetActiveSegmentKey() == LayoutObject::kNoObjectKey, !withThird);
    }
}

// Compares complete flag words after a paste, for a button with a label formula and a field with a
// placeholder formula.
TEST_F(ButtonsTest, FlagsThatFormulasSetComeBackAsTheCopySaysThem) {
    LayoutBuilder builder(source.File(), u"Flags", source.customers.occurrence);
    auto& button = builder.AddButton(u"Label", source.script);
    button.SetObjectName(u"button");
    Must(button.SetLabelCalcText(Text(u"Customers::Name")));
    button.SetButtonFlags(ButtonLayoutObject::kButtonFlagLabelCalc);
    auto& field = builder.AddField(source.customers.name);
    field.SetObjectName(u"field");
    Must(field.SetPlaceholderTextCalcText(Text(u"\"Name\"")));
    // Clears this one bit and keeps the field's others. It is done after the formula is set, so
    // the bit is off at commit whatever the setter did to the flags.
    field.SetFieldFlags(field.GetFieldFlags() & ~FieldLayoutObject::kFieldFlagPlaceholderConstant);
    const HBAbstractKey layoutKey = builder.Commit();

    const HBAbstractKey pastedKey = Paste(second.File(), second.customers.occurrence, Copy(source.File(), layoutKey));
    TFLayout original(source->GetLayoutCatalog(), layoutKey);
    TFLayout pasted(second.Reopen().GetLayoutCatalog(), pastedKey);
    ASSERT_TRUE(Named(pasted, u"button") && Named(pasted, u"field"));
    EXPECT_EQ(Named(pasted, u"button")->As<ButtonLayoutObject>()->GetButtonFlags(),
              Named(original, u"button")->As<ButtonLayoutObject>()->GetButtonFlags());
    EXPECT_EQ(Named(pasted, u"field")->As<FieldLayoutObject>()->GetFieldFlags(),
              Named(original, u"field")->As<FieldLayoutObject>()->GetFieldFlags());
}

TEST_F(ButtonsTest, APopoverStandingAloneIsNotPasted) {
    // Starts at a value other than the expected 0, so the check also proves that the paste wrote
    // the count.
    uint32_t count = 9;
    // The snippet has a popover with no popover button. The rectangle inside it must not be pasted
    // on its own either, or the count would be 1.
    Paste(second.File(), second.customers.occurrence,
          "<tfxmlsnippet type=\"LayoutObjectList\"><Layout><Object type=\"Popover\" key=\"1\"><PopoverObj>"
          "<Object type=\"Rect\" key=\"2\"/></PopoverObj></Object></Layout></tfxmlsnippet>",
          &count);
    EXPECT_EQ(count, 0u);
}

}  // namespace
}  // namespace Zelto::Test
