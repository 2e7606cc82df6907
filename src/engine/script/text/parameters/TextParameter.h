#pragma once

#include "engine/script/text/parameters/ScriptStepParameter.h"

namespace Zelto {

/// A text of the step, or the variable that it sets, while a flag is set.
class TextParameter : public ScriptStepParameter {
public:
    TextParameter(unistring label, bool isVariable, uint32_t flag, int16_t slot, ParameterImportance importance)
        : ScriptStepParameter(ParameterType::kText, std::move(label), importance),
          mIsVariable(isVariable),
          mFlag(flag),
          mSlot(isVariable ? 0 : slot) {}

    unistring GetDisplayValue() override;
    bool IsSpecified() const override;

    /// 0 unless the repetition is a constant other than 1.
    uint16_t GetRepetition() const;

private:
    bool mIsVariable;
    uint32_t mFlag;
    int16_t mSlot;
};

}  // namespace Zelto
