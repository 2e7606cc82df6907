/*
 * Takes from a stored condition message only the flags and the style; the predefined type is
 * passed over, and the formula stays as it was, so it has to be set separately.
 */
#include "engine/layout/conditions/RuntimeCFCondition.h"

#include "datacore/store/HBCharIStream.h"
#include "engine/Zelto/TFLayout/ProtoBuf/LayoutObject.pb.h"

namespace Zelto {

bool RuntimeCFCondition::Load(const HBPosition& position, const HBAbstractKey& key) {
    TFLayoutPB::CFCondition message;
    return HBCharIStream(position, key).ReadMessage(message) && Deserialize(message);
}

bool RuntimeCFCondition::Deserialize(const TFLayoutPB::CFCondition& message) {
    if (message.has_flags()) flags = static_cast<uint16_t>(message.flags());
    if (message.has_style()) style.Deserialize(message.style());
    return message.IsInitialized();
}

}  // namespace Zelto
