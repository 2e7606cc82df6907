#include <regex>

#include "LayoutClipboardFixture.h"
#include "engine/layout/objects/buttons/PopoverButtonLayoutObject.h"
#include "engine/layout/objects/buttons/PopoverLayoutObject.h"
#include "engine/layout/objects/buttons/ScriptStepButtonLayoutObject.h"
#include "engine/layout/objects/buttons/SegmentedBarLayoutObject.h"
#include "engine/layout/objects/kinds/ExternalLayoutObject.h"
#include "engine/layout/objects/kinds/FieldLayoutObject.h"
#include "engine/layout/objects/kinds/GroupLayoutObject.h"
#include "engine/layout/objects/kinds/PortalLayoutObject.h"
#include "engine/layout/objects/kinds/ShapeLayoutObject.h"
#include "engine/layout/objects/panels/DotLayoutObject.h"
#include "engine/layout/objects/panels/TabLayoutObject.h"

namespace Zelto::Test {
namespace {

struct EveryKindTest : LayoutClipboardFixture {
    /// Keys differ between two files that hold the same objects.
    static std::string WithoutKeys(const std::string& document) {
        static const std::regex keys(" (key|LabelKey|fontId|visPanelKey|defaultVisPanelKey|segmentKey|id)=\"[0-9]*\"");
        return std::regex_replace(document, keys, "");
    }

    SmallSolution source;
    SmallSolution second;
};

TEST_F(EveryKindTest, EveryKindComesBackInASecondFileAndCopiesAgainTheSame) {
    LayoutBuilder builder(source.File(), u"Kinds", source.customers.occurrence);
    builder.AddField(source.customers.name).SetObjectName(u"field");
    builder.AddText(u"Hello").SetObjectName(u"text");
    builder.Add<ShapeLayoutObject>({20, 20}, nullptr, LayoutObjectType::kOval).SetObjectName(u"oval");
    auto& group = builder.Add<GroupLayoutObject>({100, 40});
    group.SetObjectName(u"group");
    builder.Add<ShapeLayoutObject>({20, 20}, &group, LayoutObjectType::kRect).SetObjectName(u"in group");
    builder.AddPortal(source.invoices.occurrence, {source.invoices.item}).SetObjectName(u"portal");
    builder.AddButton(u"Greet", source.script).SetObjectName(u"button");
    auto& tabs = builder.Add<TabLayoutObject>({300, 200});
    tabs.SetObjectName(u"tabs");
    tabs.CreatePanel()->SetObjectName(u"tab");
    auto& slides = builder.Add<DotLayoutObject>({300, 200});
    slides.SetObjectName(u"slides");
    slides.CreatePanel()->SetObjectName(u"slide");
    auto& opener = builder.Add<PopoverButtonLayoutObject>();
    opener.SetObjectName(u"opener");
    auto& popover = builder.Add<PopoverLayoutObject>({200, 100});
    popover.SetObjectName(u"popover");
    opener.LinkPopover(popover);
    auto& bar = builder.Add<SegmentedBarLayoutObject>({200, 30});
    bar.SetObjectName(u"bar");
    builder.Add<ScriptStepButtonLayoutObject>({100, 30}, &bar).SetObjectName(u"segment");
    auto& viewer = builder.Add<ExternalLayoutObject>({100, 100});
    viewer.SetObjectName(u"viewer");
    viewer.SetExternalTypeID(QuadChar::kObjType_Webviewer);
    auto& chart = builder.Add<ExternalLayoutObject>({100, 100});
    chart.SetObjectName(u"chart");
    chart.SetExternalTypeID(QuadChar::kObjType_Chart);
    const HBAbstractKey layoutKey = builder.Commit();

    const std::string document = Copy(source.File(), layoutKey);
    EXPECT_TRUE(IsWellFormed(document)) << document;
    uint32_t count = 0;
    const HBAbstractKey pastedKey = Paste(second.File(), second.customers.occurrence, document, &count);
    EXPECT_EQ(count, 18u);

    TFFileUser& reopened = second.Reopen();
    TFLayout original(source->GetLayoutCatalog(), layoutKey);
    TFLayout pasted(reopened.GetLayoutCatalog(), pastedKey);
    const std::pair<const char16_t*, LayoutObjectType> kinds[] = {
        {u"field", LayoutObjectType::kField},     {u"text", LayoutObjectType::kText},
        {u"oval", LayoutObjectType::kOval},       {u"group", LayoutObjectType::kGroup},
        {u"in group", LayoutObjectType::kRect},   {u"portal", LayoutObjectType::kPortal},
        {u"button", LayoutObjectType::kButton},   {u"tabs", LayoutObjectType::kTab},
        {u"tab", LayoutObjectType::kTabPanel},    {u"slides", LayoutObjectType::kDot},
        {u"slide", LayoutObjectType::kDotPanel},  {u"opener", LayoutObjectType::kPopoverButton},
        {u"popover", LayoutObjectType::kPopover}, {u"bar", LayoutObjectType::kSegmentedBar},
        {u"segment", LayoutObjectType::kButton},  {u"viewer", LayoutObjectType::kExternal},
        {u"chart", LayoutObjectType::kExternal},
    };
    for (const auto& [name, type] : kinds) {
        SCOPED_TRACE(unistring(name).ToUTF8());
        LayoutObject* from = Named(original, name);
        LayoutObject* to = Named(pasted, name);
        ASSERT_TRUE(from && to);
        EXPECT_EQ(to->GetType(), type);
        EXPECT_EQ(to->GetBounds(), from->GetBounds());
        EXPECT_EQ(to->GetFlags(), from->GetFlags());
        EXPECT_EQ(ResolvedCSS(reopened, *to), ResolvedCSS(source.File(), *from));
        const auto parentName = [](const LayoutObject& object) {
            return object.GetParent() && object.GetParent()->GetParent() ? object.GetParent()->GetObjectName()
                                                                         : unistring();
        };
        EXPECT_EQ(parentName(*to), parentName(*from));
    }
    EXPECT_EQ(WithoutKeys(Copy(reopened, pastedKey)), WithoutKeys(document));
}

TEST_F(EveryKindTest, NestingIsPastedWithinWhatTheParserTakes) {
    const auto nested = [](int depth) {
        std::string document = "<tfxmlsnippet type=\"LayoutObjectList\"><Layout>";
        for (int level = 0; level < depth; ++level) {
            document += "<Object type=\"GroupButton\" key=\"" + std::to_string(level + 1) + "\"><GroupButtonObj>";
        }
        for (int level = 0; level < depth; ++level) document += "</GroupButtonObj></Object>";
        return document + "</Layout></tfxmlsnippet>";
    };
    const std::pair<int, uint32_t> cases[] = {{100, 100}, {2000, 0}};
    for (const auto& [depth, expected] : cases) {
        SCOPED_TRACE(depth);
        uint32_t count = 99;
        Paste(second.File(), second.customers.occurrence, nested(depth), &count);
        EXPECT_EQ(count, expected);
    }
}

}  // namespace
}  // namespace Zelto::Test
