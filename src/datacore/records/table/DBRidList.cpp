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

DBRecordId ToRecordId(const HBAbstractKey& key) {
    const uint64_t serial = key.IsRealSerialKey() ? key.GetSerialKeyValue() : 0;
    return serial < kHighestId ? static_cast<DBRecordId>(serial) : 0;
}

struct DBRidList::Bits {
    explicit Bits(roaring_bitmap_t* owned) : map(owned) {}
    ~Bits() { roaring_bitmap_free(map); }

    roaring_bitmap_t* const map;
    std::atomic<uint32_t> owners = 1;
};

DBRidList::DBRidList(std::span<const DBRecordId> ids) {
    if (ids.empty()) return;
    roaring_bitmap_add_many(MakeWritable().map, ids.size(), ids.data());
    Clear(0);
}

DBRidList::DBRidList(const DBRidList& other) : mBits(other.mBits) {
    if (mBits) ++mBits->owners;
}

DBRidList::DBRidList(DBRidList&& other) noexcept : mBits(std::exchange(other.mBits, nullptr)) {}

DBRidList& DBRidList::operator=(DBRidList other) noexcept {
    std::swap(mBits, other.mBits);
    return *this;
}

DBRidList::~DBRidList() {
    if (mBits && --mBits->owners == 0) delete mBits;
}

DBRidList::Bits& DBRidList::MakeWritable() {
    if (!mBits || mBits->owners > 1) {
        DBRidList own;
        own.mBits = new Bits(mBits ? roaring_bitmap_copy(mBits->map) : roaring_bitmap_create());
        *this = std::move(own);
    }
    return *mBits;
}

bool DBRidList::IsClear() const { return !mBits || roaring_bitmap_is_empty(mBits->map); }

int64_t DBRidList::GetCount() const { return mBits ? roaring_bitmap_get_cardinality(mBits->map) : 0; }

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
    first = std::max<DBRecordId>(first, 1);
    if (first <= last) roaring_bitmap_add_range_closed(MakeWritable().map, first, last);
}

void DBRidList::Clear(DBRecordId id) {
    if (IsSet(id)) roaring_bitmap_remove(MakeWritable().map, id);
}

DBRidList& DBRidList::operator|=(const DBRidList& other) {
    if (IsClear()) return *this = other;
    if (!other.IsClear() && mBits != other.mBits) roaring_bitmap_or_inplace(MakeWritable().map, other.mBits->map);
    return *this;
}

DBRidList& DBRidList::operator&=(const DBRidList& other) { return *this = *this & other; }

DBRidList& DBRidList::operator-=(const DBRidList& other) {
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
    if (IsClear() || other.IsClear()) return IsClear() == other.IsClear();
    return mBits == other.mBits || roaring_bitmap_equals(mBits->map, other.mBits->map);
}

DBRecordId DBRidList::GetNext(DBRecordId id) const {
    if (!mBits || id == kHighestId) return 0;
    if (IsSet(id + 1)) return id + 1;
    roaring_uint32_iterator_t iterator;
    roaring_init_iterator(mBits->map, &iterator);
    return roaring_move_uint32_iterator_equalorlarger(&iterator, id + 1) ? iterator.current_value : 0;
}

DBRecordId DBRidList::GetPrev(DBRecordId id) const {
    if (id <= 1) return 0;
    return IsSet(id - 1) ? id - 1 : GetNth(GetRank(id - 1));
}

DBRecordId DBRidList::GetLast() const { return IsClear() ? 0 : roaring_bitmap_maximum(mBits->map); }

DBRecordId DBRidList::GetNth(int64_t number) const {
    DBRecordId id = 0;
    const bool inRange = mBits && number >= 1 && number <= kHighestId;
    return inRange && roaring_bitmap_select(mBits->map, static_cast<uint32_t>(number - 1), &id) ? id : 0;
}

int64_t DBRidList::GetRank(DBRecordId id) const { return mBits ? roaring_bitmap_rank(mBits->map, id) : 0; }

std::vector<DBRecordId> DBRidList::ToVector() const {
    std::vector<DBRecordId> ids(GetCount());
    if (!ids.empty()) roaring_bitmap_to_uint32_array(mBits->map, ids.data());
    return ids;
}

bool DBRidListIter::GetNext(HBAbstractKey& key) {
    const DBRecordId next = mList.GetNext(mId);
    if (next == 0) return false;
    key = HBAbstractKey::FromSerial(mId = next);
    return true;
}

}  // namespace Zelto
