/*
 * Keeps the entries in a vector and refers to them by index, both from the name map and from a
 * tree of directories. Adding an entry fills all three, and directories that appear only inside
 * longer names are created on the way.
 */
#include "engine/foundation/fs/zip/CZipIndirectory.h"

#include "engine/foundation/fs/CBasicStringPath.h"

namespace tffs_imp {

void CZipIndirectory::AddEntry(CZipEntry* entry) {
    // A repeated name keeps its first index: after "a", "b" and "a" again there are two entries,
    // and index 0 holds the newer "a". Indexes already in the tree therefore stay right.
    const auto [place, isNew] = mNames.try_emplace(entry->GetFullName(), static_cast<int32_t>(mEntries.size()));
    const int32_t index = place->second;
    if (isNew) mEntries.emplace_back();
    mEntries[index] = Retained(entry);
    entry->SetNumber(index);
    AddToDirectories(entry->GetFullName(), index);
}

void CZipIndirectory::AddToDirectories(const std::string& name, int32_t index) {
    const CBasicStringPath path(name.c_str(), kPathSeparator);
    const size_t count = path.CountPathComponents();
    // Until a name with a component is added there is no top level, and `FindDirectory` returns
    // null even for "/".
    if (count != 0 && mDirectories.empty()) mDirectories.emplace_back();

    size_t directory = 0;
    for (size_t level = 0; level < count; ++level) {
        // The directory of an absolute name has the text "/" too, so its children are listed at the top level.
        const bool atTop = level == 1 && path.GetPathComponentLengthAt(0) == 0;
        const std::string child = path.GetPathComponentAt(level);
        int32_t& childIndex =
            mDirectories[atTop ? 0 : directory].children.try_emplace(child, CZipEntry::kNoNumber).first->second;
        if (level + 1 == count) {
            // A directory first seen inside "xl/a.xml" has -1 here and takes the index of its own
            // entry when that arrives. A number already present stays.
            if (childIndex == CZipEntry::kNoNumber) childIndex = index;
            return;
        }
        // The size before the append is the index of the new directory. For "xl/a.xml" as the
        // first name, "xl" becomes directory 1 and "a.xml" is listed there.
        const auto [place, isNew] = mDirectories[directory].subdirectories.try_emplace(child, mDirectories.size());
        if (isNew) mDirectories.emplace_back();
        directory = place->second;
    }
}

const CZipIndirectory::Children* CZipIndirectory::FindDirectory(const std::string& text) const {
    // The text must end in the separator, so "xl" finds nothing where "xl/" does.
    if (mDirectories.empty() || !text.ends_with(kPathSeparator)) return nullptr;
    const Directory* directory = &mDirectories.front();
    if (text.size() == 1) return &directory->children;

    const CBasicStringPath path(text.c_str(), kPathSeparator);
    for (size_t level = 0; level < path.CountPathComponents(); ++level) {
        const auto found = directory->subdirectories.find(path.GetPathComponentAt(level));
        if (found == directory->subdirectories.end()) return nullptr;
        directory = &mDirectories[found->second];
    }
    // A deque does not move its elements when it grows at the end, so this pointer stays valid
    // while more entries are added.
    return &directory->children;
}

}  // namespace tffs_imp
