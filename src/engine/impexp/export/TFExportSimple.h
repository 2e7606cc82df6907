#pragma once

#include "engine/impexp/export/TFExportGeneric.h"
#include "engine/impexp/export/TextWriter.h"

namespace Zelto {

/// Writes tab-separated, comma-separated and merge text. A value that cannot be read leaves not even its quotes.
class TFExportSimple : public TFExportGeneric {
public:
    using TFExportGeneric::TFExportGeneric;

    void BeginExport(DataExportInfo& info) override;

    bool TranslateOneFieldRep(const DBRecordCursor& cursor, const TFFileUser& source, File& file, DataExportInfo& info,
                              TFExportOptions& options, int level, bool first) override;

private:
    /// The current value, where it is read as it is stored.
    StoredText mPlain;
};

}  // namespace Zelto
