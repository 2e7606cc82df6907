#pragma once

#include "engine/script/text/parameters/ScriptStepParameter.h"

namespace Zelto {

/// The entry with which the user adds another parameter.
class PlusParameter : public ScriptStepParameter {
public:
    PlusParameter() : ScriptStepParameter(ParameterType::kPlus, {}, ParameterImportance::kByKind) {}

    unistring GetDisplayValue() override { return u"+"; }
    bool IsSpecified() const override { return false; }
};

}  // namespace Zelto
