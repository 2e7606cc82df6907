#include "engine/impexp/export/TFExportSimple.h"

#include "engine/impexp/export/DataExportInfo.h"
#include "engine/impexp/export/ExportFraming.h"
#include "engine/impexp/export/ExportOutput.h"
#include "engine/impexp/export/TextWriter.h"

namespace Zelto {

void TFExportSimple::BeginExport(DataExportInfo& info) {
    TFExportGeneric::BeginExport(info);
    FindPlainTextFields(info);
}

bool TFExportSimple::TranslateOneFieldRep(const DBRecordCursor& cursor, const TFFileUser&, File& file,
                                          DataExportInfo& info, TFExportOptions&, int level, bool first) {
    std::string_view plain;
    const bool isPlain = GetPlainFieldText(cursor, info, plain);
    if (!isPlain && ReadValue(cursor, info.GetField().spec, info, level, first)) return false;
    ExportStartOfField(file, info);
    isPlain ? ExportStr(plain, file, info) : ExportTextField(file, info);
    ExportRepeatingField(file, info, cursor);
    ExportEndOfField(file, info);
    return true;
}

}  // namespace Zelto
