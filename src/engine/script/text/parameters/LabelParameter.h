#pragma once

#include "engine/script/text/parameters/ScriptStepParameter.h"

namespace Zelto {

/// A fixed text: a summary of options that a dialog sets, or a choice of a list.
class LabelParameter : public ScriptStepParameter {
public:
    explicit LabelParameter(unistring text, uint16_t index = 0)
        : ScriptStepParameter(ParameterType::kLabel, {}, ParameterImportance::kByKind), mText(std::move(text)) {
        SetIndex(index);
    }

    unistring GetDisplayValue() override { return mText; }
    bool IsSpecified() const override { return true; }

private:
    unistring mText;
};

}  // namespace Zelto
