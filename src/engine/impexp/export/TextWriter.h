#pragma once

// Tab-separated, comma-separated and merge text, and HTML tables.

#include <string_view>

namespace Zelto {

class DBRecordCursor;
class File;
class TFExportOptions;
struct DataExportInfo;

/// The byte-order mark of a text file in UTF-16.
void ExportUTF16ID(DataExportInfo& info, File& file);
void ExportMergeHeader(File& file, DataExportInfo& info, const TFExportOptions& options);
void ExportHTMLHeader(File& file, DataExportInfo& info, const TFExportOptions& options);

/// Writes the current value, formatted if the export asks for that. In the three text types line breaks become vertical
/// tabs; tab-separated text has spaces for its tabs, and the others double their quotation marks.
void ExportTextField(File& file, DataExportInfo& info);
/// Marks the fields whose values GetPlainFieldText may give.
void FindPlainTextFields(DataExportInfo& info);
/// The bytes that ExportTextField writes for the current field of a text type, when the record stores them as they
/// are written: ASCII with nothing to escape, in an encoding that keeps ASCII as it is. False, with `info` as it was,
/// when the value has to be read and converted.
bool GetPlainFieldText(const DBRecordCursor& cursor, const DataExportInfo& info, std::string_view& text);
/// The repetitions that follow the current field's own, each behind the repetition delimiter.
void ExportRepeatingField(File& file, DataExportInfo& info, const DBRecordCursor& cursor);
/// The current value as the text of a table cell, or a line break when it is empty.
void ExportHTMLField(File& file, DataExportInfo& info);
void ExportHTMLText(std::u16string_view text, File& file, DataExportInfo& info);

}  // namespace Zelto
