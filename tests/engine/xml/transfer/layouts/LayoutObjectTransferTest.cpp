/*
 * Tests how layout objects are written to XML elements and read back, against a real layout that
 * holds a text named greeting and a shape named box. A test sets properties on one of these,
 * serializes them below a shared tree, and then checks the rendered string, a copy read from the
 * element, or both. Reading goes in a fixed order: the new object is placed in the store first,
 * its basic properties follow, and the other sections come after that. The transfer keeps state
 * between these calls, namely the object store, the replacement mode and a map from old to new
 * object keys, so the order of calls inside a test matters.
 */
#include <regex>

#include "basekit/text/Text.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "engine/layout/attributes/TLayoutObjectAttrs.h"
#include "engine/layout/conditions/CFCondition.h"
#include "engine/layout/objects/interfaces/ObjectInterfaces.h"
#include "engine/layout/objects/kinds/ShapeLayoutObject.h"
#include "engine/layout/objects/kinds/TextLayoutObject.h"
#include "engine/script/ScriptStep.h"
#include "engine/script/StepId.h"
#include "engine/xml/transfer/catalogs/CatalogTransferFixture.h"
#include "engine/xml/transfer/layouts/ObjectTransferLayouts.h"

namespace Zelto::Test {
namespace {

/// The transfer with the state of a pass in reach, as the layout and part readers set it.
struct OpenLayouts : ObjectTransferLayouts {
    using ObjectTransferLayouts::mObjectKeyMap;
    using ObjectTransferLayouts::mObjectStore;
    using ObjectTransferLayouts::mRemoveAutoResizing;
    using ObjectTransferLayouts::mWriteFullCSS;
    using ObjectTransferLayouts::PlaceObject;
};

// Builds and commits the layout first, because its key exists only after Commit; then it opens
// that layout and points the transfer at the layout's own object store. Objects that a test reads
// in therefore land beside greeting and box and can be found through the same store.
struct LayoutObjectTransferTest : CatalogTransferFixture {
    LayoutObjectTransferTest() {
        LayoutBuilder builder(File(), u"Objects", customers.occurrence);
        builder.AddText(u"Hello").SetObjectName(u"greeting");
        builder.Add<ShapeLayoutObject>({100, 30}, nullptr, LayoutObjectType::kRect).SetObjectName(u"box");
        layoutKey = builder.Commit();
        layout.SetKey(layoutKey);
        Must(layout.Open());
        transfer.SetCatalogs(&Layouts(), &File().GetTableAliasCatalog());
        // Stands in for the step of a pass that sets the store. The pointer refers into the layout
        // member, so it may be taken only from a layout that lives as long as the transfer uses
        // it.
        transfer.mObjectStore = &layout.GetObjectStore();
    }

    LayoutObject& Named(const unistring& name) {
        LayoutObject* object = layout.GetObjectStore().FindObjectByName(name);
        EXPECT_TRUE(object) << name.ToUTF8();
        return *object;
    }
    /// A new element below the document's root.
    TF_XML_Result* NewElement() { return tree->AddChild(u"LayoutObject", {}, root); }
    // Renders the whole tree, not one element, so a test that writes several elements can search
    // one string for all of them.
    std::string Rendered() { return Render(tree); }
    /// Reads an element into a new object of that kind at the top of the layout.
    template <class Object, class... Arguments>
    Object& ReadInto(TF_XML_Result* element, Arguments... arguments) {
        // PlaceObject and the reader of the basic properties share this string: what the placement
        // leaves in it is handed on as the source of the object. The placement has to come first,
        // since the properties are read into the object that it returns.
        unistring source;
        bool replaced = false;
        LayoutObject* object = transfer.PlaceObject(std::make_unique<Object>(arguments...),
                                                    &layout.GetObjectStore().GetRoot(), source, replaced);
        EXPECT_TRUE(object);
        transfer.XMLDeserialize_Object_BasicProperties(*tree, element, *object, source);
        return static_cast<Object&>(*object);
    }

