// Filling the summary parts: a cell for the break field, and one for each summary under the column that it sums up.

#include <algorithm>
#include <map>
#include <ranges>

#include "datacore/schema/DBField.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/layout/objects/kinds/FieldLayoutObject.h"
#include "engine/layout/tableview/TableLayoutBuilder.h"
#include "engine/style/properties/PropertyTable.h"
#include "engine/style/store/ThemeDef.h"
#include "engine/theme/TFTheme.h"

namespace Zelto {
namespace {

using TFStyle::kNormal;
using TFStyle::kSelf;

LayoutObjectList::FieldSpecs ListShownFields(const LayoutPart& part) {
    return LayoutObjectList::GetFieldSpecsFromList(part.GetObjects().GetPreorderList());
}

/// Null when the part does not show the field.
const LayoutObject* FindObjectShowing(const LayoutPart& part, const DBFieldSpec& field) {
    for (const auto& [shown, object] : ListShownFields(part)) {
        if (shown == field) return object;
    }
    return nullptr;
}

bool AreOnSameSide(PartType a, PartType b) {
    return IsSummaryPart(a) && IsSummaryPart(b) && IsLeadingSummaryPart(a) == IsLeadingSummaryPart(b);
}

bool StandsFor(const LayoutPart& part, const LayoutPart& source) {
    return part.GetType() == source.GetType() &&
           (!IsSubSummaryPart(part.GetType()) ||
            part.GetDefinition().breakFieldKey == source.GetDefinition().breakFieldKey);
}

/// What a cell that is on no part of the source is made from.
struct StandIn : FieldLayoutObject {
    explicit StandIn(const DBFieldSpec& field) { SetFieldSpec(field); }
};

}  // namespace

struct TableLayoutBuilder::SummaryRow {
    int16_t index;
    LayoutPart& part;
    DBFieldSpec breakField = part.GetBreakField();
    bool leading = IsLeadingSummaryPart(part.GetType());

