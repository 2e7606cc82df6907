/*
 * Resolves each candidate against the base, tests it and takes the first that passes. The three
 * public functions share `FindFirst` and differ in the target kind and in the test, which for
 * `FindAndCreateFile` itself makes the file or probes for it.
 */
#include "basekit/io/FindFile.h"

#include <fcntl.h>
#include <unistd.h>

#include "basekit/io/Directory.h"
#include "basekit/io/File.h"

namespace Zelto {
namespace {

enum class Target { kFile, kFolder };

UniversalPath Resolve(UniversalPath path, const UniversalPath& base, Target target, const FindOptions& options) {
    if (!path.IsValid()) return path;
    if (target == Target::kFolder) {
        // The name is copied because `SetToChild` clears the path's name before it reads its
        // argument. "a/b" becomes "a/b/".
        path.SetToChild(unistring(path.GetName()));
    } else if (!path.GetName().empty() && path.GetExtension().empty()) {
        path.SetExtension(options.defaultExtension);
    }
    // Without an absolute base the path stays relative to the working folder.
    path.SetAbsoluteFrom(base);
    return path;
}

template <class Test>
bool FindFirst(const UniversalPathList& candidates, const UniversalPath& base, Target target,
               const FindOptions& options, UniversalPath& found, Test isUsable) {
    for (const UniversalPath& candidate : candidates) {
        const UniversalPath path = Resolve(candidate, base, target, options);
        if (!path.IsValid() || !path.IsLocal()) continue;
        // The filter runs before the test, since the test may create or empty a file that the
        // filter would refuse.
        if (options.nameOnly || ((!options.filter || options.filter(path)) && isUsable(path))) {
            found = path;
            return true;
        }
    }
    // Reached with `nameOnly` when no candidate resolved to a valid local path; the first one is
    // then given as it stands, unresolved.
    if (!options.nameOnly || candidates.empty()) return false;
    found = candidates.front();
    return true;
}

/// Whether an existing file may be written, or a missing one made; a file made to find that out is removed again, so
/// that a writer that fails leaves nothing new.
bool CanKeepOrMake(const UniversalPath& path) {
    if (File::Exists(path)) return File(path).Open(File::Permission::kReadWrite).IsOK();
    const std::string name = path.GetPosixPath();
    // O_EXCL fails when anything has the name already, even a dangling link, so the unlink below
    // takes away only a file made here.
    const int descriptor = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (descriptor < 0) return false;
    close(descriptor);
    unlink(name.c_str());
    return true;
}

}  // namespace

bool FindFile(const UniversalPathList& candidates, const UniversalPath& base, UniversalPath& found,
              const FindOptions& options) {
    return FindFirst(candidates, base, Target::kFile, options, found, File::Exists);
}

bool FindDirectory(const UniversalPathList& candidates, const UniversalPath& base, UniversalPath& found,
                   const FindOptions& options) {
    return FindFirst(candidates, base, Target::kFolder, options, found,
                     [](const UniversalPath& path) { return Directory(path).Exists(); });
}

bool FindAndCreateFile(const UniversalPathList& candidates, const UniversalPath& base, UniversalPath& created,
                       const FindOptions& options) {
    return FindFirst(candidates, base, Target::kFile, options, created, [&](const UniversalPath& path) {
        // Without `replaceExisting`, whatever exists at the path rules it out, so `keepExisting`
        // has an effect on existing files only while `replaceExisting` is also set.
        if (path.GetName().empty() || (!options.replaceExisting && path.Exists())) return false;
        // The result is dropped because a folder that is still missing makes the next step fail.
        // Folders made here stay, even if the candidate is then passed over.
        if (options.createFolders) Directory(path).CreateAll();
        if (options.keepExisting) return CanKeepOrMake(path);
        return File(path).PlatformCreate(options.permissions).IsOK();
    });
}

}  // namespace Zelto
