#include "engine/impexp/import/TFImportTranslatorService.h"

#include "engine/impexp/import/TFImportCOMMA.h"
#include "engine/impexp/import/TFImportDBase.h"
#include "engine/impexp/import/TFImportTFTable.h"
#include "engine/impexp/spec/TFDatabaseProfile.h"
#include "engine/impexp/spec/TFTranslationProfile.h"

namespace Zelto {
namespace {

std::unique_ptr<TFImportTranslator> MakeTableReader(TFTranslationProfile& profile) {
    if (auto* remembering = dynamic_cast<TFDatabaseProfile_Explicit*>(&profile)) {
        return std::make_unique<TFImportTFTable_Explicit>(remembering);
    }
    auto* plain = dynamic_cast<TFDatabaseProfile*>(&profile);
    return plain ? std::make_unique<TFImportTFTable>(plain) : nullptr;
}

}  // namespace

std::unique_ptr<TFImportTranslator> TFImportTranslatorService::Create(TFTranslationProfile& profile) {
    auto reader = Construct(profile);
    if (reader) reader->mService = this;
    return reader;
}

std::unique_ptr<TFImportTranslator> TFImportTranslatorService::Construct(TFTranslationProfile& profile) {
    using namespace TFTranslationData;
    switch (profile.GetFileType().AsUInt32()) {
        case FTTabSep.AsUInt32(): return std::make_unique<TFImportTAB>(&profile);
        case FTCommaSep.AsUInt32(): return std::make_unique<TFImportCOMMA>(&profile);
        case FTMerge.AsUInt32(): return std::make_unique<TFImportMERGE>(&profile);
        case FTDBase.AsUInt32(): return std::make_unique<TFImportDBase>(&profile);
        case FTTFPro.AsUInt32(): return MakeTableReader(profile);
        // TODO(impexp/import): XML and ODBC readers
        case FTNone.AsUInt32(): return std::make_unique<TFImportTranslator>(&profile);
        // TODO(impexp/spreadsheet): TFImportExcel for FTExcel2003, TFImportExcel2007 for FTExcel2007
        default: return nullptr;
    }
}

}  // namespace Zelto
