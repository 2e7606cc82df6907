/*
 * Keeps the parts of a layout in order and derives from them the style types, the offsets and the
 * measurements. Load fills the list from storage and attaches the object store that the editing
 * methods rely on. Adding or removing a part ends in FinishChange, which recalculates the types
 * first, then the offsets, and marks the owner changed. RecalcOffsets is the single place where
 * offsets and measurements are set, so code that changes a size or flag directly has to call it
 * before reading them. Recover works on the stored form alone and leaves the list unloaded.
 */
#include "engine/layout/LayoutPartList.h"

#include <algorithm>

#include "datacore/file/RecoverInfo.h"
#include "datacore/resource/DBLogger.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "strings/logs.h"

namespace Zelto {
namespace {

// Given to a part before its definition is read, so it also remains when a readable definition has
// no size.
constexpr Coord kUnreadPartSize = 20;
/// Objects from here down do not follow a part's bottom edge.
constexpr Coord kMaxObjectTop = 32000;
constexpr Coord kDefaultColumnHeaderHeight = 20;
/// For a table view whose body has not been given its height yet.
constexpr Coord kDefaultTableRowHeight = 17;

// Reads the definition into a temporary, so checking an entry does not touch the list. A part
// flagged as deleted counts as unsound and is removed for good.
bool IsSoundPart(const HBPosition& parts, const HBAbstractKey& key) {
    LayoutPart::Definition definition;
    return key.IsValidSerialKey() && definition.Read(parts, key + KType) && !(definition.flags & LayoutPart::kDeleted);
}

}  // namespace

// The stored form

bool LayoutPartList::Load(const HBPosition& position, const HBAbstractKey& key, LayoutObjectStore& store,
                          bool validateStyles) {
    Unload();
    mStore = &store;
    bool sound = true;
    // The limit keeps every index within int16_t, the type used for part indexes throughout.
    for (HBPosition stored = position.At(key); GetCount() < INT16_MAX && stored.GetNext();) {
        // This entry sits among the parts but holds their serial number counter.
        if (stored.GetKey() == KSerNum) continue;
        const HBPosition node = stored.At(stored.GetKey());
        LayoutPart& part = *mParts.emplace_back(std::make_unique<LayoutPart>(PartType::kUnknownPart, kUnreadPartSize));
        if (part.GetDefinition().Read(node, KType)) {
            // Objects are loaded only under a definition that could be read; a damaged part keeps
            // its place in the order with an empty list.
            part.GetObjects().Load(node, KList, store);
        } else {
            sound = false;
        }
        part.SetLayoutObjectStore(&store);
    }
    CalculateObjectTypes();

    if (const TFLayout* layout = store.GetLayout(); validateStyles && layout && layout->IsOpen()) {
        for (LayoutPart& part : GetParts()) {
            part.GetStyle().ValidateCustomStyleName(layout);
            part.GetAltStyle().ValidateCustomStyleName(layout);
        }
    }
    // Replaces the stored offsets with ones worked out from the sizes.
    RecalcOffsets();
    return sound;
}

// The change count is kept, so a count noted before a reload no longer matches after it.
void LayoutPartList::Unload() {
    mParts.clear();
    mMeasurements = {};
    mStore = nullptr;
}

void LayoutPartList::Save(HBPosition& position, const HBAbstractKey& key, bool normalizeStyles) {
    if (!IsLoaded()) return;
    // Brings the offsets up to date before they are written. This can also enlarge the header,
    // through MakeRoomForColumnHeaders.
    RecalcOffsets();
    HBPosition stored = position;
    stored.PutAnchor(key);
    for (LayoutPart& part : GetParts()) {
        if (normalizeStyles) {
            part.GetStyle().NormalizeLocalStyles();
            part.GetAltStyle().NormalizeLocalStyles();
        }
        HBPosition node = stored.At(stored.GenerateSerialKey());
        part.GetDefinition().Write(node, KType);
        part.GetObjects().Save(node, KList);
    }
}

bool LayoutPartList::Recover(HBPosition& position, const HBAbstractKey& key, RecoverInfo& info) {
    Unload();
    HBPosition stored = position.At(key);
    HBAbstractKey last;
    bool changed = false;
    for (HBAbstractKey part; stored.GetNext(part);) {
        if (part == KSerNum) continue;
        if (IsSoundPart(stored, part)) {
            last = part;
            continue;
        }
        stored.Delete(part);
        info.logger.Log(StringId::kRecoveryPartDeleted, Error::kRecoveryRemovedEntry);
        changed = true;
    }

    HBAbstractKey counter;
    stored.Get(KSerNum, counter);
    // With no sound part left, or a counter that already equals the last kept key, the counter
    // stays. If parts 1 and 2 are kept and 3 is deleted, a counter of 3 is set back to 2.
    if (last == KNull || last == counter) return changed;
    stored.Put(KSerNum, last);
    info.logger.Log(StringId::kRecoverySerialReset, Error::kRecoveryResetSerialNumber,
                    unistring::NumToString(last.GetSerialKeyValue()));
    return true;
}

// Editing

int16_t LayoutPartList::GetDefaultIndex(PartType type) const {
    if (type == PartType::kTopNavigation) return 0;
    if (type == PartType::kBottomNavigation) return GetCount();

    const int rank = LayoutPart::GetRank(type);
    const auto rankAt = [this](int index) { return LayoutPart::GetRank(mParts[index]->GetType()); };
    int16_t index = 0;
    // This compares the values of the enum, not the ranks, to choose the direction of the search.
    // From the top it stops at the first part of equal or higher rank; from the bottom it stops
    // below the last part of equal or lower rank. With a header, a body and a footer, a new
    // trailing sub-summary (rank 8) passes the footer (10), stops at the body (6) and gets index
    // 2.
    if (type <= PartType::kLeadingGrandSummary) {
        while (index < GetCount() && rankAt(index) < rank) ++index;
    } else {
        for (index = GetCount(); index > 0 && rankAt(index - 1) > rank;) --index;
    }
    return index;
}

bool LayoutPartList::AddPart(const LayoutPart& part) {
    int16_t index = kNoPart;
    return AddPart(part, index);
}

bool LayoutPartList::AddPart(const LayoutPart& part, int16_t& index) {
    // An index equal to the count is allowed and appends. The last test keeps the new count within
    // int16_t.
    if (!IsLoaded() || index > GetCount() || GetCount() == INT16_MAX) return false;
    if (index < 0) index = GetDefaultIndex(part.GetType());
    (*mParts.insert(mParts.begin() + index, std::make_unique<LayoutPart>(part)))->SetLayoutObjectStore(mStore);
    FinishChange();
    return true;
}

bool LayoutPartList::RemovePart(int16_t index) {
    if (!IsValidIndex(index)) return false;
    mParts.erase(mParts.begin() + index);
    FinishChange();
    return true;
}

// Needs a loaded list, as mStore is used unchecked. AddPart tests for that, and RemovePart needs a
// valid index, which an unloaded list does not have.
void LayoutPartList::FinishChange() {
    CalculateObjectTypes();
    RecalcOffsets();
    mStore->GetOwner().SetChanged();
}

void LayoutPartList::ResizePart(int16_t index, Coord size, bool moveObjects, bool markChanged) {
    if (!IsValidIndex(index)) return;
    LayoutPart& part = *mParts[index];
    // Must run before the new size is set, because both the old bottom and the difference come
    // from the old size. A part at 100 that grows from 40 to 60 moves the objects from 140 down by
    // 20.
    if (moveObjects) mStore->Offset(part.GetBottom(), kMaxObjectTop, size - part.GetSize(), true);
    part.GetDefinition().size = size;
    RecalcOffsets();
    if (markChanged) mStore->GetOwner().SetChanged();
}

// What is derived

void LayoutPartList::CalculateObjectTypes() {
    int leading = 0;
    int trailing = 0;
    // Two passes with shared counters number the user's own sub-summaries after the layout's. For
    // trailing ones A, B and C, where the user added B, A gets 1, C gets 2 and B gets 3.
    for (const bool userAdded : {false, true}) {
        for (LayoutPart& part : GetParts()) {
            if (part.HasFlag(LayoutPart::kUserAdded) != userAdded) continue;
            int& level = part.GetType() == PartType::kLeadingSubSummary ? leading : trailing;
            part.CalculateObjectType(IsSubSummaryPart(part.GetType()) ? ++level : 0);
        }
    }
}

void LayoutPartList::RecalcOffsets() {
    mMeasurements = {};
    ++mChangeCount;
    if (!IsLoaded()) return;

    mStore->GetRoot().TraversePreorder([&right = mMeasurements.objectsRightEdge](const LayoutObject& object) {
        if (!object.IsHiddenColumn()) right = std::max(right, object.GetBounds().Right());
    });
    for (int16_t index = 0; index < GetCount(); ++index) {
        LayoutPart& part = *mParts[index];
        // Set before the deleted parts are skipped, so they get an offset too but add no height.
        // Sizes of 40, 30 (deleted) and 50 give offsets 0, 40 and 40, and a height of 90.
        part.GetDefinition().offset = mMeasurements.layoutHeight;
        if (part.HasFlag(LayoutPart::kDeleted)) continue;
        // That starts this afresh, with the taller header.
        if (part.GetType() == PartType::kHeader && MakeRoomForColumnHeaders(index)) return;
        Measure(index);
    }
}

bool LayoutPartList::MakeRoomForColumnHeaders(int16_t index) {
    TFLayout* layout = mStore->GetLayout();
    if (!layout || !mStore->IsTableLayoutMode() || !layout->HasLayoutFlag(LayoutFlag::kShowColumnHeaders)) return false;
    if (!layout->GetLayoutDef().tblHeaderSize.IsZero()) return false;
    // Must come before ResizePart, which calls RecalcOffsets again. The header size is then no
    // longer zero, so the nested run passes this method and completes the measurements instead of
    // recursing.
    layout->SetTableHeaderSize(kDefaultColumnHeaderHeight);
    ResizePart(index, mParts[index]->GetSize() + kDefaultColumnHeaderHeight, true, false);
    return true;
}

void LayoutPartList::Measure(int16_t index) {
    const LayoutPart& part = *mParts[index];
    Measurements& sizes = mMeasurements;
    sizes.partFlags |= static_cast<uint16_t>(part.GetFlags());
    // Adds the part's own size, even for a body whose fields hang below it; only bodyHeight
    // includes that overhang.
    sizes.layoutHeight += part.GetSize();

    switch (part.GetType()) {
        case PartType::kTopNavigation: sizes.topNavHeight = part.GetSize(); break;
        case PartType::kHeader: sizes.headerHeight = part.GetSize(); break;
        case PartType::kLeadingGrandSummary: sizes.leadingGrandSumHeight = part.GetSize(); break;
        case PartType::kTrailingGrandSummary: sizes.trailingGrandSumHeight = part.GetSize(); break;
        case PartType::kFooter: sizes.footerHeight = part.GetSize(); break;
        case PartType::kBottomNavigation: sizes.bottomNavHeight = part.GetSize(); break;
        case PartType::kBody:
            part.CalculateSizes(sizes.bodyHeight, sizes.bodyWidth, sizes.newFieldColumnWidth);
            if (mStore->IsTableLayoutMode() && sizes.bodyHeight <= 1) sizes.bodyHeight = kDefaultTableRowHeight;
            sizes.bodyOffset = part.GetOffset();
            sizes.bodyIndex = index;
            break;
        default: break;
    }
}

}  // namespace Zelto
