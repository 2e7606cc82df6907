#pragma once

#include <memory>
#include <vector>

#include "engine/script/text/parameters/ScriptStepParameter.h"

namespace Zelto {

/// A pop-up list. Its children are the choices, each selected by its index.
class ListParameter : public ScriptStepParameter {
public:
    using Children = std::vector<std::shared_ptr<ScriptStepParameter>>;

    /// For the step's external id.
    ListParameter(unistring label, int32_t defaultValue, ParameterImportance importance);
    /// For a list value. While `gateFlag` is clear the selection is the default, unless `readThrough` is set.
    ListParameter(unistring label, int16_t slot, uint32_t gateFlag, int32_t defaultValue,
                  ParameterImportance importance, bool readThrough);
    /// Shows `text` for a choice whose alternatives the host supplies.
    ListParameter(unistring label, unistring text, ParameterImportance importance);

    unistring GetDisplayValue() override;
    uint16_t GetIndex() const override { return static_cast<uint16_t>(GetSelectedChildValue()); }
    void SetIndex(uint16_t index) override { SetSelectedChildValue(index); }
    bool IsVisible() const override;
    bool IsSpecified() const override;

    int32_t GetSelectedChildValue() const;
    /// Also brings the flags that depend on the choice into line.
    void SetSelectedChildValue(int32_t value);
    int32_t GetDefaultValue() const { return mDefaultValue; }
    void SetDefaultValue(int32_t value) { mDefaultValue = value; }

    /// Binds the child to the list's step.
    void AddParameter(std::shared_ptr<ScriptStepParameter> child);
    /// These two take the first child with that index, if there is one.
    void RemoveParameter(uint16_t index);
    std::shared_ptr<ScriptStepParameter> FindParameterFromIndex(uint16_t index) const;
    Children GetParameters() const { return mChildren; }

    /// The place of the step's data source in the host's list: 0 for none, from 2 on for those of the file, and -1 for
    /// one that is gone.
    int32_t FindFileRefIndex() const;
    /// The place of the step's menu set: from 1 on for those of the file, else their number plus 2, or 0 without any.
    int32_t FindMenuSetIndex() const;

private:
    /// A plug-in step has a list value in slot 0 too, as its external id is taken.
    bool IsBoundToExternalID() const;
    bool IsPlugInStep() const;
    void UpdateFlags(int32_t value);

    uint32_t mGateFlag;
    int16_t mSlot;
    bool mReadThrough;
    int32_t mDefaultValue;
    Children mChildren;
    unistring mFixedText;
};

}  // namespace Zelto
