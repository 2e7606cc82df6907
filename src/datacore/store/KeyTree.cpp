#include "datacore/store/KeyTree.h"

#include "basekit/thread/BackgroundRelease.h"

namespace Zelto {

void ChangeSet::Clear() {
    BackgroundRelease::Clear(mRows);
    BackgroundRelease::Clear(mErased);
}

void ChangeSet::Erase(std::string path) {
    // A subtree holds few rows, if any, so its end is found by stepping on from its start rather than by a search. The
    // paths from its start up to its end are those that begin with it, since no sub-key begins with the end's bytes.
    const auto within = [&path](const std::string& other) { return other.starts_with(path); };
    auto row = mRows.lower_bound(path);
    while (row != mRows.end() && within(row->first)) row = mRows.erase(row);
    // One search finds both a subtree that holds this one, which is this one or the one just before it, and those that
    // this one holds, which follow it.
    auto erased = mErased.lower_bound(path);
    if (erased != mErased.end() && *erased == path) return;
    if (erased != mErased.begin() && path.starts_with(*std::prev(erased))) return;
    while (erased != mErased.end() && within(*erased)) erased = mErased.erase(erased);
    mErased.insert(erased, std::move(path));
}

void ChangeSet::Append(const ChangeSet& later) {
    for (const std::string& path : later.mErased) Erase(path);
    if (mRows.empty()) {
        mRows = later.mRows;
        return;
    }
    // The later rows come in order, so each is looked for from where the one before it went: a commit of many
    // members that follow one another adds each row without a search.
    auto next = mRows.begin();
    for (const auto& [path, value] : later.mRows) {
        if (next != mRows.end() && next->first < path) next = mRows.lower_bound(path);
        next = std::next(mRows.insert_or_assign(next, path, value));
    }
}

void ChangeSet::Append(ChangeSet&& later) {
    for (const std::string& path : later.mErased) Erase(path);
    later.mErased.clear();
    if (mRows.empty()) {
        mRows = std::exchange(later.mRows, {});
        return;
    }
    // As above, but each row's node moves over, with no copy to make and none to free.
    auto next = mRows.begin();
    while (!later.mRows.empty()) {
        auto row = later.mRows.extract(later.mRows.begin());
        if (next != mRows.end() && next->first < row.key()) next = mRows.lower_bound(row.key());
        if (next != mRows.end() && next->first == row.key()) {
            next->second = std::move(row.mapped());
            ++next;
        } else {
            next = std::next(mRows.insert(next, std::move(row)));
        }
    }
}

const std::string* ChangeSet::FindErased(std::string_view path) const {
    auto candidate = mErased.upper_bound(path);
    if (candidate == mErased.begin()) return nullptr;
    --candidate;
    return path.starts_with(*candidate) ? &*candidate : nullptr;
}

bool ChangeSet::Reaches(std::string_view prefix) const {
    const auto row = mRows.lower_bound(prefix);
    if (row != mRows.end() && row->first.starts_with(prefix)) return true;
    const auto erased = mErased.lower_bound(prefix);
    return (erased != mErased.end() && erased->starts_with(prefix)) || FindErased(prefix);
}

Error KeyTree::Put(std::string path, TreeValue value) {
    ChangeSet changes;
    changes.Put(std::move(path), std::move(value));
    return Apply(changes);
}

bool KeyTree::HasSubtree(std::string_view path) {
    const std::optional<std::string> first = FindFirst(path);
    return first && first->starts_with(path);
}

std::string KeyTree::SubtreeEnd(std::string_view path) {
    // No sub-key begins with these two bytes or with higher ones.
    return std::string(path) + "\xFF\xFF";
}

}  // namespace Zelto
