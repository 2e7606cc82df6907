/*
 * Checks the layout clipboard document as a whole: its frame, object heads, flag words, bounds,
 * names and label links, and what the reader makes of damaged or unusual input. Writer tests
 * compare exact text, while reader tests paste handwritten documents through PasteAndList and look
 * at the objects on the new layout. One solution serves as both source and target. The listed
 * objects belong to a layout that the fixture keeps open until the next listing.
 */
#include <vector>

#include "LayoutClipboardFixture.h"
#include "basekit/thread/TaskHandler.h"
#include "engine/layout/objects/ObjectFlags.h"
#include "engine/layout/objects/kinds/ShapeLayoutObject.h"
#include "engine/layout/objects/kinds/TextLayoutObject.h"

namespace Zelto::Test {
namespace {

/// A document of the given objects, framed as the writer frames them.
std::string Document(const std::string& objects) {
    // The blank before each equals sign is how the writer puts these attributes, as the exact text
    // expected for an empty selection shows.
    return "<tfxmlsnippet type=\"LayoutObjectList\">\n<Layout enclosingRectTop =\"0\" enclosingRectLeft =\"0\" "
           "enclosingRectBottom =\"0\" enclosingRectRight =\"0\">\n" +
           objects + "</Layout></tfxmlsnippet>";
}

/// A rectangle as the writer writes one, without its style.
std::string Rect(int key, const std::string& name, const std::string& extra = {}) {
    // The name goes in unescaped, so it must not hold markup characters. The extra text lands
    // inside the opening tag and has to start with a blank.
    return "<Object type=\"Rect\" key=\"" + std::to_string(key) + "\" LabelKey=\"0\" name=\"" + name +
           "\" flags=\"0\" rotation=\"0\"" + extra + ">\n<Bounds top=\"1\" left=\"2\" bottom=\"3\" right=\"4\"/>\n" +
           "</Object>\n";
}

struct LayoutDocumentTest : LayoutClipboardFixture {
    /// The pasted layout's top-level objects.
    std::vector<LayoutObject*> PastedObjects(const HBAbstractKey& key) {
        // Replaces the layout of the previous call, so pointers from an earlier list must not be
        // used after this.
        pasted = std::make_unique<TFLayout>(file.File().GetLayoutCatalog(), key);
        std::vector<LayoutObject*> objects;
        for (LayoutObject* object : pasted->GetObjectStore().GetRoot()) objects.push_back(object);
        return objects;
    }
    std::vector<LayoutObject*> PasteAndList(const std::string& document, uint32_t* count = nullptr) {
        return PastedObjects(Paste(file.File(), file.customers.occurrence, document, count));
    }

