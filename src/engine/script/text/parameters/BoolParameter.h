#pragma once

#include "engine/script/text/parameters/ScriptStepParameter.h"

namespace Zelto {

/// A check box for a flag of the step or, given a selection mask, for those bits of its external id.
class BoolParameter : public ScriptStepParameter {
public:
    enum class DisplayValueStyles { kOnOff = 0, kYesNo = 1 };

    BoolParameter(unistring label, bool defaultValue, uint32_t flag, ParameterImportance importance,
                  DisplayValueStyles style)
        : BoolParameter(std::move(label), defaultValue, flag, 0, importance, style) {}
    BoolParameter(unistring label, bool defaultValue, uint32_t flag, uint32_t selectionMask,
                  ParameterImportance importance, DisplayValueStyles style);

    unistring GetDisplayValue() override;
    bool IsVisible() const override;
    bool IsSpecified() const override { return true; }
    void Init(DBCatalogItemList* list, ScriptStep* step) override;

    /// As Init or Toggle last saw it.
    bool GetValue() const { return mValue; }
    bool GetDefaultValue() const { return mDefaultValue; }
    uint32_t GetFlag() const { return mFlag; }
    /// An inverted parameter shows a set flag as off.
    bool IsInverted() const { return mInverted; }
    void SetInverted(bool inverted) { mInverted = inverted; }
    void Toggle();

private:
    bool ReadValue(const ScriptStep& step) const;

    bool mValue = false;
    bool mDefaultValue;
    bool mInverted = false;
    uint32_t mFlag;
    uint32_t mSelectionMask;
    DisplayValueStyles mStyle;
};

}  // namespace Zelto
