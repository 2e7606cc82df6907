#pragma once

#include <cstdint>

#include "datacore/store/Keys.h"

namespace Zelto {

/// Names one row of a set by its key and its number, which counts from 1 and is 0 where no row is meant.
struct DBRow {
    DBRow() = default;
    explicit DBRow(const HBAbstractKey& rowKey, int64_t rowNumber = 0) : key(rowKey), number(rowNumber) {}
    bool operator==(const DBRow&) const = default;

    HBAbstractKey key = KUnknown;
    int64_t number = 0;
};

}  // namespace Zelto