    SmallSolution file;
    std::unique_ptr<TFLayout> pasted;
};

TEST_F(LayoutDocumentTest, EmptySelectionIsTheFrameAlone) {
    const std::string document = Copy(
        file.File(), file.customers.layout, [](XMLOStreamLayout&) {}, CoordRect());
    // The layout of the file has objects; an empty selection writes none of them.
    TFLayout layout(file.File().GetLayoutCatalog(), file.customers.layout);
    ByteBuffer bytes;
    // Begin and End are called with no SaveLayoutObjects between them, which is what an empty
    // selection amounts to.
    XMLOStreamLayout writer(&xml, layout, file->GetFontCatalog(), bytes, false, false);
    writer.BeginListForClipboardXML(CoordRect());
    writer.EndListForClipboardXML();
    EXPECT_EQ(bytes.AsStringView(),
              "<tfxmlsnippet type=\"LayoutObjectList\">\n"
              "<Layout enclosingRectTop =\"0.0000000\" enclosingRectLeft =\"0.0000000\" enclosingRectBottom "
              "=\"0.0000000\" enclosingRectRight =\"0.0000000\">\n"
              "</Layout></tfxmlsnippet>");
    EXPECT_TRUE(IsWellFormed(std::string(bytes.AsStringView())));
}

TEST_F(LayoutDocumentTest, EnclosingRectangleComesBack) {
    TFLayout layout(file.File().GetLayoutCatalog(), file.customers.layout);
    ByteBuffer bytes;
    XMLOStreamLayout writer(&xml, layout, file->GetFontCatalog(), bytes, false, false);
    // The rectangle is given as left, top, width and height, but written as edges: the bottom is
    // 10 + 50 = 60 and the right is 5.5 + 100 = 105.5. The reader has to turn the edges back into
    // a size.
    writer.BeginListForClipboardXML(CoordRect(5.5, 10, 100, 50));
    writer.EndListForClipboardXML();
    EXPECT_NE(bytes.AsStringView().find("enclosingRectTop =\"10.0000000\" enclosingRectLeft =\"5.5000000\" "
                                        "enclosingRectBottom =\"60.0000000\" enclosingRectRight =\"105.5000000\""),
              std::string::npos);

    // The builder only supplies a layout for the reader to work on, and it is never committed.
    LayoutBuilder target(file.File(), u"Target", file.customers.occurrence);
    XMLIStreamLayout reader(&xml, target.Layout(), file->GetFontCatalog(), bytes.data(),
                            static_cast<unsigned>(bytes.size()), nullptr);
    CoordRect enclosing;
    reader.GetEnclosingRect(enclosing);
    EXPECT_EQ(enclosing, CoordRect(5.5, 10, 100, 50));
    EXPECT_EQ(reader.AppendLayoutObjects(), 0u);
}

TEST_F(LayoutDocumentTest, FlagWordsTravelMaskedBothWays) {
    // The cases show two steps: the bits 0x00DE0000 are cleared and the bits 0x30000000 are
    // inverted. So 0x00400001 loses 0x00400000 and gains 0x30000000, giving 0x30000001, which is
    // 805306369. The document holds a signed number, so 0x80000000 becomes 0xB0000000 and is
    // written as -1342177280.
    const struct {
        uint32_t stored;
        int32_t written;
    } cases[] = {
        {0x30000001, 1}, {0x00400001, 805306369},                     // selected and with conditional formats
        {0, 805306368},  {0x80000000, -1342177280}, {0x30DE0000, 0},  // the internal bits stay behind
    };
    for (const auto& entry : cases) {
        uint32_t flags = entry.stored;
        XMLOStreamLayout::RemoveInternalFlagSet(flags);
        EXPECT_EQ(static_cast<int32_t>(flags), entry.written) << std::hex << entry.stored;
    }
    const auto objects =
        PasteAndList(Document(Rect(1, "a", "") + "<Object type=\"Oval\" key=\"2\" "
                                                 "flags=\"-1342177280\" rotation=\"900\"/>\n"
                                                 "<Object type=\"Line\" key=\"3\" flags=\"805306368\"/>\n"));
    ASSERT_EQ(objects.size(), 3u);
    // Reading inverts the same two bits again. A written 0 is stored as 0x30000000, -1342177280
    // (0xB0000000) as 0x80000000, and 805306368 (0x30000000) as 0.
    EXPECT_EQ(objects[0]->GetFlags(), 0x30000000u);
    EXPECT_EQ(objects[1]->GetFlags(), 0x80000000u);
    EXPECT_EQ(objects[1]->GetRotation(), 900);
    EXPECT_EQ(objects[2]->GetFlags(), 0u);
}

TEST_F(LayoutDocumentTest, ObjectHeadAndBoundsAreExact) {
    LayoutBuilder builder(file.File(), u"Shapes", file.customers.occurrence);
    auto& box = builder.Add<ShapeLayoutObject>({100, 30}, nullptr, LayoutObjectType::kRoundedRect);
    box.SetObjectName(u"a & <b> \"c\"");
    box.SetRotation(900);
    // The builder's body starts 20 points down.
    box.SetBounds({0.1, 103.45, 10, 20});
    // Selection does not travel: the head below expects flags of 0, and the pasted object must
    // come back unselected.
    box.SetFlag(ObjectFlag::kSelected, true);
    builder.Add<ShapeLayoutObject>({10, 10}, nullptr, LayoutObjectType::kOval).SetFlag(ObjectFlag::kDeleted, true);
    // Read before the commit, and expected unchanged in the document that is copied afterwards.
    const uint64_t serial = box.GetKey().GetSerialKeyValue();
    const HBAbstractKey key = builder.Commit();

    const std::string document = Copy(file.File(), key);
    // Bounds are written as edges from the top of the layout, in single precision with seven
    // decimals. The top is 103.45 + 20 = 123.45, which as a float prints as 123.4499969; the
    // bottom adds the height of 20, and the right edge is 0.1 + 10, printed as 10.1000004.
    const std::string head = "<Object type=\"RRect\" key=\"" + std::to_string(serial) +
                             "\" LabelKey=\"0\" name=\"a &amp; &lt;b&gt; &quot;c&quot;\" flags=\"0\" "
                             "rotation=\"900\">\n<Bounds top=\"123.4499969\" left=\"0.1000000\" "
                             "bottom=\"143.4499969\" right=\"10.1000004\"/>\n<Styles>";
    EXPECT_NE(document.find(head), std::string::npos) << document;
    // The deleted oval is not written.
    EXPECT_EQ(document.find("Oval"), std::string::npos);
    EXPECT_TRUE(IsWellFormed(document));

    const auto objects = PasteAndList(document);
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0]->GetObjectName(), u"a & <b> \"c\"");
    EXPECT_EQ(objects[0]->GetType(), LayoutObjectType::kRoundedRect);
    EXPECT_FALSE(objects[0]->IsSelected());
}