    HBAbstractKey layoutKey;
    // Declared before the transfer, which holds a pointer to this layout's store. Members are
    // destroyed in reverse order, so the transfer goes first.
    TFLayout layout{Layouts(), KUnknown};
    OpenLayouts transfer;
    RefCountedObjPtr<TF_XML_Results> tree = MakeRefCounted<TF_XML_Results>();
    // Initialized from tree, so it must stay declared after it. It belongs to the first tree: once
    // a test assigns a parsed document to tree, NewElement no longer fits that tree.
    TF_XML_Result* root = tree->AddPeer(u"TFObjectTransfer", {});
};

TEST_F(LayoutObjectTransferTest, BasePropertiesAreWrittenMaskedAndTruncated) {
    LayoutObject& box = Named(u"box");
    // All bits are set to show which ones the writer drops. The expected Options value 4280418303
    // is 0xFF21FFFF, so the bits of 0x00DE0000 do not reach the document.
    box.SetFlags(0xFFFFFFFF);
    // The negative angle is kept as it is, in the document and after reading, and is not turned
    // into 270.
    box.SetRotation(-90);
    // The arguments are left, top, width and height. The right edge is 10.7 + 100.6 = 111.3 and
    // the bottom 20.2 + 30.9 = 51.1; each edge is cut to a whole number on its own, which gives
    // 10, 20, 111 and 51.
    box.SetBounds(CoordRect(10.7, 20.2, 100.6, 30.9));
    TF_XML_Result* element = NewElement();
    transfer.XMLSerialize_Object_BaseProperties(*tree, element, box);

    // The hash and the UUIDs are replaced by # because their values cannot be written into the
    // expected text. The rest is compared in full, including the order of attributes and children.
    static const std::regex variable("hash=\"[^\"]*\"|<UUID>[^<]*</UUID>");
    EXPECT_EQ(std::regex_replace(Rendered(), variable, "#"),
              "<TFObjectTransfer><LayoutObject # id=\"" + std::to_string(box.GetKey().GetSerialKeyValue()) +
                  "\" type=\"Rectangle\" name=\"box\" Orientation=\"-90\" kind=\"5\">#"
                  "<Bounds top=\"20\" left=\"10\" bottom=\"51\" right=\"111\"></Bounds>"
                  "<Options>4280418303</Options></LayoutObject></TFObjectTransfer>");

    // Read back without the anchors, and with the document's UUID as the new object's source.
    transfer.mRemoveAutoResizing = true;
    auto& copy = ReadInto<ShapeLayoutObject>(element, LayoutObjectType::kRect);
    // From the written 0xFF21FFFF the two top bits are gone as well, which leaves 0x3F21FFFF. The
    // other bits match the document.
    EXPECT_EQ(copy.GetFlags(), 0x3F21FFFFu);
    EXPECT_EQ(copy.GetRotation(), -90);
    // The size comes from the cut edges: 111 - 10 = 101 and 51 - 20 = 31. It is thus not the
    // original size of 100.6 by 30.9 cut down, which would be 100 by 30.
    EXPECT_EQ(copy.GetBounds(), CoordRect(10, 20, 101, 31));
    EXPECT_EQ(copy.GetObjectName(), u"box");
    // With false as second argument the store gives the source UUID, here that of box. The copy's
    // own UUID, checked next, must differ, as both objects live in the same store.
    EXPECT_EQ(layout.GetObjectStore().GetUUID(copy.GetKey(), false), layout.GetObjectStore().GetUUID(box.GetKey()));
    EXPECT_NE(layout.GetObjectStore().GetUUID(copy.GetKey()), layout.GetObjectStore().GetUUID(box.GetKey()));
    // Reading records the old key against the new one, which later lets references between pasted
    // objects be redirected.
    EXPECT_EQ(transfer.mObjectKeyMap.at(box.GetKey().GetSerialKeyValue()), copy.GetKey().GetSerialKeyValue());
}

TEST_F(LayoutObjectTransferTest, SharedSectionsComeBackOnANewObject) {
    LayoutObject& greeting = Named(u"greeting");
    const LayoutObject& box = Named(u"box");
    Must(greeting.SetHideConditionCalcText(Text(u"Customers::City = \"Oslo\"")));
    greeting.SetEvaluateHideConditionInFindMode(false);
    Must(greeting.SetTooltipCalcText(Text(u"\"Tip\"")));
    Must(greeting.SetAccTitleCalcText(Text(u"\"Title\"")));
    // The document carries box's key as a number, but box itself is not written. The label can
    // therefore be resolved only through the key map that the end of this test fills by hand.
    greeting.SetLabelKey(box.GetKey());
    std::vector<CFCondition> conditions(3);
    for (size_t index = 0; index < conditions.size(); ++index) {
        // Calculation and type differ by index, from ID > 0 with type 10 to ID > 2 with type 12,
        // so a swapped or repeated condition would show up in the comparison.
        conditions[index].calculation = u"Customers::ID > " + unistring::NumToString(index);
        conditions[index].predefinedType = static_cast<uint16_t>(10 + index);
        conditions[index].flags = CFCondition::kEnabled | CFCondition::kTextColor;
    }
    // Range texts hold what the document must escape.
    conditions[1].rangeBegin = u"<5 & >2";
    greeting.SetCFConditions(conditions);
    greeting.SetFlag(ObjectFlag::kHasConditionalFormatting, true);

    TF_XML_Result* element = NewElement();
    const DBFileUser& file = File();
    // The formatting is written before the hide condition on purpose: Hide must still come first
    // inside Conditions, whatever the order of these calls.
    transfer.XMLSerialize_Object_ConditionalFormatting(*tree, element, greeting, file);
    transfer.XMLSerialize_Object_HideCondition(*tree, element, greeting, file);
    transfer.XMLSerialize_Object_Tooltip(*tree, element, greeting, file);
    transfer.XMLSerialize_Object_Accessibility(*tree, element, greeting, file);
    transfer.XMLSerialize_Object_BaseProperties(*tree, element, greeting);
    const std::string document = Rendered();
    // Hide stands before Formatting, and the conditions are numbered in their order.
    EXPECT_NE(document.find("<Conditions><Hide findMode=\"False\">"), std::string::npos) << document;
    EXPECT_NE(document.find("<Formatting membercount=\"3\"><Condition type=\"10\" id=\"0\"><Options>3</Options>"),
              std::string::npos)
        << document;
    EXPECT_NE(document.find("<Label>" + std::to_string(box.GetKey().GetSerialKeyValue()) + "</Label>"),
              std::string::npos)
        << document;

    // Going through text and the parser also tests the escaping of the range text. The elements
    // written above belong to the earlier tree, so from here on only parsed is used.
    tree = Parse(document);
    TF_XML_Result* parsed = tree->GetFirstChild(tree->GetNextPeer(nullptr));
    auto& copy = ReadInto<TextLayoutObject>(parsed);
    transfer.XMLDeserialize_Object_ConditionalFormatting(*tree, parsed, copy, file);
    transfer.XMLDeserialize_Object_HideCondition(*tree, parsed, copy, file);
    transfer.XMLDeserialize_Object_Tooltip(*tree, parsed, copy, file);
    transfer.XMLDeserialize_Object_Accessibility(*tree, parsed, copy, file);

    // One variable serves all three getters. The expected texts differ, so a getter that left the
    // previous text in place would fail its check.
    Text text;
    Must(copy.GetHideConditionCalcText(text));
    EXPECT_EQ(text.GetString(), u"Customers::City = \"Oslo\"");
    EXPECT_FALSE(copy.HasEvaluateHideConditionInFindMode());
    Must(copy.GetTooltipCalcText(text));
    EXPECT_EQ(text.GetString(), u"\"Tip\"");
    Must(copy.GetAccTitleCalcText(text));
    EXPECT_EQ(text.GetString(), u"\"Title\"");
    std::vector<CFCondition> read;
    ASSERT_TRUE(copy.GetCFConditions(read));
    ASSERT_EQ(read.size(), 3u);
    for (size_t index = 0; index < read.size(); ++index) {
        EXPECT_EQ(read[index].calculation, conditions[index].calculation) << index;
        EXPECT_EQ(read[index].predefinedType, conditions[index].predefinedType);
        EXPECT_EQ(read[index].flags, conditions[index].flags);
        EXPECT_EQ(read[index].rangeBegin, conditions[index].rangeBegin);
    }

    // The label points at the new key of the object that was pasted with it, else at none.
    transfer.mObjectKeyMap[box.GetKey().GetSerialKeyValue()] = box.GetKey().GetSerialKeyValue();
    transfer.PostCatalogMemberCleanup(layout);
    EXPECT_EQ(copy.GetLabelKey(), box.GetKey());
    // Reads the same label again. Nothing here removes the map entry, so the expected kNoObjectKey
    // also requires that the first cleanup ended the mapping of its pass.
    transfer.XMLDeserialize_Object_Accessibility(*tree, parsed, copy, file);
    transfer.PostCatalogMemberCleanup(layout);
    EXPECT_EQ(copy.GetLabelKey(), LayoutObject::kNoObjectKey);
}

TEST_F(LayoutObjectTransferTest, AFindModeOtherThanFalseEvaluatesTheHideConditionInFindMode) {
    for (const char* findMode : {"", " findMode=\"false\"", " findMode=\"no\""}) {
        tree = Parse(std::string("<R><LayoutObject><Conditions><Hide") + findMode +
                     "></Hide></Conditions>"
                     "</LayoutObject></R>");
        TF_XML_Result* element = tree->GetFirstChild(tree->GetNextPeer(nullptr));
        LayoutObject& box = Named(u"box");
        // The flag starts as true without the attribute and as false with the other two values.
        // The expected results are true, false and true, so "no" has to switch it on.
        box.SetEvaluateHideConditionInFindMode(std::string(findMode).empty());
        transfer.XMLDeserialize_Object_HideCondition(*tree, element, box, File());
        EXPECT_EQ(box.HasEvaluateHideConditionInFindMode(), std::string(findMode).find("false") == std::string::npos)
            << findMode;
    }
}

TEST_F(LayoutObjectTransferTest, ANegativeColourTravelsWithItsBytesReversed) {
    auto& greeting = static_cast<TextLayoutObject&>(Named(u"greeting"));
    TLayoutObjectAttrs attrs(&greeting);
    ASSERT_TRUE(greeting.GetExtendedAttrs(attrs));
    attrs.numberFormat.flags = TNumericStyle::kColorNegative;
    // The low byte is red: 0xFF8000 holds 0x00, 0x80 and 0xFF from the lowest byte up, which are
    // written as red 0, green 128 and blue 255. Reading must put them back in the same order.
    attrs.numberFormat.SetNegativeColor(0xFF8000);
    attrs.numberFormat.decimalDigits = 3;
    attrs.dateFormat.format = TDateStyle::Format::kCustom;
    // The separator at index 1 appears as DateStyleElement4, and the search below expects it right
    // after the opening DateStyleElements tag, with no other element before it.
    attrs.dateFormat.DateElementSep[1] = u"-";
    greeting.SetExtendedAttrs(attrs);

    TF_XML_Result* element = NewElement();
    ASSERT_TRUE(transfer.XMLSerialize_Object_ExtendedAttributes(*tree, element, greeting));
    const std::string document = Rendered();
    EXPECT_NE(document.find("<Negative><Color red=\"0\" green=\"128\" blue=\"255\""), std::string::npos) << document;
    EXPECT_NE(document.find("<DateStyleElements><DateStyleElement4>"), std::string::npos) << document;
    // A text shows no picture.
    EXPECT_EQ(document.find("<Graphic>"), std::string::npos) << document;

    auto& copy = ReadInto<TextLayoutObject>(element);
    transfer.XMLDeserialize_Object_ExtendedAttributes(*tree, element, copy);
    TLayoutObjectAttrs read(&copy);
    ASSERT_TRUE(copy.GetExtendedAttrs(read));
    EXPECT_EQ(read.numberFormat.GetNegativeColor(), 0xFF8000u);
    EXPECT_EQ(read.numberFormat.decimalDigits, 3);
    EXPECT_EQ(read.dateFormat.format, TDateStyle::Format::kCustom);
    EXPECT_EQ(read.dateFormat.DateElementSep[1].view(), u"-");
}

TEST_F(LayoutObjectTransferTest, AnObjectReadOverAnotherKeepsItsPlaceAndIdentity) {
    LayoutObject& box = Named(u"box");
    // Key, UUID and position are taken before the replacement, because afterwards the key belongs
    // to the new object.
    const HBAbstractKey boxKey = box.GetKey();
    LayoutObjectStore& store = layout.GetObjectStore();
    const UUniqueID uuid = store.GetUUID(boxKey);
    const size_t place = store.GetRoot().IndexOf(&box);
    TF_XML_Result* element = NewElement();
    // The element describes greeting, a text, yet it is read into shapes below. The caller of
    // ReadInto picks the class, and the basic properties do not depend on it.
    transfer.XMLSerialize_Object_BaseProperties(*tree, element, Named(u"greeting"));

    // A whole-layout replace names the layout, whatever object shares its key.
    transfer.SetReplacementMode(nullptr, &boxKey);
    ReadInto<ShapeLayoutObject>(element, LayoutObjectType::kOval);
    EXPECT_EQ(store.Get(boxKey), &box);

    // With a layout key given as well, the second key names an object in that layout, and the next
    // object read takes its place.
    transfer.SetReplacementMode(&layoutKey, &boxKey);
    auto& replacement = ReadInto<ShapeLayoutObject>(element, LayoutObjectType::kOval);
    EXPECT_EQ(replacement.GetKey(), boxKey);
    EXPECT_EQ(store.GetRoot().IndexOf(&replacement), place);
    EXPECT_EQ(store.GetUUID(boxKey), uuid);
    // A plain read records the document's UUID as source; an object that replaces another keeps
    // the old UUID and gets no source.
    EXPECT_FALSE(store.HasUUID(boxKey, false));
    EXPECT_EQ(replacement.GetObjectName(), u"greeting");
}

TEST_F(LayoutObjectTransferTest, OlderButtonStepsKeepTheirFlagsChoicesAndReferences) {
    LayoutObject& box = Named(u"box");
    LayoutObjectStore& store = layout.GetObjectStore();
    TF_XML_Result* values = NewElement();

    // The dialog flag is written the other way round, and read so.
    ScriptStep deleteRow;
    deleteRow.SetId(StepId::kDeletePortalRow);
    deleteRow.SetFlag(StepFlag::kNoInteract, true);
    TF_XML_Result* boolean = transfer.SerializeBoolean(*tree, values, deleteRow, 159, StepFlag::kNoInteract);
    // Cleared so that the check can pass only if reading sets it again: the flag that forbids the
    // dialog is written as "With dialog" with the value False, and False turns it back on.
    deleteRow.SetFlag(StepFlag::kNoInteract, false);
    transfer.DeserializeBoolean(*tree, boolean, deleteRow);
    EXPECT_TRUE(deleteRow.Has(StepFlag::kNoInteract));

    // The list value of index 0 is the step's option; going back to the original layout is "Original".
    ScriptStep goTo;
    goTo.SetId(StepId::kGoToLayout);
    goTo.SetExternalID(1);
    TF_XML_Result* choice = transfer.SerializeListValue(*tree, values, goTo, store, 0, 0, u"LayoutChoice");
    TF_XML_Result* mirror = nullptr;
    transfer.SerializeLayoutReference(*tree, values, goTo, box, mirror);
    EXPECT_FALSE(mirror);
    ScriptStep window;
    window.SetId(StepId::kGoToLayout);
    transfer.SerializeWindowReference(*tree, values, window, layout);
    // A copy with the same option, 1, but another step id. Only the id can thus account for a
    // different reference kind, "current" instead of "Original".
    ScriptStep other = goTo;
    other.SetId(StepId::kDeletePortalRow);
    transfer.SerializeLayoutReference(*tree, values, other, box, mirror);
    const std::string document = Rendered();
    EXPECT_NE(document.find("<Parameter type=\"Boolean\"><Boolean id=\"128\" name=\"With dialog\" value=\"False\">"),
              std::string::npos)
        << document;
    EXPECT_NE(document.find("<LayoutChoice index=\"0\" name=\""), std::string::npos) << document;
    EXPECT_NE(document.find("value=\"1\" key=\"0\"></LayoutChoice>"), std::string::npos) << document;
    EXPECT_NE(document.find("<LayoutReferenceContainer type=\"1\" kind=\"Original\">"), std::string::npos) << document;
    EXPECT_NE(document.find("<LayoutReferenceContainer type=\"1\" kind=\"current\">"), std::string::npos) << document;
    EXPECT_NE(document.find("<WindowReference type=\"0\" kind=\"current\"></WindowReference>"), std::string::npos)
        << document;

    // The value is read into a fresh step of another kind, so the 1 can come only from the
    // LayoutChoice element.
    ScriptStep read;
    read.SetId(StepId::kDeletePortalRow);
    transfer.DeserializeListValue(*tree, choice, read, layout);
    EXPECT_EQ(read.GetExternalID(), 1);

    // An occurrence that the file lacks leaves the step with none.
    const auto missing = Parse(
        "<Parameter type=\"TableOccurrenceReference\"><TableOccurrenceReference id=\"99\" "
        "name=\"Nowhere\"/></Parameter>");
    ScriptStep occurrence;
    // The step starts with an occurrence that exists, so the KNull expected below shows that a
    // failed lookup clears the reference instead of leaving the old one.
    occurrence.SetTableAliasKey(store, customers.occurrence, 0);
    transfer.DeserializeTableAliasReference(*missing, missing->GetNextPeer(nullptr), occurrence, layout);
    EXPECT_EQ(occurrence.GetTableAliasKey(store, 0), KNull);
}

}  // namespace
}  // namespace Zelto::Test
