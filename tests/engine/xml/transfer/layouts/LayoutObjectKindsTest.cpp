#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "basekit/core/QuadChar.h"
#include "basekit/locale/Locale.h"
#include "basekit/text/Text.h"
#include "datacore/calc/DBData.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "datacore/schema/sources/DBFileReference.h"
#include "datacore/schema/valuelists/DBValueList.h"
#include "datacore/schema/valuelists/DBValueListCatalog.h"
#include "engine/layout/objects/buttons/PopoverButtonLayoutObject.h"
#include "engine/layout/objects/buttons/PopoverLayoutObject.h"
#include "engine/layout/objects/buttons/SegmentedBarLayoutObject.h"
#include "engine/layout/objects/kinds/ExternalLayoutObject.h"
#include "engine/layout/objects/kinds/GraphicLayoutObject.h"
#include "engine/layout/objects/kinds/GroupLayoutObject.h"
#include "engine/layout/objects/kinds/ShapeLayoutObject.h"
#include "engine/layout/objects/panels/DotLayoutObject.h"
#include "engine/layout/objects/panels/TabLayoutObject.h"
#include "engine/script/StepId.h"
#include "engine/xml/transfer/ObjectTransferXMLVersion.h"
#include "engine/xml/transfer/layouts/LayoutTransferFixture.h"
#include "engine/xml/transfer/layouts/ObjectTransferLayouts.h"

namespace Zelto::Test {
namespace {

using enum LayoutObjectType;

/// What a test compares of one kind of object, beyond its kind, its place and its bounds.
using Signature = std::function<std::string(const LayoutObject&)>;

std::string Calc(const LayoutObject& object, int16_t number) {
    Text text;
    return object.GetCalculationText(text, number) ? std::string("-") : text.GetString().ToUTF8();
}

std::string StoredText(const ExtendedData& object) {
    DBData data;
    object.LoadData(data);
    return data.GetAsText().GetString().ToUTF8();
}

struct LayoutObjectKindsTest : LayoutTransferFixture {
    /// A layout with an object of every kind, containers within containers among them.
    HBAbstractKey AddEveryKind() {
        LayoutBuilder builder(File(), u"Every kind", customers.occurrence);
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
        const std::pair<LayoutObjectType, const char16_t*> shapes[] = {
            {kLine, u"line"}, {kRect, u"rectangle"}, {kRoundedRect, u"rounded"}, {kOval, u"oval"}};
        for (const auto& [type, name] : shapes) {
            auto& shape = builder.Add<ShapeLayoutObject>({30, 30}, nullptr, type);
            shape.SetObjectName(name);
            if (type == kRect) shape.SetRenderFormat(2);
        }

        auto& group = builder.Add<GroupLayoutObject>({200, 60});
        group.SetObjectName(u"group");
        builder.Add<ShapeLayoutObject>({20, 20}, &group, kOval).SetObjectName(u"in group");
        auto& inner = builder.Add<GroupLayoutObject>({100, 30}, &group);
        inner.SetObjectName(u"inner group");
        builder.AddText(u"Deep", &inner).SetObjectName(u"in inner group");

        builder.AddPortal(invoices.occurrence, {invoices.item, invoices.amount}).SetObjectName(u"portal");
        auto& button = builder.AddButton(u"Greet", script);
        button.SetObjectName(u"button");
        Must(button.GetScriptStep().SetCalculation(builder.Layout().GetObjectStore(), KUnknown, Text(u"\"hi\""),
                                                   DBDataType::kText, 0));
        button.GetScriptStep().SetExternalID(2);

        auto& viewer = builder.Add<ExternalLayoutObject>({200, 100});
        viewer.SetObjectName(u"viewer");
        viewer.SetExternalTypeID(QuadChar::kObjType_Webviewer);
        Must(viewer.SetCalculation(Text(u"\"https://example.com\""), DBDataType::kText, 0));
        Must(viewer.SetCalculation(Text(u"1 + 2"), DBDataType::kText, 3));
        auto& chart = builder.Add<ExternalLayoutObject>({200, 100});
        chart.SetObjectName(u"chart");
        chart.SetExternalTypeID(QuadChar::kObjType_Chart);
        auto& plugIn = builder.Add<ExternalLayoutObject>({200, 100});
        plugIn.SetObjectName(u"plug-in");
        plugIn.SetExternalTypeID(QuadChar::FromText(u"XPLG"));
        plugIn.SetExternalSubType(3);
        plugIn.SetExternalFlags(5);

        auto& opener = builder.Add<PopoverButtonLayoutObject>();
        opener.SetObjectName(u"opener");
        auto& popover = builder.Add<PopoverLayoutObject>({290, 200});
        popover.SetObjectName(u"popover");
        popover.SetPopoverFlags(0x80010001);
        popover.SetPosition(PopoverLayoutObject::Edge::kBottom);
        Must(popover.SetTitleCalcText(Text(u"\"Details\"")));
        opener.LinkPopover(popover);
        builder.AddField(customers.name, &popover).SetObjectName(u"in popover");
        builder.Add<ScriptStepButtonLayoutObject>(LayoutBuilder::kObjectSize, &popover)
            .SetObjectName(u"popover button");

        auto& bar = builder.Add<SegmentedBarLayoutObject>({300, 30});
        bar.SetObjectName(u"bar");
        for (const char16_t* name : {u"first segment", u"second segment", u"third segment"}) {
            auto& segment = builder.Add<ScriptStepButtonLayoutObject>({100, 30}, &bar);
            segment.SetObjectName(name);
            segment.GetScriptStep().SetId(StepId::kGoToLayout);
            if (unistring(name) == u"second segment") bar.SetActiveSegmentKey(segment.GetKey());
        }

        auto& slides = builder.Add<DotLayoutObject>({420, 320});
        slides.SetObjectName(u"slides");
        slides.SetDotFlags(6);
        DotLayoutObject::Panel* firstSlide = slides.CreatePanel();
        firstSlide->SetObjectName(u"first slide");
        firstSlide->SetPanelFlags(1);
        slides.CreatePanel()->SetObjectName(u"second slide");
        auto& tabs = builder.Add<TabLayoutObject>({400, 300}, firstSlide);
        tabs.SetObjectName(u"tabs");
        tabs.SetTabFlags(0x150);
        tabs.SetTabHeight(24);
        tabs.SetTabWidthModifier(-3);
        TabLayoutObject::Panel* firstTab = tabs.CreatePanel();
        firstTab->SetObjectName(u"first tab");
        Must(firstTab->SetPanelCalcText(Text(u"\"First\"")));
        TabLayoutObject::Panel* secondTab = tabs.CreatePanel();
        secondTab->SetObjectName(u"second tab");
        secondTab->SetTabLeftEdge(80);
        secondTab->SetTabWidth(70);
        Must(secondTab->SetPanelCalcText(Text(u"\"Second\"")));
        tabs.SetDefaultPanel(*secondTab);
        auto& nested = builder.Add<PortalLayoutObject>({300, 100}, firstTab);
        nested.SetObjectName(u"nested portal");
        nested.SetTableAliasKey(invoices.occurrence);
        nested.SetRawRowCount(4);
        builder.AddField(invoices.item, &nested).SetObjectName(u"nested row field");
        return builder.Commit();
    }

