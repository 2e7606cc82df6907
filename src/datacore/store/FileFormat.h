#pragma once

#include "basekit/core/Error.h"

#include <cstdint>
#include <string>

/// What marks a database file as ours. docs/file-format.md describes the rest.
namespace Zelto::FileFormat {

inline constexpr uint32_t kApplicationID = 0x54465031;  // "TFP1"
inline constexpr uint32_t kVersion = 1;
inline constexpr uint16_t kPageSize = 4096;

/// Judges an open file by its first bytes, without SQLite touching it: kNotADatabaseFile, kFileDamaged for one that is
/// cut short there, or kFileVersionUnsupported.
Error CheckHeader(int descriptor);

/// A sound header to put over a damaged one, with which SQLite works out the rest from the size of the file.
std::string MakeHeader();

}  // namespace Zelto::FileFormat
