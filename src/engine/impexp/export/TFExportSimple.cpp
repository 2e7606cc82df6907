/*
 * Turns each field of a row into delimited text: a value that can be taken as it is stored goes
 * out by the plain path, and any other is first read into `info.value`.
 */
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
    info.currentRecord = cursor.GetRecordId();
    const bool isPlain = GetPlainFieldText(cursor, info, mPlain);
    // Reading comes before the field is opened, so a failure can return with nothing written.
    // ReadValue is skipped when `mPlain` already holds the text.
    if (!isPlain && ReadValue(cursor, info.GetField().spec, info, level, first)) return false;
    ExportStartOfField(file, info);
    isPlain ? ExportPlainFieldText(mPlain, file, info) : ExportTextField(file, info);
    if (info.GetField().IsRepeating()) ExportRepeatingField(file, info, cursor);
    ExportEndOfField(file, info);
    return true;
}

}  // namespace Zelto
