// Turning the fields of the source's body into columns.

#include <algorithm>

#include "datacore/schema/DBField.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/index/TabOrderMgr.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/layout/objects/kinds/FieldLayoutObject.h"
#include "engine/layout/tableview/TableLayoutBuilder.h"
#include "engine/style/properties/PropertyTable.h"
#include "strings/layouts.h"

namespace Zelto {
namespace {

using TFStyle::kBackgroundColor;
using TFStyle::kNormal;
using TFStyle::kSelf;

constexpr Coord kTimeStampColumnWidth = 150;
constexpr Coord kNarrowColumnWidth = 75;
constexpr Coord kRepeatingColumnWidth = 50;
// Added once to the font height by GetCellHeight, not above and below: text 14 high gives a cell
// of 17, or of 16 with the classic theme.
constexpr Coord kCellPadding = 3;
constexpr Coord kClassicCellPadding = 2;

/// A flag of the host's that is tied to an object's place on the designed layout.
constexpr uint32_t kPlacementFlag = 0x200;
/// What no cell keeps from the object that it was made from.
constexpr uint32_t kFlagsLeftBehind =
    ObjectFlag::kFillerColumn | ObjectFlag::kDeleted | kPlacementFlag | ObjectFlag::kSlidesLeft | ObjectFlag::kSlidesUp;
/// What the user has done to a column.
constexpr uint32_t kColumnState = ObjectFlag::kSelected | ObjectFlag::kHiddenColumn;

// CopyObjectExtendedData copies these records of a data node and no others, so a further record
// that cells should take over has to be listed here.
constexpr HBAbstractKey kCopiedRecords[] = {KDescription,    KName,          KCFConditions,
                                            KScriptTriggers, KHideCondition, KFieldEntryCalc};

bool TakesPartInQuickFind(const LayoutObject& object) {
    const auto* searchable = object.As<IQuickFind>();
    return searchable && searchable->IsEnabledForQuickFind();
}

// Lets an object that is not a field still give a column: ProcessFieldList asks here before it
// uses an index entry that points at such an object.
bool MergesFields(const LayoutObject& object) {
    const auto* text = object.As<ITextFlags>();
    return text && text->HasTextFlag(ITextFlags::kTextFlagHasSymbols);
}

// The repetition in the field spec is part of what FindField compares, so it is taken over along
// with the number of repetitions.
void CopyControl(const FieldLayoutObject& source, FieldLayoutObject& target) {
    target.SetDisplayType(source.GetDisplayType());
    target.SetFieldFlags(source.GetFieldFlags());
    target.SetValueListKey(source.GetValueListKey());
    target.SetInputMode(source.GetInputMode());
    target.SetNumOfReps(static_cast<int16_t>(source.GetRepetitionCount()));
    target.SetFieldSpec().SetRepetition(source.GetFieldSpec().GetRepetition());
    target.SetScrollbarStyle(source.GetScrollbarStyle());
}

// Used where there is no field object to copy a control from: for the filler and for columns made
// from merged text. Value list, input mode and scrollbar stay as they are.
void MakePlainControl(FieldLayoutObject& target) {
    target.SetDisplayType(FieldDisplayType::kEditBox);
    target.SetFieldFlags(0);
    target.SetNumOfReps(1);
}

void CopyObjectExtendedData(const LayoutObject& source, LayoutObject& target) {
    const HBPosition from = source.GetDataNode();
    HBPosition to = target.GetDataNode();
    for (const HBAbstractKey& record : kCopiedRecords) to.CopyFrom(from, record);
    target.Flush();
}

}  // namespace

// Which fields become columns

void TableLayoutBuilder::ProcessFields() {
    // The tab order goes first because it also settles the order of the columns; the index then
    // adds the fields that the tab order did not bring. Without a stored source both passes are
    // skipped, but the steps below still run.
    if (HBPosition source; mLayout.GrabLayoutPos(source, false)) {
        ProcessTabOrder(source);
        for (HBPosition tables = source.At(KIndex); tables.GetNext();) {
            ProcessFieldList(tables.At(tables.GetKey()), tables.GetKey());
        }
    }
    // Comes after both passes, since the filler is placed at mHorizOffset, behind the columns made
    // so far.
    CreateEmptyColumn();
    for (FieldLayoutObject* column : ListFieldObjects(mStore)) {
        // UpdateUserAddedObject clears the deleted mark, so a column of the user's outlives the
        // purge below although no source object asked for it. An orphaned one is passed over and
        // keeps whatever mark it has.
        if (column->HasAllFlags(ObjectFlag::kTableColumn | ObjectFlag::kUserAddedColumn) && !IsOrphaned(*column)) {
            UpdateUserAddedObject(GetAttrs(*column), *column);
        }
    }
    // Has to be last: until here a column marked as deleted can still be found and taken back into
    // use by CopyField.
    mStore.PurgeDeleted(true);
}

void TableLayoutBuilder::ProcessTabOrder(const HBPosition& source) {
    // When the columns have been arranged, KUnknown keeps CopyField from moving any. Otherwise
    // they line up behind mFirstOldColumn: new columns for A, B and C end up as old, A, B, C.
    HBAbstractKey previous = mLayout.HasLayoutFlag(LayoutFlag::kColumnsArranged) ? KUnknown : mFirstOldColumn;
    for (HBPosition order = source.At(KTabOrder); order.GetNext();) {
        const auto entry = TabOrderMgr::TabOrderEntry::Read(order, order.GetKey());
        const auto* object = entry ? mSourceStore->Get<FieldLayoutObject>(entry->object) : nullptr;
        // An object may have an entry for each repetition. If its field spec says repetition 1,
        // the entry for 1 passes and those for 2 and 3 are skipped, so the object is handled once.
        if (!object || object->GetFieldSpec().GetRepetition() != entry->repetition) continue;
        // Summary fields get no place from the tab order. The index pass has no such test, so one
        // that lies in the body can still become a column there, behind the others.
        if (!object->GetField().GetFieldDefinition().IsSummary()) CopyField(object->GetFieldSpec(), *object, previous);
    }
}

// `previous` stays KUnknown, so columns from the index are not moved. The walk ends at KRelations,
// and whatever follows that key is not read as a field.
void TableLayoutBuilder::ProcessFieldList(HBPosition fields, const HBAbstractKey& table) {
    HBAbstractKey previous = KUnknown;
    for (HBAbstractKey field; fields.GetNext(field) && field != KRelations;) {
        for (HBPosition users = fields.At(field); users.GetNext();) {
            const LayoutObject* object = mSourceStore->Get(users.GetKey());
            if (!object) continue;
            if (const auto* shown = object->As<FieldLayoutObject>()) {
                // A field object brings its own spec with its repetition; merged text has none, so
                // its spec is put together from the index position.
                CopyField(shown->GetFieldSpec(), *object, previous);
            } else if (MergesFields(*object)) {
                CopyField(DBFieldSpec(table, field), *object, previous);
            }
        }
    }
}

/// Unless `previous` is KUnknown, the column is moved behind that one and takes its place.
void TableLayoutBuilder::CopyField(const DBFieldSpec& field, const LayoutObject& source, HBAbstractKey& previous) {
    const LayoutPartList::Measurements& design = mSourceParts.GetMeasurements();
    // The top edge alone decides. With a body at 100 that is 50 high, a top of 100 counts and one
    // of 150 does not, however far the object reaches down.
    const Coord top = source.GetGlobalBounds().top;
    if (top < design.bodyOffset || top >= design.bodyOffset + design.bodyHeight) return;

    FieldLayoutObject* column = FindField(field);
    // The first object to show a field shapes its column. A later one can switch quick find on but
    // not off, and it leaves `previous` alone.
    if (column && !column->IsDeleted()) {
        if (TakesPartInQuickFind(source)) column->EnableQuickFind(true);
        return;
    }
    // A column marked as deleted is used again with its place and width, so what the user made of
    // it survives; UpdateObject then drops the mark. Room in the row is taken just for a new one.
    if (!column) column = CreateColumn(field, source, GetDefaultWidth(field, source));
    if (!column) return;
    UpdateObject(source, GetAttrs(source), *column, {.column = true, .copyExtendedData = true});

    if (previous == KUnknown) return;
    // If `previous` names no object, the column stays where it is but still becomes the anchor for
    // the next one.
    if (LayoutObject* neighbour = mStore.Get(previous)) mStore.Reorder(*column, *neighbour, false);
    previous = column->GetKey();
}

// A field of another table is not judged here and counts as present. A field that no longer exists
// is still kept if mFields lists it; without that list, existence alone decides.
bool TableLayoutBuilder::IsOrphaned(const FieldLayoutObject& column) const {
    const DBFieldSpec& field = column.GetFieldSpec();
    if (field.GetTableKey() != mLayout.GetTableAliasKey() || column.GetField().Exists()) return false;
    return !mFields || std::ranges::find(*mFields, field) == mFields->end();
}

// Finding and making columns

/// Also one that is hidden or marked as deleted.
FieldLayoutObject* TableLayoutBuilder::FindField(const DBFieldSpec& field) const {
    for (FieldLayoutObject* object : ListFieldObjects(mStore)) {
        // Compares the whole spec, so repetitions 1 and 2 of one field are two different columns
        // here, unlike in FindVisibleColumn.
        if (object->HasFlag(ObjectFlag::kTableColumn) && object->GetFieldSpec() == field) return object;
    }
    return nullptr;
}

/// The first for any repetition of the field; for null, the first of all.
FieldLayoutObject* TableLayoutBuilder::FindVisibleColumn(const DBFieldSpec* field) const {
    for (FieldLayoutObject* object : ListFieldObjects(mStore)) {
        if (!object->HasFlag(ObjectFlag::kTableColumn) || object->IsHiddenColumn() || object->IsDeleted()) continue;
        if (!field || field->IsSameField(object->GetFieldSpec())) return object;
    }
    return nullptr;
}

// Repetitions are tested before the data type: a repeating timestamp gets 50, not 150. A container
// follows the row height reached so far, so with rows of 120 it gets 120 and with rows of 40 it
// gets 75.
Coord TableLayoutBuilder::GetDefaultWidth(const DBFieldSpec& field, const LayoutObject& model) const {
    const auto* shown = model.As<FieldLayoutObject>();
    if (shown && shown->GetRepetitionCount() != 1) return kRepeatingColumnWidth;
    switch (DBField(mLayout.GetFileUser(), field).GetDataType()) {
        case DBDataType::kText: return kDefaultColumnWidth;
        case DBDataType::kTimeStamp: return kTimeStampColumnWidth;
        case DBDataType::kContainer: return std::max(kNarrowColumnWidth, mRowHeight);
        default: return kNarrowColumnWidth;
    }
}

// The new object has no bounds yet, and its flags are the model's without selection and hiding;
// CreateColumn and UpdateObject do the rest.
FieldLayoutObject& TableLayoutBuilder::CreateField(const DBFieldSpec& field, const LayoutObject& model) {
    FieldLayoutObject& object = *mStore.GetRoot().AddNew<FieldLayoutObject>();
    object.SetFlags(model.GetFlags() & ~kColumnState);
    object.SetFieldSpec(field);
    object.EnableQuickFind(TakesPartInQuickFind(model));
    return object;
}

/// Null when the row is full.
FieldLayoutObject* TableLayoutBuilder::CreateColumn(const DBFieldSpec& field, const LayoutObject& model, Coord width) {
    // Rounded before it is tested and added, so that mHorizOffset advances by whole units. A
    // column that would end exactly at kMaxRowWidth is already refused.
    width.RoundToInt();
    if (mHorizOffset + width >= kMaxRowWidth) return nullptr;
    FieldLayoutObject& column = CreateField(field, model);
    // The height stays 0 until PlaceInRow or ResizeFields sets it.
    column.GetStoredBounds() = {mHorizOffset, mRowTop, width, 0};
    mHorizOffset += width;
    return &column;
}

// The filler has an empty field spec and borrows its look from the first field object. With no
// field object, or with a full row, there is no filler.
void TableLayoutBuilder::CreateEmptyColumn() {
    const std::vector<FieldLayoutObject*> fields = ListFieldObjects(mStore);
    if (fields.empty()) return;
    const FieldLayoutObject& model = *fields.front();
    if (FieldLayoutObject* filler = CreateColumn(DBFieldSpec(), model, kFillerWidth)) {
        UpdateObject(model, GetAttrs(model), *filler, {.column = true, .filler = true});
    }
}

// Giving them their settings

/// With the file's default formats for an object that has stored none.
TLayoutObjectAttrs TableLayoutBuilder::GetAttrs(const LayoutObject& object) const {
    TLayoutObjectAttrs attrs(&object);
    const auto* stored = object.As<IExtendedAttrs>();
    if (stored && stored->GetExtendedAttrs(attrs)) return attrs;
    TLayoutObjectAttrs defaults;
    defaults.Init(mLayout.GetFileUser(), 0, 0);
    // Replaces the base part alone; what TLayoutObjectAttrs adds to it stays as it was built for
    // the object.
    static_cast<TLayoutBaseObjectAttrs&>(attrs) = defaults;
    return attrs;
}

Coord TableLayoutBuilder::GetCellHeight(const CharacterStyle& text) const {
    return gGetFontHeight(mLayout.GetFileUser(), text) +
           (mLayout.IsClassicTheme() ? kClassicCellPadding : kCellPadding);
}

void TableLayoutBuilder::PlaceInRow(LayoutObject& cell, const TLayoutObjectAttrs& attrs) {
    CoordRect& bounds = cell.GetStoredBounds();
    bounds.top = mRowTop;
    // The filler must not make the row higher, so it gets its top but no height here.
    if (cell.HasFlag(ObjectFlag::kFillerColumn)) return;
    bounds.height = GetCellHeight(attrs.GetTextStyle(kNormal));
    // The row grows with its tallest cell and does not shrink here: cells of 17, 22 and 19 leave
    // it at 22.
    mRowHeight = std::max(mRowHeight, bounds.height);
}

void TableLayoutBuilder::UpdateObject(const LayoutObject& source, const TLayoutObjectAttrs& sourceAttrs,
                                      FieldLayoutObject& target, CellRole role) {
    TLayoutObjectAttrs attrs = sourceAttrs;
    // Read before flags and control are replaced and written back after them, so quick find stays
    // on if either object had it.
    const bool quickFind = TakesPartInQuickFind(source) || target.IsEnabledForQuickFind();
    // Selection and hiding come from the target, the rest from the source: a selected source and a
    // hidden old column give a column that is hidden and not selected.
    target.SetFlags((source.GetFlags() & ~(kFlagsLeftBehind | kColumnState)) | (target.GetFlags() & kColumnState));
    target.SetFlag(ObjectFlag::kTableColumn, role.column);
    target.SetFlag(ObjectFlag::kUserAddedColumn, role.userAdded);

    if (role.filler) {
        MakeFiller(target, attrs.style);
    } else if (const auto* field = source.As<FieldLayoutObject>()) {
        CopyControl(*field, target);
    } else {
        MakePlainControl(target);
        // The cell is styled as a field, so it must carry what the source takes from the theme.
        attrs.style.Merge(source.GetStyle().GetMergedStyle(true));
        const TFStyle::Color fill = attrs.style.GetValue(kSelf, kNormal, kBackgroundColor);
        attrs.style.SetValue(kSelf, kNormal, kBackgroundColor, fill);
    }
    target.EnableQuickFind(quickFind);

    if (role.adjustRowPosition) PlaceInRow(target, attrs);
    // Needs the control and the left edge in place, because the classic styling reads both from
    // the target, and has to precede SetExtendedAttrs, which stores the result.
    UpdateTableViewGridStyles(attrs.style, target, source.GetType() == LayoutObjectType::kText);
    // Taken from the untouched `sourceAttrs`, so the paragraph settings are the source's own
    // whatever was done to the copy above.
    attrs.SetParaStyle(sourceAttrs.GetParaStyle(kNormal), kNormal);
    target.SetExtendedAttrs(attrs);
    if (role.copyExtendedData) CopyObjectExtendedData(source, target);
}

void TableLayoutBuilder::MakeFiller(FieldLayoutObject& column, ObjectStyle& style) const {
    MakePlainControl(column);
    column.SetFlag(ObjectFlag::kFillerColumn, true);
    if (mLayout.IsClassicTheme()) {
        style.ClearAllLocalProperties();
    } else {
        ClearImages(style);
    }
    // Set after the clearing above, which in the classic theme would wipe it out again.
    style.SetValue(kSelf, kNormal, kBackgroundColor, GetBodyPartFillColor().Dark());
    style.SetValue(TFStyle::kInnerBorder, kNormal, TFStyle::kBoxShadow,
                   TFStyle::PropertyValueList(TFStyle::BoxShadow()));
}

// Works on its own copy of the attributes. Clearing the filler flag first matters, since
// PlaceInRow gives a filler no height; AddColumn therefore sets that flag again afterwards.
void TableLayoutBuilder::UpdateUserAddedObject(TLayoutObjectAttrs attrs, FieldLayoutObject& column) {
    column.SetFlag(kFlagsLeftBehind, false);
    column.SetFlag(ObjectFlag::kTableColumn | ObjectFlag::kUserAddedColumn, true);
    PlaceInRow(column, attrs);
    attrs.style.SetValue(kSelf, kNormal, TFStyle::kBordersBetweenReps, true);
    UpdateTableViewGridStyles(attrs.style, column, false);

    column.SetDisplayType(FieldDisplayType::kEditBox);
    column.SetNumOfReps(1);
    column.EnableQuickFind(true);
    column.SetExtendedAttrs(attrs);
}

/// Lays the columns out side by side, and tells how wide they are together.
Coord TableLayoutBuilder::ResizeFields(const LayoutObjectStore& store, Coord height, bool includeHidden) {
    Coord edge;
    for (FieldLayoutObject* column : ListFieldObjects(store)) {
        // A skipped hidden column keeps its old bounds. Widths of 100, 50 (hidden) and 75 give
        // left edges 0 and 100 and a total of 175, or 0, 100 and 150 and a total of 225 with
        // hidden ones included.
        if (!column->HasFlag(ObjectFlag::kTableColumn) || (column->IsHiddenColumn() && !includeHidden)) continue;
        CoordRect& bounds = column->GetStoredBounds();
        // An edge still at zero means that no column with a width came before the filler, so it
        // stands alone and takes its width from the localized text.
        if (edge.IsZero() && column->HasFlag(ObjectFlag::kFillerColumn)) {
            bounds.width = static_cast<double>(Localized(StringId::kLoneFillerColumnWidth).StringToNum());
        }
        bounds.left = edge;
        bounds.height = height;
        edge += bounds.width;
    }
    return edge;
}

}  // namespace Zelto
