#pragma once

#include "engine/layout/objects/buttons/ButtonLayoutObject.h"
#include "engine/script/ScriptStep.h"

namespace Zelto {

/// A button that performs one script step.
class ScriptStepButtonLayoutObject : public ButtonLayoutObject, public IScriptedLayoutObj {
public:
    LayoutObjectType GetType() const override { return LayoutObjectType::kButton; }
    unistring GetTypeName() const override;
    std::unique_ptr<LayoutObject> Create() const override;
    bool Serialize(TFLayoutPB::LayoutObject& message) const override;
    bool Deserialize(const TFLayoutPB::LayoutObject& message) override;

    ScriptStep& GetScriptStep() override { return mScriptStep; }
    const ScriptStep& GetScriptStep() const override { return mScriptStep; }
    const HBAbstractKey& MakeDataKey(LayoutObjectStore& store) override;
    /// Makes the step keep its data below the button's key.
    void SetScriptStepDataKey();

protected:
    void CopyImpl(const LayoutObject& source, const CopyContext& context) override;

private:
    ScriptStep mScriptStep;
};

}  // namespace Zelto
