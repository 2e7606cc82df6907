#pragma once

#include <span>

#include "engine/script/StepChoices.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "engine/script/text/lists/ParameterListFactory.h"
#include "strings/common.h"
#include "strings/scripts.h"
#include "strings/step_labels.h"

/// The lists of the steps, one table for each family of steps. An id appears in one table at most; the steps of the
/// ids that appear in none have no parameters.
namespace Zelto::StepLists {

struct Entry {
    StepId id;
    ParameterListFactory::StepList build;
};

std::span<const Entry> ControlSteps();
std::span<const Entry> NavigationSteps();
std::span<const Entry> RecordSteps();
std::span<const Entry> WindowSteps();
std::span<const Entry> AccountSteps();
std::span<const Entry> FileSteps();
std::span<const Entry> PDFSteps();
std::span<const Entry> DeviceSteps();
std::span<const Entry> LanguageModelSteps();

// What the lists share

using Factory = ParameterListFactory;
using DialogType = ScriptStepParameter::ParameterDialogType;
inline constexpr auto kAlways = Declare::Importance::kAlways;
inline constexpr auto kOptional = Declare::Importance::kOptional;
inline constexpr auto kYesNo = BoolParameter::DisplayValueStyles::kYesNo;

/// "Pause", which a brief list leaves out.
inline void AppendPauseSwitch(Factory& f) {
    if (f.IsBrief()) return;
    f.AppendBoolean({.label = StringId::kStepPause, .flag = StepFlag::kPause, .importance = kAlways});
}

/// A field picker whose check box offers to specify the target field.
inline void AppendTargetFieldPicker(Factory& f) {
    f.AppendFieldPickerDialog_GotoFieldCheckbox()->SetPopoverLabel(StringId::kStepSpecifyTargetField);
}

/// The popover of a picker offers to choose.
inline void OfferToChoose(const std::shared_ptr<ScriptStepParameter>& parameter) {
    if (parameter) parameter->SetPopoverValue(StringId::kStepSpecifyTarget);
}

}  // namespace Zelto::StepLists
