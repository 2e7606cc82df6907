#include "engine/impexp/export/TFExportSimple.h"

#include "engine/impexp/export/DataExportInfo.h"
#include "engine/impexp/export/ExportFraming.h"
#include "engine/impexp/export/TextWriter.h"

namespace Zelto {

bool TFExportSimple::TranslateOneFieldRep(const DBRecordCursor& cursor, const TFFileUser&, File& file,
                                          DataExportInfo& info, TFExportOptions&, int level, bool first) {
    if (ReadValue(cursor, info.GetField().spec, info, level, first)) return false;
    ExportStartOfField(file, info);
    ExportTextField(file, info);
    ExportRepeatingField(file, info, cursor);
    ExportEndOfField(file, info);
    return true;
}

}  // namespace Zelto
