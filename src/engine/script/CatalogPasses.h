#pragma once

// Walks that the catalogs of scripts, menus and menu sets share.

#include <memory>

#include "basekit/thread/Task.h"
#include "datacore/catalog/DBMemberIterator.h"

namespace Zelto {

/// Null unless the ordering is by key, by name or the user's.
template <class Member>
std::unique_ptr<DBMemberTypedIterator<Member>> MakeTypedIterator(DBCatalog& catalog, DBCatalog::OrderingID ordering) {
    using enum DBCatalog::OrderingID;
    if (ordering != kKey && ordering != kName && ordering != kCustom) return nullptr;
    return std::make_unique<DBMemberTypedIterator<Member>>(catalog, ordering);
}

/// Opens, edits and commits the members in key order, up to the first error.
template <class Member, class Catalog, class Edit>
Error EditEachMember(Catalog& catalog, Edit edit) {
    for (const HBAbstractKey& key : catalog.GetMemberKeys()) {
        Member member(catalog, key);
        if (Error error = member.Open()) return error;
        edit(member);
        if (Error error = member.Commit()) return error;
    }
    return {};
}

/// The first member in key order that matches; KUnknown when none does or the task is cancelled.
template <class Member, class Catalog, class Predicate>
HBAbstractKey FindMember(Catalog& catalog, Task& task, Predicate matches) {
    for (const HBAbstractKey& key : catalog.GetMemberKeys()) {
        if (!task.Step()) break;
        if (Member member(catalog, key); matches(member)) return key;
    }
    return KUnknown;
}

}  // namespace Zelto
