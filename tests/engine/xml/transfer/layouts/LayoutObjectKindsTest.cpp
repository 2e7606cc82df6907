/*
 * Copies layouts as XML documents out of one file, reads them into another and checks that the
 * objects, styles and references which come back equal those that went out. The fixture builds a
 * layout with many kinds of objects; CopyIn writes it from File(), PasteIn reads it into `second`
 * and collects the new members' keys in `pasted`, and the tests then open both layouts and compare
 * object by object, finding each by its name. Further tests call single object or step writers and
 * readers through OpenLayouts, replace elements in a pasted layout, or feed the reader broken or
 * too deeply nested elements. Reopening `second` between paste and comparison lets the checks see
 * stored state.
 */
#include <algorithm>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "basekit/core/QuadChar.h"
#include "basekit/io/UniversalPath.h"
#include "basekit/locale/Locale.h"
#include "basekit/text/Text.h"
#include "datacore/calc/DBData.h"
#include "datacore/library/DBBinaryData.h"
#include "datacore/library/DBLibraryMember.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "datacore/schema/sources/DBFileReference.h"
#include "datacore/schema/valuelists/DBValueList.h"
#include "datacore/schema/valuelists/DBValueListCatalog.h"
#include "engine/layout/LayoutPart.h"
#include "engine/layout/conditions/CFCondition.h"
#include "engine/layout/objects/buttons/PopoverButtonLayoutObject.h"
#include "engine/layout/objects/buttons/PopoverLayoutObject.h"
#include "engine/layout/objects/buttons/SegmentedBarLayoutObject.h"
#include "engine/layout/objects/kinds/ExternalLayoutObject.h"
#include "engine/layout/objects/kinds/GraphicLayoutObject.h"
#include "engine/layout/objects/kinds/GroupLayoutObject.h"
#include "engine/layout/objects/kinds/ShapeLayoutObject.h"
#include "engine/layout/objects/panels/DotLayoutObject.h"
#include "engine/layout/objects/panels/TabLayoutObject.h"
#include "engine/layout/triggers/TriggerEvent.h"
#include "engine/script/StepId.h"
#include "engine/style/properties/PropertyTable.h"
#include "engine/template/DynTempXML_ProcessingInfo.h"
#include "engine/web/css/LayoutStyleSheet.h"
#include "engine/web/css/WCStyleParams.h"
#include "engine/xml/transfer/ObjectTransferProcessingMode.h"
#include "engine/xml/transfer/ObjectTransferXMLVersion.h"
#include "engine/xml/transfer/PassedOverAttributes.h"
#include "engine/xml/transfer/layouts/LayoutTransferFixture.h"
#include "engine/xml/transfer/layouts/ObjectTransferLayouts.h"

namespace Zelto::Test {
namespace {

using enum LayoutObjectType;

/// What a test compares of one kind of object, beyond its kind, its place and its bounds.
using Signature = std::function<std::string(const LayoutObject&)>;

// A failed read gives "-" rather than "", so a calculation that got lost in the copy cannot pass
// for one that is there but empty.
std::string Calc(const LayoutObject& object, int16_t number) {
    Text text;
    return object.GetCalculationText(text, number) ? std::string("-") : text.GetString().ToUTF8();
}

// Takes the text through LoadData and DBData, so the one helper serves text objects and buttons
// alike.
std::string StoredText(const ExtendedData& object) {
    DBData data;
    object.LoadData(data);
    return data.GetAsText().GetString().ToUTF8();
}

// Adds to the two-file fixture a value list in each file, a builder for the layout with every
// kind, and the copy and paste steps for a chosen grammar version. The two lists share one UUID,
// which ties the field's list in the first file to its counterpart in the second.
struct LayoutObjectKindsTest : LayoutTransferFixture {
    /// A layout with an object of every kind, containers within containers among them.
    HBAbstractKey AddEveryKind() {
        LayoutBuilder builder(File(), u"Every kind", customers.occurrence);
        // The values set from here on are not repeated in the checks: the signatures in
        // RoundTripEveryKind read them from both files and compare the results. A value can
        // therefore change freely, but a new object with a name needs a row in that table, or the
        // count of named objects no longer fits.
        auto& field = builder.AddField(customers.city);
        field.SetObjectName(u"field");
        field.SetDisplayType(FieldDisplayType::kPopUpMenu);
        field.SetValueListKey(valueList);
        field.SetFieldFlag(FieldLayoutObject::kFieldFlagAutoComplete, true);
        field.SetKeyboardType(3);
        Must(field.SetPlaceholderTextCalcText(Text(u"\"City\"")));

        builder.AddText(u"Dear <<Name>>").SetObjectName(u"text");
        auto& graphic = builder.Add<GraphicLayoutObject>({40, 40});
        graphic.SetObjectName(u"graphic");
        graphic.SetPictFormat(5);
        graphic.SetMixColor(0x102030);
        // One class stands for all four shapes, so only the type handed to the builder tells them
        // apart. The table checks that type for each name.
        const std::pair<LayoutObjectType, const char16_t*> shapes[] = {
            {kLine, u"line"}, {kRect, u"rectangle"}, {kRoundedRect, u"rounded"}, {kOval, u"oval"}};
        for (const auto& [type, name] : shapes) {
            auto& shape = builder.Add<ShapeLayoutObject>({30, 30}, nullptr, type);
            shape.SetObjectName(name);
            // The signature of "rectangle" is the only one among the shapes that reads the render
            // format; the other three rows compare just what all objects have in common.
            if (type == kRect) shape.SetRenderFormat(2);
        }

        // Three levels deep: the group holds an oval and an inner group, which in turn holds a
        // text. Passing the container as the parent is what nests an object, and Place later
        // reports "inner group" for the text and "group" for the inner group.
        auto& group = builder.Add<GroupLayoutObject>({200, 60});
        group.SetObjectName(u"group");
        builder.Add<ShapeLayoutObject>({20, 20}, &group, kOval).SetObjectName(u"in group");
        auto& inner = builder.Add<GroupLayoutObject>({100, 30}, &group);
        inner.SetObjectName(u"inner group");
        builder.AddText(u"Deep", &inner).SetObjectName(u"in inner group");

        builder.AddPortal(invoices.occurrence, {invoices.item, invoices.amount}).SetObjectName(u"portal");
        auto& button = builder.AddButton(u"Greet", script);
        button.SetObjectName(u"button");
        // Calculation 0 is the script's parameter; the signature of "button" reads it back under
        // the same number.
        Must(button.GetScriptStep().SetCalculation(builder.Layout().GetObjectStore(), KUnknown, Text(u"\"hi\""),
                                                   DBDataType::kText, 0));
        button.GetScriptStep().SetExternalID(2);

        auto& viewer = builder.Add<ExternalLayoutObject>({200, 100});
        viewer.SetObjectName(u"viewer");
        viewer.SetExternalTypeID(QuadChar::kObjType_Webviewer);
        // Calculations 0 and 3 are set and 1 is left out. The signature of "viewer" reads 0, 1 and
        // 3, so a copy that closes the gap or moves a calculation to another number fails.
        Must(viewer.SetCalculation(Text(u"\"https://example.com\""), DBDataType::kText, 0));
        Must(viewer.SetCalculation(Text(u"1 + 2"), DBDataType::kText, 3));
        auto& chart = builder.Add<ExternalLayoutObject>({200, 100});
        chart.SetObjectName(u"chart");
        chart.SetExternalTypeID(QuadChar::kObjType_Chart);
        auto& plugIn = builder.Add<ExternalLayoutObject>({200, 100});
        plugIn.SetObjectName(u"plug-in");
        plugIn.SetExternalTypeID(QuadChar::FromText(u"XPLG"));
        // Subtype and flags differ (3 and 5), so a copy that swaps the two shows in the signature.
        plugIn.SetExternalSubType(3);
        plugIn.SetExternalFlags(5);

        auto& opener = builder.Add<PopoverButtonLayoutObject>();
        opener.SetObjectName(u"opener");
        auto& popover = builder.Add<PopoverLayoutObject>({290, 200});
        popover.SetObjectName(u"popover");
        // The highest of the 32 bits is set, which makes the number 2147549185, more than a signed
        // 32-bit integer holds. Flags written or read as signed numbers would not come back the
        // same.
        popover.SetPopoverFlags(0x80010001);
        popover.SetPosition(PopoverLayoutObject::Edge::kBottom);
        Must(popover.SetTitleCalcText(Text(u"\"Details\"")));
        // Sets up the pair that the end of RoundTripEveryKind checks from both sides: the button
        // holds the popover's key and the popover holds the button's.
        opener.LinkPopover(popover);
        builder.AddField(customers.name, &popover).SetObjectName(u"in popover");
        builder.Add<ScriptStepButtonLayoutObject>(LayoutBuilder::kObjectSize, &popover)
            .SetObjectName(u"popover button");

        auto& bar = builder.Add<SegmentedBarLayoutObject>({300, 30});
        bar.SetObjectName(u"bar");
        // The middle segment becomes the active one, so a copy that falls back to the first or the
        // last segment is found out.
        for (const char16_t* name : {u"first segment", u"second segment", u"third segment"}) {
            auto& segment = builder.Add<ScriptStepButtonLayoutObject>({100, 30}, &bar);
            segment.SetObjectName(name);
            // These steps are not Perform Script, so in the run with the first grammar version
            // they go through the older form of a step.
            segment.GetScriptStep().SetId(StepId::kGoToLayout);
            // The name is a plain pointer, and comparing it with a literal would compare
            // addresses; making it a unistring compares the characters.
            if (unistring(name) == u"second segment") bar.SetActiveSegmentKey(segment.GetKey());
        }

        auto& slides = builder.Add<DotLayoutObject>({420, 320});
        slides.SetObjectName(u"slides");
        slides.SetDotFlags(6);
        DotLayoutObject::Panel* firstSlide = slides.CreatePanel();
        firstSlide->SetObjectName(u"first slide");
        firstSlide->SetPanelFlags(1);
        slides.CreatePanel()->SetObjectName(u"second slide");
        // The tab control lies in the first slide, and the nested portal in the first tab. The
        // longest chain is thus slides, first slide, tabs, first tab, nested portal, nested row
        // field: six objects, each found in the copy under the same container.
        auto& tabs = builder.Add<TabLayoutObject>({400, 300}, firstSlide);
        tabs.SetObjectName(u"tabs");
        tabs.SetTabFlags(0x150);
        tabs.SetTabHeight(24);
        // A negative value, so that a loss of the sign on the way through the document shows.
        tabs.SetTabWidthModifier(-3);
        TabLayoutObject::Panel* firstTab = tabs.CreatePanel();
        firstTab->SetObjectName(u"first tab");
        Must(firstTab->SetPanelCalcText(Text(u"\"First\"")));
        TabLayoutObject::Panel* secondTab = tabs.CreatePanel();
        secondTab->SetObjectName(u"second tab");
        secondTab->SetTabLeftEdge(80);
        secondTab->SetTabWidth(70);
        Must(secondTab->SetPanelCalcText(Text(u"\"Second\"")));
        // The second panel is the default, since the first would also be right by chance if the
        // copy lost the setting.
        tabs.SetDefaultPanel(*secondTab);
        auto& nested = builder.Add<PortalLayoutObject>({300, 100}, firstTab);
        nested.SetObjectName(u"nested portal");
        // This portal is added as a bare object instead of through AddPortal, so its table
        // occurrence and its row count have to be set by hand.
        nested.SetTableAliasKey(invoices.occurrence);
        nested.SetRawRowCount(4);
        builder.AddField(invoices.item, &nested).SetObjectName(u"nested row field");
        return builder.Commit();
    }

