// What the user does to the columns and parts of a table view.

#include <algorithm>

#include "engine/layout/TFLayout.h"
#include "engine/layout/index/LayoutReferenceList.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/layout/objects/kinds/FieldLayoutObject.h"
#include "engine/layout/tableview/TableLayoutBuilder.h"

namespace Zelto {
namespace {

// CalcShrinkPercentage holds this much back for every visible column that is wider, and
// ShrinkAllColumns makes no column narrower than this.
constexpr Coord kMinShrunkWidth = 20;
constexpr Coord kRowMargin = 10;

bool IsColumn(const LayoutObject& object) { return object.HasFlag(ObjectFlag::kTableColumn); }

// The filler carries the column flag too, so it has to be ruled out separately.
bool IsFieldColumn(const LayoutObject& object) {
    return IsColumn(object) && !object.HasFlag(ObjectFlag::kFillerColumn);
}

}  // namespace

// Columns

void TableLayoutBuilder::ReorderColumns(TFLayout& layout, const HBAbstractKey& target, bool before) {
    if (!layout.IsOpen()) return;
    LayoutObjectStore& store = layout.GetObjectStore();
    // If the target is gone, nothing moves, but the reference list is still marked and the view
    // rebuilt.
    if (LayoutObject* anchor = store.Get(target)) store.ReorderSelected(*anchor, before);
    LayoutReferenceList::MarkForUpdate(layout);
    RebuildTableView(layout, true);
}

void TableLayoutBuilder::ResizeColumns(TFLayout& layout, Coord width, const HBAbstractKey& column) {
    if (!layout.IsOpen()) return;
    Coord total = layout.GetBodyWidth();
    for (FieldLayoutObject* object : ListFieldObjects(layout.GetObjectStore())) {
        // Without a key the selected columns are resized; with one, just the column that has it,
        // selected or not.
        const bool chosen = column == LayoutObject::kNoObjectKey ? object->IsSelected() : object->GetKey() == column;
        CoordRect& bounds = object->GetStoredBounds();
        // `total` follows the row as it grows, so that several columns cannot pass the limit
        // together. From 1000, setting columns of 100 and 120 to 200 gives 1100 and then 1180. A
        // column that would reach the limit is skipped, and the loop goes on with the next.
        if (!chosen || !IsColumn(*object) || total + width - bounds.width >= kMaxRowWidth) continue;
        total += width - bounds.width;
        bounds.width = width;
    }
    RebuildTableView(layout, false);
}

// Replaces what the list held. Hidden columns are included, the filler is not, and the order is
// that of the object tree.
void TableLayoutBuilder::BuildColumnIndexList(const TFLayout& layout, ILayoutObjectList& columns) {
    columns.Clear();
    layout.GetObjectStore().GetRoot().TraversePreorder([&columns](LayoutObject& object) {
        if (IsFieldColumn(object)) columns.Add(&object);
    });
}

// Gives a fraction for ShrinkAllColumns, not a percentage. An excess of 90 in a row of 1000 with
// five visible columns wider than 20 leaves 900 to shrink, which gives 0.1. Zero means that a new
// column of default width, the filler and the margin still fit.
Coord TableLayoutBuilder::CalcShrinkPercentage() const {
    const Coord excess = mHorizOffset + kFillerWidth + kRowMargin + kDefaultColumnWidth - kMaxRowWidth;
    if (excess <= 0) return 0;
    Coord shrinkable = mHorizOffset;
    for (const FieldLayoutObject* column : ListFieldObjects(mStore)) {
        if (IsColumn(*column) && !column->IsHiddenColumn() && column->GetStoredBounds().width > kMinShrunkWidth) {
            shrinkable -= kMinShrunkWidth;
        }
    }
    return shrinkable > 0 ? excess / shrinkable : Coord::kZero;
}

void TableLayoutBuilder::ShrinkAllColumns(Coord fraction) {
    if (fraction.IsZero() || !mLayout.IsOpen()) return;
    for (FieldLayoutObject* column : ListFieldObjects(mStore)) {
        Coord& width = column->GetStoredBounds().width;
        // Rounded down to whole units: at a fraction of 0.1, a width of 155 becomes 139. One of 22
        // would come to 19, below the minimum, and so stays 22.
        const Coord shrunk = (width * (1 - fraction)).Floor();
        if (IsColumn(*column) && shrunk >= kMinShrunkWidth) width = shrunk;
    }
    // CreateColumn puts the next column at mHorizOffset, so the offset has to follow the new
    // widths. Hidden columns are counted in and keep their room.
    mHorizOffset = ResizeFields(mStore, mLayout.GetBodyHeight(), true);
}

// Looks for a visible column to imitate. The first that comes from the source wins, then the first
// that the user added, and failing both the attributes of a bare field object.
TLayoutObjectAttrs TableLayoutBuilder::GetDefaultObjAttrs() const {
    const FieldLayoutObject* model = nullptr;
    for (const FieldLayoutObject* column : ListFieldObjects(mStore)) {
        if (!IsFieldColumn(*column) || column->IsHiddenColumn() || column->IsDeleted()) continue;
        if (!column->HasFlag(ObjectFlag::kUserAddedColumn)) return GetAttrs(*column);
        if (!model) model = column;
    }
    if (model) return GetAttrs(*model);
    TLayoutObjectAttrs attrs = GetAttrs(FieldLayoutObject());
    // A bare object belongs to no layout, so its style is told which layout and which kind of
    // object it is for.
    attrs.style.SetLayout(&mLayout);
    attrs.style.SetObjectType(TFStyle::kFieldEditBox);
    return attrs;
}

// A column that already exists is merely shown again and deselected; `attrs` and the width then
// have no effect. A value in `fillerWidth` does two things: it sets the width and makes the new
// column a filler.
void TableLayoutBuilder::AddColumn(const DBFieldSpec& field, const TLayoutObjectAttrs& attrs, bool shrink,
                                   std::optional<Coord> fillerWidth) {
    if (!mParts->IsLoaded()) return;
    FieldLayoutObject* column = FindField(field);
    if (!column) {
        // Has to come before CreateColumn, which refuses a column when the row is full.
        if (shrink) ShrinkAllColumns(CalcShrinkPercentage());
        column = CreateColumn(field, FieldLayoutObject(), fillerWidth.value_or(kDefaultColumnWidth));
        if (!column) return;
        UpdateUserAddedObject(attrs, *column);
        // Must follow UpdateUserAddedObject, which marks any column as the user's and takes the
        // filler flag away.
        column->SetFlag(ObjectFlag::kUserAddedColumn, !fillerWidth);
        column->SetFlag(ObjectFlag::kFillerColumn, fillerWidth.has_value());
    }
    column->SetFlag(ObjectFlag::kSelected | ObjectFlag::kHiddenColumn, false);
    mLayout.SetChanged();
}

void TableLayoutBuilder::AddColumn(TFLayout& layout, const DBFieldSpec& field, const TLayoutObjectAttrs* attrs,
                                   bool shrink, std::optional<Coord> fillerWidth) {
    // The field may be an object's own, which the builder unloads.
    const DBFieldSpec wanted = field;
    TableLayoutBuilder builder(layout);
    // Null attributes mean the look of the columns already there, which the builder can tell once
    // it has been made for the layout.
    builder.AddColumn(wanted, attrs ? *attrs : builder.GetDefaultObjAttrs(), shrink, fillerWidth);
}

void TableLayoutBuilder::AddColumns(TFLayout& layout, std::span<const DBFieldSpec> fields,
                                    const TLayoutObjectAttrs* attrs, bool shrink) {
    TableLayoutBuilder builder(layout);
    // Settled once before the first column is added, so all new columns look alike. One builder
    // serves them all, and each column starts where the one before it ended.
    TLayoutObjectAttrs look = attrs ? *attrs : builder.GetDefaultObjAttrs();
    // Applies to a look borrowed from a column; attributes passed in by the caller keep their
    // images.
    if (!attrs) look.style.ClearAllImageProperties();
    for (const DBFieldSpec& field : fields) builder.AddColumn(field, look, shrink, {});
}

// Summary and break fields

void TableLayoutBuilder::AddSummaryField(TFLayout& layout, const DBFieldSpec& field, const TLayoutObjectAttrs& attrs,
                                         bool leading) {
    // Gathered before the builder is made, for the reason given in AddColumn. The field is then
    // queued, the view built, and the reference list updated last.
    const DBFieldSpecAttrsData summary{field, attrs, leading};
    TableLayoutBuilder builder(layout);
    builder.AddSummaryFieldToList(summary.field, summary.attrs, summary.leading);
    builder.DoBuild(true);
    UpdateReferenceList(layout);
}

void TableLayoutBuilder::RemoveSummaryField(TFLayout& layout, const DBFieldSpec& field, bool leading) {
    const DBFieldSpec unwanted = field;
    TableLayoutBuilder builder(layout);
    for (FieldLayoutObject* cell : ListFieldObjects(builder.mStore)) {
        // A cell that the user added outside the columns is a summary cell here. The same field as
        // a column, or shown by an object without the mark, is left alone.
        if (IsColumn(*cell) || !cell->HasFlag(ObjectFlag::kUserAddedColumn) || cell->GetFieldSpec() != unwanted)
            continue;
        const LayoutPart* part = builder.mParts.GetPart(cell->FindPart(builder.mParts));
        // The cell's part tells which side it is on, so the same field in a summary on the other
        // side stays. Cells are just marked in the loop and purged together after it, before the
        // build.
        if (part && IsLeadingSummaryPart(part->GetType()) == leading) cell->SetFlag(ObjectFlag::kDeleted, true);
    }
    builder.mStore.PurgeDeleted(true);
    builder.DoBuild(true);
    UpdateReferenceList(layout);
}

void TableLayoutBuilder::AddBreakField(TFLayout& layout, PartType part, const DBFieldSpec& field,
                                       const TLayoutObjectAttrs& attrs) {
    const BreakFieldSpecAttrs breakField{part, field, attrs};
    TableLayoutBuilder builder(layout);
    builder.SetBreakFieldToBeAdded(breakField);
    builder.DoBuild(true);
    UpdateReferenceList(layout);
}

// The lists filled here have the form that AddExistingUserAddedFields takes, so the user's summary
// and break fields can be read out and handed back later.
void TableLayoutBuilder::BuildUserAddedFieldLists(TFLayout& layout, SummaryFields& summaries,
                                                  BreakFields& breakFields) {
    TableLayoutBuilder(layout).BuildExistingFieldList(summaries, breakFields);
}

void TableLayoutBuilder::AddExistingUserAddedFields(TFLayout& layout, const SummaryFields& summaries,
                                                    const BreakFields& breakFields) {
    TableLayoutBuilder builder(layout);
    builder.AppendToUserAddedSummaryList(summaries);
    builder.AppendToUserAddedBreakFieldList(breakFields);
    builder.DoBuild(false);
    UpdateReferenceList(layout);
}

// Holds one break field at a time: a second call replaces the first, and an empty value clears it.
void TableLayoutBuilder::SetBreakFieldToBeAdded(std::optional<BreakFieldSpecAttrs> breakField) {
    mBreakFieldToAdd = std::move(breakField);
}

// Just queues the field; nothing shows until DoBuild is called, as AddSummaryField does.
void TableLayoutBuilder::AddSummaryFieldToList(const DBFieldSpec& field, const TLayoutObjectAttrs& attrs,
                                               bool leading) {
    mSummariesToAdd.push_back({field, attrs, leading});
}

// Appended behind what is already listed, without a check for duplicates.
void TableLayoutBuilder::AppendToUserAddedSummaryList(const SummaryFields& summaries) {
    mUserAddedSummaries.insert(mUserAddedSummaries.end(), summaries.begin(), summaries.end());
}

void TableLayoutBuilder::AppendToUserAddedBreakFieldList(const BreakFields& breakFields) {
    mUserAddedBreakFields.insert(mUserAddedBreakFields.end(), breakFields.begin(), breakFields.end());
}

bool TableLayoutBuilder::HasSummaryField(const SummaryFields& summaries, bool leading) {
    return std::ranges::find(summaries, leading, &DBFieldSpecAttrsData::leading) != summaries.end();
}

// `isSourceObject` is written only when the result is true. The first object in the part with
// exactly this spec, repetition included, decides.
bool TableLayoutBuilder::IsFieldInPart(const TFLayout& layout, const DBFieldSpec& field, PartType type,
                                       bool& isSourceObject) {
    const LayoutPart* part = GetPart(*layout.GetPartList(), type);
    if (!part) return false;
    for (const LayoutObject* object : part->GetObjects().GetPreorderList()) {
        const auto* shown = object->As<FieldLayoutObject>();
        if (!shown || shown->GetFieldSpec() != field) continue;
        isSourceObject = !shown->HasFlag(ObjectFlag::kTableColumn | ObjectFlag::kUserAddedColumn);
        return true;
    }
    return false;
}

// Parts

void TableLayoutBuilder::AddPart(PartType type, const HBAbstractKey* breakField) {
    if (LayoutPart* part = GetPart(*mParts, type, breakField)) {
        const bool wasSuppressed = part->HasFlag(LayoutPart::kSuppressed);
        part->SetFlag(LayoutPart::kSuppressed, false);
        mLayout.SetChanged();
        if (GetPart(mSourceParts, type, breakField)) return;
        part->SetFlag(LayoutPart::kUserAdded, true);
        if (wasSuppressed) SetPartColor(*part);
        return;
    }
    LayoutPart part(type, kNewPartHeight);
    part.SetFlag(LayoutPart::kUserAdded, true);
    // The break field is kept for sub-summaries alone. All settings are made on the local part
    // before the list receives it.
    if (IsSubSummaryPart(type) && breakField) part.GetDefinition().breakFieldKey = *breakField;
    if (!IsSummaryPart(type)) SetPartColor(part);
    mParts->AddPart(part);
}

void TableLayoutBuilder::AddPart(TFLayout& layout, PartType type, const HBAbstractKey* breakField) {
    // Copied before the builder exists, like the field in AddColumn; a null pointer is passed on
    // as null.
    const HBAbstractKey key = breakField ? *breakField : KNull;
    TableLayoutBuilder(layout).AddPart(type, breakField ? &key : nullptr);
}

void TableLayoutBuilder::RemovePart(TFLayout& layout, PartType type, const HBAbstractKey* breakField) {
    const HBAbstractKey key = breakField ? *breakField : KNull;
    if (breakField) breakField = &key;
    TableLayoutBuilder builder(layout);
    const int16_t index = FindPart(*builder.mParts, type, breakField);
    LayoutPart* part = builder.mParts.GetPart(index);
    if (!part) return;
    // A part that the source has too stays in the list as suppressed, and AddPart brings it back
    // by clearing the flag. One that is the user's own, or that the source lacks, is taken out.
    if (!part->HasFlag(LayoutPart::kUserAdded) && GetPart(builder.mSourceParts, type, breakField)) {
        part->SetFlag(LayoutPart::kSuppressed, true);
        layout.SetChanged();
    } else {
        builder.mParts->RemovePart(index);
    }
}

// With `unlessSubSummary`, a visible sub-summary on the same side makes the grand summary
// unnecessary; a suppressed one does not count.
void TableLayoutBuilder::AddGrandSummaryPart(TFLayout& layout, PartType type, bool unlessSubSummary) {
    TableLayoutBuilder builder(layout);
    const LayoutPart* subSummary = GetPart(
        *builder.mParts, IsLeadingSummaryPart(type) ? PartType::kLeadingSubSummary : PartType::kTrailingSubSummary);
    if (unlessSubSummary && subSummary && !subSummary->HasFlag(LayoutPart::kSuppressed)) return;
    builder.AddPart(type, nullptr);
}

}  // namespace Zelto
