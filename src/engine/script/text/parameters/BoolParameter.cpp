/*
 * Reads, displays and switches an on/off choice that is stored in the step, either as a flag or as
 * bits of its external id. Init and Toggle copy the stored state to mValue, and display and
 * visibility work from that copy. A change made to the step by other means is therefore not seen
 * until Init runs again.
 */
#include "engine/script/text/parameters/BoolParameter.h"

#include "engine/script/ScriptStep.h"
#include "strings/step_labels.h"

namespace Zelto {

BoolParameter::BoolParameter(unistring label, bool defaultValue, uint32_t flag, uint32_t selectionMask,
                             ParameterImportance importance, DisplayValueStyles style)
    : ScriptStepParameter(ParameterType::kBool, std::move(label), importance),
      mDefaultValue(defaultValue),
      mFlag(flag),
      mSelectionMask(selectionMask),
      mStyle(style) {}

bool BoolParameter::ReadValue(const ScriptStep& step) const {
    // Any one bit of the mask is enough for true. The cast keeps a negative id from extending its
    // sign into the higher bits.
    if (mSelectionMask != 0) return (static_cast<uint16_t>(step.GetExternalID()) & mSelectionMask) != 0;
    return step.Has(mFlag);
}

void BoolParameter::Init(DBCatalogItemList* list, ScriptStep* step) {
    if (step) mValue = ReadValue(*step);
    ScriptStepParameter::Init(list, step);
}

unistring BoolParameter::GetDisplayValue() {
    // Inversion affects the displayed word only; IsVisible and GetValue use the value as stored.
    const bool on = mValue != mInverted;
    if (mStyle == DisplayValueStyles::kYesNo) return Localized(on ? StringId::kStepYes : StringId::kStepNo);
    return Localized(on ? StringId::kStepOn : StringId::kStepOff);
}

// An optional parameter shows only when it differs from its default. A hidden one never shows,
// whatever its importance.
bool BoolParameter::IsVisible() const {
    if (GetImportance() != ParameterImportance::kOptional && !IsHidden()) return true;
    return mValue != mDefaultValue && !IsHidden();
}

void BoolParameter::Toggle() {
    if (!mStep) return;
    if (mSelectionMask != 0) {
        const auto selection = static_cast<uint16_t>(mStep->GetExternalID());
        const bool wasSet = (selection & mSelectionMask) != 0;
        // The flag is set even when the last bit is being cleared, so an empty selection still
        // counts as stored. With selection 5 and mask 4, the new selection is 1 and the value
        // false.
        mStep->SetFlag(mFlag, true);
        mStep->SetExternalID(static_cast<int16_t>(wasSet ? selection & ~mSelectionMask : selection | mSelectionMask));
        mValue = !wasSet;
        return;
    }
    mStep->SetFlag(mFlag, !mStep->Has(mFlag));
    // A switch step keeps its position in kSwitchOn and says that it has one in kHasSwitch. A plug-in step's
    // parameters have flags of their own, among which these two are those of its first two parameters.
    if ((mFlag & StepFlag::kSwitchOn) != 0 && mStep->Id() != StepId::kPlugIn)
        mStep->SetFlag(StepFlag::kHasSwitch, true);
    mValue = mStep->Has(mFlag);
}

}  // namespace Zelto