    /// The name of the object's container, "" for the top of the layout.
    static std::string Place(const LayoutObject& object) {
        const ContainerLayoutObject* parent = object.GetParent();
        // The root of a layout is a container too, but has no parent itself. An object right below
        // it therefore gives "", while "in group" gives "group"; a container without a name also
        // gives "".
        return parent && parent->GetParent() ? parent->GetObjectName().ToUTF8() : "";
    }

    /// The objects of a document without what tells two files apart: identities, digests and the keys that each
    /// store gives its objects in an order of its own.
    static std::string ComparableObjects(const std::string& document) {
        // An id is dropped only where a type attribute follows it, so ids elsewhere, such as those
        // of scripts, stay part of the comparison. The match swallows the attribute's name as
        // well: ` id="12" type="Text"` becomes `#"Text"`, which keeps the type's value comparable.
        static const std::regex variable(" hash=\"[^\"]*\"| id=\"[0-9]+\" type=|<id>[0-9]+</id>");
        const size_t begin = document.find("<PartsList");
        const size_t end = document.find("</PartsList>");
        // Without a parts list the whole document comes back, so that a comparison fails with the
        // text in view instead of finding two empty strings equal.
        if (begin == std::string::npos || end == std::string::npos) return document;
        return std::regex_replace(WithoutIdentity(document.substr(begin, end - begin)), variable, "#");
    }

    /// The layout as a document of that grammar version, from the first file or from `file`.
    std::string CopyIn(const ObjectTransferXMLVersion& version, const HBAbstractKey& key, TFFileUser* file = nullptr) {
        // The catalog and the transfer must belong to the same file, so both are taken from this
        // one choice.
        TFFileUser& from = file ? *file : File();
        const auto transfer = MakeLayoutTransfer(from, version);
        const unistring text = version.GetAsString();
        return WriteMembers(*transfer, from.GetLayoutCatalog(), {key}, u"LayoutCatalog", text.c_str());
    }
    void PasteIn(const ObjectTransferXMLVersion& version, const std::string& document, TFFileUser& into) {
        const auto transfer = MakeLayoutTransfer(into, version);
        // The list for the keys has to be in place before the members are read. A test that pastes
        // in a loop clears `pasted` itself before each turn.
        transfer->SetKeys(&pasted);
        ReadMembers(*transfer, into.GetLayoutCatalog(), document);
    }
    // Writes the layout with every kind, reads it into the second file and compares each named
    // object: kind, container, bounds, flags, UUID and its signature. Then it writes the copy
    // again and compares the two documents, which catches what the signatures do not read.
    void RoundTripEveryKind(const ObjectTransferXMLVersion& version);
    /// The attributes of a copy of every kind that a paste into another file leaves unread but for those that the
    /// readers pass over on purpose, by their places.
    std::string UnreadAttributesOfEveryKind(const ObjectTransferXMLVersion& version);

    LayoutObjectKindsTest() {
        // The constructor's body runs after the member initialisers, so both lists exist by now
        // although they are declared further down. With one UUID for both, the pasted field has to
        // end up with secondValueList, as RoundTripEveryKind checks.
        DBValueList(second->GetValueListCatalog(), secondValueList)
            .SetUUID(DBValueList(File().GetValueListCatalog(), valueList).GetUUID(true), false);
    }

