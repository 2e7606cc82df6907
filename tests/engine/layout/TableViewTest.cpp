/*
 * Checks the table view that a layout derives from its design: which columns it gets, what a user
 * may do to them, and how parts and borders follow. The tests load a layout as a table, change it,
 * and compare a one-line description of a part's cells with the expected text. Where storage
 * matters, the layout objects go out of scope and the solution is reopened, so that the second
 * look reads stored data.
 */
#include <gtest/gtest.h>

#include "engine/layout/index/LayoutReferenceList.h"
#include "engine/layout/tableview/SelectedFieldList.h"
#include "engine/layout/tableview/TableLayoutBuilder.h"
#include "engine/style/properties/PropertyTable.h"
#include "engine/theme/TFThemeCatalog.h"
#include "support/engine/SolutionBuilder.h"

namespace Zelto::Test {
namespace {

using enum PartType;

// The theme's text is 13 points high, which makes rows of 16 and column headers of 19.
class TableViewTest : public testing::Test, protected SmallSolution {
protected:
    std::unique_ptr<TFLayout> Show(const HBAbstractKey& key) const {
        auto layout = std::make_unique<TFLayout>(Layouts(), key);
        layout->SetLoadTableLayout(true);
        return layout;
    }
    std::unique_ptr<TFLayout> Edit(const HBAbstractKey& key) const {
        std::unique_ptr<TFLayout> layout = Show(key);
        Must(layout->Open());
        return layout;
    }

    /// "Name:left+width" for each field object of a part; the filler has no name.
    std::string Describe(const TFLayout& layout, PartType type = kBody) const {
        const LayoutPartListIter parts = layout.GetPartList();
        // A layout without such a part gives "no part", while a part that holds no field cells
        // gives an empty text, so a test can tell the two apart.
        const LayoutPart* part = parts.GetPart(parts.FindPart(type));
        if (!part) return "no part";
        std::string text;
        for (const LayoutObject* object : part->GetObjects()) {
            // Grid lines are objects of the part too and are skipped here, so the text lists cells
            // alone.
            const auto* cell = object->As<FieldLayoutObject>();
            if (!cell) continue;
            const CoordRect& bounds = cell->GetBounds();
            EXPECT_LE(bounds.Bottom(), part->GetBottom());
            text += cell->GetField().GetName().ToUTF8() + ":" + std::to_string(bounds.left.AsInt()) + "+" +
                    std::to_string(bounds.width.AsInt()) + " ";
        }
        return text;
    }

