/*
 * Implements the portal, a container that repeats its members in rows of related records. Its row
 * geometry rests on one raw row count, which may be fractional: CalcPortalFrame derives row height
 * and frames from it, and ApplyRowCount and ApplyRowHeight turn a choice of rows back into bounds.
 * The sort order and the filter live in the object's data node; they are read on demand, cached
 * until Flush or a change, and passed to SetupRelatedSet together with the table alias. The rules
 * for what may be placed in a row are kept here as well.
 */
#include "engine/layout/objects/kinds/PortalLayoutObject.h"

#include <algorithm>
#include <cmath>

#include "basekit/text/Text.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/records/sets/DBFilterCalc.h"
#include "datacore/records/sets/DBRelatedSet.h"
#include "datacore/resource/DBResource.h"
#include "datacore/schema/DBSortSpec.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "engine/Zelto/TFLayout/ProtoBuf/LayoutObject.pb.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/layout/objects/buttons/PopoverButtonLayoutObject.h"
#include "engine/layout/objects/buttons/PopoverLayoutObject.h"
#include "engine/layout/objects/interfaces/BorderWidths.h"
#include "engine/layout/objects/traversal/LayoutObjectVisitors.h"
#include "engine/style/metrics/StyleMetrics.h"
#include "engine/style/properties/PropertyTable.h"
#include "strings/style.h"

