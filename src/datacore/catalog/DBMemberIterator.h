#pragma once

#include "datacore/catalog/DBCatalogMember.h"

#include <functional>
#include <memory>
#include <vector>

namespace Zelto {

/// Chooses the members that an iterator visits.
class DBMemberFilter {
public:
    virtual ~DBMemberFilter() = default;
    virtual bool MemberSatisfiesFilter(const HBAbstractKey& key) = 0;
};

/// Tells folder markers from the other members.
class DBTypeFilter : public DBMemberFilter {
public:
    enum class FilterType { kItems = 0, kItemsAndFolders = 1, kFolders = 2, kAll = 3 };

    explicit DBTypeFilter(const DBCatalog& catalog, FilterType type = FilterType::kItems)
        : mCatalog(catalog), mType(type) {}
    /// Folder ends pass kAll only.
    bool MemberSatisfiesFilter(const HBAbstractKey& key) override;

private:
    const DBCatalog& mCatalog;
    FilterType mType;
};

/// Walks a catalog's members in one order, moving one member handle along. It starts before the first:
///
///     for (DBKeyIterator<TFScriptCatalog, TFScript> scripts(catalog); scripts.Next();) Use(scripts.Current());
///
/// The order is taken at the first move and again after Reset. Meanwhile members may be changed and deleted: deleted
/// ones are passed over, and new ones are not met. Indexes count from 1, among the members that pass the filters.
/// Rights hide no member from it.
class DBMemberIterator {
public:
    enum class Position { kStart = 0, kEnd = 1 };

    DBMemberIterator(DBCatalog& catalog, DBCatalog::OrderingID ordering, Position position = Position::kStart);
    DBMemberIterator(const DBMemberIterator&) = delete;
    DBMemberIterator& operator=(const DBMemberIterator&) = delete;
    virtual ~DBMemberIterator();

    /// Each also resets the iterator to the end that it last started from. The first form's filter must outlive it.
    void AddFilter(DBMemberFilter& filter);
    void AddFilter(std::shared_ptr<DBMemberFilter> filter);

    // Each move tells whether the iterator is on a member afterwards.
    virtual void Reset(Position position = Position::kStart);
    virtual bool Next(size_t count = 1);
    virtual bool Prev(size_t count = 1);
    bool Get(size_t index);
    bool GetFromCurrent(size_t index) { return Get(index); }
    bool Get(const HBAbstractKey& key);

    bool IsPositioned() const;
    /// 0 before the first member, and one more than their number after the last.
    size_t GetIndex() const;
    /// KUnknown when not on a member.
    virtual HBAbstractKey GetCurrentKey() const;
    /// The handle, on the current key. The iterator owns it.
    DBCatalogMember& GetCurrentMember();
    /// Moves there; the key of the handle is KUnknown when there is no such member.
    DBCatalogMember& GetIndexedMember(size_t index);

    // These do not move.
    size_t GetNumberAccessible() const;
    bool GetKeyByIndex(size_t index, HBAbstractKey& key) const;
    /// 0 when absent.
    size_t GetIndexByKey(const HBAbstractKey& key) const;
    DBCatalog& GetCatalog() const { return mCatalog; }

protected:
    /// All members in the iterator's order, before the filters.
    virtual std::vector<HBAbstractKey> CollectKeys() const;
    virtual std::unique_ptr<DBCatalogMember> MakeHandle();
    /// The catalog's members in the alphabetical order of a text of theirs, and in key order where that is equal.
    std::vector<HBAbstractKey> SortKeysByText(const std::function<unistring(const HBAbstractKey&)>& getText) const;

private:
    const std::vector<HBAbstractKey>& GetKeys() const;
    bool Move(size_t count, bool forward);
    bool Settle();

    DBCatalog& mCatalog;
    DBCatalog::OrderingID mOrdering;
    Position mStart;
    std::vector<std::shared_ptr<DBMemberFilter>> mFilters;
    std::unique_ptr<DBCatalogMember> mMember;
    mutable std::vector<HBAbstractKey> mKeys;
    mutable bool mCollected = false;
    mutable size_t mIndex = 0;
};

/// An iterator whose handle has a known class.
template <class Member>
class DBMemberTypedIterator : public DBMemberIterator {
public:
    using DBMemberIterator::DBMemberIterator;

    Member& Current() { return static_cast<Member&>(GetCurrentMember()); }
    Member& operator[](size_t index) { return static_cast<Member&>(GetIndexedMember(index)); }
};

/// An iterator over a catalog of a known class in a fixed order. `Member` is made from the catalog and a key.
template <class Catalog, class Member, DBCatalog::OrderingID Ordering>
class DBOrderedListIterator : public DBMemberTypedIterator<Member> {
public:
    using Position = DBMemberIterator::Position;

    explicit DBOrderedListIterator(Catalog& catalog, Position position = Position::kStart)
        : DBMemberTypedIterator<Member>(catalog, Ordering, position) {}
    Catalog& GetCatalog() const { return static_cast<Catalog&>(DBMemberIterator::GetCatalog()); }

protected:
    std::unique_ptr<DBCatalogMember> MakeHandle() override { return std::make_unique<Member>(GetCatalog(), KUnknown); }
};

template <class Catalog, class Member>
using DBKeyIterator = DBOrderedListIterator<Catalog, Member, DBCatalog::OrderingID::kKey>;
template <class Catalog, class Member>
using DBNameIterator = DBOrderedListIterator<Catalog, Member, DBCatalog::OrderingID::kName>;
template <class Catalog, class Member>
using DBCustomOrderIterator = DBOrderedListIterator<Catalog, Member, DBCatalog::OrderingID::kCustom>;

/// Walks in the alphabetical order of a text that a subclass takes from each member.
template <class Catalog, class Member>
class DBPropertyOrderIterator : public DBKeyIterator<Catalog, Member> {
public:
    using DBKeyIterator<Catalog, Member>::DBKeyIterator;

protected:
    virtual unistring GetPropertyString(Member& member) const = 0;

    std::vector<HBAbstractKey> CollectKeys() const override {
        return this->SortKeysByText([this](const HBAbstractKey& key) {
            Member member(this->GetCatalog(), key);
            return GetPropertyString(member);
        });
    }
};

}  // namespace Zelto