    /// The name of the object's container, "" for the top of the layout.
    static std::string Place(const LayoutObject& object) {
        const ContainerLayoutObject* parent = object.GetParent();
        return parent && parent->GetParent() ? parent->GetObjectName().ToUTF8() : "";
    }

    /// The objects of a document without what tells two files apart: identities, digests and the keys that each
    /// store gives its objects in an order of its own.
    static std::string ComparableObjects(const std::string& document) {
        static const std::regex variable(" hash=\"[^\"]*\"| id=\"[0-9]+\" type=|<id>[0-9]+</id>");
        const size_t begin = document.find("<PartsList");
        const size_t end = document.find("</PartsList>");
        if (begin == std::string::npos || end == std::string::npos) return document;
        return std::regex_replace(WithoutIdentity(document.substr(begin, end - begin)), variable, "#");
    }

    LayoutObjectKindsTest() {
        DBValueList(second->GetValueListCatalog(), secondValueList)
            .SetUUID(DBValueList(File().GetValueListCatalog(), valueList).GetUUID(true), false);
    }

    HBAbstractKey valueList = AddValueList(File(), u"Cities", u"Oslo\nRome");
    HBAbstractKey secondValueList = AddValueList(second.File(), u"Cities", u"Oslo\nRome");
};

TEST_F(LayoutObjectKindsTest, EveryKindComesBackInAnotherFileWhereItStood) {
    const HBAbstractKey key = AddEveryKind();
    const std::string document = Copy(key);
    Paste(document, second.File());
    ASSERT_EQ(pasted, std::vector<HBAbstractKey>{key});
    second.Reopen();

    const TFLayout source(Layouts(), key);
    const TFLayout copy(second.Layouts(), key);
    const LayoutObjectStore& from = source.GetObjectStore();
    const LayoutObjectStore& to = copy.GetObjectStore();

    struct Kind {
        const char16_t* name;
        LayoutObjectType type;
        Signature signature;
    };
    const Signature none = [](const LayoutObject&) { return std::string(); };
    const std::vector<Kind> kinds = {
        {u"field", kField,
         [&](const LayoutObject& object) {
             const auto& field = *object.As<FieldLayoutObject>();
             Text placeholder;
             (void)field.GetPlaceholderTextCalcText(placeholder);
             std::ostringstream out;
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
             return std::to_string(portal.GetTableAliasKey().GetSerialKeyValue()) + ' ' +
                    std::to_string(portal.GetRowCount()) + ' ' + std::to_string(portal.Size());
         }},
        {u"button", kButton,
         [&](const LayoutObject& object) {
             const auto& button = *object.As<ScriptStepButtonLayoutObject>();
             const ScriptStep& step = button.GetScriptStep();
             const LayoutObjectStore& store = *button.GetLayoutObjectStore();
             Text parameter;
             HBAbstractKey context = KUnknown;
             (void)step.GetCalculationText(store, context, parameter, 0);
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
             const LayoutObject* active = bar.GetLayoutObjectStore()->Get(bar.GetActiveSegmentKey());
             return (active ? active->GetObjectName().ToUTF8() : "none") + ' ' + std::to_string(bar.Size());
         }},
        {u"first segment", kButton, none},
        {u"second segment", kButton, none},
        {u"third segment", kButton, none},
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
    for (const LayoutObject* object : from.GetRoot().GetPreorderList()) named += !object->GetObjectName().empty();
    EXPECT_EQ(named, kinds.size()) << "every named object is in the table";

    for (const Kind& kind : kinds) {
        SCOPED_TRACE(unistring(kind.name).ToUTF8());
        const LayoutObject* original = from.FindObjectByName(kind.name);
        const LayoutObject* read = to.FindObjectByName(kind.name);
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

    // A second write gives the same objects.
    EXPECT_EQ(ComparableObjects(Copy(key, &second.File())), ComparableObjects(document));
}

}  // namespace
}  // namespace Zelto::Test
