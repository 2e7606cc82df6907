#pragma once

#include <cstdint>

namespace Zelto {

/// Bits that say what a formula is for. They are stored with it; the language is the same for all.
namespace DBCalcOption {
inline constexpr uint32_t kNone = 0;
inline constexpr uint32_t kAnyResult = 0x01;  ///< The result need not be a number.
inline constexpr uint32_t kMenu = 0x02;
inline constexpr uint32_t kTableBound = 0x08;  ///< Written for one table, whose fields it names bare.
inline constexpr uint32_t kHasSelf = 0x10;     ///< Belongs to a field or an object that Self can stand for.

inline constexpr uint32_t kLayoutObject = kHasSelf | kAnyResult;
inline constexpr uint32_t kField = kHasSelf | kTableBound;
}  // namespace DBCalcOption

}  // namespace Zelto
