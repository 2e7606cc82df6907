/*
 * Builds a layout holding a web viewer and a chart, copies it out of one solution as a clipboard
 * document and pastes it into a second. One test looks at attributes and indexed calculations
 * after the second file is reopened. The other copies the same layout first without and then with
 * the two global XML hooks that carry a chart's content. Those hooks are shared by whatever runs
 * next, so the fixture resets them after each test.
 */
#include "LayoutClipboardFixture.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/layout/objects/kinds/ExternalLayoutObject.h"
#include "engine/xml/transfer/layouts/ObjectTransferLayouts.h"

namespace Zelto::Test {
namespace {

struct ExternalObjectsTest : LayoutClipboardFixture {
    void TearDown() override {
        // The hooks are globals and outlive the fixture. Resetting them here instead of at the end
        // of a test also covers a test that leaves early at a failed ASSERT.
        gSaveAsXML = nullptr;
        gLoadFromXML = nullptr;
    }

    // Indexes 0 and 3 leave a gap on purpose: a paste that renumbered the calculations in sequence
    // would put the second formula at 1 and be noticed.
    HBAbstractKey ExternalLayout() {
        LayoutBuilder builder(source.File(), u"External", source.customers.occurrence);
        auto& viewer = builder.Add<ExternalLayoutObject>({200, 100});
        viewer.SetObjectName(u"viewer");
        viewer.SetExternalTypeID(QuadChar::kObjType_Webviewer);
        viewer.SetExternalSubType(2);
        viewer.SetExternalFlags(9);
        Must(viewer.SetCalculation(Text(u"\"https://example.com/?q=\" & Customers::Name"), DBDataType::kText, 0));
        Must(viewer.SetCalculation(Text(u"1 < 2"), DBDataType::kText, 3));
        Must(viewer.SetTooltipCalcText(Text(u"\"web\"")));
        auto& chart = builder.Add<ExternalLayoutObject>({200, 100});
        chart.SetObjectName(u"chart");
        chart.SetExternalTypeID(QuadChar::kObjType_Chart);
        chart.SetExternalSubType(4);
        chart.SetExternalFlags(1);
        return builder.Commit();
    }

    // The load hook is a lambda without captures, so it can collect only into something static.
    // The text would carry over between runs, hence the clear() before use.
    static inline std::string sLoaded;

    SmallSolution source;
    SmallSolution second;
};

TEST_F(ExternalObjectsTest, AWebViewerComesBackWithItsCalculationsByIndex) {
    const HBAbstractKey layoutKey = ExternalLayout();
    const std::string document = Copy(source.File(), layoutKey);
    EXPECT_TRUE(IsWellFormed(document)) << document;
    EXPECT_NE(document.find("<Calculation index=\"3\">"), std::string::npos) << document;
    uint32_t count = 0;
    const HBAbstractKey pastedKey = Paste(second.File(), second.customers.occurrence, document, &count);
    EXPECT_EQ(count, 2u);

    // The key that Paste returned has to stay valid across the reopening, as the layout is looked
    // up with it in the reopened file.
    TFFileUser& reopened = second.Reopen();
    TFLayout pasted(reopened.GetLayoutCatalog(), pastedKey);
    auto* viewer = dynamic_cast<ExternalLayoutObject*>(Named(pasted, u"viewer"));
    auto* chart = dynamic_cast<ExternalLayoutObject*>(Named(pasted, u"chart"));
    // dynamic_cast gives null for a missing object as well as for one of another kind, and the
    // checks below dereference both pointers.
    ASSERT_TRUE(viewer && chart);
    EXPECT_EQ(viewer->GetExternalTypeID(), QuadChar::kObjType_Webviewer);
    EXPECT_EQ(viewer->GetExternalSubType(), 2);
    EXPECT_EQ(viewer->GetExternalFlags(), 9);
    for (const auto& [index, formula] :
         {std::pair<int16_t, unistring>{0, u"\"https://example.com/?q=\" & Customers::Name"}, {3, u"1 < 2"}}) {
        Text text;
        Must(viewer->GetCalculationText(text, index));
        EXPECT_EQ(text.GetString(), formula);
    }
    EXPECT_TRUE(viewer->HasFlag(ObjectFlag::kHasTooltip));
    EXPECT_EQ(chart->GetExternalTypeID(), QuadChar::kObjType_Chart);
    EXPECT_EQ(chart->GetExternalSubType(), 4);
    EXPECT_EQ(chart->GetExternalFlags(), 1);
}

TEST_F(ExternalObjectsTest, AChartTravelsWithoutItsContentUntilTheHostInstallsTheHooks) {
    const HBAbstractKey layoutKey = ExternalLayout();
    // No hooks: the chart's element holds its three attributes and nothing else.
    const std::string bare = Copy(source.File(), layoutKey);
    EXPECT_NE(bare.find("<ExternalObj typeID=\"" + QuadChar::kObjType_Chart.ToString() +
                        "\" typeIndex=\"4\" externalFlagSet=\"1\"></ExternalObj>"),
              std::string::npos)
        << bare;
    uint32_t count = 0;
    Paste(second.File(), second.customers.occurrence, bare, &count);
    EXPECT_EQ(count, 2u);

    gSaveAsXML = [](TF_XML_Results& xml, TF_XML_Result* node, LayoutObject&) {
        xml.AppendChild(u"Series", u"sales", node);
    };
    gLoadFromXML = [](TF_XML_Results& xml, TF_XML_Result* node, LayoutObject&) {
        // Pairs are appended without a separator, so the exact match at the end also shows that
        // just one child reached the hook over both objects.
        for (const TF_XML_Result* child = xml.GetFirstChild(node); child; child = child->next) {
            sLoaded += child->name.ToUTF8() + "=" + child->value.ToUTF8();
        }
    };
    sLoaded.clear();
    const std::string full = Copy(source.File(), layoutKey);
    EXPECT_NE(full.find("<Series>sales</Series>"), std::string::npos) << full;
    Paste(second.File(), second.customers.occurrence, full);
    EXPECT_EQ(sLoaded, "Series=sales");
}

}  // namespace
}  // namespace Zelto::Test
