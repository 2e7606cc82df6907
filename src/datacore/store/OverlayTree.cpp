#include "datacore/store/OverlayTree.h"

namespace Zelto {

TreeValue OverlayTree::Read(std::string_view path) {
    if (const auto row = mChanges.GetRows().find(path); row != mChanges.GetRows().end()) return row->second;
    return mBase && !mChanges.FindErased(path) ? mBase->Read(path) : nullptr;
}

std::optional<std::string> OverlayTree::FindFirst(std::string_view from) {
    std::optional<std::string> found = mBase ? mBase->FindFirst(from) : std::nullopt;
    while (const std::string* erased = found ? mChanges.FindErased(*found) : nullptr) {
        found = mBase->FindFirst(std::max(SubtreeEnd(*erased), *found + '\0'));
    }
    const auto row = mChanges.GetRows().lower_bound(from);
    if (row != mChanges.GetRows().end() && (!found || row->first < *found)) return row->first;
    return found;
}

std::optional<std::string> OverlayTree::FindLast(std::string_view limit) {
    std::optional<std::string> found = mBase ? mBase->FindLast(limit) : std::nullopt;
    while (const std::string* erased = found ? mChanges.FindErased(*found) : nullptr) found = mBase->FindLast(*erased);
    auto row = mChanges.GetRows().lower_bound(limit);
    if (row == mChanges.GetRows().begin()) return found;
    --row;
    return !found || row->first > *found ? row->first : found;
}

bool OverlayTree::HasSubtree(std::string_view path) {
    // A row of its own answers at once. Otherwise the base answers, unless an erased subtree hides all of the base's
    // rows there, or only some of them, which takes a search.
    const auto row = mChanges.GetRows().lower_bound(path);
    if (row != mChanges.GetRows().end() && row->first.starts_with(path)) return true;
    if (!mBase || mChanges.FindErased(path)) return false;
    const auto erased = mChanges.GetErased().lower_bound(path);
    if (erased != mChanges.GetErased().end() && erased->starts_with(path)) return KeyTree::HasSubtree(path);
    return mBase->HasSubtree(path);
}

Error OverlayTree::Apply(const ChangeSet& changes) {
    if (mMode == Mode::kWriteThrough) return mBase->Apply(changes);
    mChanges.Append(changes);
    if (!mBase) mChanges.ForgetErased();
    return {};
}

Error OverlayTree::Apply(ChangeSet&& changes) {
    if (mMode == Mode::kWriteThrough) return mBase->Apply(changes);
    mChanges.Append(std::move(changes));
    if (!mBase) mChanges.ForgetErased();
    return {};
}

Error OverlayTree::Put(std::string path, TreeValue value) {
    // The row goes straight in, rather than through a change set of its own: members are written a row at a time.
    if (mMode == Mode::kWriteThrough) return mBase->Put(std::move(path), std::move(value));
    mChanges.Put(std::move(path), std::move(value));
    return {};
}

void OverlayTree::Restart(Mode mode) {
    // The rows of a large member that a stop drops take a good part of a second to free.
    mChanges.Clear();
    mMode = mode;
}

}  // namespace Zelto
