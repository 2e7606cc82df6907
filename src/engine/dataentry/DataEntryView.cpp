/*
 * Holds a window's layout and view style, and answers what a list or table draws around its rows
 * and which part of the view an object belongs to. Row and sort information comes from the cursor
 * of GetDataEntryModel. ObjectInView finds an object's part and, unless only the part type counts,
 * leaves the decision to PartInView. The top cursor is cached from the model's cursor, so changes
 * of row set or mode have to arrive through OnRowSetChange and OnModeChange, or GetTopCursor goes
 * on returning the old position.
 */
#include "engine/dataentry/DataEntryView.h"

#include "datacore/records/sets/DBResultSet.h"
#include "datacore/schema/DBField.h"
#include "engine/dataentry/DataEntryModel.h"
#include "engine/dataentry/display/LVPartInstanceManager.h"
#include "engine/layout/LayoutPart.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/layout/objects/kinds/FieldLayoutObject.h"
#include "engine/layout/objects/kinds/PortalLayoutObject.h"
#include "engine/session/TFWindowModel.h"

namespace Zelto {
namespace {

using ViewStyle = TFLayout::ViewStyle;

// FindPart gives an index that is negative when the layout lacks the part, so index 0 counts as
// present.
bool HasPart(const TFLayout& layout, PartType type) { return layout.GetPartList().FindPart(type) >= 0; }

/// For the options that are on in a layout whose flags were never set.
bool HasFlagOrNone(const TFLayout& layout, TFLayout::LayoutFlags flags) {
    return layout.GetLayoutFlags() == 0 || layout.HasLayoutFlag(flags);
}

/// A list shows the part if the layout has it; a table only with the flag.
bool ShowsOptionalPart(const DataEntryView& view, PartType type, TFLayout::LayoutFlags flag) {
    // Form view passes the style test as well, since only a table needs the flag; the part must
    // exist in every style.
    const TFLayout& layout = view.GetLayout();
    return (view.GetViewStyle() != ViewStyle::kTable || layout.HasLayoutFlag(flag)) && HasPart(layout, type);
}

bool IsRowPart(PartType type) { return type == PartType::kBody || IsSummaryPart(type); }

}  // namespace

DataEntryView::DataEntryView(const TFFileUser& file, const HBAbstractKey& layout)
    : mLayout(std::make_shared<TFLayout>(file.GetLayoutCatalog(), layout)),
      mViewStyle(mLayout->GetDefaultViewStyle()) {}

// Keys are compared, so the same layout keeps the current style and another one starts in its own
// default. mLayout must stay declared before mViewStyle, because both constructors read it to
// initialise the style.
DataEntryView::DataEntryView(const DataEntryView& other, const HBAbstractKey& layout)
    : mLayout(std::make_shared<TFLayout>(other.mLayout->GetLayoutCatalog(), layout)),
      mViewStyle(layout == other.mLayout->GetKey() ? other.mViewStyle : mLayout->GetDefaultViewStyle()),
      mScaleFactor(other.GetScaleFactor()) {}

// Defined here because the header only forward-declares DBCursor, and destroying the unique_ptr
// needs the complete type.
DataEntryView::~DataEntryView() = default;

TFWindowModel& DataEntryView::GetWindow() const {
    // The cast is unchecked. It holds because the constructors are private and TFWindowModel is
    // the only friend that can derive from this class.
    return static_cast<TFWindowModel&>(const_cast<DataEntryView&>(*this));
}

Error DataEntryView::SetViewStyle(ViewStyle style, bool force) {
    mViewStyle = style;
    // A forced style, or one numbered above kTable, is kept without asking the layout.
    if (force || style > ViewStyle::kTable) return {};
    // The requested style is tried first, then form, list and table. A request for a table on a
    // layout that enables only lists fails for table and form and ends as a list.
    for (const ViewStyle choice : {style, ViewStyle::kForm, ViewStyle::kList, ViewStyle::kTable}) {
        mViewStyle = choice;
        if (mLayout->IsViewStyleEnabled(choice) && (choice != ViewStyle::kTable || SupportsTableViewStyle())) return {};
    }
    // Reached when the layout allows none of the styles, so that the view still has a definite
    // one.
    mViewStyle = ViewStyle::kList;
    return {};
}

// What a list or a table shows

bool DataEntryView::ShouldDisplayAnyMultiRowViews() const {
    const TFWindowModel& window = GetWindow();
    return mViewStyle != ViewStyle::kForm && (window.IsInMode(UserMode::kBrowse) || window.IsInMode(UserMode::kFind)) &&
           mLayout->GetLayoutAccess() != DBAccessLevel::kNone;
}

bool DataEntryView::ShouldDisplayMultiRowViewHeader() const {
    // Unlike the footer, the header also shows in a table whose layout has no flags set at all, as
    // HasFlagOrNone lets that through.
    const bool allowed = mViewStyle != ViewStyle::kTable ||
                         HasFlagOrNone(*mLayout, LayoutFlag::kTableIncludesHeader | LayoutFlag::kShowColumnHeaders);
    return ShouldDisplayAnyMultiRowViews() && allowed && HasPart(*mLayout, PartType::kHeader);
}

bool DataEntryView::ShouldDisplayMultiRowViewFooter() const {
    return ShouldDisplayAnyMultiRowViews() &&
           ShowsOptionalPart(*this, PartType::kFooter, LayoutFlag::kTableIncludesFooter);
}

bool DataEntryView::ShouldDisplayTableViewColumnHeaders() const {
    return mViewStyle == ViewStyle::kTable && HasFlagOrNone(*mLayout, LayoutFlag::kShowColumnHeaders) &&
           ShouldDisplayAnyMultiRowViews();
}

bool DataEntryView::ShouldDisplayMultiRowViewGutter() const {
    constexpr TFLayout::LayoutFlags kListHidesGutter = 0x10000000;
    // Only a list heeds the flag; a table keeps its gutter even when the flag is set.
    return ShouldDisplayAnyMultiRowViews() &&
           !(mViewStyle == ViewStyle::kList && mLayout->HasLayoutFlag(kListHidesGutter));
}

bool DataEntryView::ShouldDisplayMultiRowViewTopNavigation() const {
    // ShouldDisplayAnyMultiRowViews is not asked here, so mode and layout access have no
    // influence, and form view needs just the part.
    return ShowsOptionalPart(*this, PartType::kTopNavigation, LayoutFlag::kTableIncludesTopNavigation);
}

bool DataEntryView::ShouldDisplayMultiRowViewBottomNavigation() const {
    return ShowsOptionalPart(*this, PartType::kBottomNavigation, LayoutFlag::kTableIncludesBottomNavigation);
}

// Works on a clone so that the model's own cursor stays on the current record. If there is no
// first row to go to, the clone is set to KBegin. The reference is valid only until
// ClearTopCursor, so callers should not keep it across a change of set or mode.
DBCursor& DataEntryView::GetTopCursor() const {
    if (!mTopCursor) {
        mTopCursor = GetDataEntryModel().GetCursor().Clone();
        if (!mTopCursor->Get(1)) mTopCursor->Set(KBegin);
    }
    return *mTopCursor;
}

void DataEntryView::ClearTopCursor() { mTopCursor.reset(); }

void DataEntryView::OnRowSetChange(const std::shared_ptr<DBRowSet>& rows, bool, bool) {
    // The sets are compared by identity; a notice about a set the model is not showing leaves the
    // cached cursor in place.
    if (rows == GetDataEntryModel().GetCursor().GetRowSet()) ClearTopCursor();
}

void DataEntryView::OnModeChange() {
    ClearTopCursor();
    mLayout->GetObjectStore(true).ClearSelection();
}

// Sorting by columns

void DataEntryView::MarkTableViewColumnsBySortOrder() {
    if (!mLayout->HasTableLayout() || !mLayout->HasBodyPart()) return;
    LayoutObjectStore& objects = mLayout->GetObjectStore();
    LayoutPartListIter parts = mLayout->GetPartList();
    objects.ClearSelection();
    const std::shared_ptr<DBRowSet> rows = GetDataEntryModel().GetCursor().GetRowSet();
    // A missing or unsorted set gives an empty order, so the loop below still runs and takes old
    // sort marks off the columns.
    const DBSortSpec order = rows && rows->IsSorted() ? rows->GetSortSpec() : DBSortSpec();
    const bool selects = HasFlagOrNone(*mLayout, LayoutFlag::kSortBySelectedColumn);

    for (LayoutObject* object : objects.GetRoot()) {
        auto* column = object->As<FieldLayoutObject>();
        // Only fields that are direct children of the root and lie in the body count as columns.
        if (!column || column->FindPart(parts) != mLayout->GetBodyIndex()) continue;
        // Both marks go first, since a column may have left the order or changed direction since
        // the last call.
        column->SetVolatileFlag(VolatileFlag::kSortedAscending | VolatileFlag::kSortedDescending, false);
        const uint16_t level = order.FindEntryLevel(column->GetFieldSpec());
        if (level == 0) continue;
        if (selects && !column->IsHiddenColumn()) column->Select(true);
        // Levels count back from the end of the order: with three entries, level 3 is index 0 and
        // level 1 is index 2. Level 0 means not found and would index past the end, which the
        // check above prevents.
        const bool descending = order[order.size() - level].IsDescending();
        column->SetVolatileFlag(descending ? VolatileFlag::kSortedDescending : VolatileFlag::kSortedAscending, true);
    }
}

Error DataEntryView::RemoveSelectedFieldsFromSortOrder(DBSortSpec& spec) {
    bool removed = false;
    mLayout->GetObjectStore().GetRoot().TraversePreorder([&](LayoutObject& object) {
        const auto* column = object.IsSelected() ? object.As<FieldLayoutObject>() : nullptr;
        if (!column) return;
        const DBFieldDefinition definition = column->GetField().GetFieldDefinition();
        // Selected summary and container fields are passed over and do not count as a removal.
        if (!definition.IsSummary() && !definition.IsContainer()) removed |= spec.RemoveEntry(column->GetFieldSpec());
    });
    DataEntryModel& model = GetDataEntryModel();
    // Read before sorting, because the sort can change the answer. A set that was not sorted goes
    // through UnsortRecords at the end, unless the sort fails, in which case its error is returned
    // first.
    const bool wasSorted = GetWindow().GetFoundSet()->IsSorted();
    if (Error error = removed ? model.SortRecords(false, &spec) : DBError()) return error;
    return wasSorted ? DBError() : model.UnsortRecords();
}

// Where objects are shown

bool DataEntryView::PartInView(const LayoutPart& part, const TFLayout& layout, ViewStyle style, bool bodyInView) const {
    // A list shows these parts regardless of flags; a table needs the flag of the particular part.
    const auto optional = [&](TFLayout::LayoutFlags flag) {
        return style == ViewStyle::kList || layout.HasLayoutFlag(flag);
    };
    if (style == ViewStyle::kForm) return true;
    switch (part.GetType()) {
        case PartType::kLeadingGrandSummary:
        case PartType::kTrailingGrandSummary: return true;
        case PartType::kBody: return bodyInView;
        case PartType::kLeadingSubSummary:
        case PartType::kTrailingSubSummary: {
            const std::shared_ptr<DBRowSet> rows = GetDataEntryModel().GetCursor().GetRowSet();
            // Sorting by some other field is not enough: the part's break field must be in the
            // sort order, and the body must be in view.
            return bodyInView && rows && rows->IsSorted() && rows->GetSortSpec().HasField(part.GetBreakField());
        }
        case PartType::kHeader: return optional(LayoutFlag::kTableIncludesHeader);
        case PartType::kFooter: return optional(LayoutFlag::kTableIncludesFooter);
        case PartType::kTopNavigation: return optional(LayoutFlag::kTableIncludesTopNavigation);
        case PartType::kBottomNavigation: return optional(LayoutFlag::kTableIncludesBottomNavigation);
        default: return false;
    }
}

bool DataEntryView::ObjectInView(const LayoutObject& object, const TFLayout& layout, const TFWindowModel* window,
                                 bool bodyInView, bool byPartTypeOnly, bool excludeSubSummaries, bool checkRow) {
    const ViewStyle style = window ? window->GetViewStyle() : layout.GetDefaultViewStyle();
    // Form view returns before the part lookup, so even an object that lies in no part counts as
    // in view.
    if (style == ViewStyle::kForm) return true;
    LayoutPartListIter parts = layout.GetPartList();
    LayoutPart* part = nullptr;
    const int16_t partIndex = object.FindPartIgnoringParent(parts, part);
    if (!part) return false;

    const bool isRowPart = IsRowPart(part->GetType());
    // Without a window, the second branch yields false; outside form view a null window can
    // therefore succeed only with `byPartTypeOnly`.
    const bool shown =
        byPartTypeOnly ? bodyInView && isRowPart : window && window->PartInView(*part, layout, style, bodyInView);
    // This returns before the row test, so `checkRow` has no effect together with
    // `excludeSubSummaries`.
    if (excludeSubSummaries) return shown && !IsSubSummaryPart(part->GetType());
    if (!window || !isRowPart || !checkRow || !shown) return shown;
    // A sub-summary or a grand summary belongs to only some of the rows.
    LVPartInstanceManager rows(const_cast<TFWindowModel&>(*window));
    return rows.IsPartOfRow(window->GetDataEntryModel().GetCursor().GetRow(), partIndex);
}

PartType DataEntryView::FindOwningViewPartType(const LayoutObject& object, bool checkMultiRow) const {
    // With `checkMultiRow`, a flagged header object belongs to the header in a list, but to the
    // body in form view, where no multi-row view is displayed.
    const bool standsApart =
        object.HasFlag(ObjectFlag::kOutsideRecordParts) && (!checkMultiRow || ShouldDisplayAnyMultiRowViews());
    LayoutPartListIter parts = mLayout->GetPartList();
    LayoutPart* part = nullptr;
    object.FindPart(parts, part);
    if (!part) return PartType::kBody;
    const PartType type = part->GetType();
    if (IsNavigationPart(type)) return type;
    if (!standsApart) return PartType::kBody;
    // An object that stands apart but lies in neither header nor footer has no owning view part,
    // hence kUnknownPart.
    return type == PartType::kHeader || type == PartType::kFooter ? type : PartType::kUnknownPart;
}

PartType DataEntryView::FindOwningViewPartType(const HBAbstractKey& objectKey) const {
    // Form view needs no lookup, and a key that matches no object also falls back to the body.
    const LayoutObject* object = mViewStyle == ViewStyle::kForm ? nullptr : mLayout->GetObjectStore().Get(objectKey);
    return object ? FindOwningViewPartType(*object, true) : PartType::kBody;
}

Coord DataEntryView::GetObjectOffset(const LayoutObject& object, const DBCursor&, int64_t portalRow) const {
    const PortalLayoutObject* portal = object.GetOwningPortal();
    if (!portal) return 0;
    Coord rowHeight;
    CoordRect frame;
    portal->CalcPortalFrame(false, 1, rowHeight, frame);
    const PortalLayoutObject::ScrollSettings* scroll = portal->GetScrollSettings();
    // firstVisibleRow counts from 1. With an initial row of 1 and a first visible row of 3,
    // firstRow is 3; portal row 5 is then two rows below, and at a row height of 20 and a scroll
    // offset of 4 the result is 44.
    const int64_t firstRow = portal->GetInitialRow() + (scroll ? scroll->firstVisibleRow - 1 : 0);
    // Zero or a negative number means no particular row and adds nothing. A row above the first
    // visible one gives a negative distance.
    const auto rowsBelow = static_cast<double>(portalRow > 0 ? portalRow - firstRow : 0);
    return rowHeight * rowsBelow + (scroll ? scroll->offset : Coord());
}

}  // namespace Zelto
