#pragma once

#include <cstdint>

#include "datacore/store/Keys.h"

namespace Zelto {

/// One condition of a relationship: `leftField type rightField`.
struct DBJoinPred {
    /// The numbers are stored.
    enum class Type : uint8_t {
        kEqual = 0,
        kNotEqual = 1,
        kLess = 2,
        kLessOrEqual = 3,
        kGreater = 4,
        kGreaterOrEqual = 5,
        kCartesian = 6,
        kInvalid = 7,
        kBetween = 8,
    };

    HBAbstractKey leftField = KUnknown;
    Type type = Type::kEqual;
    HBAbstractKey rightField = KUnknown;

    /// The type that says the same of the fields in the other order.
    static constexpr Type TransposeType(Type type) {
        switch (type) {
            case Type::kLess: return Type::kGreater;
            case Type::kLessOrEqual: return Type::kGreaterOrEqual;
            case Type::kGreater: return Type::kLess;
            case Type::kGreaterOrEqual: return Type::kLessOrEqual;
            default: return type;
        }
    }
    DBJoinPred Transposed() const { return {rightField, TransposeType(type), leftField}; }

    bool operator==(const DBJoinPred&) const = default;
};

}  // namespace Zelto