namespace Zelto {
namespace {

using TFStyle::kNormal;
using TFStyle::kSelf;

// Checked against an object itself and, for a container, against everything inside it.
constexpr std::initializer_list<LayoutObjectType> kUnfitForRows = {
    LayoutObjectType::kPortal,   LayoutObjectType::kTab, LayoutObjectType::kTabPanel,
    LayoutObjectType::kExternal, LayoutObjectType::kDot, LayoutObjectType::kDotPanel,
};

/// Keeps a quotient that is whole but for a rounding error from being rounded down.
constexpr double kRoundingSlack = 0x1p-23;

StyleMetrics GetMetrics(const LayoutObject& portal) { return {portal.GetStyle(), 1, 0, kNormal}; }

Coord GetVerticalInsets(const LayoutObject& portal) {
    const StyleMetrics metrics = GetMetrics(portal);
    return metrics.GetContentOffsetTop() + metrics.GetContentOffsetBottom();
}

}  // namespace

PortalLayoutObject::PortalLayoutObject() : LayoutObjectExtendedAttrs(static_cast<LayoutObject&>(*this)) {}

// Defined here because destroying the cached sort order and filter needs their complete types,
// which the includes above provide.
PortalLayoutObject::~PortalLayoutObject() = default;

unistring PortalLayoutObject::GetTypeName() const { return Localized(StringId::kSubObjectPortal); }

unistring PortalLayoutObject::GetObjectDisplayName() const {
    const LayoutObjectStore* store = GetLayoutObjectStore();
    // A name given to the object wins. Without a store no table can be looked up, and the empty
    // name is returned.
    if (unistring name = GetObjectName(); !name.empty() || !store) return name;
    const unistring table = store->GetFileUser().GetTableAliasCatalog().GetMemberName(mTableAliasKey);
    return table.empty() ? GetTypeName() : GetTypeName() + u" (" + table + u")";
}

std::unique_ptr<LayoutObject> PortalLayoutObject::Create() const { return std::make_unique<PortalLayoutObject>(); }

bool PortalLayoutObject::Serialize(TFLayoutPB::LayoutObject& message) const {
    if (!ContainerLayoutObject::Serialize(message)) return false;
    TFLayoutPB::PortalLayoutObject& stored = *message.mutable_portalobj();
    stored.set_tablecontextkey(mTableContextKey.GetSerialKeyValue());
    stored.set_tablealiaskey(mTableAliasKey.GetSerialKeyValue());
    stored.set_portalflags(mPortalFlags);
    stored.set_initialrow(mInitialRow);
    stored.set_numrows(mRawRowCount);
    stored.set_scrollbarstyle(mScrollbarStyle);
    RestoreUnknowns(stored, mUnknownFields);
    return true;
}

bool PortalLayoutObject::Deserialize(const TFLayoutPB::LayoutObject& message) {
    if (!ContainerLayoutObject::Deserialize(message)) return false;
    // A message without a portal part is accepted and leaves the members as they are.
    if (!message.has_portalobj()) return true;
    const TFLayoutPB::PortalLayoutObject& stored = message.portalobj();
    if (stored.has_tablecontextkey()) mTableContextKey.SetSerialKeyValue(stored.tablecontextkey());
    if (stored.has_tablealiaskey()) mTableAliasKey.SetSerialKeyValue(stored.tablealiaskey());
    if (stored.has_portalflags()) mPortalFlags = static_cast<uint16_t>(stored.portalflags());
    if (stored.has_initialrow()) mInitialRow = static_cast<uint16_t>(stored.initialrow());
    if (stored.has_oldnumrows()) mRawRowCount = stored.oldnumrows();
    // Read after the older field, so it wins when both are present. Serialize writes this one
    // alone.
    if (stored.has_numrows()) mRawRowCount = stored.numrows();
    // Unlike the fields above, a missing style does not keep the present value but becomes 1.
    mScrollbarStyle = stored.has_scrollbarstyle() ? static_cast<uint8_t>(stored.scrollbarstyle()) : 1;
    SaveUnknowns(stored, mUnknownFields);
    return true;
}

void PortalLayoutObject::CopyImpl(const LayoutObject& source, const CopyContext& context) {
    ContainerLayoutObject::CopyImpl(source, context);
    const auto* original = source.As<PortalLayoutObject>();
    if (!original) return;
    mTableContextKey = original->mTableContextKey;
    mTableAliasKey = original->mTableAliasKey;
    mPortalFlags = original->mPortalFlags;
    mRawRowCount = original->mRawRowCount;
    mInitialRow = original->mInitialRow;
    mScrollbarStyle = original->mScrollbarStyle;
    CloneUnknowns(original->mUnknownFields, mUnknownFields);
}

void PortalLayoutObject::CopyVolatileSettings(const LayoutObject& source) {
    ContainerLayoutObject::CopyVolatileSettings(source);
    const auto* original = source.As<PortalLayoutObject>();
    // CopyImpl leaves the scroll settings out; they are copied here, and a source without any does
    // not clear those of this portal.
    if (original && original->mScrollSettings) mScrollSettings = original->mScrollSettings;
}

bool PortalLayoutObject::Validate() const { return mTableAliasKey.empty() || mTableAliasKey.IsValidSerialKey(); }

void PortalLayoutObject::Flush() {
    ContainerLayoutObject::Flush();
    // Both are caches, and the next request builds them again from the data node.
    mSortSpec.reset();
    mFilterCalc.reset();
}

bool PortalLayoutObject::CanAdd(const LayoutObject* object) const {
    return object && CanAcceptAsChild(object->GetType()) && !object->IsDeleted() && !object->IsHiddenColumn();
}

bool PortalLayoutObject::CanAcceptAsChild(LayoutObjectType type) const {
    return std::ranges::count(kUnfitForRows, type) == 0;
}

bool PortalLayoutObject::CanAcceptAsChild(const LayoutObject& object) const {
    if (!CanAcceptAsChild(object.GetType())) return false;
    const auto* button = object.As<PopoverButtonLayoutObject>();
    // For a popover button the content of its popover is what counts, for a container its own. A
    // button without a popover and a plain object have nothing inside and are accepted.
    const ContainerLayoutObject* inside = button ? button->GetPopoverObject() : object.As<ContainerLayoutObject>();
    if (!inside) return true;

    // A popover is not drawn in the row, so it may hold anything but another portal.
    TypeLayoutObjectVisitor unfit(kUnfitForRows);
    // The rule for popovers also covers segmented bars: their tabs and panels are let through, a
    // portal is not.
    if (button || inside->IsSegmentedBar()) unfit.mTypes = {LayoutObjectType::kPortal};
    return inside->GetCanonicalFilteredList(unfit).empty();
}

bool PortalLayoutObject::UseCurrentFoundSet() const {
    const TFLayout* layout = GetLayout();
    // True when the portal shows the same table alias as the layout itself.
    return layout && layout->GetTableAliasKey() == mTableAliasKey;
}

bool PortalLayoutObject::LegacyRowActivationBehavior() const {
    // The newer behaviour needs both the style component and a true value in it; if either is
    // missing, the legacy one applies.
    return !GetStyle().IsComponentSet(TFStyle::kActivePortalRow) ||
           !GetStyle().GetValue(kSelf, kNormal, TFStyle::kUsePortalCurrentRowStyle);
}

bool PortalLayoutObject::LegacyRowGrayHighlightDrawing() const {
    const TFLayout* layout = GetLayout();
    return (layout && layout->IsClassicTheme()) ||
           GetStyle().GetValue(kSelf, kNormal, TFStyle::kOverrideWithClassicTheme);
}

// Rows

int16_t PortalLayoutObject::GetRowCount() const {
    // The raw count may have a fraction. Outside display mode it is rounded down, so 5.5 gives 5
    // rows; in display mode a part of a row counts as one, which gives 6.
    const Coord rows = mRawRowCount;
    if (!IsInDisplayMode()) return rows.Floor().AsShort();
    const Coord insets = GetVerticalInsets(*this);
    const Coord designed = GetStoredBounds().height - insets;
    if (HasPortalFlag(kPortalFlagFixedRowCount) || designed <= 0) return rows.Ceiling().AsShort();
    // Rows follow the displayed height at their designed size: 5 rows designed for 200 units and
    // shown in 300, insets aside, give 7.5 and so 8 rows.
    return (rows * (GetDisplayBounds().height - insets) / designed).Ceiling().AsShort();
}

double PortalLayoutObject::GetIntegerRowHeight(const CoordRect& rect, Coord extra, double rowCount) {
    // `extra` gives back the border that the last row does not need: a height of 99 with a border
    // of 1 makes 100, and five rows get 20 each.
    return ((rect.height + extra) / rowCount + kRoundingSlack).Floor().AsDouble();
}

Coord PortalLayoutObject::CalcRowBorderHeight() const {
    const BaseStyleConverter row(GetStyle(), TFStyle::kPortalRow, kNormal);
    if (row.GetValue(TFStyle::kBorderBottomStyle) == TFStyle::BorderStyleValue::kNone) return 0;
    // A visible border takes up at least one unit, however thin its style makes it.
    return std::max(row.GetValue(TFStyle::kBorderBottomWidth), Coord::kOne);
}

void PortalLayoutObject::CalcPortalFrame(bool wholeRow, int16_t row, Coord& rowHeight, CoordRect& frame) const {
    const int16_t rows = GetRowCount();
    frame = GetBounds();
    rowHeight = frame.height;
    if (rows != 0) {
        CoordRect designed = frame;
        // When the number of rows follows the height, the row height comes from the stored bounds,
        // so stretching the portal adds rows and does not make them taller. With a fixed count the
        // present height is shared out instead.
        if (!HasPortalFlag(kPortalFlagFixedRowCount)) designed.height = GetStoredBounds().height;
        const CoordRect content = GetMetrics(*this).GetContentRectForObjectBounds(designed);
        const Coord border = CalcRowBorderHeight();
        rowHeight = GetIntegerRowHeight(content, border, mRawRowCount);
        // Rows count from 1. With a row height of 20 and a border of 1, row 2 starts 20 below the
        // content's top and is 19 high.
        const CoordRect cell{content.left, content.top + rowHeight * (row - 1), content.width, rowHeight - border};

        if (row == 0) {
            // Row 0 asks for the portal cut down to a single row: from its top edge through the
            // first cell, plus the inset at the bottom.
            frame.SetBottom(content.top + cell.height + (designed.Bottom() - content.Bottom()));
            if (rows == 1) rowHeight = GetIntegerRowHeight(cell, 0, mRawRowCount);
        } else if (wholeRow) {
            // The first row keeps the portal's own top edge; later ones begin at the border above
            // them. The top is set before the bottom, because the height follows from both.
            if (row != 1) frame.top = cell.top - border;
            frame.SetBottom(cell.top + rowHeight);
        } else {
            frame = cell;
            if (HasPortalFlag(kPortalFlagVerticalScroll) && !HasPortalFlag(kPortalFlagNoScrollBarWidth)) {
                const BaseStyleConverter track(GetStyle(), TFStyle::kScrollbarTrack, kNormal);
                // A vertical scroll bar narrows the cell by its track's width less one unit.
                frame.width -= track.GetValue(TFStyle::kWidth) - 1;
            }
        }
    }
    // Written as a negation so that a height which compares false with 1, whatever the reason, is
    // replaced as well. Callers can then rely on at least 1.
    if (!(rowHeight >= 1)) rowHeight = 1;
}

CoordRect PortalLayoutObject::CalcKnobFrame() const {
    Coord rowHeight;
    CoordRect frame;
    CalcPortalFrame(true, 1, rowHeight, frame);
    return frame;
}

void PortalLayoutObject::ApplyRowCount(int16_t rows, int32_t height) {
    CoordRect& bounds = GetBounds();
    // The request for an explicit height holds for one call: reading the flag clears it.
    if (std::exchange(mApplyExplicitHeight, false)) {
        bounds.height = height;
    } else {
        Coord rowHeight;
        CoordRect frame;
        CalcPortalFrame(true, 0, rowHeight, frame);
        // Row height 20, six rows and insets of 4 make 124. The row height is still the one for
        // the old count, which is why the new count is stored last.
        bounds.height = ((rows < 1 ? frame.height : rowHeight.Ceiling() * rows) + GetVerticalInsets(*this)).Ceiling();
    }
    mRawRowCount = rows;
}

void PortalLayoutObject::ApplyRowHeight(int16_t rowHeight) {
    // Fewer than one row counts as one; a fraction above that is kept, so 4.5 rows of 20 with
    // insets of 4 make 94.
    GetBounds().height = (GetVerticalInsets(*this) + rowHeight * std::max(1.0, mRawRowCount)).Rounded();
}

void PortalLayoutObject::SetBounds(const CoordRect& bounds, bool snap) {
    // The old size has to be read, and the members scaled from it, before the base call replaces
    // the bounds. A side of zero counts as 1.
    const CoordSize size = GetBounds().Size();
    ScaleSelectedMembers({size.width > 0 ? size.width : 1, size.height > 0 ? size.height : 1}, bounds.Size(), snap);
    ContainerLayoutObject::SetBounds(bounds, snap);
}

CoordPoint PortalLayoutObject::GetDescendentOffset() const {
    const BorderWidths outer({GetStyle(), kSelf, kNormal});
    const BorderWidths inner({GetStyle(), TFStyle::kInnerBorder, kNormal});
    return {outer.left + inner.left, outer.top + inner.top};
}

bool PortalLayoutObject::HasScrollSettingsForRow(const HBSerialKey<9>& recordKey) const {
    return mScrollSettings && mScrollSettings->recordKey == recordKey;
}

void PortalLayoutObject::SetScrollSettings(const ScrollSettings* settings) const {
    // Null clears the settings. They can change on a const portal because they are not part of its
    // stored design.
    mScrollSettings = settings ? std::optional(*settings) : std::nullopt;
}

// The order and the filter

const DBSortSpec* PortalLayoutObject::GetSortSpec(bool ignoreFlag) const {
    if (!ignoreFlag && !HasPortalFlag(kPortalFlagSorted)) {
        // With the flag off the cached order is dropped, even one that a call with `ignoreFlag`
        // has just loaded. The portal owns the result, so a pointer from such a call ends here.
        mSortSpec.reset();
    } else if (DBSortSpec order; !mSortSpec && !order.Read(GetDataNode(), KSortOrder)) {
        mSortSpec = std::make_unique<DBSortSpec>(std::move(order));
    }
    return mSortSpec.get();
}

void PortalLayoutObject::SetSortSpec(const DBSortSpec& order, bool updateFlag) {
    HBPosition node = GetDataNode();
    if (!node) return;
    if (order.empty()) {
        // An empty order is kept as no record at all.
        node.Delete(KSortOrder);
    } else {
        order.Write(node, KSortOrder);
    }
    if (updateFlag) SetPortalFlag(kPortalFlagSorted, !order.empty());
    // An order already cached is overwritten in place, so pointers to it stay valid. If there is
    // none, the next GetSortSpec reads the record.
    if (mSortSpec) *mSortSpec = order;
}

const DBFilterCalc* PortalLayoutObject::GetFilterCalc() const {
    if (!HasPortalFlag(kPortalFlagFiltered)) {
        mFilterCalc.reset();
    } else if (!mFilterCalc && GetDataNode()) {
        // Built from the stored formula on the first request while the flag is set.
        mFilterCalc = std::make_unique<DBFilterCalc>(GetFormula(KFilter));
    }
    return mFilterCalc.get();
}

Error PortalLayoutObject::GetFilterCalcText(HBAbstractKey& context, Text& text, Locale& locale) const {
    context = KUnknown;
    const LayoutObjectStore* store = GetLayoutObjectStore();
    if (!store) return text.Reset();
    locale = store->GetLocale();
    const Error error =
        DBCalcFormula::Get(GetDataNode(), KFilter, text, context, store->GetFileUser().GetTableAliasCatalog(), locale);
    // A portal without a filter is a normal case, so a missing formula is not reported.
    return error == Error::kDataMissing ? Error() : error;
}

Error PortalLayoutObject::SetFilterCalcText(const HBAbstractKey& context, const Text& text, const Locale& locale,
                                            bool updateFlag) {
    HBPosition node = GetDataNode();
    if (!node) return {};
    const Error error = DBCalcFormula::Set(node, KFilter, text, context,
                                           GetLayoutObjectStore()->GetFileUser().GetTableAliasCatalog(), locale);
    // The flag follows what the node really holds after the call, not the text that was passed in.
    if (updateFlag) SetPortalFlag(kPortalFlagFiltered, HasRecord(KFilter));
    // The next GetFilterCalc then builds the filter from the new formula.
    mFilterCalc.reset();
    return error;
}

Error PortalLayoutObject::SetupRelatedSet(std::shared_ptr<DBRelatedSet>& set, const DBCursor& cursor) const {
    Error error;
    // The flags are respected here: an unsorted portal passes null for the order and an unfiltered
    // one null for the filter, even if their records still exist.
    set = DBRelatedSet::Create(cursor, mTableAliasKey, GetSortSpec(), GetFilterCalc(), 0, &error);
    return error;
}

}  // namespace Zelto
