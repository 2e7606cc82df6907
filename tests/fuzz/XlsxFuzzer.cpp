// Workbook packages. The first byte chooses the sheet by position or the first named range, and the row of names.

#include "FuzzSupport.h"
#include "Readers.h"
#include "engine/impexp/spec/TFExcelProfile.h"
#include "engine/impexp/spreadsheet/TFImportExcel2007.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Zelto;
    Fuzz::Input input(data, size);
    const uint8_t choice = input.TakeByte();
    const UniversalPath path = Fuzz::WriteInput("book.xlsx", input.Rest());
    TFExcel2007Profile profile;
    profile.SetWorksheetIndex(choice & 0x40 ? TFExcelProfile::kNamedRange : choice % 4);
    profile.SetFieldNameRow(choice & 0x80 ? 0 : TFTranslationProfile::kNoNamesRow);
    TFImportExcel2007 reader(&profile);
    Fuzz::ReadAll(reader, path);
    return 0;
}
