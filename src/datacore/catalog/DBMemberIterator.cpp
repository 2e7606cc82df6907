/*
 * The first move or lookup collects the keys in the chosen order, drops those that a filter
 * refuses and sets the index to the starting end. Later moves only shift the index over that list
 * until Reset asks for a new one. The member handle is made when first asked for, and moves bring
 * its key along.
 */
#include "datacore/catalog/DBMemberIterator.h"

#include "basekit/locale/Locale.h"
#include "basekit/text/Collator.h"

#include <algorithm>

namespace Zelto {

bool DBTypeFilter::MemberSatisfiesFilter(const HBAbstractKey& key) {
    const uint64_t state = mCatalog.GetFolderState(key);
    switch (mType) {
        case FilterType::kItems: return !(state & DBCatalogMember::kFolderMarker);
        case FilterType::kItemsAndFolders: return !(state & DBCatalogMember::kFolderEnd);
        case FilterType::kFolders: return state & DBCatalogMember::kFolderStart;
        case FilterType::kAll: break;
    }
    return true;
}

DBMemberIterator::DBMemberIterator(DBCatalog& catalog, DBCatalog::OrderingID ordering, Position position)
    : mCatalog(catalog), mOrdering(ordering), mStart(position) {}

DBMemberIterator::~DBMemberIterator() = default;

void DBMemberIterator::AddFilter(DBMemberFilter& filter) {
    // A shared pointer built on an empty owner points to the filter without owning it, so it is
    // never deleted from here.
    AddFilter(std::shared_ptr<DBMemberFilter>(std::shared_ptr<void>(), &filter));
}

void DBMemberIterator::AddFilter(std::shared_ptr<DBMemberFilter> filter) {
    mFilters.push_back(std::move(filter));
    Reset(mStart);
}

void DBMemberIterator::Reset(Position position) {
    mStart = position;
    mCollected = false;
}

std::vector<HBAbstractKey> DBMemberIterator::CollectKeys() const {
    if (mOrdering == DBCatalog::OrderingID::kCustom) return mCatalog.GetCustomList();
    if (mOrdering != DBCatalog::OrderingID::kName) return mCatalog.GetMemberKeys();
    // The qualified call takes the base class's name even where a subclass overrides
    // GetMemberName.
    return SortKeysByText([this](const HBAbstractKey& key) { return mCatalog.DBCatalog::GetMemberName(key); });
}

std::vector<HBAbstractKey> DBMemberIterator::SortKeysByText(
    const std::function<unistring(const HBAbstractKey&)>& getText) const {
    const Collator collator(mCatalog.GetLocale().GetType());
    std::vector<std::pair<std::string, HBAbstractKey>> entries;
    for (const HBAbstractKey& key : mCatalog.GetMemberKeys()) {
        // Pairs sort by text first and by key second, which puts equal texts in key order.
        entries.emplace_back(collator.GetSortKey(getText(key)), key);
    }
    std::ranges::sort(entries);
    std::vector<HBAbstractKey> keys;
    for (auto& entry : entries) keys.push_back(std::move(entry.second));
    return keys;
}

const std::vector<HBAbstractKey>& DBMemberIterator::GetKeys() const {
    if (mCollected) return mKeys;
    mKeys = CollectKeys();
    for (const auto& filter : mFilters) {
        std::erase_if(mKeys, [&](const HBAbstractKey& key) { return !filter->MemberSatisfiesFilter(key); });
    }
    // Index 0 lies before the first key and size + 1 after the last: with 3 keys, a start from the
    // end gives 4, and Prev then reaches 3.
    mIndex = mStart == Position::kStart ? 0 : mKeys.size() + 1;
    mCollected = true;
    return mKeys;
}

// Only members that still exist use up `count`. With three keys of which the second was deleted,
// Next from index 1 passes 2 and stops on 3; another Next ends on 4, off the list, and returns
// false.
bool DBMemberIterator::Move(size_t count, bool forward) {
    const size_t end = GetKeys().size() + 1;
    while (count > 0 && mIndex != (forward ? end : 0)) {
        forward ? ++mIndex : --mIndex;
        // IsPositioned comes first, as it keeps both end positions from being used to index mKeys.
        if (IsPositioned() && mCatalog.MemberExists(mKeys[mIndex - 1])) --count;
    }
    return Settle();
}

/// Brings the handle along, for callers that keep a reference to it.
bool DBMemberIterator::Settle() {
    if (mMember) mMember->SetKey(DBMemberIterator::GetCurrentKey());
    return IsPositioned();
}

bool DBMemberIterator::Next(size_t count) { return Move(count, true); }

bool DBMemberIterator::Prev(size_t count) { return Move(count, false); }

bool DBMemberIterator::Get(size_t index) {
    // An index past the list is cut to the position after the last: with 3 keys, 9 becomes 4.
    mIndex = std::min(index, GetKeys().size() + 1);
    return Settle();
}

bool DBMemberIterator::Get(const HBAbstractKey& key) {
    const size_t index = GetIndexByKey(key);
    // An absent key returns false and leaves the iterator where it was.
    return index != 0 && Get(index);
}

// After Reset the old keys are still in mKeys, so mCollected must be tested too.
bool DBMemberIterator::IsPositioned() const { return mCollected && mIndex >= 1 && mIndex <= mKeys.size(); }

size_t DBMemberIterator::GetIndex() const {
    // Collecting the keys is what sets mIndex for the starting position.
    GetKeys();
    return mIndex;
}

HBAbstractKey DBMemberIterator::GetCurrentKey() const { return IsPositioned() ? mKeys[mIndex - 1] : KUnknown; }

std::unique_ptr<DBCatalogMember> DBMemberIterator::MakeHandle() { return mCatalog.MakeMember(KUnknown); }

DBCatalogMember& DBMemberIterator::GetCurrentMember() {
    if (!mMember) mMember = MakeHandle();
    mMember->SetKey(GetCurrentKey());
    return *mMember;
}

DBCatalogMember& DBMemberIterator::GetIndexedMember(size_t index) {
    Get(index);
    if (!mMember) mMember = MakeHandle();
    // Get could not set the key of a handle that did not exist yet, so it is set again here.
    Settle();
    return *mMember;
}

size_t DBMemberIterator::GetNumberAccessible() const { return GetKeys().size(); }

bool DBMemberIterator::GetKeyByIndex(size_t index, HBAbstractKey& key) const {
    const bool found = index >= 1 && index <= GetKeys().size();
    key = found ? mKeys[index - 1] : KUnknown;
    return found;
}

size_t DBMemberIterator::GetIndexByKey(const HBAbstractKey& key) const {
    const auto found = std::ranges::find(GetKeys(), key);
    // Positions count from 1, which leaves 0 free to mean absent.
    return found == mKeys.end() ? 0 : found - mKeys.begin() + 1;
}

}  // namespace Zelto