TEST_F(LayoutDocumentTest, WhatIsPastedDependsOnTheFrameAndTheType) {
    const std::string rect = Rect(1, "r");
    // Letter case is ignored for the root element but counts for Object. A type in other case
    // still pastes, because any Layout element found further down will do. The cut at 120
    // characters falls inside the opening Layout tag, so the parser never gets as far as the
    // object. Panels and popovers are not accepted on their own at the top level.
    const struct {
        const char* why;
        std::string document;
        uint32_t count;
    } cases[] = {
        {"full document", Document(rect), 1},
        {"root is Layout itself", "<Layout>" + rect + "</Layout>", 1},
        {"root in other case", "<TFXMLSNIPPET type=\"LayoutObjectList\"><Layout>" + rect + "</Layout></TFXMLSNIPPET>",
         1},
        {"type in other case falls back to any Layout",
         "<tfxmlsnippet type=\"layoutobjectlist\"><x><Layout>" + rect + "</Layout></x></tfxmlsnippet>", 1},
        {"no Layout element", "<tfxmlsnippet type=\"LayoutObjectList\">" + rect + "</tfxmlsnippet>", 0},
        {"not well formed", Document(rect).substr(0, 120), 0},
        {"empty", "", 0},
        {"a panel alone", Document("<Object type=\"TabPanel\" key=\"1\"/>"), 0},
        {"an unknown type", Document("<Object type=\"Hologram\" key=\"1\"/>"), 0},
        {"no type", Document("<Object key=\"1\"/>"), 0},
        {"a lone popover", Document("<Object type=\"Popover\" key=\"1\"/>"), 0},
        {"object in other case", Document("<object type=\"Rect\" key=\"1\"/>"), 0},
    };
    for (const auto& entry : cases) {
        // No case expects 99, so a count that was never filled in cannot pass by accident.
        uint32_t count = 99;
        const auto objects = PasteAndList(entry.document, &count);
        EXPECT_EQ(count, entry.count) << entry.why;
        EXPECT_EQ(objects.size(), entry.count) << entry.why;
    }
}

TEST_F(LayoutDocumentTest, HostileValuesPasteWithinBounds) {
    std::string deep;
    for (int level = 0; level < 5000; ++level) deep += "<n>";
    for (int level = 0; level < 5000; ++level) deep += "</n>";
    const std::string longName(100000, 'x');
    // The key does not fit into 64 bits, the rotation does not fit into 32, and the bounds are not
    // usable numbers. The object must still be pasted, and the ordinary rectangle behind it shows
    // that reading went on after it.
    const std::string document =
        Document("<Object type=\"Rect\" key=\"99999999999999999999\" LabelKey=\"-5\" name=\"" + longName +
                 "\" flags=\"abc\" rotation=\"99999999999\"><Bounds top=\"nan\" left=\"1e999\" bottom=\"-1e999\" "
                 "right=\"0x10\"/><RenderFormat renderType=\"4096\"/></Object>\n" +
                 Rect(2, "after"));
    uint32_t count = 0;
    const auto objects = PasteAndList(document, &count);
    // Both assertions stop the test, because the checks below index the first two objects.
    ASSERT_EQ(count, 2u);
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0]->As<ShapeLayoutObject>()->GetRenderFormat(), 0);  // the low eight bits of 4096
    EXPECT_EQ(objects[0]->GetLabelKey(), LayoutObject::kNoObjectKey);
    EXPECT_EQ(objects[1]->GetObjectName(), u"after");

    // Nesting beyond what the parser takes makes the document unreadable, and nothing is pasted.
    EXPECT_EQ(PasteAndList(Document("<Object type=\"Rect\" key=\"1\">" + deep + "</Object>")).size(), 0u);
}

TEST_F(LayoutDocumentTest, TheHostTellsHowATableViewShowsATextObject) {
    LayoutBuilder builder(file.File(), u"Texts", file.customers.occurrence);
    builder.AddText(u"Shown").SetObjectName(u"shown");
    builder.AddText(u"Hidden").SetObjectName(u"hidden");
    builder.Add<ShapeLayoutObject>({10, 10}, nullptr, LayoutObjectType::kRect);
    const HBAbstractKey key = builder.Commit();
    // Answers 0 for the one text and -1 for the other. Only the 0 may show up in the document, so
    // a negative answer means that the attribute is left out.
    struct Visibility : ILayoutTableViewVisibility {
        int32_t GetTableViewVisibility(const LayoutObject& object) const override {
            return object.GetObjectName() == u"shown" ? 0 : -1;
        }
    } visibility;
    // Copy runs this callback before it begins the list, so the host's answer is available when
    // the first object is written. The writer gets a pointer, so the visibility object has to
    // outlive the copy.
    const std::string document =
        Copy(file.File(), key, [&](XMLOStreamLayout& writer) { writer.SetTableViewVisibility(&visibility); });
    EXPECT_NE(document.find("<TextObj flags=\"0\" tableViewVisibility=\"0\">"), std::string::npos) << document;
    // The second search starts just past the first match, so finding nothing proves that the
    // attribute occurs once: neither the hidden text nor the rectangle has it.
    EXPECT_EQ(document.find("tableViewVisibility", document.find("tableViewVisibility") + 1), std::string::npos);
    EXPECT_EQ(PasteAndList(document).size(), 3u);
}

