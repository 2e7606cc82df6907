#pragma once

#include <cstdint>

namespace Zelto {

/// The type of a value, a field or a formula's result. The numbers are stored.
enum class DBDataType : uint8_t {
    kNone = 0,
    kText = 1,
    kNumber = 2,
    kDate = 3,
    kTime = 4,
    kTimeStamp = 5,
    kContainer = 6,
    kBoolean = 7,  ///< A condition: the number 0 or 1.
    kJSON = 8,     ///< Text.
    kUnknown = 9,  ///< Whatever type the value has: converting to it changes nothing.
};

constexpr bool IsDateOrTimeType(DBDataType type) {
    return type == DBDataType::kDate || type == DBDataType::kTime || type == DBDataType::kTimeStamp;
}

}  // namespace Zelto
