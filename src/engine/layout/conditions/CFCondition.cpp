/*
 * Stores the flags, style and predefined type of a conditional format as one protobuf message
 * under a key. Load and Save deal with the store and leave the fields to Deserialize and
 * Serialize; the range texts and the calculation take no part.
 */
#include "engine/layout/conditions/CFCondition.h"

#include "datacore/store/HBCharIStream.h"
#include "datacore/store/HBCharOStream.h"
#include "engine/Zelto/TFLayout/ProtoBuf/LayoutObject.pb.h"

namespace Zelto {

bool CFCondition::Load(const HBPosition& position, const HBAbstractKey& key) {
    TFLayoutPB::CFCondition message;
    return HBCharIStream(position, key).ReadMessage(message) && Deserialize(message);
}

bool CFCondition::Save(HBPosition& position, const HBAbstractKey& key) const {
    TFLayoutPB::CFCondition message;
    // A style that cannot be serialised ends the save before a stream is opened on the key.
    if (!Serialize(&message)) return false;
    HBCharOStream out(position, key);
    return out.WriteMessage(message) && out.Close().IsOK();
}

bool CFCondition::Deserialize(const TFLayoutPB::CFCondition& message) {
    if (message.has_flags()) flags = static_cast<uint16_t>(message.flags());
    if (message.has_style()) style.Deserialize(message.style());
    if (message.has_predefinedtype()) predefinedType = static_cast<uint16_t>(message.predefinedtype());
    return message.IsInitialized();
}

bool CFCondition::Serialize(TFLayoutPB::CFCondition* message) const {
    message->set_flags(flags);
    message->set_predefinedtype(predefinedType);
    return style.Serialize(message->mutable_style());
}

}  // namespace Zelto
