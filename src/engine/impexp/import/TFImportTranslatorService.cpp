/*
 * Chooses the reader class for an import from the file type of its profile. Create is the entry:
 * it lets the virtual Construct build the reader and then stores the service in it, so an override
 * of Construct gets that link without making it. Types whose reader needs the settings of one
 * profile class go through a checked cast, and a profile of another class gives null, as an
 * unknown file type does.
 */
#include "engine/impexp/import/TFImportTranslatorService.h"

#include "engine/impexp/import/TFImportCOMMA.h"
#include "engine/impexp/import/TFImportDBase.h"
#include "engine/impexp/import/TFImportTFTable.h"
#include "engine/impexp/import/TFImportXML.h"
#include "engine/impexp/odbc/TFImportODBC.h"
#include "engine/impexp/spec/TFDatabaseProfile.h"
#include "engine/impexp/spec/TFExcelProfile.h"
#include "engine/impexp/spec/TFODBCConnProfile.h"
#include "engine/impexp/spec/TFTranslationProfile.h"
#include "engine/impexp/spec/TFXMLImportProfile.h"
#include "engine/impexp/spreadsheet/TFImportExcel.h"
#include "engine/impexp/spreadsheet/TFImportExcel2007.h"

namespace Zelto {
namespace {

/// Null when the profile is of another class.
template <class Reader, class Profile>
std::unique_ptr<TFImportTranslator> MakeReader(TFTranslationProfile& profile) {
    auto* settings = dynamic_cast<Profile*>(&profile);
    return settings ? std::make_unique<Reader>(settings) : nullptr;
}

std::unique_ptr<TFImportTranslator> MakeTableReader(TFTranslationProfile& profile) {
    // The explicit pair is tried first; a profile that also passed the second cast would otherwise
    // end up with the plain reader.
    auto reader = MakeReader<TFImportTFTable_Explicit, TFDatabaseProfile_Explicit>(profile);
    return reader ? std::move(reader) : MakeReader<TFImportTFTable, TFDatabaseProfile>(profile);
}

}  // namespace

std::unique_ptr<TFImportTranslator> TFImportTranslatorService::Create(TFTranslationProfile& profile) {
    auto reader = Construct(profile);
    // Set after the constructor has run, so a reader can't use this link while it is being built.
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
        case FTXML.AsUInt32(): return MakeReader<TFImportXML, TFXMLImportProfile>(profile);
        case FTODBC.AsUInt32(): return MakeReader<TFImportODBC, TFODBCConnProfile>(profile);
        case FTNone.AsUInt32(): return std::make_unique<TFImportTranslator>(&profile);
        // Both Excel readers take the same profile class, so the file type alone decides between
        // them.
        case FTExcel2003.AsUInt32(): return MakeReader<TFImportExcel, TFExcelProfile>(profile);
        case FTExcel2007.AsUInt32(): return MakeReader<TFImportExcel2007, TFExcelProfile>(profile);
        default: return nullptr;
    }
}

}  // namespace Zelto
