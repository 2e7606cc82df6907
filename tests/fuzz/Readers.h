#pragma once

// Reading a whole import source, as the import manager does.

#include <cstdint>

#include "datacore/calc/DBData.h"
#include "engine/impexp/import/TFImportTranslator.h"

namespace Zelto::Fuzz {

/// Opens the source and reads every value of at most `most` records, with the names and types of the columns.
inline void ReadAll(TFImportTranslator& reader, UniversalPath path, int64_t most = 100'000) {
    reader.GetSwitches().noDialog = true;
    if (!reader.OpenTranslator(path, nullptr, nullptr) || !reader.RestartFile(true)) return;
    for (int column = 0; column < reader.GetColumnCount(); ++column) {
        reader.GetColumnDataType(column);
        reader.GetRepetitionCount(column);
    }
    reader.RestartData();
    DBData value;
    for (int64_t record = 0; record < most && reader.GetNextRecord(); ++record) {
        while (reader.GetNextField(&value)) {
            value.GetAsUnistring();
            while (reader.GetNextRepetition(&value)) value.GetAsUnistring();
        }
    }
    reader.CloseTranslator();
}

}  // namespace Zelto::Fuzz
