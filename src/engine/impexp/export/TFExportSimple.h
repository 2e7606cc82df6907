#pragma once

#include "engine/impexp/export/TFExportGeneric.h"

namespace Zelto {

/// Writes tab-separated, comma-separated and merge text. A value that cannot be read leaves not even its quotes.
class TFExportSimple : public TFExportGeneric {
public:
    using TFExportGeneric::TFExportGeneric;

    void BeginExport(DataExportInfo& info) override;

    bool TranslateOneFieldRep(const DBRecordCursor& cursor, const TFFileUser& source, File& file, DataExportInfo& info,
                              TFExportOptions& options, int level, bool first) override;
};

}  // namespace Zelto