    // Both lists have the same name and the same items, and differ in the file they belong to.
    HBAbstractKey valueList = AddValueList(File(), u"Cities", u"Oslo\nRome");
    HBAbstractKey secondValueList = AddValueList(second.File(), u"Cities", u"Oslo\nRome");
};

void LayoutObjectKindsTest::RoundTripEveryKind(const ObjectTransferXMLVersion& version) {
    const HBAbstractKey key = AddEveryKind();
    const std::string document = CopyIn(version, key);
    PasteIn(version, document, second.File());
    // The layout must arrive under its old key, because `key` opens the layout in both files
    // below. With a different key the remaining checks would look at the wrong member, hence the
    // assertion.
    ASSERT_EQ(pasted, std::vector<HBAbstractKey>{key});
    second.Reopen();

    const TFLayout source(Layouts(), key);
    const TFLayout copy(second.Layouts(), key);
    // Both stores are references into the layouts above, so the layouts must stay in scope for as
    // long as a store or one of its objects is used.
    const LayoutObjectStore& from = source.GetObjectStore();
    const LayoutObjectStore& to = copy.GetObjectStore();

    // One row for each named object. The type is what the copy must have; the signature is run on
    // the original and on the copy, and the two strings must be equal.
    struct Kind {
        const char16_t* name;
        LayoutObjectType type;
        Signature signature;
    };
    // Gives the same empty string for both objects, so such a row rests on the checks that are
    // common to all kinds.
    const Signature none = [](const LayoutObject&) { return std::string(); };
    // The signed id also carries whether the step is enabled: a disabled step has the negative of
    // its id. A segment that comes back disabled is thus noticed without a check of its own.
    const Signature steps = [](const LayoutObject& object) {
        const ScriptStep& step = object.As<ScriptStepButtonLayoutObject>()->GetScriptStep();
        return std::to_string(step.GetSignedID()) + ' ' + std::to_string(step.GetExternalID()) + ' ' +
               std::to_string(step.GetFlags());
    };
    const std::vector<Kind> kinds = {
        {u"field", kField,
         [&](const LayoutObject& object) {
             const auto& field = *object.As<FieldLayoutObject>();
             Text placeholder;
             (void)field.GetPlaceholderTextCalcText(placeholder);
             std::ostringstream out;
             // The value list is only tested for being there, since each file has a key of its own
             // for it; which list it is gets checked after the loop. The key of the field,
             // however, is compared as a number and must be the same in both files.
             out << field.GetFieldSpec().GetFieldKey().GetSerialKeyValue() << ' ' << field.GetFieldFlags() << ' '
                 << int(field.GetDisplayType()) << ' ' << int(field.GetKeyboardType()) << ' '
                 << (field.GetValueListKey() != KNull) << ' ' << placeholder.GetString().ToUTF8();
             return out.str();
         }},
        {u"text", kText,
         [&](const LayoutObject& object) {
             const auto& text = *object.As<TextLayoutObject>();
             return std::to_string(text.GetTextFlags()) + ' ' + StoredText(text);
         }},
        {u"graphic", kGraphic,
         [](const LayoutObject& object) {
             const auto& graphic = *object.As<GraphicLayoutObject>();
             return std::to_string(graphic.GetPictFormat()) + ' ' + std::to_string(graphic.GetMixColor());
         }},
        {u"line", kLine, none},
        {u"rectangle", kRect,
         [](const LayoutObject& object) { return std::to_string(object.As<ShapeLayoutObject>()->GetRenderFormat()); }},
        {u"rounded", kRoundedRect, none},
        {u"oval", kOval, none},
        {u"group", kGroup, none},
        {u"in group", kOval, none},
        {u"inner group", kGroup, none},
        {u"in inner group", kText, none},
        {u"portal", kPortal,
         [](const LayoutObject& object) {
             const auto& portal = *object.As<PortalLayoutObject>();
             // The number of children is part of the string, so a row field lost from the portal
             // shows even though the fields AddPortal makes have no names.
             return std::to_string(portal.GetTableAliasKey().GetSerialKeyValue()) + ' ' +
                    std::to_string(portal.GetRowCount()) + ' ' + std::to_string(portal.Size());
         }},
        {u"button", kButton,
         [&](const LayoutObject& object) {
             const auto& button = *object.As<ScriptStepButtonLayoutObject>();
             const ScriptStep& step = button.GetScriptStep();
             // The step's calculation is read through the store that holds the button, so each of
             // the two objects has to bring its own store.
             const LayoutObjectStore& store = *button.GetLayoutObjectStore();
             Text parameter;
             HBAbstractKey context = KUnknown;
             (void)step.GetCalculationText(store, context, parameter, 0);
             // The reference key is compared as a number, which works because the script has the
             // same key in both files.
             return std::to_string(step.GetSignedID()) + ' ' + std::to_string(step.GetExternalID()) + ' ' +
                    std::to_string(step.GetReferenceKey().GetSerialKeyValue()) + ' ' + parameter.GetString().ToUTF8() +
                    ' ' + StoredText(button);
         }},
        {u"viewer", kExternal,
         [](const LayoutObject& object) { return Calc(object, 0) + ' ' + Calc(object, 1) + ' ' + Calc(object, 3); }},
        {u"chart", kExternal,
         [](const LayoutObject& object) {
             return object.As<ExternalLayoutObject>()->GetExternalTypeID().GetQuadAsText().ToUTF8();
         }},
        {u"plug-in", kExternal,
         [](const LayoutObject& object) {
             const auto& external = *object.As<ExternalLayoutObject>();
             return external.GetExternalTypeID().GetQuadAsText().ToUTF8() + ' ' +
                    std::to_string(external.GetExternalSubType()) + ' ' + std::to_string(external.GetExternalFlags());
         }},
        {u"opener", kPopoverButton, none},
        {u"popover", kPopover,
         [](const LayoutObject& object) {
             const auto& popover = *object.As<PopoverLayoutObject>();
             Text title;
             (void)popover.GetTitleCalcText(title);
             return std::to_string(popover.GetPopoverFlags()) + ' ' + std::to_string(int(popover.GetPosition())) + ' ' +
                    title.GetString().ToUTF8() + ' ' + std::to_string(popover.Size());
         }},
        {u"in popover", kField, none},
        {u"popover button", kButton, none},
        {u"bar", kSegmentedBar,
         [](const LayoutObject& object) {
             const auto& bar = *object.As<SegmentedBarLayoutObject>();
             // The active segment is a key, and keys of objects may differ between the files, so
             // it is turned into the segment's name. A key that leads nowhere gives "none", where
             // the original gives "second segment".
             const LayoutObject* active = bar.GetLayoutObjectStore()->Get(bar.GetActiveSegmentKey());
             return (active ? active->GetObjectName().ToUTF8() : "none") + ' ' + std::to_string(bar.Size());
         }},
        {u"first segment", kButton, steps},
        {u"second segment", kButton, steps},
        {u"third segment", kButton, steps},
        {u"slides", kDot,
         [](const LayoutObject& object) {
             const auto& slides = *object.As<DotLayoutObject>();
             return std::to_string(slides.GetDotFlags()) + ' ' + std::to_string(slides.Size());
         }},
        {u"first slide", kDotPanel,
         [](const LayoutObject& object) {
             return std::to_string(object.As<DotLayoutObject::Panel>()->GetPanelFlags());
         }},
        {u"second slide", kDotPanel, none},
        {u"tabs", kTab,
         [](const LayoutObject& object) {
             const auto& tabs = *object.As<TabLayoutObject>();
             const LayoutObject* preset = tabs.GetDefaultPanel();
             // The default panel is compared by its name for the same reason as a bar's active
             // segment. With the values of AddEveryKind the string begins "336 24 -3 second tab",
             // 336 being 0x150.
             return std::to_string(tabs.GetTabFlags()) + ' ' + std::to_string(tabs.GetTabHeight()) + ' ' +
                    std::to_string(tabs.GetTabWidthModifier()) + ' ' +
                    (preset ? preset->GetObjectName().ToUTF8() : "none") + ' ' + std::to_string(tabs.Size());
         }},
        {u"first tab", kTabPanel, none},
        {u"second tab", kTabPanel,
         [](const LayoutObject& object) {
             const auto& panel = *object.As<TabLayoutObject::Panel>();
             Text label;
             (void)panel.GetPanelCalcText(label);
             return std::to_string(panel.GetTabLeftEdge()) + ' ' + std::to_string(panel.GetTabWidth()) + ' ' +
                    label.GetString().ToUTF8();
         }},
        {u"nested portal", kPortal,
         [](const LayoutObject& object) { return std::to_string(object.As<PortalLayoutObject>()->GetRowCount()); }},
        {u"nested row field", kField, none},
    };
    size_t named = 0;
    // Adds one for each object with a name. Objects without one, such as the fields that AddPortal
    // puts in its portal, cannot be looked up by name and are left out of the table as well.
    for (const LayoutObject* object : from.GetRoot().GetPreorderList()) named += !object->GetObjectName().empty();
    // Guards the table against falling behind AddEveryKind: an object that is added there with a
    // name but has no row here would otherwise go unchecked without notice. At present both sides
    // come to 32.
    EXPECT_EQ(named, kinds.size()) << "every named object is in the table";

    for (const Kind& kind : kinds) {
        SCOPED_TRACE(unistring(kind.name).ToUTF8());
        const LayoutObject* original = from.FindObjectByName(kind.name);
        const LayoutObject* read = to.FindObjectByName(kind.name);
        // An assertion, since the checks below use both pointers; a missing object ends the whole
        // comparison, not just its own row.
        ASSERT_TRUE(original);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->GetType(), kind.type);
        EXPECT_EQ(Place(*read), Place(*original));
        EXPECT_EQ(read->GetBounds(), original->GetBounds());
        EXPECT_EQ(read->GetFlags(), original->GetFlags());
        EXPECT_EQ(to.GetUUID(read->GetKey(), false), from.GetUUID(original->GetKey(), true));
        EXPECT_EQ(kind.signature(*read), kind.signature(*original));
    }

    // The popover and its button name each other anew.
    const auto* opener = to.FindObjectByName(u"opener")->As<PopoverButtonLayoutObject>();
    const LayoutObject* popover = to.FindObjectByName(u"popover");
    EXPECT_EQ(opener->GetPopoverKey(), popover->GetKey());
    EXPECT_EQ(popover->As<PopoverLayoutObject>()->GetButtonKey(), opener->GetKey());
    // The script and the value list are those of the second file.
    EXPECT_EQ(to.FindObjectByName(u"button")->As<ScriptStepButtonLayoutObject>()->GetScriptStep().GetReferenceKey(),
              script);
    EXPECT_EQ(to.FindObjectByName(u"field")->As<FieldLayoutObject>()->GetValueListKey(), secondValueList);

