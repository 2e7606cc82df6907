#pragma once

// The fixed parts of the two XML grammars, which docs/xml-results.md describes.

#include "basekit/text/unistring.h"
#include "datacore/calc/DBDataType.h"

namespace Zelto {

class File;
class Locale;
class TFExportOptions;
struct DataExportInfo;

/// Whether the export writes TFPXMLRESULT, with columns by position, and not TFPDSORESULT, with an element per field.
bool UsesColumnGrammar(const DataExportInfo& info);

/// Also prepares what goes around each field.
void ExportXMLHeader(File& file, DataExportInfo& info, const TFExportOptions& options);
void ExportXMLEOF(File& file, DataExportInfo& info);

/// The patterns by which a reader knows the dates and times of a document: "M/d/yyyy", "h:mm:ss a".
unistring GetDateFormatString(const Locale& locale);
unistring GetTimeFormatString(const Locale& locale);
/// The element that stands for a field in TFPDSORESULT; always a valid XML name.
unistring GetFieldElementName(unistring fieldName);

}  // namespace Zelto
