/*
 * A passive entry that takes a place among a list's children but has no text and never counts as
 * visible or specified.
 */
#pragma once

#include "engine/script/text/parameters/ScriptStepParameter.h"

namespace Zelto {

/// A line between the choices of a list.
class SeparatorParameter : public ScriptStepParameter {
public:
    static constexpr uint16_t kNoIndex = 0xFFFF;

    SeparatorParameter() : ScriptStepParameter(ParameterType::kSeparator, {}, ParameterImportance::kOptional) {}

    unistring GetDisplayValue() override { return {}; }
    // Stays the same whatever SetIndex was given.
    uint16_t GetIndex() const override { return kNoIndex; }
    bool IsVisible() const override { return false; }
    bool IsSpecified() const override { return false; }
};

}  // namespace Zelto
