#pragma once

// What each file type puts around records and fields. The field meant is the current one of `info`.

namespace Zelto {

class DBRecordCursor;
class File;
struct DataExportInfo;

void ExportStartOfRecord(File& file, DataExportInfo& info, const DBRecordCursor& cursor);
void ExportEndOfRecord(File& file, DataExportInfo& info);
void ExportStartOfField(File& file, DataExportInfo& info);
void ExportEndOfField(File& file, DataExportInfo& info);
void ExportEndOfFile(File& file, DataExportInfo& info);

}  // namespace Zelto
