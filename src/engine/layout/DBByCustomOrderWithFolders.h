#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "datacore/catalog/DBMemberIterator.h"

namespace Zelto {

/// Walks layouts or scripts in the user's order, knowing which folders each lies in. A folder is a pair of members that
/// mark its start and its end; the end marker lies inside the folder, the start does not.
///
/// The nesting is worked out once for each member, as far as the questions reach. Later changes to the catalog show
/// after Reset.
template <class Catalog, class Member>
class DBByCustomOrderWithFolders : public DBCustomOrderIterator<Catalog, Member> {
    using Base = DBCustomOrderIterator<Catalog, Member>;

public:
    using Position = DBMemberIterator::Position;
    using Base::Base;

    void Reset(Position position = Position::kStart) override {
        Base::Reset(position);
        mCache.resize(1);
    }

    /// Moves to the member with that index, counted from 1.
    bool Get(size_t index) { return Base::Get(index); }
    /// Moves to a member, or past the end when there is none. Cheap for a caller that goes through them in order.
    bool Get(const HBAbstractKey& key) {
        for (size_t index : {this->GetIndex(), this->GetIndex() + 1}) {
            HBAbstractKey nearby;
            if (this->GetKeyByIndex(index, nearby) && nearby == key) return Get(index);
        }
        const size_t index = this->GetIndexByKey(key);
        return Get(index != 0 ? index : this->GetNumberAccessible() + 1);
    }

    /// The folder bits of the current member's flags; 0 when not on a member.
    uint64_t GetCurrentFolderState() { return CacheCurrent().state; }

    /// Moves from the start of a folder to its end marker. False, without moving, from any other member; false, past
    /// the end, when the folder is never closed.
    bool GetFolderEnd() {
        if (!(GetCurrentFolderState() & DBCatalogMember::kFolderStart)) return false;
        const size_t folder = this->GetIndex();
        while (this->Next()) {
            const Cache& entry = CacheCurrent();
            if ((entry.state & DBCatalogMember::kFolderEnd) && entry.parent == folder) return true;
        }
        return false;
    }

    bool CurrentHasCollapsedAncestor() {
        return AnyAncestor([](const Cache& folder) { return (folder.state & DBCatalogMember::kCollapsed) != 0; });
    }

    bool CurrentHasAsAncestor(const HBAbstractKey& folderKey) {
        return AnyAncestor([&](const Cache& folder) { return folder.key == folderKey; });
    }

private:
    struct Cache {
        HBAbstractKey key = KUnknown;
        uint64_t state = 0;
        size_t parent = 0;  ///< The index of the innermost folder around the member; 0 at the top level.
    };

    /// The entry of the current member; the empty entry 0 when there is none.
    const Cache& CacheCurrent() {
        if (!this->IsPositioned()) return mCache.front();
        const size_t current = this->GetIndex();
        mCache.reserve(this->GetNumberAccessible() + 1);
        while (mCache.size() <= current) {
            Cache entry{.parent = ParentOfNextEntry()};
            this->GetKeyByIndex(mCache.size(), entry.key);
            entry.state = this->GetCatalog().GetFolderState(entry.key);
            mCache.push_back(entry);
        }
        return mCache[current];
    }

    size_t ParentOfNextEntry() const {
        const Cache& last = mCache.back();
        if (last.state & DBCatalogMember::kFolderStart) return mCache.size() - 1;
        return last.state & DBCatalogMember::kFolderEnd ? mCache[last.parent].parent : last.parent;
    }

    template <class Predicate>
    bool AnyAncestor(Predicate matches) {
        for (size_t folder = CacheCurrent().parent; folder != 0; folder = mCache[folder].parent) {
            if (matches(mCache[folder])) return true;
        }
        return false;
    }

    std::vector<Cache> mCache{1};
};

/// Passes a folder and what lies inside it, or every member for the group KUnknown. With `visibleOnly`, nothing inside
/// a collapsed folder passes. It moves `order`, which must outlive it.
template <class Catalog, class Member>
class FolderGroupFilter : public DBMemberFilter {
public:
    FolderGroupFilter(DBByCustomOrderWithFolders<Catalog, Member>& order, bool visibleOnly, const HBAbstractKey& group)
        : mOrder(order), mVisibleOnly(visibleOnly), mGroup(group) {}

    bool MemberSatisfiesFilter(const HBAbstractKey& key) override {
        if (mVisibleOnly && (!mOrder.Get(key) || mOrder.CurrentHasCollapsedAncestor())) return false;
        if (mGroup == KUnknown || mGroup == key) return true;
        return mOrder.Get(key) && mOrder.CurrentHasAsAncestor(mGroup);
    }

private:
    DBByCustomOrderWithFolders<Catalog, Member>& mOrder;
    bool mVisibleOnly;
    HBAbstractKey mGroup;
};

}  // namespace Zelto
