/*
 * Reads one field value of a record and passes it to the writer that fits the file type: dBase,
 * HTML, or the new database held by `info`. ReadValue must run first, since the writers take the
 * value from `info`.
 */
#include "engine/impexp/export/TFExportGeneric.h"

#include "engine/impexp/export/DBFWriter.h"
#include "engine/impexp/export/DataExportInfo.h"
#include "engine/impexp/export/ExportDatabase.h"
#include "engine/impexp/export/ExportFraming.h"
#include "engine/impexp/export/TextWriter.h"
#include "engine/impexp/spec/TFTranslationData.h"

namespace Zelto {

bool TFExportGeneric::TranslateOneFieldRep(const DBRecordCursor& cursor, const TFFileUser&, File& file,
                                           DataExportInfo& info, TFExportOptions&, int level, bool first) {
    info.currentRecord = cursor.GetRecordId();
    // The error is held until the end, so a failed read still reaches the writer and is then
    // reported as false.
    const Error error = ReadValue(cursor, info.GetField().spec, info, level, first);
    if (info.fileType == TFTranslationData::FTDBase) {
        ExportDBFField(file, info);
    } else if (info.fileType == TFTranslationData::FTHTML) {
        ExportStartOfField(file, info);
        ExportTextField(file, info);
        ExportRepeatingField(file, info, cursor);
        ExportEndOfField(file, info);
    } else if (info.database) {
        info.database->WriteField(info, cursor);
    }
    return error.IsOK();
}

}  // namespace Zelto