    // A second write gives the same objects, and the same layout around them.
    const std::string again = CopyIn(version, key, &second.File());
    // Only the objects are compared first, so a difference among them can be told from one in the
    // layout around them.
    EXPECT_EQ(ComparableObjects(again), ComparableObjects(document));
    // The same pattern as in ComparableObjects, here applied to the whole document. A change to
    // what counts as variable has to be made in both places.
    static const std::regex variable(" hash=\"[^\"]*\"| id=\"[0-9]+\" type=|<id>[0-9]+</id>");
    EXPECT_EQ(std::regex_replace(WithoutIdentity(again), variable, "#"),
              std::regex_replace(WithoutIdentity(document), variable, "#"));
}

TEST_F(LayoutObjectKindsTest, EveryKindComesBackInAnotherFileWhereItStood) { RoundTripEveryKind(kCurrentXMLVersion); }

// Steps other than Perform Script then keep their older form.
TEST_F(LayoutObjectKindsTest, EveryKindComesBackInTheGrammarsFirstVersion) { RoundTripEveryKind(kTamrinXMLVersion); }

std::string LayoutObjectKindsTest::UnreadAttributesOfEveryKind(const ObjectTransferXMLVersion& version) {
    // The tree is kept for the whole method, because the readers leave their marks on it and
    // FindUnread later asks the same tree what they did not touch.
    const auto tree = Parse(CopyIn(version, AddEveryKind()));
    const auto transfer = MakeLayoutTransfer(second.File(), version);
    TF_XML_Result* root = tree->GetNextPeer(nullptr);
    // The members are the children of the root's first child, the catalog. Each is read into a new
    // layout of the second file, with one transfer for all of them.
    for (TF_XML_Result* member = tree->GetFirstChild(tree->GetFirstChild(root)); member; member = member->next)
        second.Layouts().MakeMember(KUnknown)->CallDeserializeFromXML(*tree, member, transfer.get());
    // Collects the places of attributes only; other unread entries in the list are skipped. An
    // empty string means that all is well, and when a test fails, the string itself says which
    // attributes were missed and where.
    std::string unread;
    for (const auto& each : tree->FindUnread(root, 40, &kPassedOverAttributes).names) {
        if (each.attribute) unread += " " + each.place.ToUTF8();
    }
    return unread;
}

// Finds attributes that the writer produces and no reader looks at, which a round trip alone can
// miss when the lost value does not enter a comparison.
TEST_F(LayoutObjectKindsTest, EveryKindReadsAllTheAttributesOfItsCopy) {
    EXPECT_EQ(UnreadAttributesOfEveryKind(kCurrentXMLVersion), "");
}

TEST_F(LayoutObjectKindsTest, EveryKindReadsAllTheAttributesOfItsCopyInTheGrammarsFirstVersion) {
    EXPECT_EQ(UnreadAttributesOfEveryKind(kTamrinXMLVersion), "");
}

/// Text that names an object, or the tab of a panel, by its key, which each file gives its objects anew.
std::string WithoutObjectKeys(const std::string& css) {
    // The first group is put back, so only the number goes: `tf_object_17` becomes `tf_object_#`.
    // The text before the number stays, and a rule for an object cannot be taken for one that
    // belongs to a tab.
    static const std::regex key("(tf_object_|v-tabsheet-tabitemcell-)[0-9]+");
    return std::regex_replace(css, key, "$1#");
}

/// The style of the object resolved through the layout's named styles and its theme, as CSS.
std::string ResolvedCSS(const LayoutObject& object, const DBFileUser& file) {
    return object.GetStyle().GetMergedStyle(true).SerializeToCSS(&file);
}

/// The browser client's CSS of the object's own style.
std::string WebCSS(const LayoutObject& object, const DBFileUser& file) {
    WCStyleParams params;
    params.perObject = true;
    // The path has one entry, the object's own type, with none of its containers. The rules it
    // leads to still name the object by its key, which is why the result goes through
    // WithoutObjectKeys.
    const ObjectTypePath path{ObjectStyle::GetObjectType(object).GetId()};
    return WithoutObjectKeys(object.GetStyle().SerializeToXWPCSS(file, params, &path, &object));
}

/// The styles of the object's conditional formats, as CSS.
std::string ConditionCSS(const LayoutObject& object, const DBFileUser& file) {
    std::vector<CFCondition> conditions;
    std::string css;
    if (!object.GetCFConditions(conditions)) return css;
    // The bar after each condition keeps their number visible: two conditions without any style
    // give "||", one gives "|", and an object without conditions gives "".
    for (const CFCondition& condition : conditions) css += condition.style.SerializeToCSS(&file) + "|";
    return css;
}

// Styles are compared in four forms for each object: its own style, the style resolved through
// named styles and theme, the browser client's CSS, and the styles of its conditions. Parts and
// the CSS of the whole layout follow.
TEST_F(LayoutObjectKindsTest, EveryObjectResolvesToTheSameStyleAndWebCSSInAnotherFile) {
    using namespace TFStyle;
    const HBAbstractKey key = AddEveryKind();
    {
        // Opens the layout that AddEveryKind has already committed, to add styles to it. The block
        // ends with the commit, before the copy is made, so the document has all of them.
        LayoutBuilder builder(File(), key);
        TFLayout& layout = builder.Layout();
        LayoutObjectStore& store = layout.GetObjectStore();
        // Each object a fill of its own, so that a style that lands on another object shows. Colours are picked as
        // bytes, as the web client writes them.
        int shade = 0;
        for (LayoutObject* object : store.GetRoot().GetPreorderList()) {
            // Steps of 6 give each object its own red and blue: the first gets 6 and 249, the
            // second 12 and 243. There is room for 42 objects; from the 43rd on, shade is 258 and
            // blue would fall below zero.
            shade += 6;
            object->GetStyle().SetValue(kSelf, kNormal, kBackgroundColor,
                                        Color(shade / 255.0f, 128 / 255.0f, (255 - shade) / 255.0f, 1));
        }
        LayoutObject& field = *store.FindObjectByName(u"field");
        field.GetStyle().SetValue(kSelf, kNormal, kBorderTopColor, Color(0, 0, 1, 1));
        unistring accent;
        // The field gets its border colour before this call, so the named style made from it has
        // that colour too. `accent` receives the style's key, which is not the name "Accent" and
        // is what objects store.
        ASSERT_EQ(layout.CreateNewStyle(u"Accent", field.GetStyle(), accent), Error::kNone);
        field.GetStyle().SetCustomStyleName(accent);
        store.FindObjectByName(u"in popover")->GetStyle().SetCustomStyleName(accent);
        // A second object uses the same named style but adds a hover colour of its own, so the
        // copy has to keep apart what is shared and what belongs to the object.
        store.FindObjectByName(u"in popover")->GetStyle().SetValue(kSelf, kHover, kBackgroundColor, Color(1, 0, 0, 1));

        CFCondition condition;
        condition.flags = CFCondition::kEnabled | CFCondition::kFillColor;
        condition.calculation = u"Customers::City = \"Oslo\"";
        condition.style.SetValue(kSelf, kNormal, kBackgroundColor, Color(1, 0.5f, 0, 1));
        field.SetCFConditions({condition});
        field.SetScriptTrigger(MakeTrigger(TriggerEvent::kOnObjectEnter, script));
        // A part with a style of its own, and an object in it.
        builder.AddPart(PartType::kHeader)
            .GetStyle()
            .SetValue(kSelf, kNormal, kBackgroundColor, Color(0, 64 / 255.0f, 128 / 255.0f, 1));
        builder.AddText(u"Title").SetObjectName(u"title");
        builder.Commit();
    }
    PasteIn(kCurrentXMLVersion, CopyIn(kCurrentXMLVersion, key), second.File());
    // The layout keeps its key here as well, and `key` opens both versions below.
    ASSERT_EQ(pasted, std::vector<HBAbstractKey>{key});
    second.Reopen();

    const TFLayout source(Layouts(), key);
    const TFLayout copy(second.Layouts(), key);
    const LayoutObjectStore& from = source.GetObjectStore();
    const LayoutObjectStore& to = copy.GetObjectStore();
    size_t compared = 0;
    for (const LayoutObject* original : from.GetRoot().GetPreorderList()) {
        // Objects without a name have no counterpart that could be looked up, so they are passed
        // over here; the CSS of the whole layout at the end takes them in.
        if (original->GetObjectName().empty()) continue;
        SCOPED_TRACE(original->GetObjectName().ToUTF8());
        const LayoutObject* read = to.FindObjectByName(original->GetObjectName());
        ASSERT_TRUE(read);
        // Each style is written out with the file it belongs to, never with the other one, since
        // the file is what its references are resolved against.
        EXPECT_EQ(read->GetStyle().SerializeToCSS(&second.File()), original->GetStyle().SerializeToCSS(&File()));
        EXPECT_EQ(ResolvedCSS(*read, second.File()), ResolvedCSS(*original, File()));
        EXPECT_EQ(WebCSS(*read, second.File()), WebCSS(*original, File()));
        EXPECT_EQ(ConditionCSS(*read, second.File()), ConditionCSS(*original, File()));
        ++compared;
    }
    // Keeps the loop from passing because it compared next to nothing. The layout has the 32 named
    // objects of AddEveryKind and the title, 33 in all; the bound is a lower one, so more objects
    // may be added.
    EXPECT_GE(compared, 31u);
    // An assertion, because the loop below uses the source's indexes on the copy's list.
    ASSERT_EQ(copy.GetPartList().GetCount(), source.GetPartList().GetCount());
    for (int16_t index = 0; index < source.GetPartList().GetCount(); ++index) {
        EXPECT_EQ(copy.GetPartList()[index].GetStyle().GetMergedStyle(true).SerializeToCSS(&second.File()),
                  source.GetPartList()[index].GetStyle().GetMergedStyle(true).SerializeToCSS(&File()))
            << index;
    }

    // The named style travels with the layout, and what its objects resolve to shows it.
    const LayoutObject& field = *to.FindObjectByName(u"field");
    EXPECT_NE(ResolvedCSS(field, second.File()).find("border-top-color"), std::string::npos);
    // One condition whose style came back empty would give exactly "|", the mark that ConditionCSS
    // puts after each condition.
    EXPECT_NE(ConditionCSS(field, second.File()), "|");
    const unistring accent = copy.GetKeyForNamedStyle(u"Accent");
    EXPECT_FALSE(accent.empty());
    // Both sides are keys within the copy: the field must name the style by the key under which
    // the pasted layout knows "Accent", or the name leads nowhere.
    EXPECT_EQ(field.GetStyle().GetCustomStyleName(), accent);

    // The whole layout gives the browser client the same CSS, parts and theme included.
    WCStyleParams params;
    // Compares the layouts as wholes, so rules that belong to no single object are covered. The
    // object keys in the rules are masked first, as they may differ between the files.
    EXPECT_EQ(WithoutObjectKeys(GetLayoutXWPCSS(copy, params)), WithoutObjectKeys(GetLayoutXWPCSS(source, params)));
}

}  // namespace
}  // namespace Zelto::Test

