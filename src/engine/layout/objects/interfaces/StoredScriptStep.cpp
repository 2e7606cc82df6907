/*
 * Ties a script step to its object's key and converts it to and from its stored message.
 */
#include "engine/layout/objects/interfaces/StoredScriptStep.h"

#include <algorithm>
#include <cstdlib>

#include "engine/Zelto/TFLayout/ProtoBuf/LayoutObject.pb.h"
#include "engine/layout/objects/LayoutObject.h"
#include "engine/script/ScriptStep.h"

namespace Zelto {

void BindScriptStep(ScriptStep& step, const HBAbstractKey& objectKey) {
    if (objectKey == LayoutObject::kNoObjectKey) return;
    step.SetDataKey(KScriptDefs);
    step.SetDataKeyPrefix(objectKey);
}

void WriteScriptStep(const ScriptStep& step, TFLayoutPB::ScriptStep& stored) {
    // The sign is dropped here, so a step with ID -5 is stored as 5 and reads back as 5.
    stored.set_id(std::abs(step.GetSignedID()));
    // Stored as unsigned 16 bits and narrowed to signed on reading, so -1 is written as 65535 and
    // comes back as -1.
    stored.set_value(static_cast<uint16_t>(step.GetExternalID()));
    stored.set_flags(static_cast<int32_t>(step.GetFlags()));
    stored.set_reserved(step.GetReferenceBytes().data(), step.GetReferenceBytes().size());
}

void ReadScriptStep(const TFLayoutPB::ScriptStep& stored, ScriptStep& step) {
    step.SetSignedID(static_cast<int16_t>(stored.id()));
    step.SetExternalID(static_cast<int16_t>(stored.value()));
    step.SetFlags(static_cast<uint32_t>(stored.flags()));
    const std::span<uint8_t> reference = step.GetReferenceBytes();
    // Copies no more than the shorter of the two lengths. If the stored bytes are fewer, the rest
    // of the step's reference bytes keep their values.
    std::copy_n(stored.reserved().begin(), std::min(stored.reserved().size(), reference.size()), reference.begin());
}

}  // namespace Zelto
