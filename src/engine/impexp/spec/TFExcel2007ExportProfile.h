#pragma once

#include "basekit/io/UniversalPath.h"
#include "engine/impexp/spec/TFTranslationProfile.h"

namespace Zelto {

/// An export to an xlsx workbook. An obsolete one was stored when such exports wrote legacy workbooks.
class TFExcel2007ExportProfile : public TFTranslationProfile {
public:
    explicit TFExcel2007ExportProfile(bool obsolete = false)
        : TFTranslationProfile(obsolete ? TFTranslationData::FTExcel2003Export_Obsolete
                                        : TFTranslationData::FTExcel2007Export) {}

    bool IsObsolete() const { return GetFileType() == TFTranslationData::FTExcel2003Export_Obsolete; }

    /// Turns the extension ".xls" into ".xlsx".
    static void FixUpPathList(UniversalPathList& paths) {
        for (UniversalPath& path : paths) {
            if (path.GetExtension().CaseInsensitiveEqual(u".xls")) path.SetExtension(u".xlsx");
        }
    }
};

}  // namespace Zelto
