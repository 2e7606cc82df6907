#pragma once

#include <cstdint>

/// The places where a script can run. Each step id has a mask of them, and the script editor checks steps against the
/// mode word that the host chooses (ScriptStep::SetCompatibilityMode).
namespace Zelto::RunMode {

inline constexpr uint32_t kMac = 0x2;
inline constexpr uint32_t kWindows = 0x4;
inline constexpr uint32_t kServer = 0x8;
inline constexpr uint32_t kMobile = 0x10;
inline constexpr uint32_t kCustomWeb = 0x20;
inline constexpr uint32_t kWebCanvas = 0x40;
/// Only in the masks of the steps that shape a script's flow, which need nothing from their surroundings.
inline constexpr uint32_t kStructural = 0x80;

/// As the mode word: no check is made.
inline constexpr uint32_t kAll = kMac | kWindows | kServer | kMobile | kCustomWeb | kWebCanvas;

}  // namespace Zelto::RunMode
