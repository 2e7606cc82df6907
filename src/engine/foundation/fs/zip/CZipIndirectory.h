#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "engine/foundation/fs/zip/CZipEntry.h"

namespace tffs_imp {

/// The entries of an archive by index, by full name and by directory.
class CZipIndirectory {
public:
    using Entries = std::vector<Retained<CZipEntry>>;
    /// Name to entry index, which is `CZipEntry::kNoNumber` for a directory that has no entry of its own.
    using Children = std::map<std::string, int32_t>;

    /// Keeps the entry and numbers it. It takes the place of an earlier entry of the same name.
    void AddEntry(CZipEntry* entry);

    const Entries& GetEntries() const { return mEntries; }
    const std::map<std::string, int32_t>& GetNames() const { return mNames; }
    /// The children of the directory with that text, such as "xl/" or "/" for the top level; null when there is none.
    const Children* FindDirectory(const std::string& text) const;

private:
    // Directories are linked by name instead of being keyed by their whole text, so that a name with thousands of
    // components costs memory in proportion to its length.
    struct Directory {
        Children children;
        std::map<std::string, size_t> subdirectories;  ///< Indexes into mDirectories.
    };

    void AddToDirectories(const std::string& name, int32_t index);

    Entries mEntries;
    std::map<std::string, int32_t> mNames;
    std::deque<Directory> mDirectories;  ///< The top level comes first.
};

}  // namespace tffs_imp
