#include "engine/xml/transfer/TransferNotBuilt.h"
#include "engine/xml/transfer/steps/V1_ScriptStepXML.h"

namespace Zelto {

// TODO(xml/transfer/steps): the older send-mail form.

void V1_ScriptStepXML::DeserializeSendMail(Node*) { TransferNotBuilt("DeserializeSendMail"); }
ScriptStepXML::Node* V1_ScriptStepXML::SerializeSendMail(Node*) { TransferNotBuilt("SerializeSendMail"); }

}  // namespace Zelto
