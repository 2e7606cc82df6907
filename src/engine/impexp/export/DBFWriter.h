#pragma once

// dBase III tables, without a memo file. The header states the width of every field, so the records are read twice.

namespace Zelto {

class DBRecordCursor;
class File;
class TFExportOptions;
struct DataExportInfo;

/// Widens the formats of the fields to hold one record and those related to it.
void ComputeDBFFieldLengths(const DBRecordCursor& cursor, DataExportInfo& info);
/// Settles the formats, and warns the user when some data will not fit them. A number with more integer digits than a
/// field can hold fails the export with kExportNumberTooLong, which names its field and record, before anything is
/// written.
void ExportDBFHeader(File& file, DataExportInfo& info, const TFExportOptions& options);
/// Writes the current value in exactly the width of the current field.
void ExportDBFField(File& file, DataExportInfo& info);
/// Puts the number of records into the header. Does nothing for other file types.
void UpdateRecordCount(File& file, DataExportInfo& info);

}  // namespace Zelto