    // For a field that has an object on the layout, since the result is dereferenced at once. The
    // reference points into the layout, which must outlive it.
    static FieldLayoutObject& Column(const TFLayout& layout, const DBFieldSpec& field) {
        return *LayoutReferenceList::FindField(layout, field);
    }
};

TEST_F(TableViewTest, IsDerivedWhenFirstShownAndFollowsTheDesign) {
    EXPECT_FALSE(TFLayout(Layouts(), customers.layout).HasTableLayout());
    {
        const auto table = Show(customers.layout);
        // Columns follow without gaps, and the unnamed filler closes the row: 510 + 16 = 526, the
        // layout width checked below.
        EXPECT_EQ(Describe(*table), "ID:0+75 Name:75+120 City:195+120 Item:315+120 Amount:435+75 :510+16 ");
        EXPECT_EQ(table->GetHeaderHeight(), 19);
        EXPECT_EQ(Column(*table, customers.name).GetBounds(), CoordRect(75, 19, 120, 16));
        EXPECT_EQ(table->GetLayoutWidth(), 526);
        EXPECT_EQ(table->GetCreateNewFieldColumnWidth(), 16);

        LayoutBuilder design(File(), customers.layout);
        LayoutObjectStore& store = design->GetObjectStore();
        store.Remove(store.FindObjectByName(u"invoices")->GetKey(), true);
        // Name is on the layout already, so this object adds no second column, while the merge
        // field in the text below does bring one for CustomerID.
        design.AddField(customers.name);
        design.AddText(u"<<Invoices::CustomerID>>");
        design.AddPart(kFooter);
        design.AddField(invoices.item);
        // The old flags are kept with |, as SetLayoutFlags() replaces the whole set.
        design->SetLayoutFlags(design->GetLayoutFlags() | LayoutFlag::kTableIncludesFooter);
        design.Commit();
    }
    Reopen();
    const auto table = Show(customers.layout);
    EXPECT_EQ(Describe(*table), "ID:0+75 Name:75+120 City:195+120 CustomerID:315+75 :390+16 ");
    // The footer's field keeps its place from the design, 10+150, and is not lined up with a
    // column.
    EXPECT_EQ(Describe(*table, kFooter), "Item:10+150 ");
    EXPECT_EQ(table->GetHeaderHeight(), 19);
}

TEST_F(TableViewTest, DerivingItChangesNoModificationOfTheLayoutOrItsCatalog) {
    // A save or an export that shows the table view first must not make the layout look changed.
    const HBAbstractKey layoutCount = Layouts().GetModCount();
    const HBAbstractKey count = TFLayout(Layouts(), customers.layout).GetModCount();
    const DBModInfo info = TFLayout(Layouts(), customers.layout).GetModInfo();
    ASSERT_FALSE(TFLayout(Layouts(), customers.layout).HasTableLayout());
    // Showing the view is enough to store it; there is no Commit() here.
    EXPECT_NE(Describe(*Show(customers.layout)), "");
    Reopen();
    const TFLayout layout(Layouts(), customers.layout);
    EXPECT_TRUE(layout.HasTableLayout()) << "it is stored, and not built again";
    EXPECT_EQ(layout.GetModCount(), count);
    EXPECT_EQ(layout.GetModInfo().timestamp, info.timestamp);
    EXPECT_EQ(Layouts().GetModCount(), layoutCount);

    // A change of the design counts all the same.
    LayoutBuilder design(File(), customers.layout);
    design.AddText(u"More");
    design.Commit();
    EXPECT_NE(TFLayout(Layouts(), customers.layout).GetModCount(), count);
}

TEST_F(TableViewTest, IsDerivedInMemoryForAFileThatCannotBeChanged) {
    DBOpenOptions options;
    options.readOnly = true;
    Reopen({}, options);
    EXPECT_EQ(Describe(*Show(invoices.layout)), "CustomerID:0+75 Item:75+120 Amount:195+75 :270+16 ");
}

TEST_F(TableViewTest, ColumnsStayAsTheUserArrangedThem) {
    {
        const auto table = Edit(invoices.layout);
        Column(*table, invoices.amount).Select(true);
        SelectedFieldList selection;
        // Saves the selection around the move. Clearing it afterwards makes sure that the resize
        // below works on what RestoreSelection() brought back.
        selection.SaveSelection(*table, Column(*table, invoices.amount).GetKey());
        table->ReorderTableColumns(Column(*table, invoices.customerID).GetKey(), true);
        table->GetObjectStore().ClearSelection();
        selection.RestoreSelection(*table);
        // kNoObjectKey means the selected columns, here Amount, which becomes 90 wide.
        table->ResizeTableColumns(90, LayoutObject::kNoObjectKey);
        // Too wide for the row, so it changes nothing: Item is still 120 wide after reopening.
        table->ResizeTableColumns(32000, Column(*table, invoices.item).GetKey());
        // A hidden column keeps its place and width. AddColumn() for the same field shows it again
        // behind Amount, 75 wide.
        Column(*table, invoices.customerID).SetFlag(ObjectFlag::kHiddenColumn, true);
        TableLayoutBuilder::AddColumn(*table, customers.city);
        Must(table->Commit());
    }
    Reopen();
    const auto table = Edit(invoices.layout);
    EXPECT_EQ(Describe(*table), "Amount:0+90 Item:90+120 City:210+120 :330+16 ");
    EXPECT_EQ(Describe(*table, kTrailingGrandSummary), "Total:0+90 ");

    TableLayoutBuilder::AddColumn(*table, invoices.customerID);
    table->RebuildTableView(false, nullptr);
    EXPECT_EQ(Describe(*table), "Amount:0+90 CustomerID:90+75 Item:165+120 City:285+120 :405+16 ");
    // The same object goes back to the design, which the changes to the table have not touched:
    // City is missing and the fields are 150 wide.
    table->SetLoadTableLayout(false);
    EXPECT_EQ(Describe(*table), "CustomerID:10+150 Item:10+150 Amount:10+150 ");
}

TEST_F(TableViewTest, AFullRowShrinksForANewColumn) {
    const auto table = Edit(invoices.layout);
    table->ResizeTableColumns(31800, Column(*table, invoices.item).GetKey());
    // The columns take 75 + 31800 + 75 = 31950, too much for another 120. With false as the last
    // argument the new column is then left out.
    TableLayoutBuilder::AddColumn(*table, customers.city, nullptr, false);
    LayoutObjectList columns;
    TableLayoutBuilder::BuildColumnIndexList(*table, columns);
    EXPECT_EQ(columns.Size(), 3u);

    // By default the others make room: they shrink from 31950 to 31836, Item by 112 and the two
    // narrow ones by 1 each, and City gets its full 120.
    TableLayoutBuilder::AddColumn(*table, customers.city);
    table->RebuildTableView(false, nullptr);
    EXPECT_EQ(Describe(*table), "CustomerID:0+74 Item:74+31688 Amount:31762+74 City:31836+120 :31956+16 ");
}

TEST_F(TableViewTest, GainsAndLosesSummaryParts) {
    const DBFieldSpec count =
        AddSummaryField(File(), u"Count", invoices.amount, DBField::SummaryDef::Operation::kCount);
    const HBAbstractKey byItem = invoices.item.GetFieldSpecKey();
    {
        const auto table = Edit(invoices.layout);
        EXPECT_EQ(Describe(*table, kTrailingGrandSummary), "Total:195+75 ");
        const TLayoutObjectAttrs attrs = TableLayoutBuilder(*table).GetDefaultObjAttrs();
        TableLayoutBuilder::AddPart(*table, kLeadingSubSummary, &byItem);
        TableLayoutBuilder::AddBreakField(*table, kLeadingSubSummary, invoices.item, attrs);
        TableLayoutBuilder::AddGrandSummaryPart(*table, kLeadingGrandSummary, true);
        // Count goes in once on the leading and once on the trailing side. After reopening, the
        // leading cell is found in the sub-summary, and the leading grand summary has no part.
        for (const bool leading : {true, false}) TableLayoutBuilder::AddSummaryField(*table, count, attrs, leading);
        // The part is not dropped but marked kSuppressed, and its cells stay.
        TableLayoutBuilder::RemovePart(*table, kTrailingGrandSummary);
        Must(table->Commit());
    }
    Reopen();
    const auto table = Edit(invoices.layout);
    EXPECT_EQ(Describe(*table, kLeadingGrandSummary), "no part");
    // The break field takes the place of the first column, 0+75, not that of Item's own column,
    // while Count stands under the Amount that it summarizes.
    EXPECT_EQ(Describe(*table, kLeadingSubSummary), "Item:0+75 Count:195+75 ");
    EXPECT_EQ(Describe(*table), "CustomerID:0+75 Item:75+120 Amount:195+75 :270+16 ");
    EXPECT_EQ(Describe(*table, kTrailingGrandSummary), "Total:195+75 Count:195+75 ");
    const LayoutPart& grand = table->GetPartList()[3];
    EXPECT_TRUE(grand.HasFlag(LayoutPart::kSuppressed));
    // Total and Count share the Amount column, so the second is stacked under the first.
    EXPECT_EQ(grand.GetObjects().At(1)->GetBounds().top, grand.GetObjects().At(0)->GetBounds().Bottom());
    // Two cells, a line at each of the five edges, and the two pieces of the bottom line
    EXPECT_EQ(grand.GetObjects().Size(), 9u);

    TableLayoutBuilder::RemoveSummaryField(*table, count, false);
    EXPECT_EQ(Describe(*table, kTrailingGrandSummary), "Total:195+75 ");
    EXPECT_EQ(Describe(*table, kLeadingSubSummary), "Item:0+75 Count:195+75 ");
    TableLayoutBuilder::RemovePart(*table, kLeadingSubSummary, &byItem);
    table->RebuildTableView(false, nullptr);
    // 19 is the column header alone, so the removed sub-summary takes no height above the body.
    EXPECT_EQ(table->GetBodyOffset(), 19);
    EXPECT_EQ(Describe(*table), "CustomerID:0+75 Item:75+120 Amount:195+75 :270+16 ");
}

TEST_F(TableViewTest, CellsHaveTheGridAsTheirOnlyBorders) {
    using namespace TFStyle;
    HBAbstractKey classic;
    Must(File().GetThemeCatalog().GetClassicThemeKey(classic));
    const auto table = Edit(invoices.layout);
    table->SetThemeKey(classic);
    // Sets this flag alone, so column headers and horizontal lines are off: hence the header
    // height of 0 and the bottom border of 0 points.
    table->SetLayoutFlags(LayoutFlag::kVerticalGridLines);
    table->RebuildTableView(false, nullptr);

    EXPECT_EQ(table->GetHeaderHeight(), 0);
    const ObjectStyle& first = Column(*table, invoices.customerID).GetStyle();
    const ObjectStyle& second = Column(*table, invoices.item).GetStyle();
    // A column draws the line on its right, and the first one draws the left edge too. A left
    // border on the second would double the line between them.
    EXPECT_EQ(first.GetValue(kSelf, kNormal, kBorderLeftStyle), BorderStyleValue::kSolid);
    EXPECT_EQ(second.GetValue(kSelf, kNormal, kBorderLeftStyle), BorderStyleValue::kNone);
    EXPECT_EQ(second.GetValue(kSelf, kHover, kBorderRightColor), Color(0.5f, 0.5f, 0.5f, 1));
    EXPECT_EQ(second.GetValue(kSelf, kNormal, kBorderRightWidth), Length::Points(1));
    EXPECT_EQ(second.GetValue(kSelf, kNormal, kBorderBottomWidth), Length::Points(0));
    EXPECT_EQ(second.GetValue(kSelf, kFocus, kBorderLeftColor), kBlackColor);
}

}  // namespace
}  // namespace Zelto::Test
