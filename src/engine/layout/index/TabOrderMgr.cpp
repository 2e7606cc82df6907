#include "engine/layout/index/TabOrderMgr.h"

#include <algorithm>
#include <array>

#include "basekit/stream/SwapOStream.h"
#include "datacore/store/HBCharIStream.h"
#include "datacore/store/IndexList.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/layout/objects/kinds/FieldLayoutObject.h"
#include "engine/layout/objects/kinds/PortalLayoutObject.h"

namespace Zelto {
namespace {

// An entry is these two bytes, a slot for the object's key and the repetition.
constexpr uint8_t kEntryHeader[] = {9, 0};
constexpr size_t kKeySlotSize = 6;

bool TakesAutomaticPlace(LayoutObjectType type) {
    using enum LayoutObjectType;
    return type == kField || type == kTab || type == kDot || type == kSegmentedBar || type == kExternal;
}

/// A form whose bytes sort as the numbers do, negative ones included.
uint16_t ToSortable(int16_t number) { return static_cast<uint16_t>(number - INT16_MIN); }

/// Makes a walk over `count` repetitions start at the one with the lowest coordinate.
void StepForward(Coord& start, Coord& step, int count) {
    if (step >= 0 || count < 2) return;
    start += step * (count - 1);
    step = -step;
}

}  // namespace

std::optional<TabOrderMgr::TabOrderEntry> TabOrderMgr::TabOrderEntry::Read(const HBPosition& order,
                                                                           const HBAbstractKey& key) {
    HBCharIStream in(order, key);
    in.Skip(sizeof kEntryHeader);
    TabOrderEntry entry{HBAbstractKey::FromStored(in.ReadBytes(kKeySlotSize)), in.Read<int16_t>()};
    if (!in) return std::nullopt;
    return entry;
}

void TabOrderMgr::TabOrderEntry::Write(HBPosition& order, const HBAbstractKey& key) const {
    std::array<uint8_t, kKeySlotSize> slot;
    object.ToStored(slot);
    SwapOStream out;
    out.WriteBytes(kEntryHeader, sizeof kEntryHeader).WriteBytes(slot.data(), slot.size()) << repetition;
    order.Put(key, out.GetBytes());
}

TabOrderMgr::TabOrderMgr(const TFLayout& layout, bool build) : mLayout(layout) {
    HBPosition node;
    if (!layout.GrabLayoutPos(node, layout.GetLoadTableLayout())) return;
    mTabOrder = node.At(KTabOrder);
    mSortOrder = node.At(KSortOrder);
    if (!build) return;
    node.PutNode(KTabOrder);
    node.PutNode(KSortOrder);
}

// Building

int16_t TabOrderMgr::GetLayoutObjectIndex(const LayoutObject& object) {
    if (!mObjectIndexes.contains(&object)) {
        int16_t next = 0;
        mLayout.GetObjectStore().GetRoot().TraversePreorder(
            [&](LayoutObject& each) { mObjectIndexes[&each] = next++; });
    }
    return mObjectIndexes[&object];
}

void TabOrderMgr::GetTabOrderFrame(const LayoutObject& object, Coord& dx, Coord& dy, CoordRect& frame) {
    const auto* field = object.As<FieldLayoutObject>();
    if (!field) {
        frame = object.GetGlobalBounds();
        return;
    }
    // The steps of a field of one repetition go unused.
    field->CalcFieldFrame(1, dx, dy, frame, {.outer = true, .rotate = true, .steps = false});
    frame = field->ConvertBounds(frame, nullptr, true);
    StepForward(frame.left, dx, field->GetRepetitionCount());
    StepForward(frame.top, dy, field->GetRepetitionCount());
}

HBAbstractKey TabOrderMgr::MakePositionKey(const LayoutObject& object, const CoordRect& frame) {
    SwapOStream out;
    out << ToSortable(frame.top.AsShort()) << ToSortable(frame.left.AsShort()) << GetLayoutObjectIndex(object);
    return HBAbstractKey::FromData(out.GetBytes());
}

void TabOrderMgr::SetOrder(LayoutObject& object) {
    Coord dx;
    Coord dy;
    CoordRect frame;
    GetTabOrderFrame(object, dx, dy, frame);
    const PortalLayoutObject* portal = object.GetOwningPortal();
    const HBAbstractKey group = portal ? MakePositionKey(*portal, portal->GetGlobalBounds()) : KNull;

    const auto* field = object.As<FieldLayoutObject>();
    const int count = field ? field->GetRepetitionCount() : 1;
    const int first = field ? field->GetFieldSpec().GetRepetition() : 1;
    IndexList places;
    if (!object.GetTabOrderOmitted()) object.LoadTabOrderList(places);
    places.resize(count, object.GetTabOrderOmitted() ? kNotInTabOrder : kAutomaticPlace);

    bool inTabOrder = false;
    for (int index = 0; index < count; ++index, frame.Offset(dx, dy)) {
        const TabOrderEntry entry{object.GetKey(), static_cast<int16_t>(first + index)};
        const HBAbstractKey position = MakePositionKey(object, frame);
        const int16_t place = places[index];
        if (place > kNotInTabOrder) {
            entry.Write(mTabOrder, HBInt16Key(place));
            mHighestPlace = std::max<uint16_t>(mHighestPlace, place);
            inTabOrder = true;
        } else if (place == kAutomaticPlace && TakesAutomaticPlace(object.GetType())) {
            mAutomatic.insert_or_assign(position, entry);
            inTabOrder = true;
        } else if (place == kNotInTabOrder) {
            if (index + 1 < count) continue;
            if (!inTabOrder) object.SetFlag(ObjectFlag::kTabOrderOmitted, true);
        }
        entry.Write(mSortOrder, group + position);
    }
}

void TabOrderMgr::SaveOrder() {
    for (auto entry = mAutomatic.begin(); mHighestPlace < UINT16_MAX && entry != mAutomatic.end(); ++entry) {
        entry->second.Write(mTabOrder, HBInt16Key(++mHighestPlace));
    }
    mAutomatic.clear();
}

// Walking

void TabOrderMgr::Rewind(bool forward, bool tabOrder) {
    for (; !tabOrder && mDepth > 0; --mDepth) mSortOrder.HoistAnchor();
    HBPosition& order = tabOrder ? mTabOrder : mSortOrder;
    forward ? order.GetBegin() : order.GetEnd();
}

void TabOrderMgr::InitPos(HBAbstractKey& object, int16_t& repetition, bool forward, bool tabOrder) {
    if (mLayout.GetObjectStore().IsMember(object)) {
        Rewind(true, tabOrder);
        for (TabOrderEntry entry; GetNextPos(entry.object, entry.repetition, true, false, tabOrder);) {
            if (entry.object == object && entry.repetition == repetition) return;
        }
    }
    object = LayoutObject::kNoObjectKey;
    repetition = 0;
    Rewind(forward, tabOrder);
}

bool TabOrderMgr::GetNextPos(HBAbstractKey& object, int16_t& repetition, bool forward, bool wrap, bool tabOrder) {
    HBPosition& order = tabOrder ? mTabOrder : mSortOrder;
    for (HBAbstractKey key;;) {
        if (forward ? order.GetNext(key) : order.GetPrev(key)) {
            if (const std::optional<TabOrderEntry> entry = TabOrderEntry::Read(order, key)) {
                object = entry->object;
                repetition = entry->repetition;
                return true;
            }
            if (tabOrder || !order.GetAnchor(key)) continue;
            ++mDepth;
            if (!forward) order.GetEnd();
        } else if (!tabOrder && mDepth > 0) {
            order.HoistAnchor();
            --mDepth;
        } else if (std::exchange(wrap, false)) {
            Rewind(forward, tabOrder);
        } else {
            object = LayoutObject::kNoObjectKey;
            repetition = 1;
            return false;
        }
    }
}

}  // namespace Zelto
