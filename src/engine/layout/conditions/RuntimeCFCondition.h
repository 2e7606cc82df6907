#pragma once

#include <cstdint>

#include "datacore/calc/DBCalcFormula.h"
#include "engine/layout/conditions/CFCondition.h"

namespace Zelto {

/// A conditional format that is ready for drawing.
class RuntimeCFCondition {
public:
    /// CFCondition::Flags.
    uint16_t flags = 0;
    ObjectStyle style;
    /// May be null.
    DBCalcFormulaPtr formula;

    /// Take the flags and the style from a stored CFCondition.
    bool Load(const HBPosition& position, const HBAbstractKey& key);
    bool Deserialize(const TFLayoutPB::CFCondition& message);
};

}  // namespace Zelto