TEST_F(LayoutDocumentTest, BoundsReadInAnyAttributeOrder) {
    const std::string document = Document(
        "<Object type=\"Rect\" key=\"1\"><Bounds bottom=\"30\" right=\"40\" top=\"10\" left=\"20\"/></Object>"
        "<Object type=\"Rect\" key=\"2\"><Bounds top=\"10\" left=\"20\" bottom=\"30\" right=\"40\"/></Object>");
    const auto objects = PasteAndList(document);
    ASSERT_EQ(objects.size(), 2u);
    // Width and height come from the edges, 40 - 20 = 20 and 30 - 10 = 20. A reader that took the
    // attributes by position would get the first object wrong and the second one right.
    EXPECT_EQ(objects[0]->GetBounds(), CoordRect(20, 10, 20, 20));
    EXPECT_EQ(objects[1]->GetBounds(), CoordRect(20, 10, 20, 20));
}

TEST_F(LayoutDocumentTest, NamesBecomeUniqueAndLabelsFollowTheirObjects) {
    // Key 7 occurs twice, so the label of the second object could mean the first or the last one.
    // Key 55 belongs to no object in the document. The additional LabelKey2 attribute must not be
    // mistaken for LabelKey.
    const std::string document = Document(Rect(7, "same", " LabelKey2=\"\"") +
                                          "<Object type=\"Oval\" key=\"8\" LabelKey=\"7\" name=\"same\"/>\n"
                                          "<Object type=\"Oval\" key=\"9\" LabelKey=\"55\" name=\"other\"/>\n"
                                          "<Object type=\"Oval\" key=\"7\" name=\"second seven\"/>\n");
    const auto objects = PasteAndList(document);
    ASSERT_EQ(objects.size(), 4u);
    EXPECT_EQ(objects[0]->GetObjectName(), u"same");
    // The new name is left open; it only has to differ from the first one and not be empty.
    EXPECT_NE(objects[1]->GetObjectName(), u"same");
    EXPECT_FALSE(objects[1]->GetObjectName().empty());
    // A label copied along points at its new object; the first object of a clipboard key wins.
    EXPECT_EQ(objects[1]->GetLabelKey(), objects[0]->GetKey());
    // A label that was not copied points at no object.
    EXPECT_EQ(objects[2]->GetLabelKey(), LayoutObject::kNoObjectKey);
}

TEST_F(LayoutDocumentTest, EachPasteLinksLabelsToItsOwnObjects) {
    const std::string document =
        Document(Rect(7, "box") + "<Object type=\"Oval\" key=\"8\" LabelKey=\"7\" name=\"ring\"/>\n");
    // The last argument but one of the full call, the number of pastes, makes one reader append
    // the same document twice. Objects 0 and 1 come from the first pass, 2 and 3 from the second.
    const auto objects = PastedObjects(Paste(file.File(), file.customers.occurrence, document, nullptr, 2));
    ASSERT_EQ(objects.size(), 4u);
    // Without a fresh key map the second ring kept the clipboard key, and the first one's label was rewritten.
    EXPECT_EQ(objects[1]->GetLabelKey(), objects[0]->GetKey());
    EXPECT_EQ(objects[3]->GetLabelKey(), objects[2]->GetKey());
}

TEST_F(LayoutDocumentTest, ATaskThatStopsLeavesTheFirstObject) {
    // Refuses to go on the first time it is asked.
    struct Stop : TaskHandler {
        bool Continue(Task&) override { return false; }
    } stop;
    Task task(0, Task::kCancellable, 0, 0, &stop);
    uint32_t count = 0;
    const auto objects = PastedObjects(
        Paste(file.File(), file.customers.occurrence, Document(Rect(1, "a") + Rect(2, "b")), &count, 1, &task));
    // The stop takes effect only after an object has been appended. The count and the committed
    // layout agree on that one object, so a cancelled paste keeps what it has done so far.
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(objects.size(), 1u);
}

}  // namespace
}  // namespace Zelto::Test
