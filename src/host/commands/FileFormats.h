#pragma once

// The formats and the character sets that commands know by name.

#include <optional>
#include <span>
#include <string_view>

#include "basekit/core/QuadChar.h"
#include "basekit/io/UniversalPath.h"
#include "engine/impexp/export/ExportCharSet.h"
#include "engine/impexp/spec/TCharacterSet.h"

namespace Zelto {

struct NamedCharacterSet {
    std::string_view name;
    /// Another spelling; perhaps empty.
    std::string_view alias;
    TCharacterSet forImport;
    /// None for a set that no export writes.
    std::optional<ExportCharSet::Code> forExport;
};

std::span<const NamedCharacterSet> GetCharacterSets();
/// Ignores case, hyphens and underscores. Null for an unknown name.
const NamedCharacterSet* FindCharacterSet(std::string_view name);

/// By the extension, else by the content; FTAllAvailable when neither tells.
QuadChar GetImportType(const UniversalPath& source);
/// The name of a source without the extension of its format, else without any extension: the table that it fills
/// by default.
unistring GetSourceStem(const UniversalPath& source);
/// By the extension; FTNone for one that cannot be written.
QuadChar GetExportType(const UniversalPath& target, bool withHeader);

}  // namespace Zelto
