#include "engine/impexp/import/TFImportTranslatorService.h"

#include "engine/impexp/import/TFImportTranslator.h"
#include "engine/impexp/spec/TFTranslationProfile.h"

namespace Zelto {

std::unique_ptr<TFImportTranslator> TFImportTranslatorService::Create(TFTranslationProfile& profile) {
    auto reader = Construct(profile);
    if (reader) reader->mService = this;
    return reader;
}

std::unique_ptr<TFImportTranslator> TFImportTranslatorService::Construct(TFTranslationProfile& profile) {
    using namespace TFTranslationData;
    switch (profile.GetFileType().AsUInt32()) {
        // TODO(impexp/import): text, dBase, table, XML and ODBC readers
        case FTNone.AsUInt32(): return std::make_unique<TFImportTranslator>(&profile);
        // TODO(impexp/spreadsheet): TFImportExcel for FTExcel2003, TFImportExcel2007 for FTExcel2007
        default: return nullptr;
    }
}

}  // namespace Zelto
