/*
 * Holds sets of record ids in Roaring bitmaps, which copies of a list share through an owner count
 * in Bits. Code that changes bits in place first calls MakeWritable, which gives the list a bitmap
 * of its own and drops the cached counts. Questions of position, such as GetNth, GetRank and
 * GetCount, go through those counts, while membership asks the bitmap directly. A null mBits and a
 * bitmap without ids both mean an empty list, so emptiness is tested with IsClear and not by the
 * pointer.
 */
#include "datacore/records/table/DBRidList.h"

#include <roaring/roaring.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <utility>

namespace Zelto {
namespace {

constexpr DBRecordId kHighestId = std::numeric_limits<DBRecordId>::max();

}  // namespace

// A serial that does not fit gives 0 instead of being cut to 32 bits: 4294967297 would otherwise
// turn into 1 and name another record. The highest 32-bit value is refused as well.
DBRecordId ToRecordId(const HBAbstractKey& key) {
    const uint64_t serial = key.IsRealSerialKey() ? key.GetSerialKeyValue() : 0;
    return serial < kHighestId ? static_cast<DBRecordId>(serial) : 0;
}

/// How many ids lie before each container of a bitmap, and in all: the bitmap itself would add up the containers
/// before the one that it looks in for each rank, select and count, which a walk through a large set asks of every row.
struct ContainerCounts {
    // One entry more than there are containers: containers with 3 and 5 ids give 0, 3, 8. The
    // extra entry is the total, and it keeps the index valid for a place behind the last
    // container.
    explicit ContainerCounts(const roaring_array_t& containers) : before(containers.size + 1) {
        for (int32_t index = 0; index < containers.size; ++index) {
            before[index + 1] = before[index] + static_cast<uint64_t>(container_get_cardinality(
                                                    containers.containers[index], containers.typecodes[index]));
        }
    }

    uint64_t GetTotal() const { return before.back(); }

    std::vector<uint64_t> before;
};

struct DBRidList::Bits {
    explicit Bits(roaring_bitmap_t* owned) : map(owned) {}
    ~Bits() {
        roaring_bitmap_free(map);
        delete counts.load();
    }

    /// Made on first use, since the bits no longer change once they are shared: a copy that changes gets bits of its
    /// own. Threads that read shared bits at once may each make them; the first to be kept serves all.
    const ContainerCounts& GetCounts() const {
        if (const ContainerCounts* made = counts.load(std::memory_order_acquire)) return *made;
        auto* made = new ContainerCounts(map->high_low_container);
        const ContainerCounts* expected = nullptr;
        // On failure the exchange writes the pointer that another thread stored into `expected`,
        // so the loser deletes its own counts and returns those. The release half of the ordering
        // lets the acquiring load above see a finished vector.
        if (counts.compare_exchange_strong(expected, made, std::memory_order_acq_rel)) return *made;
        delete made;
        return *expected;
    }
    /// Before the bits change.
    void ForgetCounts() { delete counts.exchange(nullptr); }

