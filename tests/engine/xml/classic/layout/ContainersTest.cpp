/*
 * Checks how groups, tab controls and slide controls survive the clipboard XML: nesting, order,
 * names, visible and default panels, labels and flags. The first test builds a deep layout, copies
 * it and compares the pasted tree with the original. The other two paste handwritten documents, to
 * reach input such as a panel key that matches nothing or a panel without a key. Panels are looked
 * up by name and then compared by key within the pasted layout.
 */
#include "LayoutClipboardFixture.h"
#include "engine/layout/objects/kinds/GroupLayoutObject.h"
#include "engine/layout/objects/kinds/ShapeLayoutObject.h"
#include "engine/layout/objects/kinds/TextLayoutObject.h"
#include "engine/layout/objects/panels/DotLayoutObject.h"
#include "engine/layout/objects/panels/TabLayoutObject.h"
#include "engine/script/StepId.h"

namespace Zelto::Test {
namespace {

// Adds a textual picture of an object tree, so that two layouts can be compared in one step and a
// mismatch reads as lines.
struct ContainersTest : LayoutClipboardFixture {
    /// Each object as "type name < container", depth first in store order.
    static std::vector<std::string> Structure(ContainerLayoutObject& container) {
        std::vector<std::string> lines;
        // A container's own line comes before those of its members, so the result fixes the order
        // among siblings as well as the nesting.
        for (LayoutObject* member : container) {
            std::string line = member->GetTypeAsString() + " " + member->GetObjectName().ToUTF8();
            // The root has no parent, so objects directly on the layout get no container part. A
            // text "deep" in the group "inner" gives its type followed by "deep < inner".
            if (container.GetParent()) line += " < " + container.GetObjectName().ToUTF8();
            lines.push_back(line);
            if (auto* inner = member->As<ContainerLayoutObject>()) {
                // The vector returned by the recursive call lives until the loop ends, so its
                // strings can be moved out instead of copied.
                for (std::string& nested : Structure(*inner)) lines.push_back(std::move(nested));
            }
        }
        return lines;
    }