namespace Zelto::Test {
namespace {

/// The transfer with the object store of a pass in reach.
struct OpenLayouts : ObjectTransferLayouts {
    using ObjectTransferLayouts::mObjectStore;
};

// Calls the writer for single objects directly and compares its whole output with a literal,
// element by element and in order. A round trip would not notice a change that the reader and the
// writer make together.
TEST_F(LayoutObjectKindsTest, ControlsAreWrittenAsTheGrammarHasThemAlsoWithoutThePanelsTheyName) {
    LayoutBuilder builder(File(), u"Controls", customers.occurrence);
    // A tab control whose panels are gone names none: no panel has the index it writes.
    auto& bare = builder.Add<TabLayoutObject>({200, 100});
    bare.SetObjectName(u"bare");
    bare.SetTabFlags(0x50);
    auto& slides = builder.Add<DotLayoutObject>({200, 100});
    slides.SetObjectName(u"slides");
    slides.SetDotFlags(2);
    slides.CreatePanel()->SetObjectName(u"only");
    const HBAbstractKey key = builder.Commit();

    TFLayout layout(Layouts(), key);
    // The layout is opened for the writer and given up with Abort at the end, so the test leaves
    // the committed layout as it was.
    Must(layout.Open());
    OpenLayouts transfer;
    transfer.SetCatalogs(&Layouts(), &File().GetTableAliasCatalog());
    // No pass over the catalog runs here to provide the store, so it is set by hand before the
    // first object is written.
    transfer.mObjectStore = &layout.GetObjectStore();
    auto tree = MakeRefCounted<TF_XML_Results>();
    TF_XML_Result* root = tree->AddPeer(u"TFObjectTransfer", {});
    // The order is reversed on purpose: the writer puts each object in front of those already
    // below the same element, so "slides", written first, comes second in the expected text.
    for (const char16_t* name : {u"slides", u"bare"}) {
        transfer.XMLSerialize_Object(*tree, root, layout.GetObjectStore().FindObjectByName(name), layout);
    }
    // Here ids are removed altogether, with the UUID elements, since the expected text is a
    // literal and cannot know either.
    static const std::regex variable(" hash=\"[^\"]*\"| id=\"[0-9]+\"|<UUID>[^<]*</UUID>");
    // Flags are written as decimal numbers, so 0x50 appears as 80. The first control is 100 high
    // and starts at 10, and the next one follows 10 below its end, at 120. An empty member list is
    // still written, with a count of 0.
    EXPECT_EQ(std::regex_replace(Render(tree), variable, ""),
              "<TFObjectTransfer>"
              "<LayoutObject type=\"Tab Panel\" name=\"bare\" kind=\"11\">"
              "<Bounds top=\"10\" left=\"10\" bottom=\"110\" right=\"210\"></Bounds><Options>805306368</Options>"
              "<TabControl default=\"-1\" visible=\"-1\" height=\"0\" modifier=\"0\" Location=\"5\">"
              "<Options>80</Options><ObjectList membercount=\"0\"></ObjectList></TabControl></LayoutObject>"
              "<LayoutObject type=\"Slide Control\" name=\"slides\" kind=\"16\">"
              "<Bounds top=\"120\" left=\"10\" bottom=\"220\" right=\"210\"></Bounds><Options>805306368</Options>"
              "<SlideControl><Options>2</Options><ObjectList membercount=\"1\">"
              "<LayoutObject type=\"Panel\" name=\"only\" kind=\"17\">"
              "<Bounds top=\"0\" left=\"0\" bottom=\"0\" right=\"0\"></Bounds><Options>805306368</Options>"
              "<SlidePanel><Options>0</Options><ObjectList membercount=\"0\"></ObjectList></SlidePanel></LayoutObject>"
              "</ObjectList></SlideControl></LayoutObject></TFObjectTransfer>");
    layout.Abort();
}

// The data source points to a path where no file is, so the script behind the button cannot be
// looked up. Writing must leave the reference out, and reading must not settle for a local script
// that happens to fit.
TEST_F(LayoutObjectKindsTest, AScriptOfAnotherFileIsLookedUpThereAndNeverAmongTheLocalOnes) {
    // Gives each file a data source with the same name and path, but a key of its own, so the test
    // can tell which of the two the pasted button ends up with.
    const auto addArchive = [](TFFileUser& file) {
        DBFileReference source(file.GetFileRefCatalog());
        Must(source.Create());
        Must(source.SetName(u"Archive"));
        Must(source.SetUniversalPathList({UniversalPath::FromPosixPath("/nonexistent/archive.tfdb")}));
        Must(source.Commit());
        return source.GetKey();
    };
    const HBAbstractKey archive = addArchive(File());
    const HBAbstractKey secondArchive = addArchive(second.File());
    LayoutBuilder builder(File(), u"Remote", customers.occurrence);
    auto& remote = builder.AddButton(u"Remote", script);
    remote.SetObjectName(u"remote");
    ScriptStep& step = remote.GetScriptStep();
    step.SetExternalID(3);
    // From here on the button's script key counts in the archive and no longer in this file,
    // although the button was made with a local script.
    step.SetFileReferenceKey(builder.Layout().GetObjectStore(), archive);
    Must(step.SetCalculation(builder.Layout().GetObjectStore(), KUnknown, Text(u"\"p\""), DBDataType::kText, 0));
    const HBAbstractKey key = builder.Commit();

    // The other file does not open here: the button keeps only its choice and its parameter.
    std::string document = Copy(key);
    const size_t action = document.find("<action>");
    ASSERT_NE(action, std::string::npos) << document;
    // The cut ends before the closing tag, which is why the expected text has none. It holds
    // neither a data source nor a script reference, only the option 3 and the parameter.
    EXPECT_EQ(document.substr(action, document.find("</action>") - action),
              "<action><Options>3</Options><Calculation><Text><![CDATA[\"p\"]]></Text></Calculation>");

    // A document that names that file's script, whose id and name a script of this file has too.
    document.insert(action + std::string("<action>").size(),
                    "<DataSourceReference id=\"9\" name=\"Archive\"></DataSourceReference>"
                    "<ScriptReference id=\"1\" name=\"Greet\"></ScriptReference>");
    Paste(document, second.File());
    second.Reopen();
    const TFLayout copy(second.Layouts(), key);
    const LayoutObjectStore& store = copy.GetObjectStore();
    const ScriptStep& read = store.FindObjectByName(u"remote")->As<ScriptStepButtonLayoutObject>()->GetScriptStep();
    EXPECT_EQ(read.Id(), StepId::kPerformScript);
    EXPECT_EQ(read.GetExternalID(), 3);
    // The data source is found in the second file, by the name Archive, even though the file it
    // points to does not open.
    EXPECT_EQ(read.GetFileReferenceKey(store), secondArchive);
    EXPECT_NE(read.GetReferenceKey(), script);
    // The script stays unknown: its file cannot be asked, and the second file's own Greet, which
    // has the id and the name in the document, is not an answer.
    EXPECT_EQ(read.GetReferenceKey(), KUnknown);
}

// The counterpart to the test before: this time the other file exists and opens, so the script has
// to be found in it, under that file's key.
TEST_F(LayoutObjectKindsTest, AScriptOfAnotherFileThatOpensIsFoundThere) {
    // A file of tools, which both files name by the same data source.
    const UniversalPath path = UniversalPath::FromUserEntryFormat(Path().GetUserEntryFormat() + u".Tools");
    std::shared_ptr<DBFileUser> tools;
    Must(Session().CreateFileUser(path, Locale(), tools));
    auto& toolsFile = static_cast<TFFileUser&>(*tools);
    // Takes the first place in the tools file, so that Greet there gets a different key than the
    // local Greet. With equal keys the last check could not tell the two scripts apart, which the
    // assertion below makes sure of.
    AddScript(toolsFile, u"Setup");
    const HBAbstractKey remote = AddScript(toolsFile, u"Greet");
    ASSERT_NE(remote, script);
    // The name is a parameter, because the second file needs a source under another name first;
    // both lead to the same path.
    const auto addSource = [&](TFFileUser& file, const unistring& name) {
        DBFileReference source(file.GetFileRefCatalog());
        Must(source.Create());
        Must(source.SetName(name));
        Must(source.SetUniversalPathListFromString(path.GetUserEntryFormat()));
        Must(source.Commit());
        return source.GetKey();
    };
    const HBAbstractKey source = addSource(File(), u"Tools");
    // In the other file the data source has another key.
    addSource(second.File(), u"Spare");
    const HBAbstractKey secondSource = addSource(second.File(), u"Tools");
    ASSERT_NE(secondSource, source);

    LayoutBuilder builder(File(), u"Tools", customers.occurrence);
    auto& button = builder.AddButton(u"Remote", remote);
    button.SetObjectName(u"remote");
    // The key given to AddButton belongs to a script of the tools file. Only together with this
    // data source does it mean that script; without it, it would be taken for a key of the first
    // file.
    button.GetScriptStep().SetFileReferenceKey(builder.Layout().GetObjectStore(), source);
    const HBAbstractKey key = builder.Commit();
    const std::string document = Copy(key);
    // The data source is written here because its file opens, unlike in the test with the archive.
    EXPECT_NE(document.find("<DataSourceReference"), std::string::npos) << document;

    Paste(document, second.File());
    second.Reopen();
    const TFLayout copy(second.Layouts(), key);
    const LayoutObjectStore& store = copy.GetObjectStore();
    const ScriptStep& read = store.FindObjectByName(u"remote")->As<ScriptStepButtonLayoutObject>()->GetScriptStep();
    EXPECT_EQ(read.GetFileReferenceKey(store), secondSource) << "the data source of that name";
    EXPECT_EQ(read.GetReferenceKey(), remote) << "that file's script, not this file's of the same name";
}

/// The first file's layout "box" as a document, with the text of its one object replaced.
struct DocumentSurgery {
    // Cuts from the first opening tag to the last closing tag, both included, and puts the new
    // text there. The space after the name keeps longer element names that begin the same from
    // matching. The document must hold at least one object: without an opening tag the position is
    // npos and replace throws.
    static std::string WithObjects(std::string document, const std::string& objects) {
        const size_t begin = document.find("<LayoutObject ");
        const size_t end = document.rfind("</LayoutObject>") + std::string("</LayoutObject>").size();
        return document.replace(begin, end - begin, objects);
    }
};

// Pastes one doubtful element followed by a good one, for each case. The good one must come in
// whatever becomes of the first, which shows that an unreadable element does not end the reading
// of its list.
TEST_F(LayoutObjectKindsTest, ObjectsThatCannotBeReadAreLeftOutAndTheRestIsRead) {
    LayoutBuilder builder(File(), u"Box", customers.occurrence);
    // The box is only there to mark the spot that WithObjects replaces; it is in none of the
    // pasted documents.
    builder.Add<ShapeLayoutObject>({30, 30}, nullptr, kRect).SetObjectName(u"box");
    const HBAbstractKey key = builder.Commit();
    const std::string good = "<LayoutObject kind=\"5\" name=\"good\"><Rectangle/></LayoutObject>";
    // A popover without its button and a panel outside its control come in within a button or control of their own.
    const std::string held[] = {
        "<LayoutObject kind=\"15\" name=\"bad\"><ObjectList/></LayoutObject>",
        "<LayoutObject kind=\"12\" name=\"bad\"><TabPanel/></LayoutObject>",
        "<LayoutObject kind=\"17\" name=\"bad\"><SlidePanel/></LayoutObject>",
    };
    // The entries of `held` are repeated here as whole strings, because the loop recognises them
    // by their text. The tab control must stay the last entry, since the loop tells it by its
    // place.
    const std::string bad[] = {
        held[0],
        "<LayoutObject kind=\"7\" name=\"bad\"><Rectangle/></LayoutObject>",  // an oval without "Oval"
        held[1],
        held[2],
        "<LayoutObject kind=\"0\" name=\"bad\"></LayoutObject>",   // no kind
        "<LayoutObject kind=\"99\" name=\"bad\"></LayoutObject>",  // no such kind
        "<LayoutObject name=\"bad\"><Field/></LayoutObject>",      // no kind at all
        "<LayoutObject kind=\"11\" name=\"bad\"><TabControl default=\"7\" visible=\"-3\"/></LayoutObject>",
    };
    for (size_t index = 0; index < std::size(bad); ++index) {
        SCOPED_TRACE(bad[index]);
        // A new target for each case keeps the layout pasted in one turn from being found again in
        // the next.
        SmallSolution target;
        // `pasted` belongs to the fixture and would otherwise still hold the key of the turn
        // before, and the check for a single key would fail.
        pasted.clear();
        Paste(DocumentSurgery::WithObjects(Copy(key), bad[index] + good), target.File());
        ASSERT_EQ(pasted.size(), 1u);
        const TFLayout copy(target.Layouts(), pasted.front());
        std::vector<unistring> names;
        for (const LayoutObject* object : copy.GetObjectStore().GetRoot().GetPreorderList()) {
            names.push_back(object->GetObjectName());
        }
        // A tab control without panels is still a tab control.
        const bool kept = index + 1 == std::size(bad);
        // Such an object comes in one level down, within a button or control made for it. That
        // holder has no name and precedes it in preorder, hence the empty name before "bad" in the
        // expected list.
        const bool wrapped = std::find(std::begin(held), std::end(held), bad[index]) != std::end(held);
        const std::vector<unistring> expected = wrapped ? std::vector<unistring>{u"", u"bad", u"good"}
                                                : kept  ? std::vector<unistring>{u"bad", u"good"}
                                                        : std::vector<unistring>{u"good"};
        EXPECT_EQ(names, expected);
    }
}

// Builds the tree by hand with four times the allowed depth and passes it straight to the reader.
// What lies within the limit must come in, and what lies deeper must be dropped without failing
// the whole layout.
TEST_F(LayoutObjectKindsTest, ADocumentNestedDeeperThanAnyContainerIsReadOnlyAsDeepAsContainersGo) {
    LayoutBuilder builder(File(), u"Box", customers.occurrence);
    builder.Add<ShapeLayoutObject>({30, 30}, nullptr, kRect).SetObjectName(u"box");
    const HBAbstractKey key = builder.Commit();
    // Groups within groups, each in the next one's member list, far deeper than a container may lie, and deeper
    // than a parser takes: such a tree comes from elsewhere.
    const auto tree = Parse(Copy(key));
    TF_XML_Result* layoutElement = tree->GetFirstChild(tree->GetFirstChild(tree->GetNextPeer(nullptr)));
    TF_XML_Result* part = tree->GetFirstChild(tree->GetNextChildByName(u"PartsList", layoutElement));
    TF_XML_Result* list = tree->GetNextChildByName(u"ObjectList", part);
    // Takes the box out, so that the list begins empty and holds nothing but the chain of groups.
    tree->DeleteChild(list, tree->GetFirstChild(list));
    constexpr size_t kDepth = ContainerLayoutObject::kMaxNestingDepth * 4;
    for (size_t level = 0; level < kDepth; ++level) {
        // Each turn adds a group to the current list and then makes the new group's own list the
        // current one, so the next group lands inside it. After the loop, `list` is the innermost.
        TF_XML_Result* group = tree->AddChild(u"LayoutObject", {}, list);
        tree->SetAttribute(u"kind", u"8", group);
        tree->SetAttribute(u"name", u"level " + unistring::NumToString(level), group);
        list = tree->AddChild(u"ObjectList", {}, tree->AddChild(u"GroupedButton", {}, group));
    }
    TF_XML_Result* core = tree->AddChild(u"LayoutObject", {}, list);
    tree->SetAttribute(u"kind", u"7", core);
    tree->SetAttribute(u"name", u"core", core);
    tree->AddChild(u"Oval", {}, core);

    const auto transfer = MakeLayoutTransfer(second.File());
    transfer->SetKeys(&pasted);
    // Reads the layout's element directly into a new member, without writing the tree out as text
    // in between.
    second.Layouts().MakeMember(KUnknown)->CallDeserializeFromXML(*tree, layoutElement, transfer.get());
    ASSERT_EQ(pasted.size(), 1u);
    const TFLayout copy(second.Layouts(), pasted.front());
    size_t deepest = 0;
    for (const LayoutObject* object : copy.GetObjectStore().GetRoot().GetPreorderList()) {
        size_t depth = 0;
        // Counts an object's ancestors, the root included: an object at the top of the layout has
        // depth 1, one in a group at the top has 2.
        for (const LayoutObject* parent = object->GetParent(); parent; parent = parent->GetParent()) ++depth;
        deepest = std::max(deepest, depth);
    }
    // More than 1 means that at least one group came in within another, so the reader did not
    // simply drop the whole chain.
    EXPECT_GT(deepest, 1u);
    // The one on top of the limit is the root, which the count of ancestors includes.
    EXPECT_LE(deepest, ContainerLayoutObject::kMaxNestingDepth + 1);
    // The oval lies in the innermost of all the groups, far past the limit, so it must be gone
    // with them.
    EXPECT_FALSE(copy.GetObjectStore().FindObjectByName(u"core"));
}

// A popover button's element carries its popover with it. Replacing the button must thus replace
// the popover too, keep both keys and the popover's UUID, and leave no second popover or stray
// contents behind.
TEST_F(LayoutObjectKindsTest, AReplacedPopoverButtonBringsItsPopoverInPlaceOfTheOldOne) {
    LayoutBuilder builder(File(), u"Opener", customers.occurrence);
    auto& opener = builder.Add<PopoverButtonLayoutObject>();
    opener.SetObjectName(u"opener");
    auto& popover = builder.Add<PopoverLayoutObject>({290, 200});
    popover.SetObjectName(u"popover");
    opener.LinkPopover(popover);
    builder.AddField(customers.name, &popover).SetObjectName(u"inside");
    const HBAbstractKey key = builder.Commit();
    Paste(Copy(key), second.File());
    second.Reopen();

    // The source's button changes; its element replaces the pasted one.
    TFLayout source(Layouts(), key);
    Must(source.Open());
    auto* changed = source.GetObjectStore().FindObjectByName(u"popover")->As<PopoverLayoutObject>();
    // The change is made to the popover, although only the button is written out below; the new
    // title can reach the second file only by way of the button's element.
    Must(changed->SetTitleCalcText(Text(u"\"New title\"")));
    OpenLayouts writer;
    writer.SetCatalogs(&Layouts(), &File().GetTableAliasCatalog());
    writer.mObjectStore = &source.GetObjectStore();
    auto written = MakeRefCounted<TF_XML_Results>();
    TF_XML_Result* root = written->AddPeer(u"TFObjectTransfer", {});
    written->SetAttribute(u"version", u"2.3.0.0", root);
    writer.XMLSerialize_Object(*written, root, source.GetObjectStore().FindObjectByName(u"opener"), source);
    // The new title is in the written tree by now. The source is given up, so the first file keeps
    // the old title.
    source.Abort();
    const auto tree = Parse(Render(written));

    const TFLayout before(second.Layouts(), key);
    const LayoutObject* oldButton = before.GetObjectStore().FindObjectByName(u"opener");
    const LayoutObject* oldPopover = before.GetObjectStore().FindObjectByName(u"popover");
    // The keys are noted before the replacement, because the checks afterwards look the objects up
    // by exactly these.
    const HBAbstractKey buttonKey = oldButton->GetKey();
    const HBAbstractKey popoverKey = oldPopover->GetKey();
    const UUniqueID popoverUUID = before.GetObjectStore().GetUUID(popoverKey, true);

    const auto transfer = MakeLayoutTransfer(second.File());
    // The first key names the layout, the second the object in it that gives way. With null for
    // the first, as in the test of pictures, the second names a whole layout.
    transfer->SetReplacementMode(&key, &buttonKey);
    EXPECT_EQ(transfer->Replace(*tree, tree->GetFirstChild(tree->GetNextPeer(nullptr))), Error::kNone);
    uint64_t created = 0, modified = 0, replaced = 0;
    transfer->GetActionCounts(created, modified, replaced);
    // One element was handed over, yet two replacements are counted: the button and the popover
    // that came with it. The field within the popover adds none.
    EXPECT_EQ(replaced, 2u);

    second.Reopen();
    const TFLayout after(second.Layouts(), key);
    const LayoutObjectStore& store = after.GetObjectStore();
    const auto* button = store.Get(buttonKey)->As<PopoverButtonLayoutObject>();
    ASSERT_TRUE(button);
    EXPECT_EQ(button->GetPopoverKey(), popoverKey);
    const auto* newPopover = store.Get(popoverKey)->As<PopoverLayoutObject>();
    ASSERT_TRUE(newPopover);
    EXPECT_EQ(newPopover->GetButtonKey(), buttonKey);
    // The popover has new contents but remains the same object to others, so its UUID must outlast
    // the replacement.
    EXPECT_EQ(store.GetUUID(popoverKey, true), popoverUUID);
    Text title;
    Must(newPopover->GetTitleCalcText(title));
    EXPECT_EQ(title.GetString(), u"\"New title\"");
    size_t insides = 0;
    for (const LayoutObject* object : store.GetRoot().GetPreorderList())
        insides += object->GetObjectName() == u"inside";
    // Two would mean that the old popover's field stayed next to the new one, none that the new
    // popover came without its contents.
    EXPECT_EQ(insides, 1u);
}

// Follows the reference count of one library picture through a paste, the replacement of the whole
// layout and the replacement of a single object. A count that is too high keeps a picture nobody
// uses; one that is too low puts a picture at risk that is still in use.
TEST_F(LayoutObjectKindsTest, PicturesAreFoundInTheOtherFilesLibraryAndEachObjectTakesOneReference) {
    // Copies name pictures by their content; the other file has the same one.
    DBBinaryData picture;
    // The bytes need not form a real picture, as nothing here draws it; it matters only that both
    // files store the same content.
    const std::string bytes(200, 'p');
    Must(picture.InsertStream(QuadChar::kType_PNG, BlobProxy(bytes.data(), bytes.size())));
    Must(picture.Save(File()));
    const HBAbstractKey libraryKey = picture.GetLibraryKey();
    DBBinaryData same = picture;
    Must(same.Save(second.File()));
    const HBAbstractKey secondKey = same.GetLibraryKey();
    // Saving may already count as a use, so the checks below are relative to this number.
    const uint32_t references = DBLibraryMember(second->GetLibraryCatalog(), secondKey).GetReferenceCount();

    LayoutBuilder builder(File(), u"Pictures", customers.occurrence);
    auto& graphic = builder.Add<GraphicLayoutObject>({40, 40});
    graphic.SetObjectName(u"graphic");
    graphic.SetLibraryKey(libraryKey);
    auto& button = builder.AddButton(u"Label", script);
    button.SetObjectName(u"button");
    button.SetLibraryKey(libraryKey);
    button.SetDisplayType(ButtonLayoutObject::DisplayType::kIconLeft);
    button.SetIconSize(16);
    button.SetButtonFlag(ButtonLayoutObject::kButtonFlagLabelCalc, true);
    Must(button.SetLabelCalcText(Text(u"Customers::Name & \"!\"")));
    const HBAbstractKey key = builder.Commit();

    const std::string document = Copy(key);
    Paste(document, second.File());
    second.Reopen();
    const TFLayout copy(second.Layouts(), key);
    const LayoutObjectStore& store = copy.GetObjectStore();
    const auto* readGraphic = store.FindObjectByName(u"graphic")->As<GraphicLayoutObject>();
    const auto* readButton = store.FindObjectByName(u"button")->As<ScriptStepButtonLayoutObject>();
    EXPECT_EQ(readGraphic->GetLibraryKey(), secondKey);
    EXPECT_EQ(readButton->GetLibraryKey(), secondKey);
    // One reference for the graphic and one for the button, though both name the same picture.
    EXPECT_EQ(DBLibraryMember(second->GetLibraryCatalog(), secondKey).GetReferenceCount(), references + 2);

    EXPECT_EQ(readButton->GetDisplayType(), ButtonLayoutObject::DisplayType::kIconLeft);
    EXPECT_EQ(readButton->GetIconSize(), 16u);
    EXPECT_TRUE(readButton->HasButtonFlag(ButtonLayoutObject::kButtonFlagLabelCalc));
    Text label;
    Must(readButton->GetLabelCalcText(label));
    EXPECT_EQ(label.GetString(), u"Customers::Name & \"!\"");

    // Replaced, old objects give up their pictures once the layout is stored without them.
    const auto referencesNow = [&] {
        return DBLibraryMember(second->GetLibraryCatalog(), secondKey).GetReferenceCount();
    };
    auto whole = MakeLayoutTransfer(second.File());
    whole->SetCatalogMemberKey(&key);
    whole->SetReplacementMode(nullptr, &key);
    const ParsedMember member = FirstMember(document);
    EXPECT_EQ(whole->Replace(*member.tree, member.element), Error::kNone);
    // The count stays at two more than at the start: the new graphic and button take two
    // references, and the old ones give back theirs. Without that it would be four more.
    EXPECT_EQ(referencesNow(), references + 2);
    // Looked up after the whole layout has been replaced, so it is the key of the graphic that is
    // there now.
    const HBAbstractKey graphicKey =
        TFLayout(second.Layouts(), key).GetObjectStore().FindObjectByName(u"graphic")->GetKey();
    auto one = MakeLayoutTransfer(second.File());
    one->SetCatalogMemberKey(&key);
    one->SetReplacementMode(&key, &graphicKey);
    const auto box = Parse("<LayoutObject kind=\"5\" name=\"box\"><Rectangle/></LayoutObject>");
    // A rectangle without a picture takes the graphic's place. Only the button's reference is
    // left, so the count drops from two above the start to one.
    EXPECT_EQ(one->Replace(*box, box->GetNextPeer(nullptr)), Error::kNone);
    EXPECT_EQ(referencesNow(), references + 1);
}

// Reads a button's element into an existing object found by name. It must change that object in
// place, and must neither create one nor go on to a later object when the first of that name is no
// button.
TEST_F(LayoutObjectKindsTest, AModifyActionReadsIntoTheFirstObjectOfItsNameWhenThatIsAButton) {
    LayoutBuilder builder(File(), u"Named", customers.occurrence);
    builder.AddField(customers.name).SetObjectName(u"twice");
    builder.AddButton(u"Second", script).SetObjectName(u"twice");
    builder.AddButton(u"Only", script).SetObjectName(u"only");
    const HBAbstractKey key = builder.Commit();
    TFLayout layout(Layouts(), key);
    Must(layout.Open());
    OpenLayouts transfer;
    transfer.SetCatalogs(&Layouts(), &File().GetTableAliasCatalog());
    transfer.mObjectStore = &layout.GetObjectStore();
    LayoutObjectStore& store = layout.GetObjectStore();
    // Compared after each case: a name that is not found, or belongs to another kind of object,
    // must not lead to a new object.
    const size_t objects = store.GetObjectCount();

    // In the first case the element says "ONLY" and the object is called "only": case does not
    // count when the name is looked up.
    const struct {
        const char* element;
        const char16_t* found;  // null: nothing is read
    } cases[] = {
        {R"(<LayoutObjectReference name="ONLY"><Button><Options>5</Options></Button></LayoutObjectReference>)",
         u"only"},
        // The first object of that name is a field.
        {R"(<LayoutObjectReference name="twice"><Button><Options>5</Options></Button></LayoutObjectReference>)",
         nullptr},
        {R"(<LayoutObjectReference name=""><Button><Options>5</Options></Button></LayoutObjectReference>)", nullptr},
        {R"(<LayoutObjectReference name="none"><Button><Options>5</Options></Button></LayoutObjectReference>)",
         nullptr},
        {R"(<Elsewhere name="only"><Button><Options>5</Options></Button></Elsewhere>)", nullptr},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.element);
        const auto tree = Parse(std::string("<TFObjectTransfer>") + example.element + "</TFObjectTransfer>");
        LayoutObject* read = transfer.XMLDeserialize_Object_Button(
            *tree, tree->GetFirstChild(tree->GetNextPeer(nullptr)), nullptr, &store.GetRoot(), layout);
        EXPECT_EQ(read, example.found ? store.FindObjectByName(example.found) : nullptr);
        if (read) {
            EXPECT_EQ(read->As<ButtonLayoutObject>()->GetButtonFlags(), 5u);
        }
        EXPECT_EQ(store.GetObjectCount(), objects);
    }
    uint64_t created = 0, modified = 0, replaced = 0;
    transfer.GetActionCounts(created, modified, replaced);
    // Reading into an existing object is not counted as a replacement.
    EXPECT_EQ(replaced, 0u);
    layout.Abort();
}

// Writes one step in the first version's form, compares the text with a literal and reads the text
// back, so order and values are checked on their own and then once more through the reader.
TEST_F(LayoutObjectKindsTest, StepsOfButtonsInTheGrammarsFirstVersionKeepTheirParametersInTheirOwnOrder) {
    LayoutBuilder builder(File(), u"Steps", customers.occurrence);
    auto& button = builder.AddButton(u"Go", script);
    button.SetObjectName(u"go");
    ScriptStep& step = button.GetScriptStep();
    step.SetId(StepId::kGoToLayout);
    step.SetExternalID(1);
    const HBAbstractKey key = builder.Commit();
    TFLayout layout(Layouts(), key);
    Must(layout.Open());
    OpenLayouts transfer;
    transfer.SetCatalogs(&Layouts(), &File().GetTableAliasCatalog());
    // Must be set before the step is written and stays set for reading it back; the form with the
    // step's id, name and parameter list belongs to this version.
    transfer.SetXMLVersion(kTamrinXMLVersion);
    transfer.mObjectStore = &layout.GetObjectStore();
    auto tree = MakeRefCounted<TF_XML_Results>();
    TF_XML_Result* root = tree->AddPeer(u"Button", {});
    auto* read = layout.GetObjectStore().FindObjectByName(u"go")->As<ScriptStepButtonLayoutObject>();
    // Done on the opened layout after the commit, so it affects only the object that is written
    // here and goes away with Abort.
    read->GetScriptStep().SetStepEnabled(false);
    transfer.XMLSerialize_Object_Step(*tree, root, &read->GetScriptStep(), read, layout);
    // The layout reference, then the transition; a disabled step keeps its id positive.
    const std::string written = Render(tree);
    EXPECT_EQ(written,
              "<Button><action><Step id=\"6\" name=\"Go to Layout\" enable=\"False\"><Options>64</Options>"
              "<ParameterValues membercount=\"2\">"
              "<Parameter type=\"LayoutReferenceContainer\"><LayoutReferenceContainer type=\"1\" "
              "kind=\"Original\"></LayoutReferenceContainer></Parameter>"
              "<Parameter type=\"Animation\"><Animation index=\"6\" name=\"\" value=\"0\" key=\"0\">"
              "</Animation></Parameter></ParameterValues></Step></action></Button>");
    const auto parsed = Parse(written);
    ScriptStep back;
    // Reads into a step that stands alone, so what it holds afterwards comes from the document and
    // not from the button.
    transfer.XMLDeserialize_Object_Step(*parsed, parsed->GetNextPeer(nullptr), back, layout);
    // In the document the id is positive and the state is an attribute of its own; in memory a
    // disabled step has the negative id, so the reader has to put the two together again.
    EXPECT_EQ(back.GetSignedID(), -static_cast<int16_t>(StepId::kGoToLayout));
    EXPECT_EQ(back.GetExternalID(), 1);
    EXPECT_EQ(back.GetFlags(), read->GetScriptStep().GetFlags());
    layout.Abort();
}

// The replacement text is set in both modes, but only packaging an add-on may use it. Copy and
// paste runs as the counterpart, where the same text must have no effect.
TEST_F(LayoutObjectKindsTest, WhileAnAddOnIsPackagedButtonsTakeThePackagersParameter) {
    LayoutBuilder builder(File(), u"Package", customers.occurrence);
    builder.AddButton(u"Plain", script).SetObjectName(u"plain");
    auto& given = builder.AddButton(u"Given", script);
    given.SetObjectName(u"given");
    // One button has a parameter of its own and the other has none, to show whether the packager's
    // text only fills a gap or also displaces what the document says.
    Must(given.GetScriptStep().SetCalculation(builder.Layout().GetObjectStore(), KUnknown, Text(u"\"own\""),
                                              DBDataType::kText, 0));
    const HBAbstractKey key = builder.Commit();
    const std::string document = Copy(key);

    for (const uint32_t mode :
         {ObjectTransferProcessingMode::kAddonPackage, ObjectTransferProcessingMode::kCopyPaste}) {
        SCOPED_TRACE(mode);
        SmallSolution target;
        // Lives outside the callback, since the transfer is given its address and goes on reading
        // the document after the callback has returned.
        DynTempXML_ProcessingInfo info{};
        info.processingMode = mode;
        pasted.clear();
        Paste(document, target.File(), [&](ObjectTransferBase& transfer) {
            transfer.SetProcessingInfo(&info);
            // The callback receives the base type, but the transfer of a layout is an
            // ObjectTransferLayouts, which is where the replacement text is set.
            static_cast<ObjectTransferLayouts&>(transfer).SetStepReplacementText(u"\"packaged\"");
        });
        ASSERT_EQ(pasted.size(), 1u);
        const TFLayout copy(target.Layouts(), pasted.front());
        const LayoutObjectStore& store = copy.GetObjectStore();
        const auto parameter = [&](const char16_t* name) {
            // Reads a step's parameter from the pasted layout. A step without one leaves the text
            // empty, which is what "plain" is expected to give after an ordinary paste.
            const ScriptStep& step = store.FindObjectByName(name)->As<ScriptStepButtonLayoutObject>()->GetScriptStep();
            HBAbstractKey context = KUnknown;
            Text text;
            (void)step.GetCalculationText(store, context, text, 0);
            return text.GetString();
        };
        const bool packaged = mode == ObjectTransferProcessingMode::kAddonPackage;
        EXPECT_EQ(parameter(u"plain"), packaged ? u"\"packaged\"" : u"");
        // A parameter of the document's own comes after it.
        EXPECT_EQ(parameter(u"given"), u"\"own\"");
    }
}

}  // namespace
}  // namespace Zelto::Test
