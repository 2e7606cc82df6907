#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

#include "datacore/store/Keys.h"

namespace Zelto {

/// The serial value of a record's key. Ids count from 1 and are never used twice; 0 is no record.
using DBRecordId = uint32_t;

/// 0 for a key that can name no record, such as KBegin, KEnd and KUnknown.
DBRecordId ToRecordId(const HBAbstractKey& key);

/// A set of record ids, in ascending order. A value whose copies share their bits until one changes.
class DBRidList {
public:
    /// For `for (DBRecordId id : list)`.
    class Iterator {
    public:
        Iterator(const DBRidList& list, DBRecordId id) : mList(&list), mId(id) {}
        DBRecordId operator*() const { return mId; }
        void operator++() { mId = mList->GetNext(mId); }
        bool operator==(const Iterator&) const = default;

    private:
        const DBRidList* mList;
        DBRecordId mId;
    };

    DBRidList() = default;
    DBRidList(std::initializer_list<DBRecordId> ids) : DBRidList(std::span(ids.begin(), ids.size())) {}
    /// In any order.
    explicit DBRidList(std::span<const DBRecordId> ids);
    DBRidList(const DBRidList& other);
    DBRidList(DBRidList&& other) noexcept;
    DBRidList& operator=(DBRidList other) noexcept;
    ~DBRidList();

    bool IsClear() const;
    int64_t GetCount() const;
    bool IsSet(DBRecordId id) const;
    bool IsSet(const HBAbstractKey& key) const { return IsSet(ToRecordId(key)); }
    bool Intersects(const DBRidList& other) const;

    /// The id 0 is never added.
    void Set(DBRecordId id);
    /// Set, telling whether the id was not in the list before.
    bool Insert(DBRecordId id);
    void Set(const HBAbstractKey& key) { Set(ToRecordId(key)); }
    /// Both ends included.
    void SetRange(DBRecordId first, DBRecordId last);
    void Clear(DBRecordId id);
    void Clear(const HBAbstractKey& key) { Clear(ToRecordId(key)); }
    void ClearAll() { *this = {}; }
    DBRidList& operator|=(const DBRidList& other);
    DBRidList& operator&=(const DBRidList& other);
    DBRidList& operator-=(const DBRidList& other);
    friend DBRidList operator&(const DBRidList& a, const DBRidList& b);
    bool operator==(const DBRidList& other) const;

    /// The nearest id above and below one that need not be in the list; 0 when there is none.
    DBRecordId GetNext(DBRecordId id) const;
    DBRecordId GetPrev(DBRecordId id) const;
    DBRecordId GetFirst() const { return GetNext(0); }
    DBRecordId GetLast() const;
    /// From 1; 0 out of range.
    DBRecordId GetNth(int64_t number) const;
    /// How many ids are at most `id`.
    int64_t GetRank(DBRecordId id) const;
    std::vector<DBRecordId> ToVector() const;

    Iterator begin() const { return {*this, GetFirst()}; }
    Iterator end() const { return {*this, 0}; }

private:
    struct Bits;
    Bits& MakeWritable();

    Bits* mBits = nullptr;
};

using DBAbstractRidList = DBRidList;

/// Walks the keys of a list as it was when the iterator was made.
class DBRidListIter {
public:
    explicit DBRidListIter(const DBRidList& list) : mList(list) {}

    void Reset() { mId = 0; }
    /// False at the end.
    bool GetNext(HBAbstractKey& key);

private:
    DBRidList mList;
    DBRecordId mId = 0;
};

}  // namespace Zelto