    std::optional<CoordRect> breakCell = {};
    std::vector<ObjKeyData> cells = {};
    /// By column, the top of the next cell.
    std::map<const FieldLayoutObject*, Coord> nextTops = {};
};

// What the source and the user have

bool TableLayoutBuilder::IsFieldOnMainLayout(PartType type, const DBFieldSpec& field) const {
    return std::ranges::any_of(mSourceParts.GetParts(), [&](const LayoutPart& part) {
        return part.GetType() == type && FindObjectShowing(part, field);
    });
}

bool TableLayoutBuilder::MainLayoutHasSummaryField(PartType type, bool sameSide) const {
    for (const LayoutPart& part : mSourceParts.GetParts()) {
        if (part.GetType() != type && !(sameSide && AreOnSameSide(part.GetType(), type))) continue;
        for (const auto& [field, object] : ListShownFields(part)) {
            if (DBField(mLayout.GetFileUser(), field).GetFieldDefinition().IsSummary()) return true;
        }
    }
    return false;
}

void TableLayoutBuilder::BuildExistingFieldList(SummaryFields& summaries, BreakFields& breakFields) const {
    summaries.clear();
    breakFields.clear();
    for (const LayoutPart& part : mParts->GetParts()) {
        if (!IsSummaryPart(part.GetType())) continue;
        const bool leading = IsLeadingSummaryPart(part.GetType());
        // Every part of a side has the same added summaries, so the first that has any tells them all.
        const bool sideDone = HasSummaryField(summaries, leading);
        for (const auto& [field, object] : ListShownFields(part)) {
            if (!object->HasFlag(ObjectFlag::kUserAddedColumn) || object->HasFlag(ObjectFlag::kTableColumn)) continue;
            if (!DBField(mLayout.GetFileUser(), field).Exists()) continue;
            if (IsSubSummaryPart(part.GetType()) && field == part.GetBreakField()) {
                breakFields.push_back({part.GetType(), field, GetAttrs(*object)});
            } else if (!sideDone) {
                summaries.push_back({field, GetAttrs(*object), leading});
            }
        }
    }
}

// The parts

void TableLayoutBuilder::ProcessSummaryParts() {
    std::map<PartType, int> levels;
    for (int16_t index = 0; index < mParts.GetCount(); ++index) {
        const PartType type = mParts[index].GetType();
        if (!IsSummaryPart(type)) continue;
        SetPartColor(mParts[index], IsSubSummaryPart(type) ? levels[type]++ : kNoLevel);
        ProcessSummaryPart(index);
    }
    mStore.PurgeDeleted(true);
}

void TableLayoutBuilder::ProcessSummaryPart(int16_t index) {
    SummaryRow row{index, mParts[index]};
    if (IsSubSummaryPart(row.part.GetType()) && !row.part.HasFlag(LayoutPart::kNoBreakFieldCell))
        ProcessBreakField(row);

    for (const LayoutPart& source : mSourceParts.GetParts()) {
        if (!AreOnSameSide(source.GetType(), row.part.GetType())) continue;
        const Origin origin = StandsFor(row.part, source) ? Origin::kMatchingPart : Origin::kOtherPart;
        for (const auto& [field, object] : ListShownFields(source)) {
            ProcessSummaryField(row, *object, field, GetAttrs(*object), origin);
        }
    }
    for (const SummaryFields* summaries : {&mUserAddedSummaries, &mSummariesToAdd}) {
        for (const DBFieldSpecAttrsData& added : *summaries) {
            if (added.leading != row.leading) continue;
            ProcessSummaryField(row, StandIn(added.field), added.field, added.attrs, Origin::kUser);
        }
    }
    if (row.leading && !row.cells.empty()) AlignToBottom(row);
}

// The break field

void TableLayoutBuilder::ProcessBreakField(SummaryRow& row) {
    const LayoutPart* source = GetPart(mSourceParts, row.part.GetType(), &row.part.GetDefinition().breakFieldKey);
    if (const LayoutObject* model = source ? FindObjectShowing(*source, row.breakField) : nullptr) {
        CreateBreakCell(row, *model, GetAttrs(*model), false);
        return;
    }

    const PartType type = row.part.GetType();
    TLayoutObjectAttrs attrs;
    if (mBreakFieldToAdd && mBreakFieldToAdd->part == type && mBreakFieldToAdd->field == row.breakField) {
        attrs = std::move(mBreakFieldToAdd->attrs);
        SetBreakFieldToBeAdded({});
    } else if (!IsInBreakFieldList(type, row.breakField, attrs)) {
        return;
    }
    TLayoutObjectAttrs column = attrs;
    GetBreakFieldObjAttrs(row.breakField, column);
    attrs.SetParaStyle(column.GetParaStyle(kNormal), kNormal);
    CreateBreakCell(row, StandIn(row.breakField), attrs, true);
}

bool TableLayoutBuilder::IsInBreakFieldList(PartType type, const DBFieldSpec& field, TLayoutObjectAttrs& out) const {
    const auto found = std::ranges::find_if(mUserAddedBreakFields, [&](const BreakFieldSpecAttrs& added) {
        return added.part == type && added.field == field;
    });
    if (found == mUserAddedBreakFields.end()) return false;
    out = found->attrs;
    return true;
}

void TableLayoutBuilder::GetBreakFieldObjAttrs(const DBFieldSpec& field, TLayoutObjectAttrs& out) const {
    if (const FieldLayoutObject* column = FindVisibleColumn(&field)) out = GetAttrs(*column);
}

/// Under the first column, in whichever of the part's two rows lies next to the records.
void TableLayoutBuilder::CreateBreakCell(SummaryRow& row, const LayoutObject& model, const TLayoutObjectAttrs& attrs,
                                         bool userAdded) {
    FieldLayoutObject& cell = CreateField(row.breakField, model);
    cell.GetStoredBounds().width = GetDefaultWidth(row.breakField, model);
    UpdateObject(model, attrs, cell, {.userAdded = userAdded, .copyExtendedData = !userAdded});
    cell.SetFlag(ObjectFlag::kNotOnSourcePart, !IsFieldOnMainLayout(row.part.GetType(), row.breakField));

    const FieldLayoutObject* first = FindVisibleColumn(nullptr);
    const CoordSize size = (first ? *first : cell).GetStoredBounds().Size();
    mParts->ResizePart(row.index, size.height * 2, true, true);
    const Coord top = row.part.GetOffset() + (row.leading ? size.height : Coord::kZero);
    row.breakCell = cell.GetStoredBounds() = {{0, top}, size};
    AddLeftBorderStyleToObject(cell);
}

// The summaries

void TableLayoutBuilder::ProcessSummaryField(SummaryRow& row, const LayoutObject& source, const DBFieldSpec& field,
                                             const TLayoutObjectAttrs& sourceAttrs, Origin origin) {
    const DBField summary(mLayout.GetFileUser(), field);
    if (field == row.breakField || !summary.GetFieldDefinition().IsSummary()) return;
    const DBFieldSpec summarized(field.GetTableKey(), summary.GetSummaryDef().field.GetFieldKey());
    const FieldLayoutObject* column = FindVisibleColumn(&summarized);
    if (!column) return;

    const bool onSource = IsFieldOnMainLayout(row.part.GetType(), field);
    TLayoutObjectAttrs attrs = onSource || origin != Origin::kOtherPart ? sourceAttrs : GetDefaultObjAttrs();
    if (!onSource) attrs.style.SetValue(kSelf, kNormal, TFStyle::kBackgroundColor, TFStyle::kNoColor);
    if (source.GetType() == LayoutObjectType::kText) {
        for (const TFStyle::State* state : {&kNormal, &TFStyle::kHover, &TFStyle::kPressed, &TFStyle::kFocus}) {
            ClearBackgroundImage(attrs.style, *state);
        }
    }

    const auto made =
        std::ranges::find(row.cells, field, [](const ObjKeyData& each) { return each.cell->GetFieldSpec(); });
    const bool isNew = made == row.cells.end();
    if (!isNew && origin != Origin::kMatchingPart) return;

    FieldLayoutObject& cell = isNew ? CreateField(field, source) : *made->cell;
    if (isNew) cell.GetStoredBounds() = column->GetStoredBounds();
    UpdateObject(source, attrs, cell,
                 {.userAdded = origin == Origin::kUser,
                  .copyExtendedData = origin == Origin::kMatchingPart,
                  .adjustRowPosition = false});
    cell.SetFlag(ObjectFlag::kSummaryCell, true);
    cell.SetFlag(ObjectFlag::kNotOnSourcePart, !onSource);
    if (cell.GetRepetitionCount() > column->GetRepetitionCount()) cell.SetNumOfReps(column->GetNumOfReps());
    if (cell.GetStoredBounds().left.IsZero()) AddLeftBorderStyleToObject(cell);
    if (isNew) PlaceSummaryCell(row, cell, *column);
}

Coord TableLayoutBuilder::GetSummaryCellHeight(const LayoutPart& part) const {
    ObjectStyle text(&mLayout, TFStyle::kTextBox);
    const TFTheme* theme = mLayout.GetTheme();
    if (const ThemeDef* styles = theme ? theme->GetStyles() : nullptr) {
        const ObjectTypePath path{part.GetStyle().GetObjectType().GetId(), TFStyle::kTextBox.GetId()};
        if (const BaseStyle* inPart = styles->GetStyle(path)) text.Merge(*inPart);
    }
    return GetCellHeight(text.GetCharacterStyle(kSelf, kNormal));
}

/// Below the cells that its column has already, growing the part as needed.
void TableLayoutBuilder::PlaceSummaryCell(SummaryRow& row, FieldLayoutObject& cell, const FieldLayoutObject& column) {
    const Coord height = GetSummaryCellHeight(row.part);
    if (!row.breakCell && row.cells.empty()) mParts->ResizePart(row.index, height * 2, true, true);

    Coord top;
    if (const auto next = row.nextTops.find(&column); next != row.nextTops.end()) {
        top = next->second;
    } else if (row.breakCell) {
        top = cell.GetStoredBounds().left == row.breakCell->left ? row.breakCell->Bottom() : row.breakCell->top;
    } else {
        top = row.leading ? row.part.GetBottom() - height : row.part.GetOffset();
    }
    // A trailing part keeps an empty row below its cells.
    if (row.leading ? top + height > row.part.GetBottom() : top + height >= row.part.GetBottom()) {
        mParts->ResizePart(row.index, row.part.GetSize() + height, true, true);
    }

    cell.GetStoredBounds().top = top;
    cell.GetStoredBounds().height = height;
    row.nextTops[&column] = top + height;
    row.cells.push_back({&column, &cell});
}

/// Stacks the cells of a leading part upward from its bottom, with one empty row above them.
void TableLayoutBuilder::AlignToBottom(SummaryRow& row) {
    const Coord bottom = row.part.GetBottom();
    RepositionObjects(row.cells, bottom);
    Coord top = row.breakCell ? row.breakCell->top : bottom;
    for (const ObjKeyData& each : row.cells) top = std::min(top, each.cell->GetStoredBounds().top);
    mParts->ResizePart(row.index, row.cells.front().cell->GetStoredBounds().height + bottom - top, true, true);
    RepositionObjects(row.cells, row.part.GetBottom());
}

void TableLayoutBuilder::RepositionObjects(std::span<const ObjKeyData> cells, Coord bottom) {
    std::map<const FieldLayoutObject*, Coord> tops;
    for (const ObjKeyData& each : cells | std::views::reverse) {
        Coord& top = tops.try_emplace(each.column, bottom).first->second;
        CoordRect& bounds = each.cell->GetStoredBounds();
        bounds.top = top -= bounds.height;
    }
}

}  // namespace Zelto
