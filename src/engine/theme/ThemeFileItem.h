#pragma once

#include "basekit/io/UniversalPath.h"
#include "datacore/store/Keys.h"
#include "engine/theme/ThemeManifestModel.h"

namespace Zelto {

/// One theme folder that a scan has found.
struct ThemeFileItem {
    void Set(const ThemeManifestModel& manifest, const UniversalPath& folder) {
        mManifest = manifest;
        mPath = folder;
    }

    ThemeManifestModel mManifest;
    UniversalPath mPath;
    /// The file's theme with the same id, once ThemeFileMgr::AnalyzeThemeKeys has found one.
    HBAbstractKey mKey = KNull;
};

}  // namespace Zelto
