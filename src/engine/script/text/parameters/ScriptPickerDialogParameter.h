#pragma once

#include "engine/script/text/parameters/DialogParameter.h"

namespace Zelto {

/// The dialog for a further script of a step, which is kept in slots with its parameter and its file.
class ScriptPickerDialogParameter : public DialogParameter {
public:
    /// A slot, and the flag that tells that it is in use.
    struct StorePosition {
        uint32_t flag = 0;
        int16_t slot = 0;
    };

    using DialogParameter::DialogParameter;

    unistring GetDisplayValue() override;

    StorePosition GetParameterPosition() const { return mParameter; }
    StorePosition GetFilePosition() const { return mFile; }
    void SetStorePositions(StorePosition script, StorePosition parameter, StorePosition file);

private:
    StorePosition mParameter;
    StorePosition mFile;
};

}  // namespace Zelto
