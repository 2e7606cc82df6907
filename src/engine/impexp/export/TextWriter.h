#pragma once

// Tab-separated, comma-separated and merge text, and HTML tables.

#include <string_view>

#include "datacore/records/cursor/DBRecordCursor.h"

namespace Zelto {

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
using StoredText = DBRecordCursor::StoredText;
/// The current field's text as the record stores it, when ExportPlainFieldText can write it as ExportTextField would
/// write the value: ASCII with nothing to escape, in an encoding that keeps ASCII as it is, and any text without styles
/// in UTF-8. False, with `info` as it was, when the value has to be read and converted.
bool GetPlainFieldText(const DBRecordCursor& cursor, const DataExportInfo& info, StoredText& text);
/// Writes such a text, escaped in one pass where it needs it.
void ExportPlainFieldText(const StoredText& text, File& file, DataExportInfo& info);
/// The repetitions that follow the current field's own, each behind the repetition delimiter.
void ExportRepeatingField(File& file, DataExportInfo& info, const DBRecordCursor& cursor);
/// The current value as the text of a table cell, or a line break when it is empty.
void ExportHTMLField(File& file, DataExportInfo& info);
void ExportHTMLText(std::u16string_view text, File& file, DataExportInfo& info);

}  // namespace Zelto
