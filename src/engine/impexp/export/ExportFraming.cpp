/*
 * Writes what surrounds records and fields, choosing by file type in each function. For one record
 * the caller goes from the start of the record through the start and end of its fields to the end
 * of the record, and ends the file once after the last one. A type without a branch in a function
 * gets nothing there. The database branch comes last and passes record starts, record ends and the
 * end of the file on to ExportDatabase.
 */
#include "engine/impexp/export/ExportFraming.h"

#include "datacore/records/cursor/DBRecordCursor.h"
#include "engine/impexp/export/DataExportInfo.h"
#include "engine/impexp/export/ExportDatabase.h"
#include "engine/impexp/export/ExportOutput.h"
#include "engine/impexp/export/XMLWriter.h"
#include "engine/impexp/spec/TFTranslationData.h"
#include "strings/export.h"

namespace Zelto {

using namespace TFTranslationData;

void ExportStartOfRecord(File& file, DataExportInfo& info, const DBRecordCursor& cursor) {
    constexpr uint8_t kDBFNotDeleted = ' ';
    if (info.fileType == FTHTML) {
        ExportStrCR("<TR>", file, info);
    } else if (info.fileType == FTDBase) {
        // In dBase a record begins with its deletion flag. Leaving the byte out would shift the
        // fields of the record by one place.
        ExportByte(kDBFNotDeleted, file, info);
    } else if (info.fileType == FTXMLExport) {
        const unistring modCount = unistring::NumToString(cursor.GetModCount().GetSerialKeyValue());
        const unistring id = unistring::NumToString(cursor.GetRecordId());
        ExportStr(FormatLocalized(StringId::kXMLRowStart, {modCount, id}), file, info);
    } else if (info.database) {
        // The new record has to exist before field values can be put into it.
        info.database->StartRecord(info);
    }
}

void ExportEndOfRecord(File& file, DataExportInfo& info) {
    // dBase has no branch here, because its records have a fixed length and follow one another
    // without a separator.
    if (info.fileType == FTTabSep || info.fileType == FTCommaSep || info.fileType == FTMerge) {
        ExportNewLine(file, info);
    } else if (info.fileType == FTHTML) {
        ExportStrCR("</TR>", file, info);
    } else if (info.fileType == FTXMLExport) {
        ExportStr(Localized(StringId::kXMLRowEnd), file, info);
    } else if (info.database) {
        info.database->EndRecord(info);
    }
}

void ExportStartOfField(File& file, DataExportInfo& info) {
    // Tab-separated values get no quotes, so that type has no branch here or in ExportEndOfField.
    if (info.fileType == FTCommaSep || info.fileType == FTMerge) {
        ExportStr(info.quote, file, info);
    } else if (info.fileType == FTHTML) {
        // A repeating field opens a nested table of one row. The repetition delimiter set in
        // SetupForCharSet closes one cell and opens the next, so three repetitions fill three
        // cells.
        ExportStr(info.GetField().IsRepeating() ? "<TD><TABLE BORDER=1><TR><TD>" : "<TD>", file, info);
    } else if (info.fileType == FTXMLExport) {
        ExportStr(info.GetField().xmlStart, file, info);
    }
}

void ExportEndOfField(File& file, DataExportInfo& info) {
    if (info.fileType == FTCommaSep || info.fileType == FTMerge) {
        ExportStr(info.quote, file, info);
    } else if (info.fileType == FTHTML) {
        // This has to close what ExportStartOfField opened, so the current field must not change
        // between the two calls.
        ExportStrCR(info.GetField().IsRepeating() ? "</TD></TR></TABLE></TD>" : "</TD>", file, info);
    } else if (info.fileType == FTXMLExport) {
        ExportStr(info.GetField().xmlEnd, file, info);
    }
}

void ExportEndOfFile(File& file, DataExportInfo& info) {
    constexpr uint8_t kDBFEndOfFile = 0x1A;
    if (info.fileType == FTHTML) {
        ExportStrCR("</TABLE></BODY></HTML>", file, info);
    } else if (info.fileType == FTDBase) {
        ExportByte(kDBFEndOfFile, file, info);
    } else if (info.fileType == FTXMLExport) {
        ExportXMLEOF(file, info);
    } else if (info.database) {
        // Rows since the last full batch are still uncommitted at this point, and closing the
        // database without this step would drop them.
        info.database->Finish(info);
    }
}

}  // namespace Zelto
