#pragma once

#include <cstdint>

#include "basekit/core/QuadChar.h"
#include "basekit/io/DataTypeDetector.h"

namespace Zelto {

/// What the managers of imports and exports know of files, whatever their format.
class TFTranslationManager {
public:
    virtual ~TFTranslationManager() = default;

    /// The byte-order mark at the start of the file, which may be null, and its size.
    static UnicodeEncodingBOMType CheckForUnicodeHeader(File* file, int64_t& markSize);
    /// Leaves `type` alone when the content does not tell.
    static void GuessFileType(const UniversalPath& path, QuadChar& type);
    /// No format is deprecated at present.
    static bool IsDeprecatedFormat(QuadChar /*type*/) { return false; }
};

}  // namespace Zelto
