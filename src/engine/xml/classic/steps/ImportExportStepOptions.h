#pragma once

#include "datacore/store/Keys.h"
#include "engine/foundation/xml/TF_XML_Result.h"

namespace Zelto {

class XMLIScriptStep;
class XMLScriptStep;

/// The import and export specifications of Import Records, Convert File and Export Records, and the tables that steps
/// name.
struct ImportExportStepOptions {
    /// "ImportOptions" or "ExportOptions"; sets `targetTable` to the import's target table, KUnknown for other steps.
    static TF_XML_Result* GenerateStepImportExportOptions(XMLScriptStep& writer, TF_XML_Result* step,
                                                          HBSerialKey<>& targetTable);
    /// "Table" or "BaseTable".
    static TF_XML_Result* GenerateStepTable(XMLScriptStep& writer, TF_XML_Result* step,
                                            const HBSerialKey<>& targetTable);
    /// "TargetFields", or "ExportEntries" and "SummaryFields".
    static TF_XML_Result* GenerateStepImportExportFields(XMLScriptStep& writer, TF_XML_Result* step,
                                                         const HBSerialKey<>& targetTable);
    /// "TableAliases": the table occurrences that a step lists.
    static TF_XML_Result* GenerateStepTables(XMLScriptStep& writer, TF_XML_Result* parent);

    static void GetStepImportOptions(XMLIScriptStep& reader, const TF_XML_Result* element);
    static void GetStepExportOptions(XMLIScriptStep& reader, const TF_XML_Result* element);
    static void GetStepImportExportFields(XMLIScriptStep& reader, const TF_XML_Result* element);
    /// "TableAliases", into the stored list.
    static void GetStepTables(XMLIScriptStep& reader, const TF_XML_Result* element);
    /// Each tells whether it took the element.
    static bool GetStepTable(XMLIScriptStep& reader, const TF_XML_Result* element);
    /// Counts as taken whatever it resolves to. A table that is named and not found leaves Truncate Table on no table,
    /// never on the current one.
    static bool GetStepBaseTable(XMLIScriptStep& reader, const TF_XML_Result* element);
};

}  // namespace Zelto
