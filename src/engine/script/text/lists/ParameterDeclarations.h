#pragma once

#include <cstdint>
#include <utility>

#include "basekit/text/unistring.h"
#include "datacore/calc/DBDataType.h"
#include "datacore/resource/DBResource.h"
#include "engine/script/text/parameters/BoolParameter.h"

/// What a step's list tells ParameterListFactory about each of its parameters.
namespace Zelto::Declare {

using Importance = ScriptStepParameter::ParameterImportance;

/// A label: any text as it is, or one of the string table without its trailing colon.
struct Label {
    Label() = default;
    Label(ResourceId id);
    Label(unistring label) : text(std::move(label)) {}
    Label(const char16_t* label) : text(label) {}

    unistring text;
    /// The string that the text came from; empty for a text given as it is. Some options are checked by it.
    ResourceId id{};
};

struct Switch {
    Label label{};
    uint32_t flag = 0;
    Importance importance = Importance::kOptional;
    bool byDefault = false;
    ResourceId popover{};
    bool inverted = false;
    BoolParameter::DisplayValueStyles style = BoolParameter::DisplayValueStyles::kOnOff;
};

struct Dialog {
    Label label{};
    uint32_t flag = 0;
    int16_t slot = 0;
    DBDataType type = DBDataType::kText;
    /// Passed on to the host's dialog.
    uint32_t argument = 1;
    Importance importance = Importance::kOptional;
    ResourceId popover{};
};

/// A list whose selection is a list value of the step.
struct ValueList {
    Label label{};
    int16_t slot = 0;
    uint32_t gateFlag = 0;
    int32_t byDefault = 0;
    Importance importance = Importance::kAlways;
    bool readThrough = false;
    ResourceId popover{};
};

struct Choice {
    int32_t value;
    ResourceId text;
};

}  // namespace Zelto::Declare
