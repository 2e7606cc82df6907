#pragma once

#include "basekit/core/Error.h"

#include <cstdint>
#include <string>

/// What marks a database file as ours. docs/file-format.md describes the rest.
namespace Zelto::FileFormat {

inline constexpr uint32_t kApplicationID = 0x54465031;  // "TFP1"

/// The versions of the format, each with what its files hold beyond those of the one before. A file is read and
/// written in its own version, and a new one is made in the latest.
enum Version : uint32_t {
    /// An account may lack its integrity value, as accounts had none when the format began.
    kFirstVersion = 1,
    /// Every account has its integrity value: one without it was changed outside the program.
    kSealedAccounts = 2,
};
inline constexpr uint32_t kVersion = kSealedAccounts;
/// The earliest version that is read.
inline constexpr uint32_t kOldestVersion = kFirstVersion;
inline constexpr uint16_t kPageSize = 4096;

/// Judges an open file by its first bytes, without SQLite touching it: kNotADatabaseFile, kFileDamaged for one that is
/// cut short there, kFileVersionTooOld for a version before kOldestVersion, or kFileVersionUnsupported for one after
/// kVersion.
Error CheckHeader(int descriptor);
/// The same for a version read otherwise: kFileVersionTooOld, kFileVersionUnsupported or none.
Error CheckVersion(uint32_t version);

/// A sound header to put over a damaged one, with which SQLite works out the rest from the size of the file.
std::string MakeHeader();

}  // namespace Zelto::FileFormat