    roaring_bitmap_t* const map;
    // The list that creates the bits is the first owner, so only copying adds to this.
    std::atomic<uint32_t> owners = 1;
    mutable std::atomic<const ContainerCounts*> counts = nullptr;
};

DBRidList::DBRidList(std::span<const DBRecordId> ids) {
    if (ids.empty()) return;
    roaring_bitmap_add_many(MakeWritable().map, ids.size(), ids.data());
    // The ids are added unchecked in one go, so a 0 among them is taken out afterwards. A span of
    // nothing but 0 leaves an empty bitmap, not a null mBits.
    Clear(0);
}

DBRidList::DBRidList(const DBRidList& other) : mBits(other.mBits) {
    if (mBits) ++mBits->owners;
}

DBRidList::DBRidList(DBRidList&& other) noexcept : mBits(std::exchange(other.mBits, nullptr)) {}

// The parameter is already a copy or a moved value, so swapping is enough: the old bits go with
// the parameter when it is destroyed. Assigning a list to itself works for the same reason.
DBRidList& DBRidList::operator=(DBRidList other) noexcept {
    std::swap(mBits, other.mBits);
    return *this;
}

DBRidList::~DBRidList() {
    if (mBits && --mBits->owners == 0) delete mBits;
}

// Call this before each change in place, and only when a change is likely, because it may copy the
// whole bitmap. The moved `own` takes over mBits, and this list's share in the old bits is given
// up on the way.
DBRidList::Bits& DBRidList::MakeWritable() {
    if (!mBits || mBits->owners > 1) {
        DBRidList own;
        own.mBits = new Bits(mBits ? roaring_bitmap_copy(mBits->map) : roaring_bitmap_create());
        *this = std::move(own);
    }
    // Needed even when the bits were not shared, since counts made earlier would give wrong ranks
    // after the change.
    mBits->ForgetCounts();
    return *mBits;
}

bool DBRidList::IsClear() const { return !mBits || roaring_bitmap_is_empty(mBits->map); }

int64_t DBRidList::GetCount() const { return mBits ? static_cast<int64_t>(mBits->GetCounts().GetTotal()) : 0; }

bool DBRidList::IsSet(DBRecordId id) const { return mBits && roaring_bitmap_contains(mBits->map, id); }

bool DBRidList::Intersects(const DBRidList& other) const { return !(*this & other).IsClear(); }

void DBRidList::Set(DBRecordId id) {
    if (id != 0) roaring_bitmap_add(MakeWritable().map, id);
}

bool DBRidList::Insert(DBRecordId id) {
    // A list that shares its bits is not copied for an id that it has.
    if (id == 0 || (mBits && mBits->owners > 1 && IsSet(id))) return false;
    return roaring_bitmap_add_checked(MakeWritable().map, id);
}

void DBRidList::SetRange(DBRecordId first, DBRecordId last) {
    // Raising the start to 1 keeps 0 out: a range from 0 to 3 adds 1, 2 and 3, and one from 0 to 0
    // adds nothing.
    first = std::max<DBRecordId>(first, 1);
    if (first <= last) roaring_bitmap_add_range_closed(MakeWritable().map, first, last);
}

void DBRidList::Clear(DBRecordId id) {
    // The test comes first so that shared bits are not copied for an id that is not there.
    if (IsSet(id)) roaring_bitmap_remove(MakeWritable().map, id);
}

DBRidList& DBRidList::operator|=(const DBRidList& other) {
    // An empty list just shares the other's bits, with no union to compute.
    if (IsClear()) return *this = other;
    if (!other.IsClear() && mBits != other.mBits) roaring_bitmap_or_inplace(MakeWritable().map, other.mBits->map);
    return *this;
}

DBRidList& DBRidList::operator&=(const DBRidList& other) { return *this = *this & other; }

DBRidList& DBRidList::operator-=(const DBRidList& other) {
    // Also reached when both lists have no bits; the result is empty either way.
    if (mBits == other.mBits) return *this = {};
    if (!IsClear() && !other.IsClear()) roaring_bitmap_andnot_inplace(MakeWritable().map, other.mBits->map);
    return *this;
}

DBRidList operator&(const DBRidList& a, const DBRidList& b) {
    if (a.mBits == b.mBits) return a;
    DBRidList both;
    if (a.mBits && b.mBits) both.mBits = new DBRidList::Bits(roaring_bitmap_and(a.mBits->map, b.mBits->map));
    return both;
}

bool DBRidList::operator==(const DBRidList& other) const {
    // The pointers cannot settle this case, as one list may have no bits and the other an empty
    // bitmap.
    if (IsClear() || other.IsClear()) return IsClear() == other.IsClear();
    return mBits == other.mBits || roaring_bitmap_equals(mBits->map, other.mBits->map);
}

DBRecordId DBRidList::GetNext(DBRecordId id) const {
    // Adding 1 to the highest id would wrap to 0 and start the walk again.
    if (!mBits || id == kHighestId) return 0;
    // In a run of neighbouring ids this answers without setting up an iterator.
    if (IsSet(id + 1)) return id + 1;
    roaring_uint32_iterator_t iterator;
    roaring_init_iterator(mBits->map, &iterator);
    return roaring_move_uint32_iterator_equalorlarger(&iterator, id + 1) ? iterator.current_value : 0;
}

// The rank of `id - 1` is the place of the nearest lower id. In 3, 7, 9, going back from 9 finds 8
// missing, its rank is 2, and the second id is 7. Going back from 3 gives rank 0, for which GetNth
// returns 0.
DBRecordId DBRidList::GetPrev(DBRecordId id) const {
    if (id <= 1) return 0;
    return IsSet(id - 1) ? id - 1 : GetNth(GetRank(id - 1));
}

DBRecordId DBRidList::GetLast() const { return IsClear() ? 0 : roaring_bitmap_maximum(mBits->map); }

// With counts 0, 3, 8 and number 4, the zero-based place is 3. The first entry above 3 is at index
// 2, so the id lies in container 1, with 3 ids before it, and is the first one there.
DBRecordId DBRidList::GetNth(int64_t number) const {
    if (!mBits || number < 1) return 0;
    const std::vector<uint64_t>& before = mBits->GetCounts().before;
    if (static_cast<uint64_t>(number) > before.back()) return 0;
    // The container whose ids are the nth and on, then the place in it.
    const auto index = std::ranges::upper_bound(before, static_cast<uint64_t>(number - 1)) - before.begin() - 1;
    const roaring_array_t& containers = mBits->map->high_low_container;
    auto rank = static_cast<uint32_t>(before[index]);
    uint32_t low = 0;
    if (!container_select(containers.containers[index], containers.typecodes[index], &rank,
                          static_cast<uint32_t>(number - 1), &low)) {
        return 0;
    }
    // A container's key is the upper 16 bits of its ids. It is widened before the shift so that no
    // bits are lost.
    return static_cast<DBRecordId>(containers.keys[index]) << 16 | low;
}

// Sums the containers below the one for `id`, then adds the ids in that one up to the low half.
// For 65541 the high half is 1 and the low half 5. If no container has that key, the sum alone is
// the answer, and behind the last container it is the total.
int64_t DBRidList::GetRank(DBRecordId id) const {
    if (!mBits) return 0;
    const std::vector<uint64_t>& before = mBits->GetCounts().before;
    const roaring_array_t& containers = mBits->map->high_low_container;
    const auto high = static_cast<uint16_t>(id >> 16);
    const std::span keys(containers.keys, static_cast<size_t>(containers.size));
    const auto index = std::ranges::lower_bound(keys, high) - keys.begin();
    int64_t rank = static_cast<int64_t>(before[index]);
    if (index < containers.size && keys[index] == high) {
        rank += container_rank(containers.containers[index], containers.typecodes[index], static_cast<uint16_t>(id));
    }
    return rank;
}

std::vector<DBRecordId> DBRidList::ToVector() const {
    std::vector<DBRecordId> ids(GetCount());
    if (!ids.empty()) roaring_bitmap_to_uint32_array(mBits->map, ids.data());
    return ids;
}

// At the end neither `key` nor the position changes, so a further call returns false again until
// Reset.
bool DBRidListIter::GetNext(HBAbstractKey& key) {
    const DBRecordId next = mList.GetNext(mId);
    if (next == 0) return false;
    key = HBAbstractKey::FromSerial(mId = next);
    return true;
}

}  // namespace Zelto
