/*
 * Adds a single script step to a button, and stores and copies it along with the shared button
 * fields. The step has a data key of its own that is bound to the key of the button, so reading,
 * copying and making a data key each bind it again through SetScriptStepDataKey.
 */
#include "engine/layout/objects/buttons/ScriptStepButtonLayoutObject.h"

#include "datacore/resource/DBResource.h"
#include "engine/Zelto/TFLayout/ProtoBuf/LayoutObject.pb.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/layout/objects/interfaces/StoredScriptStep.h"
#include "engine/layout/objects/kinds/GroupLayoutObject.h"
#include "strings/style.h"

namespace Zelto {

unistring ScriptStepButtonLayoutObject::GetTypeName() const { return Localized(StringId::kSubObjectButton); }

std::unique_ptr<LayoutObject> ScriptStepButtonLayoutObject::Create() const {
    return std::make_unique<ScriptStepButtonLayoutObject>();
}

bool ScriptStepButtonLayoutObject::Serialize(TFLayoutPB::LayoutObject& message) const {
    if (!ButtonLayoutObject::Serialize(message)) return false;
    WriteButtonFields(*message.mutable_buttonobj());
    WriteScriptStep(mScriptStep, *message.mutable_buttonobj()->mutable_scriptstep());
    return true;
}

bool ScriptStepButtonLayoutObject::Deserialize(const TFLayoutPB::LayoutObject& message) {
    if (!ButtonLayoutObject::Deserialize(message)) return false;
    const TFLayoutPB::ButtonLayoutObject& stored = message.buttonobj();
    ReadButtonFields(stored);
    if (stored.has_scriptstep()) {
        SetScriptStepDataKey();
        ReadScriptStep(stored.scriptstep(), mScriptStep);
    }
    return true;
}

void ScriptStepButtonLayoutObject::CopyImpl(const LayoutObject& source, const CopyContext& context) {
    ButtonLayoutObject::CopyImpl(source, context);
    const auto* original = source.As<ScriptStepButtonLayoutObject>();
    if (!original) return;
    mScriptStep = original->mScriptStep;
    // The step was assigned from the original, so it is bound to this object's key before its data
    // key is used below.
    SetScriptStepDataKey();

    // The copy's step is a new one, which no add-on owns.
    LayoutObjectStore* store = context.destinationStore;
    // The identifiers are filed in the destination store under the step's key, so they need both a
    // store and a keyed button. A copy without children leaves them untouched.
    if (!store || !context.withChildren || !HasKey()) return;
    const HBAbstractKey& stepKey = mScriptStep.GetDataKey();
    store->SetUUID(stepKey, UUniqueID::Generate());
    store->SetUUID(stepKey, UUniqueID(), false);
    store->SetOwnerID(stepKey, {});
}

const HBAbstractKey& ScriptStepButtonLayoutObject::MakeDataKey(LayoutObjectStore& store) {
    // The base class comes first, as the step is bound to the key that the button has after this
    // call. UpdateExtendedData then receives the step already bound.
    ButtonLayoutObject::MakeDataKey(store);
    SetScriptStepDataKey();
    GroupLayoutObject::UpdateExtendedData(store, mScriptStep);
    return GetKey();
}

void ScriptStepButtonLayoutObject::SetScriptStepDataKey() { BindScriptStep(mScriptStep, GetKey()); }

}  // namespace Zelto
