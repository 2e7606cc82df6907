#pragma once

// The file that a running export or save step names.

#include "basekit/io/FindFile.h"
#include "datacore/store/DBError.h"

namespace Zelto {

class DBFileUser;
class ScriptRuntimeBase;

/// The step's paths, with their variables expanded. When it has none and there is a `defaultExtension`, one that is
/// named after `file`.
UniversalPathList GetStepTargets(const ScriptRuntimeBase& runtime, const DBFileUser& file,
                                 const unistring& defaultExtension = {});
/// Whether the step asks for missing folders to be made, in a kind of application that allows it.
bool StepCreatesFolders(const ScriptRuntimeBase& runtime);

/// Makes an empty file at the first candidate that works. When none does, the answer is that of NameMissingTarget.
DBError CreateStepTarget(const UniversalPathList& candidates, const UniversalPath& parent, const FindOptions& options,
                         UniversalPath& path);
/// Sets `path` to the first candidate, and gives kCannotCreateFile about it.
DBError NameMissingTarget(const UniversalPathList& candidates, const UniversalPath& parent, UniversalPath& path);

}  // namespace Zelto
