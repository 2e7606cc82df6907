#pragma once

// The names and the display formats under which fields are exported.

#include "basekit/text/unistring.h"
#include "datacore/schema/DBFieldSpec.h"

namespace Zelto {

class TFExportOptions;
struct DataExportInfo;

/// Collects the number, date and time formats of the field objects on the window's layout. Of several objects for one
/// field, the last counts.
void InitFormatInfo(DataExportInfo& info);
/// Turns the current value into the text that the layout shows for that field, if it shows it.
void FormatField(DataExportInfo& info, const DBFieldSpec& field);
/// FormatField, when the export uses the layout's formats.
void ProcessFieldData(DataExportInfo& info, const DBFieldSpec& field);

/// Under the options' field-name style, the field's display name for exports, qualified when the field is related;
/// otherwise its own name.
unistring GetExportFieldName(const DataExportInfo& info, const TFExportOptions& options, const DBFieldSpec& field);

}  // namespace Zelto