    // The file that the nested layout is built in and copied from.
    SmallSolution source;
    // The file that receives the pastes, both the copied layout and the handwritten documents.
    SmallSolution second;
};

// The longest chain is eight objects deep: slides, first slide, tabs, second tab, outer, middle,
// inner and deep.
TEST_F(ContainersTest, NestedContainersKeepTheirStructureAndTheirVisiblePanels) {
    LayoutBuilder builder(source.File(), u"Nested", source.customers.occurrence);
    auto& slides = builder.Add<DotLayoutObject>({420, 320});
    slides.SetObjectName(u"slides");
    slides.SetDotFlags(6);
    DotLayoutObject::Panel* firstSlide = slides.CreatePanel();
    firstSlide->SetObjectName(u"first slide");
    firstSlide->SetPanelFlags(1);
    DotLayoutObject::Panel* secondSlide = slides.CreatePanel();
    secondSlide->SetObjectName(u"second slide");
    // No default is set for the slides, so the later check compares what the two stored layouts
    // show instead of naming this panel.
    slides.SetVisiblePanel(*secondSlide);
    auto& tabs = builder.Add<TabLayoutObject>({400, 300}, firstSlide);
    tabs.SetObjectName(u"tabs");
    // 0x150 is 336, which does not fit in eight bits.
    tabs.SetTabFlags(0x150);
    tabs.SetTabHeight(24);
    // A negative value, so the sign has to survive the trip through text.
    tabs.SetTabWidthModifier(-3);
    TabLayoutObject::Panel* firstTab = tabs.CreatePanel();
    firstTab->SetObjectName(u"first tab");
    firstTab->SetTextFlags(0);
    // The first tab's label is stored as text data on the panel, whereas the second tab below gets
    // a formula and the flag that says so. Both forms are read back.
    DBData label(source.File());
    Must(label.SetAsText(Text(u"Overview"), source.File()));
    firstTab->SaveData(label);
    TabLayoutObject::Panel* secondTab = tabs.CreatePanel();
    secondTab->SetObjectName(u"second tab");
    secondTab->SetTabLeftEdge(80);
    secondTab->SetTabWidth(70);
    Must(secondTab->SetPanelCalcText(Text(u"\"Second\" & Customers::City")));
    secondTab->SetPanelFlags(TabLayoutObject::Panel::kPanelFlagLabelCalc | 0x2);
    TabLayoutObject::Panel* thirdTab = tabs.CreatePanel();
    thirdTab->SetObjectName(u"third tab");
    tabs.SetVisiblePanel(*secondTab);
    // The visible and the default panel differ on purpose: once the layout is stored, the third
    // tab must be shown, not the second.
    tabs.SetDefaultPanel(*thirdTab);
    auto& outer = builder.Add<GroupLayoutObject>({200, 60}, secondTab);
    outer.SetObjectName(u"outer");
    // Only the outermost of the three nested groups is given a step, which is checked on the
    // pasted copy.
    outer.GetScriptStep().SetId(StepId::kGoToLayout);
    builder.Add<ShapeLayoutObject>({20, 20}, &outer, LayoutObjectType::kOval).SetObjectName(u"ring");
    auto& middle = builder.Add<GroupLayoutObject>({100, 30}, &outer);
    middle.SetObjectName(u"middle");
    auto& inner = builder.Add<GroupLayoutObject>({50, 30}, &middle);
    inner.SetObjectName(u"inner");
    builder.AddText(u"Deep", &inner).SetObjectName(u"deep");
    builder.AddField(source.customers.name, thirdTab).SetObjectName(u"name");
    const HBAbstractKey layoutKey = builder.Commit();

    const std::string document = Copy(source.File(), layoutKey);
    EXPECT_TRUE(IsWellFormed(document)) << document;
    uint32_t count = 0;
    const HBAbstractKey pastedKey = Paste(second.File(), second.customers.occurrence, document, &count);
    // Three slide objects, four tab objects, four objects in the groups' tree besides "deep", then
    // "deep" and the field: 3 + 4 + 4 + 1 + 1 = 13.
    EXPECT_EQ(count, 13u);

    TFFileUser& reopened = second.Reopen();
    TFLayout original(source->GetLayoutCatalog(), layoutKey);
    TFLayout pasted(reopened.GetLayoutCatalog(), pastedKey);
    // The lines hold types and names but no keys, so the trees can be equal although the files
    // number their objects differently.
    EXPECT_EQ(Structure(pasted.GetObjectStore().GetRoot()), Structure(original.GetObjectStore().GetRoot()));

    auto* tabsCopy = dynamic_cast<TabLayoutObject*>(Named(pasted, u"tabs"));
    auto* slidesCopy = dynamic_cast<DotLayoutObject*>(Named(pasted, u"slides"));
    ASSERT_TRUE(tabsCopy && slidesCopy);
    // The visible panel is a state of the open layout; the stored one shows its default, or its first, panel.
    const auto shown = [](TFLayout& layout, const char16_t* control) {
        // A missing control, one that is no panel container or a key without an object all end as
        // "(none)", so the comparison fails with a readable name instead of a null dereference.
        auto* panels = dynamic_cast<PanelContainerLayoutObject*>(Named(layout, control));
        LayoutObject* panel = panels ? layout.GetObjectStore().Get(panels->GetVisiblePanelKey()) : nullptr;
        return panel ? panel->GetObjectName() : unistring(u"(none)");
    };
    EXPECT_EQ(shown(pasted, u"tabs"), u"third tab");
    EXPECT_EQ(shown(pasted, u"slides"), shown(original, u"slides"));
    // The default is stored as a key, so it has to point at the pasted third tab.
    EXPECT_EQ(tabsCopy->GetDefaultPanelKey(), Named(pasted, u"third tab")->GetKey());
    EXPECT_EQ(tabsCopy->GetTabFlags(), 0x150);
    EXPECT_EQ(tabsCopy->GetTabHeight(), 24);
    EXPECT_EQ(tabsCopy->GetTabWidthModifier(), -3);
    EXPECT_EQ(slidesCopy->GetDotFlags(), 6);
    EXPECT_EQ(static_cast<DotLayoutObject::Panel*>(Named(pasted, u"first slide"))->GetPanelFlags(), 1);

    auto* secondCopy = static_cast<TabLayoutObject::Panel*>(Named(pasted, u"second tab"));
    EXPECT_EQ(secondCopy->GetTabLeftEdge(), 80);
    EXPECT_EQ(secondCopy->GetTabWidth(), 70);
    Text title;
    Must(secondCopy->GetPanelCalcText(title));
    EXPECT_EQ(title.GetString(), u"\"Second\" & Customers::City");
    // The data object is made for the reopened file, the one that the label is loaded from.
    DBData labelCopy(reopened);
    static_cast<TabLayoutObject::Panel*>(Named(pasted, u"first tab"))->LoadData(labelCopy);
    EXPECT_EQ(labelCopy.GetAsText().GetString(), u"Overview");

    auto* outerCopy = dynamic_cast<GroupLayoutObject*>(Named(pasted, u"outer"));
    ASSERT_TRUE(outerCopy);
    EXPECT_EQ(outerCopy->GetScriptStep().GetSignedID(), int16_t(StepId::kGoToLayout));
}

// Pastes one tab control with the panels "a" and "b" under varying key attributes. Where the
// wanted key matches no panel, the first panel is both shown and the default.
TEST_F(ContainersTest, PanelsAreMatchedOnlyByTheKeysOfTheCopy) {
    const std::string bounds = "<Bounds top=\"0\" left=\"0\" bottom=\"100\" right=\"100\"/>";
    // The key argument is the complete attribute with its leading space, or empty to leave it out.
    // The text in each panel has the same key, 90, and both texts must still be pasted.
    const auto panel = [&](const std::string& key, const std::string& name) {
        return "<Object type=\"TabPanel\"" + key + " name=\"" + name + "\">" + bounds +
               "<TabPanelObj tabLeftEdge=\"0\" tabWidth=\"0\" tabPanelFlagSet=\"0\">"
               "<Object type=\"Text\" key=\"90\">" +
               bounds + "</Object></TabPanelObj></Object>";
    };
    struct Case {
        const char* what;
        std::string attributes;
        // Key attribute of panel "b"; panel "a" has key 6 throughout.
        std::string secondKey;
        const char16_t* visible;
        const char16_t* byDefault;
        uint16_t flags;
    };
    // In the first case key 7 finds "b". In the second, 8 finds nothing, so "a" is used, and of
    // the flags 255 (0xFF) only the low four bits are expected back, 15 (0x0F). In the third, a
    // wanted key of 0 must not match the panel that has no key, and the flags left out read as 0.
    const Case cases[] = {
        {"matched", " visPanelKey=\"7\" defaultVisPanelKey=\"7\" tabWidthModifier=\"0\" tabFlagSet=\"255\"",
         " key=\"7\"", u"b", u"b", 255},
        {"no panel of that key", " visPanelKey=\"8\" tabFlagSet=\"255\"", " key=\"7\"", u"a", u"a", 15},
        {"a panel without a key", " visPanelKey=\"0\" defaultVisPanelKey=\"0\"", "", u"a", u"a", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string document =
            ClipboardDocument("<Object type=\"TabControl\" key=\"1\" name=\"tabs\">" + bounds + "<TabControlObj" +
                              c.attributes + ">" + panel(" key=\"6\"", "a") + panel(c.secondKey, "b") +
                              "<Object type=\"Text\" key=\"91\">" + bounds + "</Object></TabControlObj></Object>");
        uint32_t count = 0;
        // Each case adds another layout to the same file; the returned key tells them apart, so
        // the repeated names "tabs", "a" and "b" do not clash.
        const HBAbstractKey key = Paste(second.File(), second.customers.occurrence, document, &count);
        // The control, two panels and a text in each; the text beside the panels is not pasted.
        EXPECT_EQ(count, 5u);
        TFLayout layout(second->GetLayoutCatalog(), key);
        auto* tabs = dynamic_cast<TabLayoutObject*>(Named(layout, u"tabs"));
        ASSERT_TRUE(tabs);
        EXPECT_EQ(tabs->GetVisiblePanelKey(), Named(layout, c.visible)->GetKey());
        EXPECT_EQ(tabs->GetDefaultPanelKey(), Named(layout, c.byDefault)->GetKey());
        EXPECT_EQ(tabs->GetTabFlags(), c.flags);
    }
}

// The order within the element matters: the tooltip comes before the text, and the label must be
// exactly "Label", with nothing of "leaked" ahead of it.
TEST_F(ContainersTest, ATabPanelLabelStartsFromThePanelsStyleNotFromAnEarlierText) {
    // The tooltip's formula is read into the same scratch text just before the label.
    const std::string document = ClipboardDocument(
        "<Object type=\"TabControl\" key=\"1\"><Bounds top=\"0\" left=\"0\" bottom=\"50\" right=\"50\"/>"
        "<TabControlObj><Object type=\"TabPanel\" key=\"2\" name=\"p\">"
        "<ToolTip><Calculation>\"leaked\"</Calculation></ToolTip>"
        "<TextObj flags=\"0\"><CharacterStyleVector><Style><Data>Label</Data><CharacterStyle/></Style>"
        "</CharacterStyleVector></TextObj></Object></TabControlObj></Object>");
    const HBAbstractKey key = Paste(second.File(), second.customers.occurrence, document);
    TFLayout layout(second->GetLayoutCatalog(), key);
    DBData label(second.File());
    // The panel was found by the name in the document, and its label is read as data, the same way
    // as for a tab labelled with plain text.
    static_cast<TabLayoutObject::Panel*>(Named(layout, u"p"))->LoadData(label);
    EXPECT_EQ(label.GetAsText().GetString(), u"Label");
}

}  // namespace
}  // namespace Zelto::Test
