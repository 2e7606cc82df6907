#pragma once

#include "engine/impexp/export/TFExportTranslator.h"

namespace Zelto {

/// Writes dBase tables, HTML tables and new database files.
class TFExportGeneric : public TFExportTranslator {
public:
    using TFExportTranslator::TFExportTranslator;

    bool TranslateOneFieldRep(const DBRecordCursor& cursor, const TFFileUser& source, File& file, DataExportInfo& info,
                              TFExportOptions& options, int level, bool first) override;
};

}  // namespace Zelto
