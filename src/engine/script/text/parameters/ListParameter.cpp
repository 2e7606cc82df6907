/*
 * Keeps the choice of a pop-up list in step with the script step that stores it. The choice lives
 * either in the step's external id or in a list value under a slot, and a gate flag can tell
 * whether that list value is in use. Reading yields a number, which is then matched against the
 * indexes of the children to find the text to show. Writing stores the number and, for list
 * values, adjusts the step's flags. Steps that refer to a file or a menu set work out their number
 * from the catalogs of the file instead.
 */
#include "engine/script/text/parameters/ListParameter.h"

#include <algorithm>

#include "datacore/catalog/DBCatalogItemList.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/schema/sources/DBFileRefCatalog.h"
#include "engine/script/ScriptStep.h"
#include "engine/script/StepChoices.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "engine/script/menus/TFCustomMenuSetCatalog.h"
#include "engine/session/TFFileUser.h"

namespace Zelto {

// Slot 0 is what selects the external id, except in a plug-in step. The gate flag then matters
// only to IsSpecified, and there only for an optional list.
ListParameter::ListParameter(unistring label, int32_t defaultValue, ParameterImportance importance)
    : ListParameter(std::move(label), 0, StepFlag::kChoice, defaultValue, importance, false) {}

ListParameter::ListParameter(unistring label, int16_t slot, uint32_t gateFlag, int32_t defaultValue,
                             ParameterImportance importance, bool readThrough)
    : ScriptStepParameter(ParameterType::kList, std::move(label), importance),
      mGateFlag(gateFlag),
      mSlot(slot),
      mReadThrough(readThrough),
      mDefaultValue(defaultValue) {}

ListParameter::ListParameter(unistring label, unistring text, ParameterImportance importance)
    : ListParameter(std::move(label), 0, importance) {
    mFixedText = std::move(text);
    // Sends GetDisplayValue down the branch that shows the fixed text, so the list needs no
    // children.
    SetUsesStepValue();
}

bool ListParameter::IsPlugInStep() const { return mStep && mStep->Id() == StepId::kPlugIn; }

bool ListParameter::IsBoundToExternalID() const { return mSlot == 0 && !IsPlugInStep(); }

int32_t ListParameter::GetSelectedChildValue() const {
    if (!mStep) return mDefaultValue;
    // These steps come before the slot and gate checks, because their number is a position in a
    // catalog that has to be looked up anew at each call.
    switch (mStep->Id()) {
        case StepId::kOpenFile:
        case StepId::kCloseFile:
        case StepId::kRelogin: return FindFileRefIndex();
        case StepId::kInstallMenuSet: return FindMenuSetIndex();
        default: break;
    }
    if (IsBoundToExternalID()) return mStep->GetExternalID();
    // With a default of 1, a stored 3 and the gate flag clear, this gives 1; with read-through
    // set, the next line gives 3.
    if (mGateFlag != 0 && !mStep->Has(mGateFlag) && !mReadThrough) return mDefaultValue;
    return mList ? mStep->GetListValueOr(*mList, mSlot, mDefaultValue) : mDefaultValue;
}

void ListParameter::SetSelectedChildValue(int32_t value) {
    if (!mStep) return;
    if (IsBoundToExternalID()) {
        // An index above 32767 turns negative here, but the lookups cast back to 16 unsigned bits,
        // so 65535 is kept as -1 and still matches 65535. No flags are updated on this path.
        mStep->SetExternalID(static_cast<int16_t>(value));
        return;
    }
    // Without a list neither the value nor the flags change, so the two cannot drift apart here.
    if (!mList) return;
    mStep->SetListValue(*mList, mSlot, value);
    UpdateFlags(value);
}

// Some choices stand for an option that is a flag as well.
void ListParameter::UpdateFlags(int32_t value) {
    // Relies on the caller having checked the step. The cases listed by name leave the gate flag
    // alone.
    switch (mStep->Id()) {
        case StepId::kPerformScript:
        case StepId::kPerformScriptOnServer:
            mStep->SetFlag(StepFlag::PerformScript::kByName, value == StepChoice::ScriptSelector::kByName);
            break;
        case StepId::kPerformScriptOnServerWithCallback:
            // This step has two selectors, so the slot tells which of the two flags follows the
            // value. Other slots change no flag.
            if (mSlot == StepSlot::PerformScript::kCallbackSelector) {
                mStep->SetFlag(StepFlag::PerformScript::kCallbackByName, value == StepChoice::ScriptSelector::kByName);
            } else if (mSlot == StepSlot::PerformScript::kSelector) {
                mStep->SetFlag(StepFlag::PerformScript::kByName, value == StepChoice::ScriptSelector::kByName);
            }
            break;
        case StepId::kFineTuneLLM:
            if (mSlot == StepSlot::FineTuneLLM::kDataSource) {
                mStep->SetFlag(StepFlag::FineTuneLLM::kFromFile, value == StepChoice::FineTuneSource::kFile);
            }
            break;
        case StepId::kLLMRequest:
            if (mSlot == StepSlot::LLMRequest::kOptionsSelector) {
                mStep->SetFlag(StepFlag::LLMRequest::kOptionsByName, value == StepChoice::QueryOptions::kByJSON);
            }
            break;
        // Without the gate flag, the next read would return the default instead of the value just
        // stored. Choosing the default sets the flag as well; it is not cleared here.
        default: mStep->SetFlag(mGateFlag, true); break;
    }
}

unistring ListParameter::GetDisplayValue() {
    if (!mStep) return {};
    if (UsesStepValue()) {
        // A child that matches the external id replaces the fixed text for good. With no match,
        // the text from the constructor or from the last match stays.
        if (auto child = FindParameterFromIndex(static_cast<uint16_t>(mStep->GetExternalID()))) {
            mFixedText = child->GetDisplayValue();
        }
        return mFixedText;
    }
    int32_t value = mDefaultValue;
    if (mSlot != 0) {
        // An optional list whose gate flag is clear shows nothing rather than its default. A
        // plug-in step goes on to read its value regardless.
        if (!IsSpecified() && !IsPlugInStep()) return {};
        if (mList) value = mStep->GetListValueOr(*mList, mSlot, mDefaultValue);
    } else {
        value = GetSelectedChildValue();
    }
    // A value of -1 becomes 65535 here, the index that separators report, so a missing file
    // reference yields an empty text whether or not a separator matches.
    auto child = FindParameterFromIndex(static_cast<uint16_t>(value));
    return child ? child->GetDisplayValue() : unistring();
}

bool ListParameter::IsVisible() const {
    bool shown = false;
    switch (GetImportance()) {
        case ParameterImportance::kAlways: shown = true; break;
        case ParameterImportance::kOptional: shown = GetSelectedChildValue() != mDefaultValue; break;
        case ParameterImportance::kByKind: break;
    }
    // For a gated slot this overrides the importance: an optional list with its flag set is shown
    // even when its value equals the default.
    if (mSlot != 0 && mGateFlag != 0 && !IsPlugInStep()) shown = IsSpecified();
    return shown && !IsHidden();
}

bool ListParameter::IsSpecified() const {
    // A reset behaviour has the last word. Without one, only an optional list with a gate flag can
    // be unspecified.
    if (mResetBehavior) return mResetBehavior->IsSpecified();
    if (!mStep || GetImportance() != ParameterImportance::kOptional || mGateFlag == 0) return true;
    return mStep->Has(mGateFlag);
}

void ListParameter::AddParameter(std::shared_ptr<ScriptStepParameter> child) {
    if (!child) return;
    // The child gets the pointers the list holds at this moment. Init does not pass a later
    // binding on to the children, so bind the list before adding to it.
    child->Init(mList, mStep);
    mChildren.push_back(std::move(child));
}

std::shared_ptr<ScriptStepParameter> ListParameter::FindParameterFromIndex(uint16_t index) const {
    for (const auto& child : mChildren) {
        if (child->GetIndex() == index) return child;
    }
    return nullptr;
}

void ListParameter::RemoveParameter(uint16_t index) {
    const auto found = std::find_if(mChildren.begin(), mChildren.end(),
                                    [index](const auto& child) { return child->GetIndex() == index; });
    if (found != mChildren.end()) mChildren.erase(found);
}

int32_t ListParameter::FindFileRefIndex() const {
    if (!mStep || !mList) return 0;
    const HBAbstractKey key = mStep->GetFileReferenceKey(*mList);
    if (key.empty()) return 0;
    const auto members = mList->GetFileUser().GetFileRefCatalog().GetMemberKeys();
    const auto found = std::find(members.begin(), members.end(), key);
    // The host's list starts with the current file and a separator.
    return found == members.end() ? -1 : static_cast<int32_t>(found - members.begin()) + 2;
}

int32_t ListParameter::FindMenuSetIndex() const {
    if (!mStep || !mList) return 0;
    // Only this kind of file user offers a menu set catalog; with another kind the result is 0.
    auto* file = dynamic_cast<TFFileUser*>(&mList->GetFileUser());
    if (!file) return 0;
    const auto members = file->GetMenuSetCatalog().GetMemberKeys();
    if (members.empty()) return 0;
    const auto found = std::find(members.begin(), members.end(), mStep->GetReferenceKey());
    // With three menu sets, the first gives 1 and the third 3, while a reference that is not among
    // them gives 5.
    return found == members.end() ? static_cast<int32_t>(members.size()) + 2
                                  : static_cast<int32_t>(found - members.begin()) + 1;
}

}  // namespace Zelto
