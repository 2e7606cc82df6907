#pragma once

#include <cstdint>
#include <vector>

#include "datacore/store/HBPosition.h"

namespace Zelto {

/// A list of 16-bit numbers that is stored as one value.
class IndexList : public std::vector<int16_t> {
public:
    using vector::vector;

    /// False, leaving the list empty, when nothing is stored.
    bool Load(const HBPosition& position, const HBAbstractKey& key);
    Error Save(HBPosition& position, const HBAbstractKey& key) const;
};

}  // namespace Zelto
