/*
 * Works out where a running step wants its file and makes that file. GetStepTargets yields the
 * candidates, CreateStepTarget tries them through FindAndCreateFile, and when none works
 * NameMissingTarget fills in a path for the error to name.
 */
#include "engine/impexp/export/StepTarget.h"

#include "basekit/process/ApplicationInfo.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/store/DBFileError.h"
#include "engine/runtime/ScriptRuntimeBase.h"

namespace Zelto {

UniversalPathList GetStepTargets(const ScriptRuntimeBase& runtime, const DBFileUser& file,
                                 const unistring& defaultExtension) {
    UniversalPathList paths;
    if (const DBCatalogItemList* list = runtime.GetCurrentListPtr()) {
        runtime.GetCurrentStep().GetUniversalPathList(*list, paths, 0, true);
    }
    // The default name is a fallback for a step without paths. With no extension either, the list
    // stays empty, and callers must expect that.
    if (paths.empty() && !defaultExtension.empty()) {
        paths.emplace_back(UniversalPath::kType_File, unistring(), file.GetPath().GetBasename() + defaultExtension);
    }
    return paths;
}

bool StepCreatesFolders(const ScriptRuntimeBase& runtime) {
    using enum ApplicationType;
    const ApplicationType type = ApplicationInfo::GetApplicationType();
    // The flag alone is not enough: in an application type other than these four the answer is
    // false.
    return runtime.GetCurrentStep().Has(StepFlag::kCreateDirectories) &&
           (type == kBasicDesktop || type == kDesktop || type == kServer || type == kDataAPI);
}

DBError CreateStepTarget(const UniversalPathList& candidates, const UniversalPath& parent, const FindOptions& options,
                         UniversalPath& path) {
    if (FindAndCreateFile(candidates, parent, path, options)) return {};
    return NameMissingTarget(candidates, parent, path);
}

DBError NameMissingTarget(const UniversalPathList& candidates, const UniversalPath& parent, UniversalPath& path) {
    FindOptions options;
    options.nameOnly = true;
    // With nameOnly set this call is made for the path it leaves in `path`, so its result is not
    // looked at; the error below needs that path.
    FindAndCreateFile(candidates, parent, path, options);
    return DBFileError(Error::kCannotCreateFile, path);
}

}  // namespace Zelto
