#pragma once

// Choosing one path from a list of candidates. Relative candidates are taken against the folder of `base`; those that
// are invalid, on the network or of another platform are passed over. The first usable one wins.

#include <functional>

#include "basekit/io/UniversalPath.h"

namespace Zelto {

/// Answers whether a path may be used. An empty filter accepts everything.
using FileFilter = std::function<bool(const UniversalPath&)>;

struct FindOptions {
    /// Touch no disk and only name the first candidate, for an error message.
    bool nameOnly = false;
    /// Added to a name without an extension.
    unistring defaultExtension;
    FileFilter filter;
    /// For `FindAndCreateFile`: make missing folders.
    bool createFolders = false;
    /// For `FindAndCreateFile`: an existing file is usable, and is emptied. Otherwise it is passed over.
    bool replaceExisting = true;
    /// For `FindAndCreateFile`: an existing file that may be written is usable and keeps its content, and a missing one
    /// is not left made, for a writer that makes or replaces it whole only once the new one is complete.
    bool keepExisting = false;
    /// For `FindAndCreateFile`: a file that it makes has no permission bits beyond these from the start.
    uint32_t permissions = 0777;
};

/// Finds an existing file. `found` is left alone when the answer is false.
bool FindFile(const UniversalPathList& candidates, const UniversalPath& base, UniversalPath& found,
              const FindOptions& options = {});

/// Finds an existing folder; a candidate's name counts as its last folder level.
bool FindDirectory(const UniversalPathList& candidates, const UniversalPath& base, UniversalPath& found,
                   const FindOptions& options = {});

/// Makes an empty file at the first candidate where that works, or, with `keepExisting`, finds the first where a file
/// can be kept or made.
bool FindAndCreateFile(const UniversalPathList& candidates, const UniversalPath& base, UniversalPath& created,
                       const FindOptions& options = {});

}  // namespace Zelto
