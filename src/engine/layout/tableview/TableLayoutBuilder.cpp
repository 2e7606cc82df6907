// The course of a build, and the parts of the table view.

#include "engine/layout/tableview/TableLayoutBuilder.h"

#include <algorithm>
#include <map>

#include "engine/layout/TFLayout.h"
#include "engine/layout/index/LayoutReferenceList.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/layout/objects/buttons/PopoverButtonLayoutObject.h"
#include "engine/layout/objects/kinds/FieldLayoutObject.h"
#include "engine/layout/objects/traversal/LayoutObjectVisitors.h"
#include "engine/style/properties/PropertyTable.h"

namespace Zelto {
namespace {

using TFStyle::kBackgroundColor;
using TFStyle::kNormal;
using TFStyle::kSelf;

/// The parts with one of these stay from one build to the next.
constexpr uint32_t kLastingPartFlags =
    LayoutPart::kMadeForTableView | LayoutPart::kSuppressed | LayoutPart::kUserAdded | LayoutPart::kNoBreakFieldCell;

constexpr Coord kColumnHeaderPadding = 6;
/// How much lower than the column headers the rows of a table without cells are.
constexpr Coord kEmptyRowReduction = 3;
constexpr TFStyle::Color kTransparentWhite(1, 1, 1, 0);

// Includes objects marked as deleted, so that a build can find those of the last one again.
ILayoutObjectList::Objects ListAll(const ILayoutObjectList& objects) {
    ILayoutObjectVisitor everything;
    everything.mIncludeDeleted = true;
    return objects.GetPreorderFilteredList(everything);
}

/// Without its objects, and on whole points.
LayoutPart CopyForTable(const LayoutPart& source) {
    LayoutPart copy = source;
    copy.GetObjects().Clear();
    copy.GetDefinition().size.RoundToInt();
    return copy;
}

}  // namespace

int16_t GetDefaultFontHeight(const DBFileUser& /*file*/, const CharacterStyle& style) {
    return static_cast<int16_t>(style.size);
}

// CalcColumnHeaderSize calls through this pointer unchecked, so a replacement must not be null.
int16_t (*gGetFontHeight)(const DBFileUser&, const CharacterStyle&) = GetDefaultFontHeight;

// Holds both views at once: the design in a store and part list of the builder's own, the table
// view through those of the layout. Only the pointer to `fields` is kept, so the caller's list has
// to outlive the builder.
TableLayoutBuilder::TableLayoutBuilder(TFLayout& layout, const std::vector<DBFieldSpec>* fields)
    : mLayout(layout),
      mStore(layout.GetObjectStore(true)),
      mSourceStore(std::make_unique<LayoutObjectStore>(layout, &layout)),
      mFields(fields) {
    mSourceStore->SetEmbedded();
    // The flag picks the view that LoadLayout reads, so it is off just while the design is loaded.
    // The part list is fetched after it is on again, to get the table view's.
    layout.SetLoadTableLayout(false);
    layout.LoadLayout(*mSourceStore, mSourceParts);
    layout.SetLoadTableLayout(true);
    mParts = layout.GetPartList();

    mRowTop = layout.GetBodyOffset();
    // New columns start where the rightmost one ends: with columns ending at 120 and 240,
    // mHorizOffset becomes 240.
    for (const FieldLayoutObject* field : ListFieldObjects(mStore)) {
        if (field->HasFlag(ObjectFlag::kTableColumn)) {
            mHorizOffset = std::max(mHorizOffset, field->GetStoredBounds().Right());
        }
    }
    mDefaultPartFill = ComputeDefaultPartFillcolor();
}

// Defined here, where LayoutObjectStore.h is included, because the unique_ptr needs the complete
// type to delete the source store.
TableLayoutBuilder::~TableLayoutBuilder() = default;

std::vector<FieldLayoutObject*> TableLayoutBuilder::ListFieldObjects(const LayoutObjectStore& store) {
    std::vector<FieldLayoutObject*> fields;
    for (LayoutObject* object : ListAll(store.GetRoot())) {
        if (auto* field = object->As<FieldLayoutObject>()) fields.push_back(field);
    }
    return fields;
}

// The whole view

void TableLayoutBuilder::Rebuild(TFLayout& layout) { LayoutReferenceList::Rebuild(layout, true); }

void TableLayoutBuilder::RebuildTableView(TFLayout& layout, bool markArranged, const std::vector<DBFieldSpec>* fields) {
    if (!layout.IsOpen()) return;
    // Has to be set before the rebuild, which would otherwise let the columns follow the tab
    // order.
    if (markArranged) layout.SetLayoutFlags(layout.GetLayoutFlags() | LayoutFlag::kColumnsArranged);
    ResizeFields(layout.GetObjectStore(), layout.GetBodyHeight(), false);
    LayoutReferenceList::Rebuild(layout, true, fields);
    layout.GetPartList()->RecalcOffsets();
    layout.SetChanged();
}

void TableLayoutBuilder::ClearTableLayout(TFLayout& layout) {
    if (!layout.IsOpen()) return;
    // Comes first, so that the store and the parts emptied below are those of the table view and
    // not of the design.
    layout.SetLoadTableLayout(true);
    layout.GetObjectStore().ClearSelection();
    layout.GetObjectStore().RemoveAll(true);
    for (const LayoutPartListIter parts = layout.GetPartList(); parts.GetCount() > 0;) {
        parts->RemovePart(static_cast<int16_t>(parts.GetCount() - 1));
    }
}

void TableLayoutBuilder::UpdateReferenceList(TFLayout& layout) { LayoutReferenceList(layout).ProcessObjectList(true); }

// Does nothing unless the parts of both views are loaded. Columns come before the part sizes
// because the tallest cell gives the row height, and before the summaries because each summary
// cell stands under a column. The footer and bottom navigation come last, since CopyPart places
// their objects by the offset the part has at that moment.
void TableLayoutBuilder::DoBuild(bool collectUserAdded) {
    if (!mSourceParts.IsLoaded() || !mParts->IsLoaded()) return;
    // Must run before ResetLayout, which marks the user's cells as deleted along with all other
    // objects.
    if (collectUserAdded) BuildExistingFieldList(mUserAddedSummaries, mUserAddedBreakFields);
    ResetLayout();
    CreateInitialParts();
    ProcessFields();
    AdjustPartSizes();
    ProcessSummaryParts();
    if (mLayout.HasLayoutFlag(LayoutFlag::kVerticalGridLines)) CreateGridLines();
    if (mLayout.HasLayoutFlag(LayoutFlag::kTableIncludesFooter)) CopyPart(PartType::kFooter);
    if (mLayout.HasLayoutFlag(LayoutFlag::kTableIncludesBottomNavigation)) CopyPart(PartType::kBottomNavigation);
}

/// Marks every object as deleted. Those that the build meets again lose the mark, and the rest are purged.
void TableLayoutBuilder::ResetLayout() {
    for (LayoutObject* object : ListAll(mStore.GetRoot())) {
        auto* field = object->As<FieldLayoutObject>();
        if (field && field->HasFlag(ObjectFlag::kTableColumn)) {
            // Keeps the key of the first column in preorder; KUnknown means that none has been met
            // yet.
            if (mFirstOldColumn == KUnknown) mFirstOldColumn = field->GetKey();
            field->EnableQuickFind(false);
        }
        object->SetFlag(ObjectFlag::kDeleted, true);
    }
    // Runs backwards, so that removing a part does not shift those still to be visited.
    for (int16_t index = mParts.GetCount(); index-- > 0;) {
        LayoutPart& part = mParts[index];
        if (IsSummaryPart(part.GetType())) part.GetDefinition().size = kNewPartHeight;
        if (!part.HasFlag(kLastingPartFlags)) mParts->RemovePart(index);
    }
    // The sizes were written straight into the definitions above, so the offsets have to be worked
    // out again.
    mParts->RecalcOffsets();
    mHorizOffset = ResizeFields(mStore, 0, true);
}

// The parts

int16_t TableLayoutBuilder::FindPart(const LayoutPartList& parts, PartType type, const HBAbstractKey* breakField) {
    // The first match in list order wins, and a null breakField matches any part of the type.
    // Parts marked as deleted are passed over.
    for (int16_t index = 0; index < parts.GetCount(); ++index) {
        const LayoutPart& part = parts[index];
        if (part.GetType() != type || part.HasFlag(LayoutPart::kDeleted)) continue;
        if (!breakField || *breakField == part.GetDefinition().breakFieldKey) return index;
    }
    return LayoutPartList::kNoPart;
}

LayoutPart* TableLayoutBuilder::GetPart(const LayoutPartList& parts, PartType type, const HBAbstractKey* breakField) {
    const int16_t index = FindPart(parts, type, breakField);
    return parts.IsValidIndex(index) ? &parts[index] : nullptr;
}

void TableLayoutBuilder::CreateInitialParts() {
    if (mLayout.HasLayoutFlag(LayoutFlag::kTableIncludesTopNavigation)) CopyPart(PartType::kTopNavigation);
    if (mLayout.HasLayoutFlag(LayoutFlag::kTableIncludesHeader)) CopyPart(PartType::kHeader);
    // Tests for the part and not for the flag, since the flag may be set while the design has no
    // header to copy.
    if (!GetPart(*mParts, PartType::kHeader)) CreateHeader();
    CopyGrandSummaryPart(PartType::kLeadingGrandSummary);
    CopySubSummaryPart(PartType::kLeadingSubSummary);
    CreateBody();
    // Read again now that the header and the leading summaries stand above the body, and before
    // ProcessFields places cells in the row. The trailing parts go below and do not move it.
    mRowTop = mLayout.GetBodyOffset();
    CopySubSummaryPart(PartType::kTrailingSubSummary);
    CopyGrandSummaryPart(PartType::kTrailingGrandSummary);
}

/// One without a height, which later grows by that of the column headers.
void TableLayoutBuilder::CreateHeader() {
    LayoutPart header(PartType::kHeader, kNewPartHeight);
    header.GetStyle().SetValue(kSelf, kNormal, kBackgroundColor, GetBodyPartFillColor());
    ClearImages(header.GetStyle());
    int16_t index = LayoutPartList::kNoPart;
    if (mParts->AddPart(header, index)) mParts->ResizePart(index, 0, true, true);
}

void TableLayoutBuilder::CreateBody() {
    const bool isNew = !mLayout.HasBodyPart();
    if (isNew) {
        LayoutPart body(PartType::kBody, 1);
        body.SetFlag(LayoutPart::kMadeForTableView, true);
        mParts->AddPart(body);
    }
    const LayoutPart* source = GetBody(WhichLayoutType::kSource);
    LayoutPart* body = mParts.GetPart(mLayout.GetBodyIndex());
    if (!source || !body) return;

    LayoutPart::Definition& definition = body->GetDefinition();
    // A body kept from an earlier build takes the design's style only if that sets a background
    // colour. Whether its rows alternate is read first and put back, so replacing the style does
    // not change it.
    if (isNew || source->GetStyle().IsSetOnAnyLevel(kSelf, kNormal, kBackgroundColor)) {
        const bool alternates = definition.UseAltStyling();
        definition.style = source->GetStyle();
        definition.SetUseAltStyling(alternates);
    }
    // Here the design decides about alternation too, unlike above: its alternate style and its
    // switch are taken over together.
    if (isNew || DoesBodyPartHaveAlternateBackgroundColor(WhichLayoutType::kSource, nullptr)) {
        definition.altStyle = source->GetAltStyle();
        definition.SetUseAltStyling(source->GetDefinition().UseAltStyling());
        ClearImages(definition.altStyle);
    } else if (!DoesBodyPartHaveAlternateBackgroundColor(WhichLayoutType::kTableView, nullptr)) {
        // With no alternate colour in either view, the alternate rows get an explicit transparent
        // fill.
        definition.altStyle.SetValue(kSelf, kNormal, kBackgroundColor, kTransparentWhite);
    }
    SetPartColor(*body);
}

void TableLayoutBuilder::CopyPart(PartType type) {
    const LayoutPart* source = GetPart(mSourceParts, type);
    if (!source) return;
    LayoutPart copy = CopyForTable(*source);
    SetPartColor(copy);
    int16_t index = LayoutPartList::kNoPart;
    if (!mParts->AddPart(copy, index)) return;

    // Objects keep their place within the part: if it lies at 300 in the design and at 80 here,
    // the shift is -220, and an object at 310 lands at 90.
    const Coord shift = mParts[index].GetOffset() - source->GetOffset();
    std::map<HBAbstractKey, HBAbstractKey> copies;
    for (const LayoutObject* object : source->GetObjects()) {
        LayoutObject* clone = object->GetType() != LayoutObjectType::kPopover ? object->Clone(&mStore) : nullptr;
        if (!clone) continue;
        copies[object->GetKey()] = clone->GetKey();
        clone->SetBounds(object->GetGlobalBounds().Offset(0, shift));
        if (const auto* container = clone->As<ContainerLayoutObject>()) DropMembersOutsidePart(*container, index);
    }
    // Waits until all objects are cloned, since a label key may name an object that is cloned
    // later. The map leads from each design key to that of its clone.
    mStore.AdjustObjectLabelKey(copies);
}

void TableLayoutBuilder::DropMembersOutsidePart(const ContainerLayoutObject& container, int16_t part) {
    // By key, since an object goes together with its members.
    std::vector<HBAbstractKey> outside;
    // Only collects keys, so the store does not change during the traversal. A popover is listed
    // with its button, as it would otherwise stay behind without one.
    container.TraversePreorder([&](const LayoutObject& member) {
        if (member.FindPartIgnoringParent(mParts) == part) return;
        if (const auto* button = member.As<PopoverButtonLayoutObject>(); button && button->GetPopoverObject()) {
            outside.push_back(button->GetPopoverKey());
        }
        outside.push_back(member.GetKey());
    });
    for (const HBAbstractKey& key : outside) mStore.RemoveFromStoreOnly(key);
}

/// Tells whether the source has a part of the type.
bool TableLayoutBuilder::CopySubSummaryPart(PartType type) {
    // Records that the design has such a part even if AddPart fails, which is what
    // CopyGrandSummaryPart asks.
    bool found = false;
    for (const LayoutPart& source : mSourceParts.GetParts()) {
        if (source.GetType() != type) continue;
        found = true;
        LayoutPart copy = CopyForTable(source);
        const int16_t old = FindPart(*mParts, type, &source.GetDefinition().breakFieldKey);
        if (mParts.IsValidIndex(old)) {
            // Carries over that the user has hidden the part or gone without its break field cell.
            // The other flags of the old part are dropped, since the part now comes from the
            // design.
            copy.SetFlag(mParts[old].GetFlags() & (LayoutPart::kSuppressed | LayoutPart::kNoBreakFieldCell), true);
            // The old part goes before the copy is added, so that there is one part for each type
            // and break field.
            mParts->RemovePart(old);
        }
        mParts->AddPart(copy);
    }
    return found;
}

void TableLayoutBuilder::CopyGrandSummaryPart(PartType type) {
    if (!CopySubSummaryPart(type)) RemoveGrandSummaryPart(type);
}

// A part that is shown stays, since the user may have added it without the design having one.
void TableLayoutBuilder::RemoveGrandSummaryPart(PartType type) {
    const int16_t old = FindPart(*mParts, type);
    if (mParts.IsValidIndex(old) && mParts[old].HasFlag(LayoutPart::kSuppressed)) mParts->RemovePart(old);
}

void TableLayoutBuilder::AdjustPartSizes() {
    const Coord oldHeaderSize = mLayout.GetLayoutDef().tblHeaderSize;
    // The first build that finds no custom height stores the tallest cell's, so switching custom
    // heights on later starts from the height the rows had.
    if (mLayout.GetLayoutDef().tblCustomRowHeight.IsZero()) mLayout.SetCustomRowHeight(mRowHeight);
    const bool custom = mLayout.HasLayoutFlag(LayoutFlag::kCustomRowHeight);
    Coord height = custom ? mLayout.GetLayoutDef().tblCustomRowHeight : mRowHeight;
    // Reached when no cell has given a height. An old header size of 20 gives 17, and one of 2
    // gives the minimum of 1.
    if (height.IsZero()) height = std::max(Coord::kOne, oldHeaderSize - kEmptyRowReduction);
    mParts->ResizePart(mLayout.GetBodyIndex(), height, false, true);

    if (mLayout.HasLayoutFlag(LayoutFlag::kShowColumnHeaders)) {
        const Coord headerSize = CalcColumnHeaderSize(oldHeaderSize);
        mLayout.SetTableHeaderSize(headerSize);
        const int16_t header = FindPart(*mParts, PartType::kHeader);
        // Adds to the size the header has in this build, 0 if CreateHeader made it or the design's
        // if it was copied. A header of 50 with column headers of 18 becomes 68.
        if (mParts.IsValidIndex(header)) mParts->ResizePart(header, mParts[header].GetSize() + headerSize, true, true);
    }
    // Gives the columns the final row height, which is known only now. It has to precede
    // ProcessSummaryParts, whose cells are placed by the columns.
    ResizeFields(mStore, height, false);
}

Coord TableLayoutBuilder::CalcColumnHeaderSize(Coord current) const {
    // Takes the text style of the first visible column for all headers. With the default font
    // height, a size of 12 gives 12 + 6 = 18; without a visible column the current size stays.
    const FieldLayoutObject* column = FindVisibleColumn(nullptr);
    if (!column) return current;
    return gGetFontHeight(mLayout.GetFileUser(), GetAttrs(*column).GetTextStyle(kNormal)) + kColumnHeaderPadding;
}

}  // namespace Zelto
