#pragma once

#include "basekit/core/Error.h"

#include <cstdint>

/// What marks a database file as ours. docs/file-format.md describes the rest.
namespace Zelto::FileFormat {

inline constexpr uint32_t kApplicationID = 0x54465031;  // "TFP1"
inline constexpr uint32_t kVersion = 1;

/// Judges an open file by its first bytes, without SQLite touching it: kNotADatabaseFile, kFileDamaged for one that is
/// cut short there, or kFileVersionUnsupported.
Error CheckHeader(int descriptor);

}  // namespace Zelto::FileFormat
